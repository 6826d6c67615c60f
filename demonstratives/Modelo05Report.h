#pragma once
// Modelo 05: the municipality's bank accounts with the purposes (the sources
// of funds of their details) they serve. No widgets.
#include "demonstratives/StatementReport.h"

namespace qolt::demonstratives {

// CdsRel: BANCO, AGENCIA, CONTA, FINALIDADE.
class Modelo05Report : public StatementReport {
public:
    static inline const QString Titulo = QStringLiteral("MODELO 05 - RELAÇÃO DAS VARODI BANCÁRIAS");

    explicit Modelo05Report(sql::Backend& db);
    static QString sql();
    void open(const QString& exercicio) override;
};

} // namespace qolt::demonstratives

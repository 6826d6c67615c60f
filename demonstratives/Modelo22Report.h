#pragma once
// Modelo 22: the additional credits opened by decree, with their law, nature,
// origin of funds and value, and below each decree's credits the negative
// cancellations that fund them. No widgets.
#include "demonstratives/StatementReport.h"

namespace qolt::demonstratives {

// CdsRel: DECRETO, LEI, DATAPUB, FUNCIONAL, NATUREZA, ORIGEM, VALOR.
class Modelo22Report : public StatementReport {
public:
    static inline const QString Titulo = QStringLiteral("MODELO 22 - DEMONSTRATIVO DE CRÉDITOS ADICIONAIS");

    explicit Modelo22Report(sql::Backend& db);
    static QString sql();
    void open(const QString& exercicio) override;
};

} // namespace qolt::demonstratives

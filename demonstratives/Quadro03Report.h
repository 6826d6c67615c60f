#pragma once
// Quadro 03: balances of the bank accounts at 31 December of the exercise, by
// account and source of funds, split into the current-account balance and the
// financial investment (details of class 3114). Details of class 3111 are left
// out. No widgets.
#include "demonstratives/StatementReport.h"

namespace qolt::demonstratives {

// CdsRel: BANCO, AGENCIA, CONTA, DENOMINACAO, FONTE, DISPONIVEL, APLICACAO, SALDO.
class Quadro03Report : public StatementReport {
public:
    static inline const QString Titulo = QStringLiteral("Demonstrativo Analítico das Vodado Bancárias");

    explicit Quadro03Report(sql::Backend& db);

    // The statement; both parameters are the balance date.
    static QString sql();
    // Reads the balances at 31 December of `exercicio`.
    void open(const QString& exercicio) override;

protected:
    QString subtitulo(const Municipality& m) const override;
};

} // namespace qolt::demonstratives

#pragma once
// Quadro 03: balances of the bank accounts at 31 December of the exercise, by
// account and source of funds, split into the current-account balance and the
// financial investment (details of class 3114). Details of class 3111 are left
// out. No widgets: the demonstratives window and the tests print it alike.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

namespace qolt::demonstratives {

class Quadro03Report {
public:
    static inline const QString Titulo = QStringLiteral("Demonstrativo Analítico das Vodado Bancárias");

    explicit Quadro03Report(sql::Backend& db);

    // The statement; both parameters are the balance date.
    static QString sql();
    // Reads the balances at 31 December of `exercicio` into CdsRel.
    void open(const QString& exercicio);
    // Reads the municipality, the balances, and presents the report.
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return RelQuadro03; }

    // BANCO, AGENCIA, CONTA, DENOMINACAO, FONTE, DISPONIVEL, APLICACAO, SALDO.
    ClientDataSet CdsRel{QStringLiteral("CdsRel")};

private:
    sql::Backend& m_db;
    report::Report RelQuadro03;
    report::ClientDataSetPipeline m_pipeline;
};

} // namespace qolt::demonstratives

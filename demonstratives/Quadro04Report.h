#pragma once
// Quadro 04: origin and use of funds outside the budget. Uses: advances and
// other values; origins: unpaid commitments by year and unit, deposits,
// treasury debts and other obligations; for each, the balance of the previous
// exercise, what was registered and written off, and the balance carried
// forward. No widgets.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

namespace qolt::demonstratives {

class Quadro04Report {
public:
    static inline const QString Titulo =
        QStringLiteral("DEMONSTRAÇÃO DA ORIGEM E APLICAÇÃO DE RECURSOS NÃO CONSIGNADOS NO ORÇAMENTO");

    explicit Quadro04Report(sql::Backend& db);

    // The accounts whose court code begins with the bound prefix (one parameter: "<prefix>%").
    static QString sqlConta();
    static QString sqlDTesouraria();
    // Unpaid commitments by year and unit; parameters: the first day of the
    // exercise, then its last day, in the order the statement lists them.
    static QString sqlRPagar();
    static QVariantList parametrosRPagar(const QDate& inicio, const QDate& termino);

    void open(const QString& exercicio);
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return relQuadro4; }

    // TITCO (and BALCO_VUK), INICIAL, INCRICAO, BAIXA, ATUAL; the unpaid
    // commitments ANO, CODLO, NOME and the four amounts.
    ClientDataSet cdsAdiantamento{QStringLiteral("cdsAdiantamento")};
    ClientDataSet cdsOValores{QStringLiteral("cdsOValores")};
    ClientDataSet cdsRPagar{QStringLiteral("cdsRPagar")};
    ClientDataSet cdsDepositos{QStringLiteral("cdsDepositos")};
    ClientDataSet cdsDTesouraria{QStringLiteral("cdsDTesouraria")};
    ClientDataSet cdsOObrigacoes{QStringLiteral("cdsOObrigacoes")};

private:
    sql::Backend& m_db;
    report::Report relQuadro4;
    report::ClientDataSetPipeline m_adiantamento;
    report::ClientDataSetPipeline m_oValores;
    report::ClientDataSetPipeline m_rPagar;
    report::ClientDataSetPipeline m_depositos;
    report::ClientDataSetPipeline m_dTesouraria;
    report::ClientDataSetPipeline m_oObrigacoes;
};

} // namespace qolt::demonstratives

#pragma once
// Modelo 05: the municipality's bank accounts with the purposes (the sources
// of funds of their details) they serve. No widgets.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

namespace qolt::demonstratives {

class Modelo05Report {
public:
    static inline const QString Titulo = QStringLiteral("MODELO 05 - RELAÇÃO DAS VARODI BANCÁRIAS");

    explicit Modelo05Report(sql::Backend& db);

    static QString sql();
    void open();
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return Rel; }

    // BANCO, AGENCIA, CONTA, FINALIDADE.
    ClientDataSet CdsRel{QStringLiteral("CdsRel")};

private:
    sql::Backend& m_db;
    report::Report Rel;
    report::ClientDataSetPipeline m_pipeline;
};

} // namespace qolt::demonstratives

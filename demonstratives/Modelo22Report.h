#pragma once
// Modelo 22: the additional credits opened by decree, with their law, nature,
// origin of funds and value, and below each decree's credits the negative
// cancellations that fund them. No widgets.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

namespace qolt::demonstratives {

class Modelo22Report {
public:
    static inline const QString Titulo = QStringLiteral("MODELO 22 - DEMONSTRATIVO DE CRÉDITOS ADICIONAIS");

    explicit Modelo22Report(sql::Backend& db);

    static QString sql();
    void open();
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return Rel; }

    // DECRETO, LEI, DATAPUB, FUNCIONAL, NATUREZA, ORIGEM, VALOR.
    ClientDataSet CdsRel{QStringLiteral("CdsRel")};

private:
    sql::Backend& m_db;
    report::Report Rel;
    report::ClientDataSetPipeline m_pipeline;
};

} // namespace qolt::demonstratives

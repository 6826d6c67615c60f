#pragma once
// The report "Relatorio" of Quadro 02 and Modelo 23: landscape A4, three
// blocks (registered, paid, cancelled unpaid commitments), each with its
// columns and its totals, and two lines for justifications at the end.
#include "demonstratives/ReportFrame.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

namespace qolt::demonstratives {

class Modelo23Data;

class Modelo23Report {
public:
    static inline const QString Title =
        QStringLiteral("RELAÇÃO CONSOLIDADA DE RESTOS A PAGAR PROCESSADOS E NÃO PROCESSADOS");

    explicit Modelo23Report(Modelo23Data& data);

    report::Report& report() { return Relatorio; }
    // Header texts (the title is fixed).
    void setHeader(const QString& municipio, const QString& demonstrativo, const QString& subtitulo1,
                   const QString& subtitulo2 = {});
    // The two justification captions and the lines under them ("lblJustCanc",
    // "linJustCanc", "lblJustPend", "linJustPend").
    void setJustificationsVisible(bool visible);

    // Sub-reports: "subInscritos", "subPagos", "subCancelados"; their totals
    // are the sum elements "<sub>Proc" and "<sub>NaoProc".

private:
    report::Report Relatorio;
    report::ClientDataSetPipeline m_inscr;
    report::ClientDataSetPipeline m_pagos;
    report::ClientDataSetPipeline m_canc;
};

} // namespace qolt::demonstratives

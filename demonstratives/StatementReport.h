#pragma once
// What the demonstratives of one statement share: the statement's rows in
// CdsRel drive the report Rel, whose frame carries the municipality, the
// demonstrative's name and its title; `imprimir` reads the municipality, opens
// the rows and presents the report. No widgets.
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

namespace qolt::demonstratives {

class StatementReport {
public:
    virtual ~StatementReport() = default;
    StatementReport(const StatementReport&) = delete;
    StatementReport& operator=(const StatementReport&) = delete;

    // Reads the rows of the exercise `exercicio` into CdsRel.
    virtual void open(const QString& exercicio) = 0;
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return Rel; }

    ClientDataSet CdsRel{QStringLiteral("CdsRel")};

protected:
    StatementReport(sql::Backend& db, QString demonstrativo, QString titulo, bool landscape);
    // The frame's second subtitle line under the title (the exercise unless overridden).
    virtual QString subtitulo(const Municipality& m) const;

    sql::Backend& m_db;
    report::Report Rel;

private:
    QString m_demonstrativo;
    QString m_titulo;
    report::ClientDataSetPipeline m_pipeline;
};

} // namespace qolt::demonstratives

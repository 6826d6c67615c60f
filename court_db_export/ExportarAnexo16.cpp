#include "court_db_export/ExportarAnexo16.h"

#include "court_db_export/LineCodeMap.h"
#include "platform/dialogs/DialogService.h"

namespace qolt::courtdb {

namespace {

constexpr int kLastField = 45;
constexpr int kSharedLine = 95;  // two lines 95: the FGTS debt and the other one

const QList<ColumnCopy>& rgfColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("SaldoExercAnt"), QStringLiteral("Exer_ant")},
        {QStringLiteral("SaldoAte1Quad"), QStringLiteral("quadr1")},
        {QStringLiteral("SaldoAte2Quad"), QStringLiteral("quadr2")},
    };
    return columns;
}

// Same three target columns as rgfColumns, read from the bimester columns of the PR packet.
const QList<ColumnCopy>& prColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("SaldoExercAnt"), QStringLiteral("Exer_ant")},
        {QStringLiteral("SaldoAte1Quad"), QStringLiteral("BIM_ANT")},
        {QStringLiteral("SaldoAte2Quad"), QStringLiteral("BIM_ATUAL")},
    };
    return columns;
}

// Finds one of the two lines 95 by its EXPORTAR mark ("FGTS" or empty; an
// empty mark may have been saved as no value at all).
bool findSharedLine(ClientDataSet& rgf, const QString& exportar)
{
    // Scans from the first line and stops on the match, leaving the cursor there for copyColumns.
    // When nothing matches, the cursor ends past the last line.
    for (rgf.first(); !rgf.eof(); rgf.next())
        if (rgf.fieldByName(QStringLiteral("ORDEM")).asInteger() == kSharedLine
            && rgf.fieldByName(QStringLiteral("EXPORTAR")).asString().trimmed() == exportar)
            return true;
    return false;
}

void fillRow(int campo, ClientDataSet& row, ClientDataSet& rgf, ClientDataSet& pr)
{
    row.fieldByName(QStringLiteral("campo")).setAsInteger(campo);
    if (campo == 25 || campo == 26) {
        const QString exportar = campo == 25 ? QStringLiteral("FGTS") : QString();
        if (findSharedLine(rgf, exportar))
            copyColumns(rgf, row, rgfColumns());
        else
            setZeros(row, rgfColumns());
        return;
    }
    // The main packet is tried first, so a field found in both packets takes its RGF values.
    if (campoAnexo16().findLine(rgf, campo))
        copyColumns(rgf, row, rgfColumns());
    else if (campoAnexo16Pr().findLine(pr, campo))
        copyColumns(pr, row, prColumns());
    else
        setZeros(row, rgfColumns());
}

} // namespace

QString anexo16ReplaceQuestion(int bimester)
{
    // Bimester 3 gives "1º" and any other value gives "2º"; only 3 and 6 reach here.
    return QStringLiteral("Existem valores informados no Anexo 16 do Karu para o %1º Semestre !!!\rDeseja substituir?")
        .arg(bimester == 3 ? 1 : 2);
}

bool ExportarAnexo16(const ExportRun& run)
{
    // Returns before the court database is opened, so nothing is touched.
    if (run.bimester != 3 && run.bimester != 6)
        return false;
    CourtExportFrame frame(run, QStringLiteral("16"));
    frame.openCourtDatabase();
    if (frame.bimesterExists(QStringLiteral("TABANEXO16MOVIMENTO"))
        && !frame.askReplace(anexo16ReplaceQuestion(run.bimester)))
        return false;
    frame.showWaitWindow();

    ClientDataSet* rgf = nullptr;
    ClientDataSet* pr = nullptr;
    try {
        rgf = &frame.loadDatapacket({QStringLiteral("RGF_ANEXO02.XML"), QStringLiteral("ORDEM")});
        pr = &frame.loadDatapacket({QStringLiteral("RGF_ANEXO02_PR.XML"), QStringLiteral("SEQ")});
    } catch (const std::exception&) {
        // The packets of the RGF module are missing or unreadable: the old
        // rows of the semester stay and the run goes on.
        DialogService::instance().showMessage(QStringLiteral("Atualiza o Módulo do STN e gere o Anexo 02 da RGF!!!"));
        // Returns before target or replaceBimester is called, which is why the semester's old rows
        // remain.
        return false;
    }

    ClientDataSet& movement = frame.target(QStringLiteral("TABANEXO16MOVIMENTO"));
    for (int campo : frame.fieldList(QStringLiteral("tabanexo16campos"), QStringLiteral("CAMPO"))) {
        frame.appendRow(movement, 0, QString());
        if (campo >= 1 && campo <= kLastField)
            fillRow(campo, movement, *rgf, *pr);
        movement.post();
    }
    frame.replaceBimester();
    frame.finish();
    return true;
}

} // namespace qolt::courtdb

/*
 * Copies the payables-carried-over demonstrative into the court's movement table, one datapacket
 * line at a time. The frame opens the court database, asks before the bimester is replaced, loads
 * the datapacket and hands back the target set. Rows are appended and posted one by one, and only
 * replaceBimester and then finish commit them, so the calls must keep that order.
 * anexo07AmountColumns pairs each court column with its datapacket column, and anexo07CodigoPoder
 * turns a line's entity type into the court's power code.
 */
#include "court_db_export/ExportarAnexo07.h"

namespace qolt::courtdb {

namespace {

// Pairs of target column (first) and datapacket column (second), built once on first use and
// copied in this order for every line that is kept.
const QList<ColumnCopy>& anexo07AmountColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("RPPInscritosExercAnt"), QStringLiteral("rp_ant")},
        {QStringLiteral("RPPInscritosExercRef"), QStringLiteral("rp_exer")},
        {QStringLiteral("RPPCancelados"), QStringLiteral("rp_canc")},
        {QStringLiteral("RPPPagos"), QStringLiteral("rp_pago")},
        {QStringLiteral("RPPAPagar"), QStringLiteral("rp_apagar")},
        {QStringLiteral("RPNPInscritosExercAnt"), QStringLiteral("rpn_ant")},
        {QStringLiteral("RPNPInscritos"), QStringLiteral("rpn_exer")},
        {QStringLiteral("RPNPLiquidados"), QStringLiteral("rpn_liquidado")},
        {QStringLiteral("RPNPCancelados"), QStringLiteral("rpn_canc")},
        {QStringLiteral("RPNPPagos"), QStringLiteral("rpn_pago")},
        {QStringLiteral("RPNPAPagar"), QStringLiteral("rpn_apagar")},
    };
    return columns;
}

// Removes surrounding blanks from the text, so a type stored as " L" still compares equal to "L".
QString textOf(const ClientDataSet& line, const char* field)
{
    return line.fieldByName(QString::fromLatin1(field)).asString().trimmed();
}

} // namespace

// Each test runs even when an earlier one matched, so a later match replaces the code. The export
// keeps a line without type only when it is marked "INTRA", and such a line takes "5" and then
// "1".
QString anexo07CodigoPoder(const QString& tipoentidade, const QString& exportar)
{
    QString codigo;
    if (tipoentidade == QLatin1String("L"))
        codigo = QStringLiteral("2");
    if (tipoentidade == QLatin1String("I") || exportar == QLatin1String("INTRA"))
        codigo = QStringLiteral("5");
    if (tipoentidade == QLatin1String("E"))
        codigo = QStringLiteral("1");
    if (tipoentidade.isEmpty())
        codigo = QStringLiteral("1");
    return codigo;
}

bool ExportarAnexo07(const ExportRun& run)
{
    CourtExportFrame frame(run, QStringLiteral("07"));
    frame.openCourtDatabase();
    if (!frame.confirmReplace(QStringLiteral("TABANEXO07MOVIMENTO")))
        return false;
    frame.showWaitWindow();
    ClientDataSet& lines = frame.loadDatapacket({QStringLiteral("RREO_ANEXO07.XML"), QString()});

    ClientDataSet& movement = frame.target(QStringLiteral("TABANEXO07MOVIMENTO"));
    // Counts only appended rows. With the lines L, an unmarked total and E, the SEQ values are 1
    // and 2.
    int seq = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString tipo = textOf(lines, "tipoentidade");
        const QString exportar = textOf(lines, "EXPORTAR");
        // Total lines carry no entity type; only the intra-budgetary one is exported.
        if (tipo.isEmpty() && exportar != QLatin1String("INTRA"))
            continue;
        frame.appendRow(movement, ++seq, QStringLiteral("SEQ"));
        const QString codigo = anexo07CodigoPoder(tipo, exportar);
        if (!codigo.isEmpty())
            movement.fieldByName(QStringLiteral("codigo_poder")).setAsString(codigo);
        movement.fieldByName(QStringLiteral("orgao")).setValue(lines.fieldByName(QStringLiteral("nome")).value());
        for (const ColumnCopy& c : anexo07AmountColumns())
            movement.fieldByName(c.target).setValue(lines.fieldByName(c.source).value());
        // Computed from the two to-pay amounts, so 100.50 and 20.00 give 120.50. The other amounts
        // are copied as stored.
        movement.fieldByName(QStringLiteral("SaldoTotalRestosPagar"))
            .setAsDecimal(lines.fieldByName(QStringLiteral("rp_apagar")).asDecimal()
                          + lines.fieldByName(QStringLiteral("rpn_apagar")).asDecimal());
        movement.post();
    }
    frame.replaceBimester();
    frame.finish();
    return true;
}

} // namespace qolt::courtdb

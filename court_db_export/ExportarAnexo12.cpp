/*
 * Builds the health-expenditure annex in two passes over one datapacket, both run through row
 * filters. In the first pass the filter keeps the main groups, and each court field of
 * tabanexo12campos takes its line; expenditure and revenue lines are copied by different column
 * lists. In the second pass the filter is switched to one page at a time, and every line of that
 * page becomes a row of its auxiliary table. All four tables are written through the same frame,
 * so replaceBimester and finish run once at the end.
 */
#include "court_db_export/ExportarAnexo12.h"

#include "court_db_export/LineCodeMap.h"

namespace qolt::courtdb {

namespace {

// Only groups 5, 6, 7, 80 and 81 count as expenditure. Every other main-table group, up to 4, is
// read as revenue.
bool isExpenditureGroup(int grupo)
{
    return (grupo >= 5 && grupo <= 7) || grupo == 80 || grupo == 81;
}

// Any group up to 7 counts, so 0 and negative groups pass as well.
bool isMainTableGroup(int grupo)
{
    return grupo <= 7 || grupo == 80 || grupo == 81;
}

// Also names all seven target columns, which is why the missing-line case zeroes the row through
// this list.
const QList<ColumnCopy>& anexo12ExpenditureColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("inicial"), QStringLiteral("prev_inicial")},
        {QStringLiteral("previsao"), QStringLiteral("prev_atual")},
        {QStringLiteral("ateobimestre"), QStringLiteral("periodo")},
        {QStringLiteral("porcentagem"), QStringLiteral("perc_emp")},
        {QStringLiteral("rpnp"), QStringLiteral("nprocessado")},
        {QStringLiteral("LiquidadasAteoBimestre"), QStringLiteral("acumulada")},
        {QStringLiteral("PercentualLiquidadoAteoBimestre"), QStringLiteral("perc")},
    };
    return columns;
}

const QList<ColumnCopy>& anexo12RevenueColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("inicial"), QStringLiteral("prev_inicial")},
        {QStringLiteral("previsao"), QStringLiteral("prev_atual")},
        {QStringLiteral("ateobimestre"), QStringLiteral("acumulada")},
        {QStringLiteral("porcentagem"), QStringLiteral("perc")},
        {QStringLiteral("rpnp"), QStringLiteral("nprocessado")},
    };
    return columns;
}

// One auxiliary table: the page of the datapacket it takes, the two lines that
// carry a court field number, whether it has a description, and its amounts.
struct AuxiliaryTable {
    const char* table;
    int pagina;
    struct { const char* ordem; int campo; } fields[2];
    bool withDescription;
    QList<ColumnCopy> columns;
};

const QList<AuxiliaryTable>& auxiliaryTables()
{
    // The amounts reuse the datapacket's forecast, period and accumulated columns under each
    // auxiliary table's own names. For example, prev_inicial becomes Inscritos on page 8 and
    // SaldoInicial on pages 9 and 10.
    static const QList<AuxiliaryTable> tables = {
        {"tabAnexo12RNPInscritosDisponibilidadeCaixa", 8, {{"201", 2}, {"250", 7}}, true,
         {{QStringLiteral("Inscritos"), QStringLiteral("prev_inicial")},
          {QStringLiteral("CanceladosPrescritos"), QStringLiteral("prev_atual")},
          {QStringLiteral("Pagos"), QStringLiteral("periodo")},
          {QStringLiteral("Apagar"), QStringLiteral("acumulada")},
          {QStringLiteral("ParcelaConsideradanoLimite"), QStringLiteral("nprocessado")}}},
        {"tabAnexo12ControleRPNIDisponibilidadeCaixa", 9, {{"260", 1}, {"300", 7}}, true,
         {{QStringLiteral("SaldoInicial"), QStringLiteral("prev_inicial")},
          {QStringLiteral("DespesaCusteada"), QStringLiteral("prev_atual")},
          {QStringLiteral("SaldoFinal"), QStringLiteral("acumulada")}}},
        {"tabAnexo12ControlePercentualMinimo", 10, {{"301", 1}, {"350", 8}}, false,
         {{QStringLiteral("SaldoInicial"), QStringLiteral("prev_inicial")},
          {QStringLiteral("DespesaCusteada"), QStringLiteral("prev_atual")},
          {QStringLiteral("SaldoFinal"), QStringLiteral("acumulada")}}},
    };
    return tables;
}

int numberOf(const ClientDataSet& line, const char* field)
{
    return line.fieldByName(QString::fromLatin1(field)).asInteger();
}

} // namespace

bool ExportarAnexo12(const ExportRun& run)
{
    CourtExportFrame frame(run, QStringLiteral("12"));
    frame.openCourtDatabase();
    if (!frame.confirmReplace(QStringLiteral("TABANEXO12MOVIMENTO")))
        return false;
    frame.showWaitWindow(QStringLiteral("Exportando Anx.12"));
    ClientDataSet& lines = frame.loadDatapacket({QStringLiteral("RREO_ANEXO12_AUX.XML"), QStringLiteral("ORDEM")});

    // The main table sees only the lines of its groups.
    lines.setFilter([](const ClientDataSet& l) { return isMainTableGroup(numberOf(l, "GRUPO")); });
    // setFilter only sets the predicate. Filtering starts here and stays on through both passes
    // until it is switched off at the end.
    lines.setFiltered(true);
    ClientDataSet& movement = frame.target(QStringLiteral("TABANEXO12MOVIMENTO"));
    for (int campo : frame.fieldList(QStringLiteral("tabanexo12campos"))) {
        frame.appendRow(movement, campo);
        if (!campoAnexo12().findLine(lines, campo)) {
            setZeros(movement, anexo12ExpenditureColumns());
        } else if (isExpenditureGroup(numberOf(lines, "GRUPO"))) {
            copyColumns(lines, movement, anexo12ExpenditureColumns());
        } else {
            copyColumns(lines, movement, anexo12RevenueColumns());
            // Revenue lines have no liquidated values, so these two columns are set to 0 rather
            // than left as appended.
            movement.fieldByName(QStringLiteral("LiquidadasAteoBimestre")).setAsInteger(0);
            movement.fieldByName(QStringLiteral("PercentualLiquidadoAteoBimestre")).setAsInteger(0);
        }
        movement.post();
    }

    for (const AuxiliaryTable& aux : auxiliaryTables()) {
        const int pagina = aux.pagina;
        // Replacing the predicate while filtering is on limits lines to this page, for example
        // page 9 for the control table; the main-table filter no longer applies.
        lines.setFilter([pagina](const ClientDataSet& l) { return numberOf(l, "PAGINA") == pagina; });
        ClientDataSet& target = frame.target(QString::fromLatin1(aux.table));
        for (lines.first(); !lines.eof(); lines.next()) {
            frame.appendRow(target, 0, QString());
            if (aux.withDescription)
                target.fieldByName(QStringLiteral("DESCRICAO")).setValue(lines.fieldByName(QStringLiteral("NOME")).value());
            // The line number is compared as the text it is written with.
            const QString ordem = lines.fieldByName(QStringLiteral("ORDEM")).asString().trimmed();
            for (const auto& f : aux.fields)
                if (ordem == QLatin1String(f.ordem))
                    target.fieldByName(QStringLiteral("campo")).setAsInteger(f.campo);
            copyColumns(lines, target, aux.columns);
            target.post();
        }
    }
    // Switches filtering off, so the set is left showing every line again.
    lines.setFiltered(false);

    frame.replaceBimester();
    frame.finish();
    return true;
}

} // namespace qolt::courtdb

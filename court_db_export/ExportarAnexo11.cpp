/*
 * Maps each court field of the education annex to a line of the datapacket and writes that line's
 * values into one movement row. anexo11Export describes the run to runFieldListExport, which calls
 * fillAnexo11Row once per field. fillAnexo11Row finds the line and picks the QuadroRule of the
 * line's table. It then writes each column either rounded to four decimals or as the datapacket
 * holds it.
 */
#include "court_db_export/ExportarAnexo11.h"

#include "court_db_export/LineCodeMap.h"

namespace qolt::courtdb {

namespace {

// Where the values of a line go, by the table (QUADRO) of the demonstrative the
// line belongs to. Tested in this order; the last row holds for every other table.
struct QuadroRule {
    QList<int> quadros;            // empty: any other table
    const char* ateoBimestre;      // datapacket field
    const char* liquidadas;        // DespesasLiquidadasAteoBimestre; nullptr: 0
    const char* liquidadasPerc;    // DespesasLiquidadasPercentual; nullptr: 0
    // Zero writes 0 to Cancelado, Accumulated copies the line's ACUMULADO, and Empty leaves the
    // column as the appended row has it.
    enum { Zero, Empty, Accumulated } cancelado;
    const char* percentual;        // Percentual
};

// A line of table 13 puts PERIODO in ateoBimestre and ACUMULADO in Cancelado. A line of table 10
// puts EMPENHADO_ACUM in ateoBimestre, ACUMULADO and PERCENTUAL in the two liquidated columns, and
// PERCENTUAL_EMP in Percentual.
const QuadroRule kRules[] = {
    {{13}, "PERIODO", nullptr, nullptr, QuadroRule::Accumulated, "PERCENTUAL"},
    {{14}, "ACUMULADO", nullptr, nullptr, QuadroRule::Zero, "PERCENTUAL"},
    {{2, 7, 8}, "ACUMULADO", nullptr, nullptr, QuadroRule::Empty, "PERCENTUAL"},
    {{6, 10, 12}, "EMPENHADO_ACUM", "ACUMULADO", "PERCENTUAL", QuadroRule::Zero, "PERCENTUAL_EMP"},
    {{}, "ACUMULADO", nullptr, nullptr, QuadroRule::Zero, "PERCENTUAL"},
};

// Returns the first row whose list holds the table. The last row's empty list matches any table,
// so a table such as 3 gets ACUMULADO and PERCENTUAL with Cancelado 0.
const QuadroRule& ruleFor(int quadro)
{
    for (const QuadroRule& r : kRules)
        if (r.quadros.isEmpty() || r.quadros.contains(quadro))
            return r;
    return kRules[std::size(kRules) - 1];
}

constexpr int kStoredDecimals = 4;

// The court's fixed-point amount: the exact value rounded half away from zero.
void setRounded(ClientDataSet& row, const char* column, const Field& value)
{
    // Rounds to kStoredDecimals, so 2.00005 is stored as 2.0001 and -2.00005 as -2.0001.
    row.fieldByName(QString::fromLatin1(column))
        .setAsDecimal(value.asDecimal().rounded(kStoredDecimals, Decimal::Rounding::HalfUp));
}

void setAsItIs(ClientDataSet& row, const char* column, const Field& value)
{
    row.fieldByName(QString::fromLatin1(column)).setValue(value.value());
}

void fillAnexo11Row(int campo, ClientDataSet& row, const QList<ClientDataSet*>& packets)
{
    ClientDataSet& lines = *packets.at(0);
    // findLine moves the cursor of lines onto the found line, and every read through in below
    // relies on that position.
    if (!campoAnexo11().findLine(lines, campo)) {
        for (const char* column : {"Inicial", "Atualizada", "ateoBimestre", "Percentual", "RPNP",
                                   "DespesasLiquidadasAteoBimestre", "DespesasLiquidadasPercentual", "Cancelado"})
            row.fieldByName(QString::fromLatin1(column)).setAsInteger(0);
        return;
    }
    auto in = [&lines](const char* name) -> const Field& { return lines.fieldByName(QString::fromLatin1(name)); };
    // QUADRO is read from the line findLine positioned, so the rule can differ from field to
    // field.
    const QuadroRule& rule = ruleFor(in("QUADRO").asInteger());
    setRounded(row, "Inicial", in("PREV_INICIAL"));
    setRounded(row, "Atualizada", in("PREV_ATUAL"));
    setRounded(row, "RPNP", in("RESTOS"));
    setRounded(row, "Percentual", in(rule.percentual));
    setRounded(row, "ateoBimestre", in(rule.ateoBimestre));
    if (rule.liquidadas)
        setAsItIs(row, "DespesasLiquidadasAteoBimestre", in(rule.liquidadas));
    else
        row.fieldByName(QStringLiteral("DespesasLiquidadasAteoBimestre")).setAsInteger(0);
    if (rule.liquidadasPerc)
        setAsItIs(row, "DespesasLiquidadasPercentual", in(rule.liquidadasPerc));
    else
        row.fieldByName(QStringLiteral("DespesasLiquidadasPercentual")).setAsInteger(0);
    switch (rule.cancelado) {
    case QuadroRule::Zero: row.fieldByName(QStringLiteral("Cancelado")).setAsInteger(0); break;
    case QuadroRule::Accumulated: setAsItIs(row, "Cancelado", in("ACUMULADO")); break;
    case QuadroRule::Empty: break;  // the court's form shows these tables without cancellations
    }
}

} // namespace

const FieldListExport& anexo11Export()
{
    static const FieldListExport spec = [] {
        FieldListExport s;
        s.annex = QStringLiteral("11");
        s.movementTable = QStringLiteral("TABANEXO11MOVIMENTO");
        s.fieldListTable = QStringLiteral("TABANEXO11MUNCAMPOS");
        s.fieldListColumn = QStringLiteral("Campo");
        s.movementFieldColumn = QStringLiteral("Campo");
        s.datapackets = {{QStringLiteral("RREO_ANEXO08.XML"), QStringLiteral("SEQ")}};
        s.fillRow = fillAnexo11Row;
        return s;
    }();
    return spec;
}

bool ExportarAnexo11(const ExportRun& run)
{
    return runFieldListExport(run, anexo11Export());
}

} // namespace qolt::courtdb

#include "court_db_export/ExportarAnexo06.h"

#include "court_db_export/LineCodeMap.h"

namespace qolt::courtdb {

namespace {

// First expenditure line of the RREO Anexo 06; the lines before it are revenue.
constexpr int kFirstExpenditureLine = 150;
// The court's field of the primary-result target.
constexpr int kTargetField = 43;

const QList<ColumnCopy>& revenueColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("ReceitaAteBimExercicio"), QStringLiteral("acumulada")},
        {QStringLiteral("ReceitaAteBimExercicioAnt"), QStringLiteral("acum_anter")},
    };
    return columns;
}

const QList<ColumnCopy>& expenditureColumns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("DLAteBimExercicio"), QStringLiteral("acumulada")},
        {QStringLiteral("DLAteBimExercicioAnt"), QStringLiteral("acum_anter")},
        {QStringLiteral("IRPExercicio"), QStringLiteral("rp_nao_processado")},
        {QStringLiteral("IRPExercicioAnt"), QStringLiteral("rp_nao_processado_anter")},
        {QStringLiteral("DEAteBimExercicio"), QStringLiteral("EMPENHO")},
        {QStringLiteral("DEAteBimExercicioAnt"), QStringLiteral("EMPENHO_ANTER")},
    };
    return columns;
}

const QStringList& amountColumns()
{
    static const QStringList columns = {
        QStringLiteral("ReceitaDotacaoAtualizada"), QStringLiteral("ReceitaAteBimExercicio"),
        QStringLiteral("ReceitaAteBimExercicioAnt"), QStringLiteral("DEAteBimExercicio"),
        QStringLiteral("DEAteBimExercicioAnt"), QStringLiteral("DLAteBimExercicio"),
        QStringLiteral("DLAteBimExercicioAnt"), QStringLiteral("IRPExercicio"), QStringLiteral("IRPExercicioAnt")};
    return columns;
}

void copyAmounts(ClientDataSet& line, ClientDataSet& row, const QList<ColumnCopy>& columns)
{
    for (const ColumnCopy& c : columns)
        row.fieldByName(c.target).setAsDecimal(amountOrZero(line.fieldByName(c.source)));
}

void fillAnexo06Row(int campo, ClientDataSet& row, const QList<ClientDataSet*>& packets)
{
    ClientDataSet& lines = *packets.at(0);
    ClientDataSet& typed = *packets.at(1);
    for (const QString& column : amountColumns())
        row.fieldByName(column).setAsInteger(0);

    if (campo == kTargetField) {
        // The target typed in the fiscal-responsibility module, not line 200.
        if (typed.locate(QStringLiteral("CODRE"), QStringLiteral("META")))
            row.fieldByName(QStringLiteral("DEAteBimExercicio"))
                .setAsDecimal(amountOrZero(typed.fieldByName(QStringLiteral("EMP_BIM_1"))));
        return;
    }
    if (!campoAnexo06().findLine(lines, campo))
        return;
    row.fieldByName(QStringLiteral("ReceitaDotacaoAtualizada"))
        .setAsDecimal(amountOrZero(lines.fieldByName(QStringLiteral("prev_atual"))));
    if (lines.fieldByName(QStringLiteral("ORDEM")).asInteger() >= kFirstExpenditureLine)
        copyAmounts(lines, row, expenditureColumns());
    else
        copyAmounts(lines, row, revenueColumns());
}

} // namespace

const FieldListExport& anexo06Export()
{
    static const FieldListExport spec = [] {
        FieldListExport s;
        s.annex = QStringLiteral("06");
        s.movementTable = QStringLiteral("TABANEXO06MOVIMENTO");
        s.fieldListTable = QStringLiteral("tabanexo06campos");
        s.datapackets = {{QStringLiteral("RREO_ANEXO06.XML"), QStringLiteral("ORDEM")},
                         {QStringLiteral("RREO_ANEXO06_BIM_DIG.XML"), QString()}};
        s.fillRow = fillAnexo06Row;
        return s;
    }();
    return spec;
}

bool ExportarAnexo06(const ExportRun& run)
{
    return runFieldListExport(run, anexo06Export());
}

} // namespace qolt::courtdb

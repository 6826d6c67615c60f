#include "court_db_export/ExportarAnexo05.h"

namespace qolt::courtdb {

namespace {

const QList<ColumnCopy>& anexo05Columns()
{
    static const QList<ColumnCopy> columns = {
        {QStringLiteral("em31dezanoanterior"), QStringLiteral("exer_ant")},
        {QStringLiteral("bimanterior"), QStringLiteral("bim_ant")},
        {QStringLiteral("bimatual"), QStringLiteral("bim_atual")},
    };
    return columns;
}

void fillAnexo05Row(int campo, ClientDataSet& row, const QList<ClientDataSet*>& packets)
{
    ClientDataSet& lines = *packets.at(0);
    ClientDataSet& metaFiscal = *packets.at(1);
    // The court's field number is the datapacket's line number.
    if (copyLine(lines, QString::number(campo), row, anexo05Columns()))
        return;
    setZeros(row, anexo05Columns());
    if (campo == 13)
        copyLine(lines, QStringLiteral("11"), row, anexo05Columns());
    else if (campo == 22)
        row.fieldByName(QStringLiteral("bimatual")).setValue(metaFiscal.fieldByName(QStringLiteral("valor")).value());
}

} // namespace

const FieldListExport& anexo05Export()
{
    static const FieldListExport spec = [] {
        FieldListExport s;
        s.annex = QStringLiteral("05");
        s.movementTable = QStringLiteral("TABANEXO05MOVIMENTO");
        s.fieldListTable = QStringLiteral("tabanexo05campos");
        s.datapackets = {{QStringLiteral("RREO_ANEXO05.XML"), QStringLiteral("LINHARN")},
                         {QStringLiteral("RREO_ANEXO05_METAFISCAL.XML"), QString()}};
        s.fillRow = fillAnexo05Row;
        return s;
    }();
    return spec;
}

bool ExportarAnexo05(const ExportRun& run)
{
    return runFieldListExport(run, anexo05Export());
}

} // namespace qolt::courtdb

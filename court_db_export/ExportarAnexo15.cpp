/*
 * Fills the personnel annex through runFieldListExport. anexo15Export names the tables and the one
 * datapacket. fillAnexo15Row is called once per field to find its line by SEQ and write two
 * rounded amounts.
 */
#include "court_db_export/ExportarAnexo15.h"

namespace qolt::courtdb {

namespace {

constexpr int kDecimals = 2;

Decimal roundedAmount(const Field& value)
{
    // Rounds to two decimals, so 10.005 becomes 10.01 and -10.005 becomes -10.01.
    return value.asDecimal().rounded(kDecimals, Decimal::Rounding::HalfUp);
}

void fillAnexo15Row(int campo, ClientDataSet& row, const QList<ClientDataSet*>& packets)
{
    ClientDataSet& lines = *packets.at(0);
    Field& restos = row.fieldByName(QStringLiteral("inscritasRestosaPagarNP"));
    Field& liquidadas = row.fieldByName(QStringLiteral("liquidadas"));
    // Set before the lookup, so rows for found and missing lines both carry 0 here.
    row.fieldByName(QStringLiteral("valoresTransferidoContratoRateio")).setAsInteger(0);
    if (!lines.findKey({anexo15Line(campo)})) {
        restos.setAsInteger(0);
        liquidadas.setAsInteger(0);
        return;
    }
    restos.setAsDecimal(roundedAmount(lines.fieldByName(QStringLiteral("RESTOS"))));
    // Fields 13 and 14 share line 60: 14 is its updated forecast.
    const QString source = campo == 14 ? QStringLiteral("PREV_ATUAL") : QStringLiteral("TOTAL");
    liquidadas.setAsDecimal(roundedAmount(lines.fieldByName(source)));
}

} // namespace

int anexo15Line(int campo)
{
    static const struct { int campo; int seq; } own[] = {
        {11, 30}, {12, 50}, {13, 60}, {14, 60}, {15, 70}, {16, 80}, {17, 90},
    };
    for (const auto& o : own)
        if (o.campo == campo)
            return o.seq;
    return campo;
}

const FieldListExport& anexo15Export()
{
    static const FieldListExport spec = [] {
        FieldListExport s;
        s.annex = QStringLiteral("15");
        s.movementTable = QStringLiteral("TABANEXO15MOVIMENTO");
        s.fieldListTable = QStringLiteral("tabanexo15campos");
        s.fieldListColumn = QStringLiteral("idAnexo15_CAMPOS");
        s.movementFieldColumn = QStringLiteral("Anexo15_Campos_idAnexo15_campos");
        s.datapackets = {{QStringLiteral("RGF_ANEXO01_PRINT.XML"), QStringLiteral("SEQ")}};
        s.fillRow = fillAnexo15Row;
        return s;
    }();
    return spec;
}

bool ExportarAnexo15(const ExportRun& run)
{
    return runFieldListExport(run, anexo15Export());
}

} // namespace qolt::courtdb

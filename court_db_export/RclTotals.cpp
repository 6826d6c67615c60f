/*
 * Keeps a per-exercise register of net current revenue totals as a datapacket in the data folder.
 * Both the twelve-month total and the previous exercise's total are sums over row SEQ 45 of the
 * Annex 3 print table. salvaRclTot loads the register, converting an older layout or starting a
 * new one with rows for ano - 1 and ano. It then finds or appends the year's row, writes the
 * reference month's column, the bimester column on even months, and SALD_ANT, and saves the
 * register.
 */
#include "court_db_export/RclTotals.h"

#include "court_db_export/CourtExportFrame.h"
#include "court_db_export/RclPrintTable.h"
#include "court_db_export/RclTable.h"
#include "platform/dataset/ClientDataSet.h"

namespace qolt::courtdb {

using sql::FieldKind;

namespace {

const QString kTotals = QStringLiteral("RREO_ANEXO03_TOT.XML");
const QString kNome = QStringLiteral("TOTAL RECEITA CORRENTE LIQUIDA");

// Line 45 of the print table, current; false without it.
bool netRevenueLine(ClientDataSet& print)
{
    for (print.first(); !print.eof(); print.next())
        if (print.fieldByName(QStringLiteral("SEQ")).asString().trimmed() == QLatin1String("45"))
            return true;
    return false;
}

Decimal sumColumns(ClientDataSet& print, int from, int to)
{
    Decimal total;
    if (!netRevenueLine(print))
        return total;
    for (int k = from; k <= to; ++k)
        total += amountOrZero(print.fieldByName(rclMonthField(k)));
    return total;
}

void defineRegister(ClientDataSet& cds)
{
    createRclPacket(cds, rclTotalsColumns());
}

// With zeros set, the six bimesters and SALD_ANT get 0, while MES1..MES12 are left unset.
void appendYear(ClientDataSet& cds, int ano, bool zeros)
{
    cds.append();
    cds.fieldByName(QStringLiteral("ANO")).setAsInteger(ano);
    cds.fieldByName(QStringLiteral("NOME")).setAsString(kNome);
    if (zeros) {
        for (int b = 1; b <= 6; ++b)
            cds.fieldByName(QStringLiteral("BIM%1").arg(b)).setAsDecimal(Decimal());
        cds.fieldByName(QStringLiteral("SALD_ANT")).setAsDecimal(Decimal());
    }
    cds.post();
}

// A new register with the rows of the previous and the current exercise.
void createRegister(ClientDataSet& cds, int ano)
{
    defineRegister(cds);
    appendYear(cds, ano - 1, true);
    appendYear(cds, ano, true);
}

// The stored register in the current layout, or nothing when it cannot be read.
bool loadRegister(DatapacketSource& store, const QString& name, ClientDataSet& cds)
{
    // This load only checks the layout; when MES1 is present, the same file is loaded a second
    // time straight into cds.
    ClientDataSet stored(kTotals);
    if (!store.load(stored, name))
        return false;
    if (stored.findField(QStringLiteral("MES1"))) {
        cds.close();
        cds.clearFieldDefs();
        store.load(cds, name);
        return true;
    }
    // An older register: every row copied, field by field by name, into the current layout.
    defineRegister(cds);
    for (stored.first(); !stored.eof(); stored.next()) {
        cds.append();
        for (const RclPacketColumn& c : rclTotalsColumns())
            if (const Field* f = stored.findField(QString::fromLatin1(c.name)))
                cds.fieldByName(QString::fromLatin1(c.name)).setValue(f->value());
        cds.post();
    }
    return true;
}

} // namespace

const QList<RclPacketColumn>& rclTotalsColumns()
{
    static const QList<RclPacketColumn> columns = [] {
        QList<RclPacketColumn> c = {{"ANO", FieldKind::Integer, 0}, {"NOME", FieldKind::String, 40}};
        static const char* const bims[] = {"BIM1", "BIM2", "BIM3", "BIM4", "BIM5", "BIM6"};
        for (const char* b : bims)
            c << RclPacketColumn{b, FieldKind::Decimal, 4};
        c << RclPacketColumn{"SALD_ANT", FieldKind::Decimal, 4};
        static const char* const meses[] = {"MES1", "MES2", "MES3", "MES4",  "MES5",  "MES6",
                                            "MES7", "MES8", "MES9", "MES10", "MES11", "MES12"};
        for (const char* m : meses)
            c << RclPacketColumn{m, FieldKind::Decimal, 4};
        return c;
    }();
    return columns;
}

int rclReferenceMonthOf(const QString& dataFim)
{
    bool ok = false;
    // With the "'dd.mm.yyyy'" form of rclDataFim, index 0 is the apostrophe and characters 4-5 are
    // mm; unparsable text or a month outside 1..12 gives 0.
    const int month = dataFim.mid(4, 2).toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 0;
}

std::optional<Decimal> rclTotalAnterior(DatapacketSource& store, const QString& dataFolder)
{
    ClientDataSet print(kRclPrintPacket);
    if (!store.load(print, rclPacketPath(dataFolder, kRclPrintPacket)))
        return std::nullopt;
    return sumColumns(print, 1, 12);
}

Decimal rclTotal12Meses(DatapacketSource& store, const QString& dataFolder, int referenceMonth)
{
    ClientDataSet print(kRclPrintPacket);
    if (!store.load(print, rclPacketPath(dataFolder, kRclPrintPacket)))
        throw RclError(QStringLiteral("A tabela de impressão do Anexo 3 (%1) não foi encontrada.").arg(kRclPrintPacket));
    // The range check comes after the load, so a missing print table still raises even for month
    // 0.
    if (referenceMonth < 1 || referenceMonth > 12)
        return Decimal();
    // The twelve columns end at 12 + month; for month 4, last is 16 and columns 5..16 are summed.
    const int last = 12 + referenceMonth;
    return sumColumns(print, last - 11, last);
}

void salvaRclTot(DatapacketSource& store, const QString& dataFolder, int ano, int referenceMonth,
                 const Decimal& total12Meses, const Decimal& totalAnterior)
{
    const QString name = rclPacketPath(dataFolder, kTotals);
    ClientDataSet reg(kTotals);
    bool loaded = false;
    // A load that throws has its file removed; loaded stays false, so a new register with rows for
    // ano - 1 and ano replaces it.
    try {
        loaded = loadRegister(store, name, reg);
    } catch (const std::exception&) {
        // A register that cannot be read is started anew.
        store.remove(name);
    }
    if (!loaded)
        createRegister(reg, ano);

    bool found = false;
    for (reg.first(); !reg.eof(); reg.next())
        if (reg.fieldByName(QStringLiteral("ANO")).asString().trimmed().toInt() == ano) {
            found = true;
            break;
        }
    if (found) {
        reg.edit();
    } else {
        reg.append();
        reg.fieldByName(QStringLiteral("ANO")).setAsInteger(ano);
        reg.fieldByName(QStringLiteral("NOME")).setAsString(kNome);
    }
    // With a month outside 1..12, the row is still posted and saved, changed only by a new row's
    // ANO and NOME.
    if (referenceMonth >= 1 && referenceMonth <= 12) {
        reg.fieldByName(QStringLiteral("MES%1").arg(referenceMonth)).setAsDecimal(total12Meses);
        // Only even months fill a bimester: month 6 writes MES6 and BIM3.
        if (referenceMonth % 2 == 0)
            reg.fieldByName(QStringLiteral("BIM%1").arg(referenceMonth / 2)).setAsDecimal(total12Meses);
        reg.fieldByName(QStringLiteral("SALD_ANT")).setAsDecimal(totalAnterior);
    }
    reg.post();
    store.save(reg, name);
}

} // namespace qolt::courtdb

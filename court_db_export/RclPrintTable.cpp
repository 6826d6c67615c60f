/*
 * Builds the Anexo 03 print table as a datapacket in the data folder and recomputes its formula
 * lines. calcDig loads the typed previous-exercise data, reshapes its lines, adds the monthly
 * RclTable values into the month columns and only then replaces the stored print table. The two
 * recompute passes load the stored table twice, once frozen as operands and once to edit, and save
 * the edited copy. Rows are found by SEQ through a linear scan, and amounts are kept at four
 * decimals.
 */
#include "court_db_export/RclPrintTable.h"

#include "court_db_export/CourtExportFrame.h"
#include "platform/files/LocalPath.h"
#include "platform/text/TextRoutines.h"

#include <QMap>

namespace qolt::courtdb {

using sql::FieldKind;

const QString kRclPrintPacket = QStringLiteral("RREO_ANEXO03_PRINT.XML");

QString rclPacketPath(const QString& dataFolder, const QString& name)
{
    return LocalPath::withTrailingSeparator(dataFolder) + name;
}

QString rclMonthField(int month)
{
    // Two digits, zero-padded: month 3 gives "VALOR03" and month 24 gives "VALOR24".
    return QStringLiteral("VALOR%1").arg(month, 2, 10, QLatin1Char('0'));
}

namespace {

const QString kDados = QStringLiteral("RREO_ANEXO03_DADOS.XML");

// Lines that CalcDig writes for a state, edited when the typed data has them
// and appended otherwise (TIPO "00", TPEM "VA").
struct RclStateLine {
    const char* estado;
    int seq;
    const char* codre;
    const char* recur;
    const char* nocat;
    const char* sigaplrf;
};

const QList<RclStateLine>& stateLines()
{
    // CODRE is padded to ten characters, and PI's line has an empty ledger code. Each entry is
    // used only when EstadoRCL equals its estado.
    static const QList<RclStateLine> lines = {
        {"RO", 39, "901       ", "00180", " Receita do IRRF Pessoal ativo (VUK/RO)", "0103010204000000"},
        {"RO", 40, "902       ", "00190", " Receita do PACS/PSF (VUK/RO)", "0103010205000000"},
        {"PI", 40, "902       ", "00190", " Programas com Saúde(Acordão 1.153/2014 VUK-PI)", ""},
    };
    return lines;
}

// SEQ is kept as a number or as text by the module that writes the packet.
int seqOf(const ClientDataSet& cds)
{
    bool ok = false;
    const int seq = cds.fieldByName(QStringLiteral("SEQ")).asString().trimmed().toInt(&ok);
    // A SEQ that is not an integer gives -1, which matches no line number.
    return ok ? seq : -1;
}

bool locateSeq(ClientDataSet& cds, int seq)
{
    // The scan starts from the first row on every call; on a match the cursor stays on that row,
    // ready for edit, and otherwise it ends at eof.
    for (cds.first(); !cds.eof(); cds.next())
        if (seqOf(cds) == seq)
            return true;
    return false;
}

Decimal currency(const Decimal& v)
{
    // Every stored amount is rounded to four decimals, the scale of the print table's decimal
    // fields.
    return ArredondaValor(v, 4);
}

RclPrintAmounts amountsOf(const ClientDataSet& cds)
{
    RclPrintAmounts a{};
    for (int m = 1; m <= 24; ++m)
        a[m - 1] = amountOrZero(cds.fieldByName(rclMonthField(m)));
    a[kRclPrintForecast] = amountOrZero(cds.fieldByName(QStringLiteral("PREV_ATUAL")));
    return a;
}

void addInto(ClientDataSet& print, const RclTable& table, int firstMonth, bool forecast)
{
    for (const RclLine& l : table) {
        if (!locateSeq(print, l.seq))
            continue;
        print.edit();
        for (int m = 0; m < 12; ++m) {
            Field& f = print.fieldByName(rclMonthField(firstMonth + m));
            f.setAsDecimal(currency(amountOrZero(f) + l.valores[m]));
        }
        if (forecast)
            print.fieldByName(QStringLiteral("PREV_ATUAL")).setAsDecimal(currency(l.valores[kRclForecast]));
        print.post();
    }
}

void recompute(DatapacketSource& store, const QString& dataFolder, bool titles)
{
    const QString name = rclPacketPath(dataFolder, kRclPrintPacket);
    ClientDataSet operands(kRclPrintPacket);
    if (!store.load(operands, name))
        return;
    // Every operand as the table stood before the pass: the first line of a
    // number (for titles, in TPEM order, so a title line comes first).
    QMap<int, std::pair<QString, RclPrintAmounts>> snapshot;
    for (operands.first(); !operands.eof(); operands.next()) {
        const int seq = seqOf(operands);
        const QString tpem = operands.fieldByName(QStringLiteral("TPEM")).asString();
        const auto found = snapshot.constFind(seq);
        if (found == snapshot.constEnd() || (titles && tpem < found->first))
            snapshot.insert(seq, {tpem, amountsOf(operands)});
    }
    // A number the snapshot lacks yields nothing, which evaluateRclPrintFormula treats as an
    // operand that changes no total.
    const auto operand = [&snapshot](int seq) -> std::optional<RclPrintAmounts> {
        const auto found = snapshot.constFind(seq);
        if (found == snapshot.constEnd())
            return std::nullopt;
        return found->second;
    };

    // A second copy of the same file is the one edited, so a line recomputed earlier in the pass
    // never feeds a later formula; operands always come from snapshot.
    ClientDataSet work(kRclPrintPacket);
    store.load(work, name);
    for (work.first(); !work.eof(); work.next()) {
        const QString formula = work.fieldByName(QStringLiteral("CALCULO")).asString();
        const bool title = work.fieldByName(QStringLiteral("TPEM")).asString() == QLatin1String("TI");
        // Rows without CALCULO keep their stored values in either pass.
        if (formula.isEmpty() || title != titles)
            continue;
        const RclPrintAmounts totals = evaluateRclPrintFormula(formula, operand, titles);
        work.edit();
        // All twenty-four months and the forecast are overwritten with the formula's totals, not
        // added to.
        for (int m = 1; m <= 24; ++m)
            work.fieldByName(rclMonthField(m)).setAsDecimal(totals[m - 1]);
        work.fieldByName(QStringLiteral("PREV_ATUAL")).setAsDecimal(totals[kRclPrintForecast]);
        work.post();
    }
    store.save(work, name);
}

} // namespace

const QList<RclPacketColumn>& rclPrintColumns()
{
    // Built once, on the first call: the eight descriptive columns, then VALOR01 to VALOR24 and
    // PREV_ATUAL as decimals with four places, 33 columns in all.
    static const QList<RclPacketColumn> columns = [] {
        QList<RclPacketColumn> c = {
            {"SEQ", FieldKind::Integer, 0},   {"CALCULO", FieldKind::String, 100},
            {"CODRE", FieldKind::String, 25}, {"RECUR", FieldKind::String, 5},
            {"NOCAT", FieldKind::String, 120}, {"TIPO", FieldKind::String, 2},
            {"TPEM", FieldKind::String, 2},   {"SIGAPLRF_RO", FieldKind::String, 30},
        };
        static const char* const valores[] = {"VALOR01", "VALOR02", "VALOR03", "VALOR04", "VALOR05", "VALOR06",
                                              "VALOR07", "VALOR08", "VALOR09", "VALOR10", "VALOR11", "VALOR12",
                                              "VALOR13", "VALOR14", "VALOR15", "VALOR16", "VALOR17", "VALOR18",
                                              "VALOR19", "VALOR20", "VALOR21", "VALOR22", "VALOR23", "VALOR24"};
        for (const char* v : valores)
            c << RclPacketColumn{v, FieldKind::Decimal, 4};
        c << RclPacketColumn{"PREV_ATUAL", FieldKind::Decimal, 4};
        return c;
    }();
    return columns;
}

void createRclPacket(ClientDataSet& cds, const QList<RclPacketColumn>& columns)
{
    cds.close();
    // The index is cleared along with the old fields, so the new layout starts unindexed.
    cds.setIndexFieldNames(QString());
    cds.clearFieldDefs();
    for (const RclPacketColumn& c : columns) {
        // Amounts take precision 18 and size decimals; every other kind takes size as its length,
        // which is 0 for the integer SEQ.
        if (c.kind == FieldKind::Decimal)
            cds.addDecimalField(QString::fromLatin1(c.name), 18, c.size);
        else
            cds.addField(QString::fromLatin1(c.name), c.kind, c.size);
    }
    cds.createDataSet();
}

void createRclPrintTable(ClientDataSet& cds)
{
    createRclPacket(cds, rclPrintColumns());
}

RclPrintAmounts evaluateRclPrintFormula(const QString& formula,
                                        const std::function<std::optional<RclPrintAmounts>(int seq)>& operand,
                                        bool titles)
{
    // Every total starts at zero, so a formula that opens with a "*" or "/" operand leaves that
    // total at zero.
    RclPrintAmounts totals{};
    walkRclFormula(formula, [&](const QString& text, char op) {
        bool ok = false;
        const int seq = text.toInt(&ok);
        // Text that is not an integer is skipped, in the same way as a number naming a line the
        // table lacks.
        const std::optional<RclPrintAmounts> value = ok ? operand(seq) : std::nullopt;
        if (!value)
            return;
        const RclPrintAmounts& v = *value;
        for (int i = 0; i <= kRclPrintForecast; ++i) {
            const bool forecast = i == kRclPrintForecast;
            switch (op) {
            case '+': totals[i] += v[i]; break;
            case '-': totals[i] -= v[i]; break;
            case '*':
                if (!(forecast && titles))
                    totals[i] *= v[i];
                break;
            case '/':
                if (forecast && titles)
                    break;
                if (v[i].isZero()) {
                    if (forecast)
                        throw RclError(QStringLiteral("Divisão pela previsão zerada da linha %1 na fórmula \"%2\".")
                                           .arg(seq)
                                           .arg(formula));
                    totals[i] = Decimal();
                } else {
                    // Quotients are taken to eight decimals before the four-decimal rounding that
                    // follows.
                    totals[i] = totals[i].divided(v[i], 8);
                }
                break;
            }
            // Rounding follows each operand, so every later operand works on the rounded running
            // total.
            totals[i] = currency(totals[i]);
        }
    });
    return totals;
}

void calcDig(DatapacketSource& store, const QString& dataFolder, const RclTable* anterior, const RclTable& atual,
             const RclPrintSettings& settings)
{
    ClientDataSet work(kRclPrintPacket);
    // The typed data is loaded under the print packet's name and becomes the new print table once
    // it has been reshaped.
    if (!store.load(work, rclPacketPath(dataFolder, kDados)))
        throw RclError(QStringLiteral("Dados da RCL digitados (%1) não encontrados: a tabela de impressão do Anexo 3 "
                                      "não foi alterada.")
                           .arg(kDados));

    // The typed data's layout as the print table: formulas of lines 30 and
    // 34, lines 35 and 36 dropped.
    for (work.first(); !work.eof();) {
        const int seq = seqOf(work);
        if (seq == 35 || seq == 36) {
            // remove leaves the cursor on the following row, so the loop goes on without calling
            // next().
            work.remove();
            continue;
        }
        if (seq == 30 || seq == 34) {
            work.edit();
            work.fieldByName(QStringLiteral("CALCULO"))
                .setAsString(seq == 34                                ? QString()
                             : settings.estado == QLatin1String("MS") ? QStringLiteral("34+37+38+")
                                                                      : QStringLiteral("34+37+38+39+40+"));
            work.post();
        }
        work.next();
    }
    for (const RclStateLine& l : stateLines()) {
        if (settings.estado != QLatin1String(l.estado))
            continue;
        // An existing line keeps its amounts and has only its descriptive fields rewritten; a
        // missing line is appended without amounts.
        if (locateSeq(work, l.seq))
            work.edit();
        else
            work.append();
        work.fieldByName(QStringLiteral("CODRE")).setAsString(QString::fromUtf8(l.codre));
        work.fieldByName(QStringLiteral("RECUR")).setAsString(QString::fromUtf8(l.recur));
        work.fieldByName(QStringLiteral("NOCAT")).setAsString(QString::fromUtf8(l.nocat));
        // SEQ is written as text, which seqOf reads back like a number.
        work.fieldByName(QStringLiteral("SEQ")).setValue(QString::number(l.seq));
        work.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("00"));
        work.fieldByName(QStringLiteral("TPEM")).setAsString(QStringLiteral("VA"));
        work.fieldByName(QStringLiteral("SIGAPLRF_RO")).setAsString(QString::fromUtf8(l.sigaplrf));
        work.post();
    }

    if (settings.somaRclAnterior && anterior)
        addInto(work, *anterior, 1, false);
    addInto(work, atual, 13, true);

    // Only now is the old print table given up.
    const QString print = rclPacketPath(dataFolder, kRclPrintPacket);
    store.remove(print);
    store.save(work, print);
}

void camposCalculadosFormula(DatapacketSource& store, const QString& dataFolder)
{
    recompute(store, dataFolder, false);
}

void camposCalculadosTitulos(DatapacketSource& store, const QString& dataFolder)
{
    recompute(store, dataFolder, true);
}

} // namespace qolt::courtdb

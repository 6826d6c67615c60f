// The Anexo 03 print table: CalcDig from typed data and the monthly tables, and
// the two formula passes, on a datapacket store kept in a folder.
#include "RclTestSupport.h"
#include "court_db_export/CourtExportFrame.h"
#include "court_db_export/RclPrintTable.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/money/Decimal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using rcl_test::FolderStore;

namespace {

using rcl_test::D;

struct TypedLine {
    int seq;
    const char* calculo;
    const char* tpem;
    const char* value;  // every month and the forecast
};

class RclPrint : public ::testing::Test {
protected:
    // Failing here stops the test before any packet is written into a folder that could not be
    // created.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // Builds a packet with the print-table columns and one row per line, named "Linha <seq>". It
    // folds the appended rows into the data before saving under folder plus name. It then zeroes
    // the save counter, so a later count of saves covers only the code under test.
    void writePacket(const QString& name, const QList<TypedLine>& lines)
    {
        ClientDataSet cds(name);
        createRclPrintTable(cds);
        for (const TypedLine& l : lines) {
            cds.append();
            cds.fieldByName(QStringLiteral("SEQ")).setAsInteger(l.seq);
            cds.fieldByName(QStringLiteral("CALCULO")).setAsString(QString::fromLatin1(l.calculo));
            cds.fieldByName(QStringLiteral("TPEM")).setAsString(QString::fromLatin1(l.tpem));
            cds.fieldByName(QStringLiteral("NOCAT")).setAsString(QStringLiteral("Linha %1").arg(l.seq));
            // VALOR01..VALOR24 use two zero-padded digits, so month 5 is "VALOR05". Every one gets
            // the same typed value, as does PREV_ATUAL.
            for (int m = 1; m <= 24; ++m)
                cds.fieldByName(QStringLiteral("VALOR%1").arg(m, 2, 10, QLatin1Char('0'))).setAsDecimal(D(l.value));
            cds.fieldByName(QStringLiteral("PREV_ATUAL")).setAsDecimal(D(l.value));
            cds.post();
        }
        cds.mergeChangeLog();
        store.save(cds, QStringLiteral("D:\\DADOS\\") + name);
        store.saves = 0;
    }

    // A field of line `seq` of the stored print table ("<absent>" without that line).
    QString printed(int seq, const char* field)
    {
        // Reloads the table from the store on every call, so each check sees what was saved last.
        // The table is read by bare file name, while saves use folder plus name.
        ClientDataSet cds(QStringLiteral("print"));
        if (!store.load(cds, QStringLiteral("RREO_ANEXO03_PRINT.XML")))
            return QStringLiteral("<no table>");
        for (cds.first(); !cds.eof(); cds.next())
            if (cds.fieldByName(QStringLiteral("SEQ")).asString().trimmed().toInt() == seq) {
                const Field& f = cds.fieldByName(QString::fromLatin1(field));
                // Decimal and float fields print with two decimals, so a stored 6 reads "6.00".
                // Other fields return their raw text.
                return f.kind() == sql::FieldKind::Decimal || f.kind() == sql::FieldKind::Float
                           ? f.asDecimal().toString(2)
                           : f.asString();
            }
        return QStringLiteral("<absent>");
    }

    // Gives months 0..11 the same value and sets only the forecast slot to the second value.
    static RclLine rcl(int seq, const char* months, const char* forecast)
    {
        RclLine l;
        l.seq = seq;
        for (int m = 0; m < 12; ++m)
            l.valores[m] = D(months);
        l.valores[kRclForecast] = D(forecast);
        return l;
    }

    QTemporaryDir tmp;
    FolderStore store{tmp.path()};
    const QString folder = QStringLiteral("D:\\DADOS\\");
};

TEST_F(RclPrint, CalcDigBuildsThePrintTableFromTypedDataAndTheMonthlyTables)
{
    writePacket(QStringLiteral("RREO_ANEXO03_DADOS.XML"),
                {{1, "", "VA", "10"}, {30, "34+", "VA", "1"}, {34, "37+", "VA", "2"}, {35, "", "VA", "3"},
                 {36, "", "VA", "4"}, {37, "", "VA", "6"}, {45, "1+30-", "VA", "5"}});
    const RclTable anterior{rcl(1, "100", "900")};
    const RclTable atual{rcl(1, "1000", "9000"), rcl(45, "700", "7000"), rcl(99, "1", "1")};

    // A single save is expected: the whole print table is written once.
    calcDig(store, folder, &anterior, atual);

    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(printed(35, "SEQ"), QStringLiteral("<absent>"));
    EXPECT_EQ(printed(36, "SEQ"), QStringLiteral("<absent>"));
    EXPECT_EQ(printed(37, "VALOR13"), QStringLiteral("6.00"));  // the line after the two removed ones stays
    EXPECT_EQ(printed(30, "CALCULO"), QStringLiteral("34+37+38+39+40+"));
    EXPECT_EQ(printed(34, "CALCULO"), QString());
    EXPECT_EQ(printed(45, "CALCULO"), QStringLiteral("1+30-"));
    // The previous exercise stays as typed (SomaRCLAnterior false); the current one is added.
    EXPECT_EQ(printed(1, "VALOR01"), QStringLiteral("10.00"));
    // 10 typed plus 1000 from the current table gives 1010 in every current month, VALOR13 through
    // VALOR24.
    EXPECT_EQ(printed(1, "VALOR13"), QStringLiteral("1010.00"));
    EXPECT_EQ(printed(1, "VALOR24"), QStringLiteral("1010.00"));
    // The forecast is the current table's, not added.
    EXPECT_EQ(printed(1, "PREV_ATUAL"), QStringLiteral("9000.00"));
    // 5 typed plus 700 from the current table gives 705.
    EXPECT_EQ(printed(45, "VALOR13"), QStringLiteral("705.00"));
    // A print line without a monthly row keeps the typed values.
    EXPECT_EQ(printed(34, "VALOR13"), QStringLiteral("2.00"));
}

TEST_F(RclPrint, CalcDigStateVariantsAndThePreviousExercise)
{
    const struct { const char* estado; const char* formula30; const char* nocat39; const char* nocat40;
                   const char* ledger40; } cases[] = {
        {"", "34+37+38+39+40+", "Linha 39", "<absent>", "<absent>"},
        {"MS", "34+37+38+", "Linha 39", "<absent>", "<absent>"},
        {"RO", "34+37+38+39+40+", " Receita do IRRF Pessoal ativo (VUK/RO)", " Receita do PACS/PSF (VUK/RO)",
         "0103010205000000"},
        {"PI", "34+37+38+39+40+", "Linha 39", " Programas com Saúde(Acordão 1.153/2014 VUK-PI)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.estado);
        // The typed packet is rewritten on each pass, so every state starts from the same two
        // lines.
        writePacket(QStringLiteral("RREO_ANEXO03_DADOS.XML"), {{30, "", "VA", "1"}, {39, "", "VA", "2"}});
        RclPrintSettings s;
        s.estado = QString::fromUtf8(c.estado);
        // No previous exercise and an empty current table, so only the state's rules change the
        // output.
        calcDig(store, folder, nullptr, {}, s);
        EXPECT_EQ(printed(30, "CALCULO"), QString::fromLatin1(c.formula30));
        EXPECT_EQ(printed(39, "NOCAT"), QString::fromUtf8(c.nocat39));
        EXPECT_EQ(printed(40, "NOCAT"), QString::fromUtf8(c.nocat40));
        EXPECT_EQ(printed(40, "SIGAPLRF_RO"), QString::fromUtf8(c.ledger40));
    }
    // With SomaRCLAnterior the previous exercise is added into VALOR01..VALOR12.
    writePacket(QStringLiteral("RREO_ANEXO03_DADOS.XML"), {{1, "", "VA", "10"}});
    const RclTable anterior{rcl(1, "100.5", "900")};
    RclPrintSettings s;
    s.somaRclAnterior = true;
    calcDig(store, folder, &anterior, {}, s);
    // 10 typed plus 100.5 from the previous table gives 110.50. VALOR13 stays 10 because the
    // current table is empty.
    EXPECT_EQ(printed(1, "VALOR12"), QStringLiteral("110.50"));
    EXPECT_EQ(printed(1, "VALOR13"), QStringLiteral("10.00"));
}

TEST_F(RclPrint, WithoutTypedDataTheOldPrintTableStays)
{
    // Only an old print table exists; there is no typed data packet.
    writePacket(QStringLiteral("RREO_ANEXO03_PRINT.XML"), {{45, "", "VA", "123"}});

    // The missing typed data raises an RclError and leaves the stored print table as it was.
    EXPECT_THROW(calcDig(store, folder, nullptr, {}), RclError);

    EXPECT_EQ(printed(45, "VALOR13"), QStringLiteral("123.00"));
}

TEST_F(RclPrint, FormulaPassReadsOperandsAsStoredBeforeThePass)
{
    writePacket(QStringLiteral("RREO_ANEXO03_PRINT.XML"),
                {{30, "34+37+38+", "VA", "999"}, {34, "", "VA", "1"}, {37, "", "VA", "2"}, {38, "", "VA", "3"},
                 {45, "30+77+", "VA", "0"}, {50, "34+37*", "VA", "0"}, {1, "34+", "TI", "5"}});

    camposCalculadosFormula(store, folder);

    // 1 + 2 + 3 = 6 replaces the stored 999, in the months and the forecast alike.
    EXPECT_EQ(printed(30, "VALOR01"), QStringLiteral("6.00"));
    EXPECT_EQ(printed(30, "PREV_ATUAL"), QStringLiteral("6.00"));
    // Line 45 reads line 30 as stored (999), not as just recomputed; line 77 is missing.
    EXPECT_EQ(printed(45, "VALOR24"), QStringLiteral("999.00"));
    EXPECT_EQ(printed(50, "PREV_ATUAL"), QStringLiteral("2.00"));  // (0 + 1) * 2
    EXPECT_EQ(printed(1, "VALOR01"), QStringLiteral("5.00"));      // a title line: left to the titles pass

    camposCalculadosTitulos(store, folder);
    EXPECT_EQ(printed(1, "VALOR01"), QStringLiteral("1.00"));
}

TEST_F(RclPrint, PassesWithoutPrintTableDoNothing)
{
    camposCalculadosFormula(store, folder);
    camposCalculadosTitulos(store, folder);
    // Neither pass saves anything when no print table is stored.
    EXPECT_EQ(store.saves, 0);
    EXPECT_EQ(printed(1, "SEQ"), QStringLiteral("<no table>"));
}

TEST(RclPrintFormula, ForecastOfTitlesAndDivisions)
{
    // Every slot holds 2. Two copies are then made: one with month index 3 zeroed, one with the
    // forecast zeroed.
    RclPrintAmounts two{};
    two.fill(D("2"));
    RclPrintAmounts withZero = two;
    withZero[3] = Decimal();
    RclPrintAmounts zeroForecast = two;
    zeroForecast[kRclPrintForecast] = Decimal();
    // Operands 1, 2 and 3 return the amounts above. Any other line is missing (nullopt).
    const auto operand = [&](int seq) -> std::optional<RclPrintAmounts> {
        switch (seq) {
        case 1: return two;
        case 2: return withZero;
        case 3: return zeroForecast;
        default: return std::nullopt;
        }
    };
    // "*": a value line's forecast is multiplied, a title's is not.
    EXPECT_EQ(evaluateRclPrintFormula(QStringLiteral("1+1*"), operand, false)[kRclPrintForecast], D("4"));
    EXPECT_EQ(evaluateRclPrintFormula(QStringLiteral("1+1*"), operand, true)[kRclPrintForecast], D("2"));
    // "/": a zero month gives 0 for that month only.
    const RclPrintAmounts r = evaluateRclPrintFormula(QStringLiteral("1+2/"), operand, false);
    // 2 / 2 = 1 for an ordinary month. Month index 3 of the divisor is zero, so that month gives 0
    // and raises no error.
    EXPECT_EQ(r[0], D("1"));
    EXPECT_EQ(r[3], Decimal());
    // A zero forecast divides into an error for values; titles leave it.
    EXPECT_THROW(evaluateRclPrintFormula(QStringLiteral("1+3/"), operand, false), RclError);
    EXPECT_EQ(evaluateRclPrintFormula(QStringLiteral("1+3/"), operand, true)[kRclPrintForecast], D("2"));
    // Four decimals, as currency.
    EXPECT_EQ(evaluateRclPrintFormula(QStringLiteral("1+1+1+3/"), [&](int s) -> std::optional<RclPrintAmounts> {
                  if (s == 3) {
                      RclPrintAmounts t = two;
                      t.fill(D("7"));
                      return t;
                  }
                  return operand(s);
              }, false)[0],
              D("0.8571"));
}

} // namespace

// The automatic mappings' rules (over small court lists) and the revenue and
// expenditure registers on the demo database.
#include "RegistersTestBase.h"
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "platform/firebird/FbBackend.h"
#include "platform/system/Clock.h"
#include "run/GenerationRun.h"

#include "fixtures/CodeMappingTables.h"
#include "fixtures/DemoExercise.h"
#include "registers/CodeMapping.h"
#include "registers/Utipocatec.h"
#include "registers/ureceitavuk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;
using sql::FieldKind;

namespace {

// Each pair is a court code and its description, both read as UTF-8.
QList<CourtCode> court(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    QList<CourtCode> out;
    for (const auto& r : rows)
        out.append({QString::fromUtf8(r.first), QString::fromUtf8(r.second)});
    return out;
}

// An own list in memory: key, matched column and court-code column.
void ownList(ClientDataSet& cds, const QStringList& fields, const QList<QStringList>& rows)
{
    // Every field is a 40-character string.
    for (const QString& f : fields)
        cds.addField(f, FieldKind::String, 40);
    cds.createDataSet();
    for (const QStringList& r : rows) {
        cds.append();
        for (int i = 0; i < fields.size(); ++i)
            if (!r[i].isNull())
                cds.fieldByName(fields[i]).setAsString(r[i]);
        cds.post();
    }
    // The loaded rows are merged into the data, so a change count afterwards counts only the
    // mapping's own changes.
    cds.mergeChangeLog();
}

QString codeOf(ClientDataSet& cds, const QString& keyField, const QString& key, const QString& codeField)
{
    // The filter is switched off first, so a row hidden by a filter can still be found.
    cds.setFiltered(false);
    // "<missing>" marks a key that is not in the list, which keeps it apart from a row whose code
    // is empty.
    if (!cds.locate(keyField, key))
        return QStringLiteral("<missing>");
    return cds.fieldByName(codeField).asString();
}

} // namespace

// Matching is on CODRENUMERO against the court code's digits: "1.1.1.2.02.00" has the digits
// 11120200. "1.3.2.5.01.00" and "1.3.2.5.0.1.00" share the digits 13250100, and the later one
// wins. A matched row is overwritten even when it held a code, as FPM's "velho" shows.
TEST(RevenueMapping, EachCourtCodeGoesToTheFirstOwnRevenueWithItsDigits)
{
    const QList<CourtCode> list = court({{"1.1.1.2.02.00", "IPTU"},
                                         {"1.7.2.1.01.02", "FPM"},
                                         {"1.3.2.5.01.00", "Depósitos (antigo)"},
                                         {"1.3.2.5.0.1.00", "Depósitos"},  // same digits, later: wins
                                         {"9.9.9.9.99.99.99", "sem receita própria"}});
    const QStringList fields{"CODRE", "NOMRE", "CODRENUMERO", "COD_VUK"};
    struct Case {
        const char* name;
        const char* sortBy;
        QList<QStringList> rows;
        QList<std::pair<const char*, const char*>> expected;  // CODRE -> COD_VUK
    } cases[] = {
        {"digits match, points as the list holds them", "",
         {{"1112", "IPTU", "11120200", QString()}, {"1721", "FPM", "17210102", "velho"}},
         {{"1112", "1.1.1.2.02.00"}, {"1721", "1.7.2.1.01.02"}}},
        {"two own revenues with the same digits: the first by code only", "CODRE",
         {{"B", "Segundo", "11120200", QString()}, {"A", "Primeiro", "11120200", QString()}},
         {{"A", "1.1.1.2.02.00"}, {"B", ""}}},
        {"sorted by name: the first by name", "NOMRE",
         {{"A", "Zeta", "11120200", QString()}, {"B", "Alfa", "11120200", QString()}},
         {{"B", "1.1.1.2.02.00"}, {"A", ""}}},
        {"two court codes with the same digits: the later one", "",
         {{"1325", "Depósitos", "13250100", QString()}},
         {{"1325", "1.3.2.5.0.1.00"}}},
        {"no match keeps the code typed by hand", "",
         {{"1999", "Outras", "19990000", "1.9.9.9.00.00.00"}, {"1998", "Outras 2", "", QString()}},
         {{"1999", "1.9.9.9.00.00.00"}, {"1998", ""}}},
    };
    for (const Case& c : cases) {
        ClientDataSet cds;
        ownList(cds, fields, c.rows);
        // The index decides which of two own revenues with equal digits is first. Sorted by CODRE,
        // "A" comes before "B". Sorted by NOMRE, "Alfa" (B) comes before "Zeta" (A). The second
        // one is left empty.
        cds.setIndexFieldNames(QString::fromLatin1(c.sortBy));
        mapRevenueCodes(cds, list);
        for (const auto& [key, code] : c.expected)
            EXPECT_EQ(codeOf(cds, "CODRE", key, "COD_VUK"), QString::fromUtf8(code)) << c.name << " / " << key;
    }
}

// A description matches anywhere inside the name, with case ignored, accented capitals included:
// "Comissões" contains "iss", so it gets ISS. Row 3 contains both "iss" and "consignações", and
// the description later in the list, 006, is the one kept.
TEST(RetentionMapping, EveryNameContainingADescriptionGetsItsCodeAndTheLastDescriptionWins)
{
    const QList<CourtCode> list = court({{"002", "ISS"},
                                         {"003", "INSS"},
                                         {"006", "Consignações"},
                                         {"014", "Pensão Alimentícia"},
                                         {"040", "d'água"}});
    ClientDataSet cds;
    ownList(cds, {"FICHA", "NOMRE", "SUBTIPO_VUK"},
            {{"1", "ISSQN retido na fonte", QString()},
             {"2", "Comissões bancárias", QString()},  // "ISS" inside the word
             {"3", "Comissões de consignações", QString()},  // ISS, then Consignações: the later
             {"4", "INSS retido", QString()},
             {"5", "PENSÃO ALIMENTÍCIA", QString()},
             {"6", "Taxa D'ÁGUA e esgoto", QString()},  // a quote is a character
             {"7", "Salário família", "013"}});
    // Six rows receive a code. Row 7 contains no description, keeps its typed 013, and is not
    // counted.
    EXPECT_EQ(mapRetentionSubtypes(cds, list), 6);
    const std::pair<const char*, const char*> expected[] = {{"1", "002"}, {"2", "002"}, {"3", "006"}, {"4", "003"},
                                                           {"5", "014"}, {"6", "040"}, {"7", "013"}};
    for (const auto& [ficha, code] : expected)
        EXPECT_EQ(codeOf(cds, "FICHA", ficha, "SUBTIPO_VUK"), code) << ficha;
}

// For "3.3.90.39.99" the first ten characters "3.3.90.39." fit .05 and .01, and the smaller, .01,
// is taken. For "3.1.90.99.00" no ten-character prefix fits, so "3.1.90." is used, which fits
// 11.01 and 11.00, and 11.00 is taken. An own code shorter than the prefixes, such as "3", fits
// every code starting with it.
TEST(CategoryMapping, ExactCodeThenTenThenSevenCharacterPrefixesSmallestCodeFirst)
{
    // File order is not code order: the smallest matching code is taken.
    const QList<CourtCode> list = court({{"3.3.90.39.05", ""},
                                         {"3.1.90.11.01", ""},
                                         {"3.3.90.39.01", ""},
                                         {"3.1.90.11.00", ""},
                                         {"4.4.90.52.00", ""},
                                         {"3.1.90.11.00", "duplicate"},
                                         {"3.1.91.13.00", ""}});
    struct Case {
        const char* own;
        const char* before;
        const char* expected;
    } cases[] = {
        {"3.1.90.11.01", "", "3.1.90.11.01"},  // exact, though its prefix gives .00
        {"3.3.90.39.99", "", "3.3.90.39.01"},  // 10 characters: smallest, not the first in the file
        {"3.1.90.99.00", "", "3.1.90.11.00"},  // 7 characters
        {"3.1.9", "", "3.1.90.11.00"},         // five characters: the smallest of the list
        {"3", "", "3.1.90.11.00"},
        {"5.5.55.55.55", "typed", "typed"},    // nothing: unchanged
        {"4.4.90.52.07", "4.4.90.52", "4.4.90.52.00"},
    };
    ClientDataSet cds;
    QList<QStringList> rows;
    for (const Case& c : cases)
        rows.append({QString::fromLatin1(c.own), QStringLiteral("n"),
                     *c.before ? QString::fromLatin1(c.before) : QString()});
    ownList(cds, {"CATEC", "NOME", "COD_VUK"}, rows);
    mapCategoryCodes(cds, list);
    for (const Case& c : cases)
        EXPECT_EQ(codeOf(cds, "CATEC", c.own, "COD_VUK"), c.expected) << c.own;
    // A second run gives the same result and changes nothing.
    cds.mergeChangeLog();
    // Codes already set are written again with equal values, so nothing is counted as changed.
    EXPECT_EQ(mapCategoryCodes(cds, list), 0);
}

TEST(FunctionMapping, OnlyTheExactCodeMaps)
{
    ClientDataSet cds;
    ownList(cds, {"FUNCAO", "NOME", "FUNCAO_VUK"}, {{"13", "Cultura", QString()}, {"98", "Própria", "77"},
                                                     {"1", "Curta", QString()}});
    // Only an exact code maps: "1" does not take "01". "98" has no match and keeps its typed "77".
    mapExactCodes(cds, "FUNCAO", "FUNCAO_VUK", court({{"01", ""}, {"13", ""}, {"99", ""}}));
    EXPECT_EQ(codeOf(cds, "FUNCAO", "13", "FUNCAO_VUK"), "13");
    EXPECT_EQ(codeOf(cds, "FUNCAO", "98", "FUNCAO_VUK"), "77");
    EXPECT_EQ(codeOf(cds, "FUNCAO", "1", "FUNCAO_VUK"), "");
}

// ---- the registers on the demo database ------------------------------------

class CodeMappingRegisterTest : public RegistersDbTest {
protected:
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        // The court code lists are written into a TABDEF folder under the test's temporary folder.
        tables = folder.path() + QStringLiteral("/TABDEF/");
        QDir().mkpath(tables);
        fixtures::DemoExercise::writeRevenueCodeList(tables);
        fixtures::writeCourtCodeLists(tables);
    }

    QString stored(const QString& sql, const QVariantList& values)
    {
        return scalar(sql, values).toString();
    }
    QString revenueCode(const char* codre)
    {
        return stored(QStringLiteral("SELECT COD_VUK FROM RECTAB WHERE CODRE = ?"), {QString::fromLatin1(codre)});
    }

    const ScriptedDialogService::Shown* lastMessage() const
    {
        return dialogs.shown().isEmpty() ? nullptr : &dialogs.shown().last();
    }

    QString tables;
};

TEST_F(CodeMappingRegisterTest, RevenueMappingSavesTheCourtCodesAndSaysSo)
{
    Tfrmreceitavuk form(conn());
    form.formShow();
    // Codes beginning with 9 (deductions) are not listed.
    EXPECT_EQ(rowWhere(form.receitas().grid().model(), "CODRE", "9.1.7.2.4.01.00"), -1);
    ASSERT_GE(rowWhere(form.receitas().grid().model(), "CODRE", "1.7.2.1.01.02"), 0);

    // One Yes is queued for the question. The second dialog is the success message, and the
    // question's default answer is No.
    dialogs.answerNext(Yes);
    form.autoRevenueClick();
    ASSERT_EQ(dialogs.shown().size(), 2) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Atenção");
    EXPECT_EQ(dialogs.shown()[0].request.text, mappingByCodeQuestion());
    EXPECT_EQ(dialogs.shown()[0].request.defaultButton, No);
    EXPECT_EQ(dialogs.shown()[1].request.text,
              "Relacionamento Automático com Sucesso!\r\r Relacionar manualmente os códigos faltantes.");
    EXPECT_EQ(revenueCode("1.1.1.3.05.00"), "1.1.1.3.05.00");
    EXPECT_EQ(revenueCode("1.7.2.1.01.02"), "1.7.2.1.01.02");
    // A code missing from the court's list is left empty.
    EXPECT_EQ(revenueCode("1.9.9.0.99.00"), "");  // not in the court's list
    EXPECT_TRUE(form.receitas().autoButton()->isEnabled());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

TEST_F(CodeMappingRegisterTest, DeclinedOrWithoutItsListTheMappingChangesNothing)
{
    Tfrmreceitavuk form(conn());
    form.formShow();
    // No answer is queued, so the default No declines the mapping and no code is written.
    form.autoRevenueClick();  // the default answer is No
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(revenueCode("1.7.2.1.01.02"), "");
    EXPECT_TRUE(form.receitas().autoButton()->isEnabled());

    dialogs.clear();
    // Without the revenue list the mapping asks the user to update the auxiliary tables first, and
    // it disables the button.
    QFile::remove(tables + "VUKQX_RECEITAS_2016.XML");
    dialogs.answerNext(Yes);
    form.autoRevenueClick();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].request.text,
              "Atualizar antes  \"QOLT - Auxiliares(Tabdef)\" - " + QString::fromLatin1(kTabdefUpdater));
    EXPECT_FALSE(form.receitas().autoButton()->isEnabled());
    EXPECT_EQ(revenueCode("1.7.2.1.01.02"), "");
}

TEST_F(CodeMappingRegisterTest, ARefusedMappingIsExplainedRolledBackAndNeverCalledASuccess)
{
    exec(QStringLiteral("ALTER TABLE RECTAB ADD CONSTRAINT CK_RECTAB_FPM CHECK (COD_VUK IS NULL OR COD_VUK NOT "
                        "STARTING WITH '1.7.2.1')"));
    Tfrmreceitavuk form(conn());
    form.formShow();
    dialogs.answerNext(Yes);
    form.autoRevenueClick();
    for (const auto& s : dialogs.shown())
        EXPECT_FALSE(s.request.text.contains("Sucesso")) << s.request.text.toStdString();
    // Exactly one explanation is given, and it names the constraint that refused the row.
    ASSERT_EQ(explained.size(), 1) << explained.join('|').toStdString();
    EXPECT_TRUE(explained[0].contains("CK_RECTAB_FPM")) << explained[0].toStdString();
    // The whole mapping is rolled back, the rows the database accepted too.
    EXPECT_EQ(revenueCode("1.1.1.3.05.00"), "");
    EXPECT_EQ(revenueCode("1.7.2.1.01.02"), "");
    EXPECT_FALSE(conn().inTransaction());
    // The grid shows what is stored.
    auto& m = form.receitas().grid().model();
    // The grid is read again, so it shows the empty stored code with no pending change.
    EXPECT_EQ(m.data(m.index(rowWhere(m, "CODRE", "1.1.1.3.05.00"), m.columnOf("COD_VUK"))).toString(), "");
    EXPECT_EQ(form.receitas().cds().changeCount(), 0);

    // The retention mapping, whose list explains its rows itself, alike.
    exec(QStringLiteral("ALTER TABLE RECDIS ADD CONSTRAINT CK_RECDIS_SUB CHECK (SUBTIPO_VUK IS NULL OR "
                        "SUBTIPO_VUK <> '003')"));
    dialogs.clear();
    explained.clear();
    form.pages()->setCurrentIndex(1);
    dialogs.answerNext(Yes);
    form.autoRetentionClick();
    for (const auto& s : dialogs.shown())
        EXPECT_FALSE(s.request.text.contains("Sucesso")) << s.request.text.toStdString();
    ASSERT_EQ(explained.size(), 1) << explained.join('|').toStdString();
    // The count is zero, so every retention code, the accepted ones included, was rolled back.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM RECDIS WHERE SUBTIPO_VUK IS NOT NULL", {}), "0");
}

TEST_F(CodeMappingRegisterTest, RetentionPageMapsByDescriptionAndSavesEachPostByItsSheet)
{
    Tfrmreceitavuk form(conn());
    form.formShow();
    form.pages()->setCurrentIndex(1);
    auto& m = form.retencoes().grid().model();
    // Only sheets that some payment retains into are listed, four here.
    EXPECT_EQ(m.rowCount(), 4);  // the sheets some payment retains into
    dialogs.answerNext(Yes);
    form.autoRetentionClick();
    EXPECT_EQ(dialogs.shown().last().request.text,
              "Relacionamento Automático com Sucesso!\r\r Relacionar manualmente os códigos faltantes.");
    EXPECT_EQ(dialogs.shown().first().request.text, mappingByDescriptionQuestion());
    const auto sub = [&](int ficha) {
        return stored(QStringLiteral("SELECT SUBTIPO_VUK FROM RECDIS WHERE FICHA = ?"), {ficha});
    };
    EXPECT_EQ(sub(20), "002");  // "Imposto sobre Serviços - ISSQN"
    EXPECT_EQ(sub(21), "003");  // "INSS Retido de Servidores"
    EXPECT_EQ(sub(22), "014");
    EXPECT_EQ(sub(23), "006");  // "Comissões de Consignações": ISS, then the later Consignações

    // A cell typed in the grid is saved at once, by the sheet's number.
    ASSERT_TRUE(setCell(m, rowWhere(m, "FICHA", "22"), "SUBTIPO_VUK", "033"));
    EXPECT_EQ(sub(22), "033");
    EXPECT_EQ(stored("SELECT NOMRE FROM RECDIS WHERE FICHA = 22", {}), QString::fromUtf8("Pensão alimentícia"));
}

TEST_F(CodeMappingRegisterTest, TheCourtCodeIsTypedAsDigitsIntoItsMask)
{
    Tfrmreceitavuk form(conn());
    form.formShow();
    RegisterGrid& grid = form.receitas().grid();
    auto& m = grid.model();
    const QModelIndex cell = m.index(rowWhere(m, "CODRE", "1.9.9.0.99.00"), m.columnOf("COD_VUK"));
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"1990990012", "1.9.9.0.99.00.12"}, {"1a9.9", "1.9.9"}, {"", ""}};
    for (const Case& c : cases) {
        QStyleOptionViewItem opt;
        // A new editor is made for each case, so the text typed for one case does not carry into
        // the next.
        std::unique_ptr<QWidget> editor(grid.delegate().createEditor(&grid, opt, cell));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_TRUE(line);
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        grid.delegate().setModelData(line, &m, cell);
        EXPECT_EQ(revenueCode("1.9.9.0.99.00"), c.stored) << c.typed;  // saved at once
    }
}

TEST_F(CodeMappingRegisterTest, FilterBoxesTakeAQuoteAsACharacter)
{
    // The doubled quote is SQL's escape, so the stored name holds a single quote.
    exec(QStringLiteral("INSERT INTO RECTAB (CODRE, NOMRE, CODRENUMERO) VALUES ('1.1.2.2.01.00', "
                        "'TAXA D''ÁGUA E ESGOTO', '11220100')"));
    Tfrmreceitavuk form(conn());
    form.formShow();
    auto& m = form.receitas().grid().model();
    const int all = m.rowCount();
    struct Case {
        const char* own;
        const char* court;
        const char* description;
        int rows;
    } cases[] = {
        {"", "", "d'água", 1},          // upper-cased as typed; the quote is a quote
        {"", "", "'", 1},
        {"", "", "' OR '1'='1", 0},
        {"1.1.1", "", "", 2},           // own code without points begins with 111
        {"111", "", "", 2},
        {"", "1.1.1.2", "", 1},         // court code without points
        {"1", "", "iss", 1},            // both: ISSQN only
        {"", "", "", all},
    };
    for (const Case& c : cases) {
        form.editReceitaQolt()->setText(QString::fromUtf8(c.own));
        form.editReceitaVuk()->setText(QString::fromUtf8(c.court));
        form.editDescricao()->setText(QString::fromUtf8(c.description));
        EXPECT_EQ(m.rowCount(), c.rows) << c.own << "|" << c.court << "|" << c.description;
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

TEST_F(CodeMappingRegisterTest, ExpenditureMappingsFillCategoriesFunctionsAndSubfunctions)
{
    // Function 26 has no court code yet, while function 98 already holds "04", typed by hand.
    exec(QStringLiteral("INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('26', 'Transporte')"));
    exec(QStringLiteral("INSERT INTO TABFUNCAO (FUNCAO, NOME, FUNCAO_VUK) VALUES ('98', 'Própria', '04')"));
    exec(QStringLiteral("INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('122', 'Administração Geral')"));
    TFrmTipoCatec form(conn());
    form.formShow();
    dialogs.answerNext(Yes);
    form.autoCategoryClick();
    EXPECT_EQ(dialogs.shown().last().request.text,
              "Relacionamento Automático com Sucesso!\r\r Relacionar manualmente os códigos faltantes.");
    const auto cat = [&](const char* c) {
        return stored(QStringLiteral("SELECT COD_VUK FROM TABCATEC WHERE CATEC = ?"), {QString::fromLatin1(c)});
    };
    EXPECT_EQ(cat("3.3.90.30.00"), "3.3.90.30.00");
    // A category with no exact court code takes the smallest one with its prefix: "3.3.90.36.01"
    // gets "3.3.90.36.00".
    EXPECT_EQ(cat("3.3.90.36.01"), "3.3.90.36.00");
    EXPECT_EQ(cat("4.4.90.52.07"), "4.4.90.52.00");

    form.pages()->setCurrentIndex(1);
    dialogs.answerNext(Yes);
    form.autoFunctionClick();
    EXPECT_EQ(dialogs.shown().last().request.text,
              "Relacionamento Automático da Função com Sucesso!\r\r Relacionar manualmente os códigos faltantes.");
    EXPECT_EQ(stored("SELECT FUNCAO_VUK FROM TABFUNCAO WHERE FUNCAO = '26'", {}), "26");
    // A function with no exact match keeps its typed code.
    EXPECT_EQ(stored("SELECT FUNCAO_VUK FROM TABFUNCAO WHERE FUNCAO = '98'", {}), "04");  // kept

    form.pages()->setCurrentIndex(2);
    dialogs.answerNext(Yes);
    form.autoSubfunctionClick();
    EXPECT_EQ(dialogs.shown().last().request.text,
              "Relacionamento Automático da SubFunção com Sucesso!\r\r Relacionar manualmente os códigos faltantes.");
    EXPECT_EQ(stored("SELECT SUBFUNCAO_VUK FROM TABSUBFUNCAO WHERE SUBFUNCAO = '122'", {}), "122");

    // Closing with a row still being edited saves it.
    ClientDataSet& sub = form.subfuncoes().cds();
    ASSERT_TRUE(sub.locate("SUBFUNCAO", "122"));
    sub.edit();
    sub.fieldByName("SUBFUNCAO_VUK").setAsString("999");
    form.reject();
    EXPECT_EQ(stored("SELECT SUBFUNCAO_VUK FROM TABSUBFUNCAO WHERE SUBFUNCAO = '122'", {}), "999");
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

namespace {

// The revenue records ("2 ") of the Anexo 01 revenue file of the third
// bimester of entity 1, as the database stands now.
QStringList revenueRecords(fb::Connection& conn, const QString& tables, const QString& out)
{
    // The Anexo 01 revenue generator is run against the given connection with a fixed clock,
    // entity 1 and the demo's revenue code list.
    fb::FbBackend db(conn);
    ClientDataSet recVuk(QStringLiteral("CdsRecVUK"));
    defineRevenueCodeList(recVuk);
    recVuk.loadFromFile(tables + QStringLiteral("VUKQX_RECEITAS_2016.XML"));
    FixedClock clock(QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0)));
    RecordingPanel panel;
    AnnexFileWriter writer;
    writer.setOutputFolder(out);
    writer.beginRun();
    const RunFilter filter = RunFilter::entity(QStringLiteral("1"));
    RunContext ctx{db, writer, panel, annex_test::runFields(QStringLiteral("03"), filter), filter, {}, &recVuk,
                   nullptr, {}, {}};
    GerarAnexo01Receita(ctx);
    QStringList records;
    // The file is read as CP-1252 and split on CRLF, and only the lines starting with "2 " are
    // kept.
    for (const QString& line : RunDbTest::readCp1252(out + QStringLiteral("A1R_201603.TXT"))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("2 ")))
            records << line;
    return records;
}

// The code field starts right after "2 " and is padded with blanks to nine characters. "13250100"
// is looked for as "13250100 ", and a blank code as nine blanks.
bool hasRecordFor(const QStringList& records, const QString& courtDigits)
{
    // The code field is nine characters wide; a blank code is nine blanks.
    const QString field = courtDigits.leftJustified(9, QLatin1Char(' '));
    for (const QString& r : records)
        if (r.mid(2, field.size()) == field)
            return true;
    return false;
}

} // namespace

// What the revenue register maps is what the revenue file writes: the demo's
// executed revenue without a court code ("1325010001") is written with a blank
// code until its court code is typed into the register; then the file writes
// that code for it.
TEST_F(CodeMappingRegisterTest, TheRevenueFileWritesTheCodeTypedIntoTheRegister)
{
    const QString root = folder.path() + QStringLiteral("/demo/");
    // A throwaway copy of the demo database is made, so typing a code into it changes no shared
    // data.
    fixtures::DemoExercise::createThrowaway(root);
    fb::Connection demo;
    demo.open(fixtures::FixtureDatabase::paramsFor(root + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB")));
    // The register services are pointed at the demo connection and its TABDEF folder, so the form
    // reads and writes the same data that revenueRecords reads. The lambda holds demo by
    // reference, and demo lives until the test ends.
    RegisterServices::current().conexao = [&demo]() -> fb::Connection& { return demo; };
    const QString demoTables = root + QStringLiteral("QOLT_8/TABDEF/");
    RegisterServices::current().tablesFolder = [demoTables] { return demoTables; };
    const QString out = folder.path() + QStringLiteral("/out/");
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList before = revenueRecords(demo, demoTables, out);
    // Before the edit, revenue 1325010001 is written with a blank code and no record carries
    // 13250100.
    EXPECT_TRUE(hasRecordFor(before, QString())) << before.join('\n').toStdString();
    EXPECT_FALSE(hasRecordFor(before, "13250100"));

    Tfrmreceitavuk form(demo);
    form.formShow();
    RegisterGrid& grid = form.receitas().grid();
    auto& m = grid.model();
    const int row = rowWhere(m, "CODRE", "1325010001");
    ASSERT_GE(row, 0);
    const QModelIndex cell = m.index(row, m.columnOf("COD_VUK"));
    QStyleOptionViewItem opt;
    std::unique_ptr<QWidget> editor(grid.delegate().createEditor(&grid, opt, cell));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_TRUE(line);
    QTest::keyClicks(line, QStringLiteral("13250100"));
    // Setting the model data saves to the database at once, so the second run already sees the new
    // code.
    grid.delegate().setModelData(line, &m, cell);  // saved at once

    const QStringList after = revenueRecords(demo, demoTables, out);
    EXPECT_TRUE(hasRecordFor(after, "13250100")) << after.join('\n').toStdString();
    EXPECT_FALSE(hasRecordFor(after, QString()));
    // The code replaces the blank in the same record, so the number of revenue records does not
    // change.
    EXPECT_EQ(after.size(), before.size());
    // conn() is the fixture's own connection; the demo connection is a separate one.
    EXPECT_FALSE(conn().inTransaction());
}

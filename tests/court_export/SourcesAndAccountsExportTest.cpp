// The sources-of-funds and Anexo 26 exports: a small accounting database
// (embedded Firebird) into a real SQLite court database.
#include "AccountingExportFixture.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo26.h"
#include "court_db_export/ExportarFontes.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbBackend.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::DemoData;

namespace {

// A default QVariant is invalid; the rows below use it for every column left NULL, such as the
// court codes of group 3 and code 099.
const QVariant N;  // NULL

// One accounting database is built for the whole suite, and each test runs exports into the court
// database at karuPath. The helpers open that court file anew on every call, so they read only
// what an export has already written.
class SourcesAndAccounts : public AccountingExportTest {
protected:
    static void SetUpTestSuite()
    {
        fb::Connection& conn = createDatabase();
        // The treasurer CPFs reappear in the accounts expectations as digits only, for example
        // 111.444.777-35 as 11144477735.
        DemoData::insertRows(conn, QStringLiteral("TABEMPRESA"), {"EMPRESA", "NOME", "CPF_TESOU"},
                             {{1, "PREFEITURA", "111.444.777-35"}, {2, "CÂMARA", "529.982.247-25"}});
        DemoData::insertRows(conn, QStringLiteral("FONGRUPO"), {"FONGRUPO", "FONGRUPODESC", "FONGRUPOVUK"},
                             {{"1", "Exercício", "1"}, {"2", "Transferidos", "2"}, {"3", "Sem código", N}});
        DemoData::insertRows(conn, QStringLiteral("FONCODIGO"), {"FONCODIGO", "FONCODIGODESC", "FONCODIGOVUK"},
                             {{"000", "Recursos Ordinários", "000"}, {"018", "FUNDEB 60%", "018"},
                              {"099", "Sem código", N}});
        DemoData::insertRows(conn, QStringLiteral("DESDIS"),
                             {"FICHA", "EMPRESA", "FUNDO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA", "BALCO"},
                             {{1, 1, "01", "0", "1", "000", "N", "3.3.1"},
                              {2, 2, N, "0", "1", "018", "S", "3211.01"},   // carried over, ledger 3211
                              {3, 1, N, "0", "3", "000", "N", "3.3.1"},     // group without court code
                              {4, 1, N, "0", "1", "018", "S", "3111.01"}}); // carried over, other ledger
        DemoData::insertRows(conn, QStringLiteral("DESPES"),
                             {"PKEMP", "NEMPG", "FICHA", "DATAE", "FRI", "FRG", "FRC"},
                             {{1, 1, 2, QDate(2016, 5, 10), "1", "2", "018"},  // its own source wins
                              {2, 2, 4, QDate(2016, 5, 11), N, N, N},
                              {3, 3, 2, QDate(2016, 3, 1), "9", "1", "000"}}); // another month
        DemoData::insertRows(conn, QStringLiteral("RECDIS"),
                             {"FICHA", "EMPRESA", "FUNDO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA"},
                             {{1, 2, "02", "0", "2", "000", "N"}, {2, 1, N, "0", "2", "018", "S"}});
        // Account 2001 exercises three conversions: bank 000, which the court lists as 999, an
        // agency whose part after the hyphen is dropped, and an apostrophe in both agency and
        // description. Account 1001's agency 1234-5 likewise becomes 1234.
        DemoData::insertRows(conn, QStringLiteral("DESCON"), {"CONTA", "EMPRESA", "FUNDO", "BANCO", "AGENCIA", "RECUR"},
                             {{"1001", 1, "01", "001", "1234-5", "MOVIMENTO GERAL"},
                              {"2001", 2, "02", "000", "0'77-9", "CONTA D'ÁGUA"}});
        // This detail gives account 2001 the source 1, 1 and 000, which is the 1100000000 expected
        // for the consolidated run and for fund 02.
        DemoData::insertRows(conn, QStringLiteral("DESCON_DETALHE"), {"CONTA", "FONINDUSO", "FONGRUPO", "FONCODIGO"},
                             {{"2001", "1", "1", "000"}});
        DemoData::insertRows(conn, QStringLiteral("ORDCAI"), {"CONTA", "DTLAN"},
                             {{"1001", QDate(2016, 5, 5)}, {"1001", QDate(2016, 6, 7)}, {"2001", QDate(2016, 6, 1)},
                              {"1001", QDate(2016, 3, 1)}});
    }
    // Writes to the suite's shared accounting database, so whatever it changes lasts into later
    // tests until it is undone.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        fixtures::execute(s_database->connection(), sql, params);
    }

    // The bimester's sources as "code|description", in code order.
    QStringList sources(const QString& bim = QStringLiteral("201603"))
    {
        CourtDatabase check(karuPath);
        const CourtRows rows = check.selectRows(
            QStringLiteral("SELECT A.codigo, A.descricao, A.NumeroDocumentoIdentificacao, "
                           "A.FontesGovMunGrupoDestRecursosidFontesGovMunGrupoDestRecursos, "
                           "A.FontesGovMunEspecontesRecursosidFontesGovMunEspecFontesRecursos "
                           "FROM FontesGovernoMunicipal A INNER JOIN Fontes B "
                           "ON B.FontesGovernoMunicipal_idFontesGovernoMunicipal = A.idFontesGovernoMunicipal "
                           "WHERE B.BimReferencia = ? ORDER BY A.codigo"),
            {bim});
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            // Each code must equal the document number, then the group, then the specification,
            // then five zeros. For example, 1, 2 and 018 give 1201800000.
            EXPECT_EQ(rows.value(r, 0).toString(),
                      rows.value(r, 2).toString() + rows.value(r, 3).toString() + rows.value(r, 4).toString()
                          + QStringLiteral("00000"));
            out << rows.value(r, 0).toString() + QLatin1Char('|') + rows.value(r, 1).toString();
        }
        return out;
    }

    // The bimester's accounts as "bank|agency|account|description|person document".
    QStringList accounts(const QString& bim = QStringLiteral("201603"))
    {
        // The inner joins to bank, responsible and person drop any account that lacks one of them.
        // That is why the tests also count the tables themselves.
        CourtDatabase check(karuPath);
        const CourtRows rows = check.selectRows(
            QStringLiteral("SELECT K.codfebraban, C.numero_agencia, C.conta_corrente, C.descricao_conta, "
                           "P.numerodocumentoidentificador FROM TABANEXO26contabancaria C "
                           "INNER JOIN banco K ON K.idbanco = C.Banco_idBanco "
                           "INNER JOIN TABANEXO26contaresponsavel R ON R.idanexo26contabancaria = "
                           "C.idAnexo26ContaBancaria AND R.bimestre_referencia = C.bimestre_referencia "
                           "INNER JOIN pessoa P ON P.idpessoa = R.pessoa_idpessoa "
                           "WHERE C.bimestre_referencia = ? ORDER BY C.conta_corrente"),
            {bim});
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c)
                cells << rows.value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Takes the first value of a one-value query, such as a COUNT(*), as an int.
    int count(const QString& sql)
    {
        CourtDatabase check(karuPath);
        return check.selectValue(sql).toInt();
    }
};

const QString kOrdinarios = QStringLiteral("Recursos Ordinários");

// The three filters export one after another into the same bimester, so each case checks that its
// export replaced the one before it.
TEST_F(SourcesAndAccounts, SourcesOfTheThreeFilters)
{
    const struct {
        const char* name;
        const char* empresa;
        const char* fundo;
        QStringList expected;
    } cases[] = {
        {"consolidated municipality", "0", "",
         {"0100000000|" + kOrdinarios, "0200000000|" + kOrdinarios, "1100000000|" + kOrdinarios,
          "1201800000|FUNDEB 60%"}},
        {"entity 1", "1", "", {"0100000000|" + kOrdinarios}},
        {"fund 02", "0", "02", {"0200000000|" + kOrdinarios, "1100000000|" + kOrdinarios}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.empresa = QString::fromLatin1(c.empresa);
        run.fundo = QString::fromLatin1(c.fundo);
        dialogs.answerNext(Yes);  // from the second case on the bimester exists
        ASSERT_TRUE(ExportarFontes(run));
        EXPECT_EQ(sources(), c.expected);
        // Replaced, never added to: no source of the bimester is left without its row.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FontesGovernoMunicipal")), c.expected.size());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Fontes")), c.expected.size());
    }
    // Three exports returned true, and the test expects the same count in steps.
    EXPECT_EQ(steps, 3);
}

// Exports bimester 2 first, then bimester 3 twice, so the refusal of the second bimester-3 export
// can be checked against both bimesters.
TEST_F(SourcesAndAccounts, SourcesQuestionAndOtherBimesters)
{
    run.bimester = 2;
    run.mes1 = QStringLiteral("03");
    run.mes2 = QStringLiteral("04");
    ASSERT_TRUE(ExportarFontes(run));
    const QStringList february = sources(QStringLiteral("201602"));
    // The digits 9, 1 and 000 come from that commitment's own FRI, FRG and FRC.
    EXPECT_TRUE(february.contains(QStringLiteral("9100000000|") + kOrdinarios));  // the March commitment

    run.bimester = 3;
    run.mes1 = QStringLiteral("05");
    run.mes2 = QStringLiteral("06");
    ASSERT_TRUE(ExportarFontes(run));
    // The first bimester-3 export found nothing to replace and asked nothing. Only this second one
    // asks, and answering No makes it return false.
    dialogs.answerNext(No);
    EXPECT_FALSE(ExportarFontes(run));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().request.text,
              QStringLiteral("Existem valores informados na tabela de Fonte de Recurso do Karu para o Bimestre 03!!!\r"
                             "Todas as fontes de recurso do Bimestre 03 no Karu, de qualquer entidade ou fundo, "
                             "serão substituídas pelas de todas as entidades (0000 - CONSOLIDADO).\r"
                             "Deseja substituir?"));
    // No is the default button, so simply confirming the dialog keeps the bimester's rows.
    EXPECT_EQ(dialogs.shown().first().request.defaultButton, No);
    // The refusal changed neither bimester: bimester 2 is as it was and bimester 3 still has its
    // four sources.
    EXPECT_EQ(sources(QStringLiteral("201602")), february);
    EXPECT_EQ(sources().size(), 4);
    EXPECT_EQ(steps, 2);
}

// Both exports' question names whose rows replace the bimester's: the entity
// or fund with the name the run read, or the code alone when the run has no
// name for it (none of the register's, or only blanks); the consolidated run
// names no one entity.
TEST_F(SourcesAndAccounts, WholeBimesterQuestionNamesTheEntityOrFundWithOrWithoutAName)
{
    // Both exports run once so that the bimester holds rows in each court table. Every export
    // after that must then ask its question.
    ASSERT_TRUE(ExportarFontes(run));
    ASSERT_TRUE(ExportarAnexo26(run));
    const struct {
        const char* name;
        const char* empresa;
        const char* fundo;
        const char* nomeOrgao;
        const char* whose;
    } cases[] = {
        {"entity with its name", "1", "", "PREFEITURA MUNICIPAL", "pelas da Entidade 0001 - PREFEITURA MUNICIPAL"},
        {"entity without a name", "1", "", "", "pelas da Entidade 0001"},
        {"entity whose name is blanks", "2", "", "   ", "pelas da Entidade 0002"},
        {"fund with its name", "0", "02", "FUNDO MUNICIPAL DE SAÚDE", "pelas do Fundo 02 - FUNDO MUNICIPAL DE SAÚDE"},
        {"fund without a name", "0", "02", "", "pelas do Fundo 02"},
        {"consolidated without a name", "0", "", "", "pelas de todas as entidades (0000 - CONSOLIDADO)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.empresa = QString::fromLatin1(c.empresa);
        run.fundo = QString::fromLatin1(c.fundo);
        // A name of blanks counts as no name, as the case for entity 2 expects.
        run.nomeOrgao = QString::fromUtf8(c.nomeOrgao);
        // Clears the recorded dialogs so that texts() holds only this case's two questions.
        dialogs.clear();
        dialogs.answerNext(No);
        EXPECT_FALSE(ExportarFontes(run));
        dialogs.answerNext(No);
        EXPECT_FALSE(ExportarAnexo26(run));
        const QString whose = QString::fromUtf8(c.whose);
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Existem valores informados na tabela de Fonte de Recurso do Karu para o "
                                              "Bimestre 03!!!\rTodas as fontes de recurso do Bimestre 03 no Karu, de "
                                              "qualquer entidade ou fundo, serão substituídas ")
                                   + whose + QStringLiteral(".\rDeseja substituir?"),
                               QStringLiteral("Existem valores informados no Anexo 26 do Karu para o Bimestre 03!!!\r"
                                              "Todas as contas bancárias do Bimestre 03 no Karu, de qualquer entidade "
                                              "ou fundo, serão substituídas ")
                                   + whose + QStringLiteral(".\rDeseja substituir?")}));
    }
    // Twelve refusals left the first exports' four sources and two accounts in place.
    EXPECT_EQ(sources().size(), 4);
    EXPECT_EQ(accounts().size(), 2);
    // Only the two seeding exports returned true.
    EXPECT_EQ(steps, 2);
}

// A source's description as the WIN1252 register stores it, with a tab, DEL and
// each byte CP1252 leaves undefined: the court database gets a blank for each.
TEST_F(SourcesAndAccounts, SourceDescriptionKeepsOnlyWhatTheCourtReads)
{
    // Mixes a tab, the five code points CP1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D),
    // DEL and 0x01 with plain text. Each of these becomes one blank, so the tab gives "FUNDEB
    // 60%", then five blanks follow before "A".
    const QString dirty = QStringLiteral("FUNDEB\t60%") + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90)
                        + QChar(0x9D) + QStringLiteral("A\x7F" "B\x01" "C ção");
    exec(QStringLiteral("UPDATE FONCODIGO SET FONCODIGODESC = ? WHERE FONCODIGO = '018'"), {dirty});
    ASSERT_TRUE(ExportarFontes(run));
    // Restores the description before any expectation, so that a failure cannot leave the shared
    // row dirty for later tests.
    exec(QStringLiteral("UPDATE FONCODIGO SET FONCODIGODESC = 'FUNDEB 60%' WHERE FONCODIGO = '018'"));
    EXPECT_EQ(sources().last(), QStringLiteral("1201800000|FUNDEB 60%     A B C ção"));
}

TEST_F(SourcesAndAccounts, CommitmentsAreCutToTheirSourcesBeforeTheJoins)
{
    // The commitments of the months are read in one pass and sorted down to
    // their distinct lines and sources; no join looks a line up per commitment.
    for (const char* empresa : {"0", "1"}) {
        SCOPED_TRACE(empresa);
        run.empresa = QString::fromLatin1(empresa);
        QVariantList params;
        // sourcesQuery builds the statement for the run and fills params. The test reads only the
        // plan that the accounting database chose for it, without executing it.
        const QString plan = accounting->statement(sourcesQuery(run, params))->plan();
        // Both the consolidated run and the entity-1 run must sort the natural read, and that read
        // must not be followed by another stream in the plan.
        EXPECT_TRUE(plan.contains(QStringLiteral("SORT (S Z D NATURAL)"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("Z D NATURAL,"))) << plan.toStdString();
    }
}

TEST_F(SourcesAndAccounts, AccountsOfTheThreeFiltersReplacedWithTheirResponsible)
{
    // Bank 001, agency 1234-5 cut to 1234, account 1001, its description, and the treasurer CPF of
    // entity 1 reduced to digits.
    const QString prefeitura = QStringLiteral("001|1234|1001|MOVIMENTO GERAL|11144477735");
    const QString camara = QStringLiteral("999|0'77|2001|CONTA D'ÁGUA|52998224725");  // bank "000" is "999"
    const struct {
        const char* name;
        const char* empresa;
        const char* fundo;
        QStringList expected;
    } cases[] = {
        {"consolidated municipality", "0", "", {prefeitura, camara}},
        {"entity 1", "1", "", {prefeitura}},
        {"fund 02", "0", "02", {camara}},
        {"consolidated again", "0", "", {prefeitura, camara}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.empresa = QString::fromLatin1(c.empresa);
        run.fundo = QString::fromLatin1(c.fundo);
        dialogs.answerNext(Yes);
        ASSERT_TRUE(ExportarAnexo26(run));
        EXPECT_EQ(accounts(), c.expected);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TABANEXO26contabancaria")), c.expected.size());
        // Counting the responsible table as well shows that the replaced accounts left none of
        // their responsible rows behind.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TABANEXO26contaresponsavel")), c.expected.size());
    }
    EXPECT_EQ(steps, 4);
}

// Seeds the bimester with both accounts. Each case then breaks one row, exports, and checks that
// the refused export changed nothing.
TEST_F(SourcesAndAccounts, UnknownBankOrTreasurerLeavesTheBimesterAsItWas)
{
    ASSERT_TRUE(ExportarAnexo26(run));
    const QStringList before = accounts();
    ASSERT_EQ(before.size(), 2);

    const struct {
        const char* name;
        const char* spoil;
        const char* mend;
        const char* message;
    } cases[] = {
        {"bank 777 not in the court's list", "UPDATE DESCON SET BANCO = '777' WHERE CONTA = '2001'",
         "UPDATE DESCON SET BANCO = '000' WHERE CONTA = '2001'",
         "O banco 777 da conta 2001 não está cadastrado no KARU.\rCadastre o banco no KARU e depois exporte esse "
         "Anexo26 novamente."},
        {"treasurer not among the court's persons", "UPDATE TABEMPRESA SET CPF_TESOU = '000.000.000-00' WHERE EMPRESA = 2",
         "UPDATE TABEMPRESA SET CPF_TESOU = '529.982.247-25' WHERE EMPRESA = 2",
         "Primeiramente informe o CPF do Tesoureiro da Entidade.\rEm seguida gere novamente o cadastro de Pessoa e "
         "importe no KARU e depois exporte esse Anexo26 novamente."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromLatin1(c.spoil));
        dialogs.clear();
        dialogs.answerNext(Yes);
        EXPECT_FALSE(ExportarAnexo26(run));
        // The row is mended right after the export and before the ASSERT below, so a failed
        // assertion cannot leave the shared data broken.
        exec(QString::fromLatin1(c.mend));
        // Two dialogs are expected: the replace question, answered Yes, then the warning.
        ASSERT_EQ(dialogs.shown().size(), 2);
        EXPECT_EQ(dialogs.shown().last().request.caption, QStringLiteral("AVISO"));
        EXPECT_EQ(dialogs.shown().last().request.icon, DialogIcon::Warning);
        EXPECT_EQ(dialogs.shown().last().request.text, QString::fromUtf8(c.message));
        EXPECT_EQ(accounts(), before);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TABANEXO26contaresponsavel")), 2);
    }
    // Only the seeding export returned true.
    EXPECT_EQ(steps, 1);
}

// Checks that a failure in the middle of writing undoes everything the export already deleted and
// inserted.
TEST_F(SourcesAndAccounts, RefusedAccountRollsBackTheWholeBimester)
{
    ASSERT_TRUE(ExportarAnexo26(run));
    const QStringList before = accounts();
    {
        CourtDatabase db(karuPath);
        // The trigger lets an insert through only while the table is empty. After the export
        // deletes the bimester's two rows, the first insert passes and the second aborts.
        db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TABANEXO26contaresponsavel "
                                  "WHEN (SELECT COUNT(*) FROM TABANEXO26contaresponsavel) >= 1 "
                                  "BEGIN SELECT RAISE(ABORT, 'responsável recusado'); END"));
    }
    dialogs.answerNext(Yes);
    // The export throws rather than returning false, and the accounts read back afterwards must
    // still be the seeded ones.
    EXPECT_THROW(ExportarAnexo26(run), CourtDbError);
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(steps, 1);
}

} // namespace

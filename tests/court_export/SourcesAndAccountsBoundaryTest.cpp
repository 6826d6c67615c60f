// The edges of the sources-of-funds and Anexo 26 exports: commitments and
// account movements on the last day before the bimester, on its first and
// last days and on the first day after it; carried-over allocations whose
// ledger stands just beside the 3211 class. A small accounting database of
// its own (embedded Firebird) into a real SQLite court database.
#include "AccountingExportFixture.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo26.h"
#include "court_db_export/ExportarFontes.h"
#include "fixtures/DemoData.h"

#include <QDate>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::DemoData;

namespace {

class SourcesAndAccountsEdges : public AccountingExportTest {
protected:
    static void SetUpTestSuite()
    {
        fb::Connection& conn = createDatabase();
        const QVariant none;
        DemoData::insertRows(conn, QStringLiteral("TABEMPRESA"), {"EMPRESA", "NOME", "CPF_TESOU"},
                             {{1, "PREFEITURA", "111.444.777-35"}});
        DemoData::insertRows(conn, QStringLiteral("FONGRUPO"), {"FONGRUPO", "FONGRUPODESC", "FONGRUPOVUK"},
                             {{"1", "Exercício", "1"}});
        DemoData::insertRows(conn, QStringLiteral("FONCODIGO"), {"FONCODIGO", "FONCODIGODESC", "FONCODIGOVUK"},
                             {{"101", "Abril", "101"}, {"102", "Maio", "102"}, {"103", "Junho", "103"},
                              {"104", "Julho", "104"}, {"105", "Razao 3210", "105"}, {"106", "Razao 3212", "106"}});
        // Carried-over allocations only: the allocations' own branch never lists them.
        DemoData::insertRows(conn, QStringLiteral("DESDIS"),
                             {"FICHA", "EMPRESA", "FUNDO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA", "BALCO"},
                             {{10, 1, none, "0", "1", "101", "S", "3211.01"},
                              {11, 1, none, "0", "1", "102", "S", "3211.01"},
                              {12, 1, none, "0", "1", "103", "S", "3211.01"},
                              {13, 1, none, "0", "1", "104", "S", "3211.01"},
                              {14, 1, none, "0", "1", "105", "S", "3210.99"},
                              {15, 1, none, "0", "1", "106", "S", "3212.01"}});
        DemoData::insertRows(conn, QStringLiteral("DESPES"), {"PKEMP", "NEMPG", "FICHA", "DATAE", "FRI", "FRG", "FRC"},
                             {{1, 1, 10, QDate(2016, 4, 30), none, none, none},
                              {2, 2, 11, QDate(2016, 5, 1), none, none, none},
                              {3, 3, 12, QDate(2016, 6, 30), none, none, none},
                              {4, 4, 13, QDate(2016, 7, 1), none, none, none},
                              {5, 5, 14, QDate(2016, 5, 15), none, none, none},
                              {6, 6, 15, QDate(2016, 5, 15), none, none, none}});
        DemoData::insertRows(conn, QStringLiteral("DESCON"), {"CONTA", "EMPRESA", "FUNDO", "BANCO", "AGENCIA", "RECUR"},
                             {{"4001", 1, none, "001", "1234", "ABRIL"},
                              {"4002", 1, none, "001", "1234", "MAIO"},
                              {"4003", 1, none, "001", "1234", "JUNHO"},
                              {"4004", 1, none, "001", "1234", "JULHO"}});
        DemoData::insertRows(conn, QStringLiteral("ORDCAI"), {"CONTA", "DTLAN"},
                             {{"4001", QDate(2016, 4, 30)}, {"4002", QDate(2016, 5, 1)},
                              {"4003", QDate(2016, 6, 30)}, {"4004", QDate(2016, 7, 1)}});
    }
    void SetUp() override
    {
        AccountingExportTest::SetUp();
        run.empresa = QStringLiteral("0");
    }

    // One column of the court database's rows of the bimester 2016/3, in its order.
    QStringList column(const QString& sql)
    {
        CourtDatabase check(karuPath);
        const CourtRows rows = check.selectRows(sql, {QStringLiteral("201603")});
        QStringList out;
        for (int r = 0; r < rows.size(); ++r)
            out << rows.value(r, 0).toString();
        return out;
    }
};

} // namespace

// Of the carried-over commitments only those dated from the first to the last
// day of the bimester, and only those of a 3211 ledger, name a source.
TEST_F(SourcesAndAccountsEdges, SourcesOfTheBimestersFirstAndLastDayAndOfThe3211LedgerOnly)
{
    ASSERT_TRUE(ExportarFontes(run));
    EXPECT_EQ(column(QStringLiteral("SELECT A.codigo || '|' || A.descricao FROM FontesGovernoMunicipal A "
                                    "INNER JOIN Fontes B ON B.FontesGovernoMunicipal_idFontesGovernoMunicipal = "
                                    "A.idFontesGovernoMunicipal WHERE B.BimReferencia = ? ORDER BY A.codigo")),
              (QStringList{"0110200000|Maio", "0110300000|Junho"}));
}

// The accounts moved from the first to the last day of the bimester, each with its responsible.
TEST_F(SourcesAndAccountsEdges, AccountsMovedOnTheBimestersFirstAndLastDayOnly)
{
    ASSERT_TRUE(ExportarAnexo26(run));
    EXPECT_EQ(column(QStringLiteral("SELECT C.conta_corrente || '|' || C.descricao_conta || '|' || "
                                    "(SELECT COUNT(*) FROM TABANEXO26contaresponsavel R WHERE "
                                    "R.idanexo26contabancaria = C.idAnexo26ContaBancaria) "
                                    "FROM TABANEXO26contabancaria C WHERE C.bimestre_referencia = ? "
                                    "ORDER BY C.conta_corrente")),
              (QStringList{"4002|MAIO|1", "4003|JUNHO|1"}));
}

/*
 * Checks the bank and credit statements of the 2016 annex window against the demo database. Each
 * TEST_F opens TFrmAnexos012_2016, runs one menu line by index (2 Quadro 03, 3 Quadro 04, 4 Quadro
 * 05, 10 Modelo 05, 11 Modelo 20, 12 Modelo 22) and inspects the single report that reached the
 * recording presenter: its orientation, its texts, rows found by their first cell, and named total
 * fields. Amounts are compared as printed, with dot thousands and comma decimals. Some tests call
 * the reports' static helpers directly, and one renders PDFs and reads their text back with
 * pdftotext.
 */
#include "DemonstrativesTestSupport.h"
#include "support/PdfTools.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/Modelo05Report.h"
#include "demonstratives/Modelo20Report.h"
#include "demonstratives/Modelo22Report.h"
#include "demonstratives/Quadro03Report.h"
#include "demonstratives/Quadro04Report.h"
#include "demonstratives/Quadro05Report.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureSql.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"

#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;

namespace {

using demonstratives_test::named;
using demonstratives_test::rowAt;
using test_support::pdfText;

// Fixture on the demo database. dialogs lets a test check that no message was shown, and reports
// keeps every rendered report for count() and last().
class BankAndCredit : public demonstratives_test::DemoDatabase {
protected:
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;

};

} // namespace

TEST_F(BankAndCredit, Quadro03BalancesByAccountAndSource)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(2);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Portrait);
    const QStringList texts = r.allTexts();
    for (const QString& t : {fixtures::DemoData::Municipality, QStringLiteral("QUADRO 03"), Quadro03Report::Titulo,
                             QStringLiteral("Saldos em 31/12/2016"), QStringLiteral("Conta-Corrente"),
                             QStringLiteral("Aplicação Financeira"), QStringLiteral("Conciliado"), QStringLiteral("SOMA")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();

    // Current account and investment of the same source on one line; the cash
    // detail (class 3111) and the entry of the next exercise left out.
    EXPECT_EQ(rowAt(r, QStringLiteral("12345-6"), 5),
              (QStringList{"12345-6", "0.1.000", "67.654,33", "150.000,00", "217.654,33"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("6789-0"), 5),
              (QStringList{"6789-0", "0.1.001", "1.500,50", "0,00", "1.500,50"}));
    // Account 6789-0 has one row per source, 0.1.001 and 0.1.018; the last argument of rowAt picks
    // the second row that starts with the same cell.
    EXPECT_EQ(rowAt(r, QStringLiteral("6789-0"), 5, 1),
              (QStringList{"6789-0", "0.1.018", "200.000,10", "0,00", "200.000,10"}));
    // No current-account number: the account's own code.
    EXPECT_EQ(rowAt(r, QStringLiteral("237"), 6),
              (QStringList{"237", "2003", "0.1.002", "0,00", "27.499,75", "27.499,75"}));
    // The sums add the rows above: 67.654,33 + 1.500,50 + 200.000,10 + 0,00 = 269.154,93
    // available, 150.000,00 + 27.499,75 = 177.499,75 invested, and the two together 446.654,68.
    EXPECT_EQ(named(r, "somaDISPONIVEL"), QStringList{"269.154,93"});
    EXPECT_EQ(named(r, "somaAPLICACAO"), QStringList{"177.499,75"});
    EXPECT_EQ(named(r, "somaSALDO"), QStringList{"446.654,68"});
    // The report must come out without any dialog being shown.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(BankAndCredit, Modelo05ListsEachAccountWithItsPurposes)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(10);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_TRUE(r.allTexts().contains(Modelo05Report::Titulo));
    // One line per account; each source's description once, whatever the order.
    // (after the demo's own accounts 1001 and 1002 of the same banks)
    EXPECT_EQ(rowAt(r, QStringLiteral("001"), 3, 1), (QStringList{"001", "1234-5", "2001"}));
    // The FUNDEB account lists two purposes joined by ", " in no fixed order, so they are split
    // and sorted before the comparison.
    const QStringList fundeb = rowAt(r, QStringLiteral("104"), 4, 1);
    ASSERT_EQ(fundeb.size(), 4);
    EXPECT_EQ(fundeb.mid(0, 3), (QStringList{"104", "0456", "2002"}));
    QStringList purposes = fundeb[3].split(QStringLiteral(", "));
    purposes.sort();
    EXPECT_EQ(purposes, (QStringList{QStringLiteral("FUNDEB 60%"), QStringLiteral("Receita de Impostos - Educação")}));
    EXPECT_EQ(rowAt(r, QStringLiteral("2001"), 2), (QStringList{"2001", QStringLiteral("Recursos Ordinários")}));
    EXPECT_EQ(rowAt(r, QStringLiteral("2003"), 2),
              (QStringList{"2003", QStringLiteral("Receita de Impostos - Saúde")}));
}

TEST_F(BankAndCredit, Quadro05BlocksAndAllocationMovement)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(4);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    const QStringList texts = r.allTexts();
    for (const QString& t : {fixtures::DemoData::Municipality, QStringLiteral("QUADRO Nº 5"),
                             Quadro05Report::TituloA + QStringLiteral(" LEI 1.234/2015"),
                             QStringLiteral("BLOCO C – DOTAÇÃO ORÇAMENTÁRIA - MOVIMENTAÇÃO"),
                             QStringLiteral("Total Contabilizado (Anexo 11 Consolidado)")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();

    // Block A: supplementary credits per decree (surplus, excess, cancellation, credit operation).
    // (the paper's column is left for the user to fill)
    EXPECT_EQ(rowAt(r, QStringLiteral("15"), 7),
              (QStringList{"15", "02/03/2016", "", "20.000,00", "0,00", "15.000,00", "0,00"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("22"), 7),
              (QStringList{"22", "15/06/2016", "", "0,00", "32.500,50", "0,00", "10.000,00"}));
    // Block A's totals come from the two decree rows above: superávit 20.000,00 and cancellation
    // 15.000,00 from decree 15, excess 32.500,50 and credit operation 10.000,00 from decree 22.
    EXPECT_EQ(named(r, "totASUPERAVIT"), QStringList{"20.000,00"});
    EXPECT_EQ(named(r, "totAEXCESSO"), QStringList{"32.500,50"});
    EXPECT_EQ(named(r, "totAANULACAO"), QStringList{"15.000,00"});
    EXPECT_EQ(named(r, "totAOPERACAO"), QStringList{"10.000,00"});
    // Block B: special and extraordinary credits with their law.
    EXPECT_EQ(rowAt(r, QStringLiteral("1301/2016"), 9),
              (QStringList{"1301/2016", "31", "05/08/2016", "", "0,00", "0,00", "50.000,00", "0,00", "ESPECIAL"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("1310/2016"), 9),
              (QStringList{"1310/2016", "40", "03/10/2016", "", "0,00", "7.250,25", "0,00", "0,00",
                           QStringLiteral("EXTRAORDINÁRIO")}));
    EXPECT_EQ(named(r, "totBANULACAO"), QStringList{"50.000,00"});
    EXPECT_EQ(named(r, "totBEXCESSO"), QStringList{"7.250,25"});
    // Block C: the initial budget of the demo's DESORC, 4.213.333,22, + 134.750,75 - 65.000,00.
    const QStringList expected[] = {{"4.213.333,22"}, {"134.750,75"}, {"77.500,50"}, {"50.000,00"},
                                    {"7.250,25"},     {"-65.000,00"}, {"4.283.083,97"}};
    // Block C traced: 77.500,50 equals block A's four totals added, 50.000,00 and 7.250,25 are
    // block B's, and item 2 is their sum 134.750,75. Item 6, -65.000,00, equals block A's
    // 15.000,00 plus block B's 50.000,00 cancelled. The final 4.283.083,97 is 4.213.333,22 +
    // 134.750,75 - 65.000,00. The item number is streamed so that a failure names the item.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(named(r, QStringLiteral("varItem%1").arg(i + 1)), expected[i]) << i + 1;
}

TEST_F(BankAndCredit, Quadro05BlockCLinesMatchedByCaption)
{
    // Rows of block C's statement matched by caption: a row whose text names
    // no line changes nothing; the final budget is (1) + (2) + (3).
    ClientDataSet rows(QStringLiteral("c"));
    // Three rows built on RDB$DATABASE: the "(1) ORÇAMENTO INICIAL" caption with a trailing space,
    // one row whose text names no line, and a "(3) Anulações" caption.
    openQuery(rows, db(),
              QStringLiteral("SELECT 1 AS ORDEM, CAST('(1) ORÇAMENTO INICIAL - LOA ' AS VARCHAR(37)) AS DESCRICAO, "
                             "CAST(500.00 AS NUMERIC(18,2)) AS VALOR FROM RDB$DATABASE UNION ALL "
                             "SELECT 2, CAST('outra linha' AS VARCHAR(37)), CAST(7.00 AS NUMERIC(18,2)) FROM RDB$DATABASE "
                             "UNION ALL SELECT 6, CAST('(3) Anulações de Dotações(deduzir)' AS VARCHAR(37)), "
                             "CAST(-20.50 AS NUMERIC(18,2)) FROM RDB$DATABASE"));
    // Traced: 500.00 lands in v[0] and -20.50 in v[5]. The 7.00 row shows up nowhere: v[1] stays
    // 0.00, and v[6] = 500.00 + 0.00 - 20.50 = 479.50 holds no 7.00.
    const std::array<Decimal, 7> v = Quadro05Report::valoresBlocoC(rows);
    EXPECT_EQ(v[0].toString(2), "500.00");
    EXPECT_EQ(v[1].toString(2), "0.00");
    EXPECT_EQ(v[5].toString(2), "-20.50");
    EXPECT_EQ(v[6].toString(2), "479.50");
}

TEST_F(BankAndCredit, Modelo22CreditsThenTheirCancellations)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(12);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_TRUE(r.allTexts().contains(Modelo22Report::Titulo));
    // Decree 15: the credits, largest first, then the negative cancellation.
    EXPECT_EQ(rowAt(r, QStringLiteral("1234"), 7),
              (QStringList{"1234", "15", "02/03/2016", "Suplementar", QStringLiteral("Superávit Financeiro"),
                           "02.001 - 04.122.0001.2001", "20.000,00"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("1234"), 7, 1),
              (QStringList{"1234", "15", "02/03/2016", "Suplementar", QStringLiteral("Anulação Total ou Parcial"),
                           "04.001 - 10.301.0003.2003", "15.000,00"}));
    // The cancellation of decree 15 shows twice: as the 15.000,00 credit it funds, and last as the
    // same amount negated against allocation 03.001.
    EXPECT_EQ(rowAt(r, QStringLiteral("1234"), 7, 2),
              (QStringList{"1234", "15", "02/03/2016", "Suplementar", QStringLiteral("Anulação Total ou Parcial"),
                           "03.001 - 12.361.0002.2002", "-15.000,00"}));
    // Decrees print here by number alone, 1301 where Quadro 05's block B shows 1301/2016.
    EXPECT_EQ(rowAt(r, QStringLiteral("1301"), 7),
              (QStringList{"1301", "31", "05/08/2016", "Especial", QStringLiteral("Anulação Total ou Parcial"),
                           "05.001 - 26.782.0004.1001", "50.000,00"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("1310"), 7),
              (QStringList{"1310", "40", "03/10/2016", QStringLiteral("Extraordinário"),
                           QStringLiteral("Excesso de Arrecadação"), "01.001 - 01.031.0001.2001", "7.250,25"}));
}

TEST_F(BankAndCredit, PdfsCarryTheSameText)
{
    if (!test_support::havePopplerTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    PdfReportPresenter pdf(dir.path());
    // PdfReportPresenter writes one file per report under the temporary directory, and while it is
    // installed the window's reports go to it.
    ReportPresenter::setInstance(&pdf);
    TFrmAnexos012_2016 window(db());
    for (int row : {2, 3, 4, 10, 12})
        window.executarLinha(row);
    // The recording presenter is put back before the first ASSERT, so a failure cannot leave the
    // PDF presenter installed after pdf and dir are destroyed.
    ReportPresenter::setInstance(&reports);
    ASSERT_EQ(pdf.writtenFiles().size(), 5);
    const QStringList expected[] = {
        {"QUADRO 03", "12345-6", "217.654,33", "446.654,68", "SOMA"},
        {"QUADRO Nº 4", "RESTOS A PAGAR", "EXERCÍCIO: 2015", "490.810,90", "DEPARTAMENTO DE VIAS URBANAS"},
        {"CRÉDITOS ADICIONAIS", "TOTAL - R$", "32.500,50", "134.750,75", "EXTRAORDINÁRIO"},
        {"MODELO 05 - RELAÇÃO DAS VARODI BANCÁRIAS", "Recursos Ordinários", "1234-5"},
        {"MODELO 22 - DEMONSTRATIVO DE CRÉDITOS ADICIONAIS", "-15.000,00", "Superávit Financeiro"},
    };
    // expected[i] pairs with the i-th written file in the order the lines ran (2, 3, 4, 10, 12).
    // On a miss the whole extracted text is printed.
    for (int i = 0; i < 5; ++i) {
        const QString text = pdfText(pdf.writtenFiles()[i]);
        for (const QString& t : expected[i])
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(BankAndCredit, Quadro04OutsideTheBudget)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(3);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    const QStringList texts = r.allTexts();
    for (const QString& t : {fixtures::DemoData::Municipality, QStringLiteral("QUADRO Nº 4"), Quadro04Report::Titulo,
                             QStringLiteral("SALDO DO EXERCÍCIO ANTERIOR (a)"), QStringLiteral("MOVIMENTO DO EXERCÍCIO"),
                             QStringLiteral("APLICAÇÕES (VARODI DO ATIVO)"), QStringLiteral("ORIGENS (VARODI DO PASSIVO)")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // The six blocks in order, each with its title, with or without rows.
    int last = -1;
    // indexOf returns -1 for a title that is missing, and last starts at -1, so a missing block
    // fails EXPECT_GT just as a block out of order does.
    for (const char* title : {"ADIANTAMENTOS", "OUTROS VALORES", "RESTOS A PAGAR", "DEPÓSITOS",
                              "DÉBITOS DE TESOURARIA", "OUTRAS OBRIGAÇÕES"}) {
        const int at = texts.indexOf(QString::fromUtf8(title));
        EXPECT_GT(at, last) << title;
        last = at;
    }
    // Accounts: one line per title, summed; a record with EXTRA 0 left out.
    EXPECT_EQ(rowAt(r, QStringLiteral("ADIANTAMENTOS A SERVIDORES"), 5),
              (QStringList{"ADIANTAMENTOS A SERVIDORES", "1.000,00", "5.200,00", "4.700,00", "1.500,00"}));
    // On each account line the last cell equals the first plus the second minus the third: 0,00 +
    // 45.678,90 - 40.000,00 = 5.678,90, and above it 1.000,00 + 5.200,00 - 4.700,00 = 1.500,00.
    EXPECT_EQ(rowAt(r, QStringLiteral("CONSIGNAÇÕES - INSS"), 5),
              (QStringList{"CONSIGNAÇÕES - INSS", "0,00", "45.678,90", "40.000,00", "5.678,90"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("OUTRAS OBRIGAÇÕES A PAGAR"), 5),
              (QStringList{"OUTRAS OBRIGAÇÕES A PAGAR", "300,00", "0,00", "0,00", "300,00"}));
    // The treasury-debt block prints its title and no lines.
    const int debts = texts.indexOf(QStringLiteral("DÉBITOS DE TESOURARIA"));
    // value gives an empty string past the end instead of crashing. The next text being the
    // following block's title shows that no account line was printed between them.
    EXPECT_EQ(texts.value(debts + 1), QStringLiteral("OUTRAS OBRIGAÇÕES"));

    // Unpaid commitments: earlier years' balance written off by payments and
    // cancellations (which add to the write-off), the exercise's registered
    // ones by unit.
    EXPECT_EQ(rowAt(r, QStringLiteral("EXERCÍCIO: 2015"), 5),
              (QStringList{"EXERCÍCIO: 2015", "88.600,00", "0,00", "88.600,00", "0,00"}));
    // Each earlier-year line is written off in full: 88.600,00 for 2015 and 62.300,00 for unit
    // 05.001 move to the third column and leave 0,00.
    EXPECT_EQ(rowAt(r, QStringLiteral("05.001"), 6),
              (QStringList{"05.001", QStringLiteral("DEPARTAMENTO DE VIAS URBANAS"), "62.300,00", "0,00", "62.300,00",
                           "0,00"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("02.001"), 6),
              (QStringList{"02.001", QStringLiteral("GABINETE DO SECRETÁRIO DE ADMINISTRAÇÃO"), "5.400,00", "0,00",
                           "5.400,00", "0,00"}));
    // The 2016 commitments enter in the second column and stay unpaid. Unit 04.001 is checked on
    // the second row that starts with its code.
    EXPECT_EQ(rowAt(r, QStringLiteral("EXERCÍCIO: 2016"), 5),
              (QStringList{"EXERCÍCIO: 2016", "0,00", "490.810,90", "0,00", "490.810,90"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("04.001"), 6, 1),
              (QStringList{"04.001", QStringLiteral("FUNDO MUNICIPAL DE SAÚDE"), "0,00", "33.400,90", "0,00",
                           "33.400,90"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("03.001"), 6),
              (QStringList{"03.001", QStringLiteral("DEPARTAMENTO DE ENSINO FUNDAMENTAL"), "0,00", "95.000,00", "0,00",
                           "95.000,00"}));
}

TEST_F(BankAndCredit, Quadro04UnpaidStatementBindsEveryDate)
{
    const QString sql = Quadro04Report::sqlRPagar();
    // Each ? in the statement needs one bound value, so even with two empty dates parametrosRPagar
    // must return exactly as many values as there are placeholders.
    EXPECT_EQ(sql.count(QLatin1Char('?')), Quadro04Report::parametrosRPagar({}, {}).size());
    // Neither a year nor a 31.12 literal may be left in the text, so the dates reach the query
    // only through binding.
    EXPECT_FALSE(sql.contains(QStringLiteral("2016")));
    EXPECT_FALSE(sql.contains(QStringLiteral("31.12")));
}

TEST_F(BankAndCredit, Modelo20ActionsWithBudgetAndTargets)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(11);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    const QStringList texts = r.allTexts();
    EXPECT_TRUE(texts.contains(Modelo20Report::Titulo));
    // Program line with its sums ahead, then the action: allocation with its
    // changes, liquidated, percentage, product, planned target of the plan's
    // third year (two entities' actions add up), achieved target, comment, measure.
    EXPECT_EQ(rowAt(r, QStringLiteral("PROGRAMA: 0001 - GESTÃO ADMINISTRATIVA"), 5),
              (QStringList{"PROGRAMA: 0001 - GESTÃO ADMINISTRATIVA", "267.250,25", "32.870,35", "56,00", "0,00"}));
    // The last cell is the liquidated amount over the allocation, in percent with two places:
    // 32.870,35 / 267.250,25 × 100 = 12,2995, printed 12,30; for action 2003, 53.400,90 /
    // 1.035.154,82 gives 5,16.
    EXPECT_EQ(rowAt(r, QStringLiteral("2001 - MANUTENÇÃO DA ADMINISTRAÇÃO GERAL"), 9),
              (QStringList{"2001 - MANUTENÇÃO DA ADMINISTRAÇÃO GERAL", "267.250,25", "32.870,35",
                           "Servidores capacitados no ano", "56,00", "0,00", "", "SERVIDOR CAPACITADO", "12,30"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("2003 - ATENÇÃO BÁSICA À SAÚDE"), 9),
              (QStringList{"2003 - ATENÇÃO BÁSICA À SAÚDE", "1.035.154,82", "53.400,90", "Atendimentos realizados",
                           "24.500,50", "26.000,00", QStringLiteral("Meta superada com a nova unidade de saúde."),
                           "ATENDIMENTO", "5,16"}));
    EXPECT_EQ(rowAt(r, QStringLiteral("1001 - PAVIMENTAÇÃO DE VIAS URBANAS"), 9).value(8), "27,27");
    // Programs in order.
    EXPECT_LT(texts.indexOf(QStringLiteral("2001 - MANUTENÇÃO DA ADMINISTRAÇÃO GERAL")),
              texts.indexOf(QStringLiteral("2002 - MANUTENÇÃO DO ENSINO FUNDAMENTAL")));
    EXPECT_LT(texts.indexOf(QStringLiteral("2002 - MANUTENÇÃO DO ENSINO FUNDAMENTAL")),
              texts.indexOf(QStringLiteral("2003 - ATENÇÃO BÁSICA À SAÚDE")));
}

TEST(Modelo20, PercentageOfTheAuthorisedAllocation)
{
    // Each case runs percentual and compares the result's toString. Traced: 150000.00 / 550000.00
    // × 100 = 27.2727 with four places, and -50.00 / 200.00 × 100 = -25.0000. A zero or null
    // liquidated amount gives no value, while a zero allocation gives a plain 0.
    const struct {
        QVariant liquidado;
        QVariant dotacao;
        const char* expected;   // null: printed empty
    } cases[] = {
        {QVariant::fromValue(Decimal::parse("150000.00")), QVariant::fromValue(Decimal::parse("550000.00")), "27.2727"},
        {QVariant::fromValue(Decimal::parse("0.00")), QVariant::fromValue(Decimal::parse("550000.00")), nullptr},
        {QVariant(), QVariant::fromValue(Decimal::parse("10.00")), nullptr},
        {QVariant::fromValue(Decimal::parse("100.00")), QVariant::fromValue(Decimal::parse("0.00")), "0"},
        {QVariant::fromValue(Decimal::parse("-50.00")), QVariant::fromValue(Decimal::parse("200.00")), "-25.0000"},
    };
    for (const auto& c : cases) {
        const std::optional<Decimal> p = Modelo20Report::percentual(c.liquidado, c.dotacao);
        // In the other branch, value_or(999) turns a missing result into a visible mismatch, where
        // value() would throw instead.
        if (!c.expected)
            EXPECT_FALSE(p.has_value());
        else
            EXPECT_EQ(p.value_or(Decimal(999)).toString(), QString::fromLatin1(c.expected));
    }
}

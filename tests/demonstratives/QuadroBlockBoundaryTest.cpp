// The edges of the demonstratives' rules: every line of the RREO Anexo 08
// packet carries its own number as its value, so a Quadro 06 row that reads
// the line before or after the one it names shows a different figure; block
// B prints from its first to its last line and no further; the FUNDEB result
// on either side of zero; the Quadro 07 summary on either side of 15 %; the
// kinds of funding of an additional credit in and next to the ranges that
// Quadro 05 and Modelo 22 take; Modelo 20's planned target in each year of
// the plan (2014 to 2017 in the demo law) and in the years beside it; the
// account classes beside the two that Quadro 03 treats apart, and its date;
// Modelo 23's payments and cancellations on and the day before the chosen date; the
// account prefixes of Quadro 04's blocks and the accounts beside them, and the
// payments of its payables on the exercise's last day and the day after; the
// revenue codes each side of the lists of Quadro 07's blocks A and B and the
// last day of its exercise; Quadro 06's database figures at the edges of
// their functional codes and dates. The suite has its own copy of the demo
// database and adds its own decree to it.
#include "DemonstrativesTestSupport.h"
#include "demonstratives/Modelo20Report.h"
#include "demonstratives/Modelo22Report.h"
#include "demonstratives/Modelo23Data.h"
#include "demonstratives/Quadro03Report.h"
#include "demonstratives/Quadro04Report.h"
#include "demonstratives/Quadro05Report.h"
#include "demonstratives/Quadro06Report.h"
#include "demonstratives/Quadro07Report.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "fixtures/BudgetLevelProcedures.h"
#include "fixtures/FixtureSql.h"
#include "platform/firebird/FbConnection.h"
#include "platform/report/DisplayFormat.h"

#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;
using fixtures::Resolution012Demo;

namespace {

class QuadroBoundaries : public demonstratives_test::DemoDatabase {
protected:
    static void SetUpTestSuite()
    {
        DemoDatabase::SetUpTestSuite();
        Resolution012Demo::insertHealthRows(s_db->connection(), 2016);
    }

    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    QTemporaryDir data;

    DemonstrativeServices services() const { return demonstratives_test::dataFolderServices(data.path()); }

    // Lines first to last, each named "L<n>" with the accumulated value n.
    static QList<Resolution012Demo::Anexo08Line> numberedLines(int first, int last)
    {
        QList<Resolution012Demo::Anexo08Line> lines;
        for (int n = first; n <= last; ++n)
            lines.append({n, QStringLiteral("L%1").arg(n), QString::number(n)});
        return lines;
    }

    // The blocks of Quadro 06 built from `lines`, without the database's figures.
    void build(Quadro06Report& q, const QList<Resolution012Demo::Anexo08Line>& lines)
    {
        Resolution012Demo::writeRreoAnexo08(data.path(), 6, 1, lines);
        ClientDataSet packet(QStringLiteral("CdsXml"));
        packet.loadFromFile(data.filePath(Quadro06Report::Arquivo));
        q.montar(packet, Quadro06Figuras{});
    }

    // Quadro 05 block C's seven values as the database stands.
    static std::array<Decimal, 7> quadro05BlocoC()
    {
        ClientDataSet rows(QStringLiteral("c"));
        openQuery(rows, db(), Quadro05Report::sqlQuadro5C());
        return Quadro05Report::valoresBlocoC(rows);
    }

    // A decree of this exercise, its law numbered after it.
    static void addDecree(int decreto)
    {
        fixtures::execute(s_db->connection(),
                          QStringLiteral("INSERT INTO CADDECRETO (DECRETO, LEI, DTLEI, DATAPUB) VALUES (?, ?, ?, ?)"),
                          {decreto, decreto * 101, QDate(2016, 1, 5), QDate(2016, 1, 6)});
    }

    static QString valueOf(const QList<Quadro06Linha>& rows, int codigo)
    {
        for (const Quadro06Linha& r : rows)
            if (r.codigo == codigo)
                return r.valor.toString(2);
        return QStringLiteral("<no row %1>").arg(codigo);
    }
};

} // namespace

// Every line from 1 to 110 present, each worth its number.
TEST_F(QuadroBoundaries, Quadro06EachRowReadsExactlyItsLines)
{
    Quadro06Report q(db(), services());
    build(q, numberedLines(1, 110));

    // Block D: the rows copied from lines and the two sides of the FUNDEB
    // result R = 62 - 54 = 8 (the totals of rows 1, 12, 22 and 24 are not here).
    const struct {
        char bloco;
        int codigo;
        const char* value;
    } rows[] = {
        {'A', 1, "14.00"},  // 3 + 4 + 7
        {'A', 2, "32.00"},  // 9 + 10 + 13
        {'A', 3, "50.00"},  // 15 + 16 + 19
        {'A', 4, "68.00"},  // 21 + 22 + 25
        {'A', 5, "56.00"},  // 5 + 11 + 17 + 23
        {'A', 6, "60.00"},  // 6 + 12 + 18 + 24
        {'A', 7, "33.00"},  {'A', 8, "36.00"},  {'A', 9, "37.00"}, {'A', 10, "38.00"}, {'A', 11, "39.00"},
        {'A', 12, "40.00"},   // the block's last line
        {'A', 13, "503.00"},  // T
        {'A', 14, "125.75"},  // T x 0.25
        {'C', 1, "68.00"},  {'C', 2, "69.00"},  {'C', 3, "70.00"}, {'C', 4, "0.00"}, {'C', 5, "0.00"},
        {'C', 6, "68.00"},  {'C', 7, "61.00"},
        {'C', 8, "111.48"},  // 68 / 61 x 100
        {'D', 2, "82.00"},  {'D', 3, "83.00"},  {'D', 4, "84.00"},  {'D', 6, "85.00"},  {'D', 7, "86.00"},
        {'D', 8, "87.00"},  {'D', 10, "0.00"},  {'D', 11, "91.00"}, {'D', 13, "0.00"},  {'D', 14, "8.00"},
        {'D', 15, "63.00"}, {'D', 16, "0.00"},  {'D', 17, "99.00"}, {'D', 18, "98.00"}, {'D', 19, "64.00"},
        {'D', 20, "50.00"}, {'D', 23, "503.00"},
    };
    for (const auto& r : rows) {
        const QList<Quadro06Linha>& bloco = r.bloco == 'A' ? q.blocoA() : r.bloco == 'C' ? q.blocoC() : q.blocoD();
        EXPECT_EQ(valueOf(bloco, r.codigo), QString::fromLatin1(r.value)) << "block " << r.bloco << " row " << r.codigo;
    }
    EXPECT_EQ(q.resultadoFundeb().toString(2), QStringLiteral("8.00"));
}

// The FUNDEB result just below, at and just above zero: a positive result is
// the positive difference (row 14), anything else the negative one (row 10).
TEST_F(QuadroBoundaries, Quadro06FundebResultOnEitherSideOfZero)
{
    const struct {
        const char* line62;
        const char* row10;
        const char* row14;
    } cases[] = {
        {"99.99", "0.01", "0.00"},
        {"100.00", "0.00", "0.00"},
        {"100.01", "0.00", "0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line62);
        Quadro06Report q(db(), services());
        build(q, {{54, QStringLiteral("L54"), QStringLiteral("100.00")},
                  {62, QStringLiteral("L62"), QString::fromLatin1(c.line62)}});
        EXPECT_EQ(valueOf(q.blocoD(), 10), QString::fromLatin1(c.row10));
        EXPECT_EQ(valueOf(q.blocoD(), 14), QString::fromLatin1(c.row14));
    }
}

// Block B prints the packet's lines 54 to 64 and none beside them.
TEST_F(QuadroBoundaries, Quadro06BlockBPrintsItsFirstToItsLastLine)
{
    Resolution012Demo::writeRreoAnexo08(data.path(), 6, 1, numberedLines(50, 70));
    TFrmAnexos012_2016 window(db());
    window.setServices(services());
    window.executarLinha(5);
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    for (int n = 50; n <= 70; ++n)
        EXPECT_EQ(texts.contains(QStringLiteral("L%1").arg(n)), n >= 54 && n <= 64) << "line " << n;
    const int first = texts.indexOf(QStringLiteral("L54"));
    EXPECT_EQ(texts.value(first + 1), QStringLiteral("54,00"));
    EXPECT_EQ(texts.value(texts.indexOf(QStringLiteral("L64")) + 1), QStringLiteral("64,00"));
}

// The applied percentage just below, at and just above 15 %.
TEST(Quadro07Result, OnEitherSideOfFifteenPercent)
{
    const struct {
        const char* percentual;
        const char* text;
    } cases[] = {
        {"14.99", "DÉFICIT -0,01%"},
        {"15", "SUPERÁVIT +0,00%"},
        {"15.01", "SUPERÁVIT +0,01%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quadro07Report::resultado(Decimal::parse(QString::fromLatin1(c.percentual))), QString::fromUtf8(c.text))
            << c.percentual;
}

// One decree of a supplementary allocation (FICHA 1) with a movement of every
// kind of funding from 0 to 6, and the cancellations of kinds 1 and 2.
TEST_F(QuadroBoundaries, CreditKindsInAndBesideTheRangesOfQuadro05AndModelo22)
{
    fb::Connection& conn = s_db->connection();
    const std::array<Decimal, 7> before = quadro05BlocoC();
    addDecree(90);
    const struct {
        int ie;
        const char* valor;
    } movements[] = {{0, "100.00"}, {1, "1.00"},  {2, "2.00"},  {3, "3.00"},  {4, "4.00"},
                     {5, "50.00"},  {6, "600.00"}, {1, "-0.10"}, {2, "-0.20"}};
    for (const auto& m : movements)
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESALD (FICHA, DECRETO, IE, VALOR) VALUES (1, 90, ?, ?)"),
                          {m.ie, QVariant::fromValue(Decimal::parse(QString::fromLatin1(m.valor)))});

    // Quadro 05 block C: the credits of kinds 1 to 5, the cancellations of kind 1 only.
    const std::array<Decimal, 7> after = quadro05BlocoC();
    const char* const added[7] = {"0.00", "60.00", "60.00", "0.00", "0.00", "-0.10", "59.90"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((after[i] - before[i]).toString(2), QString::fromLatin1(added[i])) << "block C line " << i + 1;

    // Quadro 05 block A: the four sources by their kind, 1 to 4.
    ClientDataSet a(QStringLiteral("a"));
    openQuery(a, db(), Quadro05Report::sqlQuadro5A());
    ASSERT_TRUE(a.locate(QStringLiteral("DECRETO"), 90));
    EXPECT_EQ(a.fieldByName(QStringLiteral("ANULACAO")).asDecimal().toString(2), QStringLiteral("1.00"));
    EXPECT_EQ(a.fieldByName(QStringLiteral("EXCESSO")).asDecimal().toString(2), QStringLiteral("2.00"));
    EXPECT_EQ(a.fieldByName(QStringLiteral("SUPERAVIT")).asDecimal().toString(2), QStringLiteral("3.00"));
    EXPECT_EQ(a.fieldByName(QStringLiteral("OPERACAO")).asDecimal().toString(2), QStringLiteral("4.00"));

    // Modelo 22: the credits of kinds 1 to 4, largest first, then the cancellation of kind 1.
    ClientDataSet m22(QStringLiteral("m22"));
    openQuery(m22, db(), Modelo22Report::sql());
    QStringList decree90;
    for (m22.first(); !m22.eof(); m22.next())
        if (m22.fieldByName(QStringLiteral("DECRETO")).asInteger() == 90)
            decree90 << m22.fieldByName(QStringLiteral("ORIGEM")).asString().trimmed() + QLatin1Char('=')
                            + report::toDecimal(m22.fieldByName(QStringLiteral("VALOR")).value()).value_or(Decimal()).toString(2);
    EXPECT_EQ(decree90, (QStringList{QStringLiteral("Operação de Crédito=4.00"), QStringLiteral("Superávit Financeiro=3.00"),
                                     QStringLiteral("Excesso de Arrecadação=2.00"),
                                     QStringLiteral("Anulação Total ou Parcial=1.00"),
                                     QStringLiteral("Anulação Total ou Parcial=-0.10")}));

    fixtures::execute(conn, QStringLiteral("DELETE FROM DESALD WHERE DECRETO = 90"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM CADDECRETO WHERE DECRETO = 90"));
}

TEST_F(QuadroBoundaries, Modelo20PlannedTargetOfEachYearOfThePlan)
{
    // The actions' goals: 2001 of both entities added (40 + 5, 45 + 5, 50 + 6, 55 + 6), 2003 alone.
    const struct {
        const char* exercicio;
        const char* administracao;
        const char* saude;
    } cases[] = {
        {"2013", "0.00", "0.00"},          {"2014", "45.00", "18000.00"}, {"2015", "50.00", "21000.00"},
        {"2016", "56.00", "24500.50"},     {"2017", "61.00", "27000.00"}, {"2018", "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exercicio);
        Modelo20Report m(db());
        m.open(QString::fromLatin1(c.exercicio));
        QMap<QString, QString> planned;
        for (m.CdsRel.first(); !m.CdsRel.eof(); m.CdsRel.next())
            planned.insert(m.CdsRel.fieldByName(QStringLiteral("ACAO")).asString().trimmed(),
                           report::toDecimal(m.CdsRel.fieldByName(QStringLiteral("META_PREVISTA")).value())
                               .value_or(Decimal())
                               .toString(2));
        EXPECT_EQ(planned.value(QStringLiteral("2001 - MANUTENÇÃO DA ADMINISTRAÇÃO GERAL")),
                  QString::fromLatin1(c.administracao));
        EXPECT_EQ(planned.value(QStringLiteral("2003 - ATENÇÃO BÁSICA À SAÚDE")), QString::fromLatin1(c.saude));
    }
}

// One account whose details stand in the classes around 3111 (left out) and
// 3114 (the investment), each with a source of its own; a movement on the
// last day of the exercise counts, one on the first day of the next does not.
TEST_F(QuadroBoundaries, Quadro03AccountClassesAndTheLastDayOfTheExercise)
{
    fb::Connection& conn = s_db->connection();
    fixtures::execute(conn, QStringLiteral("INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, RECUR, BALCO) "
                                           "VALUES ('9001', '341', '0001', '9001-0', 'BORDAS', '1.1.1.1.1.06.09')"));
    const struct {
        int contad;
        const char* balco;
        const char* fonte;
        const char* credito;
    } details[] = {
        {1, "3110.01", "110", "1.00"}, {2, "3111.01", "111", "2.00"}, {3, "3113.01", "113", "3.00"},
        {4, "3114.01", "114", "4.00"}, {5, "3115.01", "115", "5.00"},
    };
    for (const auto& d : details) {
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESCON_DETALHE (CONTA, CONTAD, BALCO_QOLT, FONINDUSO, "
                                               "FONGRUPO, FONCODIGO) VALUES ('9001', ?, ?, '0', '1', ?)"),
                          {d.contad, QString::fromLatin1(d.balco), QString::fromLatin1(d.fonte)});
        fixtures::execute(conn, QStringLiteral("INSERT INTO ORDCAI (CONTA, CONTAD, DTLAN, CREDI, DEBIT) "
                                               "VALUES ('9001', ?, ?, ?, 0)"),
                          {d.contad, QDate(2016, 6, 1), QVariant::fromValue(Decimal::parse(QString::fromLatin1(d.credito)))});
    }
    fixtures::execute(conn, QStringLiteral("INSERT INTO ORDCAI (CONTA, CONTAD, DTLAN, CREDI, DEBIT) VALUES "
                                           "('9001', 4, ?, 0.40, 0)"), {QDate(2016, 12, 31)});
    fixtures::execute(conn, QStringLiteral("INSERT INTO ORDCAI (CONTA, CONTAD, DTLAN, CREDI, DEBIT) VALUES "
                                           "('9001', 4, ?, 1000.00, 0)"), {QDate(2017, 1, 1)});

    Quadro03Report q(db());
    q.open(QStringLiteral("2016"));
    QStringList rows;  // "source: current account / investment"
    for (q.CdsRel.first(); !q.CdsRel.eof(); q.CdsRel.next()) {
        if (q.CdsRel.fieldByName(QStringLiteral("CONTA")).asString().trimmed() != QLatin1String("9001-0"))
            continue;
        auto amount = [&q](const char* f) {
            return report::toDecimal(q.CdsRel.fieldByName(QString::fromLatin1(f)).value()).value_or(Decimal()).toString(2);
        };
        rows << q.CdsRel.fieldByName(QStringLiteral("FONTE")).asString().trimmed() + QStringLiteral(": ")
                    + amount("DISPONIVEL") + QStringLiteral(" / ") + amount("APLICACAO");
    }
    EXPECT_EQ(rows, (QStringList{"0.1.110: 1.00 / 0.00", "0.1.113: 3.00 / 0.00", "0.1.114: 0.00 / 4.40",
                                 "0.1.115: 5.00 / 0.00"}));

    fixtures::execute(conn, QStringLiteral("DELETE FROM ORDCAI WHERE CONTA = '9001'"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESCON_DETALHE WHERE CONTA = '9001'"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESCON WHERE CONTA = '9001'"));
}

// The demo's payments of carried-over commitments 1523 (18 February) and 1688
// (10 March) and its cancellations of 1688 (30 June) and 1702 (20 December):
// each counts from its own day on; the registered block keeps the end of the
// exercise whatever the date.
TEST_F(QuadroBoundaries, Modelo23PaymentsAndCancellationsFromTheirOwnDayOn)
{
    const QList<int> paidInJanuary{245};
    const QList<int> allPaid{245, 1523, 1688};
    const struct {
        QDate date;
        QList<int> pagos;
        QList<int> cancelados;
    } cases[] = {
        {QDate(2016, 2, 17), paidInJanuary, {}},  {QDate(2016, 2, 18), {245, 1523}, {}},
        {QDate(2016, 3, 9), {245, 1523}, {}},     {QDate(2016, 3, 10), allPaid, {}},
        {QDate(2016, 6, 29), allPaid, {}},        {QDate(2016, 6, 30), allPaid, {1688}},
        {QDate(2016, 12, 19), allPaid, {1688}},   {QDate(2016, 12, 20), allPaid, {1688, 1702}},
    };
    auto commitments = [](ClientDataSet& cds) {
        QList<int> out;
        for (cds.first(); !cds.eof(); cds.next())
            out << cds.fieldByName(QStringLiteral("NEMPG")).asInteger();
        return out;
    };
    Modelo23Data atTheEnd(db());
    atTheEnd.open(Modelo23Filter{QStringLiteral("2016"), QDate(2016, 12, 31), std::nullopt, true});
    const QList<int> registered = commitments(atTheEnd.CdsInscr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        Modelo23Data data(db());
        data.open(Modelo23Filter{QStringLiteral("2016"), c.date, std::nullopt, true});
        EXPECT_EQ(commitments(data.CdsPagos), c.pagos);
        EXPECT_EQ(commitments(data.CdsCanc), c.cancelados);
        EXPECT_EQ(commitments(data.CdsInscr), registered);
    }
}

// Records of the accounts just beside each block's prefix stay out of it.
TEST_F(QuadroBoundaries, Quadro04BlocksTakeTheirPrefixAndNothingBeside)
{
    fb::Connection& conn = s_db->connection();
    const char* const beside[] = {"1130.9.99", "1132.1.01", "1137.9.99", "1139.1.01", "2187.9.99", "2190.1.01"};
    int extra = 900;
    for (const char* balco : beside)
        fixtures::execute(conn, QStringLiteral("INSERT INTO EXTRA (EMPRESA, EXTRA, BALCO_VUK, SALDO_INICIAL, CREDIT, "
                                               "DEBIT, SALDO) VALUES (1, ?, ?, 1, 1, 1, 1)"),
                          {++extra, QString::fromLatin1(balco)});

    Quadro04Report q(db());
    q.open(QStringLiteral("2016"));
    auto accounts = [](ClientDataSet& cds) {
        QStringList out;
        for (cds.first(); !cds.eof(); cds.next())
            out << cds.fieldByName(QStringLiteral("BALCO_VUK")).asString().trimmed();
        return out;
    };
    EXPECT_EQ(accounts(q.cdsAdiantamento), QStringList{"1131.1.01"});
    EXPECT_EQ(accounts(q.cdsOValores), QStringList{"1138.1.02"});
    EXPECT_EQ(accounts(q.cdsDepositos), (QStringList{"2188.1.01", "2188.1.02"}));
    EXPECT_EQ(accounts(q.cdsOObrigacoes), QStringList{"2189.1.01"});

    fixtures::execute(conn, QStringLiteral("DELETE FROM EXTRA WHERE EXTRA > 900"));
}

// Payables of 2013 carried over, one unprocessed (line 90) and one processed
// (line 91), each paid on the exercise's last day and again on the first day
// of the next: the payment of 31 December is written off, that of 1 January
// is not.
TEST_F(QuadroBoundaries, Quadro04PaymentsOfPayablesUpToTheExercisesLastDay)
{
    fb::Connection& conn = s_db->connection();
    fixtures::execute(conn, QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, "
                                           "ANO_RESTO, CODLO_ANT) VALUES (901, 9001, 90, ?, 101, 'OR', 1000.00, 2013, "
                                           "'09.001')"),
                      {QDate(2013, 5, 10)});
    fixtures::execute(conn, QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, "
                                           "ANO_RESTO, CODLO_ANT) VALUES (902, 9002, 91, ?, 101, 'OR', 2000.00, 2013, "
                                           "'09.002')"),
                      {QDate(2013, 5, 10)});
    fixtures::execute(conn, QStringLiteral("INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, COMP) VALUES "
                                           "(901, 901, 1, ?, 'S')"),
                      {QDate(2016, 12, 31)});
    fixtures::execute(conn, QStringLiteral("INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, COMP) VALUES "
                                           "(902, 902, 1, ?, 'S')"),
                      {QDate(2017, 1, 1)});
    for (const char* payment : {"(901, 901, 100.00)", "(902, 901, 400.00)", "(901, 902, 20.00)", "(902, 902, 80.00)"})
        fixtures::execute(conn, QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ORDPG, PKEMP, VALOR) VALUES ")
                                    + QLatin1String(payment));

    Quadro04Report q(db());
    q.open(QStringLiteral("2016"));
    QStringList rows;  // "year unit: initial / registered / written off / final"
    for (q.cdsRPagar.first(); !q.cdsRPagar.eof(); q.cdsRPagar.next()) {
        if (q.cdsRPagar.fieldByName(QStringLiteral("ANO")).asInteger() != 2013)
            continue;
        auto amount = [&q](const char* f) {
            return report::toDecimal(q.cdsRPagar.fieldByName(QString::fromLatin1(f)).value())
                .value_or(Decimal())
                .toString(2);
        };
        rows << QStringLiteral("2013 ") + q.cdsRPagar.fieldByName(QStringLiteral("CODLO")).asString().trimmed()
                    + QStringLiteral(": ") + amount("INICIAL") + QStringLiteral(" / ") + amount("INCRICAO")
                    + QStringLiteral(" / ") + amount("BAIXA") + QStringLiteral(" / ") + amount("ATUAL");
    }
    EXPECT_EQ(rows, (QStringList{"2013 09.001: 1000.00 / 0.00 / 100.00 / 900.00",
                                 "2013 09.002: 2000.00 / 0.00 / 20.00 / 1980.00"}));

    fixtures::execute(conn, QStringLiteral("DELETE FROM RATEIO_PAGAMENTO WHERE ORDPG IN (901, 902)"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM ORDPAG WHERE ORDPG IN (901, 902)"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESPES WHERE PKEMP IN (901, 902)"));
}

// Revenue lines whose codes stand on and beside the limits of block A's
// lists, each worth a power of two: what an item gains says which it took.
TEST_F(QuadroBoundaries, Quadro07BlockARevenueCodesOnAndBesideTheLists)
{
    fb::Connection& conn = s_db->connection();
    auto blocoA = [this] {
        Quadro07Report q(db());
        q.montar(QStringLiteral("2016"), {}, {}, {});
        QMap<int, Decimal> out;
        for (q.cdsQuadro7A.first(); !q.cdsQuadro7A.eof(); q.cdsQuadro7A.next())
            out.insert(q.cdsQuadro7A.fieldByName(QStringLiteral("ORDEM")).asInteger(),
                       report::toDecimal(q.cdsQuadro7A.fieldByName(QStringLiteral("VALOR")).value()).value_or(Decimal()));
        return out;
    };
    const QMap<int, Decimal> before = blocoA();

    const struct {
        const char* codre;
        const char* extra;
        const char* perce;  // nullptr: none
        const char* mes;
    } lines[] = {
        // Item 5: 1931 but not .09, .10, .16, .9 or .35; not extra-budgetary; not wholly shared.
        {"1931.08.00", "N", nullptr, "1"},   {"1931.11.00", "N", nullptr, "2"},  {"1931.34.00", "N", "99", "4"},
        {"1931.09.00", "N", nullptr, "8"},   {"1931.10.00", "N", nullptr, "16"}, {"1931.16.00", "N", nullptr, "32"},
        {"1931.90.00", "N", nullptr, "64"},  {"1931.35.00", "N", nullptr, "128"}, {"1931.08.01", "S", nullptr, "256"},
        {"1931.08.02", "N", "100", "512"},
        // Item 6: 1911.0, .2, .38, .39, .4 and 1913.0, .1, .99 without 1913.09 and 1913.16.
        {"1911.01.00", "N", nullptr, "1000"},   {"1911.20.00", "N", nullptr, "2000"},
        {"1911.38.00", "N", nullptr, "4000"},   {"1911.39.00", "N", nullptr, "8000"},
        {"1911.40.00", "N", nullptr, "16000"},  {"1913.01.00", "N", nullptr, "32000"},
        {"1913.10.00", "N", nullptr, "64000"},  {"1913.99.00", "N", nullptr, "128000"},
        {"1911.10.00", "N", nullptr, "256000"}, {"1911.37.00", "N", nullptr, "512000"},
        {"1913.09.00", "N", nullptr, "1024000"}, {"1913.16.00", "N", nullptr, "2048000"},
        {"1913.20.00", "N", nullptr, "4096000"},
        // Item 9: 1721.09.01 and 1721.36, not the other 1721.09.
        {"1721.09.01", "N", nullptr, "0.10"}, {"1721.36.00", "N", nullptr, "0.20"}, {"1721.09.02", "N", nullptr, "0.40"},
    };
    QList<QVariantList> revenue;
    int ficha = 9000;
    for (const auto& l : lines) {
        ++ficha;
        fixtures::execute(conn, QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, NOMRE, EXTRA, PERCE) "
                                               "VALUES (?, 1, ?, 'BORDA', ?, ?)"),
                          {ficha, QString::fromLatin1(l.codre), QString::fromLatin1(l.extra),
                           l.perce ? QVariant::fromValue(Decimal::parse(QString::fromLatin1(l.perce))) : QVariant()});
        const QVariant mes = QVariant::fromValue(Decimal::parse(QString::fromLatin1(l.mes)));
        revenue << QVariantList{ficha, QStringLiteral("19"), QStringLiteral("BORDA"), mes, mes, mes, mes};
    }
    fixtures::BudgetLevelProcedures::insertRevenue(conn, QDate(2016, 1, 1), QDate(2016, 12, 31), revenue);

    const QMap<int, Decimal> after = blocoA();
    QMap<int, QString> gained;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() != before.value(it.key()))
            gained.insert(it.key(), (it.value() - before.value(it.key())).toString(2));
    EXPECT_EQ(gained, (QMap<int, QString>{{5, "7.00"}, {6, "255000.00"}, {9, "0.30"}}));

    fixtures::execute(conn, QStringLiteral("DELETE FROM RECEITA_NIVEL_PERIODO WHERE FICHA > 9000"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM RECDIS WHERE FICHA > 9000"));
}

// Teachers' payables of the functional codes beside those Quadro 06 takes,
// payments on either side of the exercise's first and last day, and
// agreement revenue received on the exercise's last day and the next one.
TEST_F(QuadroBoundaries, Quadro06FiguresAtTheirCodeAndDateEdges)
{
    fb::Connection& conn = s_db->connection();
    Quadro06Report q(db(), services());
    const Quadro06Figuras before = q.lerFiguras(QStringLiteral("2016"));

    const QVariant none;
    auto money = [](const char* v) { return QVariant::fromValue(Decimal::parse(QString::fromLatin1(v))); };
    // On the FUNDEB teachers' line 93: 12.366 and 12.367 count, 12.364 and 12.368 do not.
    // On line 95 (primary education, source 0.1.100): two agreements' commitments.
    const struct {
        int pkemp;
        int ficha;
        const char* vadem;
        const char* cfpro;
        QVariant vincodigo;
    } commitments[] = {
        {9501, 93, "1", "12.364.0002.2002", none},   {9502, 93, "2", "12.367.0002.2002", none},
        {9503, 93, "4", "12.368.0002.2002", none},   {9504, 93, "8", "12.366.0002.2002", none},
        {9505, 95, "256", "12.361.0002.2002", "502"}, {9506, 95, "512", "12.361.0002.2002", "503"},
    };
    for (const auto& c : commitments)
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, "
                                               "CFPRO_ANT, VINGRUPO, VINCODIGO) VALUES (?, ?, ?, ?, 102, 'OR', ?, ?, ?, ?)"),
                          {c.pkemp, c.pkemp, c.ficha, QDate(2015, 12, 1), money(c.vadem), QString::fromLatin1(c.cfpro),
                           c.vincodigo.isNull() ? none : QVariant(QStringLiteral("05")), c.vincodigo});
    // Payments of the early-childhood payable 504 (12.365, EI, crèche).
    const struct {
        int ordpg;
        QDate dtlan;
        const char* valor;
    } payments[] = {{9901, QDate(2015, 12, 31), "32"}, {9902, QDate(2016, 1, 1), "16"},
                    {9903, QDate(2016, 12, 31), "64"}, {9904, QDate(2017, 1, 1), "128"}};
    for (const auto& p : payments)
        fixtures::execute(conn, QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ORDPG, PKEMP, VALOR, DTLAN) VALUES (?, 504, ?, ?)"),
                          {p.ordpg, money(p.valor), p.dtlan});
    // Agreement revenue of the two commitments' earmarkings: received on 1 January of the next
    // exercise (502) and on its last day (503).
    fixtures::execute(conn, QStringLiteral("INSERT INTO VINCODIGO (VINCODIGO, VINGRUPO, TIPO) VALUES ('502', '05', 'O')"));
    fixtures::execute(conn, QStringLiteral("INSERT INTO VINCODIGO (VINCODIGO, VINGRUPO, TIPO) VALUES ('503', '05', 'O')"));
    for (const auto& [ficha, vinc, dia] : {std::tuple{9011, "502", QDate(2017, 1, 1)}, std::tuple{9012, "503", QDate(2016, 12, 31)}}) {
        fixtures::execute(conn, QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, NOMRE, FONCODIGO, TIPO, VINGRUPO, "
                                               "VINCODIGO, FONINDUSO, FONGRUPO) VALUES (?, 1, '24710100', 'Convenio', "
                                               "'100', 'ED', '05', ?, '0', '1')"),
                          {ficha, QString::fromLatin1(vinc)});
        fixtures::execute(conn, QStringLiteral("INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (?, ?, 1)"), {ficha, dia});
    }

    const Quadro06Figuras after = q.lerFiguras(QStringLiteral("2016"));
    EXPECT_EQ((after.restosMagisterio - before.restosMagisterio).toString(2), QStringLiteral("10.00"));
    EXPECT_EQ((after.restosInfantil - before.restosInfantil).toString(2), QStringLiteral("80.00"));
    EXPECT_EQ((after.restosFundamental - before.restosFundamental).toString(2), QStringLiteral("0.00"));
    EXPECT_EQ((after.convenios - before.convenios).toString(2), QStringLiteral("512.00"));

    fixtures::execute(conn, QStringLiteral("DELETE FROM RECEIT WHERE FICHA IN (9011, 9012)"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM RECDIS WHERE FICHA IN (9011, 9012)"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM VINCODIGO WHERE VINCODIGO IN ('502', '503')"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM RATEIO_PAGAMENTO WHERE ORDPG > 9900"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESPES WHERE PKEMP > 9500 AND PKEMP < 9600"));
}

// Allocations without a budget of their own are special only with the kind
// "ES" and extraordinary only with "EX": one with another kind, or none, is
// supplementary in every block of Quadro 05.
TEST_F(QuadroBoundaries, Quadro05AllocationsWithoutBudgetOfAnotherKindAreSupplementary)
{
    fb::Connection& conn = s_db->connection();
    const std::array<Decimal, 7> before = quadro05BlocoC();
    addDecree(91);
    const struct {
        int ficha;
        QVariant credito;
        const char* valor;
    } allocations[] = {{9601, QVariant(), "7.00"}, {9602, QStringLiteral("SU"), "11.00"}};
    for (const auto& a : allocations) {
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, DOTAC, CREDITO, EXTRA) "
                                               "VALUES (?, 1, 0, ?, 'N')"),
                          {a.ficha, a.credito});
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESALD (FICHA, DECRETO, IE, VALOR) VALUES (?, 91, 2, ?)"),
                          {a.ficha, QVariant::fromValue(Decimal::parse(QString::fromLatin1(a.valor)))});
    }

    const std::array<Decimal, 7> after = quadro05BlocoC();
    const char* const added[7] = {"0.00", "18.00", "18.00", "0.00", "0.00", "0.00", "18.00"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((after[i] - before[i]).toString(2), QString::fromLatin1(added[i])) << "block C line " << i + 1;
    ClientDataSet a(QStringLiteral("a"));
    openQuery(a, db(), Quadro05Report::sqlQuadro5A());
    ASSERT_TRUE(a.locate(QStringLiteral("DECRETO"), 91));
    EXPECT_EQ(a.fieldByName(QStringLiteral("EXCESSO")).asDecimal().toString(2), QStringLiteral("18.00"));
    ClientDataSet b(QStringLiteral("b"));
    openQuery(b, db(), Quadro05Report::sqlQuadro5B());
    EXPECT_FALSE(b.locate(QStringLiteral("DECRETO"), 91));

    fixtures::execute(conn, QStringLiteral("DELETE FROM DESALD WHERE DECRETO = 91"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESDIS WHERE FICHA IN (9601, 9602)"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM CADDECRETO WHERE DECRETO = 91"));
}

// Block B's inactive staff (item 4) by element and modality, and the
// voluntary transfers (item 8) against the other revenue (item 9) by code,
// kind and date: what each item gains says which rows it took.
TEST_F(QuadroBoundaries, Quadro07BlockBElementsCodesAndTheExercisesLastDay)
{
    fb::Connection& conn = s_db->connection();
    auto blocoB = [this] {
        Quadro07Report q(db());
        q.montar(QStringLiteral("2016"), {}, {}, {});
        QMap<int, Decimal> out;
        for (q.cdsQuadro7B.first(); !q.cdsQuadro7B.eof(); q.cdsQuadro7B.next())
            out.insert(q.cdsQuadro7B.fieldByName(QStringLiteral("ORDEM")).asInteger(),
                       report::toDecimal(q.cdsQuadro7B.fieldByName(QStringLiteral("VALOR")).value()).value_or(Decimal()));
        return out;
    };
    const QMap<int, Decimal> before = blocoB();
    auto money = [](const char* v) { return QVariant::fromValue(Decimal::parse(QString::fromLatin1(v))); };

    const struct {
        const char* cfpro;
        const char* catec;
        const char* modalidade;
        QDate datae;
        const char* vadem;
    } commitments[] = {
        {"10.301.0003.2003", "3.1.90.01.00", "90", QDate(2016, 12, 31), "1"},   // the exercise's last day
        {"10.301.0003.2003", "3.1.90.03.00", "90", QDate(2016, 6, 1), "2"},
        {"10.301.0003.2003", "3.1.90.02.00", "90", QDate(2016, 6, 1), "4"},    // another element
        {"10.301.0003.2003", "3.1.90.01.00", "91", QDate(2016, 6, 1), "8"},    // modality 91
        {"10.301.0003.2003", "3.1.90.01.00", "90", QDate(2017, 1, 1), "16"},   // the next exercise
        {"11.301.0003.2003", "3.1.90.01.00", "90", QDate(2016, 6, 1), "32"},   // not health
    };
    int n = 9700;
    for (const auto& c : commitments) {
        ++n;
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, CFPRO, CATEC, MODALIDADE, "
                                               "FONCODIGO, EXTRA) VALUES (?, 1, ?, ?, ?, '000', 'N')"),
                          {n, QString::fromLatin1(c.cfpro), QString::fromLatin1(c.catec), QString::fromLatin1(c.modalidade)});
        fixtures::execute(conn, QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM) "
                                               "VALUES (?, ?, ?, ?, 102, 'OR', ?)"),
                          {n, n, n, c.datae, money(c.vadem)});
    }
    const struct {
        const char* codre;
        const char* tipo;
        QDate dtlan;
        const char* varec;
    } revenue[] = {
        {"1761.01.00", "SD", QDate(2016, 12, 31), "100"},  {"1760.99.00", "SD", QDate(2016, 5, 1), "200"},
        {"1764.01.00", "SD", QDate(2016, 5, 1), "400"},    {"2473.01.00", "SD", QDate(2016, 5, 1), "800"},
        {"2474.01.00", "SD", QDate(2016, 5, 1), "1600"},   {"1762.01.00", "SD", QDate(2017, 1, 1), "3200"},
        {"1763.01.00", "SX", QDate(2016, 5, 1), "6400"},
    };
    int ficha = 9800;
    for (const auto& r : revenue) {
        ++ficha;
        fixtures::execute(conn, QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, NOMRE, TIPO, EXTRA) "
                                               "VALUES (?, 1, ?, 'BORDA', ?, 'N')"),
                          {ficha, QString::fromLatin1(r.codre), QString::fromLatin1(r.tipo)});
        fixtures::execute(conn, QStringLiteral("INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (?, ?, ?)"),
                          {ficha, r.dtlan, money(r.varec)});
    }

    const QMap<int, Decimal> after = blocoB();
    QMap<int, QString> gained;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() != before.value(it.key()))
            gained.insert(it.key(), (it.value() - before.value(it.key())).toString(2));
    // Item 3: the health commitments of the exercise, none liquidated, are its unprocessed payables.
    EXPECT_EQ(gained, (QMap<int, QString>{{3, "15.00"}, {4, "3.00"}, {8, "900.00"}, {9, "2200.00"}}));

    fixtures::execute(conn, QStringLiteral("DELETE FROM RECEIT WHERE FICHA > 9800 AND FICHA < 9900"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM RECDIS WHERE FICHA > 9800 AND FICHA < 9900"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESPES WHERE PKEMP > 9700 AND PKEMP < 9800"));
    fixtures::execute(conn, QStringLiteral("DELETE FROM DESDIS WHERE FICHA > 9700 AND FICHA < 9800"));
}

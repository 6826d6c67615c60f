// The Anexo 14 file at the edges of its selection: commitments from the
// exercise's first day up to the bimester's last day (their record "1" only
// from the bimester's first day), movements on the bimester's first and last
// day and not the day before or after, amounts of one centavo and not zero,
// and the receipt check after 7 August 2016 for modality codes below 38.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo14.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// One entity, one budget line, one supplier; each test adds its commitments.
class Anexo14Boundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        fb::Connection& c = fx.connection();
        DemoData::insertRows(c, "CADCLI", {"MEXER", "EMPRESA", "EST"}, {{"2016", 1, "QX"}});
        DemoData::insertRows(c, "TABEMPRESA", {"EMPRESA", "NOME", "CPF_ADMIN1", "CPF_ADMIN2"},
                             {{1, "PREFEITURA", "529.982.247-25", "111.444.777-35"}});
        DemoData::insertRows(c, "FONGRUPO", {"FONGRUPO", "FONGRUPOVUK"}, {{"1", "1"}});
        DemoData::insertRows(c, "FONCODIGO", {"FONCODIGO", "FONCODIGOVUK"}, {{"001", "001"}});
        DemoData::insertRows(c, "TABFUNCAO", {"FUNCAO", "FUNCAO_VUK"}, {{"04", "04"}});
        DemoData::insertRows(c, "TABSUBFUNCAO", {"SUBFUNCAO", "SUBFUNCAO_VUK"}, {{"122", "122"}});
        DemoData::insertRows(c, "TABCATEC", {"CATEC", "COD_VUK"}, {{"3.3.90.30.00", "3.3.90.30"}});
        DemoData::insertRows(c, "DESDIS",
                             {"FICHA", "EMPRESA", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV",
                              "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA"},
                             {{10, 1, "02.001", "04", "122", "0001", "2001", "0", "1", "001", "N"}});
        DemoData::insertRows(c, "DESFOR", {"CODIF", "NOME", "INSMF", "CODTIP"},
                             {{1, "ALFA LTDA", "11.222.333/0001-81", "01"}});
        DemoData::insertRows(c, "DESCON", {"CONTA", "BANCO", "AGENCIA", "BALCO"}, {{"1001", "104", "0456", "1.1.1.1"}});
    }

    // A commitment of the one budget line and supplier.
    void commitment(int pkemp, const QDate& date, const QVariant& value, const char* tpem = "OR",
                    const QVariant& licit = QStringLiteral("PREGAO PRESENCIAL"), const QVariant& receipt = QVariant(),
                    const QVariant& cancels = QVariant())
    {
        DemoData::insertRows(fx.connection(), "DESPES",
                             {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "PKEMPA", "VADEM", "CATEC", "PROC",
                              "LICIT", "LICITACAO_VUK", "PRODU"},
                             {{pkemp, pkemp, 10, date, 1, tpem, cancels, value, "3.3.90.30.00",
                               QStringLiteral("P-%1").arg(pkemp), licit, receipt, "Objeto"}});
    }

    QString generate(const QString& bim)
    {
        fb::FbBackend db(fx.connection());
        runGenerator(GerarAnexo14, db, panel, out.path(), bim, RunFilter::entity(QStringLiteral("1")));
        return read(QStringLiteral("A14_2016") + bim + QStringLiteral(".TXT"));
    }
    QString read(const QString& name) const
    {
        QFile file(out.filePath(name));
        return file.open(QIODevice::ReadOnly) ? cp1252::decode(file.readAll()) : QString();
    }
    static QStringList records(const QString& file, QChar kind)
    {
        QStringList found;
        for (const QString& l : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (l.startsWith(kind))
                found << l;
        return found;
    }
    // Whether a record of `kind` carries `date` ("dd/MM/yyyy").
    static bool hasRecordOn(const QString& file, QChar kind, const QDate& date)
    {
        const QString text = date.toString(QStringLiteral("dd/MM/yyyy"));
        for (const QString& l : records(file, kind))
            if (l.contains(text))
                return true;
        return false;
    }
    // The commitment numbers of the records "1".
    static QStringList commitments(const QString& file)
    {
        QStringList numbers;
        for (const QString& l : records(file, QLatin1Char('1')))
            numbers << l.mid(51, 15).trimmed();
        return numbers;
    }

    fixtures::FixtureDatabase fx;
    QTemporaryDir out;
    FixedClock clock{QDateTime(QDate(2016, 9, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

} // namespace

TEST_F(Anexo14Boundary, CommitmentsFromJanuaryUpToTheBimestersLastDayTheirRecordFromItsFirstDay)
{
    // The third bimester: May and June 2016. Each commitment has a liquidation
    // on 15 June, written only when the commitment is selected.
    const struct {
        int pkemp;
        QDate made;
        const char* value;
        bool selected;
        bool ownRecord;
    } cases[] = {
        {201, QDate(2016, 1, 1), "10.00", true, false},   // the exercise's first day
        {202, QDate(2016, 4, 30), "10.00", true, false},  // the day before the bimester
        {203, QDate(2016, 5, 1), "10.00", true, true},    // its first day
        {204, QDate(2016, 6, 30), "10.00", true, true},   // its last day
        {205, QDate(2016, 7, 1), "10.00", false, false},  // the day after
        {206, QDate(2015, 6, 30), "10.00", false, false}, // the year before
        {207, QDate(2016, 5, 2), "0.01", true, true},     // one centavo
        {208, QDate(2016, 5, 3), "0.00", false, false},   // zero
    };
    QList<QVariantList> liquidations;
    for (const auto& c : cases) {
        commitment(c.pkemp, c.made, money(c.value));
        liquidations.append({c.pkemp, 1, 1, QDate(2016, 6, 15), money("0.01")});
    }
    DemoData::insertLiquidations(fx.connection(), {"PKEMP", "NUMSUB", "NUMLIQ", "DATAE", "VADEM"}, liquidations);

    const QString file = generate(QStringLiteral("03"));
    const QStringList own = commitments(file);
    QStringList liquidated;
    for (const QString& l : records(file, QLatin1Char('2')))
        liquidated << l.mid(27, 15).trimmed();
    for (const auto& c : cases) {
        const QString number = QString::number(c.pkemp);
        EXPECT_EQ(own.contains(number), c.ownRecord) << c.pkemp;
        EXPECT_EQ(liquidated.contains(number), c.selected) << c.pkemp;
    }
}

TEST_F(Anexo14Boundary, MovementsOnTheBimestersFirstAndLastDayAndNotTheDaysAround)
{
    // One commitment of January with movements of every kind around the third
    // bimester, each amount positive for the movement and negative for its
    // cancellation.
    commitment(300, QDate(2016, 1, 4), money("1000.00"));
    const QDate dates[] = {QDate(2016, 4, 30), QDate(2016, 5, 1), QDate(2016, 6, 30), QDate(2016, 7, 1),
                           QDate(2015, 5, 1)};
    const bool inside[] = {false, true, true, false, false};
    QList<QVariantList> liquidations, cancelledLiquidations, payments;
    int sub = 0, ordpg = 600, pkemp = 310;
    for (const QDate& d : dates) {
        ++sub;
        liquidations.append({300, sub, sub, QVariant(), d, money("1.00")});
        // The cancellation of liquidation `sub`, on the same day.
        cancelledLiquidations.append({300, 100 + sub, 100 + sub, sub, d, money("-0.50")});
        payments.append({++ordpg, 300, sub, d, money("1.00"), "1001", "77"});
        // A commitment cancellation (kind AN) and a payment cancellation.
        commitment(++pkemp, d, money("-1.00"), "AN", QVariant(), QVariant(), 300);
        DemoData::insertRows(fx.connection(), "DESPES",
                             {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "PKEMPA", "VADEM", "PROC"},
                             {{pkemp + 100, 300, 10, d, 1, "EP", 300, money("0.00"), "P-300"}});
        payments.append({ordpg, pkemp + 100, sub, d, money("-0.25"), "1001", "77"});
    }
    liquidations << cancelledLiquidations;
    DemoData::insertLiquidations(fx.connection(), {"PKEMP", "NUMSUB", "NUMLIQ", "NUMSUBA", "DATAE", "VADEM"},
                                 liquidations);
    DemoData::insertRows(fx.connection(), "RATEIO_PAGAMENTO",
                         {"ORDPG", "PKEMP", "NUMSUB", "DTLAN", "VALOR", "CONTA", "CHEQN"}, payments);

    const QString file = generate(QStringLiteral("03"));
    for (size_t i = 0; i < std::size(dates); ++i) {
        SCOPED_TRACE(dates[i].toString(Qt::ISODate).toStdString());
        for (QChar kind : {QLatin1Char('2'), QLatin1Char('3'), QLatin1Char('4'), QLatin1Char('5'), QLatin1Char('6')})
            EXPECT_EQ(hasRecordOn(file, kind, dates[i]), inside[i]) << "record " << QString(kind).toStdString();
    }
}

TEST_F(Anexo14Boundary, MovementsOfOneCentavoAreWrittenAndOfZeroAreNot)
{
    commitment(400, QDate(2016, 1, 4), money("1000.00"));
    // Liquidation 1 of 0.01 on 2 May, liquidation 2 of 0.00 on 3 May; payments
    // of 0.01 on 4 May and of 0.00 on 5 May; commitment cancellations of
    // -0.01 on 6 May and of 0.00 on 7 May.
    DemoData::insertLiquidations(fx.connection(), {"PKEMP", "NUMSUB", "NUMLIQ", "DATAE", "VADEM"},
                                 {{400, 1, 1, QDate(2016, 5, 2), money("0.01")},
                                  {400, 2, 2, QDate(2016, 5, 3), money("0.00")}});
    DemoData::insertRows(fx.connection(), "RATEIO_PAGAMENTO",
                         {"ORDPG", "PKEMP", "NUMSUB", "DTLAN", "VALOR", "CONTA", "CHEQN"},
                         {{701, 400, 1, QDate(2016, 5, 4), money("0.01"), "1001", "1"},
                          {702, 400, 1, QDate(2016, 5, 5), money("0.00"), "1001", "2"}});
    commitment(401, QDate(2016, 5, 6), money("-0.01"), "AN", QVariant(), QVariant(), 400);
    commitment(402, QDate(2016, 5, 7), money("0.00"), "AN", QVariant(), QVariant(), 400);

    const QString file = generate(QStringLiteral("03"));
    EXPECT_TRUE(hasRecordOn(file, QLatin1Char('2'), QDate(2016, 5, 2)));
    EXPECT_FALSE(hasRecordOn(file, QLatin1Char('2'), QDate(2016, 5, 3)));
    EXPECT_TRUE(hasRecordOn(file, QLatin1Char('3'), QDate(2016, 5, 4)));
    EXPECT_FALSE(hasRecordOn(file, QLatin1Char('3'), QDate(2016, 5, 5)));
    EXPECT_TRUE(hasRecordOn(file, QLatin1Char('4'), QDate(2016, 5, 6)));
    EXPECT_FALSE(hasRecordOn(file, QLatin1Char('4'), QDate(2016, 5, 7)));
}

TEST_F(Anexo14Boundary, ReceiptIsRequiredAfterTheSeventhOfAugustBelowModality38)
{
    // The fourth bimester: July and August 2016; no receipt number anywhere.
    const struct {
        int pkemp;
        QDate made;
        const char* licit;
        const char* tpem;
        bool logged;
    } cases[] = {
        {501, QDate(2016, 8, 7), "PREGAO PRESENCIAL", "OR", false},  // the day itself
        {502, QDate(2016, 8, 8), "PREGAO PRESENCIAL", "OR", true},   // the day after
        {503, QDate(2016, 8, 8), "INEXIGIBILIDADE", "OR", true},     // 0037, the last code below 38
        {504, QDate(2016, 8, 8), "DISPENSA", "OR", true},            // 0036
        {505, QDate(2016, 8, 8), "", "OR", true},                    // 0000
        {506, QDate(2016, 8, 8), "CONVITE", "AD", false},            // 0039, an advance
        {507, QDate(2016, 8, 8), "OUTROS", "OR", false},             // 0042
        {508, QDate(2016, 8, 31), "CONVITE", "OR", true},            // the bimester's last day
    };
    for (const auto& c : cases)
        commitment(c.pkemp, c.made, money("10.00"), c.tpem, QString::fromLatin1(c.licit));

    const QString file = generate(QStringLiteral("04"));
    QHash<QString, QString> sequenceOf;
    for (const QString& l : records(file, QLatin1Char('1')))
        sequenceOf.insert(l.mid(51, 15).trimmed(), QString::number(l.right(10).toInt()));
    const QString log = read(QStringLiteral("log_erro_A14_201604.dat"));
    for (const auto& c : cases) {
        const QString number = QString::number(c.pkemp);
        ASSERT_TRUE(sequenceOf.contains(number)) << c.pkemp;
        const QString line = QStringLiteral("Registro:1 Sequência:%1 Erro:1 Descrição do Erro: Campo "
                                            "Vazio(Campo:Nº RECIBO ANEXO 38)")
                                 .arg(sequenceOf.value(number));
        EXPECT_EQ(log.contains(line), c.logged) << c.pkemp << " " << c.licit << "\n" << log.toStdString();
    }
}

namespace {

// The movement rows are read from the database in blocks of 256 rows: row
// counts on either side of a block's end, the payments of one commitment
// straddling it.
class Anexo14ReadAhead : public Anexo14Boundary, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(Anexo14ReadAhead, EveryLiquidationAndPaymentIsWrittenOnceInOrderAcrossTheBlocksOfRows)
{
    const int rows = GetParam();
    // Commitments of 100 liquidations each, every liquidation paid once.
    QList<QVariantList> liquidations, payments;
    for (int i = 0; i < rows; ++i) {
        const int pkemp = 1000 + i / 100;
        if (i % 100 == 0)
            commitment(pkemp, QDate(2016, 1, 4), money("100000.00"));
        liquidations.append({pkemp, i + 1, i + 1, QDate(2016, 5, 10), money("1.00")});
        payments.append({5000 + i, pkemp, i + 1, QDate(2016, 5, 20), money("1.00"), "1001",
                         QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0'))});
    }
    DemoData::insertLiquidations(fx.connection(), {"PKEMP", "NUMSUB", "NUMLIQ", "DATAE", "VADEM"}, liquidations);
    DemoData::insertRows(fx.connection(), "RATEIO_PAGAMENTO",
                         {"ORDPG", "PKEMP", "NUMSUB", "DTLAN", "VALOR", "CONTA", "CHEQN"}, payments);

    const QString file = generate(QStringLiteral("03"));
    const QStringList liquidated = records(file, QLatin1Char('2'));
    const QStringList paid = records(file, QLatin1Char('3'));
    ASSERT_EQ(liquidated.size(), rows);
    ASSERT_EQ(paid.size(), rows);
    for (int i = 0; i < rows; ++i) {
        // The liquidation's number: the 15 characters before its date.
        const QString& l = liquidated[i];
        EXPECT_EQ(l.mid(l.lastIndexOf(QStringLiteral("10/05/2016")) - 15, 15).trimmed(), QString::number(i + 1))
            << i << ": " << l.toStdString();
        const QString cheque = QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_TRUE(paid[i].contains(cheque)) << i << ": " << paid[i].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Anexo14ReadAhead, ::testing::Values(255, 256, 257, 513));

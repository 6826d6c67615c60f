/*
 * Checks the Anexo 14 generator end to end: it writes a fixed-width cp1252 text file
 * A14_2016<bimester>.TXT of CRLF lines and, when something is wrong, a log file
 * log_erro_A14_2016<bimester>.dat. The fixture seeds one small exercise. Each test changes a few
 * rows with SQL or inserts more, runs the generator through generate, and then picks records by
 * their first character, the record kind, and reads fields at fixed offsets. The golden test pins
 * the whole file and log, and the other fixture tests compare against those fields. The decision
 * tables at the end call the pure rule functions directly, with no database.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "platform/system/Clock.h"
#include "annex_text/GerarAnexo14.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"

#include <QRegularExpression>

using namespace qolt;
using namespace qolt::anexo14;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// A 44-character access key built from two literals. The golden test asserts its length, because
// the record "2" layout gives the key exactly 44 places.
const QString kChave = QStringLiteral("3516051122233300018155001000012345") + QStringLiteral("1000123458");

// A small exercise of entity 1 (and one commitment of entity 2) around the
// third bimester (May and June 2016):
//  100  made in May: tender with two events, unit with two officers (the first
//       with an invalid CPF), one liquidation with an electronic note, paid in
//       two instalments (the second by an order of account 3111 without cheque)
//       and the second instalment partly cancelled;
//  101  made in March (no record "1"), category carried over; liquidated in May
//       without note and part of that liquidation cancelled in June;
//  102  made in June with a category the court table lacks; partly cancelled;
//  104  entity 2, made in May; 105 made in July (never selected).
class Anexo14Test : public ::testing::Test {
protected:
    // Seeds the rows that the fixture's own comment describes. Every TEST_F starts from this
    // state, so a test's changes never reach another test.
    void SetUp() override
    {
        fb::Connection& c = fx.connection();
        // Two entities. Entity 1's second administrator, 111.444.777-35, is the CPF that the
        // golden file shows for commitment 101's liquidation, which has no named officer.
        DemoData::insertRows(c, "CADCLI", {"MEXER", "EMPRESA", "EST"}, {{"2016", 1, "QX"}});
        DemoData::insertRows(c, "TABEMPRESA", {"EMPRESA", "NOME", "CPF_ADMIN1", "CPF_ADMIN2"},
                             {{1, "PREFEITURA", "529.982.247-25", "111.444.777-35"},
                              {2, "CAMARA", "987.654.321-00", "987.654.321-00"}});
        DemoData::insertRows(c, "CADFUNDO", {"FUNDO", "NOMEFUNDO"}, {{"001", "FUNDO DE SAUDE"}});
        DemoData::insertRows(c, "FONGRUPO", {"FONGRUPO", "FONGRUPOVUK"}, {{"1", "1"}, {"2", "2"}});
        DemoData::insertRows(c, "FONCODIGO", {"FONCODIGO", "FONCODIGOVUK"}, {{"001", "001"}, {"002", "002"}});
        DemoData::insertRows(c, "TABFUNCAO", {"FUNCAO", "FUNCAO_VUK"}, {{"04", "04"}, {"01", "01"}});
        DemoData::insertRows(c, "TABSUBFUNCAO", {"SUBFUNCAO", "SUBFUNCAO_VUK"}, {{"122", "122"}, {"031", "031"}});
        // Only these two categories have court codes. Commitment 102's "9.9.99.99.99" is absent,
        // so its category field is left blank and an Erro:3 is logged.
        DemoData::insertRows(c, "TABCATEC", {"CATEC", "COD_VUK"},
                             {{"3.3.90.30.00", "3.3.90.30"}, {"3.3.90.39.00", "3.3.90.39"}});
        DemoData::insertRows(c, "DESDIS",
                             {"FICHA", "EMPRESA", "FUNDO", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV",
                              "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA"},
                             {{10, 1, "001", "02.001", "04", "122", "0001", "2001", "0", "1", "001", "N"},
                              {20, 2, QVariant(), "01.001", "01", "031", "0001", "2001", "0", "1", "001", "N"}});
        // Unit 02.001 has two officers, and the first one's CPF fails validation. That is why the
        // golden record "1" shows the second officer's CPF, 11144477735.
        DemoData::insertRows(c, "TABAUTORIZADOR", {"CODLO", "NOME", "CPF"},
                             {{"02.001", "FIRST", "123.456.789-00"}, {"02.001", "SECOND", "111.444.777-35"},
                              {"01.001", "COUNCIL", "987.654.321-00"}});
        // Period code 7 is referenced by liquidation 1 of commitment 100. Its CPF, 52998224725, is
        // the "named officer" in that liquidation's record "2".
        DemoData::insertRows(c, "ORDENPER", {"EMPRESA", "PERINICI", "CPF", "CODPER"},
                             {{1, QDate(2016, 1, 1), "529.982.247-25", 7}});
        DemoData::insertRows(c, "DESFOR", {"CODIF", "NOME", "INSMF", "CODTIP"},
                             {{1, "ALFA LTDA", "11.222.333/0001-81", "01"}});
        // Tender 5 has two events. The golden record "1" takes the earlier one, 01/04/2016, as the
        // tender date.
        DemoData::insertRows(c, "CADLIC", {"NUMLIC", "DATAE"}, {{5, QDate(2016, 4, 20)}, {5, QDate(2016, 4, 1)}});
        // Account 1001 has bank "000" and branch "12345-6", which the file writes as "999" and
        // "1234". Account 2002's balance code starts with 3111, so a cancellation on it is
        // referenced as year + "OB" + order.
        DemoData::insertRows(c, "DESCON", {"CONTA", "BANCO", "AGENCIA", "BALCO"},
                             {{"1001", "000", "12345-6", "1.1.1.1"}, {"2002", "104", "0456", "3111.01"}});
        DemoData::insertRows(c, "RECDIS", {"FICHA", "EMPRESA", "SUBTIPO_VUK"}, {{30, 1, "101"}});

        // Row 103 (kind AN, PKEMPA 102, -50.00) cancels part of commitment 102. Row 900 (kind EP,
        // zero value) is the commitment key that payment-cancellation rows point at.
        DemoData::insertRows(c, "DESPES",
                             {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "PKEMPA", "VADEM",
                              "CATEC", "CATEC_ANT", "PROC", "LICIT", "NUMLIC", "LICITACAO_VUK", "PRODU"},
                             {
                                 {100, 100, 10, QDate(2016, 5, 10), 1, "OR", QVariant(), money("1500.00"),
                                  "3.3.90.30.00", QVariant(), "P-100", "PREGAO PRESENCIAL", 5, "REC1",
                                  "  Compra de material"},
                                 {101, 101, 10, QDate(2016, 3, 3), 1, "ES", QVariant(), money("800.00"),
                                  QVariant(), "3.3.90.39.00", QVariant(), QVariant(), QVariant(), QVariant(),
                                  "Servicos"},
                                 {102, 102, 10, QDate(2016, 6, 8), 1, "GL", QVariant(), money("300.00"),
                                  "9.9.99.99.99", QVariant(), "P-102", "CONVITE 3/2016", QVariant(), "REC3",
                                  "Global"},
                                 {103, 103, 10, QDate(2016, 6, 20), 1, "AN", 102, money("-50.00"), QVariant(),
                                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "Reducao do objeto"},
                                 {104, 1, 20, QDate(2016, 5, 2), 1, "OR", QVariant(), money("99.00"),
                                  "3.3.90.30.00", QVariant(), "C-1", "DISPENSA", QVariant(), "REC9", "Camara"},
                                 {105, 105, 10, QDate(2016, 7, 1), 1, "OR", QVariant(), money("10.00"),
                                  "3.3.90.30.00", QVariant(), "P-105", "DISPENSA", QVariant(), "REC5", "Julho"},
                                 // The cancellation of part of a payment of 100.
                                 {900, 100, 10, QDate(2016, 6, 10), 1, "EP", 100, money("0.00"), QVariant(),
                                  QVariant(), "P-100", QVariant(), QVariant(), QVariant(), "Estorno"},
                             });
        // Commitment 101's second liquidation has NUMSUBA 1 and a negative value, so it cancels
        // part of the first. Its CRLF inside PRODU must vanish from record "5"
        // ("Devoluçãoparcial").
        DemoData::insertLiquidations(c,
                             {"PKEMP", "NUMSUB", "NUMLIQ", "NUMSUBA", "DATAE", "VADEM", "CODPER", "DOC", "PRODU"},
                             {{100, 1, 1, QVariant(), QDate(2016, 5, 12), money("1500.00"), 7, "NOTA FISCAL", "L1"},
                              {101, 1, 1, QVariant(), QDate(2016, 5, 15), money("800.00"), QVariant(),
                               "RECIBO DE PAGAMENTO", "L1"},
                              {101, 2, 2, 1, QDate(2016, 6, 2), money("-100.00"), QVariant(), "RECIBO",
                               "Devolução\r\nparcial"}});
        // Note "12.345" reaches record "2" as "000012345": the dot is dropped and the number is
        // zero-filled to nine places.
        DemoData::insertRows(c, "NOTA", {"PKEMP", "NUMSUB", "NOTA", "DTLAN", "VALOR", "SERIE", "NFE_CHAVE_ACESSO"},
                             {{100, 1, "12.345", QDate(2016, 5, 11), money("1500.00"), "1", kChave}});
        // Links liquidation 1 of commitment 100 to the two payment orders 501 and 502.
        DemoData::insertRows(c, "SUBORD", {"PKEMP", "NUMSUB", "ORDPG"}, {{100, 1, 501}, {100, 1, 502}});
        // Order 501 has cheque 777. Order 502 has no cheque, so the file gets "N_INFORMAD" and a
        // CHEQUE log line. The third row (key 900, -200.00) cancels part of order 502 and becomes
        // the record "6" of value 20000.
        DemoData::insertRows(c, "RATEIO_PAGAMENTO",
                             {"ORDPG", "PKEMP", "NUMSUB", "DTLAN", "VALOR", "CONTA", "CHEQN", "TIPODOCFINAN",
                              "FICHAREC"},
                             {{501, 100, 1, QDate(2016, 5, 20), money("1000.00"), "1001", "777", 3, QVariant()},
                              {502, 100, 1, QDate(2016, 6, 5), money("500.00"), "2002", QVariant(), QVariant(), 30},
                              {502, 900, 1, QDate(2016, 6, 10), money("-200.00"), "2002", QVariant(), QVariant(),
                               QVariant()}});
    }

    // Runs a raw statement with bound values on the fixture connection, so a test can change the
    // seeded data before generating.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        qolt::fixtures::execute(fx.connection(), sql, values);
    }

    // Runs the generator for one bimester with entity 1 as the default filter. It keeps the return
    // value in error2 and returns the decoded data file, or an empty string when no file was
    // written.
    QString generate(const QString& bim, const RunFilter& filter = RunFilter::entity(QStringLiteral("1")))
    {
        fb::FbBackend db(fx.connection());
        error2 = runGenerator(GerarAnexo14, db, panel, out.path(), bim, filter);
        EXPECT_FALSE(fx.connection().inTransaction()); // its own read transaction is ended
        return read(QStringLiteral("A14_2016") + bim + QStringLiteral(".TXT"));
    }

    // A missing or unreadable file reads as an empty string. A test expecting an empty log
    // therefore cannot tell "no file" from "empty file"; EmptyBimester checks QFile::exists
    // separately.
    QString read(const QString& name) const
    {
        QFile file(out.filePath(name));
        return file.open(QIODevice::ReadOnly) ? cp1252::decode(file.readAll()) : QString();
    }
    // The log name follows the data file's pattern with the prefix log_erro_ and the extension
    // .dat.
    QString logText(const QString& bim) const
    {
        return read(QStringLiteral("log_erro_A14_2016") + bim + QStringLiteral(".dat"));
    }
    // SkipEmptyParts drops the empty piece left by the file's final CRLF, so the size equals the
    // record count.
    static QStringList lines(const QString& file) { return file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }
    // Lines of one record kind.
    static QStringList records(const QString& file, QChar kind)
    {
        // Kinds are told apart by the record's first character only.
        QStringList out;
        for (const QString& l : lines(file))
            if (l.startsWith(kind))
                out << l;
        return out;
    }

    fixtures::FixtureDatabase fx;
    QTemporaryDir out;
    // The header's date "05/07/2016" and time "14:30:00" in the golden file are this clock's, so
    // the output does not depend on when the test runs.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    // Records the maximum and the number of steps the generator reports, and the golden test reads
    // both.
    RecordingPanel panel;
    // Stays -1 until generate runs. It was 1 in the golden run, which writes a log, and 0 in the
    // empty bimester, which writes none.
    int error2 = -1;
};

TEST_F(Anexo14Test, GoldenFileOfOneEntityWithItsLog)
{
    // Record "2" concatenates kChave into a fixed 44-character field, so a wrong length would
    // shift every later column.
    ASSERT_EQ(kChave.size(), 44);
    const QString file = generate(QStringLiteral("03"));
    // Every record except the header and the trailer carries year and bimester right after its
    // kind.
    const QString head = QStringLiteral("2016") + QStringLiteral("03");
    // The supplier's CNPJ with its punctuation removed, as 14 digits.
    const QString doc = QStringLiteral("11222333000181");

    const QStringList expected = {
        // Header: kind, name 10, year, bimester, type, date, time, organ 4, organ name 100,
        // blank, maker 100, 166 blanks, line number.
        QStringLiteral("0") + L(QStringLiteral("A14_201603"), 10) + head + QStringLiteral("O")
            + QStringLiteral("05/07/2016") + QStringLiteral("14:30:00") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(1)
            + L(QStringLiteral("DUNMARCH SOCIEDADE CIVIL LTDA - SOFTWARE"), 100) + B(166)
            + QStringLiteral("0000000001"),
        // Commitment 100: process 20, modality, receipt 10, tender date (its earliest event),
        // number 15, kind, date, value 14, person type, document 14, unit 11, function and
        // subfunction 5, programme 10, category 8, "1", source 10, CPF of the second officer
        // (the first one's is invalid), "001", description 254, 30 blanks, line number.
        QStringLiteral("1") + head + L(QStringLiteral("P-100"), 20) + QStringLiteral("0006") + L(QStringLiteral("REC1"), 10)
            + QStringLiteral("01/04/2016") + L(QStringLiteral("100"), 15) + QStringLiteral("O")
            + QStringLiteral("10/05/2016") + QStringLiteral("00000000150000") + QStringLiteral("1") + doc
            + L(QStringLiteral("02.001"), 11) + QStringLiteral("04122") + QStringLiteral("0000102001")
            + L(QStringLiteral("339030"), 8) + QStringLiteral("1") + QStringLiteral("0100100000")
            + QStringLiteral("11144477735") + QStringLiteral("001") + L(QStringLiteral("Compra de material"), 254)
            + B(30) + QStringLiteral("0000000002"),
        // Its liquidation: process, number, process, unit, type "0030" (series and a 44-digit
        // key), note 9, series 3, note date, key 44, note value, liquidation number 15, date,
        // value, person type, document, CPF of the named officer, 227 blanks.
        QStringLiteral("2") + head + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("100"), 15)
            + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("02.001"), 11) + QStringLiteral("0030")
            + QStringLiteral("000012345") + L(QStringLiteral("1"), 3) + QStringLiteral("11/05/2016") + kChave
            + QStringLiteral("00000000150000") + L(QStringLiteral("1"), 15) + QStringLiteral("12/05/2016")
            + QStringLiteral("00000000150000") + QStringLiteral("1") + doc + QStringLiteral("52998224725") + B(227)
            + QStringLiteral("0000000003"),
        // First instalment: liquidation 15, bank "000" written "999", branch cut to 4 in 6,
        // account 13, document type "001" (3), cheque 10, date, person type, document,
        // value, withholding "000" (no deduction), 284 blanks.
        QStringLiteral("3") + head + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("100"), 15)
            + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("02.001"), 11) + L(QStringLiteral("1"), 15)
            + QStringLiteral("999") + L(QStringLiteral("1234"), 6) + L(QStringLiteral("1001"), 13)
            + QStringLiteral("001") + L(QStringLiteral("777"), 10) + QStringLiteral("20/05/2016")
            + QStringLiteral("1") + doc + QStringLiteral("00000000100000") + QStringLiteral("000") + B(284)
            + QStringLiteral("0000000004"),
        // Second instalment: no cheque, type "003", the deduction's court subtype.
        QStringLiteral("3") + head + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("100"), 15)
            + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("02.001"), 11) + L(QStringLiteral("1"), 15)
            + QStringLiteral("104") + L(QStringLiteral("0456"), 6) + L(QStringLiteral("2002"), 13)
            + QStringLiteral("003") + QStringLiteral("N_INFORMAD") + QStringLiteral("05/06/2016")
            + QStringLiteral("1") + doc + QStringLiteral("00000000050000") + QStringLiteral("101") + B(284)
            + QStringLiteral("0000000005"),
        // Part of the second instalment cancelled: its own order on an account 3111, the
        // note of the liquidation it paid, value positive, 184 blanks (311 characters).
        QStringLiteral("6") + head + L(QStringLiteral("P-100"), 20) + L(QStringLiteral("100"), 12)
            + L(QStringLiteral("02.001"), 11) + L(QStringLiteral("2016OB502"), 30) + L(QStringLiteral("12.345"), 12)
            + B(1) + QStringLiteral("00000000020000") + QStringLiteral("10/06/2016") + B(184)
            + QStringLiteral("0000000006"),
        // Commitment 101 (made in March): its May liquidation only, receipt type "0038",
        // no note (zeros, liquidation date as note date), the second administrator's CPF.
        QStringLiteral("2") + head + L(QStringLiteral("101"), 20) + L(QStringLiteral("101"), 15)
            + L(QStringLiteral("101"), 20) + L(QStringLiteral("02.001"), 11) + QStringLiteral("0038")
            + QStringLiteral("000000000") + B(3) + QStringLiteral("15/05/2016") + QString(44, QLatin1Char('0'))
            + QStringLiteral("00000000000000") + L(QStringLiteral("1"), 15) + QStringLiteral("15/05/2016")
            + QStringLiteral("00000000080000") + QStringLiteral("1") + doc + QStringLiteral("11144477735") + B(227)
            + QStringLiteral("0000000007"),
        // Its liquidation cancellation: liquidation cancelled 15, this one 12, blank, value,
        // reason without its line break 50, date, 294 blanks.
        QStringLiteral("5") + head + L(QStringLiteral("101"), 20) + L(QStringLiteral("101"), 15)
            + L(QStringLiteral("02.001"), 11) + L(QStringLiteral("1"), 15) + L(QStringLiteral("2"), 12) + B(1)
            + QStringLiteral("00000000010000") + L(QStringLiteral("Devoluçãoparcial"), 50)
            + QStringLiteral("02/06/2016") + B(294) + QStringLiteral("0000000008"),
        // Commitment 102: "CONVITE" 0003, tender date = commitment date, category blank.
        QStringLiteral("1") + head + L(QStringLiteral("P-102"), 20) + QStringLiteral("0003") + L(QStringLiteral("REC3"), 10)
            + QStringLiteral("08/06/2016") + L(QStringLiteral("102"), 15) + QStringLiteral("G")
            + QStringLiteral("08/06/2016") + QStringLiteral("00000000030000") + QStringLiteral("1") + doc
            + L(QStringLiteral("02.001"), 11) + QStringLiteral("04122") + QStringLiteral("0000102001") + B(8)
            + QStringLiteral("1") + QStringLiteral("0100100000") + QStringLiteral("11144477735")
            + QStringLiteral("001") + L(QStringLiteral("Global"), 254) + B(30) + QStringLiteral("0000000009"),
        // Its cancellation: the cancelling row's number as process, the commitment's number
        // twice, value positive, reason 50, date, 309 blanks.
        QStringLiteral("4") + head + L(QStringLiteral("103"), 20) + L(QStringLiteral("102"), 15)
            + L(QStringLiteral("02.001"), 11) + L(QStringLiteral("102"), 12) + B(1) + QStringLiteral("00000000005000")
            + L(QStringLiteral("Reducao do objeto"), 50) + QStringLiteral("20/06/2016") + B(309)
            + QStringLiteral("0000000010"),
        // Trailer: 408 blanks and the number of lines.
        QStringLiteral("9") + B(408) + QStringLiteral("0000000011"),
    };
    // The expected lengths per kind: header 417, records 1 to 5 459, record 6 311, trailer 419.
    // Checking the expectation strings first separates a mistake in the test's own layout from a
    // mistake in the generator.
    const QList<int> lengths = {417, 459, 459, 459, 459, 311, 459, 459, 459, 459, 419};
    ASSERT_EQ(expected.size(), lengths.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), lengths[i]) << "expected line " << i + 1;

    // Split without dropping empty parts, so line positions match the generated file one to one.
    // The loop stops at the shorter list so that a short file does not index out of range.
    const QStringList got = file.split(QStringLiteral("\r\n"));
    for (int i = 0; i < expected.size() && i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    // Comparing the whole text also catches extra or missing lines and requires the final CRLF.
    EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // "Sequência" is the line number of the record concerned: 5 is order 502's record "3", which
    // has no cheque, and 9 is commitment 102's record "1". The "102" in the second message is
    // padded to 15 places.
    EXPECT_EQ(logText(QStringLiteral("03")),
              QStringLiteral("Registro:3 Sequência:5 Erro:1 Descrição do Erro: Campo Vazio(Campo:CHEQUE)\r\n"
                             "Registro:1 Sequência:9 Erro:3 Descrição do Erro: Registro não Encontrado"
                             "(Campo:CATEGORIA ECONÔMICA DO EMPENHO SEM CÓDIGO VUK: 102            )\r\n"));
    EXPECT_EQ(error2, 1);
    // The bar ends full: the header, the thousand steps of the key range, the trailer.
    EXPECT_EQ(panel.recordsMaximum, 1002);
    // The maximum is 1002: one step for the header, 1000 thousandths of the commitment key range,
    // and one for the trailer. Every step was taken.
    EXPECT_EQ(panel.records, 1002);
}

// The keys run from 100 to 900, so the bar position after a commitment is 1 + (key - 100 + 1) *
// 1000 / 801 in integer steps. For example, at(100) = 1 + 1000/801 = 2, at(102) = 1 + 3000/801 = 4
// and at(500) = 1 + 401000/801 = 501.
TEST_F(Anexo14Test, TheBarMovesWithTheCommitmentKeysAndEndsFull)
{
    // A commitment of entity 1 halfway up the keys (100 to 900): a bar moved
    // per selected commitment would stand at 5 of 5 here, not at half.
    exec(QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, CATEC, PRODU) "
                        "VALUES (500, 500, 10, ?, 1, 'OR', ?, '3.3.90.30.00', 'Meio')"),
         {QDate(2016, 5, 3), money("10.00")});
    // A progress sink that records the maximum and counts the steps. Each processEvents call
    // snapshots the position, so `seen` shows where the bar stood at every refresh.
    struct Bar : RunProgress {
        void setRecordsMaximum(int m) override { maximum = m; }
        void stepRecord() override { ++position; }
        void processEvents() override { seen << position; }
        int maximum = -1;
        int position = 0;
        QList<int> seen;
    } bar;
    fb::FbBackend db(fx.connection());
    runGenerator(GerarAnexo14, db, bar, out.path(), QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));
    // After the header, then after each selected commitment: the header's step
    // and the commitment's share of the keys in thousandths.
    const auto at = [](int key) { return 1 + (key - 100 + 1) * 1000 / (900 - 100 + 1); };
    // Commitment 101 counts as selected even without a record "1", because its liquidation is in
    // the bimester. Commitments 104 (entity 2) and 105 (July) are not visited.
    EXPECT_EQ(bar.seen, (QList<int>{1, at(100), at(101), at(102), at(500)}));
    EXPECT_EQ(bar.maximum, 1002);
    // The position ends equal to the maximum, so the remaining key range and the trailer are
    // stepped after the last commitment.
    EXPECT_EQ(bar.position, bar.maximum);
}

TEST_F(Anexo14Test, PaymentInTwoInstalmentsCancelledTwiceKeepsEachReference)
{
    // The first instalment is cancelled too, on its cheque account; the old
    // reference subselect over every payment of the commitment ended the run here.
    exec(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ORDPG, PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN) "
                        "VALUES (501, 900, 1, ?, ?, '1001', '777')"),
         {QDate(2016, 6, 11), money("-300.00")});
    // Record "6" layout: reference at offset 50 (30 places), value at 93 (14), date at 107 (10).
    const QStringList r6 = records(generate(QStringLiteral("03")), QLatin1Char('6'));
    ASSERT_EQ(r6.size(), 2);
    EXPECT_EQ(r6[0].mid(50, 30), L(QStringLiteral("2016OB502"), 30));
    EXPECT_EQ(r6[0].mid(93, 14), QStringLiteral("00000000020000"));
    // Order 501 is on account 1001, whose balance code does not start with 3111. Its reference is
    // therefore "CH" followed by the instalment's cheque, and -300.00 is written as a positive
    // 30000.
    EXPECT_EQ(r6[1].mid(50, 30), L(QStringLiteral("CH777"), 30));
    EXPECT_EQ(r6[1].mid(93, 14), QStringLiteral("00000000030000"));
    EXPECT_EQ(r6[1].mid(107, 10), QStringLiteral("11/06/2016"));
    // Cancellation rows produce records "6" only. The two records "3" are still the two original
    // instalments.
    EXPECT_EQ(records(read(QStringLiteral("A14_201603.TXT")), QLatin1Char('3')).size(), 2);
}

// Each lookup here now finds more than one candidate, and the record must still be written once
// with the value 150000, not a multiple of it.
TEST_F(Anexo14Test, LookupsMatchingSeveralRowsWriteTheCommitmentOnceWithItsAmount)
{
    // Both categories mapped, a commitment source beside the budget line's, a
    // third tender event and a further valid officer of the unit.
    exec(QStringLiteral("UPDATE DESPES SET CATEC_ANT = '3.3.90.39.00', FRG = '2', FRC = '002' WHERE PKEMP = 100"));
    // A third event earlier than the other two moves the tender date to 15/03/2016.
    DemoData::insertRows(fx.connection(), "CADLIC", {"NUMLIC", "DATAE"}, {{5, QDate(2016, 3, 15)}});
    // The new officer is valid too. The CPF written stays SECOND's, the first valid officer in row
    // order.
    DemoData::insertRows(fx.connection(), "TABAUTORIZADOR", {"CODLO", "NOME", "CPF"},
                         {{"02.001", "THIRD", "123.456.789-09"}});
    const QStringList r1 = records(generate(QStringLiteral("03")), QLatin1Char('1'));
    ASSERT_EQ(r1.size(), 2);
    const QString& e100 = r1[0];
    EXPECT_EQ(e100.mid(51, 15), L(QStringLiteral("100"), 15));
    EXPECT_EQ(e100.mid(77, 14), QStringLiteral("00000000150000"));
    EXPECT_EQ(e100.mid(41, 10), QStringLiteral("15/03/2016"));     // earliest tender event
    EXPECT_EQ(e100.mid(132, 8), L(QStringLiteral("339030"), 8));  // the current category first
    EXPECT_EQ(e100.mid(141, 10), QStringLiteral("0200200000"));  // the commitment's own source
    EXPECT_EQ(e100.mid(151, 11), QStringLiteral("11144477735")); // the first valid officer
}

// The source of funds (use, court group and court code joined, then "00000")
// in its ten places: a shorter one zero-filled on the left, one of ten as it
// is, a longer one by its last ten, logged. Everything else of the record
// stays as the golden file has it.
TEST_F(Anexo14Test, SourceOfFundsIsZeroFilledOnTheLeftInItsTenPlaces)
{
    // The first run gives the untouched records "1", which every case is compared against outside
    // the ten changed places.
    const QStringList golden = records(generate(QStringLiteral("03")), QLatin1Char('1'));
    ASSERT_EQ(golden.size(), 2);
    // Offset of the source field: after the category (8 places at 132) and the fixed "1" at 140.
    const int at = 141;  // after the category (8) and the fixed "1"
    ASSERT_EQ(golden[0].mid(at, 10), QStringLiteral("0100100000"));

    // Worked lengths: "1" + "" + "" + "00000" has 6 characters and is zero-filled to "0000100000".
    // "1" + "23" + "456" + "00000" = "12345600000" has 11 characters, so its last ten are written
    // and an Erro:4 is logged.
    const struct {
        const char* name;
        const char* uso;
        const char* grupo;
        const char* codigo;
        const char* field;
        const char* logged;  // the log line of each of the two commitments; nullptr: none names the source
    } cases[] = {
        {"no source: zeros, logged", "", "", "", "0000000000",
         "Erro:1 Descrição do Erro: Campo Vazio(Campo:FONTE DE RECURSO VUK NÃO INFORMADO )"},
        {"one place: six of ten", "1", "", "", "0000100000", nullptr},
        {"four places: nine of ten", "1", "2", "34", "0123400000", nullptr},
        {"five places: all ten", "1", "2", "345", "1234500000", nullptr},
        {"six places: eleven, the last ten", "1", "23", "456", "2345600000",
         "Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:FONTE 12345600000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three columns are overwritten in every case, so each case's result does not depend
        // on the cases before it.
        exec(QStringLiteral("UPDATE DESDIS SET FONINDUSO = ? WHERE FICHA = 10"), {QString::fromLatin1(c.uso)});
        exec(QStringLiteral("UPDATE FONGRUPO SET FONGRUPOVUK = ? WHERE FONGRUPO = '1'"), {QString::fromLatin1(c.grupo)});
        exec(QStringLiteral("UPDATE FONCODIGO SET FONCODIGOVUK = ? WHERE FONCODIGO = '001'"),
             {QString::fromLatin1(c.codigo)});
        const QStringList r1 = records(generate(QStringLiteral("03")), QLatin1Char('1'));
        ASSERT_EQ(r1.size(), golden.size());
        for (int i = 0; i < r1.size(); ++i)
            EXPECT_EQ(r1[i], golden[i].left(at) + QLatin1String(c.field) + golden[i].mid(at + 10)) << "commitment " << i;
        const QString log = logText(QStringLiteral("03"));
        if (c.logged) {
            for (const char* seq : {"Sequência:2 ", "Sequência:9 "})
                EXPECT_TRUE(log.contains(QStringLiteral("Registro:1 ") + QString::fromUtf8(seq)
                                         + QString::fromUtf8(c.logged) + QStringLiteral("\r\n")))
                    << seq << "\n" << log.toStdString();
        }
        // "(Campo:FONTE" matches both source messages, so cases without a log line must not
        // mention the source at all, and logged cases exactly once per commitment.
        EXPECT_EQ(log.count(QStringLiteral("(Campo:FONTE")), c.logged ? 2 : 0) << log.toStdString();
    }
}

TEST_F(Anexo14Test, CommitmentOfAnEarlierBimesterGivesItsRecordThereAndItsLiquidationNow)
{
    // In March/April only commitment 101, made on 3 March, is selected. It has no movements there.
    const QStringList second = lines(generate(QStringLiteral("02")));
    // March/April: the header, commitment 101's record "1" and the trailer.
    ASSERT_EQ(second.size(), 3);
    // With no PROC, the commitment number fills the 20-place process field. With no LICIT, the
    // modality is "0000".
    EXPECT_TRUE(second[1].startsWith(QStringLiteral("12016") + QStringLiteral("02") + L(QStringLiteral("101"), 20)
                                     + QStringLiteral("0000")));
    // Carried-over category, no process (number instead), no receipt in March.
    EXPECT_EQ(second[1].mid(132, 8), L(QStringLiteral("339039"), 8));
    // The kind at offset 66 is the first letter of TPEM "ES".
    EXPECT_EQ(second[1].mid(66, 1), QStringLiteral("E"));
    // Three lines, so the trailer's line number is 0000000003.
    EXPECT_EQ(second[2], QStringLiteral("9") + B(408) + QStringLiteral("0000000003"));

    // In the third bimester commitment 101's number (offset 27) appears on its May liquidation
    // (record "2") and the June cancellation of part of it (record "5"), but on no record "1".
    const QString third = generate(QStringLiteral("03"));
    QStringList of101;
    for (const QString& l : lines(third))
        if (l.mid(27, 15) == L(QStringLiteral("101"), 15) && !l.startsWith(QLatin1Char('4')))
            of101 << l.left(1);
    EXPECT_EQ(of101, (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
}

TEST_F(Anexo14Test, SelectionFollowsTheWholeFilter)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList commitments; // numbers of the "1" records
    };
    // Entity "0" selects every entity. Commitment 104 appears as "1" because its NEMPG, not PKEMP,
    // is the written number. Fund "001" selects through DESDIS.FUNDO. A fund code containing an
    // apostrophe selects nothing.
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")), {"100", "102"}},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {"1"}},
        {"consolidated", RunFilter::entity(QStringLiteral("0")), {"100", "102", "1"}},
        {"fund", RunFilter::fund(QStringLiteral("001")), {"100", "102"}},
        {"fund code with an apostrophe", RunFilter::fund(QStringLiteral("0'1")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const QString& l : records(generate(QStringLiteral("03"), c.filter), QLatin1Char('1')))
            got << l.mid(51, 15).trimmed();
        EXPECT_EQ(got, c.commitments);
    }
}

TEST_F(Anexo14Test, UnregisteredCodesAndSupplierKeepTheCommitmentAndAreLogged)
{
    // Codes that have no row in TABFUNCAO or TABSUBFUNCAO, so the court function and subfunction
    // cannot be found.
    exec(QStringLiteral("UPDATE DESDIS SET FUNCAO = '99', SUBFUNCAO = '999' WHERE FICHA = 10"));
    // Supplier 77 does not exist, so commitment 102 has no person type and no document.
    exec(QStringLiteral("UPDATE DESPES SET CODIF = 77 WHERE PKEMP = 102"));
    exec(QStringLiteral("UPDATE TABAUTORIZADOR SET CPF = NULL"));
    // With no officer CPF and no first administrator, the responsible CPF has no source at all.
    exec(QStringLiteral("UPDATE TABEMPRESA SET CPF_ADMIN1 = NULL"));
    const QString file = generate(QStringLiteral("03"));
    const QStringList r1 = records(file, QLatin1Char('1'));
    ASSERT_EQ(r1.size(), 2);
    // No responsible CPF and no person type: both fields blank, the record keeps its length.
    EXPECT_EQ(r1[1].size(), 459);
    // Offset 91 is the person type (1 place) and 92 the document (14). The missing supplier gives
    // a blank and 14 zeros.
    EXPECT_EQ(r1[1].mid(91, 15), QStringLiteral(" 00000000000000"));
    // Offset 151 is the responsible CPF, blank here. The "001" after it at 162 is unchanged.
    EXPECT_EQ(r1[1].mid(151, 11), B(11));
    EXPECT_EQ(r1[1].mid(162, 3), QStringLiteral("001"));
    // Offset 117 holds function and subfunction (5 places), blanks when neither is mapped.
    EXPECT_EQ(r1[0].mid(117, 5), B(5));
    const QString log = logText(QStringLiteral("03"));
    const QString cpf = QStringLiteral(
        "Campo Vazio(Campo:CPF Responsável pelos empenhos em VARODI/Cad. Aux./Aut. Desp./Unid. Orç. ou no "
        "KARU/Parâmetros / Entidade)");
    EXPECT_TRUE(log.contains(QStringLiteral("Registro:1 Sequência:2 Erro:1 Descrição do Erro: ") + cpf)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Registro:1 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio"
                                            "(Campo:FUNCIONAL PROGRAMÁTICA: \"FUNÇÃO\" DO VUK NÃO INFORMADA)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Registro:1 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio"
                                            "(Campo:FUNCIONAL PROGRAMÁTICA: \"SUBFUNÇÃO\" DO VUK NÃO INFORMADA)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Registro:1 Sequência:9 Erro:3 Descrição do Erro: Registro não "
                                            "Encontrado(Campo:FORNECEDOR DO EMPENHO: 102            )")));
    // The supplier's document is all zeros: no digit is missing, and no type to check it by.
    EXPECT_FALSE(log.contains(QStringLiteral("Sequência:9 Erro:1 Descrição do Erro: Campo Vazio(Campo:DOCUMENTO")));
}

// A control character inside the document must be dropped and not blanked. Blanking it would make
// the string 15 characters, and the cut to 14 would lose a digit.
TEST_F(Anexo14Test, ControlCharacterInsideTheSupplierDocumentKeepsEveryDigit)
{
    // Without the digits rule the character became a blank and the cut to 14
    // dropped the first digit ("1222333 000181"), and the CNPJ was called invalid.
    const QStringList docs = {QStringLiteral("11.222.333") + QChar(u'\x01') + QStringLiteral("/0001-81"),
                              QStringLiteral("555666") + QChar(u'\x01') + QStringLiteral("000144")};
    // The second supplier has type "03" and 12 digits, which are zero-filled on the left to 14.
    const QStringList written = {QStringLiteral("11222333000181"), QStringLiteral("00555666000144")};
    for (int i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(written[i].toStdString());
        // Updates every supplier. All commitments in the fixture use supplier 1 anyway.
        exec(QStringLiteral("UPDATE DESFOR SET INSMF = ?, CODTIP = ?"),
             {docs[i], i == 0 ? QStringLiteral("01") : QStringLiteral("03")});
        const QString file = generate(QStringLiteral("03"));
        const QStringList r1 = records(file, QLatin1Char('1'));
        ASSERT_EQ(r1.size(), 2);
        for (const QString& l : r1) {
            // Offset 92 in record "1" and 134 in record "3" both carry the supplier's document.
            EXPECT_EQ(l.mid(92, 14), written[i]);
            EXPECT_EQ(l.size(), 459);
        }
        for (const QString& l : records(file, QLatin1Char('3')))
            EXPECT_EQ(l.mid(134, 14), written[i]);
        const QString log = logText(QStringLiteral("03"));
        // Exactly two notes of the control character, and no CNPJ validation message: the cleaned
        // digits pass the check.
        EXPECT_EQ(log.count(QStringLiteral("(Campo:N_DOCUMENTO COM CARACTERE DE CONTROLE)")), 2) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral(" CNPJ Nº"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("N_DOCUMENTO 0"))) << log.toStdString();
    }
}

TEST_F(Anexo14Test, EmptyBimesterGivesHeaderAndTrailerWithoutLog)
{
    // With no commitments, the bimester has nothing to select.
    exec(QStringLiteral("DELETE FROM DESPES"));
    const QStringList l = lines(generate(QStringLiteral("01")));
    ASSERT_EQ(l.size(), 2);
    // Header and trailer only, so the trailer's line number is 2.
    EXPECT_EQ(l[1], QStringLiteral("9") + B(408) + QStringLiteral("0000000002"));
    // No error means no log file at all, not an empty one.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("log_erro_A14_201601.dat"))));
    EXPECT_EQ(error2, 0);
}

// Calls GerarAnexo14 directly with a RunContext over a transaction the caller has begun, instead
// of going through runGenerator.
TEST_F(Anexo14Test, RunsInsideTheCallersTransactionWithoutEndingIt)
{
    fb::FbBackend db(fx.connection());
    db.begin();
    AnnexFileWriter writer;
    writer.setOutputFolder(out.path());
    // Only year and bimester are set; the file name A14_2016 + "03" is built from them.
    RunFields f;
    f.ANO = QStringLiteral("2016");
    f.bim = QStringLiteral("03");
    RunContext ctx{db, writer, panel, f, RunFilter::entity(QStringLiteral("1")), {}, nullptr, nullptr, {}, {}};
    GerarAnexo14(ctx);
    // The generator must not commit or roll back a transaction it did not start.
    EXPECT_TRUE(fx.connection().inTransaction());
    db.rollback();
    // Rolling back the caller's transaction does not touch the written file: it still has the
    // golden file's 11 lines.
    EXPECT_EQ(lines(read(QStringLiteral("A14_201603.TXT"))).size(), 11);
}

TEST_F(Anexo14Test, CancelledInstalmentWithoutChequeGivesABlankReference)
{
    // The first instalment has no cheque; its cancellation row carries one of its own.
    exec(QStringLiteral("UPDATE RATEIO_PAGAMENTO SET CHEQN = NULL WHERE ORDPG = 501 AND PKEMP = 100"));
    exec(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ORDPG, PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN) "
                        "VALUES (501, 900, 1, ?, ?, '1001', '777')"),
         {QDate(2016, 6, 11), money("-300.00")});
    const QStringList r6 = records(generate(QStringLiteral("03")), QLatin1Char('6'));
    ASSERT_EQ(r6.size(), 2);
    EXPECT_EQ(r6[0].mid(50, 30), L(QStringLiteral("2016OB502"), 30));
    // Account 1001 gives a "CH" reference. With the cancelled instalment lacking a cheque, the
    // test expects 30 blanks rather than "CH777" taken from the cancelling row.
    EXPECT_EQ(r6[1].mid(50, 30), B(30));
    // The blank reference still fills its 30 places, so the record keeps its 311 characters.
    EXPECT_EQ(r6[1].size(), 311);
}

TEST_F(Anexo14Test, PaymentsOfACommitmentAreWrittenByDateThenOrderWhateverTheirEntryOrder)
{
    // Entered after the others: an earlier date, and on that date the higher order first.
    exec(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ORDPG, PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN) "
                        "VALUES (499, 100, 1, ?, ?, '1001', 'CQ499')"),
         {QDate(2016, 5, 15), money("10.00")});
    exec(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ORDPG, PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN) "
                        "VALUES (498, 100, 1, ?, ?, '1001', 'CQ498')"),
         {QDate(2016, 5, 15), money("20.00")});
    const QStringList r3 = records(generate(QStringLiteral("03")), QLatin1Char('3'));
    ASSERT_EQ(r3.size(), 4);
    // The expected order is by date, then by ascending order number: 498 before 499 on 15 May,
    // then 20 May, then 5 June. Insertion order plays no part.
    EXPECT_TRUE(r3[0].contains(QStringLiteral("CQ498"))) << r3[0].toStdString();
    EXPECT_TRUE(r3[1].contains(QStringLiteral("CQ499"))) << r3[1].toStdString();
    EXPECT_TRUE(r3[2].contains(QStringLiteral("20/05/2016"))) << r3[2].toStdString();
    EXPECT_TRUE(r3[3].contains(QStringLiteral("05/06/2016"))) << r3[3].toStdString();
}

TEST_F(Anexo14Test, PaymentRowsWithoutLiquidationOrDateAreLoggedNotDropped)
{
    // NUMSUB 9 names no liquidation of commitment 100, so the payment cannot be placed under one.
    exec(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN) "
                        "VALUES (71, 601, 100, 9, ?, ?, '1001', '1')"),
         {QDate(2016, 5, 25), money("10.00")});
    // A payment without a date cannot be placed in any bimester.
    exec(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN) "
                        "VALUES (72, 602, 100, 1, NULL, ?, '1001', '2')"),
         {money("20.00")});
    const QString file = generate(QStringLiteral("03"));
    // Neither extra row produces a record "3". Both appear only in the log.
    EXPECT_EQ(records(file, QLatin1Char('3')).size(), 2); // the two payments that can be placed
    const QString log = logText(QStringLiteral("03"));
    // Sequência:4 is the line of the last record "3" written before the row without a date.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Registro:3 Sequência:4 Erro:3 Descrição do Erro: Registro não Encontrado(Campo:PAGAMENTO SEM DATA: "
        "RATEIO_PAGAMENTO ID 72 ORDPG 602 EMPENHO 100 NUMSUB 1)\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Erro:3 Descrição do Erro: Registro não Encontrado(Campo:PAGAMENTO SEM LIQUIDAÇÃO: "
        "RATEIO_PAGAMENTO ID 71 ORDPG 601 EMPENHO 100 NUMSUB 9)\r\n")))
        << log.toStdString();
    // A row of another bimester is not this file's concern.
    EXPECT_FALSE(logText(QStringLiteral("03")).contains(QStringLiteral("ID 1 ")));
}

TEST_F(Anexo14Test, LiquidationCancellationWithoutItsLiquidationIsLoggedNotDropped)
{
    // The file before the orphan cancellations are added; the file afterwards must equal it line
    // for line.
    const QStringList before = lines(generate(QStringLiteral("03")));
    // Commitment 101's cancellation of a liquidation 9 that is not there, in the
    // bimester; one of the same kind in July is not this file's concern.
    DemoData::insertLiquidations(fx.connection(),
                                 {"PKEMP", "NUMSUB", "NUMLIQ", "NUMSUBA", "DATAE", "VADEM", "DOC", "PRODU"},
                                 {{101, 3, 3, 9, QDate(2016, 6, 3), money("-25.50"), "RECIBO", "Sem origem"},
                                  {101, 4, 4, 9, QDate(2016, 7, 3), money("-5.00"), "RECIBO", "Julho"}});
    const QString file = generate(QStringLiteral("03"));
    // The file is what it was: the cancellation writes no record of its own.
    EXPECT_EQ(lines(file), before);
    // The only record "5" is still commitment 101's cancellation of its liquidation 1.
    EXPECT_EQ(records(file, QLatin1Char('5')).size(), 1);
    const QString log = logText(QStringLiteral("03"));
    // Only the June row is logged; the July row lies outside the bimester.
    EXPECT_EQ(log.count(QStringLiteral("ANULAÇÃO DE LIQUIDAÇÃO SEM LIQUIDAÇÃO")), 1) << log.toStdString();
    // The message names the commitment, the sub-number, the missing liquidation, the date and the
    // value. The value is written positive with a decimal comma: -25.50 becomes "25,50".
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral(
        "Registro:5 Sequência:\\d+ Erro:3 Descrição do Erro: Registro não Encontrado\\(Campo:ANULAÇÃO DE "
        "LIQUIDAÇÃO SEM LIQUIDAÇÃO: EMPENHO 101 NUMSUB 3 NUMSUBA 9 DATA 03/06/2016 VALOR 25,50\\)\r\n"))))
        << log.toStdString();
}

TEST_F(Anexo14Test, ControlCharactersInEveryTextNeverSplitARecord)
{
    // Carriage return, line feed, form feed and NUL: each could break a CRLF line or a fixed width
    // if written as is.
    const QString dirty = QStringLiteral("X\r\nY\fZ") + QChar(u'\0') + QStringLiteral("W");
    // Both cancelling row 103 and the cancelled commitment 102 are made dirty, so records "4" are
    // exercised too.
    exec(QStringLiteral("UPDATE DESPES SET PROC = ?, LICITACAO_VUK = ?, PRODU = ? WHERE PKEMP IN (100, 101, 102, 103)"),
         {dirty, dirty, dirty});
    exec(QStringLiteral("UPDATE DESFOR SET INSMF = ?"), {QStringLiteral("112223\r\n\f") + QChar(u'\0') + "33000181"});
    // The CRLF replaces the key's characters 20 and 21, so the key stays 44 characters long.
    exec(QStringLiteral("UPDATE NOTA SET NOTA = ?, SERIE = ?, NFE_CHAVE_ACESSO = ?"),
         {QStringLiteral("12\f3"), QStringLiteral("1\f2"), kChave.left(20) + "\r\n" + kChave.mid(22)});
    exec(QStringLiteral("UPDATE RATEIO_PAGAMENTO SET CHEQN = ?"), {QStringLiteral("7\f7") + QChar(u'\0') + "7"});
    exec(QStringLiteral("UPDATE DESCON SET AGENCIA = ?"), {QStringLiteral("1\f23")});
    exec(QStringLiteral("UPDATE DESDIS SET CODLO = ?"), {QStringLiteral("02\r\n001")});

    const QString file = generate(QStringLiteral("03"));
    // Reads raw bytes rather than the decoded text split on CRLF, so a stray LF inside a record
    // shows up as an extra line.
    QFile raw(out.filePath(QStringLiteral("A14_201603.TXT")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const QHash<QChar, int> lengths = {{'0', 417}, {'1', 459}, {'2', 459}, {'3', 459},
                                       {'4', 459}, {'5', 459}, {'6', 311}, {'9', 419}};
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GT(lines.size(), 5);
    // The file ends with CRLF, so the split on LF leaves an empty last piece.
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        ASSERT_TRUE(line.endsWith('\r')) << "line " << i + 1;
        const QByteArray body = line.left(line.size() - 1);
        for (char c : body)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t') << "line " << i + 1;
        ASSERT_TRUE(lengths.contains(QChar(body.at(0)))) << body.constData();
        EXPECT_EQ(body.size(), lengths.value(QChar(body.at(0)))) << "line " << i + 1 << " kind " << body.at(0);
        // The last ten characters of every line are its own 1-based line number, zero-filled, so
        // no record was split or merged.
        EXPECT_EQ(body.right(10), QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')).toLatin1());
    }
    const QString log = logText(QStringLiteral("03"));
    // Each dirty field is reported by name with "COM CARACTERE DE CONTROLE".
    for (const char* field : {"PROCESSO COM", "ANEXO38 COM", "PRODU COM", "NOTA COM", "SERIE COM", "CHEQN COM",
                              "AGENCIA COM", "CLASS_INSTITUCIONAL COM", "PROC COM", "NFE COM", "N_DOCUMENTO COM"})
        EXPECT_TRUE(log.contains(QStringLiteral("(Campo:") + QLatin1String(field) + " CARACTERE DE CONTROLE)"))
            << field << "\n" << log.toStdString();
}

// ---------------------------------------------------------------------------
// Decision tables.

TEST(Anexo14Rules, ModalityCode)
{
    // Matching ignores case ("tomada de precos" gives 0002). Kind AD gives 0039 whatever the
    // tender, even with blanks around it. An empty or unknown tender gives 0000.
    const struct {
        const char* licit;
        const char* tpem;
        const char* code;
    } cases[] = {
        {"CONCORRENCIA PUBLICA", "OR", "0001"}, {"tomada de precos", "OR", "0002"},
        {"CONVITE", "OR", "0003"},              {"CONCURSO", "OR", "0004"},
        {"LEILAO", "OR", "0005"},               {"PREGAO PRESENCIAL", "OR", "0006"},
        {"PREGAO ELETRONICO", "OR", "0007"},    {"INEXIGIBILIDADE", "OR", "0037"},
        {"DISPENSA", "ES", "0036"},             {"OUTROS", "GL", "0042"},
        {"CONCORRENCIA COM DISPENSA", "OR", "0001"}, // the first word tested wins
        {"", "OR", "0000"},                     {"COMPRA DIRETA", "OR", "0000"},
        {"CONVITE", " AD ", "0039"},            {"", "AD", "0039"},
    };
    // Each case calls the function on its own; the results come from its arguments alone.
    for (const auto& c : cases)
        EXPECT_EQ(codigoModalidade(QString::fromLatin1(c.licit), QString::fromLatin1(c.tpem)),
                  QString::fromLatin1(c.code))
            << c.licit << " / " << c.tpem;
}

TEST(Anexo14Rules, FiscalDocumentOfALiquidation)
{
    // The same 44-character key as the golden file's note.
    const QString key = kChave;
    const struct {
        const char* name;
        QString nota, serie, nfeant, nfe, doc;
        QString tipo, numero, serieOut, chave;
    } cases[] = {
        {"series and key", "12.345", "1", "", key, "NOTA FISCAL", "0030", "12345", "1", key},
        {"series without key", "77", " A1 ", "", "", "NOTA FISCAL", "0001", "77", "A1", ""},
        {"key in the old column", "5", "", "NFe " + key, "", "NOTA FISCAL", "0030", "5", "", key},
        {"receipt wins over series and key", "9", "1", "", key, "RECIBO", "0038", "9", "1", key},
        {"ticket", "9", "", "", "", "BILHETE", "0011", "9", "", ""},
        {"payroll", "", "", "", "", "FOLHA", "0039", "", "", ""},
        {"allowance", "1", "", "", "", "DIÁRIA", "0041", "1", "", ""},
        {"no document kind", "1", "", "", "", "", "0041", "1", "", ""},
        {"no rule applies: blank type", "1", "", "", "", "NOTA FISCAL", "", "1", "", ""},
        {"long number keeps its last nine", "1234567890123", "", "", "", "XX", "", "567890123", "", ""},
        {"number with a dash", "12-4", "", "", "", "XX", "", "12-4", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentoFiscal d = documentoFiscal(c.nota, c.serie, c.nfeant, c.nfe, c.doc);
        EXPECT_EQ(d.tipo, c.tipo);
        EXPECT_EQ(d.nota, c.numero);
        EXPECT_EQ(d.serie, c.serieOut);
        EXPECT_EQ(d.chave, c.chave);
    }
    // A type never carries over from an earlier liquidation.
    documentoFiscal("1", "1", "", key, "RECIBO");
    EXPECT_EQ(documentoFiscal("1", "", "", "", "NOTA FISCAL").tipo, QString());
}

TEST(Anexo14Rules, PaymentFields)
{
    // Bank "000", even with blanks around it, becomes "999", and branch "12345-6" becomes "1234".
    // Financial document type 2 gives "002", 3 gives "001", and anything else or nothing gives
    // "003". A blank cheque becomes "N_INFORMAD" with chequeVazio set.
    const struct {
        const char* name;
        QString banco, agencia, conta;
        QVariant tipo;
        QString cheque;
        QString bancoOut, agenciaOut, contaOut, tipoOut, chequeOut;
        bool chequeVazio;
    } cases[] = {
        {"plain", "001", "1234", "5678-9", 2, "123", "001", "1234", "5678-9", "002", "123", false},
        {"bank 000", " 000 ", "12345-6", "1", 3, "9", "999", "1234", "1", "001", "9", false},
        {"other type", "104", "1", "1", 7, "9", "104", "1", "1", "003", "9", false},
        {"blank type and cheque", "104", "", "", QVariant(), " ", "104", "", "", "003", "N_INFORMAD", true},
        {"type as text", "104", "", "", "2", "ABCDEFGHIJKL", "104", "", "", "002", "ABCDEFGHIJKL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CamposPagamento p = camposPagamento(c.banco, c.agencia, c.conta, c.tipo, c.cheque);
        EXPECT_EQ(p.banco, c.bancoOut);
        EXPECT_EQ(p.agencia, c.agenciaOut);
        EXPECT_EQ(p.conta, c.contaOut);
        EXPECT_EQ(p.tipoDocumento, c.tipoOut);
        EXPECT_EQ(p.cheque, c.chequeOut);
        EXPECT_EQ(p.chequeVazio, c.chequeVazio);
    }
    // The account's balance code decides the reference: one starting with 3111 gives year + "OB" +
    // order ("2016OB502"), and any other gives "CH" + cheque ("CH9").
    EXPECT_EQ(referenciaPagamento("3111.01", 2016, "502", "9"), QStringLiteral("2016OB502"));
    EXPECT_EQ(referenciaPagamento("1.1.1", 2016, "502", "9"), QStringLiteral("CH9"));
}

TEST(Anexo14Rules, ResponsibleCpf)
{
    // For a commitment, the first officer with a valid CPF wins. If none is valid, the first
    // administrator's digits are used. An officer without any CPF also falls back to the
    // administrator, whose CPF is then not validated: "123.456.789-00" is returned as is.
    const struct {
        const char* name;
        QStringList officers;
        QString admin1;
        QString expected;
    } commitment[] = {
        {"officer", {"111.444.777-35"}, "529.982.247-25", "11144477735"},
        {"invalid officer: administrator", {"123.456.789-00"}, "529.982.247-25", "52998224725"},
        {"two officers, first invalid", {"123.456.789-00", "111.444.777-35"}, "", "11144477735"},
        {"two valid officers: the first", {"123.456.789-09", "111.444.777-35"}, "", "12345678909"},
        {"no officer", {}, "529.982.247-25", "52998224725"},
        {"officer without CPF, administrator not checked", {""}, "123.456.789-00", "12345678900"},
        {"nobody", {"123.456.789-00"}, "", ""},
    };
    for (const auto& c : commitment) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cpfResponsavelEmpenho(c.officers, c.admin1), c.expected);
    }
    // For a liquidation, the named officer's digits are used when there are any, otherwise the
    // second administrator's. "N/A" has no digits and so falls back.
    const struct {
        const char* name;
        QString officer, admin2, expected;
    } liquidation[] = {
        {"named officer", "529.982.247-25", "111.444.777-35", "52998224725"},
        {"no officer: second administrator", "", "111.444.777-35", "11144477735"},
        {"officer without digits", "N/A", "111.444.777-35", "11144477735"},
        {"nobody", "", "", ""},
    };
    for (const auto& c : liquidation) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cpfResponsavelLiquidacao(c.officer, c.admin2), c.expected);
    }
}

} // namespace

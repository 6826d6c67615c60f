#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarObras.h"
#include "annex_text/layout/ObrasLayout.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;

namespace {

class GerarObrasTest : public RunDbTest {
protected:
    // Writes the file of bimester `bim` with `filter` and returns its text.
    QString generate(const QString& bim, const RunFilter& filter)
    {
        error2 = runGenerator(GerarObras, *db, panel, outDir(), bim, filter, services());
        return readCp1252(outDir() + QStringLiteral("OBRAS.TXT"));
    }

    QString logText() const { return readCp1252(outDir() + QStringLiteral("log_erro_OBRAS.dat")); }

    static QStringList lines(const QString& file) { return file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    // The codes of the records of `kind`, in file order ("1" and "2" begin
    // with their own code: 6 and 4 digits; "3" and "4" with 4).
    static QList<int> codes(const QString& file, QChar kind)
    {
        const int width = kind == QLatin1Char('1') ? 6 : 4;
        QList<int> out;
        for (const QString& line : lines(file))
            if (line.at(0) == kind)
                out << line.mid(1, width).toInt();
        return out;
    }

    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
    int error2 = -1;
};

TEST_F(GerarObrasTest, RecordLengthsOfTheLayout)
{
    namespace lo = layout::obras;
    const struct {
        const layout::RecordLayout& record;
        int length;
    } cases[] = {
        {lo::header(), 160}, {lo::obra(), 694},    {lo::contrato(), 795},
        {lo::acompanhamento(), 530}, {lo::aditivo(), 562}, {lo::trailer(), 160},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.length(), c.length) << "record " << c.record.kind();
}

TEST_F(GerarObrasTest, GoldenFileOfOneEntity)
{
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));

    const QStringList expected = {
        // Header: "0OBRAS" and blanks, year, bimester, type, time, date, organ code,
        // organ name 100, 10 blanks, line number.
        QStringLiteral("0OBRAS     ") + QStringLiteral("2016") + QStringLiteral("03") + QStringLiteral("O")
            + QStringLiteral("14:30:00") + QStringLiteral("05/07/2016") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(10) + QStringLiteral("0000000001"),
        // Work: kind, code 6, description 150, objective 50, location 50, city 6,
        // three sources each with its value, budget, existing project 255, notes 100, 11 blanks.
        QStringLiteral("1") + QStringLiteral("000001") + L(QStringLiteral("PAVIMENTAÇÃO DA RUA DAS FLORES"), 150)
            + L(QStringLiteral("MELHORIA VIÁRIA"), 50) + L(QStringLiteral("RUA DAS FLORES, CENTRO"), 50)
            + QStringLiteral("003550") + QStringLiteral("100") + QStringLiteral("00000012000000")
            + QStringLiteral("102") + QStringLiteral("00000003000050") + QStringLiteral("000")
            + QStringLiteral("00000000000000") + QStringLiteral("00000015000050")
            + L(QStringLiteral("PROJETO BÁSICO 12/2015"), 255) + L(QStringLiteral("TRECHO D ESQUINA"), 100) + B(11),
        // Contract: kind, code 4, work 6, service 255, bidding process 10, contractor 50,
        // CNPJ 14, contract number 50, value, executed, to execute, start, end, ART 50,
        // ISS, CMA 10, INSS, inspector 255.
        QStringLiteral("2") + QStringLiteral("0001") + QStringLiteral("000001")
            + L(QStringLiteral("PAVIMENTAÇÃO ASFÁLTICA"), 255) + L(QStringLiteral("PL 15/2016"), 10)
            + L(QStringLiteral("CONSTRUTORA ALFA LTDA"), 50) + QStringLiteral("11222333000181")
            + L(QStringLiteral("CT 21/2016"), 50) + QStringLiteral("00000014800000")
            + QStringLiteral("00000004000000") + QStringLiteral("00000010800000") + QStringLiteral("10/05/2016")
            + QStringLiteral("20/12/2016") + L(QStringLiteral("ART 998877"), 50) + QStringLiteral("00000000296000")
            + L(QStringLiteral("CMA 01"), 10) + QStringLiteral("00000001628000")
            + L(QStringLiteral("ENG. PAULO SOUZA"), 255),
        // Follow-up: kind, code 4, contract 4, date, responsible 255, situation 1, justification 255.
        QStringLiteral("3") + QStringLiteral("0001") + QStringLiteral("0001") + QStringLiteral("20/05/2016")
            + L(QStringLiteral("ENG. PAULO SOUZA"), 255) + QStringLiteral("1")
            + L(QStringLiteral("INÍCIO DOS SERVIÇOS"), 255),
        // Addendum: kind, code 4, contract 4, number 10, date, term 100, added term 100,
        // value, added value, ART 50, reason 255.
        QStringLiteral("4") + QStringLiteral("0001") + QStringLiteral("0001") + L(QStringLiteral("01/2016"), 10)
            + QStringLiteral("10/06/2016") + L(QStringLiteral("225 DIAS"), 100) + L(QStringLiteral("60 DIAS"), 100)
            + QStringLiteral("00000014800000") + QStringLiteral("00000003700000") + L(QStringLiteral("ART 998877"), 50)
            + L(QStringLiteral("ACRÉSCIMO DE SERVIÇOS"), 255),
        // Trailer: kind, 149 blanks, the number of lines.
        QStringLiteral("9") + B(149) + QStringLiteral("0000000006"),
    };
    const QList<int> lengths = {160, 694, 795, 530, 562, 160};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), lengths[i]) << "expected line " << i + 1;

    EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QStringList got = file.split(QStringLiteral("\r\n"));
    for (int i = 0; i < expected.size() && i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_OBRAS.dat")));
    EXPECT_EQ(error2, 0);
    // Records progress: header, the four records and the trailer.
    EXPECT_EQ(panel.records, 6);
}

TEST_F(GerarObrasTest, SelectionByBimesterYearAndTheEntityOfTheWork)
{
    struct Case {
        const char* name;
        const char* bim;
        RunFilter filter;
        QList<int> obras, contratos, acompanhamentos, aditivos;
    };
    const Case cases[] = {
        // Works of May typed "5" and of June typed "06"; the work of May of the
        // year before, its event and its addendum are left out.
        {"consolidated", "03", RunFilter::entity(QStringLiteral("0")), {1, 2}, {1, 2}, {1, 2}, {1, 2}},
        {"entity 1", "03", RunFilter::entity(QStringLiteral("1")), {1}, {1}, {1}, {1}},
        // The contractor's entity is a name; the entity is the work's.
        {"entity 2", "03", RunFilter::entity(QStringLiteral("2")), {2}, {2}, {2}, {2}},
        {"entity without works", "03", RunFilter::entity(QStringLiteral("7")), {}, {}, {}, {}},
        // A run filtered by a fund keeps the entity of the run: only its works.
        {"fund of entity 1", "03", RunFilter::fund(QStringLiteral("001"), QStringLiteral("1")), {1}, {1}, {1}, {1}},
        {"fund of entity 2", "03", RunFilter::fund(QStringLiteral("001"), QStringLiteral("2")), {2}, {2}, {2}, {2}},
        {"fund of the consolidated municipality", "03", RunFilter::fund(QStringLiteral("001")), {1, 2}, {1, 2},
         {1, 2}, {1, 2}},
        // July and August: a work and a contract of its own month each.
        {"bimester 4", "04", RunFilter::entity(QStringLiteral("0")), {3}, {3}, {}, {}},
        // November and December.
        {"bimester 6", "06", RunFilter::entity(QStringLiteral("0")), {5}, {4}, {4}, {3}},
        {"January and February", "01", RunFilter::entity(QStringLiteral("0")), {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = generate(QString::fromLatin1(c.bim), c.filter);
        EXPECT_EQ(codes(file, QLatin1Char('1')), c.obras);
        EXPECT_EQ(codes(file, QLatin1Char('2')), c.contratos);
        EXPECT_EQ(codes(file, QLatin1Char('3')), c.acompanhamentos);
        EXPECT_EQ(codes(file, QLatin1Char('4')), c.aditivos);
        const QStringList all = lines(file);
        ASSERT_GE(all.size(), 2);
        EXPECT_EQ(all.last(), QStringLiteral("9") + B(149) + QStringLiteral("%1").arg(all.size(), 10, 10, QLatin1Char('0')));
    }
}

TEST_F(GerarObrasTest, EmptyOptionalNumbersGiveZerosAndOtherCharactersAreLogged)
{
    // Work 2 has no second nor third source; its contract no CNPJ.
    QStringList got = lines(generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("2"))));
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[1].mid(263, 51),
              QStringLiteral("100") + QStringLiteral("00000008000000") + QStringLiteral("000")
                  + QStringLiteral("00000000000000") + QStringLiteral("000") + QStringLiteral("00000000000000"));
    EXPECT_EQ(got[2].mid(326, 14), QStringLiteral("00000000000000"));
    EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_OBRAS.dat")));

    // Typed with other characters: the digits stay, the value is logged, the
    // file goes on to its trailer. A longer code is written whole.
    exec(QStringLiteral("UPDATE VUKQX_OBRA SET FONTE2 = ?, FONTE3 = ?, CODCIDADE = ? WHERE CODIGO = 2"),
         {QStringLiteral("1-2"), QStringLiteral(" 07"), QStringLiteral("0035 5")});
    exec(QStringLiteral("UPDATE VUKQX_CONTOBRA SET CNPJ = ? WHERE CODIGO = 2"), {QStringLiteral("11222333/00018")});
    got = lines(generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("2"))));
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[1].size(), 694);
    EXPECT_EQ(got[1].mid(257, 6), QStringLiteral("000355"));
    EXPECT_EQ(got[1].mid(280, 3), QStringLiteral("012"));
    EXPECT_EQ(got[1].mid(297, 3), QStringLiteral("007"));
    EXPECT_EQ(got[2].mid(326, 14), QStringLiteral("01122233300018"));
    EXPECT_EQ(got[5], QStringLiteral("9") + B(149) + QStringLiteral("0000000006"));
    EXPECT_EQ(logText(),
              QStringLiteral("Registro:1 Sequência:2 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:IDCIDADE 0035 5)\r\n"
                             "Registro:1 Sequência:2 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:FONTE2 1-2)\r\n"
                             "Registro:2 Sequência:3 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:CNPJ 11222333/00018)\r\n"));
    EXPECT_EQ(error2, 1);
}

TEST_F(GerarObrasTest, AmountsKeepElevenSignificantDigits)
{
    // The amount formatter of the file keeps at most eleven significant digits:
    // with eleven integer digits the cents are written as zeros.
    exec(QStringLiteral("UPDATE VUKQX_OBRA SET VLRORCAMENTO = ?, VLR_FONTE1 = ? WHERE CODIGO = 2"),
         {fixtures::money("12345678901.23"), fixtures::money("1234567890.15")});
    exec(QStringLiteral("UPDATE VUKQX_CONTOBRA SET VALORCONTRATO = ? WHERE CODIGO = 2"),
         {fixtures::money("98765432109.99")});
    const QStringList got = lines(generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("2"))));
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[1].mid(314, 14), QStringLiteral("01234567890100"));
    EXPECT_EQ(got[1].mid(266, 14), QStringLiteral("00123456789020"));
    EXPECT_EQ(got[2].mid(390, 14), QStringLiteral("09876543211000"));
    EXPECT_EQ(got[1].size(), 694);
}

TEST_F(GerarObrasTest, NumberFieldsAsWholeNumbers)
{
    // The works file's numbers are the record writer's whole numbers: the
    // digits zero-filled to the width, leading zeros beyond it dropped, and
    // any other character than a digit (a control character among them) reported.
    const layout::FieldSpec spec = layout::number("N", 3);
    const struct {
        const char* value;
        const char* written;
        bool clean;
    } cases[] = {
        {"", "000", true},       {"  ", "000", true},      {"007", "007", true},   {"000", "000", true},
        {"1-2", "012", false},   {"AB", "000", false},     {"12 3", "123", false}, {"\t45\r\n", "045", true},
        {"0001234", "1234", true}, {"1\x01" "2", "012", false},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        EXPECT_EQ(layout::formatField(spec, value), QString::fromLatin1(c.written)) << c.value;
        bool control = false;
        layout::formatField(spec, value, &control);
        EXPECT_EQ(control, value.contains(QChar(u'\x01'))) << c.value;
    }
}

TEST_F(GerarObrasTest, ControlCharactersNeverSplitARecord)
{
    const QString dirty = QStringLiteral("A\r\nB\fC");
    exec(QStringLiteral("UPDATE VUKQX_OBRA SET DESCRICAO = ?, OBS = ?"), {dirty, dirty});
    exec(QStringLiteral("UPDATE VUKQX_CONTOBRA SET SERVICO = ?, EMPRESA = ?"), {dirty, dirty});
    exec(QStringLiteral("UPDATE VUKQX_ACOMPOBRA SET JUSTIFICATIVA = ?"), {dirty});
    exec(QStringLiteral("UPDATE VUKQX_ADITOBRA SET MOTIVO = ?"), {dirty});
    generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("0")));
    QFile raw(outDir() + QStringLiteral("OBRAS.TXT"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QList<QByteArray> got = raw.readAll().split('\n');
    const QHash<char, int> lengths = {{'0', 160}, {'1', 694}, {'2', 795}, {'3', 530}, {'4', 562}, {'9', 160}};
    ASSERT_EQ(got.size(), 11); // ten lines and nothing after the last line end
    for (int i = 0; i + 1 < got.size(); ++i) {
        ASSERT_TRUE(got[i].endsWith('\r')) << "line " << i + 1;
        const QByteArray body = got[i].chopped(1);
        EXPECT_EQ(body.size(), lengths.value(body.at(0))) << "line " << i + 1;
    }
}

} // namespace

#include "PersonsFilesFixture.h"

#include "annex_text/GerarAnexo21.h"
#include "annex_text/TextFormatters.h"
#include "fixtures/RecordingBackend.h"

#include <QSet>

using namespace qolt;
using namespace annex_test;

namespace {

const QString kZeros14 = QStringLiteral("00000000000000");

class Anexo21Test : public PersonsFilesTest {
protected:
    Anexo21Test() : PersonsFilesTest(GerarAnexo21, "A21") {}

    // Agreement record: kind, year, bimester, process 10, receiver's document 14,
    // receiver 50, object 150, source 38, value 14, 30 blanks, 14 zeros, 30 blanks,
    // 14 zeros, four dates, 9 blanks, link 5, line number.
    static QString convenio(const QString& proc, const QString& doc, const QString& numero, const QString& objeto,
                            const QString& fonte, const QString& valor, const QString& datas, const QString& link,
                            int line)
    {
        return QStringLiteral("1") + QStringLiteral("2016") + QStringLiteral("03") + L(proc, 10) + L(doc, 14)
            + L(numero, 50) + L(objeto, 150) + L(fonte, 38) + valor + B(30) + kZeros14 + B(30) + kZeros14 + datas
            + B(9) + link + NumeroLinha(line);
    }

    // Link (last 5 characters before the line number) and process of each line of kind `kind`.
    static QStringList links(const QString& file, QChar kind)
    {
        QStringList out;
        for (const QString& l : records(file, kind))
            out << l.mid(7, 10).trimmed() + QLatin1Char('=') + l.mid(l.size() - 15, 5);
        return out;
    }
};

TEST_F(Anexo21Test, GoldenFileOfOneEntityWithItsLog)
{
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));

    const QString cv1 = QStringLiteral("CV 01/2016");
    const QString contaCv1 = QStringLiteral("BB 1234-5 CC 10.001-2");
    const QString balco = QStringLiteral("00000111110601"); // "1.1.1.1.1.06.01" without points
    const QStringList expected = {
        // Header: kind, name, year, bimester, type, time, date, organ code (as stored),
        // organ name 100, 100 blanks, line number.
        QStringLiteral("0") + QStringLiteral("A21_201603") + QStringLiteral("2016") + QStringLiteral("03")
            + QStringLiteral("O") + QStringLiteral("14:30:00") + QStringLiteral("05/07/2016") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(100) + QStringLiteral("0000000001"),
        // One process with two sources of funds: two records with consecutive links.
        convenio(cv1, QStringLiteral("04252011000110"), QStringLiteral("CONV 001/2016"),
                 QStringLiteral("TRANSPORTE ESCOLAR RURAL"), QStringLiteral("000"), QStringLiteral("00000000500000"),
                 QStringLiteral("10/05/201631/12/201610/05/201612/05/2016"), QStringLiteral("00001"), 2),
        convenio(cv1, QStringLiteral("04252011000110"), QStringLiteral("CONV 001/2016"),
                 QStringLiteral("TRANSPORTE ESCOLAR RURAL"), QStringLiteral("100"), QStringLiteral("00000005000000"),
                 QStringLiteral("10/05/201631/12/201610/05/201612/05/2016"), QStringLiteral("00002"), 3),
        // A masked CPF receiver; no end of validity (the date of the value zero) and no
        // publication date (the signature date stands for it).
        convenio(QStringLiteral("CV 02/2016"), QStringLiteral("52998224725"), QStringLiteral("CONV 002/2016"),
                 QStringLiteral("MERENDA ESCOLAR"), QStringLiteral("000"), QStringLiteral("00000000123450"),
                 QStringLiteral("03/06/201630/12/189903/06/201603/06/2016"), QStringLiteral("00003"), 4),
        // Transfers: kind, year, bimester, process 10, blank, account 51, delivery date, value,
        // ledger account 14, executed value, date of the balance, rendering date, 9 blanks,
        // link, line number. Both transfers of CV 01 take its first record's link.
        QStringLiteral("2") + QStringLiteral("2016") + QStringLiteral("03") + L(cv1, 10) + B(1) + L(contaCv1, 51)
            + QStringLiteral("31/12/2016") + QStringLiteral("00000000500000") + balco + kZeros14
            + QStringLiteral("16/05/2016") + QStringLiteral("30/12/1899") + B(9) + QStringLiteral("00001")
            + QStringLiteral("0000000005"),
        // The executed value and the rendering are the earliest settlement's (30 June, not 10 July).
        QStringLiteral("2") + QStringLiteral("2016") + QStringLiteral("03") + L(cv1, 10) + B(1) + L(contaCv1, 51)
            + QStringLiteral("31/12/2016") + QStringLiteral("00000005000000") + balco
            + QStringLiteral("00000003000000") + QStringLiteral("15/05/2016") + QStringLiteral("30/06/2016") + B(9)
            + QStringLiteral("00001") + QStringLiteral("0000000006"),
        // No delivery date (a text date: blank), no ledger account, no settlement.
        QStringLiteral("2") + QStringLiteral("2016") + QStringLiteral("03") + L(QStringLiteral("CV 02/2016"), 10) + B(1)
            + L(QStringLiteral("CEF 0456 CC 77-0"), 51) + B(10) + QStringLiteral("00000000123450") + kZeros14
            + kZeros14 + QStringLiteral("05/06/2016") + QStringLiteral("30/12/1899") + B(9) + QStringLiteral("00003")
            + QStringLiteral("0000000007"),
        // Addenda of the contract paid under CV 01, each once although two commitments
        // reference it: kind, year, bimester, process 10, 2 blanks, term 20, description 150,
        // value, the contract's four dates, 7 blanks, link, line number.
        QStringLiteral("3") + QStringLiteral("2016") + QStringLiteral("03") + L(cv1, 10) + B(2)
            + L(QStringLiteral("1º TERMO"), 20) + L(QStringLiteral("PRORROGACAO DE PRAZO"), 150) + kZeros14
            + QStringLiteral("02/05/201631/12/201602/05/201605/05/2016") + B(7) + QStringLiteral("00001")
            + QStringLiteral("0000000008"),
        QStringLiteral("3") + QStringLiteral("2016") + QStringLiteral("03") + L(cv1, 10) + B(2)
            + L(QStringLiteral("2º TERMO"), 20) + L(QStringLiteral("ACRESCIMO DE 25% NO VALOR DO CONTRATO"), 150)
            + QStringLiteral("00000003750000") + QStringLiteral("02/05/201631/12/201602/05/201605/05/2016") + B(7)
            + QStringLiteral("00001") + QStringLiteral("0000000009"),
        // Trailer: kind, 239 blanks, line number.
        QStringLiteral("9") + B(239) + QStringLiteral("0000000010"),
    };
    const QList<int> lengths = {250, 435, 435, 435, 165, 165, 165, 265, 265, 250};
    expectFile(file, expected, lengths);

    // CV 03's commitment has no registered supplier (999), so it has no record "1":
    // the agreement is logged with that reason, and so are its transfer and its
    // contract's addendum, which are left out with it.
    const QString foraDoArquivo = QStringLiteral(" FORA DO ARQUIVO: FORNECEDOR DO EMPENHO NÃO CADASTRADO");
    EXPECT_EQ(logText(),
              logLine(1, 5, 3, QStringLiteral("CONVÊNIO DO PROCESSO CV 03/2016 - FORNECEDOR 999 DO EMPENHO NÃO CADASTRADO"))
                  + logLine(2, 8, 3,
                            QStringLiteral("REPASSE DA CONTA  DE 31/12/2016 (EMPENHO DE 07/06/2016) DO CONVÊNIO DO "
                                           "PROCESSO CV 03/2016")
                                + foraDoArquivo)
                  + logLine(3, 10, 3,
                            QStringLiteral("ADITIVO 1º TERMO DO CONTRATO 003/2016 DO CONVÊNIO DO PROCESSO CV 03/2016")
                                + foraDoArquivo));
    EXPECT_EQ(error2, 1);
}

TEST_F(Anexo21Test, TransfersLeftOutWithTheirAgreementAreEachNamed)
{
    // A second commitment of CV 03 (no registered supplier either), on another
    // day, makes a second transfer row: each line names its own transfer, at
    // the line number the next record written receives.
    exec(QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, CONVENIO, CONTRATO) "
                        "VALUES (526, 326, 4, '2016-06-09', 999, 'OR', 50, 14, '003/2016')"));
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));
    EXPECT_EQ(records(file, QLatin1Char('2')).size(), 3);
    const QString foraDoArquivo = QStringLiteral(" DO CONVÊNIO DO PROCESSO CV 03/2016 FORA DO ARQUIVO: FORNECEDOR DO "
                                                 "EMPENHO NÃO CADASTRADO");
    const QString log = logText();
    EXPECT_TRUE(log.contains(logLine(2, 8, 3, QStringLiteral("REPASSE DA CONTA  DE 31/12/2016 (EMPENHO DE 07/06/2016)")
                                                 + foraDoArquivo)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(logLine(2, 8, 3, QStringLiteral("REPASSE DA CONTA  DE 31/12/2016 (EMPENHO DE 09/06/2016)")
                                                 + foraDoArquivo)))
        << log.toStdString();
    // One line per row left out: no two lines alike.
    const QStringList lines = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

TEST_F(Anexo21Test, EveryAgreementIsInTheFileOrInItsLog)
{
    struct Case {
        const char* name;
        const char* change;
        const char* undo;
        QStringList r1;
        QString log;
    };
    const QString cv1 = QStringLiteral("CV 01/2016");
    const QString cv2 = QStringLiteral("CV 02/2016");
    const QString semFornecedor = QStringLiteral(" - FORNECEDOR 999 DO EMPENHO NÃO CADASTRADO");
    const Case cases[] = {
        // CV 02 keeps a commitment with its supplier: written, nothing logged for it.
        {"one of two commitments without supplier",
         "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, CONVENIO) "
         "VALUES (527, 327, 4, '2016-06-06', 999, 'OR', 10, 12)",
         "DELETE FROM DESPES WHERE PKEMP = 527", {cv1 + "=00001", cv1 + "=00002", cv2 + "=00003"}, QString()},
        // CV 01's second source (agreement row 11) has only a commitment without supplier.
        {"every commitment of an agreement without supplier", "UPDATE DESPES SET CODIF = 999 WHERE PKEMP = 522",
         "UPDATE DESPES SET CODIF = 203 WHERE PKEMP = 522", {cv1 + "=00001", cv2 + "=00002"},
         logLine(1, 2, 3, QStringLiteral("CONVÊNIO DO PROCESSO CV 01/2016") + semFornecedor)},
        {"no source of funds", "UPDATE CADCONV SET FONCODIGO = NULL WHERE CONVENIO = 12",
         "UPDATE CADCONV SET FONCODIGO = '000' WHERE CONVENIO = 12", {cv1 + "=00001", cv1 + "=00002", cv2 + "=00003"},
         logLine(1, 4, 1, QStringLiteral("FONTE DE RECURSO DO CONVÊNIO DO PROCESSO CV 02/2016"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromLatin1(c.change));
        const QString file = generate(RunFilter::entity(QStringLiteral("1")));
        exec(QString::fromLatin1(c.undo));
        EXPECT_EQ(links(file, QLatin1Char('1')), c.r1);
        // The log begins with the lines of the change; CV 03 follows as in every run.
        const QString log = logText();
        const QString cv3 = logLine(1, int(c.r1.size()) + 2, 3, QStringLiteral("CONVÊNIO DO PROCESSO CV 03/2016") + semFornecedor);
        EXPECT_TRUE(log.startsWith(c.log + cv3)) << log.toStdString();
        // Every agreement of entity 1 dated in the bimester is in the file or in the log.
        for (const QString& processo : {cv1, cv2, QStringLiteral("CV 03/2016")})
            EXPECT_TRUE(file.contains(processo) || log.contains(QStringLiteral("PROCESSO ") + processo))
                << processo.toStdString();
    }
}

TEST_F(Anexo21Test, EntityFilterAppliesToTransfersAndAddenda)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList r1, r2, r3;
        bool logged;
    };
    const QString cv1 = QStringLiteral("CV 01/2016");
    const QString cv2 = QStringLiteral("CV 02/2016");
    const QString cvc = QStringLiteral("CV C1/2016");
    const Case cases[] = {
        {"entity 1",
         RunFilter::entity(QStringLiteral("1")),
         {cv1 + "=00001", cv1 + "=00002", cv2 + "=00003"},
         {cv1 + "=00001", cv1 + "=00001", cv2 + "=00003"},
         {cv1 + "=00001", cv1 + "=00001"},
         true},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {cvc + "=00001"}, {cvc + "=00001"}, {cvc + "=00001"},
         false},
        {"consolidated",
         RunFilter::entity(QStringLiteral("0")),
         {cv1 + "=00001", cv1 + "=00002", cv2 + "=00003", cvc + "=00004"},
         {cv1 + "=00001", cv1 + "=00001", cv2 + "=00003", cvc + "=00004"},
         {cv1 + "=00001", cv1 + "=00001", cvc + "=00004"},
         true},
        // A fund run writes the agreements of the entity chosen in the list.
        {"fund of entity 2", RunFilter::fund(QStringLiteral("001"), QStringLiteral("2")), {cvc + "=00001"},
         {cvc + "=00001"}, {cvc + "=00001"}, false},
        {"fund of entity 1",
         RunFilter::fund(QStringLiteral("001"), QStringLiteral("1")),
         {cv1 + "=00001", cv1 + "=00002", cv2 + "=00003"},
         {cv1 + "=00001", cv1 + "=00001", cv2 + "=00003"},
         {cv1 + "=00001", cv1 + "=00001"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = generate(c.filter);
        EXPECT_EQ(links(file, QLatin1Char('1')), c.r1);
        EXPECT_EQ(links(file, QLatin1Char('2')), c.r2);
        EXPECT_EQ(links(file, QLatin1Char('3')), c.r3);
        EXPECT_EQ(QFile::exists(outDir() + QStringLiteral("log_erro_A21_201603.dat")), c.logged);
    }
}

TEST_F(Anexo21Test, LongProcessNumberIsCutInTheRecordsAndTheMap)
{
    exec(QStringLiteral("UPDATE CADCONV SET PROCESSO = 'CV 02/2016-ANEXO' WHERE CONVENIO = 12"));
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));
    EXPECT_EQ(links(file, QLatin1Char('1')).last(), QStringLiteral("CV 02/2016=00003"));
    EXPECT_EQ(links(file, QLatin1Char('2')).last(), QStringLiteral("CV 02/2016=00003"));
    for (const QString& l : lines(file))
        EXPECT_TRUE(l.size() == 250 || l.size() == 435 || l.size() == 165 || l.size() == 265) << l.size();
    // Each cut is logged with the value as it stood.
    EXPECT_TRUE(logText().contains(QStringLiteral("NumeroProcesso CV 02/2016-ANEXO")));
}

TEST_F(Anexo21Test, AgreementRegisteredTwiceIsWrittenTwice)
{
    // A second register row equal to CV 02's in everything but its key, with its
    // own commitment: neither row disappears; the transfers link to the first.
    exec(QStringLiteral("INSERT INTO CADCONV (CONVENIO, EMPRESA, NUMERO, PROCESSO, ESPECIF, FONCODIGO, VALOR, DATA, "
                        "DTVENC, DTPUB, CONTA, BALCO) SELECT 15, EMPRESA, NUMERO, PROCESSO, ESPECIF, FONCODIGO, VALOR, "
                        "DATA, DTVENC, DTPUB, CONTA, BALCO FROM CADCONV WHERE CONVENIO = 12"));
    exec(QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, CODIF, TPEM, VADEM, CONVENIO, "
                        "CONTRATO) SELECT 526, 326, FICHA, DATAE, CODIF, TPEM, VADEM, 15, CONTRATO "
                        "FROM DESPES WHERE PKEMP = 523"));
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));
    EXPECT_EQ(links(file, QLatin1Char('1')),
              (QStringList{"CV 01/2016=00001", "CV 01/2016=00002", "CV 02/2016=00003", "CV 02/2016=00004"}));
    EXPECT_EQ(links(file, QLatin1Char('2')),
              (QStringList{"CV 01/2016=00001", "CV 01/2016=00001", "CV 02/2016=00003", "CV 02/2016=00003"}));
}

TEST_F(Anexo21Test, PublicationDateAndAmounts)
{
    // A publication date is written as it is; an amount keeps eleven significant
    // digits: with eleven integer digits its cents are written as zeros.
    exec(QStringLiteral("UPDATE CADCONV SET DTPUB = ?, VALOR = ? WHERE CONVENIO = 12"),
         {QDate(2016, 6, 9), fixtures::money("98765432101.25")});
    const QStringList r1 = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1'));
    ASSERT_EQ(r1.size(), 3);
    EXPECT_EQ(r1[2].mid(269, 14), QStringLiteral("09876543210100"));
    EXPECT_EQ(r1[2].mid(401, 10), QStringLiteral("09/06/2016"));
}

TEST_F(Anexo21Test, LedgerAccountKeepsItsDigitsWhateverItHoldsInside)
{
    // A control character inside the ledger account neither becomes a blank
    // among its digits nor pushes one out of the field: the digits are
    // zero-filled and the value is logged once.
    exec(QStringLiteral("UPDATE CADCONV SET BALCO = ?"), {QStringLiteral("00000000111") + QChar(u'\x01') + "11"});
    const QStringList r2 = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('2'));
    ASSERT_EQ(r2.size(), 3);
    for (const QString& l : r2) {
        EXPECT_EQ(l.mid(93, 14), QStringLiteral("00000000011111"));
        EXPECT_EQ(l.size(), 165);
    }
    EXPECT_EQ(logText().count(QStringLiteral("(Campo:Balco COM CARACTERE DE CONTROLE)")), 3);
    EXPECT_FALSE(logText().contains(QStringLiteral("Balco 0")));
}

TEST_F(Anexo21Test, ReceiversDocumentKeepsOnlyItsDigits)
{
    // Whatever the receiver's CPF or CNPJ is typed with (points, slash, dash,
    // blanks), its digits alone are written, left-aligned in the 14 places.
    const struct {
        const char* name;
        QString insmf;
        QString doc;
    } cases[] = {
        {"masked CNPJ", QStringLiteral("04.252.011/0001-10"), QStringLiteral("04252011000110")},
        {"CNPJ typed with blanks", QStringLiteral("04 252 011 0001 10"), QStringLiteral("04252011000110")},
        {"CPF typed with blanks and a dash", QStringLiteral("529 982 247 - 25"), QStringLiteral("52998224725   ")},
        {"bare CPF", QStringLiteral("52998224725"), QStringLiteral("52998224725   ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The supplier of CV 02's commitment.
        exec(QStringLiteral("UPDATE DESFOR SET INSMF = ? WHERE CODIF = 2"), {c.insmf});
        const QStringList r1 = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1'));
        ASSERT_EQ(r1.size(), 3);
        EXPECT_EQ(r1[2].mid(7, 10).trimmed(), QStringLiteral("CV 02/2016"));
        EXPECT_EQ(r1[2].mid(17, 14), c.doc);
        EXPECT_EQ(r1[2].size(), 435);
    }
}

TEST_F(Anexo21Test, BimesterWithoutAgreementsGivesHeaderAndTrailer)
{
    const QStringList l = lines(generate(RunFilter::entity(QStringLiteral("0")), QStringLiteral("01")));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].size(), 250);
    EXPECT_EQ(l[1], QStringLiteral("9") + B(239) + QStringLiteral("0000000002"));
    EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_A21_201601.dat")));
    EXPECT_EQ(error2, 0);
}

TEST_F(Anexo21Test, CommitmentsAreReadOnlyWhenTheMonthsHoldAnAgreement)
{
    // The commitments have no index on their agreement: a bimester without an
    // agreement of the run's entity leaves them unread and gives the empty
    // file; one with an agreement reads them and writes its records.
    struct Case {
        const char* name;
        RunFilter filter;
        const char* bim;
        bool readsCommitments;
        int records;
    };
    const Case cases[] = {
        {"no agreement in the months", RunFilter::entity(QStringLiteral("0")), "01", false, 0},
        {"agreements of other entities only", RunFilter::entity(QStringLiteral("3")), "03", false, 0},
        {"an agreement of the entity", RunFilter::entity(QStringLiteral("2")), "03", true, 3},
        {"fund run of entity 2", RunFilter::fund(QStringLiteral("001"), QStringLiteral("2")), "03", true, 3},
        {"fund run of entity 3", RunFilter::fund(QStringLiteral("001"), QStringLiteral("3")), "03", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qolt::fixtures::RecordingBackend recording(*db);
        recording.start();
        const QString bim = QString::fromLatin1(c.bim);
        annex_test::runGenerator(GerarAnexo21, recording, panel, outDir(), bim, c.filter, services());
        bool readsCommitments = false;
        for (const auto& st : recording.take())
            readsCommitments = readsCommitments || st.sql.contains(QStringLiteral("FROM DESPES"));
        EXPECT_EQ(readsCommitments, c.readsCommitments);
        const QStringList l =
            lines(readCp1252(outDir() + QStringLiteral("A21_2016") + bim + QStringLiteral(".TXT")));
        EXPECT_EQ(l.size() - 2, c.records);
    }
}

} // namespace

/*
 * Runs the Anexo 13 generator against a test database and checks the fixed-width CP1252 file it
 * writes and its error log. Each fixture test first changes the data if it needs to, then calls
 * generate, which runs GerarAnexo13 through runGenerator with the fixture's panel and output
 * directory and reads back A13_2016 plus the bimester. logText reads the matching log file, and
 * contracts pulls the contract numbers out of the '3' records. The fixture's fixed clock makes the
 * header's date and time predictable, so a whole golden file can be compared. RunFilterTest needs
 * no fixture: it checks the SQL fragments a RunFilter builds and the values it binds.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "platform/system/Clock.h"
#include "annex_text/GerarAnexo13.h"

using namespace qolt;
using namespace annex_test;

namespace {

// Fixture that holds the run's fixed clock, its progress panel and the generator's last result, so
// each test can check all three after generate.
class Anexo13Test : public RunDbTest {
protected:
    // Writes the file of bimester `bim` with `filter` and returns its text.
    QString generate(const QString& bim, const RunFilter& filter)
    {
        // The generator's return value is kept in error2. The golden run, which logs errors,
        // expects 1, and the empty bimester expects 0.
        error2 = runGenerator(GerarAnexo13, *db, panel, outDir(), bim, filter, services());
        // The year 2016 is fixed in the name, so bimester "03" reads A13_201603.TXT. Decoding as
        // CP1252 turns the single byte of "º" back into one character.
        return readCp1252(outDir() + QStringLiteral("A13_2016") + bim + QStringLiteral(".TXT"));
    }

    QString logText(const QString& bim) const
    {
        // For bimester "03" this reads log_erro_A13_201603.dat, from the same directory as the
        // file.
        return readCp1252(outDir() + QStringLiteral("log_erro_A13_2016") + bim + QStringLiteral(".dat"));
    }

    // Contract numbers of the "3" records, in file order.
    static QStringList contracts(const QString& file)
    {
        QStringList out;
        // Splitting on CRLF and skipping empty parts means the line end after the trailer adds no
        // empty entry.
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1Char('3')))
                out << line.mid(52, 30).trimmed();
        return out;
    }

    // Fixes the moment the header prints, which the golden file shows as 05/07/2016 and 14:30:00.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    // Counts progress steps (records) and their announced total (recordsMaximum) for the tests to
    // compare after a run.
    RecordingPanel panel;
    // Stays -1 until generate runs, so a check for 0 or 1 cannot pass by default.
    int error2 = -1;
};

TEST_F(Anexo13Test, GoldenFileOfOneEntityWithItsLog)
{
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));

    // Eight records in this order: header, contract 001/2016 and its two addenda, contracts 002,
    // 003 and 004, then the trailer. Each record ends with its line number in ten digits.
    const QStringList expected = {
        // Header: kind, name, year, bimester, type, date, time, organ code (as stored),
        // organ name 100, 2 blanks, maker 100, 27 blanks, line number.
        QStringLiteral("0") + QStringLiteral("A13_201603") + QStringLiteral("2016") + QStringLiteral("03")
            + QStringLiteral("O") + QStringLiteral("05/07/2016") + QStringLiteral("14:30:00") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(2)
            + L(QStringLiteral("DUNMARCH SOCIEDADE CIVIL LTDA - SOFTWARE"), 100) + B(27) + QStringLiteral("0000000001"),
        // Contract: kind, year, bim, receipt 14, process 20, 11 blanks, contract 30, value 14,
        // four dates, person type, document 14, 130 blanks, line number.
        QStringLiteral("3") + QStringLiteral("2016") + QStringLiteral("03") + L(QStringLiteral("REC0001"), 14)
            + L(QStringLiteral("PROC 10/2016"), 20) + B(11) + L(QStringLiteral("001/2016"), 30)
            + QStringLiteral("00000015000000") + QStringLiteral("02/05/2016") + QStringLiteral("31/12/2016")
            + QStringLiteral("02/05/2016") + QStringLiteral("05/05/2016") + QStringLiteral("1")
            + QStringLiteral("11222333000181") + B(130) + QStringLiteral("0000000002"),
        // Addendum: kind, year, bim, process 20, 10 blanks, contract 30, blank, term 16,
        // description 150, "00", value 14, four dates, 11 blanks, line number.
        QStringLiteral("4") + QStringLiteral("2016") + QStringLiteral("03") + L(QStringLiteral("PROC 10/2016"), 20)
            + B(10) + L(QStringLiteral("001/2016"), 30) + B(1) + L(QStringLiteral("1º TERMO"), 16)
            + L(QStringLiteral("PRORROGACAO DE PRAZO"), 150) + QStringLiteral("00") + QStringLiteral("00000000000000")
            + QStringLiteral("01/06/2016") + QStringLiteral("30/06/2017") + QStringLiteral("01/06/2016")
            + QStringLiteral("01/06/2016") + B(11) + QStringLiteral("0000000003"),
        QStringLiteral("4") + QStringLiteral("2016") + QStringLiteral("03") + L(QStringLiteral("PROC 10/2016"), 20)
            + B(10) + L(QStringLiteral("001/2016"), 30) + B(1) + L(QStringLiteral("2º TERMO"), 16)
            + L(QStringLiteral("ACRESCIMO DE 25% NO VALOR DO CONTRATO"), 150) + QStringLiteral("00")
            + QStringLiteral("00000003750000") + QStringLiteral("15/06/2016") + B(10) + QStringLiteral("15/06/2016")
            + QStringLiteral("15/06/2016") + B(11) + QStringLiteral("0000000004"),
        QStringLiteral("3") + QStringLiteral("2016") + QStringLiteral("03") + L(QStringLiteral("REC0002"), 14)
            + L(QStringLiteral("PROC 11/2016"), 20) + B(11) + L(QStringLiteral("002/2016"), 30)
            + QStringLiteral("00000000123450") + QStringLiteral("20/05/2016") + QStringLiteral("20/11/2016")
            + QStringLiteral("20/05/2016") + B(10) + QStringLiteral("0") + R(QStringLiteral("52998224725"), 14)
            + B(130) + QStringLiteral("0000000005"),
        QStringLiteral("3") + QStringLiteral("2016") + QStringLiteral("03") + B(14)
            + L(QStringLiteral("PROC 12/2016"), 20) + B(11) + L(QStringLiteral("003/2016"), 30)
            + QStringLiteral("00000000098000") + QStringLiteral("01/09/2016") + QStringLiteral("31/12/2016")
            + QStringLiteral("10/06/2016") + QStringLiteral("12/06/2016") + QStringLiteral("0")
            + R(QStringLiteral("12345678900"), 14) + B(130) + QStringLiteral("0000000006"),
        QStringLiteral("3") + QStringLiteral("2016") + QStringLiteral("03") + L(QStringLiteral("REC0004"), 14) + B(20)
            + B(11) + L(QStringLiteral("004/2016"), 30) + QStringLiteral("00000000007510")
            + QStringLiteral("30/06/2016") + QStringLiteral("30/06/2017") + QStringLiteral("30/06/2016")
            + QStringLiteral("01/07/2016") + QStringLiteral("1") + B(14) + B(130) + QStringLiteral("0000000007"),
        // Trailer: kind, 280 blanks, line number.
        QStringLiteral("9") + B(280) + QStringLiteral("0000000008"),
    };
    // Checks the expectation itself before the file. Header 1+10+4+2+1+10+8+4+100+2+100+27+10 =
    // 279, while '3' records and the trailer are 291 and '4' records are 311.
    const QList<int> lengths = {279, 291, 311, 311, 291, 291, 291, 291};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), lengths[i]) << "expected line " << i + 1;

    // Comparing the whole file also catches extra or missing lines, and it needs a CRLF after the
    // last record as well.
    EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QStringList lines = file.split(QStringLiteral("\r\n"));
    // Repeats the comparison line by line to name the first line that differs. The bound on both
    // sizes keeps a short file from being read past its end.
    for (int i = 0; i < expected.size() && i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // Each log entry gives the record kind and its sequence, which is its line number in the file.
    // Sequence 4, for example, is the second addendum, whose closing date is blank.
    EXPECT_EQ(logText(QStringLiteral("03")),
              QStringLiteral("Registro:4 Sequência:4 Erro:1 Descrição do Erro: Campo Vazio(Campo:DATA FINAL)\r\n"
                             "Registro:3 Sequência:5 Erro:1 Descrição do Erro: Campo Vazio(Campo:DATA DE PUBLICACAO)\r\n"
                             "Registro:3 Sequência:6 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:CPF)\r\n"
                             "Registro:3 Sequência:6 Erro:1 Descrição do Erro: Campo Vazio(Campo:Nº RECIBO ANEXO 38)\r\n"
                             "Registro:3 Sequência:7 Erro:1 Descrição do Erro: Campo Vazio(Campo:PROCESSO)\r\n"
                             "Registro:3 Sequência:7 Erro:1 Descrição do Erro: Campo Vazio(Campo:DOCUMENTO)\r\n"));
    // 1 because the run logged errors.
    EXPECT_EQ(error2, 1);
    // The bytes are CP1252 ("º" is one byte).
    QFile raw(outDir() + QStringLiteral("A13_201603.TXT"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // 279 + 5×291 + 2×311 + 8 CRLFs of 2 bytes = 2372 bytes. A two-byte "º" would make the file
    // larger.
    EXPECT_EQ(raw.size(), 279 + 291 * 5 + 311 * 2 + 8 * 2);
    // Records progress: the header, each contract and the trailer.
    EXPECT_EQ(panel.recordsMaximum, 6);
    EXPECT_EQ(panel.records, 6);
}

TEST_F(Anexo13Test, SelectionFollowsTheEntityPartOfTheFilterOnly)
{
    // One selection case: a name for the trace, the filter, and the contract numbers expected in
    // file order.
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList contracts;
    };
    // Every contract of bimester 03: the four of entity 1, then C-01/2016 of entity 2.
    const QStringList all = {QStringLiteral("001/2016"), QStringLiteral("002/2016"), QStringLiteral("003/2016"),
                             QStringLiteral("004/2016"), QStringLiteral("C-01/2016")};
    // Entity "0" is consolidated and writes every entity's contracts. A fund filter does not
    // narrow the selection, and an apostrophe in the fund code must not break the run.
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")), all.mid(0, 4)},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {QStringLiteral("C-01/2016")}},
        {"entity without contracts", RunFilter::entity(QStringLiteral("7")), {}},
        {"consolidated", RunFilter::entity(QStringLiteral("0")), all},
        {"fund", RunFilter::fund(QStringLiteral("001"), QStringLiteral("2")), all},
        {"fund code with an apostrophe", RunFilter::fund(QStringLiteral("0'1"), QStringLiteral("1")), all},
    };
    for (const Case& c : cases) {
        // Puts the case name on any failure inside the loop, since all cases run in one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contracts(generate(QStringLiteral("03"), c.filter)), c.contracts);
    }
}

TEST_F(Anexo13Test, SupplierMissingLeavesPersonTypeBlankAndLogsTheDocument)
{
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("2")));
    const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Entity 2 has one contract, C-01/2016, and one addendum for it.
    ASSERT_EQ(lines.size(), 4); // header, contract, its addendum, trailer
    // The record keeps its length: a blank person type, then a blank document.
    EXPECT_EQ(lines[1].size(), 291);
    // Offset 136 is 52 + contract 30 + value 14 + four dates of 10. There sit the person type (1)
    // and the document (14), both blank here.
    EXPECT_EQ(lines[1].mid(136, 15), B(15));
    // The line number still closes the record, so the blanks kept every later field in place.
    EXPECT_EQ(lines[1].right(10), QStringLiteral("0000000002"));
    // A negative addendum value keeps its sign first.
    EXPECT_EQ(lines[2].mid(236, 14), QStringLiteral("-0000000050000"));
    EXPECT_EQ(logText(QStringLiteral("03")),
              QStringLiteral("Registro:3 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio(Campo:DOCUMENTO)\r\n"));
}

TEST_F(Anexo13Test, EmptyBimesterGivesHeaderAndTrailerWithoutLog)
{
    const QString file = generate(QStringLiteral("01"), RunFilter::entity(QStringLiteral("0")));
    const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Starts with the kind, the name A13_201601 and the year.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0A13_2016012016")));
    EXPECT_EQ(lines[1], QStringLiteral("9") + B(280) + QStringLiteral("0000000002"));
    // With nothing logged, no log file is written at all, not even an empty one.
    EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_A13_201601.dat")));
    // 0 because nothing was logged.
    EXPECT_EQ(error2, 0);
}

TEST_F(Anexo13Test, EmptyStartOfValidityIsLoggedAndDoesNotStopTheFile)
{
    // Blank receipt and no start of validity: the empty start is logged and
    // the receipt is not checked; a later contract is still written.
    exec(QStringLiteral("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, NPROLI, LICITACAO_VUK, VALCON, VIGENI, "
                        "VIGENF, DTASSI, DTPUBL) VALUES ('000/2016', 1, 1, 'P', NULL, 1, NULL, ?, ?, ?)"),
         {QDate(2016, 12, 31), QDate(2016, 3, 1), QDate(2016, 3, 2)});
    // The contract is signed on 1 March 2016, inside bimester 02, so it is the only contract
    // written.
    const QString file = generate(QStringLiteral("02"), RunFilter::entity(QStringLiteral("1")));
    EXPECT_EQ(contracts(file), QStringList{QStringLiteral("000/2016")});
    EXPECT_EQ(logText(QStringLiteral("02")),
              QStringLiteral("Registro:3 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio(Campo:INICIO DA VIGENCIA)\r\n"));
}

TEST_F(Anexo13Test, ContractNumberWithApostropheFindsItsAddenda)
{
    // The number with an apostrophe is bound as a parameter, so it reaches the table unchanged.
    exec(QStringLiteral("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, NPROLI, LICITACAO_VUK, VALCON, VIGENI, "
                        "VIGENF, DTASSI, DTPUBL) VALUES (?, 1, 1, 'P', 'R', 1, ?, ?, ?, ?)"),
         {QStringLiteral("D'AGUA-1"), QDate(2016, 1, 5), QDate(2016, 12, 31), QDate(2016, 1, 5), QDate(2016, 1, 6)});
    // A 163-character description: 160 X's followed by FIM, which the cut must drop.
    exec(QStringLiteral("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN, "
                        "DATAENCERRAMENTO) VALUES (?, 'T1', ?, 2, ?, ?)"),
         {QStringLiteral("D'AGUA-1"), QString(160, QLatin1Char('X')) + QStringLiteral("FIM"), QDate(2016, 2, 1),
          QDate(2016, 3, 1)});
    const QString file = generate(QStringLiteral("01"), RunFilter::entity(QStringLiteral("1")));
    const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header, the contract, its one addendum and the trailer.
    ASSERT_EQ(lines.size(), 4);
    // The apostrophe of the number becomes a blank in the file.
    EXPECT_EQ(lines[1].mid(52, 30), L(QStringLiteral("D AGUA-1"), 30));
    EXPECT_TRUE(lines[2].startsWith(QLatin1Char('4')));
    // The cut description leaves the addendum at its fixed 311.
    EXPECT_EQ(lines[2].size(), 311);
    // A description over 145 characters is cut there and filled to 150.
    EXPECT_EQ(lines[2].mid(84, 150), QString(145, QLatin1Char('X')) + B(5));
}

// The contracts and their addenda are read in one statement; the addenda of
// each contract follow it in the order of their term, whatever order they
// were stored in, and a contract without addenda has none.
TEST_F(Anexo13Test, AddendaFollowTheirContractInTheOrderOfTheirTerm)
{
    // X-2 is stored before X-1, so the file's X-1-first order cannot come from the order of
    // storage.
    for (const char* codigo : {"X-2", "X-1"})
        exec(QStringLiteral("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, NPROLI, LICITACAO_VUK, VALCON, VIGENI, "
                            "VIGENF, DTASSI, DTPUBL) VALUES (?, 1, 1, 'P', 'R', 1, ?, ?, ?, ?)"),
             {QString::fromLatin1(codigo), QDate(2016, 1, 5), QDate(2016, 12, 31), QDate(2016, 1, 5),
              QDate(2016, 1, 6)});
    // The terms are stored as T3, T1, T2, so only ordering by term gives T1, T2, T3.
    for (const char* termo : {"T3", "T1", "T2"})
        exec(QStringLiteral("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN, "
                            "DATAENCERRAMENTO) VALUES ('X-1', ?, 'D', 2, ?, ?)"),
             {QString::fromLatin1(termo), QDate(2016, 2, 1), QDate(2016, 3, 1)});
    const QString file = generate(QStringLiteral("01"), RunFilter::entity(QStringLiteral("1")));
    QStringList records;
    for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1Char('3')))
            records << QStringLiteral("3 ") + line.mid(52, 30).trimmed();
        else if (line.startsWith(QLatin1Char('4')))
            records << QStringLiteral("4 ") + line.mid(37, 30).trimmed() + QLatin1Char(' ')
                           + line.mid(68, 16).trimmed();
    EXPECT_EQ(records, (QStringList{"3 X-1", "4 X-1 T1", "4 X-1 T2", "4 X-1 T3", "3 X-2"}));
    // Four progress steps: the header, X-1, X-2 and the trailer. The three addenda are not
    // counted.
    EXPECT_EQ(panel.recordsMaximum, 4);
}

TEST_F(Anexo13Test, ControlCharactersInEveryTextNeverSplitARecord)
{
    // Carries CR, LF, form feed and NUL, each of which would break the record layout if written
    // raw.
    const QString dirty = QStringLiteral("P\r\nQ\fR") + QChar(u'\0') + QStringLiteral("S");
    // The addenda are renamed before their contract so they still point to it once the contract's
    // number changes.
    exec(QStringLiteral("UPDATE CONTRATOSADITAMENTO SET CONTRATO = ? WHERE CONTRATO = '001/2016'"), {dirty});
    exec(QStringLiteral("UPDATE CONTRATOS SET CODIGO = ? WHERE CODIGO = '001/2016'"), {dirty});
    // No WHERE clause: every contract gets a dirty process and a dirty receipt.
    exec(QStringLiteral("UPDATE CONTRATOS SET NPROLI = ?, LICITACAO_VUK = ?"), {dirty, dirty});
    // Every supplier's document gets control characters before its digits.
    exec(QStringLiteral("UPDATE DESFOR SET INSMF = ?"), {QStringLiteral("1\r\n\f") + QChar(u'\0') + QStringLiteral("23")});
    // Puts a form feed inside every term and replaces every description with the dirty text twice.
    exec(QStringLiteral("UPDATE CONTRATOSADITAMENTO SET TERMO = ? || TERMO, DESCRICAO = ?"),
         {QStringLiteral("T\f"), dirty + dirty});

    generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));
    QFile raw(outDir() + QStringLiteral("A13_201603.TXT"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Splitting on LF alone means any LF left inside a record would show up as an extra piece.
    const QList<QByteArray> lines = raw.readAll().split('\n');
    const QHash<char, int> lengths = {{'0', 279}, {'3', 291}, {'4', 311}, {'9', 291}};
    ASSERT_EQ(lines.size(), 9); // eight lines and nothing after the last line end
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].endsWith('\r')) << "line " << i + 1;
        const QByteArray body = lines[i].chopped(1);
        for (char c : body)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << "line " << i + 1;
        // Length is looked up by the record's kind byte. An unknown kind gives 0 and fails.
        EXPECT_EQ(body.size(), lengths.value(body.at(0))) << "line " << i + 1;
        EXPECT_EQ(body.right(10), QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')).toLatin1());
    }
    const QString log = logText(QStringLiteral("03"));
    // Each mended value on its own line: the contract with the mended number
    // (now last in number order) and its first addendum.
    const QStringList expected = {
        "Registro:3 Sequência:5 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:CONTRATO COM CARACTERE DE CONTROLE)",
        "Registro:3 Sequência:5 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:ANEXO38 COM CARACTERE DE CONTROLE)",
        "Registro:3 Sequência:5 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:PROCESSO COM CARACTERE DE CONTROLE)",
        "Registro:3 Sequência:5 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:DOCUMENTO COM CARACTERE DE CONTROLE)",
        "Registro:4 Sequência:6 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:PROCESSO COM CARACTERE DE CONTROLE)",
        "Registro:4 Sequência:6 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:CONTRATO COM CARACTERE DE CONTROLE)",
        "Registro:4 Sequência:6 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:ADITIVO COM CARACTERE DE CONTROLE)",
        "Registro:4 Sequência:6 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:OBJETO COM CARACTERE DE CONTROLE)",
    };
    // Checks containment rather than equality, so other entries may appear anywhere in the log.
    for (const QString& l : expected)
        EXPECT_TRUE(log.contains(l + QStringLiteral("\r\n"))) << l.toStdString() << "\n" << log.toStdString();
}

// Older versions kept contract values in DOUBLE PRECISION: each becomes the
// exact amount its shortest text shows, rounded half away from zero to cents,
// whatever its size (a double's own text would be "1.5e+07").
TEST_F(Anexo13Test, AmountsOfAFloatingPointColumnAreExactCents)
{
    // Drops the column and adds it back as DOUBLE PRECISION, so the inserts below store doubles.
    exec(QStringLiteral("ALTER TABLE CONTRATOS DROP VALCON"));
    exec(QStringLiteral("ALTER TABLE CONTRATOS ADD VALCON DOUBLE PRECISION"));
    struct Case {
        const char* contract;
        double value;
        const char* field;
    };
    // Worked cases: 1234.5678 rounds to 1234.57, which is 123457 cents padded to 14 digits. -1.005
    // rounds away from zero to -1.01. 0.004999 rounds to 0.00.
    const Case cases[] = {
        {"F1", 15000000.0, "00001500000000"},
        {"F2", 0.1 + 0.2, "00000000000030"},   // 0.30000000000000004
        {"F3", 1e11, "10000000000000"},
        {"F4", 2.675, "00000000000268"},       // below 2.675 in binary; the text says 2.675
        {"F5", -1.005, "-0000000000101"},
        {"F6", 1234.5678, "00000000123457"},
        {"F7", 0.004999, "00000000000000"},
    };
    for (const Case& c : cases)
        exec(QStringLiteral("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, NPROLI, LICITACAO_VUK, VALCON, VIGENI, "
                            "VIGENF, DTASSI, DTPUBL) VALUES (?, 1, 1, 'P', 'R', ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(c.contract), c.value, QDate(2016, 1, 5), QDate(2016, 12, 31), QDate(2016, 1, 5),
              QDate(2016, 1, 6)});

    // All seven contracts are signed on 5 January 2016, so bimester 01 writes them.
    const QString file = generate(QStringLiteral("01"), RunFilter::entity(QStringLiteral("1")));
    QStringList records;
    for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1Char('3')))
            records << line;
    // Exactly one record per case and no others.
    ASSERT_EQ(records.size(), int(std::size(cases)));
    for (const QString& record : records) {
        const QString contract = record.mid(52, 30).trimmed();
        // Each record is matched to its case by contract number, so the check does not depend on
        // file order.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const Case& k) { return contract == QLatin1String(k.contract); });
        ASSERT_NE(c, std::end(cases)) << qPrintable(contract);
        // The value field is the 14 places at offset 82, right after the 30-character contract
        // number.
        EXPECT_EQ(record.mid(82, 14), QLatin1String(c->field)) << c->contract;
        EXPECT_EQ(record.size(), 291) << c->contract;
    }
}

TEST(RunFilterTest, FragmentsBindTheirValues)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QString alias;
        QString where;
        QVariantList whereParams;
        QString entity;
    };
    // Entity 12 is bound as 12 with the alias on the column. Entity 0 adds no condition. The fund
    // text is bound as a value, not pasted into the SQL, and a fund filter has no entity part.
    const Case cases[] = {
        {"entity", RunFilter::entity(QStringLiteral("12")), QStringLiteral("B"), QStringLiteral(" AND B.EMPRESA = ? "),
         {12}, QStringLiteral(" AND B.EMPRESA = ? ")},
        {"consolidated", RunFilter::entity(QStringLiteral("0")), QStringLiteral("B"), QString(), {}, QString()},
        {"fund", RunFilter::fund(QStringLiteral("0'1; DROP TABLE X")), QStringLiteral("D"),
         QStringLiteral(" AND D.FUNDO = ? "), {QStringLiteral("0'1; DROP TABLE X")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alias given here prefixes the column name in the fragment.
        const SqlFragment w = c.filter.where(c.alias);
        EXPECT_EQ(w.sql, c.where);
        EXPECT_EQ(w.params, c.whereParams);
        // Only the entity filter gives an entity part, and its SQL is the same as its WHERE
        // fragment.
        EXPECT_EQ(c.filter.entityPart(c.alias).sql, c.entity);
    }
    // An alias that carries SQL text instead of a plain name is refused with
    // std::invalid_argument.
    EXPECT_THROW(RunFilter::entity(QStringLiteral("1")).where(QStringLiteral("B.X = 1 OR B")), std::invalid_argument);
}

} // namespace

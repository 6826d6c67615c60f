#include "PersonsFilesFixture.h"

#include "annex_text/GerarPessoas.h"
#include "annex_text/TextFormatters.h"

using namespace qolt;
using namespace annex_test;

namespace {

class PessoasTest : public PersonsFilesTest {
protected:
    PessoasTest() : PersonsFilesTest(GerarPessoas, "PES") {}

    // A person record: kind, person type, document 14, name 100, officer flag,
    // 291 blanks, line number.
    static QString person(const QString& tipo, const QString& doc, const QString& nome, const QString& ordena,
                          int line)
    {
        return QStringLiteral("1") + L(tipo, 1) + doc + L(nome, 100) + ordena + B(291) + NumeroLinha(line);
    }

    // Names of the persons, in file order.
    static QStringList names(const QString& file)
    {
        QStringList out;
        for (const QString& l : records(file, QLatin1Char('1')))
            out << l.mid(16, 100).trimmed();
        return out;
    }
};

TEST_F(PessoasTest, GoldenFileOfOneEntityWithItsLog)
{
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));

    const QStringList expected = {
        // Header: kind, name, type, date, time, organ code (as stored), organ name 100,
        // 274 blanks, line number.
        QStringLiteral("0") + QStringLiteral("PES_201603") + QStringLiteral("O") + QStringLiteral("05/07/2016")
            + QStringLiteral("14:30:00") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(274) + QStringLiteral("0000000001"),
        // Suppliers without a document come first (NULL before any text), by name.
        person("1", "00000000000000", "FORNECEDOR SEM DOCUMENTO", "0", 2),
        person("0", "00000000000000", "PEDRO HENRIQUE SEM CPF", "0", 3),
        person("1", "04252011000110", "ASSOCIAÇÃO DE PAIS E MESTRES", "0", 4),
        person("1", "11222333000181", "CONSTRUTORA ALFA LTDA", "0", 5),
        person("1", "11444777000161", "PAPELARIA BETA LTDA", "0", 6),
        person("0", "00011144477735", "ANA BEATRIZ COSTA", "0", 7),
        person("0", "00012345678900", "JOAO SEM DIGITO", "0", 8),
        // No person type: one blank keeps the record's length.
        person(" ", "00039053344705", "CARLOS ALBERTO SEM TIPO", "0", 9),
        // An authorising officer by value; the apostrophe becomes a blank.
        person("0", "00052998224725", "MARIA D AVILA", "1", 10),
        // The treasurer of entity 1 only.
        person("0", "00071460238001", "MARCOS VINÍCIUS TEIXEIRA", "1", 11),
        QStringLiteral("9") + B(407) + QStringLiteral("0000000012"),
    };
    expectFile(file, expected, QList<int>(expected.size(), 418));

    EXPECT_EQ(logText(), logLine(1, 2, 1, QStringLiteral("CNPJ/CPF")) + logLine(1, 3, 1, QStringLiteral("CNPJ/CPF"))
                             + logLine(1, 8, 4, QStringLiteral("CPF"))
                             + logLine(1, 9, 4, QStringLiteral("Tipo do Fornecedor inválido: CARLOS ALBERTO SEM TIPO")));
    EXPECT_EQ(error2, 1);
    // Records progress: the header, each person and the trailer.
    EXPECT_EQ(panel.recordsMaximum, 12);
    EXPECT_EQ(panel.records, 12);
}

TEST_F(PessoasTest, BlockedSupplierIsLeftOutAndNoOtherMark)
{
    // 'B' is the only blocked mark: NULL, 'N' and any other letter are listed.
    // A supplier blocked in the exercise during the bimester or after it is
    // still listed (the bimester's commitments may name it); one blocked
    // before the bimester, or in another exercise (whatever its month), or
    // without a date, is not.
    struct Case {
        const char* name;
        QVariant mark;
        QDate bloqueio;
        const char* bim;
        bool listed;
    };
    const Case cases[] = {
        {"blocked before the bimester", QStringLiteral("B"), QDate(2016, 4, 30), "03", false},
        {"blocked in the bimester's first month", QStringLiteral("B"), QDate(2016, 5, 1), "03", true},
        {"blocked in the bimester's last month", QStringLiteral("B"), QDate(2016, 6, 1), "03", true},
        {"blocked after the bimester", QStringLiteral("B"), QDate(2016, 9, 15), "03", true},
        {"blocked in the last exercise", QStringLiteral("B"), QDate(2015, 12, 31), "01", false},
        {"blocked in the next exercise", QStringLiteral("B"), QDate(2017, 1, 2), "06", false},
        // Its month is not before the bimester's first: only the exercise leaves it out.
        {"blocked in the next exercise in a later month", QStringLiteral("B"), QDate(2017, 9, 15), "03", false},
        {"blocked in the last exercise in a later month", QStringLiteral("B"), QDate(2015, 9, 15), "03", false},
        {"blocked without a date", QStringLiteral("B"), QDate(), "01", false},
        {"NULL", QVariant(), QDate(2016, 6, 1), "03", true},
        {"not blocked", QStringLiteral("N"), QDate(2016, 6, 1), "03", true},
        {"other letter", QStringLiteral("S"), QDate(2016, 6, 1), "03", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE DESFOR SET BLOQ_OPCAO = ?, DATA_BLOQ = ? WHERE CODIF = 1"),
             {c.mark, c.bloqueio.isValid() ? QVariant(c.bloqueio) : QVariant()});
        const QStringList n = names(generate(RunFilter::entity(QStringLiteral("1")), QString::fromLatin1(c.bim)));
        EXPECT_EQ(n.contains(QStringLiteral("CONSTRUTORA ALFA LTDA")), c.listed);
    }
    // The demo's supplier blocked on 10 March is in the files of the first two bimesters only.
    for (const char* bim : {"01", "02", "03", "06"}) {
        SCOPED_TRACE(bim);
        const QStringList n = names(generate(RunFilter::entity(QStringLiteral("1")), QString::fromLatin1(bim)));
        EXPECT_EQ(n.contains(QStringLiteral("FORNECEDOR BLOQUEADO LTDA")), QByteArray(bim) <= "02");
    }
}

TEST_F(PessoasTest, PersonWithoutNameIsLogged)
{
    exec(QStringLiteral("UPDATE DESFOR SET NOMEFOR = NULL WHERE CODIF = 201"));
    exec(QStringLiteral("UPDATE TABEMPRESA SET NOME_TESOU = NULL WHERE EMPRESA = 1"));
    const QStringList r1 = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1'));
    ASSERT_EQ(r1.size(), 10);
    // The supplier (ANA BEATRIZ COSTA's document, record 7) and the treasurer
    // (record 11) keep their records, with blanks for the name.
    EXPECT_EQ(r1[5].mid(2, 14), QStringLiteral("00011144477735"));
    EXPECT_EQ(r1[5].mid(16, 100), B(100));
    EXPECT_EQ(r1[9].mid(16, 100), B(100));
    const QString log = logText();
    EXPECT_TRUE(log.contains(logLine(1, 7, 1, QStringLiteral("Nome do Fornecedor: 111.444.777-35"))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(logLine(1, 11, 1, QStringLiteral("Nome do Tesoureiro da entidade: 1"))))
        << log.toStdString();
}

TEST_F(PessoasTest, EntityFilterChoosesTheTreasurersOnly)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList treasurers;
    };
    const QStringList all = {QStringLiteral("MARCOS VINÍCIUS TEIXEIRA"), QStringLiteral("RITA DE CÁSSIA NUNES"),
                             QStringLiteral("JOÃO BOSCO TESOUREIRO")};
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")), {all[0]}},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {all[1]}},
        {"consolidated", RunFilter::entity(QStringLiteral("0")), all},
        {"fund of entity 1", RunFilter::fund(QStringLiteral("001"), QStringLiteral("1")), {all[0]}},
        {"entity without a register row", RunFilter::entity(QStringLiteral("7")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList n = names(generate(c.filter));
        // Every supplier that is not blocked, whatever the filter.
        EXPECT_EQ(n.size(), 9 + c.treasurers.size());
        for (const QString& t : all)
            EXPECT_EQ(n.contains(t), c.treasurers.contains(t)) << qPrintable(t);
    }
}

TEST_F(PessoasTest, TreasurerChecksLogTheEntityOrTheCpf)
{
    const QString file = generate(RunFilter::entity(QStringLiteral("0")));
    const QStringList r = records(file, QLatin1Char('1'));
    ASSERT_EQ(r.size(), 12);
    // Entity 2's treasurer has no CPF: first among the documents, with fourteen zeros.
    EXPECT_EQ(r[2], person("0", "00000000000000", "RITA DE CÁSSIA NUNES", "1", 4));
    const QString log = logText(QStringLiteral("03"));
    EXPECT_TRUE(log.contains(logLine(1, 4, 1, QStringLiteral("CPF do Tesoureiro da entidade: 2")))) << qPrintable(log);
    // Entity 3's CPF fails its check digits.
    int seq = 0;
    for (const QString& l : r)
        if (l.mid(16, 100).trimmed() == QStringLiteral("JOÃO BOSCO TESOUREIRO"))
            seq = l.right(10).toInt();
    ASSERT_GT(seq, 0);
    EXPECT_TRUE(log.contains(logLine(1, seq, 4, QStringLiteral("CPF")))) << qPrintable(log);
    // Nothing else is logged about the treasurers.
    EXPECT_EQ(log.count(QStringLiteral("Tesoureiro")), 1);
}

TEST_F(PessoasTest, TreasurerWhoIsAlsoASupplierIsListedTwice)
{
    exec(QStringLiteral("UPDATE TABEMPRESA SET CPF_TESOU = '111.444.777-35', NOME_TESOU = 'ANA BEATRIZ COSTA' "
                         "WHERE EMPRESA = 1"));
    const QStringList r = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1'));
    QList<int> at;
    for (int i = 0; i < r.size(); ++i)
        if (r[i].mid(16, 100).trimmed() == QStringLiteral("ANA BEATRIZ COSTA"))
            at << i;
    ASSERT_EQ(at.size(), 2);
    EXPECT_EQ(at[1], at[0] + 1);
    // The supplier is no officer; the treasurer is.
    EXPECT_EQ(r[at[0]].mid(116, 1) + r[at[1]].mid(116, 1), QStringLiteral("01"));
}

TEST_F(PessoasTest, DocumentFormats)
{
    struct Case {
        const char* name;
        QVariant insmf;
        QString doc;
    };
    const Case cases[] = {
        {"masked CPF", QStringLiteral("529.982.247-25"), QStringLiteral("00052998224725")},
        {"masked CNPJ", QStringLiteral("11.222.333/0001-81"), QStringLiteral("11222333000181")},
        {"bare digits", QStringLiteral("52998224725"), QStringLiteral("00052998224725")},
        {"blanks only", QStringLiteral("   "), QStringLiteral("00000000000000")},
        {"NULL", QVariant(), QStringLiteral("00000000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM DESFOR"));
        exec(QStringLiteral("INSERT INTO DESFOR (CODIF, NOME, NOMEFOR, INSMF, CODTIP) VALUES (1, 'X', 'X', ?, '02')"),
             {c.insmf});
        // An entity without a register row: the supplier alone.
        const QStringList r = records(generate(RunFilter::entity(QStringLiteral("7"))), QLatin1Char('1'));
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].mid(2, 14), c.doc);
        EXPECT_EQ(r[0].size(), 418);
    }
}

TEST_F(PessoasTest, ControlCharacterInsideAValidCpfKeepsItsDigitsAndIsNotCalledInvalid)
{
    exec(QStringLiteral("DELETE FROM DESFOR"));
    exec(QStringLiteral("INSERT INTO DESFOR (CODIF, NOME, NOMEFOR, INSMF, CODTIP) VALUES (1, 'X', 'X', ?, '02')"),
         {QStringLiteral("529.982") + QChar(u'\x01') + QStringLiteral("247-25")});
    const QStringList r = records(generate(RunFilter::entity(QStringLiteral("7"))), QLatin1Char('1'));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].mid(2, 14), QStringLiteral("00052998224725"));
    EXPECT_EQ(logText(), logLine(1, 2, 4, QStringLiteral("DOCUMENTO COM CARACTERE DE CONTROLE")));
}

TEST_F(PessoasTest, SupplierRegisteredTwiceIsListedOnceAndLogged)
{
    exec(QStringLiteral("INSERT INTO DESFOR (CODIF, NOME, NOMEFOR, INSMF, CODTIP) "
                        "SELECT 9, NOME, NOMEFOR, INSMF, CODTIP FROM DESFOR WHERE CODIF = 1"));
    const QStringList n = names(generate(RunFilter::entity(QStringLiteral("1"))));
    EXPECT_EQ(n.count(QStringLiteral("CONSTRUTORA ALFA LTDA")), 1);
    EXPECT_EQ(n.size(), 10);
    EXPECT_TRUE(logText().contains(
        logLine(1, 5, 4, QStringLiteral("Fornecedor cadastrado 2 vezes: CONSTRUTORA ALFA LTDA"))))
        << qPrintable(logText());
}

TEST_F(PessoasTest, ThreePersonsGiveFiveLines)
{
    exec(QStringLiteral("DELETE FROM DESFOR WHERE CODIF <> 1 AND CODIF <> 2"));
    const QStringList l = lines(generate(RunFilter::entity(QStringLiteral("1"))));
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[4], QStringLiteral("9") + B(407) + QStringLiteral("0000000005"));
}

TEST_F(PessoasTest, ControlCharactersInANameNeverSplitARecord)
{
    exec(QStringLiteral("UPDATE DESFOR SET NOMEFOR = ? WHERE CODIF = 1"), {QStringLiteral("CONSTRUTORA\r\nALFA")});
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));
    for (const QString& l : lines(file))
        EXPECT_EQ(l.size(), 418);
    EXPECT_TRUE(file.contains(QStringLiteral("CONSTRUTORA  ALFA")));
    EXPECT_TRUE(logText().contains(QStringLiteral("NOME COM CARACTERE DE CONTROLE")));
}

TEST_F(PessoasTest, ANameWithAnUndefinedByteAndATabIsWrittenInCp1252AndLogged)
{
    // The suppliers' names as the WIN1252 database stores them: a byte CP1252
    // leaves undefined (0x81) and a tab inside one, 0x9D inside the other.
    exec(QStringLiteral("UPDATE DESFOR SET NOMEFOR = ? WHERE CODIF = 1"),
         {QStringLiteral("CONSTRUTORA") + QChar(0x81) + QStringLiteral("ALFA\tLTDA")});
    exec(QStringLiteral("UPDATE DESFOR SET NOMEFOR = ? WHERE NOMEFOR = 'PAPELARIA BETA LTDA'"),
         {QStringLiteral("PAPELARIA") + QChar(0x9D) + QStringLiteral("BETA")});
    auto stored = db->select(QStringLiteral("SELECT CAST(NOMEFOR AS VARCHAR(100) CHARACTER SET OCTETS) FROM DESFOR "
                                            "WHERE CODIF = 1"));
    ASSERT_TRUE(stored->next());
    ASSERT_TRUE(stored->value(0).toByteArray().contains("CONSTRUTORA\x81" "ALFA\tLTDA"));
    stored.reset();

    generate(RunFilter::entity(QStringLiteral("1")));
    QFile file(outDir() + QStringLiteral("PES_201603.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every byte is one CP1252 defines, and no control character stands
    // inside a line: each line is the record's 418 bytes.
    for (const char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D', '\t', '?'})
        EXPECT_FALSE(bytes.contains(b)) << int(uchar(b));
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 419) << "line " << i + 1; // with its CR
    EXPECT_TRUE(bytes.contains("CONSTRUTORA ALFA LTDA "));
    EXPECT_TRUE(bytes.contains("PAPELARIA BETA "));
    // Once per name, on the line of its record (the document is on that line too).
    const QString log = logText();
    EXPECT_TRUE(log.contains(logLine(1, 5, 4, QStringLiteral("NOME COM CARACTERE INVÁLIDO")))) << qPrintable(log);
    EXPECT_TRUE(log.contains(logLine(1, 6, 4, QStringLiteral("NOME COM CARACTERE INVÁLIDO")))) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("CARACTERE")), 2) << qPrintable(log);
}

} // namespace

/*
 * Tests the annex 42 generator against a seeded database. Each test runs the generator for
 * bimester "06" over one entity filter, reads back A420616.TXT as CP1252 and checks its
 * CRLF-separated fixed-width records and the error log written beside it. SetUp trims the fixture
 * to three budget units, so the golden file, record counts and log sequences all depend on those
 * edits. A fixed clock supplies the header time and date and the day against which ordering
 * periods are matched, and a recording panel counts records. The last test calls the format
 * helpers directly, without a database.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "platform/system/Clock.h"
#include "annex_text/GerarAnexo42.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureSql.h"

using namespace qolt;
using namespace annex_test;

namespace {

// Padded to 50 characters in entity records and to 30 in official records.
const QString kCidade = fixtures::DemoData::City;

class Anexo42Test : public RunDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the connection the edits below use is ready.
        RunDbTest::SetUp();
        // Budget units: 01.001 (power 02), 02.001 (power 01, no law date),
        // 03.001 of power 99 (never written); the others are left out.
        sql("DELETE FROM TABUNIDADE WHERE ORGAO IN ('04', '05')");
        // No entity type maps to power 99, so 03.001 is never written.
        sql("UPDATE TABUNIDADE SET PODER = '99' WHERE CODLO = '03.001'");
        // This null date is the source of the single log line in the golden test and of the ten
        // blanks in the 02.001 record.
        sql("UPDATE TABUNIDADE SET DT_LEI = NULL WHERE CODLO = '02.001'");
    }

public:
    // Public so the case lambdas in the officer test can change the database through a fixture
    // reference; values go to fixtures::execute with the text.
    void sql(const char* text, const QVariantList& values = {})
    {
        fixtures::execute(conn(), QString::fromUtf8(text), values);
    }

protected:
    QStringList generate(const QString& empresa)
    {
        // The generator's return value is kept in error2; the golden test expects 1 when exactly
        // one error was logged.
        error2 = runGenerator(GerarAnexo42, *db, panel, outDir(), QStringLiteral("06"), RunFilter::entity(empresa),
                              services());
        QString file = readCp1252(outDir() + QStringLiteral("A420616.TXT"));
        EXPECT_TRUE(file.endsWith(QStringLiteral("\r\n")));
        // Dropping the final CRLF keeps split from adding a trailing empty string: "0…\r\n9\r\n"
        // becomes {"0…", "9"}.
        file.chop(2);
        return file.split(QStringLiteral("\r\n"));
    }

    // The log file's name follows the output file's name.
    QString logText() const { return readCp1252(outDir() + QStringLiteral("log_erro_A420616.dat")); }

    // The first character of each record is its kind, so this gives the record layout of a run.
    static QStringList kinds(const QStringList& lines)
    {
        QStringList out;
        for (const QString& l : lines)
            out << l.left(1);
        return out;
    }

    // The header shows this time and date as "14:30:00" and "05/07/2016".
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
    // Holds -1 until generate has run.
    int error2 = -1;
};

TEST_F(Anexo42Test, GoldenFileOfTheConsolidatedMunicipality)
{
    // A 30-character field: the law text padded to 20, then its date; it is the same in every
    // entity record.
    const QString lei = L(QStringLiteral("LEI 1.234/2015"), 20) + QStringLiteral("15/12/2015");
    const QStringList expected = {
        // Header: name, year, bimester, type, time, date, organ code as stored, name 100, 10 blanks, "0000000001".
        QStringLiteral("0ANEXO42   ") + QStringLiteral("2016") + QStringLiteral("06") + QStringLiteral("O")
            + QStringLiteral("14:30:00") + QStringLiteral("05/07/2016") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(10) + QStringLiteral("0000000001"),
        // Entities: number, name, CNPJ digits, "1", administration, nature, "1", law and date,
        // address, district, 60 blanks, postal code, city 50, state.
        QStringLiteral("1") + QStringLiteral("0000000001")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"), 100) + QStringLiteral("12345678000195")
            + QStringLiteral("1") + QStringLiteral("1") + QStringLiteral("11") + QStringLiteral("1") + lei
            + L(QStringLiteral("Praça da Matriz, 100"), 50) + L(QStringLiteral("Centro"), 50) + B(60)
            + QStringLiteral("059000-000") + L(kCidade, 50) + QStringLiteral("QX"),
        QStringLiteral("1") + QStringLiteral("0000000002")
            + L(QStringLiteral("CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"), 100) + QStringLiteral("12345678000276")
            + QStringLiteral("1") + QStringLiteral("1") + QStringLiteral("03") + QStringLiteral("1") + lei
            + L(QStringLiteral("Rua da Conceição, 25"), 50) + L(QStringLiteral("Centro"), 50) + B(60)
            + QStringLiteral("059000-000") + L(kCidade, 50) + QStringLiteral("QX"),
        QStringLiteral("1") + QStringLiteral("0000000003")
            + L(QStringLiteral("INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO TOMÉ"), 100)
            + QStringLiteral("12345678000357") + QStringLiteral("1") + QStringLiteral("2") + QStringLiteral("07")
            + QStringLiteral("1") + lei + L(QStringLiteral("Av. Brasil, 1500"), 50)
            + L(QStringLiteral("Jardim Aurora"), 50) + B(60) + QStringLiteral("059001-500") + L(kCidade, 50)
            + QStringLiteral("QX"),
        // Officials: CPF digits, name, office 30, "3", mandate start and end, address, district,
        // 55 blanks, postal code, city 30, state, entity.
        QStringLiteral("2") + QStringLiteral("12345678909") + L(QStringLiteral("JOSÉ ANTÔNIO PEREIRA"), 100)
            + L(QStringLiteral("PREFEITO MUNICIPAL"), 30) + QStringLiteral("3") + QStringLiteral("01/01/2013")
            + QStringLiteral("31/12/2016") + L(QStringLiteral("Rua das Palmeiras, 12"), 50)
            + L(QStringLiteral("Centro"), 50) + B(55) + QStringLiteral("059000-010") + L(kCidade, 30)
            + QStringLiteral("QX") + QStringLiteral("0000000001"),
        QStringLiteral("2") + QStringLiteral("98765432100") + L(QStringLiteral("MARIA DAS GRAÇAS D ÁVILA"), 100)
            + L(QStringLiteral("PRESIDENTE DA CÂMARA"), 30) + QStringLiteral("3") + QStringLiteral("01/01/2013")
            + QStringLiteral("31/12/2016") + L(QStringLiteral("Rua do Rosário, 40"), 50)
            + L(QStringLiteral("Boa Vista"), 50) + B(55) + QStringLiteral("059000-020") + L(kCidade, 30)
            + QStringLiteral("QX") + QStringLiteral("0000000002"),
        QStringLiteral("2") + QStringLiteral("24681357928") + L(QStringLiteral("ANTÔNIO CARLOS FALCÃO"), 100)
            + L(QStringLiteral("SUPERINTENDENTE"), 30) + QStringLiteral("3") + QStringLiteral("01/01/2013") + B(10)
            + L(QStringLiteral("Av. Brasil, 1500"), 50) + L(QStringLiteral("Jardim Aurora"), 50) + B(55)
            + QStringLiteral("059001-500") + L(kCidade, 30) + QStringLiteral("QX") + QStringLiteral("0000000003"),
        // Budget units: code, name, 14 zeros, "1", law and date, 160 blanks, ten zeros,
        // 52 blanks, the entity of type 1.
        QStringLiteral("3") + QStringLiteral("0000001001") + L(QStringLiteral("SECRETARIA DA CÂMARA"), 100)
            + QStringLiteral("00000000000000") + QStringLiteral("1") + L(QStringLiteral("1100"), 20)
            + QStringLiteral("10/03/2013") + B(160) + QStringLiteral("0000000000") + B(52)
            + QStringLiteral("0000000001"),
        QStringLiteral("3") + QStringLiteral("0000002001")
            + L(QStringLiteral("GABINETE DO SECRETÁRIO DE ADMINISTRAÇÃO"), 100) + QStringLiteral("00000000000000")
            + QStringLiteral("1") + L(QStringLiteral("1100"), 20) + B(10) + B(160)
            + QStringLiteral("0000000000") + B(52) + QStringLiteral("0000000001"),
        // Officers: CPF, name, office, "3", 175 blanks, ten zeros, 32 blanks, budget unit.
        // 01.001 has no officer of its own: the municipality's, without CPF.
        QStringLiteral("4") + QStringLiteral("00000000000") + L(QStringLiteral("JOSÉ ANTÔNIO PEREIRA"), 100)
            + L(QStringLiteral("PREFEITO MUNICIPAL"), 30) + QStringLiteral("3") + B(175)
            + QStringLiteral("0000000000") + B(32) + QStringLiteral("0000001001"),
        QStringLiteral("4") + QStringLiteral("31415926590") + L(QStringLiteral("ANA PAULA MOREIRA"), 100)
            + L(QStringLiteral("SECRETÁRIA DE EDUCAÇÃO"), 30) + QStringLiteral("3") + B(175)
            + QStringLiteral("0000000000") + B(32) + QStringLiteral("0000002001"),
        QStringLiteral("9"),
    };
    // Widths per record kind: header 160 (11+4+2+1+8+10+4+100+10+10), entity 382, official 370,
    // budget unit 388, officer 370, trailer 1.
    const QList<int> lengths = {160, 382, 382, 382, 370, 370, 370, 388, 388, 370, 370, 1};
    // The expected table is checked against these widths first, so a mistyped field width fails
    // here instead of showing up as a mismatch with the generator.
    ASSERT_EQ(expected.size(), lengths.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), lengths[i]) << "expected line " << i + 1;

    // Entity "0" gives the consolidated file, with all three entities.
    const QStringList lines = generate(QStringLiteral("0"));
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The sequence is the file line number: the 02.001 budget unit record is the ninth line (0, 1,
    // 1, 1, 2, 2, 2, 3, 3).
    EXPECT_EQ(logText(), QStringLiteral("Registro:1 Sequência:9 Erro:1 Descrição do Erro: Campo Vazio(Campo:DATA DA "
                                        "LEI DA UNIDADE ORÇAMENTÁRIA: 02.001)\r\n"));
    EXPECT_EQ(error2, 1);
    // Twelve lines are written, but the panel counts eleven.
    EXPECT_EQ(panel.recordsMaximum, 11);
    EXPECT_EQ(panel.records, 11);
}

TEST_F(Anexo42Test, AnEntityTakesItsOwnRowsAndTheBudgetUnitsOfItsPower)
{
    struct Case {
        const char* empresa;
        QStringList kinds;
        QString entidade;  // of the "1" and "2" records
        QString unidade;   // code of the one "3" record
        QString gestora;   // managing entity of the "3" record
    };
    // Worked case: entity 2 maps to power 01, which selects unit 02.001, written as "0000002001".
    const Case cases[] = {
        // Type 2 (the council): power 01.
        {"2", {"0", "1", "2", "3", "4", "9"}, "0000000002", "0000002001", "0000000002"},
        // Type 1 and any other type: power 02.
        {"1", {"0", "1", "2", "3", "4", "9"}, "0000000001", "0000001001", "0000000001"},
        {"3", {"0", "1", "2", "3", "4", "9"}, "0000000003", "0000001001", "0000000003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empresa);
        const QStringList lines = generate(QString::fromLatin1(c.empresa));
        EXPECT_EQ(kinds(lines), c.kinds);
        // If the layout is wrong, the kinds check has already failed; skipping the index checks
        // avoids reading past the end of the list.
        if (lines.size() != 6)
            continue;
        // Offsets: the entity number follows the record kind; the entity and unit references close
        // records 2, 3 and 4.
        EXPECT_EQ(lines[1].mid(1, 10), c.entidade);
        EXPECT_EQ(lines[2].right(10), c.entidade);
        EXPECT_EQ(lines[3].mid(1, 10), c.unidade);
        EXPECT_EQ(lines[3].right(10), c.gestora);
        EXPECT_EQ(lines[4].right(10), c.unidade);
    }
}

TEST_F(Anexo42Test, TheOfficerOfEachFieldComesFromTheFirstSourceThatHasIt)
{
    struct Case {
        const char* name;
        const char* empresa;
        QDate today;
        // Changes made by a case stay in the database for the cases after it, so the only case
        // with a change comes last.
        std::function<void(Anexo42Test&)> change;
        const char* cpf;
        const char* nome;
        const char* cargo;
    };
    const Case cases[] = {
        // The entity's ordering period holding today: on its first day, within it and on
        // its last day (1 July to 31 December 2016).
        {"period", "1", QDate(2016, 7, 5), {}, "13579246828", "LÚCIA HELENA DE SOUZA", "PREFEITA EM EXERCÍCIO"},
        {"period's first day", "1", QDate(2016, 7, 1), {}, "13579246828", "LÚCIA HELENA DE SOUZA",
         "PREFEITA EM EXERCÍCIO"},
        {"period's last day", "1", QDate(2016, 12, 31), {}, "13579246828", "LÚCIA HELENA DE SOUZA",
         "PREFEITA EM EXERCÍCIO"},
        // The day after it no period holds: the entity's officer.
        {"day after the period", "1", QDate(2017, 1, 1), {}, "12345678909", "JOSÉ ANTÔNIO PEREIRA",
         "PREFEITO MUNICIPAL"},
        // No period: the budget unit's officer has none (01.001), so the entity's.
        {"entity", "1", QDate(2017, 1, 10), {}, "12345678909", "JOSÉ ANTÔNIO PEREIRA", "PREFEITO MUNICIPAL"},
        // Field by field: the period without CPF takes the budget unit's.
        {"field by field", "1", QDate(2016, 7, 5),
         [](Anexo42Test& t) {
             // With the period's CPF null, the CPF falls to the next source, while name and office
             // still come from the period.
             t.sql("UPDATE ORDENPER SET CPF = NULL WHERE EMPRESA = 1");
             // The formatted CPF is expected back as its digits, "11144477735".
             t.sql("INSERT INTO TABAUTORIZADOR (CODLO, NOME, CARGO, CPF) VALUES ('01.001', 'X', 'Y', '111.444.777-35')");
         },
         "11144477735", "LÚCIA HELENA DE SOUZA", "PREFEITA EM EXERCÍCIO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the date is set per case; the hour does not take part in matching a period.
        clock.set(QDateTime(c.today, QTime(9, 0)));
        if (c.change)
            c.change(*this);
        const QStringList lines = generate(QString::fromLatin1(c.empresa));
        ASSERT_EQ(lines.size(), 6);
        // Officer layout: kind at 0, CPF 11 at 1, name 100 at 12, office 30 at 112.
        EXPECT_EQ(lines[4].mid(1, 11), QString::fromLatin1(c.cpf));
        EXPECT_EQ(lines[4].mid(12, 100).trimmed(), QString::fromUtf8(c.nome));
        EXPECT_EQ(lines[4].mid(112, 30).trimmed(), QString::fromUtf8(c.cargo));
    }
}

TEST_F(Anexo42Test, TwoBudgetParameterRowsAndTwoEntitiesOfType1AreLoggedAndTheFileIsWritten)
{
    // A second budget parameter row with an earlier law date, and a second entity of type 1 with a
    // higher number.
    sql("INSERT INTO PARAMORC (LEI, DTLEI) VALUES ('LEI 9.999/2014', '2014-12-01')");
    sql("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (7, 'OUTRA PREFEITURA', '1')");
    const QStringList lines = generate(QStringLiteral("0"));
    // The extra entity adds one "1" record and one "2" record, giving fourteen lines.
    ASSERT_EQ(kinds(lines), (QStringList{"0", "1", "1", "1", "1", "2", "2", "2", "2", "3", "3", "4", "4", "9"}));
    // The earliest law, and the entity of type 1 of the lowest number.
    EXPECT_EQ(lines[1].mid(130, 30), L(QStringLiteral("LEI 9.999/2014"), 20) + QStringLiteral("01/12/2014"));
    EXPECT_EQ(lines[9].right(10), QStringLiteral("0000000001"));
    const QString log = logText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Registro:1 Sequência:2 Erro:4 Descrição do Erro: Informação do "
                                              "Registro Inválida(Campo:PARÂMETROS DO ORÇAMENTO (PARAMORC) COM MAIS "
                                              "DE UM REGISTRO: USADA A LEI LEI 9.999/2014)\r\n")))
        << log.toStdString();
    // Sequence 10 matches lines[9], the budget unit record whose managing entity was chosen.
    EXPECT_TRUE(log.contains(QStringLiteral("Sequência:10 Erro:4 Descrição do Erro: Informação do Registro "
                                            "Inválida(Campo:MAIS DE UMA ENTIDADE DO TIPO 1 (TABEMPRESA): USADA A "
                                            "ENTIDADE 1)")))
        << log.toStdString();
}

TEST_F(Anexo42Test, MissingLawDateAndOfficialNameAreLoggedAndOddValuesKeepTheirShape)
{
    sql("UPDATE PARAMORC SET DTLEI = NULL");
    // Each change on entity 3 is checked below: a blank official name, a two-character mandate
    // year, a type with no nature, and no postal code.
    sql("UPDATE TABEMPRESA SET NOME_ORDENA = '  ', INIMANDATO_ORDENA = '13', TIPO = '11', CEP = NULL WHERE EMPRESA = 3");
    const QStringList lines = generate(QStringLiteral("3"));
    ASSERT_EQ(lines.size(), 6);
    // With no law date, the date part of the field is ten blanks.
    EXPECT_EQ(lines[1].mid(130, 30), L(QStringLiteral("LEI 1.234/2015"), 20) + B(10));
    // Nature offset: 1+10+100+14+1+1 = 127.
    EXPECT_EQ(lines[1].mid(127, 2), B(2)); // no nature for type 11
    // Postal code offset: 130+30+50+50+60 = 320; a null code becomes ten zeros.
    EXPECT_EQ(lines[1].mid(320, 10), QStringLiteral("0000000000"));
    // Mandate start at 1+11+100+30+1 = 143: "01/01/" + "13" gives "01/01/13", padded to 10; the
    // blank end year leaves ten blanks.
    EXPECT_EQ(lines[2].mid(143, 20), L(QStringLiteral("01/01/13"), 10) + B(10));
    EXPECT_EQ(logText(),
              QStringLiteral("Registro:1 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio(Campo:DATA DA LEI "
                             "ORÇAMENTÁRIA)\r\n"
                             "Registro:1 Sequência:3 Erro:1 Descrição do Erro: Campo Vazio(Campo:NOME DO RESPONSÁVEL "
                             "DA UNIDADE GESTORA)\r\n"));
}

TEST(Anexo42Formats, NatureMandateAndDocuments)
{
    // "01", "0" and "11" give no nature, so the type is matched as exact text, not parsed as a
    // number.
    const std::pair<const char*, const char*> natures[] = {
        {"1", "11"}, {"2", "03"}, {"3", "12"}, {"4", "07"}, {"5", "02"}, {"6", "05"}, {"7", "04"},
        {"8", "07"}, {"9", "13"}, {"10", "09"}, {"0", ""},  {"11", ""},  {"P", ""},  {"01", ""},
    };
    for (const auto& [tipo, natureza] : natures)
        EXPECT_EQ(anexo42::natureza(QString::fromLatin1(tipo)), QString::fromLatin1(natureza)) << tipo;
    EXPECT_EQ(anexo42::mandato(QStringLiteral("01/01/"), QStringLiteral("2013")), QStringLiteral("01/01/2013"));
    // A blank year gives an empty result instead of a bare "31/12/".
    EXPECT_EQ(anexo42::mandato(QStringLiteral("31/12/"), QStringLiteral("  ")), QString());
    // The year text is appended as given, with no check of its form.
    EXPECT_EQ(anexo42::mandato(QStringLiteral("31/12/"), QStringLiteral("2016/17")), QStringLiteral("31/12/2016/17"));
    // Every non-digit is dropped: "12.345.678/0001-95" becomes "12345678000195".
    EXPECT_EQ(anexo42::digitos(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12345678000195"));
    EXPECT_EQ(anexo42::digitos(QStringLiteral("123.456.789-09")), QStringLiteral("12345678909"));
}

} // namespace

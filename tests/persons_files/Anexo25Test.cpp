#include "PersonsFilesFixture.h"

#include "annex_text/GerarAnexo25.h"
#include "annex_text/TextFormatters.h"
#include "fixtures/DemoData.h"

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;

namespace {

class Anexo25Test : public PersonsFilesTest {
protected:
    Anexo25Test() : PersonsFilesTest(GerarAnexo25, "A25") {}

    // Commitment numbers of the "1" records, in file order.
    static QStringList advances(const QString& file)
    {
        QStringList out;
        for (const QString& l : records(file, QLatin1Char('1')))
            out << l.mid(261, 12).trimmed();
        return out;
    }

    // A return record: kind, bimester, year, process 20, blank, delivery date,
    // term 10, total advanced 14, balance 14, return date, accountability date,
    // 134 blanks, line number.
    static QString devolucao(const QString& proc, const QString& entrega, const QString& valor, const QString& saldo,
                             const QString& recolhimento, const QString& prestacao, int line)
    {
        return QStringLiteral("2") + QStringLiteral("03") + QStringLiteral("2016") + L(proc, 20) + B(1) + entrega
            + L(QStringLiteral("30"), 10) + valor + saldo + recolhimento + L(prestacao, 10) + B(134)
            + NumeroLinha(line);
    }
};

TEST_F(Anexo25Test, GoldenFileOfOneEntityWithItsLog)
{
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));

    const QStringList expected = {
        // Header: kind, name, year, bimester, type, time, date, organ code (as stored),
        // organ name 100, 90 blanks, line number.
        QStringLiteral("0") + QStringLiteral("A25_201603") + QStringLiteral("2016") + QStringLiteral("03")
            + QStringLiteral("O") + QStringLiteral("14:30:00") + QStringLiteral("05/07/2016") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(90) + QStringLiteral("0000000001"),
        // Advance: kind, bimester, year, process 20, blank, organ 50, object 50, legal basis 2,
        // name 50, CPF 11, registration 20, office 40, grant date, commitment 12, value 14,
        // 4 blanks, line number.
        QStringLiteral("1") + QStringLiteral("03") + QStringLiteral("2016") + L(QStringLiteral("ADT 01/2016"), 20)
            + B(1) + L(QStringLiteral("SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO"), 50)
            + L(QStringLiteral("Suprimento de fundos para despesas de pronto pagam"), 50) + QStringLiteral("06")
            + L(QStringLiteral("ANA BEATRIZ COSTA"), 50) + QStringLiteral("11144477735") + L(QStringLiteral("000123"), 20)
            + L(QStringLiteral("AGENTE ADMINISTRATIVO"), 40) + QStringLiteral("04/05/2016") + L(QStringLiteral("301"), 12)
            + QStringLiteral("00000000150000") + B(4) + QStringLiteral("0000000002"),
        // Two returns of one day and one accountability date are summed (-100 and -50);
        // the process's first advance (28 April, of the second bimester) gives the delivery
        // date, and both its advances the total.
        devolucao(QStringLiteral("ADT 01/2016"), QStringLiteral("28/04/2016"), QStringLiteral("00000000200000"),
                  QStringLiteral("00000000015000"), QStringLiteral("01/06/2016"), QStringLiteral("05/06/2016"), 3),
        // A return without accountability.
        devolucao(QStringLiteral("ADT 01/2016"), QStringLiteral("28/04/2016"), QStringLiteral("00000000200000"),
                  QStringLiteral("00000000020000"), QStringLiteral("20/06/2016"), QString(), 4),
        // Without process and CPF: blanks there, and both logged.
        QStringLiteral("1") + QStringLiteral("03") + QStringLiteral("2016") + B(20) + B(1)
            + L(QStringLiteral("SECRETARIA MUNICIPAL DE SAÚDE"), 50) + L(QStringLiteral("Adiantamento para viagem"), 50)
            + QStringLiteral("06") + L(QStringLiteral("PEDRO HENRIQUE SEM CPF"), 50) + B(11)
            + L(QStringLiteral("000456"), 20) + L(QStringLiteral("MOTORISTA"), 40) + QStringLiteral("10/06/2016")
            + L(QStringLiteral("302"), 12) + QStringLiteral("00000000080000") + B(4) + QStringLiteral("0000000005"),
        // Trailer: kind, 229 blanks, line number.
        QStringLiteral("9") + B(229) + QStringLiteral("0000000006"),
    };
    const QList<int> lengths = {240, 301, 240, 240, 301, 240};
    expectFile(file, expected, lengths);

    EXPECT_EQ(logText(), logLine(1, 5, 1, QStringLiteral("PROCESSO DO EMPENHO 302"))
                             + logLine(1, 5, 1, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO 302")));
    EXPECT_EQ(error2, 1);
    EXPECT_EQ(panel.recordsMaximum, 4);
    EXPECT_EQ(panel.records, 4);
}

TEST_F(Anexo25Test, AdvanceWithoutSupplierOrOrganIsLoggedNotLost)
{
    // Advance 305 names a supplier that is not registered; 306 is charged to a
    // budget line of an organ (01.09) that is not registered; 307 lacks both.
    exec(QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, EXTRA) VALUES (80, 1, '01', '09', 'N')"));
    DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                         {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "VADEM", "PROC", "PRODU"},
                         {{505, 305, 1, QDate(2016, 5, 6), 999, "AD", fixtures::money("100.00"), "ADT 05/2016",
                           QStringLiteral("Sem fornecedor")},
                          {506, 306, 80, QDate(2016, 6, 11), 201, "AD", fixtures::money("100.00"), "ADT 06/2016",
                           QStringLiteral("Sem órgão")},
                          {507, 307, 80, QDate(2016, 6, 12), QVariant(), "AD", fixtures::money("100.00"),
                           QVariant(), QStringLiteral("Sem nada")},
                          {515, 305, 1, QDate(2016, 6, 1), 999, "DA", fixtures::money("-100.00"), "ADT 05/2016",
                           QStringLiteral("Devolução")},
                          // Two returns of 306 on two days: two records "2" it would have had.
                          {516, 306, 80, QDate(2016, 6, 20), 201, "DA", fixtures::money("-40.00"), "ADT 06/2016",
                           QStringLiteral("Devolução")},
                          {517, 306, 80, QDate(2016, 6, 25), 201, "DA", fixtures::money("-10.00"), "ADT 06/2016",
                           QStringLiteral("Devolução")}});
    const QString file = generate(RunFilter::entity(QStringLiteral("1")));

    // The complete advances are written as before, with their returns.
    EXPECT_EQ(advances(file), (QStringList{QStringLiteral("301"), QStringLiteral("302")}));
    EXPECT_EQ(lines(file).size(), 6);
    // In the order of their dates: 305 (6 May) after 301 (4 May) and its two
    // returns, 306 and 307 after 302 (10 June). A left-out advance has no line
    // of its own: its lines, and those of its returns (record "2"), carry the
    // number the next record written receives, and name the rows by their keys.
    const QString naoCadastrado = QStringLiteral(" NÃO CADASTRADO");
    const QString foraDoArquivo = QStringLiteral(" FORA DO ARQUIVO: ADIANTAMENTO NÃO ESCRITO");
    EXPECT_EQ(logText(),
              logLine(1, 5, 3, QStringLiteral("EMPENHO 305 PROCESSO ADT 05/2016 - FORNECEDOR 999") + naoCadastrado)
                  + logLine(2, 5, 3, QStringLiteral("DEVOLUÇÃO DO EMPENHO 305 PROCESSO ADT 05/2016 DE 01/06/2016") + foraDoArquivo)
                  + logLine(1, 5, 1, QStringLiteral("PROCESSO DO EMPENHO 302"))
                  + logLine(1, 5, 1, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO 302"))
                  + logLine(1, 6, 3, QStringLiteral("EMPENHO 306 PROCESSO ADT 06/2016 - ÓRGÃO 01.09") + naoCadastrado)
                  + logLine(2, 6, 3, QStringLiteral("DEVOLUÇÃO DO EMPENHO 306 PROCESSO ADT 06/2016 DE 20/06/2016") + foraDoArquivo)
                  + logLine(2, 6, 3, QStringLiteral("DEVOLUÇÃO DO EMPENHO 306 PROCESSO ADT 06/2016 DE 25/06/2016") + foraDoArquivo)
                  + logLine(1, 6, 3, QStringLiteral("EMPENHO 307 PROCESSO  - FORNECEDOR ") + naoCadastrado)
                  + logLine(1, 6, 3, QStringLiteral("EMPENHO 307 PROCESSO  - ÓRGÃO 01.09") + naoCadastrado));
    EXPECT_EQ(panel.recordsMaximum, 7);
    EXPECT_EQ(panel.records, 7);

    // Every advance of entity 1 granted in the bimester is in the file or in its log.
    const QString log = logText();
    for (const char* nempg : {"301", "302", "305", "306", "307"})
        EXPECT_TRUE(advances(file).contains(QLatin1String(nempg))
                    || log.contains(QStringLiteral("EMPENHO ") + QLatin1String(nempg) + QLatin1Char(' ')))
            << nempg;
}

TEST_F(Anexo25Test, ReturnsFollowTheirOwnEntitysCommitment)
{
    // Entity 2's advance has the same number (301) as entity 1's: each gets its own return.
    const QString file = generate(RunFilter::entity(QStringLiteral("0")));
    const QStringList l = lines(file);
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(advances(file), (QStringList{QStringLiteral("301"), QStringLiteral("301"), QStringLiteral("302")}));
    EXPECT_EQ(l[1].mid(7, 20), L(QStringLiteral("ADT 01/2016"), 20));
    EXPECT_TRUE(l[2].startsWith(QLatin1Char('2')) && l[3].startsWith(QLatin1Char('2')));
    EXPECT_EQ(l[4].mid(7, 20), L(QStringLiteral("CM ADT 1/2016"), 20));
    EXPECT_EQ(l[4].mid(28, 50), L(QStringLiteral("CÂMARA MUNICIPAL"), 50));
    EXPECT_EQ(l[5], devolucao(QStringLiteral("CM ADT 1/2016"), QStringLiteral("20/05/2016"),
                              QStringLiteral("00000000060000"), QStringLiteral("00000000060000"),
                              QStringLiteral("02/06/2016"), QStringLiteral("03/06/2016"), 6));
    EXPECT_TRUE(l[6].startsWith(QLatin1Char('1')));
}

TEST_F(Anexo25Test, SelectionFollowsTheWholeFilter)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList advances;
        int returns;
    };
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")), {QStringLiteral("301"), QStringLiteral("302")}, 2},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {QStringLiteral("301")}, 1},
        {"fund 001 (the health budget line)", RunFilter::fund(QStringLiteral("001"), QStringLiteral("1")),
         {QStringLiteral("302")}, 0},
        {"fund without advances", RunFilter::fund(QStringLiteral("002"), QStringLiteral("1")), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = generate(c.filter);
        EXPECT_EQ(advances(file), c.advances);
        EXPECT_EQ(records(file, QLatin1Char('2')).size(), c.returns);
    }
}

TEST_F(Anexo25Test, BalanceIsTheReturnsSumNegated)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        QString saldo;
    };
    const Case cases[] = {
        {"returns of -150.00", "-100.00", "-50.00", QStringLiteral("00000000015000")},
        {"returns of +150.00", "100.00", "50.00", QStringLiteral("-0000000015000")},
        {"returns that cancel out", "-100.00", "100.00", QStringLiteral("00000000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE DESPES SET VADEM = ? WHERE PKEMP = 511"), {fixtures::money(c.first)});
        exec(QStringLiteral("UPDATE DESPES SET VADEM = ? WHERE PKEMP = 512"), {fixtures::money(c.second)});
        const QStringList r2 = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('2'));
        ASSERT_EQ(r2.size(), 2);
        EXPECT_EQ(r2[0].mid(62, 14), c.saldo);
    }
}

TEST_F(Anexo25Test, CpfFormatsAndTheirLogs)
{
    struct Case {
        const char* name;
        QVariant insmf;
        QString cpf;
        QString log;
    };
    const Case cases[] = {
        {"masked CPF", QStringLiteral("111.444.777-35"), QStringLiteral("11144477735"), QString()},
        // A document's digits only: a CNPJ keeps its first eleven digits, and the cut is logged.
        {"CNPJ is cut to its first digits", QStringLiteral("11.222.333/0001-81"), QStringLiteral("11222333000"),
         logLine(1, 2, 4, QStringLiteral("CPF 11222333000181"))},
        // A control character inside neither becomes a blank nor pushes a digit out.
        {"control character inside", QStringLiteral("111.444") + QChar(u'\x01') + QStringLiteral("777-35"),
         QStringLiteral("11144477735"), logLine(1, 2, 4, QStringLiteral("CPF COM CARACTERE DE CONTROLE"))},
        {"blanks", QStringLiteral("  "), B(11), logLine(1, 2, 1, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO 301"))},
    };
    exec(QStringLiteral("DELETE FROM DESPES WHERE PKEMP = 502"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE DESFOR SET INSMF = ? WHERE CODIF = 201"), {c.insmf});
        const QStringList r1 = records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1'));
        ASSERT_EQ(r1.size(), 1);
        EXPECT_EQ(r1[0].mid(180, 11), c.cpf);
        EXPECT_EQ(r1[0].size(), 301);
        EXPECT_EQ(logText(), c.log);
    }
}

TEST_F(Anexo25Test, ReturnWithoutProcessIsLogged)
{
    exec(QStringLiteral("UPDATE DESPES SET PROC = NULL WHERE PKEMP = 513"));
    const QStringList l = lines(generate(RunFilter::entity(QStringLiteral("1"))));
    ASSERT_EQ(l.size(), 6);
    // Without a process there is no first advance nor total either.
    EXPECT_EQ(l[3], devolucao(QString(), B(10), QStringLiteral("00000000000000"), QStringLiteral("00000000020000"),
                              QStringLiteral("20/06/2016"), QString(), 4));
    EXPECT_TRUE(logText().startsWith(logLine(2, 4, 1, QStringLiteral("PROCESSO"))));
}

TEST_F(Anexo25Test, EmptyBimesterAndAdvancesOfValueZero)
{
    const QStringList first = lines(generate(RunFilter::entity(QStringLiteral("0")), QStringLiteral("01")));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1], QStringLiteral("9") + B(229) + QStringLiteral("0000000002"));
    EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_A25_201601.dat")));

    exec(QStringLiteral("UPDATE DESPES SET VADEM = 0 WHERE PKEMP = 502"));
    EXPECT_EQ(advances(generate(RunFilter::entity(QStringLiteral("1")))), QStringList{QStringLiteral("301")});
}

} // namespace

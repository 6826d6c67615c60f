/*
 * Checks the bimester expenditure annex and the expenditure-by-function file against a small fixed
 * budget. The fixture empties the expenditure tables and inserts five budget lines of two
 * entities, two commitments carried over from the earlier exercise and the bimester's values. Each
 * test then runs a generator and reads back the fixed-width text file and its error log. rec4 and
 * rec1 rebuild expected detail records field by field, so the golden files can be compared line by
 * line. categories and combinations pull out the columns that the filter tests compare.
 * Anexo02Test builds on the same fixture and adds an intra-budget line, a line without function
 * and a carried-over combination.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo01Despesa.h"
#include "annex_text/GerarAnexo02.h"
#include "annex_text/layout/Anexo02Layout.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "fixtures/BudgetLevelProcedures.h"
#include "fixtures/DemoData.h"
#include "platform/system/Clock.h"

#include <QSet>

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// Budget lines of two entities and two funds ("B1" and "0'1"), one carried
// over from an earlier exercise with its unprocessed payables, a local
// function whose court code differs ("72" is the court's "07") and one that
// is not mapped ("73").
class Anexo01DespesaTest : public RunDbTest {
protected:
    void SetUp() override
    {
        RunDbTest::SetUp();
        // Removes any expenditure rows already present, so the files hold only the lines inserted
        // below.
        exec(QStringLiteral("DELETE FROM DESSUB"));
        exec(QStringLiteral("DELETE FROM VIEWLIQ"));
        exec(QStringLiteral("DELETE FROM DESPES"));
        exec(QStringLiteral("DELETE FROM DESDIS"));
        // Only the carried-over commitments' category is added here; its court code is the same
        // string.
        DemoData::insertRows(conn(), QStringLiteral("TABCATEC"), {"CATEC", "NOME", "COD_VUK"},
                             {{"3.3.90.39", "SERVICOS PJ (ANTERIOR)", "3.3.90.39"}});
        // Function 71 maps to itself, 72 to court function 07, and 73 has no court code.
        DemoData::insertRows(conn(), QStringLiteral("TABFUNCAO"), {"FUNCAO", "NOME", "FUNCAO_VUK"},
                             {{"71", "SETE UM", "71"}, {"72", "SETE DOIS", "07"}, {"73", "SEM CODIGO", QVariant()}});
        DemoData::insertRows(conn(), QStringLiteral("TABSUBFUNCAO"), {"SUBFUNCAO", "NOME", "SUBFUNCAO_VUK"},
                             {{"711", "SUB UM", "711"}, {"712", "SUB DOIS", "712"}});
        // Programme 7002 has no name, which the golden log reports at its record "10".
        DemoData::insertRows(conn(), QStringLiteral("TABPROGRAMA"), {"PROGRAMA", "NOME"},
                             {{"7001", "PROGRAMA SETE"}, {"7002", QVariant()}});
        DemoData::insertRows(conn(), QStringLiteral("TABPROJATIV"), {"PROJATIV", "NOME"},
                             {{"7101", "ACAO UM"}, {"7102", "ACAO DOIS"}});
        DemoData::insertRows(conn(), QStringLiteral("TABUNIDADE"), {"PODER", "ORGAO", "UNIDADE", "NOME"},
                             {{"07", "01", "001", "SECRETARIA SETE"}, {"07", "02", "001", "FUNDO SETE"}});
        // Fichas 201 and 202 belong to entity 1, and 203 and 204 to entity 2. 204 has no fund,
        // subfunction, programme or action, and the log reports 203's category and source as
        // having no court code. 290 is marked extra and has no category; the carried-over
        // commitments hang on it.
        DemoData::insertRows(
            conn(), QStringLiteral("DESDIS"),
            {"FICHA", "EMPRESA", "FUNDO", "PODER", "ORGAO", "UNIDADE", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA",
             "PROJATIV", "CATEC", "BALCO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA", "MODALIDADE"},
            {
                {201, 1, "B1", "07", "01", "001", "0701001", "71", "711", "7001", "7101", "3.3.90.30.00", "3.3.1.1",
                 "0", "1", "000", "N", "90"},
                {202, 1, "0'1", "07", "02", "001", "0702001", "72", "712", "7002", "7102", "3.1.90.11.00", "3.1.1.1",
                 "0", "1", "018", "N", "91"},
                {203, 2, "0'1", "07", "01", "001", "0701001", "73", "711", "7001", "7101", "9.9.99.99.99", "3.3.1.1",
                 "0", "2", "100", "N", QVariant()},
                {204, 2, QVariant(), "07", "01", "001", "0701001", "71", QVariant(), QVariant(), QVariant(),
                 "3.3.90.30.00", "3.3.1.1", "0", "1", "000", "N", "90"},
                {290, 1, "B1", "07", "01", "001", "0701001", "71", "711", "7001", "7101", QVariant(),
                 "3211.1.01.00", "0", "1", "000", "S", "90"},
            });
        // Both commitments keep their former category, functional classification and unit: 901 for
        // 300.00 and 902 for 50.00.
        DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                             {"PKEMP", "NEMPG", "FICHA", "DATAE", "VADEM", "CATEC_ANT", "CFPRO_ANT",
                              "CODLO_ANT", "FRI", "FRG", "FRC"},
                             {
                                 {901, 901, 290, QDate(2015, 11, 3), money("300.00"), "3.3.90.39",
                                  "71.711.7003.7103", "0701001", "0", "1", "000"},
                                 // Liquidated in 2015: not an unprocessed payable.
                                 {902, 902, 290, QDate(2015, 11, 4), money("50.00"), "3.3.90.39",
                                  "71.711.7003.7103", "0701001", "0", "1", "000"},
                             });
        // With 902 liquidated, only 901's 300.00 reaches the last amount column of the
        // carried-over record.
        DemoData::insertLiquidations(conn(), {"PKEMP", "NUMSUB", "DATAE", "VADEM"},
                             {{902, 1, QDate(2015, 12, 10), money("50.00")}});
        // Seven amounts per row for the bimester's period. The two rows of ficha 201 end up in one
        // record: 1000.00 + 10.00 = 1010.00 in the first column.
        fixtures::BudgetLevelProcedures::insertExpenditure(
            conn(), QDate(2016, 5, 1), QDate(2016, 6, 30),
            {
                {201, "3.3.90.30.00", money("1000.00"), money("200.00"), money("100.00"), money("300.00"),
                 money("50.00"), money("150.00"), money("120.00")},
                {201, "3.3.90.30.00", money("10.00"), money("0.00"), money("1.00"), money("1.00"), money("1.00"),
                 money("1.00"), money("1.00")},
                {202, "3.1.90.11.00", money("500.00"), money("-550.00"), money("20.00"), money("40.00"),
                 money("10.00"), money("30.00"), money("25.00")},
                {203, "9.9.99.99.99", money("70.00"), money("0.00"), money("0.00"), money("0.00"), money("0.00"),
                 money("0.00"), money("0.00")},
            });
    }

    // Runs the annex generator, keeps its return code in error2, and reads back "A1D_2016" plus
    // the bimester plus ".TXT" through readCp1252.
    QString generate(const QString& bim, const RunFilter& filter)
    {
        error2 = runGenerator(GerarAnexo01Despesa, *db, panel, outDir(), bim, filter, services());
        return readCp1252(outDir() + QStringLiteral("A1D_2016") + bim + QStringLiteral(".TXT"));
    }

    // The error log of the run for the same bimester, read the same way.
    QString logText(const QString& bim) const
    {
        return readCp1252(outDir() + QStringLiteral("log_erro_A1D_2016") + bim + QStringLiteral(".dat"));
    }

    // Category codes of the "4 " records, in file order.
    static QStringList categories(const QString& file)
    {
        QStringList out;
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("4 ")))
                out << line.mid(2, 8).trimmed();
        return out;
    }

    // A fixed clock makes the date and time in the header the same on every run.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
    // Stays -1 until a run stores the generator's result.
    int error2 = -1;
};

// A zero amount: fourteen places, the last two being cents, as 500.00 becomes "00000000050000".
const QString Z14 = QStringLiteral("00000000000000");

// Builds an expected 419-character detail record: 2 + 8 + 1 + 10 + 11 + 5 + 1 + 4 + 1 + 4
// characters, then 8 × 14 amounts, 250 blanks and the 10-character line number. The unit starts at
// offset 21, the programme at 38, the action at 43 and the amounts at 47, which are the offsets
// the other tests read.
QString rec4(const QString& catec, const QString& fonte, const QString& codlo, const QString& funcional,
             const QString& programa, const QString& projativ, const QStringList& amounts, int line)
{
    // The eighth amount holds the carried-over unprocessed payables, as the golden records show.
    EXPECT_EQ(amounts.size(), 8);
    return QStringLiteral("4 ") + L(catec, 8) + QStringLiteral("0") + L(fonte, 10) + L(codlo, 11) + L(funcional, 5)
        + QStringLiteral("0") + L(programa, 4) + QStringLiteral("0") + L(projativ, 4) + amounts.join(QString())
        + B(250) + NumeroLinha(line);
}

TEST_F(Anexo01DespesaTest, GoldenFileOfEntityOneWithItsLog)
{
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));

    // Thirteen lines: programme 7003 and action 7103 come only from the carried-over functional
    // code, and the detail records are sorted by category. Ficha 202's updated appropriation,
    // 500.00 - 550.00 = -50.00, is written as "-" and 13 digits. Ficha 201's second column is
    // 1000.00 + 200.00 + 10.00 + 0.00 = 1210.00.
    const QStringList expected = {
        // Header as in the revenue file, with the file's own name.
        QStringLiteral("0") + QStringLiteral("A1D_201603") + QStringLiteral("2016") + QStringLiteral("03")
            + QStringLiteral("O") + QStringLiteral("05/07/2016") + QStringLiteral("14:30:00") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(269) + QStringLiteral("0000000001"),
        // Programmes: "10", code, name 255, 148 blanks, line number (the carried-over one included).
        QStringLiteral("10") + QStringLiteral("7001") + L(QStringLiteral("PROGRAMA SETE"), 255) + B(148)
            + NumeroLinha(2),
        QStringLiteral("10") + QStringLiteral("7002") + B(255) + B(148) + NumeroLinha(3),
        QStringLiteral("10") + QStringLiteral("7003") + B(255) + B(148) + NumeroLinha(4),
        // Projects and activities: "20", programme, "0", action, name 255, 143 blanks, line number.
        QStringLiteral("20") + QStringLiteral("7001") + QStringLiteral("0") + QStringLiteral("7101")
            + L(QStringLiteral("ACAO UM"), 255) + B(143) + NumeroLinha(5),
        QStringLiteral("20") + QStringLiteral("7002") + QStringLiteral("0") + QStringLiteral("7102")
            + L(QStringLiteral("ACAO DOIS"), 255) + B(143) + NumeroLinha(6),
        QStringLiteral("20") + QStringLiteral("7003") + QStringLiteral("0") + QStringLiteral("7103") + B(255) + B(143)
            + NumeroLinha(7),
        // Units: "3", unit 11, name 255, 142 blanks, line number.
        QStringLiteral("3") + L(QStringLiteral("0701001"), 11) + L(QStringLiteral("SECRETARIA SETE"), 255) + B(142)
            + NumeroLinha(8),
        QStringLiteral("3") + L(QStringLiteral("0702001"), 11) + L(QStringLiteral("FUNDO SETE"), 255) + B(142)
            + NumeroLinha(9),
        // Budget lines by category. The court's function 07 of local 72 keeps the
        // line's amounts; the updated appropriation 500 - 550 keeps its sign.
        rec4(QStringLiteral("319011"), QStringLiteral("0101800000"), QStringLiteral("0702001"),
             QStringLiteral("07712"), QStringLiteral("7002"), QStringLiteral("7102"),
             {QStringLiteral("00000000050000"), QStringLiteral("-0000000005000"), QStringLiteral("00000000002000"),
              QStringLiteral("00000000004000"), QStringLiteral("00000000001000"), QStringLiteral("00000000003000"),
              QStringLiteral("00000000002500"), Z14},
             10),
        rec4(QStringLiteral("339030"), QStringLiteral("0100000000"), QStringLiteral("0701001"),
             QStringLiteral("71711"), QStringLiteral("7001"), QStringLiteral("7101"),
             {QStringLiteral("00000000101000"), QStringLiteral("00000000121000"), QStringLiteral("00000000010100"),
              QStringLiteral("00000000030100"), QStringLiteral("00000000005100"), QStringLiteral("00000000015100"),
              QStringLiteral("00000000012100"), Z14},
             11),
        // The carried-over line: no values of the exercise, its payable not
        // liquidated in 2015 (the liquidated one is left out).
        rec4(QStringLiteral("339039"), QStringLiteral("0100000000"), QStringLiteral("0701001"),
             QStringLiteral("71711"), QStringLiteral("7003"), QStringLiteral("7103"),
             {Z14, Z14, Z14, Z14, Z14, Z14, Z14, QStringLiteral("00000000030000")}, 12),
        QStringLiteral("9") + B(408) + NumeroLinha(13),
    };
    // Checks the expected strings themselves, so a width mistake in the test fails on its own
    // before the comparison with the file.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), 419) << "expected line " << i + 1;
    // Every record layout of the annex must have the same width as the expected lines.
    for (const layout::RecordLayout* r : {&layout::anexo01::header(), &layout::anexo01::programa(),
                                          &layout::anexo01::projetoAtividade(), &layout::anexo01::unidade(),
                                          &layout::anexo01::despesa(), &layout::anexo01::trailer()})
        EXPECT_EQ(r->length(), 419) << r->kind();

    // Line by line first, so a difference names its line. The split leaves an empty last item
    // after the final CRLF, which the bound on expected skips.
    const QStringList lines = file.split(QStringLiteral("\r\n"));
    for (int i = 0; i < expected.size() && i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // Then the whole file, which also catches extra lines and a missing final CRLF.
    EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Each missing name is logged with Erro 1 at the sequence of its own record: 3 and 4 are
    // programmes 7002 and 7003, and 7 is action 7103.
    EXPECT_EQ(logText(QStringLiteral("03")),
              QString::fromUtf8("Registro:1 Sequência:3 Erro:1 Descrição do Erro: Campo Vazio(Campo:PROGRAMA 7002 SEM "
                                "DESCRIÇÃO NA TABELA DA DESPESA)\r\n"
                                "Registro:1 Sequência:4 Erro:1 Descrição do Erro: Campo Vazio(Campo:PROGRAMA 7003 SEM "
                                "DESCRIÇÃO NA TABELA DA DESPESA)\r\n"
                                "Registro:1 Sequência:7 Erro:1 Descrição do Erro: Campo Vazio(Campo:PROJETO/ATIVIDADE "
                                "7103 SEM DESCRIÇÃO NA TABELA DA DESPESA)\r\n"));
    // The progress maximum and the final count agree, so the progress reaches its end.
    EXPECT_EQ(panel.recordsMaximum, 3 + 2);
    EXPECT_EQ(panel.records, 3 + 2);
}

TEST_F(Anexo01DespesaTest, BudgetLineOfAnUnregisteredProgrammeOrActionIsLogged)
{
    // Programme 7002 and action 7102 of budget line 202 are not registered: the
    // line is written, without records "10" and "20" for them, and logged.
    exec(QStringLiteral("DELETE FROM TABPROGRAMA WHERE PROGRAMA = '7002'"));
    exec(QStringLiteral("DELETE FROM TABPROJATIV WHERE PROJATIV = '7102'"));
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));
    const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Two fewer lines than the golden 13, because the records "10" and "20" of 7002 and 7102 are
    // gone.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[7].mid(0, 10), QStringLiteral("4 319011  "));
    const QString log = logText(QStringLiteral("03"));
    const QString linha = QString::fromUtf8("Registro:1 Sequência:%1 Erro:%2 Descrição do Erro: %3(Campo:%4)\r\n");
    const QString naoEncontrado = QString::fromUtf8("Registro não Encontrado");
    // The missing names keep Erro 1 at their records, now 3 and 5. The unregistered programme and
    // action take Erro 3 at sequence 8, the detail record that names them.
    EXPECT_EQ(log, linha.arg(3).arg(1).arg(QStringLiteral("Campo Vazio"),
                                           QString::fromUtf8("PROGRAMA 7003 SEM DESCRIÇÃO NA TABELA DA DESPESA"))
                       + linha.arg(5).arg(1).arg(QStringLiteral("Campo Vazio"),
                                                 QString::fromUtf8("PROJETO/ATIVIDADE 7103 SEM DESCRIÇÃO NA TABELA DA DESPESA"))
                       + linha.arg(8).arg(3).arg(naoEncontrado,
                                                 QString::fromUtf8("PROGRAMA 7002 NÃO CADASTRADO NA TABELA DA DESPESA"))
                       + linha.arg(8).arg(3).arg(naoEncontrado, QString::fromUtf8("PROJETO/ATIVIDADE 7102 DO PROGRAMA "
                                                                                  "7002 NÃO CADASTRADO NA TABELA DA DESPESA")));
    // Every programme and action a record "4 " names has its record "10" and "20" or a log line.
    QSet<QString> programas, acoes;
    // A programme key is characters 3 to 6 of a record "10"; an action key is the programme plus
    // the four characters after the "0" separator of a record "20".
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("10")))
            programas << l.mid(2, 4);
        if (l.startsWith(QLatin1String("20")))
            acoes << l.mid(2, 4) + l.mid(7, 4);
    }
    for (const QString& l : lines) {
        if (!l.startsWith(QLatin1String("4 ")))
            continue;
        // Offsets 38 and 43 follow rec4's layout.
        const QString programa = l.mid(38, 4);
        const QString acao = l.mid(43, 4);
        // The trailing blank makes the log match the whole code rather than a prefix of a longer
        // one.
        EXPECT_TRUE(programas.contains(programa) || log.contains(QStringLiteral("PROGRAMA ") + programa + QLatin1Char(' ')))
            << programa.toStdString();
        EXPECT_TRUE(acoes.contains(programa + acao) || log.contains(QStringLiteral("PROJETO/ATIVIDADE ") + acao))
            << acao.toStdString();
    }
}

TEST_F(Anexo01DespesaTest, BudgetLineWithoutARegisteredUnitIsLogged)
{
    // Each change leaves one budget line of entity 1 without its record "3"
    // (or its unit without a name): every line is still written, and the log
    // line names the unit at the line number of the record it is about.
    struct Case {
        const char* name;
        const char* change;
        const char* undo;
        int units;          // records "3" written
        int line;           // the record the log line is about
        const char* record; // its kind
        QString log;
    };
    const QString linha = QString::fromUtf8("Registro:1 Sequência:%1 Erro:%2 Descrição do Erro: %3(Campo:%4)\r\n");
    const Case cases[] = {
        {"unit of line 202 not registered",
         "DELETE FROM TABUNIDADE WHERE PODER = '07' AND ORGAO = '02' AND UNIDADE = '001'",
         "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME) VALUES ('07', '02', '001', 'FUNDO SETE')", 1, 9, "4 ",
         linha.arg(9).arg(3).arg(QString::fromUtf8("Registro não Encontrado"),
                                 QString::fromUtf8("UNIDADE ORÇAMENTÁRIA 0702001 NÃO CADASTRADA NA TABELA DA DESPESA"))},
        {"unit of line 202 without a name",
         "UPDATE TABUNIDADE SET NOME = NULL WHERE PODER = '07' AND ORGAO = '02' AND UNIDADE = '001'",
         "UPDATE TABUNIDADE SET NOME = 'FUNDO SETE' WHERE PODER = '07' AND ORGAO = '02' AND UNIDADE = '001'", 2, 9, "3",
         linha.arg(9).arg(1).arg(QStringLiteral("Campo Vazio"),
                                 QString::fromUtf8("UNIDADE ORÇAMENTÁRIA 0702001 SEM DESCRIÇÃO NA TABELA DA DESPESA"))},
        {"carried-over line without its former unit", "UPDATE DESPES SET CODLO_ANT = NULL",
         "UPDATE DESPES SET CODLO_ANT = '0701001'", 2, 12, "4 ",
         linha.arg(12).arg(1).arg(QStringLiteral("Campo Vazio"),
                                  QString::fromUtf8("EMPENHO/FICHA - UNIDADE ORÇAMENTÁRIA NÃO INFORMADA"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromLatin1(c.change));
        const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));
        // Undone right after the run, so the next case starts from the fixture's rows.
        exec(QString::fromLatin1(c.undo));
        const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QSet<QString> unidades;
        int written = 0;
        for (const QString& l : lines) {
            if (l.startsWith(QLatin1Char('3'))) {
                unidades << l.mid(1, 11).trimmed();
                ++written;
            }
        }
        EXPECT_EQ(written, c.units);
        // All three detail records of entity 1 are written in every case.
        EXPECT_EQ(categories(file).size(), 3);
        const QString log = logText(QStringLiteral("03"));
        EXPECT_TRUE(log.contains(c.log)) << log.toStdString();
        // The line number the log gives is that of the budget line's own record.
        if (c.line - 1 < lines.size()) {
            EXPECT_TRUE(lines[c.line - 1].startsWith(QLatin1String(c.record)));
            // The line number takes the last ten characters of the record.
            EXPECT_EQ(lines[c.line - 1].right(10), NumeroLinha(c.line));
        }
        // Every unit a record "4 " names has its record "3" or a log line.
        for (const QString& l : lines) {
            if (!l.startsWith(QLatin1String("4 ")))
                continue;
            // The unit starts at offset 21 and is eleven wide. In case 3 it is blank for the
            // carried-over line, so the check relies on the log text "UNIDADE ORÇAMENTÁRIA".
            const QString unidade = l.mid(21, 11).trimmed();
            EXPECT_TRUE((!unidade.isEmpty() && unidades.contains(unidade))
                        || log.contains(QString::fromUtf8("UNIDADE ORÇAMENTÁRIA ") + unidade))
                << unidade.toStdString();
        }
    }
}

TEST_F(Anexo01DespesaTest, MissingCourtCodesAreLoggedInTheirOrder)
{
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("2")));
    const QString vazio = QString::fromUtf8("Registro:1 Sequência:%1 Erro:1 Descrição do Erro: Campo Vazio(Campo:%2)");
    const QStringList expected = {
        // Line 5: the line without programme, action and subfunction.
        vazio.arg(5).arg(QString::fromUtf8("EMPENHO/FICHA - PROGRAMA NÃO INFORMADO")),
        vazio.arg(5).arg(QString::fromUtf8("EMPENHO/FICHA - PROJETO/ATIVIDADE NÃO INFORMADO")),
        vazio.arg(5).arg(QString::fromUtf8("EMPENHO/FICHA - SUBFUNCAO NÃO INFORMADO")),
        // Line 6: no court category, no court source, an unmapped function.
        vazio.arg(6).arg(QStringLiteral("CODIGO DA DESPESA")),
        vazio.arg(6).arg(QString::fromUtf8("CÓDIGO DESPESA VUK NÃO INFORMADA")),
        vazio.arg(6).arg(QString::fromUtf8("FONTE DE RECURSO GRUPO VUK NÃO INFORMADA")),
        vazio.arg(6).arg(QString::fromUtf8("FONTE DE RECURSO CODIGO VUK NÃO INFORMADA")),
        vazio.arg(6).arg(QString::fromUtf8("EMPENHO/FICHA - FUNCÃO NÃO INFORMADO")),
        vazio.arg(6).arg(QStringLiteral("FONTE DE RECURSO VUK")),
        QString::fromUtf8("Registro:1 Sequência:6 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:FONTE "
                          "DE RECURSO VUK)"),
    };
    // The comparison is exact, so the order of messages within one sequence is checked too.
    EXPECT_EQ(logText(QStringLiteral("03")), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The unmapped line is written with what there is: blanks for the codes, its amounts.
    const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header, one programme, one action, one unit, two detail records and the trailer.
    ASSERT_EQ(lines.size(), 7);
    // Ficha 203 has a blank category, and its unmapped function leaves only the subfunction in the
    // functional field. Its 70.00 fills both the first and the second amount.
    EXPECT_EQ(lines[5], rec4(QString(), QStringLiteral("000000"), QStringLiteral("0701001"), QStringLiteral("711"),
                             QStringLiteral("7001"), QStringLiteral("7101"),
                             {QStringLiteral("00000000007000"), QStringLiteral("00000000007000"), Z14, Z14, Z14, Z14,
                              Z14, Z14},
                             6));
    // This run returns 1; the expenditure-by-function golden run below, which logs nothing,
    // returns 0.
    EXPECT_EQ(error2, 1);
}

TEST_F(Anexo01DespesaTest, FiltersSelectTheLinesOfTheEntityOrFund)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList categories;
    };
    // Entity "0" takes every entity, and the 339030 lines of fichas 201 and 204 stay separate
    // records. Fund B1 gives ficha 201 and the carried-over ficha 290. Fund "0'1" gives 202 and
    // 203, so the apostrophe reaches the filter as part of the value.
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")), {"319011", "339030", "339039"}},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {"339030", ""}},
        {"consolidated", RunFilter::entity(QStringLiteral("0")), {"319011", "339030", "339030", "339039", ""}},
        {"fund with a capital B", RunFilter::fund(QStringLiteral("B1")), {"339030", "339039"}},
        {"fund with an apostrophe", RunFilter::fund(QStringLiteral("0'1")), {"319011", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = generate(QStringLiteral("03"), c.filter);
        EXPECT_EQ(categories(file), c.categories);
    }
    // The fund's carried-over line keeps its payables.
    const QString fund = generate(QStringLiteral("03"), RunFilter::fund(QStringLiteral("B1")));
    EXPECT_TRUE(fund.contains(QStringLiteral("00000000030000") + B(250) + NumeroLinha(8)
                              + QStringLiteral("\r\n")))
        << fund.toStdString();
}

TEST_F(Anexo01DespesaTest, AnEmptyBudgetGivesTheFrame)
{
    // No values are stored for the fourth bimester; the lines are still listed,
    // with zero amounts.
    const QString file = generate(QStringLiteral("04"), RunFilter::entity(QStringLiteral("1")));
    const QStringList lines = file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The same thirteen lines as the golden file of the third bimester.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[10].mid(47, 112), Z14.repeated(8));
}

// The expenditure by function and subfunction on the same budget, with an
// intra-budget line of a function the ordinary lines use, a line without
// function and subfunction, and a combination only carried-over payables have.
class Anexo02Test : public Anexo01DespesaTest {
protected:
    void SetUp() override
    {
        Anexo01DespesaTest::SetUp();
        // Ficha 205 has modality 91 on the same 71.711 as ficha 201, and the golden file writes it
        // with kind "2". Ficha 206 has no function or subfunction.
        DemoData::insertRows(
            conn(), QStringLiteral("DESDIS"),
            {"FICHA", "EMPRESA", "FUNDO", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV", "CATEC", "BALCO",
             "FONCODIGO", "EXTRA", "MODALIDADE"},
            {
                {205, 1, "B1", "0701001", "71", "711", "7001", "7101", "3.3.91.39.00", "3.3.1.1", "000", "N", "91"},
                {206, 1, "B1", "0701001", QVariant(), QVariant(), "7001", "7101", "3.3.90.30.00", "3.3.1.1", "000",
                 "N", "90"},
            });
        // Commitment 903 on ficha 290 names 74.744, a combination no budget line has. It has no
        // liquidation, so its 40.00 stays payable.
        DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                             {"PKEMP", "NEMPG", "FICHA", "DATAE", "VADEM", "CATEC_ANT", "CFPRO_ANT"},
                             {{903, 903, 290, QDate(2015, 12, 1), money("40.00"), "3.3.90.39",
                               "74.744.7003.7103"}});
        // Ficha 206 stores only its appropriation; its null amounts come out as zeros.
        fixtures::BudgetLevelProcedures::insertExpenditure(
            conn(), QDate(2016, 5, 1), QDate(2016, 6, 30),
            {
                {205, "3.3.91.39.00", money("77.00"), money("3.00"), money("7.00"), money("8.00"), money("1.00"),
                 money("2.00"), money("0.00")},
                {206, "3.3.90.30.00", money("5.00"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                 QVariant()},
            });
    }

    // Runs the expenditure-by-function generator for the third bimester and reads "DPF0316S.TXT".
    QString generateDpf(const RunFilter& filter)
    {
        error2 = runGenerator(GerarAnexo02, *db, panel, outDir(), QStringLiteral("03"), filter, services());
        return readCp1252(outDir() + QStringLiteral("DPF0316S.TXT"));
    }

    // "function+subfunction|kind" of the "1" records, in file order.
    static QStringList combinations(const QString& file)
    {
        QStringList out;
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("1 ")))
                out << line.mid(2, 5) + QLatin1Char('|') + line.mid(106, 1);
        return out;
    }
};

// 160 characters: "1 ", function 2, subfunction 3, one blank, seven 14-place amounts, the kind, 43
// blanks and the line number.
QString rec1(const QString& funcao, const QString& subfuncao, const QStringList& amounts, const QString& tipo,
             int line)
{
    EXPECT_EQ(amounts.size(), 7);
    return QStringLiteral("1 ") + funcao + subfuncao + B(1) + amounts.join(QString()) + tipo + B(43)
        + NumeroLinha(line);
}

TEST_F(Anexo02Test, GoldenFileOfEntityOne)
{
    const QString file = generateDpf(RunFilter::entity(QStringLiteral("1")));
    // Unlike annex 1, the header gives the time before the date, and the records keep the local
    // function code, 72 rather than 07. The ordinary 71.711 record takes 901's 300.00 as its
    // seventh amount. The intra-budget one has 77.00 and then 77.00 + 3.00 = 80.00.
    const QStringList expected = {
        // Header: "0DESPFUNC  ", year, bimester, type, time, date, organ code as stored,
        // organ name 100, 10 blanks, line number.
        QStringLiteral("0DESPFUNC  ") + QStringLiteral("2016") + QStringLiteral("03") + QStringLiteral("O")
            + QStringLiteral("14:30:00") + QStringLiteral("05/07/2016") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(10) + QStringLiteral("0000000001"),
        // The line without function and subfunction keeps its appropriation.
        rec1(QStringLiteral("00"), QStringLiteral("000"),
             {QStringLiteral("00000000000500"), QStringLiteral("00000000000500"), Z14, Z14, Z14, Z14, Z14},
             QStringLiteral("1"), 2),
        // Ordinary and intra-budget lines of 71.711, each with its own values; the
        // carried-over payable not liquidated in 2015 goes to the ordinary one.
        rec1(QStringLiteral("71"), QStringLiteral("711"),
             {QStringLiteral("00000000101000"), QStringLiteral("00000000121000"), QStringLiteral("00000000010100"),
              QStringLiteral("00000000030100"), QStringLiteral("00000000005100"), QStringLiteral("00000000015100"),
              QStringLiteral("00000000030000")},
             QStringLiteral("1"), 3),
        rec1(QStringLiteral("71"), QStringLiteral("711"),
             {QStringLiteral("00000000007700"), QStringLiteral("00000000008000"), QStringLiteral("00000000000700"),
              QStringLiteral("00000000000800"), QStringLiteral("00000000000100"), QStringLiteral("00000000000200"),
              Z14},
             QStringLiteral("2"), 4),
        rec1(QStringLiteral("72"), QStringLiteral("712"),
             {QStringLiteral("00000000050000"), QStringLiteral("-0000000005000"), QStringLiteral("00000000002000"),
              QStringLiteral("00000000004000"), QStringLiteral("00000000001000"), QStringLiteral("00000000003000"),
              Z14},
             QStringLiteral("2"), 5),
        // Only among the carried-over commitments: its payables alone.
        rec1(QStringLiteral("74"), QStringLiteral("744"),
             {Z14, Z14, Z14, Z14, Z14, Z14, QStringLiteral("00000000004000")}, QStringLiteral("1"), 6),
        QStringLiteral("9") + B(149) + NumeroLinha(7),
    };
    // The expected lines and the three layouts must all be 160 characters wide.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), 160) << "expected line " << i + 1;
    for (const layout::RecordLayout* r :
         {&layout::anexo02::header(), &layout::anexo02::detalhe(), &layout::anexo02::trailer()})
        EXPECT_EQ(r->length(), 160) << r->kind();
    const QStringList lines = file.split(QStringLiteral("\r\n"));
    for (int i = 0; i < expected.size() && i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Nothing is logged.
    EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_DPF0316S.dat")));
    // A run that logs nothing returns 0.
    EXPECT_EQ(error2, 0);
    EXPECT_EQ(panel.recordsMaximum, 5 + 2);
    EXPECT_EQ(panel.records, 5 + 2);
}

TEST_F(Anexo02Test, FiltersSelectTheCombinationsOfTheEntityOrFund)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList combinations;
    };
    // Entity 2 gives 71000 from ficha 204, whose missing subfunction is written as 000, and 73711
    // from ficha 203. The consolidated list merges both entities in function and subfunction
    // order.
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")),
         {"00000|1", "71711|1", "71711|2", "72712|2", "74744|1"}},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {"71000|1", "73711|1"}},
        {"consolidated", RunFilter::entity(QStringLiteral("0")),
         {"00000|1", "71000|1", "71711|1", "71711|2", "72712|2", "73711|1", "74744|1"}},
        {"fund with a capital B", RunFilter::fund(QStringLiteral("B1")),
         {"00000|1", "71711|1", "71711|2", "74744|1"}},
        {"fund with an apostrophe", RunFilter::fund(QStringLiteral("0'1")), {"72712|2", "73711|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(combinations(generateDpf(c.filter)), c.combinations);
    }
    // A line without modality is ordinary and keeps its appropriation.
    const QString file = generateDpf(RunFilter::entity(QStringLiteral("2")));
    // After the blank that follows the subfunction comes the first amount, 70.00.
    EXPECT_TRUE(file.contains(QStringLiteral("1 73711 00000000007000")));
}

} // namespace

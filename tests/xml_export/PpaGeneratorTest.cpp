// The PPA document written from the demo exercise's database: its content, its
// bytes, the function and subfunction checks and their log, and the failures.
#include "XmlExportTestSupport.h"
#include "support/SmallDisk.h"

#include "platform/firebird/FbError.h"
#include "xml_export/SalvarXML.h"
#include "xml_export/UXML_PPA.h"
#include "xml_binding/ppa/XSD_PPA.h"

#include <QDomDocument>
#include <functional>

using namespace qolt::xmlexport;

namespace {

class PpaGenerator : public xmltest::GeneratorTest {
protected:
    QString outPath(const char* name) const { return out.filePath(QLatin1String(name)); }
    QByteArray bytes() const { return xmltest::readBytes(outPath("PPA.XML")); }
    QStringList log() const { return xmltest::latin1Lines(outPath("log_erro_PPA.dat")); }

    // Action 1001 gets a function the court does not know: the document logs one problem.
    void functionNotTheCourts(xmltest::Undo& undo)
    {
        db.run(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '29' WHERE PROJATIV = '1001'"));
        undo.add(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '26' WHERE PROJATIV = '1001'"));
    }

    // Programme 0004 gets this name and objective until `undo` ends, and the document is written.
    void generateWithProgramme(xmltest::Undo& undo, const QString& nome, const QString& objetivo)
    {
        db.run(QStringLiteral("UPDATE TABPROGRAMA SET NOME = ?, OBJETIVO = ? WHERE PROGRAMA = '0004'"),
               {nome, objetivo});
        undo.add(QStringLiteral("UPDATE TABPROGRAMA SET NOME = 'MOBILIDADE URBANA', "
                                "OBJETIVO = 'Pavimentar as vias urbanas sem calçamento.' WHERE PROGRAMA = '0004'"));
        GerarXMLPPA(ctx);
    }

    // Texts of every element with the tag, in document order.
    QStringList texts(const QString& tag) const
    {
        QDomDocument dom;
        EXPECT_TRUE(bool(dom.setContent(bytes())));
        QStringList out;
        const QDomNodeList nodes = dom.elementsByTagName(tag);
        for (int i = 0; i < nodes.size(); ++i)
            out << nodes.at(i).toElement().text();
        return out;
    }

};

// The files of `folder` (matching `filter`), sorted by name.
QStringList filesIn(const QString& folder, const QStringList& filter = {})
{
    QStringList files = QDir(folder).entryList(filter, QDir::Files);
    files.sort();
    return files;
}

const QString kLogHead = QStringLiteral("Registro: PROGRAMA 0004 AÇÃO 1001  Descrição do Erro: Registro não Encontrado  (Campo:");

} // namespace

TEST_F(PpaGenerator, DemoExerciseDocument)
{
    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_FALSE(QFile::exists(outPath("log_erro_PPA.dat")));
    EXPECT_EQ(ctx.ERROS, 0);

    // Bytes: the declaration, ISO-8859-1 letters, CR LF after every line and nowhere a bare LF.
    const QByteArray b = bytes();
    EXPECT_TRUE(b.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n  <codigoOrgao>54321"));
    EXPECT_TRUE(b.contains("Manter os servi\xE7os administrativos"));
    EXPECT_TRUE(b.contains("<nomePrograma>GEST\xC3O ADMINISTRATIVA</nomePrograma>"));
    EXPECT_TRUE(b.endsWith("</remessa>\r\n"));
    EXPECT_EQ(b.count('\n'), b.count("\r\n"));

    EXPECT_EQ(texts(QStringLiteral("cpfGestor")), QStringList{"12345678909"});
    EXPECT_EQ(texts(QStringLiteral("tipoRemessa")), QStringList{"1"});
    EXPECT_EQ(texts(QStringLiteral("ano")), QStringList{"2016"});
    EXPECT_EQ(texts(QStringLiteral("dataCriacao")), QStringList{"2016-03-01"});
    // One programme per entity that budgets it; the unbudgeted 0005 is left out.
    EXPECT_EQ(texts(QStringLiteral("codigoPrograma")), (QStringList{"0001", "0001", "0002", "0003", "0004"}));
    EXPECT_EQ(texts(QStringLiteral("codigoOrgao")),
              (QStringList{"54321", "54321", "54322", "54321", "54321", "54321"}));
    EXPECT_EQ(texts(QStringLiteral("tipoPrograma")),
              (QStringList{"APOIO ADMINISTRATIVO", "APOIO ADMINISTRATIVO", QStringLiteral("FINALÍSTICO"),
                           QStringLiteral("FINALÍSTICO"), QStringLiteral("GESTÃO DE POLÍTICAS PÚBLICAS")}));
    // Programme 0001 has no indicators: an empty justification and no indicadores.
    EXPECT_EQ(texts(QStringLiteral("justificativaAusenciaIndicador")), (QStringList{"", ""}));
    // The estimated values and goals of the plan's third year (2016), two decimals.
    EXPECT_EQ(texts(QStringLiteral("valorEstimadoIndicador")), (QStringList{"2400.00", "5.75", "80.50", "7.25"}));
    EXPECT_EQ(texts(QStringLiteral("valorMeta")),
              (QStringList{"50.00", "6.00", "50.00", "6.00", "2400.00", "24500.50", "2.25"}));
    EXPECT_EQ(texts(QStringLiteral("tipoAcao")).last(), QStringLiteral("PROJETO"));
    EXPECT_EQ(texts(QStringLiteral("dataMedida")).first(), QStringLiteral("2016-01-01"));
    // A comma before a digit in a text comes out as a point.
    EXPECT_TRUE(texts(QStringLiteral("objetivo")).contains(
        QStringLiteral("Elevar o índice de aprendizagem em 1.5 ponto até 2017.")));

    EXPECT_EQ(view.label, QStringLiteral("PPA.XML"));
    EXPECT_EQ(view.fileMax, 5);
    EXPECT_EQ(view.filePos, 5);
}

TEST_F(PpaGenerator, ExerciseOutsideThePlanGivesZeroValues)
{
    xmltest::Undo undo(db);
    db.run(QStringLiteral("UPDATE CADCLI SET MEXER = '2019'"));
    undo.add(QStringLiteral("UPDATE CADCLI SET MEXER = '2016'"));
    ctx.ANO = 2019;
    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    for (const QString& tag : {QStringLiteral("valorEstimadoIndicador"), QStringLiteral("valorMeta")})
        for (const QString& v : texts(tag))
            EXPECT_EQ(v, QStringLiteral("0.00")) << qPrintable(tag);
    EXPECT_EQ(texts(QStringLiteral("dataMedida")).first(), QStringLiteral("2019-01-01"));
    EXPECT_EQ(texts(QStringLiteral("ano")), QStringList{"2019"});
}

// Function and subfunction codes against the court's lists: whole codes only.
TEST_F(PpaGenerator, CodeChecksAndTheirLog)
{
    struct Case {
        QVariant funcao, subfuncao;
        QStringList campos; // expected log lines (their Campo part), subfunction first
    };
    const QString sub = QStringLiteral(" SUBFUNCAO %1 NÃO EXISTE NA TABELA DO VUK.");
    const QString fun = QStringLiteral(" FUNCAO %1 NÃO EXISTE NA TABELA DO VUK.");
    const Case cases[] = {
        {"28", "847", {}},                                // the last codes of each list
        {"01", "031", {}},                                // the first ones
        {"04", "241", {}},                                // a code before a blank in the list
        {"04", "242", {}},                                // and one after it
        {" 04 ", " 122 ", {}},                            // blanks around a code are not part of it
        {"29", "848", {sub.arg("848"), fun.arg("29")}},   // unlisted: two lines
        {"2", "122", {fun.arg("2")}},                     // a part of a code is not a code
        {"04", "12", {sub.arg("12")}},
        {" 4 ", "122", {fun.arg(" 4 ")}},                 // logged as read
        {"01;02", "122", {fun.arg("01;02")}},
        {QVariant(), "", {sub.arg(""), fun.arg("")}},     // empty codes are never listed
    };

    xmltest::Undo undo(db);
    undo.add(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '26', SUBFUNCAO = '782' WHERE PROJATIV = '1001'"));
    for (const Case& c : cases) {
        const QString what = c.funcao.toString() + QLatin1Char('/') + c.subfuncao.toString();
        db.run(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = ?, SUBFUNCAO = ? WHERE PROJATIV = '1001'"), {c.funcao, c.subfuncao});
        ctx.ERROS = 0;
        GerarXMLPPA(ctx);

        QStringList expected;
        for (const QString& campo : c.campos)
            expected << kLogHead + campo + QStringLiteral(")  ");
        EXPECT_EQ(log(), expected) << qPrintable(what);
        // An earlier run's log is removed first, so a clean run leaves none.
        EXPECT_EQ(QFile::exists(outPath("log_erro_PPA.dat")), !c.campos.isEmpty()) << qPrintable(what);
        EXPECT_EQ(ctx.ERROS, c.campos.isEmpty() ? 0 : 1) << qPrintable(what);
        // The action stays in the document with its codes as read.
        EXPECT_EQ(texts(QStringLiteral("codigoFuncao")).last(), c.funcao.toString()) << qPrintable(what);
        EXPECT_EQ(texts(QStringLiteral("codigoSubfuncao")).last(), c.subfuncao.toString()) << qPrintable(what);
    }
    // The log is CP1252 with CR LF.
    db.run(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '29' WHERE PROJATIV = '1001'"));
    GerarXMLPPA(ctx);
    EXPECT_TRUE(xmltest::readBytes(outPath("log_erro_PPA.dat")).endsWith("N\xC3O EXISTE NA TABELA DO VUK.)  \r\n"));
}

TEST(PpaCodeLists, WholeCodesOnly)
{
    EXPECT_EQ(ListaFuncoes.count(QLatin1Char(';')), 28);
    EXPECT_EQ(ListaSubfuncoes.count(QLatin1Char(';')), 109);
    EXPECT_TRUE(codigoNaLista(QStringLiteral("10"), ListaFuncoes));
    EXPECT_FALSE(codigoNaLista(QStringLiteral("0"), ListaFuncoes));
    EXPECT_FALSE(codigoNaLista(QStringLiteral("1;"), ListaFuncoes));
    EXPECT_FALSE(codigoNaLista(QStringLiteral(" "), ListaSubfuncoes));
}

TEST_F(PpaGenerator, ProgrammeCodeIsBoundNotPasted)
{
    // A code with an apostrophe would break a statement it were pasted into.
    xmltest::Undo undo(db);
    db.run(QStringLiteral("INSERT INTO TABPROGRAMA (PROGRAMA, NOME, CLASSIF) VALUES ('9''9', 'TESTE', '3')"));
    undo.add(QStringLiteral("DELETE FROM TABPROGRAMA WHERE PROGRAMA = '9''9'"));
    db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA) VALUES (9, '9''9', 'S')"));
    undo.add(QStringLiteral("DELETE FROM PPA_PROGRAMA WHERE CODPROG = 9"));
    db.run(QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, PROGRAMA) VALUES (99, 1, '9''9')"));
    undo.add(QStringLiteral("DELETE FROM DESDIS WHERE FICHA = 99"));
    db.run(QStringLiteral("INSERT INTO PPA_ACOES (CODLEI, CODPROG, EMPRESA, PROJATIV, PODER, ORGAO, UNIDADE,"
                          " FUNCAO, SUBFUNCAO, META3) VALUES (1, 9, 1, '2001', '01', '02', '001', '28', '843', 1)"));
    undo.add(QStringLiteral("DELETE FROM PPA_ACOES WHERE CODPROG = 9"));

    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_EQ(texts(QStringLiteral("codigoPrograma")).last(), QStringLiteral("9'9"));
    EXPECT_EQ(texts(QStringLiteral("tipoPrograma")).last(), QStringLiteral("OPERAÇÃO ESPECIAL"));
    EXPECT_EQ(texts(QStringLiteral("valorMeta")).last(), QStringLiteral("1.00"));
    EXPECT_EQ(texts(QStringLiteral("justificativaAusenciaIndicador")).size(), 3);
}

// The indicators and actions of every programme are read at once and handed to
// each programme by its code as the database compares it: trailing blanks do
// not count, so a plan row "P7 " (not in the plan itself) gives its indicator
// and action to the programme "P7", as a statement comparing the codes would.
TEST_F(PpaGenerator, RowsGoToTheirProgrammeWhateverTheTrailingBlanks)
{
    xmltest::Undo undo(db);
    db.run(QStringLiteral("INSERT INTO TABPROGRAMA (PROGRAMA, NOME, CLASSIF) VALUES ('P7', 'SETE', '1')"));
    undo.add(QStringLiteral("DELETE FROM TABPROGRAMA WHERE PROGRAMA = 'P7'"));
    db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA) VALUES (7, 'P7', 'S')"));
    db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA) VALUES (8, 'P7 ', 'N')"));
    undo.add(QStringLiteral("DELETE FROM PPA_PROGRAMA WHERE CODPROG IN (7, 8)"));
    db.run(QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, PROGRAMA) VALUES (97, 1, 'P7')"));
    undo.add(QStringLiteral("DELETE FROM DESDIS WHERE FICHA = 97"));
    db.run(QStringLiteral("INSERT INTO PPA_METAS (CODLEI, CODPROG, DESCRICAO, CODCADUNIMEDIDA, ANO3)"
                          " VALUES (1, 8, 'Zeta: indicador de P7', 1, 7.5)"));
    undo.add(QStringLiteral("DELETE FROM PPA_METAS WHERE CODPROG = 8"));
    db.run(QStringLiteral("INSERT INTO PPA_ACOES (CODLEI, CODPROG, EMPRESA, PROJATIV, PODER, ORGAO, UNIDADE,"
                          " FUNCAO, SUBFUNCAO, META3) VALUES (1, 8, 1, '2003', '01', '04', '001', '10', '301', 7)"));
    undo.add(QStringLiteral("DELETE FROM PPA_ACOES WHERE CODPROG = 8"));

    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_EQ(texts(QStringLiteral("codigoPrograma")).last(), QStringLiteral("P7"));
    EXPECT_EQ(texts(QStringLiteral("nomeIndicador")).last(), QStringLiteral("Zeta: indicador de P7"));
    EXPECT_EQ(texts(QStringLiteral("valorEstimadoIndicador")).last(), QStringLiteral("7.50"));
    EXPECT_EQ(texts(QStringLiteral("valorMeta")).last(), QStringLiteral("7.00"));
    EXPECT_EQ(texts(QStringLiteral("codigoAcao")).last(), QStringLiteral("2003"));
    // The other programmes keep their own rows only.
    EXPECT_EQ(texts(QStringLiteral("valorEstimadoIndicador")),
              (QStringList{"2400.00", "5.75", "80.50", "7.25", "7.50"}));
    EXPECT_EQ(texts(QStringLiteral("justificativaAusenciaIndicador")), (QStringList{"", ""}));
}

TEST_F(PpaGenerator, NoProgrammeGivesTheHeaderOnly)
{
    xmltest::Undo undo(db);
    db.run(QStringLiteral("UPDATE PPA_PROGRAMA SET PPA = 'N'"));
    undo.add(QStringLiteral("UPDATE PPA_PROGRAMA SET PPA = 'S'"));
    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    const QStringList lines = xmltest::latin1Lines(outPath("PPA.XML"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.at(1), QStringLiteral("<remessa>"));
    EXPECT_EQ(lines.at(7).trimmed().left(16), QStringLiteral("<sistemaGerador>"));
    EXPECT_EQ(lines.at(8), QStringLiteral("</remessa>"));
    EXPECT_EQ(view.fileMax, 0);
}

TEST_F(PpaGenerator, HeaderFromTheEntityRow)
{
    xmltest::Undo undo(db);
    db.run(QStringLiteral("UPDATE TABEMPRESA SET CODAUDESP = '0123', CPF_AUTORID = NULL WHERE EMPRESA = 1"));
    undo.add(QStringLiteral("UPDATE TABEMPRESA SET CODAUDESP = '54321', CPF_AUTORID = '123.456.789-09'"
                            " WHERE EMPRESA = 1"));
    GerarXMLPPA(ctx);
    EXPECT_EQ(texts(QStringLiteral("codigoOrgao")).first(), QStringLiteral("123"));
    EXPECT_EQ(texts(QStringLiteral("cpfGestor")), QStringList{""});

    const QByteArray written = bytes();
    db.run(QStringLiteral("UPDATE TABEMPRESA SET CODAUDESP = '12A' WHERE EMPRESA = 1"));
    EXPECT_THROW(GerarXMLPPA(ctx), qolt::ConvertError);
    EXPECT_EQ(bytes(), written); // no new document, the old one as it was

    EXPECT_EQ(cpfGestor(QStringLiteral(" 123.456.789-09/ ")), QStringLiteral(" 12345678909 "));
}

// A database error in the middle of the document, a missing entity row and a
// full disk: the document and the log of the last run stay byte for byte, and
// no new log is left beside them.
TEST_F(PpaGenerator, FailureKeepsTheOldDocumentAndLog)
{
    const QByteArray oldDocument = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa/>\r\n";
    const QByteArray oldLog = "Registro: PROGRAMA 0001  Descri\xE7\xE3o do Erro: Campo Vazio  (Campo: X)  \r\n";
    const auto keptAfter = [&](const char* what, const std::function<void()>& run) {
        SCOPED_TRACE(what);
        xmltest::writeBytes(outPath("PPA.XML"), oldDocument);
        xmltest::writeBytes(outPath("log_erro_PPA.dat"), oldLog);
        EXPECT_ANY_THROW(run());
        EXPECT_EQ(bytes(), oldDocument);
        EXPECT_EQ(xmltest::readBytes(outPath("log_erro_PPA.dat")), oldLog);
        EXPECT_EQ(filesIn(out.path()), (QStringList{"PPA.XML", "log_erro_PPA.dat"}));
        EXPECT_EQ(ctx.ERROS, 0);
    };
    {
        // Two laws of a new plan make the programme query's single-row subqueries
        // fail; a problem of the document was logged before.
        xmltest::Undo undo(db);
        db.run(QStringLiteral("INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, ANOINI, ANOFIM)"
                              " VALUES (7, 'PPA', 'NV', '2018', '2021')"));
        undo.add(QStringLiteral("DELETE FROM PPA_CADASTRO WHERE CODLEI = 7"));
        functionNotTheCourts(undo);
        keptAfter("database error", [&] { GerarXMLPPA(ctx); });
        keptAfter("database error after a logged problem", [&] {
            SubmissionFrame frame(ctx, kSubmissionPPA);
            frame.begin<XSD_PPA::TXMLRemessa>();
            frame.Log_erro(QString(), QStringLiteral(" PROGRAMA 0004"), QStringLiteral(" NOME"), QString(), 0, 1);
            qolt::ClientDataSet failing(QStringLiteral("CdsAux2"));
            qolt::openQuery(failing, ctx.db, QStringLiteral("SELECT NADA FROM TABPROGRAMA"));
            frame.save();
        });
    }
    {
        xmltest::Undo undo(db);
        db.run(QStringLiteral("UPDATE CADCLI SET EMPRESA = 77"));
        undo.add(QStringLiteral("UPDATE CADCLI SET EMPRESA = 1"));
        keptAfter("entity row missing", [&] { GerarXMLPPA(ctx); });
    }

    // A full disk, with and without a problem to log.
    qolt::test::SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    ctx.folder = disk.path(QString()) + QLatin1Char('/');
    const auto fullDisk = [&](const char* what, bool withProblem) {
        SCOPED_TRACE(what);
        xmltest::Undo undo(db);
        if (withProblem) {
            functionNotTheCourts(undo);
        }
        xmltest::writeBytes(disk.path("PPA.XML"), oldDocument);
        xmltest::writeBytes(disk.path("log_erro_PPA.dat"), oldLog);
        disk.fill();
        try {
            GerarXMLPPA(ctx);
            ADD_FAILURE() << "the document was reported as written";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("disco cheio"))) << e.what();
        }
        EXPECT_EQ(xmltest::readBytes(disk.path("PPA.XML")), oldDocument);
        EXPECT_EQ(xmltest::readBytes(disk.path("log_erro_PPA.dat")), oldLog);
        EXPECT_EQ(filesIn(disk.path(QString()), {"*PPA*"}),
                  (QStringList{"PPA.XML", "log_erro_PPA.dat"}));
        for (const QString& filler : QDir(disk.path(QString())).entryList({"filler*"}, QDir::Files))
            QFile::remove(disk.path(filler));
    };
    fullDisk("without problems", false);
    fullDisk("with a problem logged", true);
}

// A run that succeeds puts its log in place of the old one, or removes the old
// one when it logged nothing; a new log that a killed run left is not kept.
TEST_F(PpaGenerator, NewLogTakesThePlaceOfTheOld)
{
    xmltest::writeBytes(outPath("log_erro_PPA.dat"), "old\r\n");
    xmltest::writeBytes(outPath("log_erro_PPA.dat.tmp"), "left by a killed run\r\n");
    {
        xmltest::Undo undo(db);
        functionNotTheCourts(undo);
        GerarXMLPPA(ctx);
    }
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().startsWith(kLogHead)) << log().first().toStdString();
    EXPECT_EQ(filesIn(out.path()), (QStringList{"PPA.XML", "log_erro_PPA.dat"}));
    EXPECT_EQ(ctx.ERROS, 1);

    GerarXMLPPA(ctx);
    EXPECT_EQ(filesIn(out.path()), QStringList{"PPA.XML"});
}

TEST_F(PpaGenerator, EntityRowMissing)
{
    xmltest::Undo undo(db);
    db.run(QStringLiteral("UPDATE CADCLI SET EMPRESA = 77"));
    undo.add(QStringLiteral("UPDATE CADCLI SET EMPRESA = 1"));
    xmltest::writeBytes(outPath("PPA.XML"), "old");
    EXPECT_THROW(GerarXMLPPA(ctx), XmlEntityMissing);
    EXPECT_EQ(bytes(), "old");
}

// Form feeds, a lone CR and other control characters pasted into the plan's
// texts, tabs, DEL and the bytes CP1252 leaves undefined: the document stays
// readable by the court, each such character written as a blank.
TEST_F(PpaGenerator, ControlCharactersInTextsBecomeBlanks)
{
    xmltest::Undo undo(db);
    generateWithProgramme(undo,
                          QStringLiteral("MOBILIDADE\fURBANA") + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90)
                              + QChar(0x9D) + QStringLiteral("X"),
                          QStringLiteral("Pavimentar\x01" "as\rvias\x1B" "urbanas\tsem\x0B" "calçamento\x7F."));
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_EQ(texts(QStringLiteral("nomePrograma")).last(), QStringLiteral("MOBILIDADE URBANA     X"));
    EXPECT_EQ(texts(QStringLiteral("objetivo")).last(), QStringLiteral("Pavimentar as vias urbanas sem calçamento ."));
    for (const char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D', '\t', '\x7F'})
        EXPECT_FALSE(bytes().contains(b)) << int(uchar(b));
    // Each value that lost a character is logged once, with its place: the
    // name, and the objective where the programme, its goals and its action carry it.
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("/nomePrograma  Descrição do Erro: Informação do Registro Inválida  "
                                                 "(Campo: CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE)  ")))
        << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("]/objetivo  "))) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].contains(QStringLiteral("]/metas  "))) << qPrintable(lines[2]);
    EXPECT_TRUE(lines[3].contains(QStringLiteral("/acao/objetivo  "))) << qPrintable(lines[3]);
    EXPECT_EQ(ctx.ERROS, 1);
}

// A CR or an LF pasted alone into a text (from another system) would read
// back as a line break of its own, or one the court's reader does not show:
// each is written as a blank and the value logged with its place. A CR LF
// pair, a text typed on two lines, stays and is not logged.
TEST_F(PpaGenerator, LoneLineBreaksBecomeBlanksAndAreLogged)
{
    xmltest::Undo undo(db);
    generateWithProgramme(undo, QStringLiteral("MOBILIDADE\rURBANA\nX"),
                          QStringLiteral("Pavimentar as vias\r\nurbanas."));
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_EQ(texts(QStringLiteral("nomePrograma")).last(), QStringLiteral("MOBILIDADE URBANA X"));
    EXPECT_EQ(texts(QStringLiteral("objetivo")).last(), QStringLiteral("Pavimentar as vias\r\nurbanas."));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("/nomePrograma  Descrição do Erro: Informação do Registro Inválida  "
                                                 "(Campo: CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE)  ")))
        << qPrintable(lines[0]);
    EXPECT_EQ(ctx.ERROS, 1);
}

// Characters of the accounting system's code page that ISO-8859-1 lacks (the
// euro sign, curly quotes): the document stays well formed, each written as a
// character reference the reader turns back into it, and the value is logged
// once with its place in the document.
TEST_F(PpaGenerator, CharactersIso88591LacksStayReadableAndAreLogged)
{
    xmltest::Undo undo(db);
    const QString nome = QString::fromUtf8("MOBILIDADE “URBANA” €");
    db.run(QStringLiteral("UPDATE TABPROGRAMA SET NOME = ? WHERE PROGRAMA = '0004'"), {nome});
    undo.add(QStringLiteral("UPDATE TABPROGRAMA SET NOME = 'MOBILIDADE URBANA' WHERE PROGRAMA = '0004'"));
    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_TRUE(bytes().contains("MOBILIDADE &#8220;URBANA&#8221; &#8364;")) << bytes().toStdString();
    EXPECT_EQ(texts(QStringLiteral("nomePrograma")).last(), nome);
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 1) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Registro: remessa/programas/programa[")) && lines[0].contains(QStringLiteral("]/nomePrograma  ")))
        << qPrintable(lines[0]);
    EXPECT_EQ(ctx.ERROS, 1);
}

// An "&" in a text whose only character to escape it is: written "&amp;", so
// the document is written and reads back the text as typed, also one that
// looks like a reference already. Nothing is logged.
TEST_F(PpaGenerator, AmpersandsInTextsAreWrittenAsReferences)
{
    xmltest::Undo undo(db);
    generateWithProgramme(undo, QStringLiteral("ESPORTE & LAZER"), QStringLiteral("Quadras &amp; praças"));
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_TRUE(bytes().contains("<nomePrograma>ESPORTE &amp; LAZER</nomePrograma>")) << bytes().toStdString();
    EXPECT_TRUE(bytes().contains("<objetivo>Quadras &amp;amp; pra\xe7" "as</objetivo>")) << bytes().toStdString();
    EXPECT_EQ(texts(QStringLiteral("nomePrograma")).last(), QStringLiteral("ESPORTE & LAZER"));
    EXPECT_EQ(texts(QStringLiteral("objetivo")).last(), QStringLiteral("Quadras &amp; praças"));
    EXPECT_TRUE(log().isEmpty()) << qPrintable(log().join('\n'));
    EXPECT_EQ(ctx.ERROS, 0);
}

TEST(XmlCharacters, OnlyThoseXmlAllowsAndTheCourtReadsAreKept)
{
    const QString c1 = QString(QChar(0x80)) + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)
                     + QChar(0x9F);
    const struct {
        QString in;
        QString out;   // in the document's whole text (its own line breaks stay)
        QString value; // a value as the document carries it
        bool logged;   // the value is logged with its place
    } cases[] = {
        {QStringLiteral("a\fb"), QStringLiteral("a b"), QStringLiteral("a b"), true},
        {QString(QChar(0)) + QStringLiteral("x") + QChar(0x1F), QStringLiteral(" x "), QStringLiteral(" x "), true},
        {QStringLiteral("\x01\x08\x0B\x0E"), QStringLiteral("    "), QStringLiteral("    "), true},
        // Line breaks stay in the whole text, the tab does not; in a value a
        // CR or LF not of a CR LF pair is a blank too.
        {QStringLiteral("\t\n\r"), QStringLiteral(" \n\r"), QStringLiteral("   "), true},
        {QStringLiteral("a\rb"), QStringLiteral("a\rb"), QStringLiteral("a b"), true},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb"), QStringLiteral("a b"), true},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), false},
        {QStringLiteral("\n\r\r\n\r"), QStringLiteral("\n\r\r\n\r"), QStringLiteral("  \r\n "), true},
        {QStringLiteral("ção ~\x7F"), QStringLiteral("ção ~ "), QStringLiteral("ção ~ "), true},
        // The C1 controls, among them the undefined bytes of CP1252 read back;
        // the first and last characters of ISO-8859-1's upper half stay.
        {c1 + QChar(0xA0) + QChar(0xFF), QStringLiteral("       ") + QChar(0xA0) + QChar(0xFF),
         QStringLiteral("       ") + QChar(0xA0) + QChar(0xFF), true},
        {QString::fromUtf8("ÿ ção"), QString::fromUtf8("ÿ ção"), QString::fromUtf8("ÿ ção"), false},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFFFD), QStringLiteral("  ") + QChar(0xFFFD),
         QStringLiteral("  ") + QChar(0xFFFD), true},
        {QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00), QStringLiteral(" a "), QStringLiteral(" a "),
         true},                                                                                      // halves alone
        {QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600"),
         true},                                                                                      // a whole pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toUtf8().toHex().toStdString());
        EXPECT_EQ(withXmlCharactersOnly(c.in), c.out);
        EXPECT_EQ(submissionValue(c.in), c.value);
        EXPECT_EQ(holdsForeignCharacter(c.in), c.logged);
    }
}

// A document that does not parse back is an error of the run: nothing is
// written, so no unreadable file is taken for a generated one.
TEST_F(PpaGenerator, DocumentThatDoesNotParseIsNotWritten)
{
    SubmissionFrame frame(ctx, kSubmissionPPA);
    frame.begin<XSD_PPA::TXMLRemessa>();
    QDomElement root = frame.document().DocumentElement().DOMElement();
    root.appendChild(root.ownerDocument().createElement(QStringLiteral("nome errado"))); // "<nome errado/>"
    try {
        frame.save();
        ADD_FAILURE() << "no error for a malformed document";
    } catch (const ESalvarXMLError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("PPA.XML"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(outPath("PPA.XML")));

    EXPECT_NO_THROW(checkWellFormed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a>\xE7</a>\r\n", "A.XML"));
    for (const char* bytes : {"<a>\x0C</a>", "<a>&#12;</a>", "<a></b>", "<a/><a/>", ""})
        EXPECT_THROW(checkWellFormed(bytes, "A.XML"), ESalvarXMLError) << bytes;
}

// A PPA action whose budget unit is not registered stays out of the document
// as before, but is no longer dropped silently: the log names it.
TEST_F(PpaGenerator, ActionOfAnUnregisteredBudgetUnitIsLogged)
{
    GerarXMLPPA(ctx);
    const QStringList actions = texts(QStringLiteral("codigoAcao"));
    ASSERT_FALSE(actions.isEmpty());

    xmltest::Undo undo(db);
    db.run(QStringLiteral("INSERT INTO PPA_ACOES (CODLEI, CODPROG, EMPRESA, PROJATIV, PODER, ORGAO, UNIDADE,"
                          " FUNCAO, SUBFUNCAO, META3) VALUES (1, 4, 1, '2001', '01', '05', '009', '26', '782', 3)"));
    undo.add(QStringLiteral("DELETE FROM PPA_ACOES WHERE UNIDADE = '009'"));
    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_EQ(texts(QStringLiteral("codigoAcao")), actions);
    EXPECT_EQ(log(), QStringList{QStringLiteral("Registro: PROGRAMA 0004 AÇÃO 2001  Descrição do Erro: Registro não "
                                                "Encontrado  (Campo: UNIDADE ORÇAMENTÁRIA 0105009 (ENTIDADE 1) NÃO "
                                                "CADASTRADA; AÇÃO NÃO INCLUÍDA NO ARQUIVO.)  ")});
    EXPECT_EQ(ctx.ERROS, 1);
}

TEST(PpaFormats, ValuesAndDates)
{
    using qolt::Decimal;
    const struct {
        const char* in;
        const char* out;
    } values[] = {{"1500", "1500.00"}, {"0", "0.00"}, {"0.005", "0.01"}, {"-2.345", "-2.35"}, {"12.3", "12.30"},
                  {"0.00004", "0.00"}, {"123456789012.994", "123456789012.99"}};
    for (const auto& v : values)
        EXPECT_EQ(formatoValor(Decimal::parse(QLatin1String(v.in))), QLatin1String(v.out)) << v.in;
    EXPECT_EQ(formatoData(QDate()), QStringLiteral("1899-12-30"));
    EXPECT_EQ(formatoData(QDate(2016, 1, 2)), QStringLiteral("2016-01-02"));
}

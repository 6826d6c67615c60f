#include "support/RunFixture.h"

#include "annex_text/Clock.h"
#include "app/GeneratedFilesList.h"
#include "court_db_export/CourtDatabase.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dialogs/DialogService.h"

#include <QRegularExpression>
#include <functional>
#include <stdexcept>

using namespace qolt;

namespace {

const QString kSucesso = QStringLiteral("Arquivos Gerados com Sucesso!");
const QString kPergunta = QStringLiteral(
    "Para efetuar a exportação automática dos anexos para o Karu é necessário gerar os anexos da RGF e RREO!!!\n"
    "Caso já tenha efetuado continue, caso contrário, efetue a geração!!!\nDeseja Continuar?");

QStringList allBoxes()
{
    QStringList boxes;
    for (const RunStep& s : textFileSteps())
        boxes << s.box;
    for (const RunStep& s : exportSteps())
        boxes << s.box;
    return boxes;
}

class GenerationRunTest : public RunDbTest {
public:
    RunChoices choices(int bimesterIndex = 2, const QStringList& ticked = {}) const
    {
        RunChoices c;
        c.entityItem = QStringLiteral("0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
        c.bimesterIndex = bimesterIndex;
        c.outputFolder = outDir();
        c.ticked = ticked;
        return c;
    }

    // Every step replaced by one that records its box.
    void recordSteps(GenerationRun& run)
    {
        QList<RunStep> text, exports;
        for (const RunStep& s : textFileSteps())
            text << RunStep{s.box, [this, box = s.box](RunContext&) { calls << box; }};
        for (const RunStep& s : exportSteps())
            exports << RunStep{s.box, [this, box = s.box](RunContext& ctx) {
                                   calls << box;
                                   ctx.stepFile();
                               }};
        run.setTextFileSteps(text);
        run.setExportSteps(exports);
    }

    // A court database and its path in the configuration file.
    void provideCourtDatabase()
    {
        const QString karu = m_dir.filePath(QStringLiteral("KARU2016.db"));
        fixtures::CourtDatabaseBuilder::create(karu);
        writeCourtPath(karu);
    }

    // Right datapackets of every checked export for bimester `bim` (1..6).
    void providePackets(int bim)
    {
        writePacket(QStringLiteral("RREO_ANEXO05.XML"), {{"bimestre", bim}, {"unidade", 1}});
        writePacket(QStringLiteral("RREO_ANEXO06.XML"), {{"bimestre", bim}, {"unidade", 1}});
        writePacket(QStringLiteral("RREO_ANEXO08.XML"), {{"BIM", bim}, {"UNIDADE", 1}});
        writePacket(QStringLiteral("RREO_ANEXO12.XML"), {{"bim", bim}, {"unidade", 1}});
        writePacket(QStringLiteral("RGF_ANEXO02.XML"),
                    {{"tipogeracao", QStringLiteral("S")}, {"semestre", bim <= 3 ? 1 : 2}, {"unidade", 1}});
    }

    GenerationRun::Outcome run(GenerationRun& r, const RunChoices& c) { return r.run(c); }

    ScriptedDialogService dialogs;
    RecordingPanel panel;
    GeneratedFilesModel list;
    QStringList calls;
};

// Each failed check shows its one message (after the export question when
// there is one), writes nothing, locks nothing and calls no generator.
struct CheckCase {
    const char* name;
    std::function<void(GenerationRunTest&, RunChoices&)> setup;
    QStringList texts;
    QString caption;
    DialogIcon icon;
    QString focus;
    // False for a check of the choices, files or configuration alone: the run
    // then reads a scripted backend holding the exercise's municipality.
    bool needsDatabase = false;
};

const std::vector<CheckCase>& checkCases()
{
    const QString m05 = QStringLiteral(
        "Para efetuar a importação para o Anexo 05 do Karu é necessário efetuar a Geração do Anexo 05 do RREO "
        "(Port.553) para o Bimestre de Referência");
    const QString m16 = QStringLiteral(
        "Para efetuar a importação para o Anexo 16 do Karu é necessário efetuar a Geração do Anexo 02 ");
    const QString atencao = QStringLiteral("Atenção");
    static const std::vector<CheckCase> cases = {
        {"blank fund",
         [](auto&, RunChoices& c) {
             c.filterKind = RunFilter::Kind::Fund;
             c.fundCode = QStringLiteral("  ");
         },
         {QStringLiteral("Informe o Fundo!")}, atencao, DialogIcon::Warning, QStringLiteral("edfundo")},
        {"unknown fund with an apostrophe",
         [](auto&, RunChoices& c) {
             c.filterKind = RunFilter::Kind::Fund;
             c.fundCode = QStringLiteral("0'1");
         },
         {QStringLiteral("Fundo não Cadastrado!")}, atencao, DialogIcon::Warning, QStringLiteral("edfundo"), true},
        {"no output folder", [](auto&, RunChoices& c) { c.outputFolder = QStringLiteral(" "); },
         {QStringLiteral("Caminho onde os Arquivos serão gerados Obrigatório!")}, atencao, DialogIcon::Warning,
         QStringLiteral("edtLocal")},
        {"carried over without functional",
         [](GenerationRunTest& t, RunChoices&) { t.exec(QStringLiteral("UPDATE DESPES SET CFPRO_ANT = NULL WHERE PKEMP = 6")); },
         {QStringLiteral("Existem empenhos de Restos à Pagar sem a Funcional!!!")}, atencao, DialogIcon::Warning, {}, true},
        {"carried over without economic category",
         [](GenerationRunTest& t, RunChoices&) { t.exec(QStringLiteral("UPDATE DESPES SET CATEC_ANT = NULL WHERE PKEMP = 6")); },
         {QStringLiteral("Existem empenhos de Restos à Pagar sem a Categoria Econômica!!!")}, atencao,
         DialogIcon::Warning, {}, true},
        {"court path not set", [](auto&, RunChoices& c) { c.ticked = {QStringLiteral("Imp7")}; },
         {kPergunta, QStringLiteral("Caminho do banco do Karu não informado!!!Clique no botão \"Import.Karu\" e informe!!!")},
         atencao, DialogIcon::Warning, {}},
        {"court path names no file",
         [](GenerationRunTest& t, RunChoices& c) {
             t.writeCourtPath(QStringLiteral("C:\\KARU\\NAOEXISTE.mdb"));
             c.ticked = {QStringLiteral("Imp7")};
         },
         {kPergunta, QStringLiteral("Caminho do banco do Karu Inválido!!!Clique no botão \"Import.Karu\" e informe!!!")},
         atencao, DialogIcon::Warning, {}},
        {"Anexo 05 packet missing",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             c.ticked = {QStringLiteral("Imp5")};
         },
         {kPergunta, m05 + QStringLiteral("!!!")}, atencao, DialogIcon::Warning, {}},
        {"Anexo 05 packet of another bimester",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             t.providePackets(2);
             c.ticked = {QStringLiteral("Imp5")};
         },
         {kPergunta, m05 + QStringLiteral("!!!")}, atencao, DialogIcon::Warning, {}},
        {"Anexo 05 packet in thousands",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             t.writePacket(QStringLiteral("RREO_ANEXO05.XML"), {{"bimestre", 3}, {"unidade", 1000}});
             c.ticked = {QStringLiteral("Imp5")};
         },
         {kPergunta, m05 + QStringLiteral(" em Unidade (R$ 1)!!!")}, atencao, DialogIcon::Warning, {}},
        {"Anexo 06 packet of an older module, in thousands",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             t.writePacket(QStringLiteral("RREO_ANEXO06.XML"), {{"unidade", 1000}});
             c.ticked = {QStringLiteral("Imp6")};
         },
         {kPergunta, QStringLiteral("Efetue a atualização do Módulo RREO e gere o Anexo VI novamente!!!"),
          QStringLiteral("Para efetuar a importação para o Anexo 06 do Karu é necessário efetuar a Geração do Anexo "
                         "06 do RREO (Port.553) para o Bimestre de Referência em Unidade (R$ 1)!!!")},
         atencao, DialogIcon::Warning, {}},
        {"Anexo 11 packet of another bimester",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             t.writePacket(QStringLiteral("RREO_ANEXO08.XML"), {{"BIM", 4}, {"UNIDADE", 1}});
             c.ticked = {QStringLiteral("Imp11")};
         },
         {kPergunta, QStringLiteral("Para efetuar a importação para o Anexo 11 do Karu é necessário efetuar a "
                                    "Geração do Anexo 8 do RREO (Port.553) para o Bimestre de Referência!!!")},
         atencao, DialogIcon::Warning, {}},
        {"Anexo 16 packet missing in the third bimester",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             c.ticked = {QStringLiteral("Imp16")};
         },
         {kPergunta, m16 + QStringLiteral("do RGF (Port.462) para o Bimestre de Referência!!!")}, atencao,
         DialogIcon::Warning, {}},
        {"Anexo 16 packet not semestral",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             t.writePacket(QStringLiteral("RGF_ANEXO02.XML"),
                           {{"tipogeracao", QStringLiteral("Q")}, {"semestre", 1}, {"unidade", 1}});
             c.ticked = {QStringLiteral("Imp16")};
         },
         {kPergunta, m16 + QStringLiteral("do RREO (Port.462) com o tipo Semestral!!!")}, atencao,
         DialogIcon::Warning, {}},
        {"Anexo 16 packet of the other semester",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             t.writePacket(QStringLiteral("RGF_ANEXO02.XML"),
                           {{"tipogeracao", QStringLiteral("S")}, {"semestre", 2}, {"unidade", 1}});
             c.ticked = {QStringLiteral("Imp16")};
         },
         {kPergunta, m16 + QStringLiteral("do RREO (Port.462) para o Semestre de Referência!!!")}, atencao,
         DialogIcon::Warning, {}},
        {"LDO file missing up to 2013",
         [](GenerationRunTest& t, RunChoices& c) {
             t.exec(QStringLiteral("UPDATE CADCLI SET MEXER = '2013'"));
             c.bimesterIndex = 5;
             c.ticked = {QStringLiteral("CkAnx32")};
         },
         {QStringLiteral("\"Evolução do Patrimônio Líquido\" não encontrado\n"
                         "Módulo PPA/LDO - Digitação da LDO - Aba Patrimônio")},
         QStringLiteral("Anexo 32"), DialogIcon::Error, {}, true},
        {"payment of another entity without apportionment",
         [](GenerationRunTest& t, RunChoices&) {
             t.exec(QStringLiteral("INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, VALOR, COMP) "
                                   "VALUES (9, 7, 2, ?, 10, 'S')"),
                    {QDate(2016, 6, 30)});
         },
         {QStringLiteral("Foram encontrados alguns pagamentos sem especificação do empenho!\n"
                         "Entre no módulo vodado, no menu \"Conta Corrente\" - \"6-Ordem de pagamento\" - "
                         "\"6-Efetuar Rateio dos cheques p/ empenhos\"\n"
                         "Pode haver problema com as seguintes Ordens de Pagamento: \n'EMPRESA: 2 OP:7';\n"
                         "Portanto, verifique se não há algo de errado com os movimentos dessas Ordens de Pagamento.")},
         QStringLiteral("Geração Interrompida!!!"), DialogIcon::Error, {}, true},
        {"entity without court code",
         [](GenerationRunTest& t, RunChoices&) { t.exec(QStringLiteral("UPDATE TABEMPRESA SET COD_VUK = NULL WHERE EMPRESA = 1")); },
         {QStringLiteral("Código do Orgão VUK/QX não definido para a entidade PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS!")},
         atencao, DialogIcon::Warning, {}, true},
        {"fund without court code",
         [](GenerationRunTest&, RunChoices& c) {
             c.filterKind = RunFilter::Kind::Fund;
             c.fundCode = QStringLiteral("003");
         },
         {QStringLiteral("Código do Orgão VUK/QX não definido para o Fundo FUNDO MUNICIPAL DE ASSISTÊNCIA "
                         "SOCIAL!\nClique no botão Fundos e defina!!!")},
         atencao, DialogIcon::Warning, {}, true},
    };
    return cases;
}

class FailedCheckTest : public GenerationRunTest, public ::testing::WithParamInterface<size_t> {
public:
    bool usesDatabase() const override { return checkCases()[GetParam()].needsDatabase; }
};

TEST_P(FailedCheckTest, ShowsItsMessageAndWritesNothing)
{
    const CheckCase& c = checkCases()[GetParam()];
    SCOPED_TRACE(c.name);
    RunChoices ch = choices();
    ch.ticked << QStringLiteral("rblicbbaa");
    c.setup(*this, ch);
    dialogs.answerNext(Yes);
    GenerationRun r(backend(), services(), panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(ch), GenerationRun::Outcome::Stopped);
    EXPECT_EQ(dialogs.texts(), c.texts);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().request.caption, c.caption);
    EXPECT_EQ(dialogs.shown().last().request.icon, c.icon);
    EXPECT_EQ(outputFiles(), QStringList());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(panel.events.contains(QStringLiteral("lock")));
    EXPECT_EQ(panel.events.contains(QStringLiteral("focus:") + c.focus), !c.focus.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Checks, FailedCheckTest, ::testing::Range<size_t>(0, checkCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             QString n = QString::fromLatin1(checkCases()[info.param].name);
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return n.toStdString();
                         });

TEST_F(GenerationRunTest, DecliningTheExportQuestionEndsTheRunSilently)
{
    dialogs.answerNext(No);
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("Imp3")})), GenerationRun::Outcome::Stopped);
    EXPECT_EQ(dialogs.texts(), QStringList{kPergunta});
    EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("Aviso"));
}

TEST_F(GenerationRunTest, NoBoxTickedStillChecksAndEndsWithSuccess)
{
    list.fileStarted(QStringLiteral("OLD.TXT"), outDir()); // a row of an earlier run
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(choices()), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), QStringList{kSucesso});
    EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Information);
    EXPECT_EQ(panel.events, (QStringList{"clear", "start:0", "lock", "unlock"}));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(outputFiles(), QStringList());
    // The run fields.
    EXPECT_EQ(r.fields().ANO, "2016");
    EXPECT_EQ(r.fields().bim, "03");
    EXPECT_EQ(r.fields().mes1, "05");
    EXPECT_EQ(r.fields().mes2, "06");
    EXPECT_EQ(r.fields().tipo, "O");
    EXPECT_EQ(r.fields().empresa, "1");
    EXPECT_EQ(r.fields().codorgao, "10010");
    EXPECT_EQ(r.fields().desenvolvedora, "DUNMARCH SOCIEDADE CIVIL LTDA - SOFTWARE");
}

TEST_F(GenerationRunTest, EachFileReadsInsideOneReadOnlyTransactionThatEndsWithIt)
{
    QList<bool> inside;
    QStringList refused;
    auto step = [&](RunContext& ctx) {
        inside << ctx.db.inTransaction();
        try {
            ctx.db.execute(QStringLiteral("UPDATE CADCLI SET MEXER = MEXER"));
        } catch (const std::exception& e) {
            refused << QString::fromUtf8(e.what());
        }
    };
    GenerationRun r(*db, services(), panel, &list);
    r.setTextFileSteps({{QStringLiteral("rblicbbaa"), step}, {QStringLiteral("rbempbbaa"), step}});
    r.setExportSteps({});
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("rblicbbaa"), QStringLiteral("rbempbbaa")})),
              GenerationRun::Outcome::Completed);
    EXPECT_EQ(inside, (QList<bool>{true, true}));
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("read-only"))) << refused[0].toStdString();
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(GenerationRunTest, FundRunTakesTheFundsOrganAndStillTheEntityOfTheList)
{
    RunChoices c = choices(0);
    c.filterKind = RunFilter::Kind::Fund;
    c.fundCode = QStringLiteral("001");
    c.entityItem = QStringLiteral("0012 - OUTRA");
    c.original = false;
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(c), GenerationRun::Outcome::Completed);
    EXPECT_EQ(r.fields().empresa, "12");
    EXPECT_EQ(r.fields().codorgao, "10011");
    EXPECT_EQ(r.fields().nomeorgao, QStringLiteral("FUNDO MUNICIPAL DE SAÚDE"));
    EXPECT_EQ(r.fields().tipo, "R");
    EXPECT_EQ(r.fields().bim, "01");

    // The consolidated run carries the organ of the municipality's own entity.
    c.filterKind = RunFilter::Kind::Entity;
    c.entityItem = QStringLiteral("0000 - CONSOLIDADO");
    EXPECT_EQ(r.run(c), GenerationRun::Outcome::Completed);
    EXPECT_EQ(r.fields().empresa, "0");
    EXPECT_EQ(r.fields().codorgao, "10010");
}

TEST_F(GenerationRunTest, OnlySourcesOfFundsAsksNothingButNeedsTheCourtPath)
{
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    const RunChoices c = choices(2, {QStringLiteral("IMPFontes")});
    EXPECT_EQ(r.run(c), GenerationRun::Outcome::Stopped);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Caminho do banco do Karu não informado!!!Clique no botão \"Import.Karu\" e informe!!!")});

    dialogs.clear();
    provideCourtDatabase();
    EXPECT_EQ(r.run(c), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), QStringList{kSucesso});
    EXPECT_EQ(calls, QStringList{QStringLiteral("IMPFontes")});
    EXPECT_EQ(r.fields().caminhobanco, m_dir.filePath(QStringLiteral("KARU2016.db")));
}

TEST_F(GenerationRunTest, Anexo16OnlyInTheSemestersBimesters)
{
    provideCourtDatabase();
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    // No RGF packet at all: outside the third and sixth bimesters nothing asks for it.
    for (int index : {0, 1, 3, 4}) {
        SCOPED_TRACE(index);
        dialogs.clear();
        calls.clear();
        dialogs.answerNext(Yes);
        EXPECT_EQ(r.run(choices(index, {QStringLiteral("Imp16")})), GenerationRun::Outcome::Completed);
        EXPECT_EQ(dialogs.texts(), (QStringList{kPergunta, kSucesso}));
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(r.filesMaximum(), 0);
    }
    providePackets(6);
    dialogs.clear();
    dialogs.answerNext(Yes);
    EXPECT_EQ(r.run(choices(5, {QStringLiteral("Imp16")})), GenerationRun::Outcome::Completed);
    EXPECT_EQ(calls, QStringList{QStringLiteral("Imp16")});
    EXPECT_EQ(r.filesMaximum(), 1);
}

TEST_F(GenerationRunTest, EveryBoxTickedRunsTheStepsInTheirOrder)
{
    provideCourtDatabase();
    providePackets(3);
    dialogs.answerNext(Yes);
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(choices(2, allBoxes())), GenerationRun::Outcome::Completed);
    EXPECT_EQ(calls, (QStringList{"RBDesfor", "CkAnx37", "CkAnx36", "CkAnx35", "CkAnx33", "CkAnx32", "CkAnx31",
                                  "CkAnx30", "CkAnx29", "RBAnx42", "RBAnx21", "rbdesbbaas", "rbrecbbaas",
                                  "rbdpfbbaas", "rblicbbaa", "rbempbbaa", "rbsupbbaa", "RbObra", "Imp3", "Imp5",
                                  "Imp6", "Imp7", "Imp15", "Imp12", "Imp16", "Imp11", "IMPFontes", "Imp26"}));
    // Every box but the hidden Anexo 42 is counted; Imp16 counts in the third bimester.
    EXPECT_EQ(r.filesMaximum(), 27);
    EXPECT_EQ(panel.events.first(), QStringLiteral("clear"));
    EXPECT_EQ(panel.events[1], QStringLiteral("start:27"));
    EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), 10); // the recorded exports
    EXPECT_EQ(panel.events.last(), QStringLiteral("unlock"));
    EXPECT_EQ(dialogs.texts(), (QStringList{kPergunta, kSucesso}));
}

TEST_F(GenerationRunTest, RealAnexo13OnTheDemoExerciseEndsWithErrors)
{
    FixedClock clock(QDateTime(QDate(2016, 7, 5), QTime(9, 0, 0)));
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("rblicbbaa")})), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivos Gerados com Erro!")});
    EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("ERRO"));
    EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Error);
    EXPECT_EQ(outputFiles(), (QStringList{"A13_201603.TXT", "log_erro_A13_201603.dat"}));
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.row(0).name, QStringLiteral("A13_201603.TXT"));
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
    EXPECT_EQ(list.row(0).lines, QStringLiteral("8"));
    EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), 1);
    const QString header = readCp1252(outDir() + QStringLiteral("A13_201603.TXT")).section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(header.startsWith(QStringLiteral("0A13_201603201603O05/07/201609:00:0010010PREFEITURA MUNICIPAL")))
        << header.toStdString();
}

TEST_F(GenerationRunTest, ErrorInsideAGeneratorUnlocksThePanelAndReachesTheCaller)
{
    GenerationRun r(*db, services(), panel, &list);
    bool cleaned = false;
    r.setTextFileSteps({{QStringLiteral("rblicbbaa"),
                         [&](RunContext& ctx) {
                             ctx.atRunEnd.push_back([&] { cleaned = true; });
                             throw std::runtime_error("I/O error 32");
                         }},
                        {QStringLiteral("rbempbbaa"), [&](RunContext&) { calls << "rbempbbaa"; }}});
    EXPECT_THROW(r.run(choices(2, {QStringLiteral("rblicbbaa"), QStringLiteral("rbempbbaa")})), std::runtime_error);
    EXPECT_TRUE(cleaned);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(panel.locked);
    EXPECT_EQ(panel.events.last(), QStringLiteral("unlock"));
    EXPECT_TRUE(dialogs.texts().isEmpty()); // no end message
}

TEST_F(GenerationRunTest, MissingRevenueCodeListRaisesBeforeAnyCheck)
{
    QFile::remove(folder("tabelas") + QStringLiteral("VUKQX_RECEITAS_2016.XML"));
    GenerationRun r(*db, services(), panel, &list);
    RunChoices c = choices();
    c.outputFolder.clear();
    EXPECT_ANY_THROW(r.run(c));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace

namespace {

TEST_F(GenerationRunTest, Anexo13AndTheRealAnexo05ExportInOneRun)
{
    provideCourtDatabase();
    fixtures::writeRreoDatapackets(folder("dados"), 3);
    dialogs.answerNext(Yes);
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("rblicbbaa"), QStringLiteral("Imp5")})),
              GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), (QStringList{kPergunta, QStringLiteral("Arquivos Gerados com Erro!")}));
    EXPECT_EQ(r.filesMaximum(), 2);
    EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), 2);
    courtdb::CourtDatabase karu(m_dir.filePath(QStringLiteral("KARU2016.db")));
    EXPECT_GT(karu.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO05MOVIMENTO WHERE BimReferencia = ?"),
                               {QStringLiteral("201603")})
                  .toInt(),
              0);
}

} // namespace

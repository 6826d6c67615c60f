/*
 * Drives GenerationRun, which reads the user's RunChoices, makes its checks against the exercise
 * database, files and configuration, asks before any export, then runs the ticked text-file steps
 * and export steps in catalogue order. As it runs it reports to a panel, a generated-files sink
 * and the dialog service. The fixture pairs a scripted dialog service, a recording panel, a
 * RecordedFiles list and a call list. recordSteps can swap every step for one that only notes its
 * box, and tests can set their own step lists to control what a step writes, throws or asks. Some
 * tests check the run's fields, its order, stop requests, and the rows written into the court
 * database file.
 */
#include "support/RunFixture.h"

#include "platform/system/Clock.h"
#include "court_db_export/CourtDatabase.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/RecordingBackend.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dialogs/DialogService.h"

#include <QRegularExpression>
#include <functional>
#include <stdexcept>

using namespace qolt;

namespace {

// The single end message of a run whose files came out without errors.
const QString kSucesso = QStringLiteral("Arquivos Gerados com Sucesso!");
// The question shown before export boxes run. Yes lets the run go on to their checks, and No ends
// the run with no further message.
const QString kPergunta = QStringLiteral(
    "Para efetuar a exportação automática dos anexos para o Karu é necessário gerar os anexos da RGF e RREO!!!\n"
    "Caso já tenha efetuado continue, caso contrário, efetue a geração!!!\nDeseja Continuar?");

// Every box of both step lists, text files first, then exports, in the run's own order. It is used
// to tick everything at once.
QStringList allBoxes()
{
    QStringList boxes;
    for (const RunStep& s : textFileSteps())
        boxes << s.box;
    for (const RunStep& s : exportSteps())
        boxes << s.box;
    return boxes;
}

// The list of generated files as the run fills it.
struct RecordedFiles : GeneratedFilesSink {
    struct Row {
        QString name;
        QString folder;
        QString lines;
        GeneratedFileState state = GeneratedFileState::SendoPreenchido;
    };
    int fileStarted(const QString& fileName, const QString& folder) override
    {
        m_rows.append({fileName, folder, QString(), GeneratedFileState::SendoPreenchido});
        // The new row's index, which the run hands back to fileFinished.
        return int(m_rows.size()) - 1;
    }
    void fileFinished(int row, const GeneratedFileResult& result) override
    {
        // The line count is kept as text, so the checks compare strings such as "8".
        m_rows[row].lines = QString::number(result.lines);
        m_rows[row].state = result.state;
    }
    const QList<Row>& rows() const { return m_rows; }
    const Row& row(int i) const { return m_rows.at(i); }
    void clear() { m_rows.clear(); }

private:
    QList<Row> m_rows;
};

class GenerationRunTest : public RunDbTest {
public:
    // bimesterIndex is zero-based: the default 2 is the third bimester, which the fields show as
    // bim "03" with months 05 and 06.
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
    void recordSteps(GenerationRun& run) { recordRunSteps(run, calls); }

    // A court database and its path in the configuration file.
    void provideCourtDatabase()
    {
        // Writes a court database file into the test folder and records its path in the
        // configuration that the export checks read.
        const QString karu = m_dir.filePath(QStringLiteral("KARU2016.db"));
        fixtures::CourtDatabaseBuilder::create(karu);
        writeCourtPath(karu);
    }

    // Right datapackets of every checked export for bimester `bim` (1..6).
    void providePackets(int bim)
    {
        // Each packet spells its bimester and unit keys its own way (bimestre, BIM, bim). The RGF
        // Anexo 02 packet is semestral instead: bimesters 1–3 give semestre 1 and 4–6 give
        // semestre 2, so providePackets(6) writes semestre 2.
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
    RecordedFiles list;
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

// The cases are built once into a static vector, so the value range and the test-name generator
// below index the same objects. Setups that only change the choices take auto&, and those that
// touch the database or files take the fixture.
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
             // Two spaces count as no fund given.
             c.fundCode = QStringLiteral("  ");
         },
         {QStringLiteral("Informe o Fundo!")}, atencao, DialogIcon::Warning, QStringLiteral("edfundo")},
        {"unknown fund with an apostrophe",
         [](auto&, RunChoices& c) {
             c.filterKind = RunFilter::Kind::Fund;
             // The apostrophe must reach the fund lookup as plain text and end in the
             // not-registered message.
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
        {"carried over without either: the functional is named",
         [](GenerationRunTest& t, RunChoices&) {
             // With both classifications missing, only the functional is named, so that check
             // comes first.
             t.exec(QStringLiteral("UPDATE DESPES SET CATEC_ANT = NULL, CFPRO_ANT = NULL WHERE PKEMP = 6"));
         },
         {QStringLiteral("Existem empenhos de Restos à Pagar sem a Funcional!!!")}, atencao, DialogIcon::Warning, {}, true},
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
             // unidade 1000 marks a packet in thousands, which adds " em Unidade (R$ 1)" to the
             // Anexo 05 message.
             t.writePacket(QStringLiteral("RREO_ANEXO05.XML"), {{"bimestre", 3}, {"unidade", 1000}});
             c.ticked = {QStringLiteral("Imp5")};
         },
         {kPergunta, m05 + QStringLiteral(" em Unidade (R$ 1)!!!")}, atencao, DialogIcon::Warning, {}},
        {"Anexo 06 packet of an older module, in thousands",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             // A packet with no bimestre key gets two messages after the question: one asks to
             // update the module, the other names the bimester and unit.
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
             // The Anexo 11 export reads the RREO Anexo 08 packet. BIM 4 does not match the third
             // bimester chosen by default.
             t.writePacket(QStringLiteral("RREO_ANEXO08.XML"), {{"BIM", 4}, {"UNIDADE", 1}});
             c.ticked = {QStringLiteral("Imp11")};
         },
         {kPergunta, QStringLiteral("Para efetuar a importação para o Anexo 11 do Karu é necessário efetuar a "
                                    "Geração do Anexo 8 do RREO (Port.553) para o Bimestre de Referência!!!")},
         atencao, DialogIcon::Warning, {}},
        {"Anexo 16 packet missing in the third bimester",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             // The default third bimester is one where Anexo 16 needs the semestral RGF packet.
             c.ticked = {QStringLiteral("Imp16")};
         },
         {kPergunta, m16 + QStringLiteral("do RGF (Port.462) para o Bimestre de Referência!!!")}, atencao,
         DialogIcon::Warning, {}},
        {"Anexo 16 packet not semestral",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             // tipogeracao "Q" is not the semestral type "S" that the check asks for.
             t.writePacket(QStringLiteral("RGF_ANEXO02.XML"),
                           {{"tipogeracao", QStringLiteral("Q")}, {"semestre", 1}, {"unidade", 1}});
             c.ticked = {QStringLiteral("Imp16")};
         },
         {kPergunta, m16 + QStringLiteral("do RREO (Port.462) com o tipo Semestral!!!")}, atencao,
         DialogIcon::Warning, {}},
        {"Anexo 16 packet of the other semester",
         [](GenerationRunTest& t, RunChoices& c) {
             t.provideCourtDatabase();
             // Semester 2 does not match the third bimester, which falls in semester 1.
             t.writePacket(QStringLiteral("RGF_ANEXO02.XML"),
                           {{"tipogeracao", QStringLiteral("S")}, {"semestre", 2}, {"unidade", 1}});
             c.ticked = {QStringLiteral("Imp16")};
         },
         {kPergunta, m16 + QStringLiteral("do RREO (Port.462) para o Semestre de Referência!!!")}, atencao,
         DialogIcon::Warning, {}},
        {"LDO file missing up to 2013",
         [](GenerationRunTest& t, RunChoices& c) {
             // With the exercise year set to 2013 and the sixth bimester, the annual LDO box needs
             // an LDO datapacket that is not there. The message comes with the box's own caption
             // and an error icon.
             t.exec(QStringLiteral("UPDATE CADCLI SET MEXER = '2013'"));
             c.bimesterIndex = 5;
             c.ticked = {QStringLiteral("CkAnx32")};
         },
         {QStringLiteral("\"Evolução do Patrimônio Líquido\" não encontrado\n"
                         "Módulo PPA/LDO - Digitação da LDO - Aba Patrimônio")},
         QStringLiteral("Anexo 32"), DialogIcon::Error, {}, true},
        {"payment of another entity without apportionment",
         [](GenerationRunTest& t, RunChoices&) {
             // A payment order of company 2, dated inside the third bimester (May–June), that is
             // not apportioned to commitments. The message names it by ORDPGSEQ (OP:7), not by
             // ORDPG (9).
             t.exec(QStringLiteral("INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, COMP) "
                                   "VALUES (9, 7, 2, ?, 'S')"),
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
             // Fund 003 exists but has no court code, so the message names the fund.
             c.filterKind = RunFilter::Kind::Fund;
             c.fundCode = QStringLiteral("003");
         },
         {QStringLiteral("Código do Orgão VUK/QX não definido para o Fundo FUNDO MUNICIPAL DE ASSISTÊNCIA "
                         "SOCIAL!\nClique no botão Fundos e defina!!!")},
         atencao, DialogIcon::Warning, {}, true},
    };
    return cases;
}

// Each case chooses between the real exercise database and the scripted backend through
// needsDatabase.
class FailedCheckTest : public GenerationRunTest, public ::testing::WithParamInterface<size_t> {
public:
    bool usesDatabase() const override { return checkCases()[GetParam()].needsDatabase; }
};

TEST_P(FailedCheckTest, ShowsItsMessageAndWritesNothing)
{
    const CheckCase& c = checkCases()[GetParam()];
    SCOPED_TRACE(c.name);
    RunChoices ch = choices();
    // A text box is ticked in every case, so a check that let the run through would add a recorded
    // call.
    ch.ticked << QStringLiteral("rblicbbaa");
    c.setup(*this, ch);
    // Queued for the export question. Cases with an export box need Yes to reach the check behind
    // it.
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
    // A "focus:" event must appear exactly when the case names a control to focus.
    EXPECT_EQ(panel.events.contains(QStringLiteral("focus:") + c.focus), !c.focus.isEmpty());
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// name becomes "_".
INSTANTIATE_TEST_SUITE_P(Checks, FailedCheckTest, ::testing::Range<size_t>(0, checkCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             QString n = QString::fromLatin1(checkCases()[info.param].name);
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return n.toStdString();
                         });

// No export check runs after No. The question is the only dialog, with the caption "Aviso".
TEST_F(GenerationRunTest, DecliningTheExportQuestionEndsTheRunSilently)
{
    dialogs.answerNext(No);
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("Imp3")})), GenerationRun::Outcome::Stopped);
    EXPECT_EQ(dialogs.texts(), QStringList{kPergunta});
    EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("Aviso"));
}

// Every statement the run sends goes through the recording backend. Only those reading DESPES are
// planned again on the real database.
TEST_F(GenerationRunTest, CarriedOverChecksReadTheCommitmentsOnceWithoutALookupPerRow)
{
    // Both classifications come from one statement over the commitments, whose
    // few carried-over budget lines are joined by a hash, not looked up by key
    // for each commitment.
    fixtures::RecordingBackend recording(*db);
    recording.start();
    GenerationRun r(recording, services(), panel, &list);
    EXPECT_EQ(r.run(choices()), GenerationRun::Outcome::Completed);
    QStringList plans;
    for (const auto& st : recording.take())
        if (st.sql.contains(QStringLiteral("FROM DESPES")) || st.sql.contains(QStringLiteral("JOIN DESPES")))
            plans << db->statement(st.sql)->plan();
    ASSERT_EQ(plans.size(), 1);
    EXPECT_TRUE(plans.first().startsWith(QStringLiteral("PLAN HASH ("))) << plans.first().toStdString();
}

TEST_F(GenerationRunTest, NoBoxTickedStillChecksAndEndsWithSuccess)
{
    // A row left in the list by an earlier run, before this run's "clear" event.
    list.fileStarted(QStringLiteral("OLD.TXT"), outDir()); // a row of an earlier run
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(choices()), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), QStringList{kSucesso});
    EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Information);
    // No box is ticked, so the files bar starts at 0, and the panel is still locked and unlocked
    // around the run.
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

// A ticked box whose step this version does not have is named in one message,
// left out of the files bar and never passes for success on its own.
TEST_F(GenerationRunTest, BoxesNotAvailableAreNamedAndNotCounted)
{
    // A step with a null call stands for a box this version does not have. started is the panel
    // event that carries the file count.
    struct Case {
        const char* name;
        QStringList ticked;
        QStringList texts;
        QString started;
        QStringList calls;
    };
    const QString sucesso = kSucesso;
    const Case cases[] = {
        {"only boxes not available",
         {"rbrecbbaas", "RBAnx21"},
         {"Anexo 21 e Anexo 01 (Receita) não estão disponíveis nesta versão e não foram gerados."},
         "start:0",
         {}},
        {"one written, one not available",
         {"rblicbbaa", "rbrecbbaas"},
         {"Anexo 01 (Receita) não está disponível nesta versão e não foi gerado.", sucesso},
         "start:1",
         {"rblicbbaa"}},
        {"three not available",
         {"rbrecbbaas", "RBAnx21", "rbdesbbaas"},
         {"Anexo 21, Anexo 01 (Despesa) e Anexo 01 (Receita) não estão disponíveis nesta versão e não foram gerados."},
         "start:0",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        panel.events.clear();
        calls.clear();
        GenerationRun r(*db, services(), panel, &list);
        // Three boxes without a call and one that records, so each case decides what is available.
        r.setTextFileSteps({{QStringLiteral("RBAnx21"), nullptr},
                            {QStringLiteral("rbdesbbaas"), nullptr},
                            {QStringLiteral("rbrecbbaas"), nullptr},
                            {QStringLiteral("rblicbbaa"), [this](RunContext&) { calls << "rblicbbaa"; }}});
        // No export steps, so the export question never comes up.
        r.setExportSteps({});
        EXPECT_EQ(r.run(choices(2, c.ticked)), GenerationRun::Outcome::Completed);
        EXPECT_EQ(dialogs.texts(), c.texts);
        EXPECT_TRUE(panel.events.contains(c.started)) << panel.events.join(' ').toStdString();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(outputFiles(), QStringList());
    }
}

// The generators get the court's revenue list open, each code also without its
// points (CODIGO_FILTRO, at most 16 characters).
TEST_F(GenerationRunTest, GeneratorsGetTheRevenueListWithFilterCodes)
{
    GenerationRun r(*db, services(), panel, &list);
    int rows = 0;
    QStringList mismatches;
    // Walks the revenue list the run opens for the generators. Each CODIGO_FILTRO must equal its
    // Codigo with the dots removed, cut to 16 characters, e.g. "1.2.3" gives "123".
    r.setTextFileSteps({{QStringLiteral("rblicbbaa"), [&](RunContext& ctx) {
                             ClientDataSet& rec = *ctx.recVuk;
                             for (rec.first(); !rec.eof(); rec.next()) {
                                 ++rows;
                                 QString code = rec.fieldByName(QStringLiteral("Codigo")).asString();
                                 const QString filter = rec.fieldByName(QStringLiteral("CODIGO_FILTRO")).asString();
                                 // remove changes code in place. This is done inside the
                                 // comparison because code is a fresh copy for each row.
                                 if (filter != code.remove(QLatin1Char('.')).left(16) || filter.contains('.'))
                                     mismatches << filter;
                             }
                         }}});
    r.setExportSteps({});
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("rblicbbaa")})), GenerationRun::Outcome::Completed);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(mismatches, QStringList());
}

TEST_F(GenerationRunTest, EachFileReadsInsideOneReadOnlyTransactionThatEndsWithIt)
{
    QList<bool> inside;
    QStringList refused;
    // Each step notes whether a transaction is open, then tries a write that must be refused with
    // a "read-only" error.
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
    // Once the run is over, the connection holds no transaction left open by a step.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(GenerationRunTest, FundRunTakesTheFundsOrganAndStillTheEntityOfTheList)
{
    // Index 0 gives bimester "01", and original false gives type "R". The entity number comes from
    // the list item "0012", while the organ code and name come from fund 001.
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

// 1234 and 12345 must each find their own row: the number is read whole, up to the separator, and
// then loses its leading zeros.
TEST_F(GenerationRunTest, TheEntityIsTheWholeNumberBeforeTheSeparator)
{
    // Entity 1234 stands beside 12345: a number cut to four digits would run
    // the other entity, with its organ.
    exec(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, COD_VUK) VALUES (1234, 'AUTARQUIA PEQUENA', '91234')"));
    exec(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, COD_VUK) VALUES (12345, 'AUTARQUIA GRANDE', '92345')"));
    const struct {
        const char* item;
        const char* empresa;
        const char* codorgao;
    } cases[] = {
        {"12345 - AUTARQUIA GRANDE", "12345", "92345"},
        {"1234 - AUTARQUIA PEQUENA", "1234", "91234"},
        {"0002 - CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS", "2", "10020"},
        {"0000 - CONSOLIDADO", "0", "10010"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.item);
        RunChoices c = choices(0);
        c.entityItem = QString::fromUtf8(k.item);
        GenerationRun r(*db, services(), panel, &list);
        EXPECT_EQ(r.run(c), GenerationRun::Outcome::Completed);
        EXPECT_EQ(r.fields().empresa, QString::fromLatin1(k.empresa));
        EXPECT_EQ(r.fields().codorgao, QString::fromLatin1(k.codorgao));
    }
    // Surrounding spaces are ignored and only the first " - " ends the number. An item with no
    // separator is a number by itself.
    EXPECT_EQ(entityNumberOfItem(QStringLiteral(" 12345 - A - B")), QStringLiteral("12345"));
    EXPECT_EQ(entityNumberOfItem(QStringLiteral("7")), QStringLiteral("7"));
}

// IMPFontes alone shows no export question, but still stops when there is no court path. Once a
// database is given, the same run object completes and records the path in caminhobanco.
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
    // Index 5 is the sixth bimester, where the semester 2 packet written by providePackets(6) lets
    // Anexo 16 run.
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
    // 28 boxes in all (18 text, 10 exports). Their calls come out in catalogue order whatever
    // order they were ticked in.
    EXPECT_EQ(r.run(choices(2, allBoxes())), GenerationRun::Outcome::Completed);
    EXPECT_EQ(calls, (QStringList{"RBDesfor", "CkAnx37", "CkAnx36", "CkAnx35", "CkAnx33", "CkAnx32", "CkAnx31",
                                  "CkAnx30", "CkAnx29", "RBAnx42", "RBAnx21", "rbdesbbaas", "rbrecbbaas",
                                  "rbdpfbbaas", "rblicbbaa", "rbempbbaa", "rbsupbbaa", "RbObra", "Imp3", "Imp5",
                                  "Imp6", "Imp7", "Imp15", "Imp12", "Imp16", "Imp11", "IMPFontes", "Imp26"}));
    // Every box but the hidden Anexo 42 is counted; Imp16 counts in the third bimester.
    EXPECT_EQ(r.filesMaximum(), 27);
    EXPECT_EQ(panel.events.first(), QStringLiteral("clear"));
    EXPECT_EQ(panel.events[1], QStringLiteral("start:27"));
    // Only the recorded export steps step the files bar. The recorded text steps do not.
    EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), 10); // the recorded exports
    EXPECT_EQ(panel.events.last(), QStringLiteral("unlock"));
    EXPECT_EQ(dialogs.texts(), (QStringList{kPergunta, kSucesso}));
}

TEST_F(GenerationRunTest, RealAnexo13OnTheDemoExerciseEndsWithErrors)
{
    // The fixed clock supplies the date and time written into the file header.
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
    // The header reads: record type 0, file name, period 201603, type O, date 05/07/2016, time
    // 09:00:00, organ 10010, then the entity name.
    EXPECT_TRUE(header.startsWith(QStringLiteral("0A13_201603201603O05/07/201609:00:0010010PREFEITURA MUNICIPAL")))
        << header.toStdString();
}

// The works file of the demo's town hall: its work, contract, event and
// addendum of the bimester between header and trailer; an empty CNPJ and a
// source typed with other characters do not end the run.
TEST_F(GenerationRunTest, RealWorksFileOnTheDemoExercise)
{
    FixedClock clock(QDateTime(QDate(2016, 7, 5), QTime(9, 0, 0)));
    // An organ code of the header's four characters (a longer one is logged).
    exec(QStringLiteral("UPDATE TABEMPRESA SET COD_VUK = '1001' WHERE EMPRESA = 1"));
    {
        GenerationRun r(*db, services(), panel, &list);
        EXPECT_EQ(r.run(choices(2, {QStringLiteral("RbObra")})), GenerationRun::Outcome::Completed);
        EXPECT_EQ(dialogs.texts(), QStringList{kSucesso});
        EXPECT_EQ(outputFiles(), QStringList{"OBRAS.TXT"});
        ASSERT_EQ(list.rows().size(), 1);
        EXPECT_EQ(list.row(0).state, GeneratedFileState::GeradoComSucesso);
        EXPECT_EQ(list.row(0).lines, QStringLiteral("6"));
    }
    // A null contract CNPJ and a source typed as "1/2" make the second run end with errors and a
    // log, but the run still completes.
    exec(QStringLiteral("UPDATE VUKQX_CONTOBRA SET CNPJ = NULL WHERE CODIGO = 1"));
    exec(QStringLiteral("UPDATE VUKQX_OBRA SET FONTE2 = '1/2' WHERE CODIGO = 1"));
    dialogs.clear();
    list.clear();
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("RbObra")})), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivos Gerados com Erro!")});
    EXPECT_EQ(outputFiles().size(), 2);
    EXPECT_TRUE(outputFiles().contains(QStringLiteral("log_erro_OBRAS.dat")));
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
    const QStringList lines = readCp1252(outDir() + QStringLiteral("OBRAS.TXT")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    // The position where the source typed as "1/2" is expected to read 012.
    EXPECT_EQ(lines[1].mid(280, 3), QStringLiteral("012"));
    // The null CNPJ goes out as fourteen zeros.
    EXPECT_EQ(lines[2].mid(326, 14), QString(14, QLatin1Char('0')));
}

// The generator registers a run-end action and then throws. The action still runs, the next step
// never does, the panel is unlocked, no end message is shown, and the exception reaches the
// caller.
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
    // With the folder cleared, a check would show its message. An empty dialog list therefore
    // proves the missing revenue list raised before any check.
    c.outputFolder.clear();
    EXPECT_ANY_THROW(r.run(c));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace

namespace {

// A real text step and a real export in one run. Both count on the files bar, and the export's
// wait window closes once, before the unlock.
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
    // The export's wait window, shown once and closed before the panel is unlocked.
    const qsizetype shown = panel.events.indexOf(QStringLiteral("wait:Importando Anx.05"));
    const qsizetype closed = panel.events.indexOf(QStringLiteral("waitClosed"));
    ASSERT_GE(shown, 0) << panel.events.join(' ').toStdString();
    EXPECT_GT(closed, shown);
    EXPECT_LT(closed, panel.events.indexOf(QStringLiteral("unlock")));
    EXPECT_EQ(panel.events.count(QStringLiteral("waitClosed")), 1);
    // The export left rows for bimester 201603 in the court database file.
    courtdb::CourtDatabase karu(m_dir.filePath(QStringLiteral("KARU2016.db")));
    EXPECT_GT(karu.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO05MOVIMENTO WHERE BimReferencia = ?"),
                               {QStringLiteral("201603")})
                  .toInt(),
              0);
}

} // namespace

namespace {

// The Anexo 03 box through the run: the run's question, then the choice of
// source ("RCL - Relatório Impresso"), and the printed report's rows.
TEST_F(GenerationRunTest, Anexo03BoxExportsThePrintedReportChosen)
{
    provideCourtDatabase();
    fixtures::writeRreoDatapackets(folder("dados"), 3);
    // The first Yes answers the run's question, the second the export's choice of source. That
    // choice's caption is checked as the second dialog.
    dialogs.answerNext(Yes);
    dialogs.answerNext(Yes);
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("Imp3")})), GenerationRun::Outcome::Completed);
    ASSERT_GE(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(1).request.caption, QStringLiteral("Escolha uma das opções para o Exportação"));
    EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), 1);
    courtdb::CourtDatabase karu(m_dir.filePath(QStringLiteral("KARU2016.db")));
    EXPECT_EQ(karu.selectValue(QStringLiteral("SELECT COUNT(*) FROM tabanexo03movimento WHERE bimreferencia = ?"),
                               {QStringLiteral("201603")})
                  .toInt(),
              fixtures::CourtDatabaseBuilder::anexo03Fields().size() * 13);
}

// A program session as the run sees it: the fixture's exercise database and a
// datapacket store kept as files, which notes every name it is asked for.
class FileSession : public ExerciseSession {
public:
    explicit FileSession(sql::Backend& db) : m_db(db) {}
    const Exercise& exercise() const override { return m_exercise; }
    sql::Backend& backend() override { return m_db; }
    sql::Backend& previousBackend() override { return m_db; }
    DatapacketSource& datapackets() override { return m_store; }

    struct Store : DatapacketSource {
        bool XML_DB_EXISTE(const QString& arquivo) override
        {
            asked << QFileInfo(arquivo).fileName();
            return QFile::exists(arquivo);
        }
        void LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo) override
        {
            loaded << QFileInfo(arquivo).fileName();
            cds.loadFromFile(arquivo);
        }
        QStringList asked, loaded;
    } m_store;

private:
    sql::Backend& m_db;
    Exercise m_exercise;
};

TEST_F(GenerationRunTest, RunOfASessionReadsItsDatabaseAndItsDatapacketStore)
{
    provideCourtDatabase();
    providePackets(3);
    FileSession session(*db);
    RunServices s = services();
    // The services' own datapacket hooks are cleared, so the run can only use the session's store.
    s.XML_DB_EXISTE = nullptr;
    s.LOAD_XML_DB = nullptr;
    dialogs.answerNext(Yes);
    GenerationRun r(session, s, panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("Imp5"), QStringLiteral("Imp6")})), GenerationRun::Outcome::Completed);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Imp5"), QStringLiteral("Imp6")}));
    EXPECT_TRUE(session.m_store.asked.contains(QStringLiteral("RREO_ANEXO05.XML")));
    EXPECT_TRUE(session.m_store.loaded.contains(QStringLiteral("RREO_ANEXO05.XML")));
    EXPECT_TRUE(session.m_store.asked.contains(QStringLiteral("RREO_ANEXO06.XML")));
    // The exercise the run found in the session's database.
    EXPECT_EQ(r.fields().ANO, "2016");
}

// Every court export box of the third bimester through the run (on the demo
// accounting rows), twice: the
// second run replaces each annex after "Sim" and leaves the same row counts.
TEST_F(GenerationRunTest, EveryCourtExportBoxWritesItsRowsAndARepeatReplacesThem)
{
    provideCourtDatabase();
    fixtures::writeRreoDatapackets(folder("dados"), 3);
    // The nine export boxes other than Imp3. Some of them write to more than one table, which is
    // why the table list is longer.
    const QStringList boxes{"Imp5", "Imp6", "Imp7", "Imp15", "Imp12", "Imp16", "Imp11", "IMPFontes", "Imp26"};
    const QStringList tables{"TABANEXO05MOVIMENTO", "TABANEXO06MOVIMENTO", "TABANEXO07MOVIMENTO",
                             "TABANEXO15MOVIMENTO", "TABANEXO12MOVIMENTO", "tabAnexo12RNPInscritosDisponibilidadeCaixa",
                             "tabAnexo12ControleRPNIDisponibilidadeCaixa", "tabAnexo12ControlePercentualMinimo",
                             "TABANEXO16MOVIMENTO", "TABANEXO11MOVIMENTO", "Fontes", "TABANEXO26contabancaria",
                             "TABANEXO26contaresponsavel", "FontesGovernoMunicipal"};
    auto counts = [this, &tables] {
        courtdb::CourtDatabase karu(m_dir.filePath(QStringLiteral("KARU2016.db")));
        QList<int> n;
        for (const QString& t : tables) {
            // The Anexo 26 tables name their bimester column differently. FontesGovernoMunicipal
            // has no bimester column, so "? <> ''" counts every row and still uses the one bound
            // value.
            const QString sql = t.startsWith(QLatin1String("TABANEXO26"))
                                    ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bimestre_referencia = ?")
                                    : t == QLatin1String("FontesGovernoMunicipal")
                                          ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ? <> ''")
                                          : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bimreferencia = ?");
            n << karu.selectValue(sql.arg(t), {QStringLiteral("201603")}).toInt();
        }
        return n;
    };

    dialogs.answerNext(Yes);
    GenerationRun first(*db, services(), panel, &list);
    ASSERT_EQ(first.run(choices(2, boxes)), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), (QStringList{kPergunta, kSucesso}));
    EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), boxes.size());
    const QList<int> written = counts();
    // The demo town hall's sources "01000", "01002" and "01018" and its two bank accounts.
    EXPECT_EQ(written, (QList<int>{22, 43, 4, 18, 59, 3, 2, 2, 45, 130, 3, 2, 2, 3}));

    dialogs.clear();
    // One Yes for the run's question and one for each export's replace question in the second run,
    // 10 in all.
    for (int i = 0; i <= boxes.size(); ++i)
        dialogs.answerNext(Yes);
    GenerationRun second(*db, services(), panel, &list);
    ASSERT_EQ(second.run(choices(2, boxes)), GenerationRun::Outcome::Completed);
    // 9 exports + 2 = 11 texts.
    EXPECT_EQ(dialogs.texts().size(), boxes.size() + 2);  // the run's question, one per export, the end
    EXPECT_EQ(dialogs.texts().last(), kSucesso);
    EXPECT_EQ(counts(), written);
}

// The sources of funds and Anexo 26 replace the whole bimester of the court
// database whatever the run is for: over the town hall's bimester, their
// questions say so and name whose rows would take its place.
TEST_F(GenerationRunTest, SourcesAndBankAccountsQuestionsNameWhoseRowsReplaceTheBimester)
{
    // The first run fills the court database's sources and Anexo 26 for bimester 03. Each case
    // then runs over those rows, so both replace questions are asked.
    provideCourtDatabase();
    const QStringList boxes{QStringLiteral("IMPFontes"), QStringLiteral("Imp26")};
    GenerationRun first(*db, services(), panel, &list);
    ASSERT_EQ(first.run(choices(2, boxes)), GenerationRun::Outcome::Completed);
    ASSERT_EQ(dialogs.texts(), (QStringList{kPergunta, kSucesso}));

    const struct {
        const char* name;
        const char* entityItem;
        const char* fund;
        const char* whose;
    } cases[] = {
        {"entity", "0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS", nullptr,
         "pelas da Entidade 0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"},
        {"council", "0002 - CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS", nullptr,
         "pelas da Entidade 0002 - CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"},
        {"consolidated", "0000 - CONSOLIDADO", nullptr, "pelas de todas as entidades (0000 - CONSOLIDADO)"},
        {"fund", "0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS", "001",
         "pelas do Fundo 001 - FUNDO MUNICIPAL DE SAÚDE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        RunChoices rc = choices(2, boxes);
        rc.entityItem = QString::fromUtf8(c.entityItem);
        if (c.fund) {
            rc.filterKind = RunFilter::Kind::Fund;
            rc.fundCode = QString::fromLatin1(c.fund);
        }
        // Both questions answered with their default, "Não".
        GenerationRun r(*db, services(), panel, &list);
        ASSERT_EQ(r.run(rc), GenerationRun::Outcome::Completed);
        const QString whose = QString::fromUtf8(c.whose);
        // Only the two replace questions are kept. The export question and the end message are
        // filtered out.
        const QStringList texts = dialogs.texts().filter(QStringLiteral("Deseja substituir?"));
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("Existem valores informados na tabela de Fonte de Recurso do Karu para o "
                                           "Bimestre 03!!!\rTodas as fontes de recurso do Bimestre 03 no Karu, de "
                                           "qualquer entidade ou fundo, serão substituídas ")
                                + whose + QStringLiteral(".\rDeseja substituir?"));
        EXPECT_EQ(texts[1], QStringLiteral("Existem valores informados no Anexo 26 do Karu para o Bimestre 03!!!\r"
                                           "Todas as contas bancárias do Bimestre 03 no Karu, de qualquer entidade "
                                           "ou fundo, serão substituídas ")
                                + whose + QStringLiteral(".\rDeseja substituir?"));
    }
}

// An LDO datapacket whose name a folder takes: the folder is told, naming the
// file, before the run asks for the file as for a missing one; a file in the
// same place is not told.
TEST_F(GenerationRunTest, AFolderInAnLdoFilesPlaceIsToldBeforeTheFileIsAskedFor)
{
    // With the exercise year 2013 and the sixth bimester, CkAnx32 needs the LDOPATR.XML
    // datapacket. A folder is made under that name in the datapacket folder.
    exec(QStringLiteral("UPDATE CADCLI SET MEXER = '2013'"));
    const QString missing = QStringLiteral("\"Evolução do Patrimônio Líquido\" não encontrado\n"
                                           "Módulo PPA/LDO - Digitação da LDO - Aba Patrimônio");
    ASSERT_TRUE(QDir(folder("dados")).mkdir(QStringLiteral("LDOPATR.XML")));
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(choices(5, {QStringLiteral("CkAnx32")})), GenerationRun::Outcome::Stopped);
    // The folder message comes first, with a warning icon, followed by the usual missing-file
    // message. Once a real file replaces the folder, the same run object completes.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("O arquivo \"LDOPATR.XML\" da pasta \"%1\" não pôde ser "
                                                           "lido: é uma pasta, não um arquivo.")
                                                .arg(folder("dados")),
                                            missing}));
    EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Warning);
    EXPECT_TRUE(calls.isEmpty());

    ASSERT_TRUE(QDir(folder("dados")).rmdir(QStringLiteral("LDOPATR.XML")));
    writePacket(QStringLiteral("LDOPATR.XML"), {{"ORDEM", 1}});
    dialogs.clear();
    EXPECT_EQ(r.run(choices(5, {QStringLiteral("CkAnx32")})), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(), QStringList{kSucesso});
    EXPECT_EQ(calls, QStringList{QStringLiteral("CkAnx32")});
}

TEST_F(GenerationRunTest, SixthBimesterWritesTheEightAnnualLdoFilesOfTheDemo)
{
    FixedClock clock(QDateTime(QDate(2017, 1, 20), QTime(8, 15, 0)));
    // The eight annual LDO boxes, ticked in an order that differs from the order the run writes
    // them in.
    const QStringList boxes = {"CkAnx29", "CkAnx30", "CkAnx31", "CkAnx32",
                               "CkAnx33", "CkAnx35", "CkAnx36", "CkAnx37"};
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(5, boxes)), GenerationRun::Outcome::Completed);
    QStringList names;
    for (int i = 0; i < list.rows().size(); ++i)
        names << list.row(i).name;
    // In the run's order.
    EXPECT_EQ(names, (QStringList{"ANEXO37.TXT", "ANEXO36.TXT", "ANEXO35.TXT", "ANEXO33.TXT", "ANEXO32.TXT",
                                  "ANEXO31.TXT", "ANEXO30.TXT", "ANEXO29.TXT"}));
    for (const QString& name : names) {
        const QStringList lines =
            readCp1252(outDir() + name).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3) << name.toStdString();
        // mid(5, 2) takes the annex number from the file name, e.g. "ANEXO37.TXT" gives "37", so
        // the header starts "0A37_20160620160".
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("0A") + name.mid(5, 2) + QStringLiteral("_20160620160")))
            << lines.first().toStdString();
    }
    // The demo's long risk measure is cut and logged; the other seven files have no log.
    EXPECT_TRUE(outputFiles().contains(QStringLiteral("log_erro_ANEXO37.dat")));
    // Eight files plus the one log of Anexo 37.
    EXPECT_EQ(outputFiles().size(), 9) << outputFiles().join(QLatin1Char(' ')).toStdString();
}

} // namespace

namespace {

TEST_F(GenerationRunTest, TheHiddenAnexo42BoxTickedWritesTheManagingUnitsFile)
{
    FixedClock clock(QDateTime(QDate(2016, 7, 5), QTime(9, 0, 0)));
    GenerationRun r(*db, services(), panel, &list);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("RBAnx42")})), GenerationRun::Outcome::Completed);
    ASSERT_EQ(list.rows().size(), 1);
    // The name is built from the annex, the bimester 03 and the year 16.
    EXPECT_EQ(list.row(0).name, QStringLiteral("A420316.TXT"));
    const QStringList lines = readCp1252(outDir() + QStringLiteral("A420316.TXT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    // The header carries the time before the date.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("0ANEXO42   201603O09:00:0005/07/2016")));
    // The run's entity 1 alone: its legal data and official, then its budget units.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10000000001PREFEITURA MUNICIPAL")));
    EXPECT_TRUE(lines[2].startsWith(QLatin1Char('2')));
    // Type-1 and type-2 records come between the header and the trailer, which is "9" alone.
    EXPECT_EQ(lines.last(), QStringLiteral("9"));
}

} // namespace

namespace {

// Text steps that write real files: the Anexo 13 box a whole small file, the
// Anexo 14 box 200 records, asking `stopAt` (when > 0) to stop the run at that
// record; the Anexo 21 box records its call only.
void writingSteps(GenerationRunTest& t, GenerationRun& r, int stopAt)
{
    // The Anexo 13 step writes one line and closes its scope. The Anexo 14 step sets 200 records
    // on the progress, then writes each one with a log entry and steps the progress.
    QList<RunStep> text;
    text << RunStep{QStringLiteral("rblicbbaa"), [](RunContext& ctx) {
                        AnnexFileScope file(ctx.writer, QStringLiteral("A13_201603"));
                        ctx.writer.writeLine(QStringLiteral("0CABECALHO"));
                        file.close();
                    }};
    text << RunStep{QStringLiteral("rbempbbaa"), [&r, stopAt](RunContext& ctx) {
                        AnnexFileScope file(ctx.writer, QStringLiteral("A14_201603"));
                        ctx.progress.setRecordsMaximum(200);
                        for (int i = 1; i <= 200; ++i) {
                            ctx.writer.writeLine(QStringLiteral("1REGISTRO %1").arg(i));
                            ctx.writer.logErro(QStringLiteral("1"), 1, QStringLiteral("CAMPO"));
                            // The stop is requested before this record is stepped. With stopAt
                            // 150, the panel is left at 149 records.
                            if (i == stopAt)
                                r.requestStop();
                            ctx.progress.stepRecord();
                        }
                        // Only a step that reaches close lets its file take the place of the older
                        // one. A run stopped before this leaves the older file and log as they
                        // were.
                        file.close();
                    }};
    text << RunStep{QStringLiteral("RBAnx21"), [&t](RunContext&) { t.calls << QStringLiteral("RBAnx21"); }};
    r.setTextFileSteps(text);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing file reads as a marker that no expected content can equal.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// A stop requested in the middle of a file ends the run at the next record:
// that file's temporary files go, its older complete file and log stay as they
// were, the file completed before stays, no later step runs, the panel is
// unlocked and no end message is shown. Without a stop the same run replaces
// the older file.
TEST_F(GenerationRunTest, AStopAtARecordEndsTheRunWithoutTheFileItWasWriting)
{
    const QStringList boxes{"rblicbbaa", "rbempbbaa", "RBAnx21"};
    // 150 stops in the middle of Anexo 14; 0 never stops, so the same setup shows the older file
    // replaced.
    for (int stopAt : {150, 0}) {
        SCOPED_TRACE(stopAt);
        // Each pass starts from an output folder holding only an older Anexo 14 file and its log.
        QDir(outDir()).removeRecursively();
        QDir().mkpath(outDir());
        {
            QFile old(outDir() + QStringLiteral("A14_201603.TXT"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("anterior\r\n");
            QFile log(outDir() + QStringLiteral("log_erro_A14_201603.dat"));
            ASSERT_TRUE(log.open(QIODevice::WriteOnly));
            log.write("log anterior\r\n");
        }
        dialogs.clear();
        panel.events.clear();
        calls.clear();
        GenerationRun r(*db, services(), panel, &list);
        writingSteps(*this, r, stopAt);
        const GenerationRun::Outcome outcome = r.run(choices(2, boxes));
        // No temporary file is left, whether the run stopped or completed.
        EXPECT_EQ(QDir(outDir()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
        EXPECT_TRUE(QFile::exists(outDir() + QStringLiteral("A13_201603.TXT")));
        EXPECT_EQ(panel.events.last(), QStringLiteral("unlock"));
        if (stopAt > 0) {
            EXPECT_EQ(outcome, GenerationRun::Outcome::Interrupted);
            EXPECT_EQ(panel.records, stopAt - 1);
            EXPECT_EQ(fileBytes(outDir() + QStringLiteral("A14_201603.TXT")), QByteArray("anterior\r\n"));
            EXPECT_EQ(fileBytes(outDir() + QStringLiteral("log_erro_A14_201603.dat")), QByteArray("log anterior\r\n"));
            EXPECT_EQ(calls, QStringList());
            EXPECT_EQ(dialogs.texts(), QStringList());
        } else {
            EXPECT_EQ(outcome, GenerationRun::Outcome::Completed);
            EXPECT_TRUE(fileBytes(outDir() + QStringLiteral("A14_201603.TXT")).startsWith("1REGISTRO 1\r\n"));
            EXPECT_EQ(calls, QStringList{"RBAnx21"});
            EXPECT_EQ(dialogs.texts(), QStringList{"Arquivos Gerados com Erro!"});
        }
    }
}

// Once a stop is requested no further box is shown: each question gets the
// answer closing it gives, and the run ends without its end message.
TEST_F(GenerationRunTest, AfterAStopRequestNoFurtherBoxIsShown)
{
    // The first export requests a stop and then asks a question. The service returns No without
    // showing it, so only the run's question is recorded and Imp26 never runs.
    provideCourtDatabase();
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    QList<RunStep> exports;
    for (const RunStep& s : exportSteps())
        exports << RunStep{s.box, [this, &r, box = s.box](RunContext&) {
                               calls << box;
                               r.requestStop();
                               // An export's question after the request: not shown, answered No.
                               EXPECT_FALSE(DialogService::instance().askYesNo(QStringLiteral("Atenção"),
                                                                              QStringLiteral("Deseja substituir?")));
                           }};
    r.setExportSteps(exports);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("IMPFontes"), QStringLiteral("Imp26")})),
              GenerationRun::Outcome::Interrupted);
    EXPECT_EQ(calls, QStringList{"IMPFontes"});
    EXPECT_EQ(dialogs.texts(), QStringList{kPergunta});
}

// A box that a stop request closes answers as closing it does, whatever the
// service read from it (a choice gets nothing, a question its No).
TEST_F(GenerationRunTest, ABoxClosedByAStopAnswersAsClosingIt)
{
    // The service reads its scripted button as usual, but requests a stop when the choice box
    // opens. The run must then answer the way closing the box does.
    provideCourtDatabase();
    GenerationRun r(*db, services(), panel, &list);
    // The desktop's box as a stop closes it: the request comes while it is
    // open, and the service still reads a button from it.
    class ClosedByTheStop : public ScriptedDialogService {
    public:
        explicit ClosedByTheStop(GenerationRun& run) : m_run(run) {}
        DialogButton message(const MessageRequest& request) override
        {
            const DialogButton read = ScriptedDialogService::message(request);
            if (request.text.contains(QStringLiteral("Escolha")))
                m_run.requestStop();
            return read;
        }

    private:
        GenerationRun& m_run;
    } service(r);
    // The question gets Yes. The choice gets No, which the service reads even though the stop has
    // closed the box.
    service.answerNext(Yes); // "Deseja Continuar?"
    service.answerNext(No);  // the choice: its second button, read from the closed box
    recordSteps(r);
    QList<DialogButton> answers;
    QList<RunStep> exports;
    for (const RunStep& s : exportSteps())
        exports << RunStep{s.box, [&answers](RunContext&) {
                               MessageRequest choice;
                               choice.text = QStringLiteral("Escolha");
                               choice.buttons = Yes | No;
                               choice.closingChoosesNothing = true;
                               answers << DialogService::instance().message(choice);
                           }};
    r.setExportSteps(exports);
    const RunChoices c = choices(2, {QStringLiteral("Imp3")});
    GenerationRun::Outcome outcome;
    {
        // The fixture's dialog service is put back as the instance once the run returns.
        DialogService::setInstance(&service);
        outcome = r.run(c);
        DialogService::setInstance(&dialogs);
    }
    EXPECT_EQ(outcome, GenerationRun::Outcome::Interrupted);
    // The choice sets closingChoosesNothing, so a box closed by the stop yields NoButton rather
    // than the No that was read.
    EXPECT_EQ(answers, QList<DialogButton>{NoButton});
}

// An export that stopped at its own check wrote nothing: the run names it
// instead of reporting success.
TEST_F(GenerationRunTest, AnExportThatDidNotCompleteIsNamedInsteadOfSuccess)
{
    // ctx.completed false stands for an export that stopped at its own check. Such an export steps
    // no file itself, yet the run must name it in the end message instead of reporting success.
    provideCourtDatabase();
    const struct {
        const char* name;
        bool fontesCompletes;
        bool anexo26Completes;
        QStringList named;
    } cases[] = {
        {"both complete", true, true, {}},
        {"Anexo 26 stopped", true, false, {"Anexo 26"}},
        {"both stopped", false, false, {"Fonte", "Anexo 26"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        panel.events.clear();
        GenerationRun r(*db, services(), panel, &list);
        recordSteps(r);
        QList<RunStep> exports;
        for (const RunStep& s : exportSteps())
            exports << RunStep{s.box, [&c, box = s.box](RunContext& ctx) {
                                   ctx.completed = box == QLatin1String("Imp26") ? c.anexo26Completes
                                                                                 : c.fontesCompletes;
                                   if (ctx.completed)
                                       ctx.stepFile();
                               }};
        r.setExportSteps(exports);
        EXPECT_EQ(r.run(choices(2, {QStringLiteral("IMPFontes"), QStringLiteral("Imp26")})),
                  GenerationRun::Outcome::Completed);
        // Exactly two dialogs: the export question and the end message.
        ASSERT_EQ(dialogs.texts().size(), 2); // the RREO question, the end
        const QString end = dialogs.texts().last();
        EXPECT_EQ(r.incomplete().size(), c.named.size());
        // Every export the run went through counts on the files bar.
        EXPECT_EQ(panel.events.count(QStringLiteral("stepFile")), r.filesMaximum());
        if (c.named.isEmpty()) {
            EXPECT_EQ(end, kSucesso);
        } else {
            EXPECT_FALSE(end.contains(QStringLiteral("Sucesso")));
            EXPECT_EQ(dialogs.shown().last().request.icon, DialogIcon::Error);
            for (const QString& n : c.named)
                EXPECT_TRUE(end.contains(n)) << end.toStdString();
        }
    }
}

// A killed run leaves its temporary files (tens of megabytes) in the output
// folder; the next run into that folder removes them as it starts, a run of
// exports alone too, and leaves every other file there.
TEST_F(GenerationRunTest, ARunOfExportsAloneRemovesTheTemporaryFilesAKilledRunLeft)
{
    provideCourtDatabase();
    // left holds exact output names with ".tmp" added, which the run removes as it starts. kept
    // holds the complete file, other ".tmp" names and a lowercase copy. All of those stay, which
    // shows the names are matched exactly, case included.
    const QStringList left{QStringLiteral("A14_201603.TXT.tmp"), QStringLiteral("log_erro_A14_201603.dat.tmp"),
                           QStringLiteral("ANEXO29.TXT.tmp")};
    const QStringList kept{QStringLiteral("A14_201603.TXT"), QStringLiteral("PPA.XML.tmp"),
                           QStringLiteral("NOTAS.tmp"), QStringLiteral("a14_201603.txt.tmp")};
    for (const QString& name : left + kept) {
        QFile f(outDir() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("x");
    }
    GenerationRun r(*db, services(), panel, &list);
    recordSteps(r);
    EXPECT_EQ(r.run(choices(2, {QStringLiteral("IMPFontes")})), GenerationRun::Outcome::Completed);
    EXPECT_EQ(calls, QStringList{QStringLiteral("IMPFontes")});
    // Exports write no entries to the generated-files list.
    EXPECT_TRUE(list.rows().isEmpty());
    QStringList expected = kept;
    expected.sort();
    QStringList files = outputFiles();
    files.sort();
    EXPECT_EQ(files, expected);
}

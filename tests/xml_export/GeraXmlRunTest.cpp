// The XML generator window's run, driven without widgets through a scripted
// dialog service, and the window itself for what only it does.
#include "XmlExportTestSupport.h"

#include "fixtures/AccountingSchema.h"
#include "platform/system/Clock.h"
#include "xml_export/UXML_PPA.h"
#include "xml_export/forms/UGeraXML.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qolt;
using namespace qolt::xmlexport;

namespace {

struct Shown {
    QString caption;
    QString text;
    DialogIcon icon;
    bool operator==(const Shown& o) const { return caption == o.caption && text == o.text && icon == o.icon; }
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "[" << s.caption.toStdString() << "|" << s.text.toStdString() << "|" << int(s.icon) << "]";
}

class XmlRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        folder = out.path() + QLatin1Char('/');
    }

    // Takes away the rows of the LDO tables that the structure check looks for.
    void spoilLdoStructure(bool riscos, bool rpps, xmltest::Undo& undo)
    {
        if (riscos) {
            db.run(QStringLiteral("UPDATE LDO_RISCOS SET COD = 110 WHERE COD = 10"));
            undo.add(QStringLiteral("UPDATE LDO_RISCOS SET COD = 10 WHERE COD = 110"));
        }
        if (rpps) {
            db.run(QStringLiteral("UPDATE LDO_RPPS SET COD = 151 WHERE COD = 51"));
            undo.add(QStringLiteral("UPDATE LDO_RPPS SET COD = 51 WHERE COD = 151"));
        }
    }

    QList<Shown> shown() const
    {
        QList<Shown> list;
        for (const auto& s : dialogs.shown())
            list << Shown{s.request.caption, s.request.text, s.request.icon};
        return list;
    }
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }
    QString outPath(const char* name) const { return out.filePath(QLatin1String(name)); }

    xmltest::PpaDatabase& db = xmltest::sharedDb();
    QTemporaryDir out;
    QString folder;
    ScriptedDialogService dialogs;
    FixedClock clock{QDateTime(QDate(2016, 3, 1), QTime(10, 0))};  // the date the documents carry
    xmltest::RecordingView view;
    GeraXmlRun runner{db.backend, dialogs, &view};
};

const Shown kSuccess{QStringLiteral("Aviso"), msg::kFinishedOk, DialogIcon::Information};
const Shown kWithErrors{QStringLiteral("Aviso"), msg::kFinishedWithErrors, DialogIcon::Error};
const Shown kFolder{QStringLiteral("Atenção"), msg::kFolderMissing, DialogIcon::Warning};
const Shown kEntity{QStringLiteral("IMPORTANTE"), msg::kEntityCodeMissing, DialogIcon::Warning};

} // namespace

// The checks before any document: folder, entity code; and a run with nothing ticked.
TEST_F(XmlRun, ChecksBeforeTheDocuments)
{
    struct Case {
        const char* name;
        QString folder;
        const char* entityUpdate; // statement that spoils the entity code, or nullptr
        XmlSelection selection;
        XmlRunOutcome outcome;
        Shown message;
        int focus;
    };
    const XmlSelection loaOnly{false, false, true, false};
    const XmlSelection all{true, true, true, false};
    const Case cases[] = {
        {"blank folder", QString(), nullptr, all, XmlRunOutcome::FolderMissing, kFolder, 1},
        {"folder of blanks", QStringLiteral("   "), nullptr, all, XmlRunOutcome::FolderMissing, kFolder, 1},
        {"blank XML code", folder, "UPDATE TABEMPRESA SET CODAUDESP = '   ' WHERE EMPRESA = 1", loaOnly,
         XmlRunOutcome::EntityCodeMissing, kEntity, 0},
        {"null XML code", folder, "UPDATE TABEMPRESA SET CODAUDESP = NULL WHERE EMPRESA = 1", all,
         XmlRunOutcome::EntityCodeMissing, kEntity, 0},
        {"no entity row", folder, "UPDATE CADCLI SET EMPRESA = 77", all, XmlRunOutcome::EntityCodeMissing, kEntity,
         0},
        {"nothing ticked", folder, nullptr, XmlSelection{}, XmlRunOutcome::Finished, kSuccess, 0},
    };
    for (const Case& c : cases) {
        xmltest::Undo undo(db);
        if (c.entityUpdate) {
            db.run(QLatin1String(c.entityUpdate));
            undo.add(QStringLiteral("UPDATE CADCLI SET EMPRESA = 1"));
            undo.add(QStringLiteral("UPDATE TABEMPRESA SET CODAUDESP = '54321' WHERE EMPRESA = 1"));
        }
        dialogs.clear();
        view = xmltest::RecordingView();
        EXPECT_EQ(runner.run(c.folder, c.selection), c.outcome) << c.name;
        EXPECT_EQ(shown(), QList<Shown>{c.message}) << c.name;
        EXPECT_EQ(view.folderFocused, c.focus) << c.name;
        EXPECT_EQ(files(), QStringList()) << c.name;
        EXPECT_EQ(runner.ERROS(), 0) << c.name;
    }
    EXPECT_EQ(runner.ANO(), 2016);
    EXPECT_EQ(view.label, QStringLiteral("Arquivo Atual"));
}

TEST_F(XmlRun, LdoStructureCheckFailingAfterAWrittenPpa)
{
    struct Case {
        bool riscos, rpps;
        QString message;
    };
    const Case cases[] = {{true, false, msg::kLdoRiscosInvalid}, {false, true, msg::kLdoRppsInvalid}};
    for (const Case& c : cases) {
        xmltest::Undo undo(db);
        spoilLdoStructure(c.riscos, c.rpps, undo);
        xmltest::writeBytes(outPath("LDO.XML"), "earlier LDO");
        QFile::remove(outPath("PPA.XML"));
        dialogs.clear();

        EXPECT_EQ(runner.run(folder, {true, true, true, false}), XmlRunOutcome::LdoStructureInvalid);
        // Only the structure message: no end message, LOA not reached (nor written).
        EXPECT_EQ(shown(), (QList<Shown>{{QString(), c.message, DialogIcon::Warning}}));
        EXPECT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
        EXPECT_EQ(xmltest::readBytes(outPath("LDO.XML")), QByteArray("earlier LDO"));
        EXPECT_FALSE(QFile::exists(outPath("LOA.XML")));
        EXPECT_EQ(view.label, QStringLiteral("PPA.XML")); // the label keeps the last document
        EXPECT_EQ(view.overallMax, 3); // the PPA, the LDO and the LOA count
        EXPECT_EQ(view.overallPos, 1);
    }
    // The message pieces are joined by single carriage returns.
    EXPECT_EQ(msg::kLdoRiscosInvalid.count(QLatin1Char('\r')), 2);
    EXPECT_TRUE(msg::kLdoRiscosInvalid.contains(QStringLiteral("Digit. Anexos \r Marque")));
}

// Ticked documents without a generator (here the LOA, its generator removed) are
// named in one message and left out of the overall bar; a run of only such
// documents writes nothing and does not end with the success message.
TEST_F(XmlRun, DocumentsWithoutAGeneratorAreReported)
{
    runner.setGenerator(XmlDocumentKind::LOA, {});
    struct Case {
        const char* name;
        XmlSelection selection;
        QList<Shown> shown;
        QStringList files;
        int overallMax;
    };
    const Case cases[] = {
        {"LOA only",
         {false, false, true, false},
         {{QStringLiteral("Aviso"), QStringLiteral("LOA.XML não está disponível nesta versão e não foi gerado."),
           DialogIcon::Warning}},
         {},
         0},
        {"PPA and LOA",
         {true, false, true, false},
         {{QStringLiteral("Aviso"), QStringLiteral("LOA.XML não está disponível nesta versão e não foi gerado."),
           DialogIcon::Warning},
          kSuccess},
         {"PPA.XML"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outPath("PPA.XML"));
        dialogs.clear();
        view.overallMax = -1;
        EXPECT_EQ(runner.run(folder, c.selection), XmlRunOutcome::Finished);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(files(), c.files);
        EXPECT_EQ(view.overallMax, c.overallMax);
        EXPECT_EQ(view.overallPos, 0); // reset at the end
        EXPECT_EQ(view.filePos, 0);
    }
}

// "Gerador XML" with LDO and LOA ticked on the demo exercise: both documents
// complete; a document without a generator (here the annual accounts, their
// generator removed) is reported and the run goes on.
TEST_F(XmlRun, LdoAndLoaFromTheDemoAndADocumentWithoutAGenerator)
{
    runner.setGenerator(XmlDocumentKind::Anuais, {});
    EXPECT_EQ(runner.run(folder, {false, true, true, true}), XmlRunOutcome::Finished);
    EXPECT_EQ(shown(), (QList<Shown>{{QStringLiteral("Aviso"),
                                      QStringLiteral("Vodado_Anuais.XML não está disponível nesta versão e não foi gerado."),
                                      DialogIcon::Warning},
                                     kSuccess}));
    EXPECT_EQ(files(), (QStringList{"LDO.XML", "LOA.XML"}));
    EXPECT_EQ(xmltest::validateLdo(outPath("LDO.XML")), QString());
    EXPECT_EQ(xmltest::validateLoa(outPath("LOA.XML")), QString());
    EXPECT_TRUE(xmltest::readBytes(outPath("LDO.XML")).contains("<dataCriacao>2016-03-01</dataCriacao>"));
    EXPECT_TRUE(xmltest::readBytes(outPath("LOA.XML")).contains("<tipoRemessa>3</tipoRemessa>"));
    EXPECT_EQ(view.overallMax, 2); // the annual accounts left out
    EXPECT_EQ(view.overallPos, 0); // reset at the end
    EXPECT_EQ(view.filePos, 0);
}

// Every document ticked on the demo exercise (the annual accounts' box too, which
// the window hides): each document is written, valid where its schema is at hand,
// with data in it.
TEST_F(XmlRun, EveryDocumentFromTheDemo)
{
    EXPECT_EQ(runner.run(folder, {true, true, true, true}), XmlRunOutcome::Finished);
    const QStringList written = files();
    for (const char* doc : {"PPA.XML", "LDO.XML", "LOA.XML", "Vodado_Anuais.XML"})
        EXPECT_TRUE(written.contains(QLatin1String(doc))) << doc << " in " << written.join(' ').toStdString();
    EXPECT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
    EXPECT_EQ(xmltest::validateLdo(outPath("LDO.XML")), QString());
    EXPECT_EQ(xmltest::validateLoa(outPath("LOA.XML")), QString());
    EXPECT_TRUE(xmltest::readBytes(outPath("PPA.XML")).contains("<programa>"));
    EXPECT_TRUE(xmltest::readBytes(outPath("LOA.XML")).contains("<anexo09>"));
    EXPECT_TRUE(xmltest::readBytes(outPath("Vodado_Anuais.XML")).contains("<anexo02>"));
    EXPECT_EQ(view.overallMax, 4);
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_TRUE(shown().last() == kSuccess || shown().last() == kWithErrors);
}

TEST_F(XmlRun, ErrorFlagGathersTheRunAndStartsAgainAtZero)
{
    // A PPA that logs a problem, then a document without problems: the error end message.
    xmltest::Undo undo(db);
    db.run(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '29' WHERE PROJATIV = '1001'"));
    undo.add(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '26' WHERE PROJATIV = '1001'"));
    int others = 0;
    runner.setGenerator(XmlDocumentKind::LOA, [&](XmlGenContext& ctx) {
        ++others;
        EXPECT_EQ(ctx.folder, folder);
        EXPECT_EQ(ctx.ANO, 2016);
    });
    EXPECT_EQ(runner.run(folder, {true, false, true, false}), XmlRunOutcome::Finished);
    EXPECT_EQ(shown(), QList<Shown>{kWithErrors});
    EXPECT_EQ(runner.ERROS(), 1);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(files(), (QStringList{"PPA.XML", "log_erro_PPA.dat"}));

    // A clean second run: success, and the old log is gone.
    db.run(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '26' WHERE PROJATIV = '1001'"));
    dialogs.clear();
    EXPECT_EQ(runner.run(folder, {true, false, false, false}), XmlRunOutcome::Finished);
    EXPECT_EQ(shown(), QList<Shown>{kSuccess});
    EXPECT_EQ(files(), QStringList{"PPA.XML"});
}

TEST_F(XmlRun, GeneratorFailureEndsTheRunWithoutEndMessage)
{
    runner.setGenerator(XmlDocumentKind::LOA,
                        [](XmlGenContext&) { throw XmlLogError(QStringLiteral("disco cheio")); });
    EXPECT_THROW(runner.run(folder, {true, false, true, true}), XmlLogError);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(files(), QStringList{"PPA.XML"});
}

TEST(XmlErrorLogLines, FormatCodesAndAppend)
{
    QTemporaryDir dir;
    const XmlErrorLog log(dir.path() + QLatin1Char('/'));
    const struct {
        int erro;
        const char* description;
    } codes[] = {{1, "Campo Vazio"}, {2, "Tabela Vazia"}, {3, "Registro não Encontrado"},
                 {4, "Informação do Registro Inválida"}, {5, "Código da Receita não pode Receber Movimento"},
                 {6, "Receita Realizada no Exercício inferior a do Bimestre"},
                 {7, "Receita não encontrada na Tabela do VUK/QX"}, {0, ""}, {8, ""}};
    QStringList expected;
    for (const auto& c : codes) {
        log.Log_erro(QStringLiteral("X"), QStringLiteral(" R"), QStringLiteral(" C"), QStringLiteral("DOC"),
                     QStringLiteral("T"), 9, c.erro);
        expected << QStringLiteral("Registro: R  Descrição do Erro: %1  (Campo: C)  ").arg(QString::fromUtf8(c.description));
    }
    EXPECT_EQ(xmltest::latin1Lines(dir.filePath(QStringLiteral("log_erro_DOC.dat"))), expected);

    // A quoted value's tab, line break and characters CP1252 lacks are blanks
    // in the log: one line, in the code page.
    log.Log_erro({}, QStringLiteral(" A\tB"), QStringLiteral(" C") + QChar(0x81) + QString::fromUtf8("😀\r\nD"),
                 QStringLiteral("TAB"), {}, 0, 4);
    QFile tab(dir.filePath(QStringLiteral("log_erro_TAB.dat")));
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    EXPECT_EQ(tab.readAll(),
              QByteArray("Registro: A B  Descri\xE7\xE3o do Erro: Informa\xE7\xE3o do Registro Inv\xE1lida  (Campo: C    D)  \r\n"));

    const XmlErrorLog nowhere(dir.path() + QStringLiteral("/missing/"));
    EXPECT_THROW(nowhere.Log_erro({}, {}, {}, QStringLiteral("DOC"), {}, 0, 1), XmlLogError);
}

TEST_F(XmlRun, WindowFeedsTheRun)
{
    TFrmGeraXML form(db.backend);
    // A window of fixed size: the window manager adds no resize border.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kWindowSystemWaitMs));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.size(), form.minimumSize());
    form.hide();
    EXPECT_FALSE(form.CkAnuais->isVisibleTo(&form));
    EXPECT_TRUE(form.CkAnuais->isTristate());
    EXPECT_TRUE(form.edtLocal->isReadOnly());

    // The chosen folder is shown as picked, with a trailing separator of its
    // own kind (none added when it ends with one); a cancel keeps it.
    dialogs.folderNext(out.path());
    form.pespClick();
    EXPECT_EQ(form.edtLocal->text(), out.path() + QLatin1Char('/'));
    form.pespClick();
    EXPECT_EQ(form.edtLocal->text(), out.path() + QLatin1Char('/'));
    dialogs.folderNext(QStringLiteral("C:\\SAIDA\\"));
    form.pespClick();
    EXPECT_EQ(form.edtLocal->text(), QStringLiteral("C:\\SAIDA\\"));

    // A grayed annual-accounts box does not count; the PPA and the LOA go into the chosen folder.
    form.edtLocal->setText(out.path() + QLatin1Char('\\'));
    form.CkPPA->setChecked(true);
    form.CkLOA->setChecked(true);
    form.CkAnuais->setCheckState(Qt::PartiallyChecked);
    dialogs.clear();
    form.gerarClick();
    EXPECT_EQ(shown(), QList<Shown>{kSuccess});
    EXPECT_EQ(files(), (QStringList{"LOA.XML", "PPA.XML"}));
    EXPECT_EQ(form.lblArquivo->text(), QStringLiteral("Arquivo Atual"));
    EXPECT_EQ(form.p2->value(), 0);

    // An exception of a generator is shown, and the window stays usable.
    form.runner().setGenerator(XmlDocumentKind::PPA,
                               [](XmlGenContext&) { throw XmlLogError(QStringLiteral("disco cheio")); });
    dialogs.clear();
    form.gerarClick();
    EXPECT_EQ(shown(), (QList<Shown>{{QStringLiteral("Erro"), QStringLiteral("disco cheio"), DialogIcon::Error}}));
}

// A stop requested while the PPA is made (a close request or a signal reaches
// the running work) ends the run at the next record: the PPA is not written,
// the LOA not begun, no end message is shown and the bars are reset.
TEST_F(XmlRun, AStopDuringADocumentEndsTheRunWithoutIt)
{
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "not stopped");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        dialogs.clear();
        int loa = 0;
        runner.setGenerator(XmlDocumentKind::PPA, [stop](XmlGenContext& ctx) {
            if (stop) {
                EXPECT_TRUE(RunningWork::requestStop());
            }
            GerarXMLPPA(ctx);
        });
        runner.setGenerator(XmlDocumentKind::LOA, [&loa](XmlGenContext&) { ++loa; });
        const XmlRunOutcome outcome = runner.run(folder, {true, false, true, false});
        EXPECT_FALSE(RunningWork::active());
        if (stop) {
            EXPECT_EQ(outcome, XmlRunOutcome::Interrupted);
            EXPECT_EQ(files(), QStringList());
            EXPECT_EQ(loa, 0);
            EXPECT_TRUE(shown().isEmpty());
        } else {
            EXPECT_EQ(outcome, XmlRunOutcome::Finished);
            EXPECT_EQ(files(), QStringList{"PPA.XML"});
            EXPECT_EQ(loa, 1);
            EXPECT_EQ(shown(), QList<Shown>{kSuccess});
        }
    }
}

// The window closed by its title bar or Esc while the PPA is made: it asks
// whether to stop the run. "Sim" stops it at the next record, the PPA being
// made is not written (the older document and its log stay) and the window
// closes once the run has unwound; "Não" lets the run finish and the window
// stays. Meanwhile nothing in the window can start another run.
TEST_F(XmlRun, ClosingTheWindowDuringARunAsksWhetherToStopIt)
{
    const QByteArray oldDocument = "<documento anterior/>\r\n";
    const QByteArray oldLog = "log anterior\r\n";
    struct Case {
        const char* name;
        bool escape;  // Esc, else the title bar's close
        DialogButton answer;
    } cases[] = {
        {"close, Sim", false, Yes},
        {"close, Não", false, No},
        {"Esc, Sim", true, Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        xmltest::writeBytes(outPath("PPA.XML"), oldDocument);
        xmltest::writeBytes(outPath("log_erro_PPA.dat"), oldLog);
        dialogs.clear();
        TFrmGeraXML form(db.backend);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kWindowSystemWaitMs));
        form.edtLocal->setText(folder);
        form.CkPPA->setChecked(true);
        int records = 0;
        bool lockedDuringRun = false;
        form.runner().setGenerator(XmlDocumentKind::PPA, [&](XmlGenContext& ctx) {
            // The close request waits in the window's queue until the run serves it.
            QTimer::singleShot(0, &form, [&] {
                lockedDuringRun = !form.gerar->isEnabled() && !form.fechar->isEnabled() && !form.CkPPA->isEnabled();
                if (c.escape)
                    QTest::keyClick(&form, Qt::Key_Escape);
                else
                    form.close();
            });
            struct Counting : XmlRunView {
                XmlRunView* inner;
                int& n;
                Counting(XmlRunView* v, int& count) : inner(v), n(count) {}
                void setCurrentFile(const QString& t) override { inner->setCurrentFile(t); }
                void setFileMaximum(int m) override { inner->setFileMaximum(m); }
                void setFilePosition(int p) override { inner->setFilePosition(p); }
                void stepFile() override { ++n; inner->stepFile(); }
                void setOverallMaximum(int m) override { inner->setOverallMaximum(m); }
                void setOverallPosition(int p) override { inner->setOverallPosition(p); }
                void stepOverall() override { inner->stepOverall(); }
                void focusFolder() override { inner->focusFolder(); }
            } counting(ctx.view, records);
            XmlRunView* given = ctx.view;
            ctx.view = &counting;
            GerarXMLPPA(ctx);
            ctx.view = given;
        });
        dialogs.answerNext(c.answer);
        form.gerar->click();
        QApplication::processEvents();  // the window's close once the run has unwound

        EXPECT_TRUE(lockedDuringRun);
        EXPECT_FALSE(RunningWork::active());
        ASSERT_FALSE(dialogs.shown().isEmpty());
        EXPECT_EQ(dialogs.shown().constFirst().request.text, kStopRunQuestion);
        if (c.answer == Yes) {
            EXPECT_EQ(records, 1);  // stopped at the record after the question
            EXPECT_EQ(dialogs.shown().size(), 1);  // no end message
            EXPECT_EQ(xmltest::readBytes(outPath("PPA.XML")), oldDocument);
            EXPECT_EQ(xmltest::readBytes(outPath("log_erro_PPA.dat")), oldLog);
            EXPECT_EQ(files(), (QStringList{"PPA.XML", "log_erro_PPA.dat"}));
            EXPECT_FALSE(form.isVisible());
        } else {
            EXPECT_GT(records, 1);
            EXPECT_EQ(shown().mid(1), QList<Shown>{kSuccess});
            EXPECT_NE(xmltest::readBytes(outPath("PPA.XML")), oldDocument);
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.gerar->isEnabled());
            EXPECT_TRUE(form.fechar->isEnabled());
        }
    }
}

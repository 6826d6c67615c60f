// A "Gerar Arquivos" run caught in the middle of a file, through the real main
// window: the close button and "Sair" ask whether to stop the run; "Sim" stops
// it at the next record (the file's temporary files removed, the older file
// and the files completed before left as they are) and then closes; "Não"
// lets it finish. SIGTERM and SIGINT sent to the program during a run, or
// while an export's question is open, stop it the same way without a question
// and the program ends with status 0. While a run works, the buttons that open
// other work are disabled; a message box is never under the wait window; a
// run whose export stopped does not end in success.
#include "annex_text/AnnexFileWriter.h"
#include "bench/BenchExercises.h"
#include "app/GeneratedFilesList.h"
#include "app/Program.h"
#include "app/UAguardeVista.h"
#include "app/errors/AppException.h"
#include "app/DesktopDefaults.h"
#include "court_db_export/CourtDatabase.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureTemplate.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbConnection.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/RunningWork.h"
#include "ShellTestUtil.h"
#include "support/ChildTest.h"
#include "support/ErrorTranslation.h"
#include "support/WiredDemoProgram.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

using namespace qolt;
using namespace qolt::app;

namespace {

const QString kStopQuestion =
    QString::fromUtf8("Há uma geração em andamento.\nDeseja interrompê-la e fechar o módulo VUK/QX?");
const QString kFinalizar = QString::fromUtf8("Deseja Finalizar o Módulo VUK/QX?");
const QByteArray kOldA14 = "arquivo anterior completo\r\n";
const QByteArray kOldA14Log = "log anterior\r\n";
// Enough commitments for the Anexo 14 file to be caught while it is written.
constexpr int kCommitments = 20000;

// The demo installation in `root` with its exercise database grown by a block
// of commitments with their liquidations and payments. The grown database is
// built once per build of this program from the demo's own (a fixture template
// its processes share: the growth takes seconds) and copied over the
// installation's, which is the demo's as createThrowaway made it.
void growDemo(const QString& root)
{
    const QString grown = fixtures::FixtureTemplate::path(
        QStringLiteral("demo-%1-commitments.FDB").arg(kCommitments), [](const QString& work) {
            const QString demo = work + QStringLiteral("/demo/");
            fixtures::DemoExercise::createThrowaway(demo);
            fb::Connection c;
            c.open(fixtures::FixtureDatabase::paramsFor(exerciseDatabase(demo)));
            bench::buildCommitments(c, kCommitments, {1000000, false});
            c.close();
            return exerciseDatabase(demo);
        });
    const QString database = exerciseDatabase(root);
    if (!QFile::remove(database) || !QFile::copy(grown, database)
        || !QFile::setPermissions(database, QFile::permissions(database) | QFile::WriteOwner))
        throw std::runtime_error("Cannot copy the grown demo database to " + database.toStdString());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList temporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files);
}

// The older complete Anexo 14 file and its log, as a run of before left them.
bool writeOlderA14(const QString& out)
{
    return writeFile(out + QStringLiteral("A14_201603.TXT"), kOldA14)
        && writeFile(out + QStringLiteral("log_erro_A14_201603.dat"), kOldA14Log);
}

const QString kA14 = QStringLiteral("A14_201603.TXT");

// Whether the Anexo 14 file is being written now: its temporary file holds lines.
bool a14InProgress(const QString& out)
{
    return QFileInfo(out + kA14 + QStringLiteral(".tmp")).size() > 0;
}

// The annex writer's hook for as long as it lives: called inside the run each
// time a part of a file has reached the disk, more lines to come.
class PartWrittenHook {
public:
    explicit PartWrittenHook(AnnexFileWriter::PartWrittenHook hook)
    {
        AnnexFileWriter::setPartWrittenHook(std::move(hook));
    }
    ~PartWrittenHook() { AnnexFileWriter::setPartWrittenHook({}); }
    PartWrittenHook(const PartWrittenHook&) = delete;
    PartWrittenHook& operator=(const PartWrittenHook&) = delete;
};

// The court database's rows of Anexo 05, as text.
QStringList anexo05Rows(const QString& karu)
{
    courtdb::CourtDatabase db(karu);
    const courtdb::CourtRows rows =
        db.selectRows(QStringLiteral("SELECT BimReferencia, campo, bimatual FROM TABANEXO05MOVIMENTO ORDER BY 1, 2"));
    QStringList out;
    for (int r = 0; r < rows.size(); ++r)
        out << rows.value(r, 0).toString() + QLatin1Char('|') + rows.value(r, 1).toString() + QLatin1Char('|')
                   + rows.value(r, 2).toString();
    return out;
}

// ---- Through the window, in this process ---------------------------------------

class RunStop : public WiredDemoProgram {
protected:
    void prepareInstallation() override { growDemo(root); }

    void SetUp() override
    {
        WiredDemoProgram::SetUp();
        if (HasFatalFailure())
            return;
        // The shown window names the application after itself.
        applicationName = QCoreApplication::applicationName();
        window->show();
        window->cbent->clear();
        window->cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
        window->bim_ref->setCurrentIndex(2);
        window->SmGeraTXT->click();
    }

    // Starts a run of Anexos 13 and 14 into `out` and calls `midFile` once,
    // from inside the run, as soon as a part of the Anexo 14 file has reached
    // the disk (the run reaches that moment however fast it goes); returns
    // whether it was called.
    bool runCaughtMidFile(const QString& out, const std::function<void()>& midFile)
    {
        QDir().mkpath(out);
        window->edtLocal->setText(out);
        for (QCheckBox* box : window->PnGerar->findChildren<QCheckBox*>())
            box->setChecked(false);
        window->annexBox(QStringLiteral("rblicbbaa"))->setChecked(true);
        window->annexBox(QStringLiteral("rbempbbaa"))->setChecked(true);
        bool caught = false;
        {
            const PartWrittenHook hook([&](const AnnexFileWriter& w) {
                if (caught || w.arq() != kA14 || !a14InProgress(out))
                    return;
                caught = true;
                midFile();
            });
            window->gerar->click();
        }
        // What waited for the run (the window's close) runs from the loop.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return caught;
    }

    // The buttons that open other work, by name, that are enabled now.
    QStringList enabledWorkButtons() const
    {
        QStringList enabled;
        for (QWidget* b : QList<QWidget*>{window->SpeedButton4, window->BTNREC, window->BtnDeducao,
                                          window->BtnImporta, window->SpeedButton2, window->BTNENT,
                                          window->btncatec, window->SpeedButton3, window->SpeedButton5,
                                          window->BtnObra, window->gerar, window->fechar})
            if (b->isEnabled())
                enabled << b->objectName();
        return enabled;
    }

    void TearDown() override
    {
        WiredDemoProgram::TearDown();
        if (!applicationName.isEmpty())
            QCoreApplication::setApplicationName(applicationName);
    }

    QString applicationName;
    ScriptedDialogService dialogs;
};

TEST_F(RunStop, CloseAndSairDuringARunStopItAtTheNextRecordThenClose)
{
    const struct {
        const char* name;
        QList<DialogButton> answers;   // to the questions, in order
        std::function<void(TFrmPrincipalvukqx&)> request;
        QStringList questions;         // asked, in order
        bool stopped;
    } cases[] = {
        {"close button, Sim", {Yes}, [](TFrmPrincipalvukqx& w) { w.close(); }, {kStopQuestion}, true},
        {"Sair, Sim and Sim", {Yes, Yes}, [](TFrmPrincipalvukqx& w) { w.SpeedButton1->click(); },
         {kFinalizar, kStopQuestion}, true},
        {"close button, Não", {No}, [](TFrmPrincipalvukqx& w) { w.close(); }, {kStopQuestion}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = tmp.path() + QStringLiteral("/saida%1/").arg(++n);
        QDir().mkpath(out);
        ASSERT_TRUE(writeOlderA14(out));
        window->show();
        dialogs.clear();
        for (DialogButton a : c.answers)
            dialogs.answerNext(a);
        QStringList enabledMidFile;
        bool panelShownMidFile = false;
        const bool caught = runCaughtMidFile(out, [&] {
            enabledMidFile = enabledWorkButtons();
            c.request(*window);
            panelShownMidFile = !window->PnGerar->isHidden();
        });
        ASSERT_TRUE(caught) << "the run ended before it could be caught in the middle of the Anexo 14 file";

        // While it ran, nothing that opens other work was enabled, and "Sair" left the panel.
        EXPECT_EQ(enabledMidFile, QStringList());
        EXPECT_TRUE(panelShownMidFile);
        QStringList questions;
        for (const auto& shown : dialogs.shown())
            if (shown.request.buttons & Yes)
                questions << shown.request.text;
        EXPECT_EQ(questions, c.questions);

        // No temporary file stays; the file completed before the stop is kept.
        EXPECT_EQ(temporaryFiles(out), QStringList());
        EXPECT_TRUE(QFile::exists(out + QStringLiteral("A13_201603.TXT")));
        if (c.stopped) {
            EXPECT_EQ(readAll(out + QStringLiteral("A14_201603.TXT")), kOldA14);
            EXPECT_EQ(readAll(out + QStringLiteral("log_erro_A14_201603.dat")), kOldA14Log);
            // No end message after a stop, and the window closed once the run had unwound.
            EXPECT_FALSE(dialogs.texts().join('|').contains(QStringLiteral("Arquivos Gerados")))
                << dialogs.texts().join('|').toStdString();
            EXPECT_FALSE(window->isVisible());
        } else {
            EXPECT_NE(readAll(out + QStringLiteral("A14_201603.TXT")), kOldA14);
            EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Arquivos Gerados com Erro!"));
            EXPECT_TRUE(window->isVisible());
        }
        // The panel is unlocked and no bar is left busy; the list shows the run's files only.
        EXPECT_TRUE(window->gerar->isEnabled());
        EXPECT_TRUE(window->SpeedButton4->isEnabled());
        EXPECT_GT(window->p1->maximum(), 0);
        EXPECT_GT(window->p2->maximum(), 0);
        EXPECT_EQ(window->ListaArquivos->model()->rows().size(), 2);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A dialog service that notes, when each message box opens, whether a wait
// window exists and whether it is on screen.
class WaitWatchingDialogs : public ScriptedDialogService {
public:
    DialogButton message(const MessageRequest& request) override
    {
        waitWindow << QStringLiteral("%1%2").arg(frmAguardeVista ? "exists" : "none",
                                                 frmAguardeVista && frmAguardeVista->isVisible() ? ",shown" : "");
        return ScriptedDialogService::message(request);
    }
    QStringList waitWindow;
};

class RunEnd : public WiredDemoProgram {
protected:
    void TearDown() override
    {
        WiredDemoProgram::TearDown();
        QCoreApplication::setApplicationName(applicationName);
    }
    const QString applicationName = QCoreApplication::applicationName();
    QString karu() const { return root + QStringLiteral("KARU/KARU2016.db"); }

    // A run of the third bimester of entity 1 into a new folder, with `boxes` ticked.
    void chooseAndRun(const QStringList& boxes)
    {
        TFrmPrincipalvukqx& w = *window;
        w.cbent->clear();
        w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
        w.bim_ref->setCurrentIndex(2);
        const QString out = tmp.path() + QStringLiteral("/saida/");
        QDir().mkpath(out);
        w.edtLocal->setText(out);
        for (const QString& box : boxes)
            w.annexBox(box)->setChecked(true);
        w.gerar->click();
    }

    WaitWatchingDialogs dialogs;
};

// Anexo 26 stops at its notice (a bank the court does not know): the notice is
// above the wait window, and the run names the export instead of succeeding.
TEST_F(RunEnd, AStoppedExportIsNamedAndTheRunDoesNotSucceed)
{
    {
        courtdb::CourtDatabase db(karu());
        db.execute(QStringLiteral("DELETE FROM banco"));
    }
    chooseAndRun({QStringLiteral("Imp26")});

    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString(); // the RREO question, the notice, the end
    EXPECT_TRUE(texts[1].contains(QStringLiteral("não está cadastrado no KARU"))) << texts[1].toStdString();
    // The notice comes while the export's wait window exists: it is off the screen then.
    EXPECT_EQ(dialogs.waitWindow, (QStringList{"none", "exists", "none"}));
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("Sucesso")));
    EXPECT_EQ(dialogs.shown().last().request.icon, DialogIcon::Error);
    EXPECT_TRUE(texts[2].contains(QStringLiteral("Anexo 26"))) << texts[2].toStdString();
    EXPECT_EQ(frmAguardeVista, nullptr);
}

// A run that a check stops starts with a clean list and clean bars all the same.
TEST_F(RunEnd, EachRunStartsWithACleanListAndBars)
{
    TFrmPrincipalvukqx& w = *window;
    chooseAndRun({QStringLiteral("rblicbbaa")});
    ASSERT_EQ(w.ListaArquivos->model()->rows().size(), 1);
    ASSERT_EQ(w.p2->value(), 1);

    // The sixth bimester with the Anexo 05 export: its datapacket is of the third, the check stops the run.
    dialogs.clear();
    w.bim_ref->setCurrentIndex(5);
    w.annexBox(QStringLiteral("Imp5"))->setChecked(true);
    w.gerar->click();
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("Anexo 05"))) << dialogs.texts().last().toStdString();
    EXPECT_EQ(w.ListaArquivos->model()->rows().size(), 0);
    EXPECT_EQ(w.p1->value(), 0);
    EXPECT_EQ(w.p2->value(), 0);
    EXPECT_GT(w.p1->maximum(), 0);
    EXPECT_GT(w.p2->maximum(), 0);
}

// ---- The program as a child process ----------------------------------------------

QString envText(const char* name)
{
    return qEnvironmentVariable(name);
}

// Answers without a box the question whose text holds `yesTo`; every other
// message shows the desktop's box, after noting its text in `marks`.
class DriverDialogs : public DialogService {
public:
    DriverDialogs(DialogService& desktop, QString yesTo, QString marks)
        : m_desktop(desktop), m_yesTo(std::move(yesTo)), m_marks(std::move(marks))
    {
    }
    DialogButton message(const MessageRequest& request) override
    {
        if (!m_yesTo.isEmpty() && request.text.contains(m_yesTo))
            return Yes;
        const QByteArray line = request.text.toUtf8().replace('\n', ' ').replace('\r', ' ') + "\n";
        const auto mark = [&line](const QString& file) {
            QFile f(file);
            if (f.open(QIODevice::Append))
                f.write(line);
        };
        mark(m_marks);
        // Noted again in "<marks>.open" once the box is on the screen, its loop running.
        QTimer::singleShot(0, [mark, open = m_marks + QStringLiteral(".open")] { mark(open); });
        return m_desktop.message(request);
    }
    QString chooseFolder(const QString& t, const QString& s) override { return m_desktop.chooseFolder(t, s); }
    QString chooseOpenFile(const QString& t, const QString& s, const QString& f) override
    {
        return m_desktop.chooseOpenFile(t, s, f);
    }
    bool openDocument(const QString& p) override { return m_desktop.openDocument(p); }

private:
    DialogService& m_desktop;
    QString m_yesTo;
    QString m_marks;
};

// Holds the program where it is, serving the window's messages as a run does
// between records, until the running work is asked to stop (a signal taken in
// by the message loop asks it) or `bound` has passed. The hold registers as a
// work of its own inside the run, so that a stop request reaches it with the run.
void holdUntilAskedToStop(std::chrono::milliseconds bound)
{
    StopRequest stop;
    const RunningWork held(stop);
    const QDeadlineTimer deadline(bound);
    QTimer wake; // each wait ends within 100 ms, so that the bound is seen
    wake.start(100);
    while (!stop.requested() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Not a test: the program as `main` runs it, on the installation named by the
// environment, with a run started on its panel. The tests below start this
// program with it as a child process and send it signals.
//
// With QOLT_RUN_DRIVER_PAUSE_IN naming a file ("A14_201603.TXT"), the run holds
// once a part of that file has reached the disk: it writes the bytes then on
// disk into the file QOLT_RUN_DRIVER_PAUSED and holds until it is asked to stop
// (or five minutes have passed), then goes on to its next record, where it
// stops. The test signals it once that file exists, so that the signal comes
// in the middle of the file however fast the machine writes it.
TEST(RunStopDriver, DISABLED_TheProgramWithARun)
{
    const QString root = envText("QOLT_RUN_DRIVER_ROOT");
    if (root.isEmpty())
        GTEST_SKIP();
    setProgramFolderOverride(root);
    setProgramFileOverride(root + QStringLiteral("vukqx"));
    test::ErrorTranslationInstalled translation;
    installDesktopDefaults();
    DriverDialogs dialogs(DialogService::instance(), envText("QOLT_RUN_DRIVER_YES"), envText("QOLT_RUN_DRIVER_MARKS"));
    DialogService::setInstance(&dialogs);

    const QString pauseIn = envText("QOLT_RUN_DRIVER_PAUSE_IN");
    if (!pauseIn.isEmpty())
        AnnexFileWriter::setPartWrittenHook(
            [pauseIn, paused = envText("QOLT_RUN_DRIVER_PAUSED"), held = false](const AnnexFileWriter& w) mutable {
                const qint64 onDisk = QFileInfo(w.filePath() + QStringLiteral(".tmp")).size();
                if (held || w.arq() != pauseIn || onDisk <= 0)
                    return;
                held = true;
                writeFile(paused, QByteArray::number(onDisk));
                holdUntilAskedToStop(std::chrono::minutes(5));
            });

    QTimer start;
    start.setInterval(50);
    QObject::connect(&start, &QTimer::timeout, [&] {
        TFrmPrincipalvukqx* w = FrmPrincipalvukqx;
        if (!w || !w->isVisible() || !w->Conexao.connected() || w->cbent->count() == 0)
            return;
        start.stop();
        w->SmGeraTXT->click();
        w->bim_ref->setCurrentIndex(2);
        w->cbent->setCurrentIndex(w->cbent->findText(QStringLiteral("0001"), Qt::MatchStartsWith));
        w->edtLocal->setText(envText("QOLT_RUN_DRIVER_OUT"));
        for (const QString& box : envText("QOLT_RUN_DRIVER_BOXES").split(QLatin1Char(',')))
            w->annexBox(box)->setChecked(true);
        w->gerar->click();
    });
    start.start();
    const int code = runProgram();
    std::exit(code);
}

QString builtProgram()
{
    return QCoreApplication::applicationFilePath();
}

// How a child program ended: its status, or the signal that ended it.
std::string howEnded(bool normalExit, int exitCode)
{
    if (normalExit)
        return "ended with status " + std::to_string(exitCode);
    return "ended by signal " + std::to_string(exitCode) + " (" + ::strsignal(exitCode) + ")";
}

// How long the tests wait for the moment to send the signal.
constexpr int kMomentWaitMs = 180000;

struct ChildRun {
    // How the wait for the moment to send the signal ended.
    enum Wait { NotStarted, Came, ProgramEnded, RunEnded, TimedOut };
    Wait wait = NotStarted;
    bool ended = false; // the program ended (within a minute of the signal)
    bool normalExit = false;
    int exitCode = -1;  // its status, or the signal that ended it

    bool signalled() const { return wait == Came; }
    // For a failure's message: which way the wait for the moment ended.
    std::string waitText() const
    {
        switch (wait) {
        case NotStarted: return "the program did not start";
        case Came: return "the moment came and the signal was sent";
        case ProgramEnded: return "the program " + howEnded(normalExit, exitCode) + " before the moment came";
        case RunEnded: return "the run ended before the moment came: the program showed its end message";
        case TimedOut:
            return "the moment did not come within " + std::to_string(kMomentWaitMs / 1000)
                + " s; the program was still running";
        }
        return {};
    }
    // For a failure's message: how the program ended after the signal.
    std::string endText() const
    {
        return ended ? "the program " + howEnded(normalExit, exitCode)
                     : std::string("the program was still running a minute after the signal");
    }
};

class ProgramRunStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/demo/");
        makeDemoInstallation(root);
        out = tmp.path() + QStringLiteral("/saida/");
        QDir().mkpath(out);
        marks = tmp.path() + QStringLiteral("/boxes.txt");
        paused = tmp.path() + QStringLiteral("/paused.txt");
    }

    // Starts the program on `root` with a run of `boxes` into `out`, waits
    // until `moment` says so, sends `signal` and waits for the program's end.
    // With `pauseIn`, the run holds once a part of that file is on disk and
    // the moment is when it holds there. The wait ends without a signal when
    // the program ends, when the run shows its end message (the moment can
    // no longer come) or after kMomentWaitMs.
    ChildRun runAndSignal(const QString& boxes, const QString& yesTo, int signal, std::function<bool()> moment,
                          const QString& pauseIn = QString())
    {
        // What an earlier run noted is not this run's.
        for (const QString& note : {marks, marks + QStringLiteral(".open"), paused})
            QFile::remove(note);
        if (!pauseIn.isEmpty())
            moment = [this] { return QFileInfo::exists(paused); };
        QProcess program;
        QProcessEnvironment env = childTestEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QOLT_RUN_DRIVER_ROOT", root);
        env.insert("QOLT_RUN_DRIVER_OUT", out);
        env.insert("QOLT_RUN_DRIVER_BOXES", boxes);
        env.insert("QOLT_RUN_DRIVER_YES", yesTo);
        env.insert("QOLT_RUN_DRIVER_MARKS", marks);
        env.insert("QOLT_RUN_DRIVER_PAUSE_IN", pauseIn);
        env.insert("QOLT_RUN_DRIVER_PAUSED", paused);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // As started from a terminal: a hang-up is not ignored, whatever this test's own start did.
        qolt::handOnlyStandardFiles(program, [] { ::signal(SIGHUP, SIG_DFL); });
        program.start(builtProgram(), {"--gtest_also_run_disabled_tests", "--gtest_filter=RunStopDriver.*"});
        ChildRun result;
        if (!program.waitForStarted(10000))
            return result;
        const auto noteEnd = [&] {
            result.normalExit = program.exitStatus() == QProcess::NormalExit;
            result.exitCode = program.exitCode();
        };
        QElapsedTimer wait;
        wait.start();
        for (;;) {
            if (program.state() != QProcess::Running) {
                result.wait = ChildRun::ProgramEnded;
                result.ended = true;
                noteEnd();
                return result;
            }
            if (moment()) {
                ::kill(pid_t(program.processId()), signal);
                result.wait = ChildRun::Came;
                break;
            }
            if (readAll(marks).contains("Arquivos Gerados")) {
                result.wait = ChildRun::RunEnded;
                break;
            }
            if (wait.elapsed() > kMomentWaitMs) {
                result.wait = ChildRun::TimedOut;
                break;
            }
            program.waitForFinished(5); // a child that ends is seen at once
        }
        if (result.wait == ChildRun::Came)
            result.ended = program.waitForFinished(60000);
        if (!result.ended) {
            program.kill();
            program.waitForFinished();
            return result;
        }
        noteEnd();
        return result;
    }

    // The installation's exercise database grown (growDemo), its one-time
    // update of the sources of funds marked as done again, as
    // makeDemoInstallation left it.
    void growInstallation()
    {
        growDemo(root);
        markSourcesOfFundsUpdated(exerciseDatabase(root));
    }

    // The message boxes the program showed, for a failure's message.
    std::string boxesShown() const
    {
        const QByteArray shown = QFile::exists(marks) ? readAll(marks).trimmed().replace('\n', " | ") : QByteArray();
        return shown.isEmpty() ? std::string("no message box shown") : "message boxes shown: " + shown.toStdString();
    }

    // The same, with the run held in the middle of the Anexo 14 file.
    ChildRun runAndSignalInA14(const QString& boxes, int signal)
    {
        return runAndSignal(boxes, QString(), signal, {}, kA14);
    }

    QTemporaryDir tmp;
    QString root;
    QString out;
    QString marks;
    QString paused;
};

TEST_F(ProgramRunStop, SignalsInTheMiddleOfAFileStopTheRunAndEndWithStatusZero)
{
    growInstallation();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP");
        ASSERT_TRUE(writeOlderA14(out));
        QFile::remove(out + QStringLiteral("A13_201603.TXT"));
        const ChildRun r = runAndSignalInA14(QStringLiteral("rblicbbaa,rbempbbaa"), signal);
        ASSERT_TRUE(r.signalled()) << "waiting for the run to hold in the Anexo 14 file: " << r.waitText()
                                   << "; " << boxesShown();
        // The run held with part of the file on disk.
        EXPECT_GT(readAll(paused).toLongLong(), 0);
        EXPECT_TRUE(r.ended && r.normalExit && r.exitCode == 0) << r.endText();
        EXPECT_EQ(temporaryFiles(out), QStringList());
        EXPECT_TRUE(QFile::exists(out + QStringLiteral("A13_201603.TXT")));
        EXPECT_EQ(readAll(out + kA14), kOldA14);
        EXPECT_EQ(readAll(out + QStringLiteral("log_erro_A14_201603.dat")), kOldA14Log);
        // No end message was shown: the run stopped without one.
        EXPECT_FALSE(readAll(marks).contains("Arquivos Gerados")) << readAll(marks).toStdString();
        // The database is left whole and closed: it opens again at once.
        fb::Connection again;
        EXPECT_NO_THROW(again.open(fixtures::FixtureDatabase::paramsFor(exerciseDatabase(root))));
    }
}

// A run killed in the middle of a file (SIGKILL, a power loss) cannot clean
// up: its temporary files stay, beside the older complete file. The next run
// into that folder removes them as soon as it starts its first file, whichever
// file that is, and the older file stays as it was.
TEST_F(ProgramRunStop, TheNextRunRemovesTheTemporaryFilesAKilledRunLeft)
{
    growInstallation();
    ASSERT_TRUE(writeOlderA14(out));
    const ChildRun r = runAndSignalInA14(QStringLiteral("rbempbbaa"), SIGKILL);
    ASSERT_TRUE(r.signalled()) << "waiting for the run to hold in the Anexo 14 file: " << r.waitText()
                               << "; " << boxesShown();
    EXPECT_TRUE(r.ended && !r.normalExit && r.exitCode == SIGKILL) << r.endText();
    ASSERT_TRUE(temporaryFiles(out).contains(kA14 + QStringLiteral(".tmp"))) << "nothing left to remove";

    AnnexFileWriter next;
    next.setOutputFolder(out);
    next.CRIAR_ARQ(QStringLiteral("A13_201603"));
    next.abandon();
    EXPECT_EQ(temporaryFiles(out), QStringList());
    EXPECT_EQ(readAll(out + kA14), kOldA14);
    EXPECT_EQ(readAll(out + QStringLiteral("log_erro_A14_201603.dat")), kOldA14Log);
}

// SIGTERM while the choice of the net current revenue is open (the desktop's
// box): the box closes without choosing, nothing is exported, and the court
// database stays byte for byte as it was.
TEST_F(ProgramRunStop, SigtermAtTheRclChoiceExportsNothing)
{
    const QString karu = root + QStringLiteral("KARU/KARU2016.db");
    const QByteArray before = readAll(karu);
    const ChildRun r = runAndSignal(QStringLiteral("Imp3"), QStringLiteral("Deseja Continuar?"), SIGTERM, [&] {
        return readAll(marks + QStringLiteral(".open")).contains("RCL - Relatório Impresso ou RCL Digitada");
    });
    ASSERT_TRUE(r.signalled()) << "waiting for the choice: " << r.waitText() << "; " << boxesShown();
    EXPECT_TRUE(r.ended && r.normalExit && r.exitCode == 0) << r.endText();
    // The choice was the last box: no replacement question, no end message.
    const QList<QByteArray> boxes = readAll(marks).trimmed().split('\n');
    EXPECT_EQ(boxes.size(), 1) << readAll(marks).toStdString();
    EXPECT_TRUE(readAll(karu) == before) << "the court database changed";
}

TEST_F(ProgramRunStop, SigtermAtAnExportsQuestionStopsTheRunAndLeavesTheCourtDatabase)
{
    const QString karu = root + QStringLiteral("KARU/KARU2016.db");
    {
        courtdb::CourtDatabase db(karu);
        db.execute(QStringLiteral("INSERT INTO TABANEXO05MOVIMENTO (BimReferencia, campo, bimatual) VALUES (?, ?, ?)"),
                   {QStringLiteral("201603"), 99, 7});
    }
    const QStringList before = anexo05Rows(karu);
    const ChildRun r = runAndSignal(QStringLiteral("Imp5,Imp6"), QStringLiteral("Deseja Continuar?"), SIGTERM,
                                    [&] { return readAll(marks).contains("Deseja substituir?"); });
    ASSERT_TRUE(r.signalled()) << "waiting for the export's question: " << r.waitText() << "; "
                               << boxesShown();
    EXPECT_TRUE(r.ended && r.normalExit && r.exitCode == 0) << r.endText();
    // The question was the last box: the run stopped, Anexo 06 was not exported, no end message.
    const QList<QByteArray> boxes = readAll(marks).trimmed().split('\n');
    EXPECT_EQ(boxes.size(), 1) << readAll(marks).toStdString();
    EXPECT_EQ(anexo05Rows(karu), before);
    courtdb::CourtDatabase db(karu);
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO06MOVIMENTO")).toInt(), 0);
}

} // namespace

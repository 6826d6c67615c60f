// Opening a file with the desktop's program: a launcher that finds no program
// for the file ends with a failure, and that failure is what the caller hears.
#include "platform/forms/DesktopLauncher.h"

#include "annex_text/AnnexFileWriter.h"
#include "app/GeneratedFilesList.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/forms/WidgetDialogService.h"
#include "platform/system/ChildProcess.h"

#include "support/ChildDescriptors.h"
#include "support/ChildTest.h"
#include "support/HeldDatabases.h"
#include "support/WindowFocus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <list>
#include <ostream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qolt;
using namespace std::chrono_literals;

namespace {

// The document the program run by
// LauncherOnPath.ALauncherRunningWhenTheProgramEndsEndsOnItsOwn opens.
constexpr const char* kDocumentVariable = "QOLT_LAUNCHER_DOCUMENT";

// The launchers running on `document` (the application's descendants).
QList<QProcess*> launchersOf(const QString& document)
{
    QList<QProcess*> running;
    for (QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>())
        if (p->state() != QProcess::NotRunning && p->arguments() == QStringList{document})
            running << p;
    return running;
}

// The system's sleep(1), which the tests' launchers and viewers execute to stay
// running with nothing open but what they were given.
QString sleepProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sleep"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// The messages Qt logs while it exists (warnings among them).
class QtMessagesCaught {
public:
    QtMessagesCaught()
    {
        s_caught = &m_messages;
        m_previous = qInstallMessageHandler(&QtMessagesCaught::note);
    }
    ~QtMessagesCaught()
    {
        qInstallMessageHandler(m_previous);
        s_caught = nullptr;
    }
    QtMessagesCaught(const QtMessagesCaught&) = delete;
    QtMessagesCaught& operator=(const QtMessagesCaught&) = delete;

    const QStringList& messages() const { return m_messages; }

private:
    static void note(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_caught)
            *s_caught << message;
    }
    static inline QStringList* s_caught = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// A folder put alone on the PATH for the test's length, holding the
// launcher "xdg-open" as the test writes it (or none).
class LauncherOnPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        ASSERT_TRUE(work.isValid());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        document = QDir(work.path()).filePath(QStringLiteral("log_erro_A13_20163.dat"));
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Registro:1 Sequência:2 Erro:1\r\n");
    }
    void TearDown() override { qputenv("PATH", m_path); }

    // The launcher: notes the file it was given, then runs `body`.
    void writeLauncher(const QByteArray& body)
    {
        writeLauncherScript("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(given()) + "'\n" + body + "\n");
    }
    // A launcher that cannot start: its interpreter does not exist.
    void writeLauncherThatCannotStart()
    {
        writeLauncherScript("#!" + QFile::encodeName(QDir(work.path()).filePath(QStringLiteral("no-shell")))
                            + "\nexit 0\n");
    }
    void writeLauncherScript(const QByteArray& script)
    {
        QFile f(QDir(bin.path()).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The launcher's body that waits for the test: it reads its exit status
    // from a fifo, once the test has written it there (release()), runs
    // `afterwards` and ends with that status.
    QByteArray waitingForRelease(const QByteArray& afterwards = {})
    {
        if (!QFile::exists(fifoPath())) {
            EXPECT_EQ(::mkfifo(QFile::encodeName(fifoPath()).constData(), 0600), 0);
        }
        return "read code < '" + QFile::encodeName(fifoPath()) + "'\n" + afterwards + "\nexit \"$code\"";
    }
    QString fifoPath() const { return QDir(work.path()).filePath(QStringLiteral("release")); }
    // Lets the launcher waiting in waitingForRelease() end with `exitCode`
    // (the fifo's opening waits for the launcher to open it).
    void release(int exitCode)
    {
        QFile fifo(fifoPath());
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write(QByteArray::number(exitCode) + '\n');
    }
    // The launchers running on the document.
    QList<QProcess*> launchersOfDocument() const { return launchersOf(document); }
    // Waits until `launcher` has ended and its end has been heard (those who
    // heard it were connected before the wait); bounded for a machine that
    // stalls, not a time waited.
    static void awaitEnd(const QPointer<QProcess>& launcher)
    {
        if (!launcher || launcher->state() == QProcess::NotRunning)
            return;
        QSignalSpy ended(launcher.data(), &QProcess::finished);
        ASSERT_TRUE(ended.wait(60000));
    }
    // Lists in `list` the file A13_20163.TXT written with an error: its log
    // is the document.
    void listAFileWithErrors(GeneratedFilesList* list)
    {
        AnnexFileWriter writer(list);
        writer.setOutputFolder(work.path() + QLatin1Char('/'));
        writer.CRIAR_ARQ(QStringLiteral("A13_20163"));
        writer.logErro(QStringLiteral("1"), CampoVazio, QStringLiteral("CONTRATO"));
        writer.FECHA_ARQ();
    }
    QString given() const { return QDir(work.path()).filePath(QStringLiteral("given")); }
    QByteArray givenFile() const
    {
        QFile f(given());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir bin;
    QTemporaryDir work;
    QString document;

private:
    QByteArray m_path;
};

// The dialog service of the tests, opening documents as the program's desktop
// service does.
class OpeningOnTheDesktop : public ScriptedDialogService {
public:
    bool openDocument(const QString& localPath) override
    {
        ScriptedDialogService::openDocument(localPath);
        return m_desktop.openDocument(localPath);
    }
    void startOpeningDocument(const QString& localPath, QObject* context,
                              std::function<void(bool opened)> done) override
    {
        ScriptedDialogService::openDocument(localPath);
        m_desktop.startOpeningDocument(localPath, context, std::move(done));
    }

private:
    WidgetDialogService m_desktop;
};

// The dialog service of the tests, opening documents with the desktop's
// launcher and a patience of the test's. It notes every answer the launcher
// gives, and whether the object that asked (`asker`) still existed then: an
// answer once it is gone is noted and not passed on.
class OpeningWithPatience : public ScriptedDialogService {
public:
    struct Answer {
        bool opened;
        bool askerThere;
        bool operator==(const Answer&) const = default;
        friend void PrintTo(const Answer& a, std::ostream* os)
        {
            *os << (a.opened ? "opened" : "failed") << (a.askerThere ? "" : " to an asker gone");
        }
    };
    explicit OpeningWithPatience(std::chrono::milliseconds patience) : m_patience(patience) {}

    void startOpeningDocument(const QString& localPath, QObject* context,
                              std::function<void(bool opened)> done) override
    {
        ScriptedDialogService::openDocument(localPath);
        startOpeningWithDesktop(
            localPath, context,
            [this, done = std::move(done)](bool opened) {
                answers << Answer{opened, !asker.isNull()};
                if (asker)
                    done(opened);
            },
            m_patience);
    }

    QPointer<QObject> asker;
    QList<Answer> answers;

private:
    std::chrono::milliseconds m_patience;
};

// A timer that ends after the patience of a launcher started before it.
class PatienceOver {
public:
    explicit PatienceOver(std::chrono::milliseconds patience) : m_ended(&m_timer, &QTimer::timeout)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(patience * 2);
    }
    // Waits for the end (bounded for a machine that stalls).
    bool await() { return m_ended.count() > 0 || m_ended.wait(60000); }

private:
    QTimer m_timer;
    QSignalSpy m_ended;
};

// A user's double click at `pos` of `widget`: press, release, the second
// press (a double click) and its release.
void doubleClick(QWidget* widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Runs the disabled test `test` of this program as a program of its own, in
// `env`, its children given only their standard files; its output goes to
// `output`. Fails unless it ended by itself with status 0 and passed the test.
::testing::AssertionResult passesAlone(const QString& test, const QProcessEnvironment& env, QString* output)
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    handOnlyStandardFiles(program);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    if (!program.waitForFinished(240000))
        return ::testing::AssertionFailure() << "still running after 240 s";
    *output = QString::fromLocal8Bit(program.readAll());
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0
        || !output->contains(QStringLiteral("[       OK ] ") + test))
        return ::testing::AssertionFailure() << "status " << program.exitCode() << ":\n" << output->toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(LauncherOnPath, TheLaunchersExitStatusSaysWhetherTheFileWasOpened)
{
    const struct {
        const char* name;
        QByteArray body;
        bool opened;
    } cases[] = {
        {"a program took it", "exit 0", true},
        {"no program for the type", "exit 3", false},
        {"the launcher failed", "exit 1", false},
        {"the launcher was killed", "kill -9 $$", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(given());
        writeLauncher(c.body);
        EXPECT_EQ(openWithDesktop(document, 20s), c.opened);
        EXPECT_EQ(givenFile(), QFile::encodeName(document));
    }
}

TEST_F(LauncherOnPath, WithoutALauncherNothingIsOpened)
{
    EXPECT_FALSE(openWithDesktop(document, 20s));
}

// A launcher that runs the program itself waits for it: once the patience is
// over the file counts as opened, and the window's events went on meanwhile.
TEST_F(LauncherOnPath, ALauncherStillRunningAfterThePatienceHasOpenedTheFile)
{
    const QString sleep = sleepProgram();
    ASSERT_FALSE(sleep.isEmpty());
    writeLauncher("exec '" + QFile::encodeName(sleep) + "' 60");
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(openWithDesktop(document, 500ms));
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_GT(ticks, 0);
    // The launcher, let go by the opening, is ended here rather than left to
    // outlive the test.
    for (QProcess* launcher : launchersOfDocument()) {
        launcher->kill();
        launcher->waitForFinished(60000);
    }
}

// A double click on a row, the desktop's launcher answering as it does: the
// user is told where the log of a file written with errors is when no program
// opened it, and a clean file whose log is empty is not opened at all.
TEST_F(LauncherOnPath, ALogNoProgramOpenedIsNamedWithItsPlace)
{
    OpeningOnTheDesktop dialogs;
    GeneratedFilesList list;
    AnnexFileWriter writer(&list);
    writer.setOutputFolder(work.path() + QLatin1Char('/'));
    writer.CRIAR_ARQ(QStringLiteral("A13_20163"));
    writer.logErro(QStringLiteral("1"), CampoVazio, QStringLiteral("CONTRATO"));
    writer.FECHA_ARQ();
    writer.CRIAR_ARQ(QStringLiteral("DPF1216S"));
    writer.FECHA_ARQ();
    // An empty log beside the clean file, as an older run may leave one.
    const QString emptyLog = QDir(work.path()).filePath(QStringLiteral("log_erro_DPF1216S.dat"));
    ASSERT_TRUE(QFile(emptyLog).open(QIODevice::WriteOnly));
    const QString log = QDir::toNativeSeparators(document);

    const struct {
        const char* name;
        int row;
        QByteArray body;
        QStringList opened;
        QString told; // empty: nothing
    } cases[] = {
        {"no program for text files", 0, "exit 3", {document},
         QStringLiteral("Não foi possível abrir o arquivo de log. Ele está em:\n") + log},
        {"an editor took it", 0, "exit 0", {document}, {}},
        {"a clean file whose log is empty", 1, "exit 3", {},
         QStringLiteral("O arquivo DPF1216S.TXT foi gerado sem problemas: o seu log não tem nenhuma ocorrência.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        writeLauncher(c.body);
        list.lstArqs()->selectionModel()->setCurrentIndex(list.model()->index(c.row, 0),
                                                          QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
        list.lstArqsDblClick();
        for (QProcess* launcher : launchersOfDocument())
            awaitEnd(launcher);
        EXPECT_EQ(dialogs.openedDocuments(), c.opened);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.text, c.told);
    }
}

// While the launcher runs the window takes the user's clicks: a second double
// click on the same log starts no second launcher, and the launcher's failure,
// when it comes, names the log's full path once. Once it has ended, a double
// click starts it again.
TEST_F(LauncherOnPath, TheWindowGoesOnWhileTheLauncherRuns)
{
    OpeningOnTheDesktop dialogs;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new GeneratedFilesList(&window);
    layout->addWidget(list);
    listAFileWithErrors(list);
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWindowSystemWaitMs));
    QTreeView* view = list->lstArqs();
    const QPoint onRow = view->visualRect(list->model()->index(0, 0)).center();
    writeLauncher(waitingForRelease());

    doubleClick(view->viewport(), onRow);
    const QList<QProcess*> running = launchersOfDocument();
    ASSERT_EQ(running.size(), 1);
    const QPointer<QProcess> launcher = running[0];
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});

    doubleClick(view->viewport(), onRow);
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});
    EXPECT_EQ(launchersOfDocument().size(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    release(3);
    awaitEnd(launcher);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Erro"));
    EXPECT_EQ(dialogs.shown()[0].request.text,
              QStringLiteral("Não foi possível abrir o arquivo de log. Ele está em:\n")
                  + QDir::toNativeSeparators(document));

    dialogs.clear();
    doubleClick(view->viewport(), onRow);
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});
    const QList<QProcess*> again = launchersOfDocument();
    ASSERT_EQ(again.size(), 1);
    release(0);
    awaitEnd(again[0]);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The window closed while the launcher runs: the launcher ends on its own,
// and its failure is not told to a list that is gone.
TEST_F(LauncherOnPath, ClosingTheWindowWhileTheLauncherRuns)
{
    OpeningOnTheDesktop dialogs;
    auto* list = new GeneratedFilesList;
    listAFileWithErrors(list);
    writeLauncher(waitingForRelease());
    list->openLogOf(0);
    const QList<QProcess*> running = launchersOfDocument();
    ASSERT_EQ(running.size(), 1);
    const QPointer<QProcess> launcher = running[0];

    delete list;
    release(3);
    awaitEnd(launcher);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(givenFile(), QFile::encodeName(document));
}

// The launcher answers once: its end, its failure to start or the end of the
// patience, whichever comes first. A launcher that ended before the patience
// is over is heard as it ended (the test waits for its end without letting
// the patience's timer run); one still running after it has opened the file,
// and its end, success or failure, is not heard again.
TEST_F(LauncherOnPath, TheLauncherAnswersOnce)
{
    constexpr auto patience = 200ms;
    enum class First { End, Patience };
    const struct {
        const char* name;
        bool starts;
        QByteArray body; // after noting its file
        First first;
        int exitCode; // First::Patience: the status it is let end with
        QList<bool> heard;
    } cases[] = {
        {"ends with success before the patience", true, "exit 0", First::End, 0, {true}},
        {"ends with a failure before the patience", true, "exit 3", First::End, 0, {false}},
        {"cannot start", false, {}, First::End, 0, {false}},
        {"still running after the patience, then fails", true, waitingForRelease(), First::Patience, 3, {true}},
        {"still running after the patience, then ends well", true, waitingForRelease(), First::Patience, 0, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.starts)
            writeLauncher(c.body);
        else
            writeLauncherThatCannotStart();
        QList<bool> heard;
        QObject asker;
        startOpeningWithDesktop(document, &asker, [&heard](bool opened) { heard << opened; }, patience);
        PatienceOver patienceOver(patience);
        // A launcher that cannot start may be over already.
        const QPointer<QProcess> launcher = launchersOfDocument().value(0);
        if (c.first == First::End) {
            if (launcher)
                launcher->waitForFinished(60000);
            EXPECT_EQ(heard, c.heard);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&heard] { return !heard.isEmpty(); }, 60000));
            release(c.exitCode);
            awaitEnd(launcher);
        }
        ASSERT_TRUE(patienceOver.await());
        EXPECT_EQ(heard, c.heard);
    }
}

// Once the object that asked is gone, nothing is heard: neither the
// launcher's end, nor its failure to start, nor the end of the patience.
TEST_F(LauncherOnPath, NoAnswerOnceTheAskerIsGone)
{
    constexpr auto patience = 200ms;
    const struct {
        const char* name;
        bool starts;
        int exitCode;
    } cases[] = {
        {"ends with a failure after the patience", true, 3},
        {"ends with success after the patience", true, 0},
        {"cannot start", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.starts)
            writeLauncher(waitingForRelease());
        else
            writeLauncherThatCannotStart();
        QList<bool> heard;
        auto* asker = new QObject;
        startOpeningWithDesktop(document, asker, [&heard](bool opened) { heard << opened; }, patience);
        PatienceOver patienceOver(patience);
        const QPointer<QProcess> launcher = launchersOfDocument().value(0);
        delete asker;
        if (!c.starts && launcher)
            launcher->waitForFinished(60000);
        ASSERT_TRUE(patienceOver.await());
        if (c.starts) {
            release(c.exitCode);
            awaitEnd(launcher);
        }
        EXPECT_EQ(heard, QList<bool>{});
    }
}

// A log whose launcher is still running after the patience has been opened:
// its later end, a failure included, shows no box.
TEST_F(LauncherOnPath, ALogOpenedPastThePatienceIsNeverToldAsFailed)
{
    constexpr auto patience = 200ms;
    OpeningWithPatience dialogs(patience);
    GeneratedFilesList list;
    dialogs.asker = &list;
    listAFileWithErrors(&list);
    writeLauncher(waitingForRelease());
    for (const int exitCode : {3, 0}) {
        SCOPED_TRACE(exitCode);
        dialogs.clear();
        dialogs.answers.clear();
        list.openLogOf(0);
        const QList<QProcess*> running = launchersOfDocument();
        ASSERT_EQ(running.size(), 1);
        const QPointer<QProcess> launcher = running[0];
        ASSERT_TRUE(QTest::qWaitFor([&dialogs] { return !dialogs.answers.isEmpty(); }, 60000));
        release(exitCode);
        awaitEnd(launcher);
        EXPECT_EQ(dialogs.answers, (QList<OpeningWithPatience::Answer>{{true, true}}));
        EXPECT_TRUE(dialogs.shown().isEmpty());
        EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});
    }
}

// The list closed while its log's launcher runs: neither the end of the
// patience nor the launcher's end reaches it, and the launcher, not killed,
// ends on its own.
TEST_F(LauncherOnPath, NoAnswerReachesAListThatIsGone)
{
    constexpr auto patience = 200ms;
    QtMessagesCaught qtMessages;
    OpeningWithPatience dialogs(patience);
    auto* list = new GeneratedFilesList;
    dialogs.asker = list;
    listAFileWithErrors(list);
    writeLauncher(waitingForRelease());
    list->openLogOf(0);
    PatienceOver patienceOver(patience);
    const QList<QProcess*> running = launchersOfDocument();
    ASSERT_EQ(running.size(), 1);
    const QPointer<QProcess> launcher = running[0];

    delete list;
    ASSERT_TRUE(patienceOver.await());
    release(3);
    awaitEnd(launcher);
    EXPECT_EQ(dialogs.answers, QList<OpeningWithPatience::Answer>{});
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(givenFile(), QFile::encodeName(document));
    EXPECT_EQ(qtMessages.messages().filter(QStringLiteral("QProcess")), QStringList{});
}

// The program ends while the launcher it started waits: the launcher is not
// killed, no warning is printed, and it does its work once let go.
TEST_F(LauncherOnPath, ALauncherRunningWhenTheProgramEndsEndsOnItsOwn)
{
    const QString ended = QDir(work.path()).filePath(QStringLiteral("ended"));
    writeLauncher(waitingForRelease("printf ended > '" + QFile::encodeName(ended) + "'"));
    QProcessEnvironment env = childTestEnvironment(); // the launcher's folder alone on the PATH
    env.insert(QString::fromLatin1(kDocumentVariable), document);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QString output;
    EXPECT_TRUE(passesAlone(QStringLiteral("LauncherAtTheProgramsEnd.DISABLED_StartsTheLauncherAndEnds"), env, &output));
    EXPECT_FALSE(output.contains(QStringLiteral("QProcess"))) << output.toStdString();

    // The fifo opened for reading and writing waits for no reader: a launcher
    // that was killed fails the test, and does not hang it.
    const int fifo = ::open(QFile::encodeName(fifoPath()).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    EXPECT_EQ(::write(fifo, "0\n", 2), 2);
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return QFile::exists(ended); }, 60000));
    ::close(fifo);
    EXPECT_EQ(givenFile(), QFile::encodeName(document));
}

// Run by LauncherOnPath.ALauncherRunningWhenTheProgramEndsEndsOnItsOwn as a
// program of its own: starts the launcher on the document it is given, and
// the program ends while the launcher runs.
TEST(LauncherAtTheProgramsEnd, DISABLED_StartsTheLauncherAndEnds)
{
    const QString document = qEnvironmentVariable(kDocumentVariable);
    if (document.isEmpty())
        GTEST_SKIP() << "run by LauncherOnPath.ALauncherRunningWhenTheProgramEndsEndsOnItsOwn";
    QObject asker;
    startOpeningWithDesktop(document, &asker, [](bool) { ADD_FAILURE() << "an answer"; }, 60s);
    const QList<QProcess*> running = launchersOf(document);
    ASSERT_EQ(running.size(), 1);
    ASSERT_TRUE(running[0]->waitForStarted(60000));
}

// The demo's exercise databases attached while a log is opened, and the
// program the desktop starts for it (a viewer) left open: it holds only its
// standard files, none of the database engine's, so once the connections are
// closed the databases open again, in this process and in a new one, while it
// stays open.
TEST_F(LauncherOnPath, TheDatabasesOpenAgainWhileAViewerStaysOpen)
{
    const QString sleep = sleepProgram();
    ASSERT_FALSE(sleep.isEmpty());
    QTemporaryDir demo;
    ASSERT_TRUE(demo.isValid());
    fixtures::DemoExercise::createThrowaway(demo.path());
    const QDir data(QDir(demo.path()).filePath(QStringLiteral("QOLT_8/DADOS")));
    const QStringList databases{data.filePath(QStringLiteral("ARQ2016/QOLT2016.FDB")),
                                data.filePath(QStringLiteral("ARQ2015/QOLT2015.FDB"))};
    // The viewer: the launcher executing a program that stays.
    writeLauncher("exec '" + QFile::encodeName(sleep) + "' 3600");
    QPointer<QProcess> viewer;
    // Ended whatever the test finds: a viewer that holds the engine's files
    // must not outlive it.
    const auto endViewer = qScopeGuard([&viewer] {
        if (viewer && viewer->state() != QProcess::NotRunning) {
            viewer->kill();
            viewer->waitForFinished(60000);
        }
    });
    {
        std::list<fb::Connection> attached;
        for (const QString& database : databases) {
            attached.emplace_back();
            attached.back().open(fixtures::FixtureDatabase::paramsFor(database));
        }
        QObject asker;
        startOpeningWithDesktop(document, &asker, [](bool) {}, 60s);
        const QList<QProcess*> running = launchersOfDocument();
        ASSERT_EQ(running.size(), 1);
        viewer = running[0];
        ASSERT_TRUE(viewer->waitForStarted(60000));
        ASSERT_TRUE(test::awaitAsleepIn(viewer->processId(), sleep));
    }
    const QMap<int, QString> held = test::descriptorsOf(viewer->processId());
    EXPECT_EQ(held.keys(), (QList<int>{0, 1, 2})) << test::describe(held).toStdString();

    for (const QString& database : databases) {
        SCOPED_TRACE(database.toStdString());
        fb::Connection again;
        try {
            again.open(fixtures::FixtureDatabase::paramsFor(database));
        } catch (const fb::FbError& e) {
            ADD_FAILURE() << "attached again in this process: " << e.message().toStdString();
        }
    }
    {
        test::HeldDatabases another(databases);
        EXPECT_TRUE(another.holding()) << "attached by a new process: " << another.output().toStdString();
    }
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->state(), QProcess::Running);
}

// Where the desktop has no "xdg-open", its own request starts the desktop's
// launcher (on GNOME "gnome-open") from the program itself: that launcher too
// gets only its standard files, not a file the program holds open without
// close-on-exec, as the engine holds its databases. Qt's offscreen platform
// starts nothing for a document: shown on X.
TEST_F(LauncherOnPath, WithoutXdgOpenTheDesktopsLauncherGetsOnlyItsStandardFiles)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the platform " << QGuiApplication::platformName().toStdString()
                     << " starts no program for a document; this test runs on X";
    const QString sleep = sleepProgram();
    ASSERT_FALSE(sleep.isEmpty());
    const QString pidFile = QDir(work.path()).filePath(QStringLiteral("viewer-pid"));
    {
        QFile f(QDir(bin.path()).filePath(QStringLiteral("gnome-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec '" + QFile::encodeName(sleep)
                + "' 3600\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcessEnvironment env = childTestEnvironment(); // the launcher's folder alone on the PATH
    env.insert(QString::fromLatin1(kDocumentVariable), document);
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    QString output;
    EXPECT_TRUE(passesAlone(QStringLiteral("LauncherWithoutXdgOpen.DISABLED_OpensHoldingAFile"), env, &output));

    qint64 pid = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(pidFile);
            const QByteArray said = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            pid = said.endsWith('\n') ? said.trimmed().toLongLong() : 0;
            return pid > 0;
        },
        60000))
        << "the desktop's launcher was not started";
    const bool asleep = test::awaitAsleepIn(pid, sleep);
    const QMap<int, QString> held = test::descriptorsOf(pid);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(asleep);
    EXPECT_EQ(held.keys(), (QList<int>{0, 1, 2})) << test::describe(held).toStdString();
}

// Run by LauncherOnPath.WithoutXdgOpenTheDesktopsLauncherGetsOnlyItsStandardFiles
// as a program of its own: holds the document open without close-on-exec and
// opens it with the desktop.
TEST(LauncherWithoutXdgOpen, DISABLED_OpensHoldingAFile)
{
    const QString document = qEnvironmentVariable(kDocumentVariable);
    if (document.isEmpty())
        GTEST_SKIP() << "run by LauncherOnPath.WithoutXdgOpenTheDesktopsLauncherGetsOnlyItsStandardFiles";
    const int held = ::open(QFile::encodeName(document).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    EXPECT_TRUE(openWithDesktop(document, 60s));
    ::close(held);
}

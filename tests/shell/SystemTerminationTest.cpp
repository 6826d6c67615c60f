// The program, started on a demo installation as a child process, ends when the
// system asks it to (SIGTERM, SIGINT, SIGHUP) as "Sair" answered Yes would: at once,
// with exit status 0, its databases left closed - at rest in the main window as
// well as while the first-start question is open, and at once while it waits
// for a database server that does not answer; in its first moments, while it
// makes its application object, and before main(), in a library's
// initialiser; with no open file to spare as it paints a window or box; and a
// burst of requests ends it as one does. The signal comes once the state is
// reached: the main window, or the question, seen on the screen.
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/system/ChildProcess.h"
#include "ShellTestUtil.h"
#include "support/ChildDescriptors.h"
#include "support/NetworkNeeds.h"
#include "support/SanitizerFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/resource.h>
#include <thread>
#include <utility>

using namespace qolt;

namespace {

const QString kQuestionTitle = QStringLiteral("Fontes de Recursos do KARU");
const QString kMainWindowTitle = QStringLiteral("QOLT 8.0 - MODULO VUK - QX");
// The box that tells a database the engine could not open.
const QString kDatabaseBoxTitle = QString::fromUtf8("Atenção");

// The program as built beside the test programs.
QString builtVukqx()
{
    return QDir(QCoreApplication::applicationDirPath() + "/..").absoluteFilePath("vukqx");
}

// An X server of the test's own (Xvfb, without a window manager, its root
// black) and the windows shown on it. The server is stopped when the object
// goes.
class OwnXServer {
public:
    OwnXServer()
    {
        // Xvfb writes the display number it took to its output once it
        // accepts connections.
        m_server.setStandardErrorFile(m_log.filePath(QStringLiteral("xvfb.log")));
        qolt::handOnlyStandardFiles(m_server);
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp", "-noreset", "-br"});
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(60000))
            number += m_server.readAllStandardOutput();
        if (!number.endsWith('\n'))
            return;
        m_display = QStringLiteral(":%1").arg(number.trimmed().toInt());
        m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~OwnXServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        if (!m_server.waitForFinished(30000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // The display to start a program on (empty when the server did not
    // start), and what the server said when it did not.
    QString display() const { return m_root ? m_display : QString(); }
    QString log() const
    {
        QFile f(m_log.filePath(QStringLiteral("xvfb.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // The titles of the top-level windows on the screen now.
    QStringList shownTitles()
    {
        QStringList titles;
        for (const auto& shown : shownWindows())
            titles << shown.second;
        return titles;
    }

    // Whether a window of the title `title` on the screen has been painted: a
    // line across its middle holds a pixel that is not black. The program's
    // windows have no background of their own: until it paints one, the
    // window shows what lay beneath it (the black root, or another of its
    // windows).
    bool painted(const QString& title)
    {
        for (const auto& shown : shownWindows()) {
            if (shown.second != title)
                continue;
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, shown.first), nullptr);
            xcb_get_image_reply_t* image = nullptr;
            if (geometry && geometry->width > 0 && geometry->height > 0)
                image = xcb_get_image_reply(m_connection,
                                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, shown.first, 0,
                                                          int16_t(geometry->height / 2), geometry->width, 1, ~0u),
                                            nullptr);
            bool drawn = false;
            if (image) {
                const uint8_t* pixels = xcb_get_image_data(image);
                for (int i = 0; i < xcb_get_image_data_length(image) && !drawn; ++i)
                    drawn = pixels[i] != 0;
            }
            std::free(image);
            std::free(geometry);
            if (drawn)
                return true;
        }
        return false;
    }

private:
    // The top-level windows on the screen now, each with its title.
    QList<std::pair<xcb_window_t, QString>> shownWindows()
    {
        QList<std::pair<xcb_window_t, QString>> windows;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const auto attributesAsked = xcb_get_window_attributes(m_connection, children[i]);
            const auto titleAsked = xcb_get_property(m_connection, 0, children[i], m_name, m_utf8, 0, 1024);
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(m_connection, attributesAsked, nullptr);
            xcb_get_property_reply_t* title = xcb_get_property_reply(m_connection, titleAsked, nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && title)
                windows.append({children[i],
                                QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title)),
                                                  xcb_get_property_value_length(title))});
            std::free(attributes);
            std::free(title);
        }
        std::free(tree);
        return windows;
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    QTemporaryDir m_log;
    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
};

// Installs the program in `root` and starts it there, as from a terminal: a
// hang-up is not ignored, whatever this test's own start did. On the display
// `display` of the xcb platform when one is given, else on the offscreen
// platform; with `openFiles` open files when given (RLIMIT_NOFILE lowered, as
// `ulimit -n` does), else with this test's limit. False when it could not be
// installed or started.
bool startInstalled(QProcess& program, const QString& root, const QString& display = QString(), int openFiles = 0)
{
    if (!QFile::exists(root + "vukqx") && !QFile::copy(builtVukqx(), root + "vukqx"))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        env.remove("WAYLAND_DISPLAY");
        // Painting through the X server's shared memory or not is the
        // program's own choice, not this test's environment's.
        env.remove("QT_XCB_NO_MITSHM");
        // In a build with AddressSanitizer: libxkbcommon-x11 copies the
        // keyboard's names from the server's reply with strndup and their
        // counted length, and the strict string check, which looks for a
        // terminating NUL there, takes that for an overflow; the program's
        // own strings keep the check in every other test.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    }
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    qolt::handOnlyStandardFiles(program, [openFiles] {
        ::signal(SIGHUP, SIG_DFL);
        if (openFiles > 0) {
            const rlimit files{rlim_t(openFiles), rlim_t(openFiles)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
    });
    program.start(root + "vukqx", {});
    return program.waitForStarted(10000);
}

// True once process `pid` holds the file `path` open.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == canonical)
            return true;
    return false;
}

// A demo installation in `root` that logs in as the demo's user.
void installDemo(const QString& root)
{
    fixtures::DemoExercise::createThrowaway(root);
    IniFile(root + "QOLT.INI").writeString("QOLT", "Usuario_Banco", "SYSDBA");
}

// Waits until `program` works on its exercise database `database` and then,
// when `title` is given, until the window of that title is the only one on
// `x`'s screen: the main window comes on the screen once the start-up steps
// (the first-start question among them) are done, so the question is shown
// alone. Fails when the program ends first or takes two minutes.
::testing::AssertionResult reaches(QProcess& program, OwnXServer& x, const QString& database, const QString& title)
{
    QElapsedTimer wait;
    wait.start();
    while (!holdsOpen(program.processId(), database) && program.state() == QProcess::Running
           && wait.elapsed() < 120000)
        program.waitForFinished(20); // a child that ends is seen at once
    if (program.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the program ended by itself";
    if (!holdsOpen(program.processId(), database))
        return ::testing::AssertionFailure() << "the program never opened its database";
    const auto shownAlone = [&] {
        const QStringList shown = x.shownTitles();
        return title.isEmpty() || (shown.size() == 1 && shown.first().contains(title));
    };
    while (!shownAlone() && program.state() == QProcess::Running && wait.elapsed() < 120000)
        program.waitForFinished(20); // a child that ends is seen at once
    if (program.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the program ended by itself";
    if (!shownAlone())
        return ::testing::AssertionFailure() << "the program never showed \"" << title.toStdString()
                                             << "\" alone; shown: \""
                                             << x.shownTitles().join("\", \"").toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

// Waits up to `waitMs` for the end of `program` (then kills it): true when it
// ended by itself.
bool endsWithin(QProcess& program, int waitMs)
{
    if (program.state() == QProcess::NotRunning || program.waitForFinished(waitMs))
        return true;
    program.kill();
    program.waitForFinished();
    return false;
}

// `program`, ended by itself, ended with status 0, and left `database` (when
// given) whole and closed: it opens again at once.
::testing::AssertionResult endedWithStatusZero(const QProcess& program, const QString& database = QString())
{
    if (program.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "the program was ended by signal " << program.exitCode();
    if (program.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program ended with status " << program.exitCode();
    if (!database.isEmpty()) {
        try {
            fb::Connection again;
            again.open(fixtures::FixtureDatabase::paramsFor(database));
        } catch (const std::exception& e) {
            return ::testing::AssertionFailure() << "its database does not open again: " << e.what();
        }
    }
    return ::testing::AssertionSuccess();
}

// Sends `signal` to `program` and waits up to `waitMs` for its end (then kills
// it): true when it ended by itself.
bool endedAfter(QProcess& program, int signal, int waitMs = 30000)
{
    ::kill(pid_t(program.processId()), signal);
    return endsWithin(program, waitMs);
}

// Sends `signal` to `program` every `gap` for as long as it runs, `count`
// times at most (a burst that outlasts the program's end), and waits up to
// `waitMs` for its end (then kills it): true when it ended by itself.
bool endedAfterBurst(QProcess& program, int signal, int count, std::chrono::microseconds gap, int waitMs = 30000)
{
    // Taken once: a child that has ended stays a zombie until it is waited
    // for, which only the checks below do.
    const auto pid = pid_t(program.processId());
    for (int sent = 0; sent < count && pid > 0 && !program.waitForFinished(0); ++sent) {
        ::kill(pid, signal);
        std::this_thread::sleep_for(gap); // the burst's own rhythm, not a wait for an event
    }
    return endsWithin(program, waitMs);
}

// What a start of the program showed, painted, before it was asked to end.
struct PaintedStart {
    QString box;               // the title of the box shown (none: started)
    bool exerciseOpen = false; // the exercise's database held open meanwhile
    int descriptors = 0;       // the descriptors it held then
};

// Starts the program installed in `root` on `x`, with `openFiles` open files
// (this test's limit when 0), and waits until it has painted either its main
// window, shown alone once it holds both exercises' databases (it has
// started), or a box, any other window; then sends SIGTERM. Fails when the
// program ends by itself or paints neither within two minutes, or when it is
// still running 30 s after the signal, or ends with a status other than 0 or
// its database left open. (A box shown over a window already painted reads as
// painted at once: a program that hangs as it paints the box then fails by
// never answering the signal.)
::testing::AssertionResult paintsAndEndsAtSigterm(const QString& root, OwnXServer& x, int openFiles, PaintedStart& seen)
{
    const QString database = exerciseDatabase(root);
    const QString previous = root + QStringLiteral("QOLT_8/DADOS/ARQ2015/QOLT2015.FDB");
    QProcess program;
    if (!startInstalled(program, root, x.display(), openFiles))
        return ::testing::AssertionFailure() << "the program could not be started";
    const auto paintedNow = [&] {
        const QStringList shown = x.shownTitles();
        for (const QString& title : shown)
            if (!title.startsWith(kMainWindowTitle) && x.painted(title)) {
                seen.box = title;
                return true;
            }
        return shown.size() == 1 && shown.first().startsWith(kMainWindowTitle) && x.painted(shown.first())
            && holdsOpen(program.processId(), database) && holdsOpen(program.processId(), previous);
    };
    QElapsedTimer wait;
    wait.start();
    while (!paintedNow() && program.state() == QProcess::Running && wait.elapsed() < 120000)
        program.waitForFinished(20); // a child that ends is seen at once
    if (program.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the program ended by itself";
    if (!paintedNow()) {
        QStringList shown;
        for (const QString& title : x.shownTitles())
            shown << (x.painted(title) ? title : title + QStringLiteral(" (never painted)"));
        program.kill();
        program.waitForFinished();
        return ::testing::AssertionFailure() << "the program painted neither its main window with both exercises "
                                                "nor a box in two minutes; shown: \""
                                             << shown.join("\", \"").toStdString() << "\"";
    }
    seen.exerciseOpen = holdsOpen(program.processId(), database);
    seen.descriptors = int(test::descriptorsOf(program.processId()).size());
    if (!endedAfter(program, SIGTERM))
        return ::testing::AssertionFailure() << "still running 30 s after SIGTERM";
    return endedWithStatusZero(program, database);
}

} // namespace

TEST(SystemTermination, SignalsEndTheProgramAsSairWould)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    const struct {
        const char* name;
        int signal;
        bool questionOpen; // the one-time update of the sources of funds still asks
    } cases[] = {
        {"SIGTERM in the main window", SIGTERM, false},
        {"SIGINT in the main window", SIGINT, false},
        {"SIGHUP in the main window (its terminal closed)", SIGHUP, false},
        {"SIGTERM during the first-start question", SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/demo/";
        installDemo(root);
        const QString database = exerciseDatabase(root);
        if (!c.questionOpen)
            markSourcesOfFundsUpdated(database);

        // On an X server of the test's own, where the window the program has
        // reached is seen before the signal is sent.
        OwnXServer x;
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << x.log().toStdString();
        QProcess program;
        ASSERT_TRUE(startInstalled(program, root, x.display()));
        ASSERT_TRUE(reaches(program, x, database, c.questionOpen ? kQuestionTitle : kMainWindowTitle));

        EXPECT_TRUE(endedAfter(program, c.signal)) << "still running 30 s after the signal";
        EXPECT_TRUE(endedWithStatusZero(program, database));
    }
}

// A burst of requests ends the program as one request does: SIGTERM, SIGINT
// or SIGHUP sent every quarter of a millisecond for as long as the program
// runs, from its first question, from its main window or from the moment it
// has opened its database at start-up, end it with status 0 and its database
// left whole and closed. A request that comes while the program leaves (its
// last steps, the process's exit handlers) is what a burst adds to a single
// request, and not every burst brings one at each of those steps: the runs
// repeat.
TEST(SystemTermination, ABurstOfRequestsEndsTheProgramAsOneDoes)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    enum class Moment { DatabaseOpened, Question, MainWindow };
    const struct {
        const char* name;
        int signal;
        Moment moment;
        int runs;
    } cases[] = {
        {"SIGTERM at the first-start question", SIGTERM, Moment::Question, 6},
        {"SIGINT at the first-start question", SIGINT, Moment::Question, 5},
        {"SIGHUP at the first-start question", SIGHUP, Moment::Question, 1},
        {"SIGTERM in the main window", SIGTERM, Moment::MainWindow, 3},
        {"SIGINT once the database is open at start-up", SIGINT, Moment::DatabaseOpened, 2},
    };
    // Two installations, each started again and again: one whose first-start
    // question nothing answers, so that it asks at every start, and one whose
    // question was answered.
    QTemporaryDir tmp;
    const QString asking = tmp.path() + "/asking/";
    const QString answered = tmp.path() + "/answered/";
    installDemo(asking);
    installDemo(answered);
    markSourcesOfFundsUpdated(exerciseDatabase(answered));
    OwnXServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << x.log().toStdString();

    for (const auto& c : cases) {
        const QString root = c.moment == Moment::MainWindow ? answered : asking;
        const QString database = exerciseDatabase(root);
        const QString title = c.moment == Moment::Question     ? kQuestionTitle
                              : c.moment == Moment::MainWindow ? kMainWindowTitle
                                                               : QString();
        for (int run = 1; run <= c.runs; ++run) {
            SCOPED_TRACE(QStringLiteral("%1, run %2").arg(QString::fromLatin1(c.name)).arg(run).toStdString());
            QProcess program;
            ASSERT_TRUE(startInstalled(program, root, x.display()));
            ASSERT_TRUE(reaches(program, x, database, title));

            ASSERT_TRUE(endedAfterBurst(program, c.signal, 4000, std::chrono::microseconds(250)))
                << "still running 30 s after the burst";
            ASSERT_TRUE(endedWithStatusZero(program, database));
        }
    }
}

// With no open file to spare as it paints a window or box (started with a low
// `ulimit -n`), the program paints it and still ends with status 0 at SIGTERM:
// on X its windows are painted without shared memory, whose descriptor from
// the X server it could not receive (Qt's xcb platform then waits for it
// forever: the window stays blank and the signal is never answered). Started
// first at this test's limit, the program holds some number of descriptors
// once its main window is up: with that many open files it starts with none
// to spare as the main window is painted (else the limits above it are tried
// up to the lowest that starts). Each limit below shows the box of a database
// the engine could not open: the previous exercise's, then, lower, the
// exercise's, where the walk ends.
TEST(SystemTermination, WithNoOpenFileToSpareTheProgramPaintsItsWindowsAndEndsAtASignal)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    if (test::typeChecksNeedSpareFiles())
        GTEST_SKIP() << "UBSan's type check needs descriptors of its own: a program at its limit of open files "
                        "cannot run under it";
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/demo/";
    makeDemoInstallation(root);
    // Written long before the start: what the program read of its
    // configuration is trusted and not read again from disk.
    ASSERT_TRUE(setFileTime(root + QStringLiteral("QOLT.INI"), -3600));
    OwnXServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << x.log().toStdString();

    PaintedStart top;
    ASSERT_TRUE(paintsAndEndsAtSigterm(root, x, 0, top)) << "at this test's limit of open files";
    ASSERT_TRUE(top.box.isEmpty()) << "a box at this test's limit of open files: " << top.box.toStdString();
    const int held = top.descriptors;
    ASSERT_GT(held, 3);

    QStringList told; // what each limit showed
    int startsFrom = 0;
    for (int limit = held; limit < held + 8 && startsFrom == 0; ++limit) {
        SCOPED_TRACE(testing::Message() << "RLIMIT_NOFILE " << limit);
        PaintedStart s;
        ASSERT_TRUE(paintsAndEndsAtSigterm(root, x, limit, s));
        if (s.box.isEmpty())
            startsFrom = limit;
        told << QStringLiteral("%1 %2").arg(limit).arg(s.box.isEmpty() ? QStringLiteral("main window") : s.box);
    }
    ASSERT_GT(startsFrom, 0) << "no limit from " << held << " up started: " << told.join(", ").toStdString();
    bool exerciseTold = false;
    for (int limit = held - 1; limit > 3 && !exerciseTold; --limit) {
        SCOPED_TRACE(testing::Message() << "RLIMIT_NOFILE " << limit);
        PaintedStart s;
        ASSERT_TRUE(paintsAndEndsAtSigterm(root, x, limit, s));
        ASSERT_EQ(s.box, kDatabaseBoxTitle) << "neither a database's box nor the start at " << startsFrom;
        exerciseTold = !s.exerciseOpen;
        told << QStringLiteral("%1 %2").arg(limit).arg(exerciseTold ? "exercise" : "previous exercise");
    }
    std::cout << held << " open files held at this test's limit; started from RLIMIT_NOFILE " << startsFrom
              << "; shown: " << told.join(", ").toStdString() << std::endl;
    EXPECT_TRUE(exerciseTold) << told.join(", ").toStdString();
}

// Before main(): the program is held in a library's initialiser (a library
// preloaded into it), where no code of its own but its first (its
// .preinit_array) has run. SIGTERM, SIGINT and SIGHUP are already its own
// there, and end it with status 0; a hang-up ignored at the start (nohup)
// stays ignored.
TEST(SystemTermination, ARequestBeforeMainEndsTheProgramWithStatusZero)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    const struct {
        const char* name;
        int signal;
        bool hangUpIgnored; // started under nohup
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT", SIGINT, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGTERM, started with SIGHUP ignored", SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LD_PRELOAD", QStringLiteral(QOLT_HELD_IN_INITIALISER));
        // AddressSanitizer wants its own library first among those loaded.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.setReadChannel(QProcess::StandardError);
        if (c.hangUpIgnored)
            qolt::handOnlyStandardFiles(program, [] { ::signal(SIGHUP, SIG_IGN); });
        else
            qolt::handOnlyStandardFiles(program, [] { ::signal(SIGHUP, SIG_DFL); });
        program.start(builtVukqx(), {});
        ASSERT_TRUE(program.waitForStarted(10000));

        QByteArray said;
        while (!said.contains("held in a library initialiser") && program.waitForReadyRead(60000))
            said += program.readAllStandardError();
        ASSERT_TRUE(said.contains("held in a library initialiser")) << said.constData();

        // Held there: the requests are the program's own already.
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        ASSERT_TRUE(status.open(QIODevice::ReadOnly));
        quint64 caught = 0;
        quint64 ignored = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
            else if (line.startsWith("SigIgn:"))
                ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
        }
        const auto bit = [](int signal) { return quint64(1) << (signal - 1); };
        EXPECT_TRUE(caught & bit(SIGTERM)) << "SIGTERM is not taken over";
        EXPECT_TRUE(caught & bit(SIGINT)) << "SIGINT is not taken over";
        if (c.hangUpIgnored) {
            EXPECT_TRUE(ignored & bit(SIGHUP)) << "a hang-up ignored at the start is no longer ignored";
            EXPECT_FALSE(caught & bit(SIGHUP));
        } else {
            EXPECT_TRUE(caught & bit(SIGHUP)) << "SIGHUP is not taken over";
        }

        EXPECT_TRUE(endedAfter(program, c.signal)) << "still running 30 s after the signal";
        EXPECT_TRUE(endedWithStatusZero(program));
    }
}

// The first moments: the program is still making its application object, held
// there by a display that takes the connection and never answers (an X server
// on the loopback that says nothing). SIGTERM, SIGINT or SIGHUP then ends it at
// once with status 0: nothing has been opened or written yet.
TEST(SystemTermination, ASignalWhileTheProgramStartsEndsItWithStatusZero)
{
    REQUIRE_LOOPBACK();
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // X display n listens on TCP port 6000 + n.
        SilentServer display;
        ASSERT_GT(display.port(), 6000);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QStringLiteral("127.0.0.1:%1").arg(display.port() - 6000));
        env.remove("WAYLAND_DISPLAY");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        qolt::handOnlyStandardFiles(program, [] { ::signal(SIGHUP, SIG_DFL); });
        program.start(builtVukqx(), {});
        ASSERT_TRUE(program.waitForStarted(10000));

        // Inside its application object once it has reached the display.
        QElapsedTimer wait;
        wait.start();
        while (display.connections() == 0 && program.state() == QProcess::Running && wait.elapsed() < 60000)
            program.waitForFinished(10); // a child that ends is seen at once
        ASSERT_EQ(display.connections(), 1) << "the program never reached its display";
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";

        EXPECT_TRUE(endedAfter(program, c.signal)) << "still running 30 s after the signal";
        EXPECT_TRUE(endedWithStatusZero(program));
    }
}

// The exercise's database server takes the connection and never answers, and
// the connection waits up to 30 seconds: a SIGTERM during that wait ends the
// program at once, with status 0, without waiting the time out (nor waiting
// again for the previous exercise).
TEST(SystemTermination, ASignalEndsTheWaitForASilentServerAtOnce)
{
    REQUIRE_LOOPBACK();
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    constexpr int kWaitSeconds = 30;
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/demo/";
    installDemo(root);
    useDatabaseServer(root, server.port(), kWaitSeconds);

    QProcess program;
    ASSERT_TRUE(startInstalled(program, root));

    // Waiting once the server took the probe's connection and the attachment's.
    QElapsedTimer wait;
    wait.start();
    while (server.connections() < 2 && program.state() == QProcess::Running && wait.elapsed() < 60000)
        program.waitForFinished(20); // a child that ends is seen at once
    ASSERT_EQ(server.connections(), 2) << "the program never waited for the server";
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";

    QElapsedTimer afterSignal;
    afterSignal.start();
    ASSERT_TRUE(endedAfter(program, SIGTERM, 3 * kWaitSeconds * 1000)) << "still running long after the signal";
    // The wait ends about a second after the signal (when the program's loop
    // has not taken it in); a bound well short of one full wait.
    EXPECT_LT(afterSignal.elapsed(), kWaitSeconds * 1000 / 3) << "the program waited out the server";
    EXPECT_TRUE(endedWithStatusZero(program));
    EXPECT_EQ(server.connections(), 2) << "the server was asked again after the signal";
}

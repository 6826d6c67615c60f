// Start-up to the first window, against its floor.
//
//   bench_startup [samples]      (default 7)
//
// Makes the demo installation once, then starts fresh processes of this
// program, one per sample, each timed from its start (the parent's clock,
// before the process exists) to the lines it prints as its window comes up:
//  - the program: started as its main() starts it (the application object,
//    the translations, the handling of the system's stop requests, usage
//    analytics, then the main window: both exercises attached, the
//    municipality read, the entity list filled), its message loop replaced by
//    the wait below;
//  - the floor: a plain program that creates the same application, attaches
//    the same two databases with the embedded engine, reads one row of each
//    and shows an empty main window as the program shows its own (the
//    screen's available area, maximised), then detaches both before it ends.
// Each child prints "shown" when showMaximized() returns. On the offscreen
// platform that is the whole measure. On X (the xcb platform, when DISPLAY is
// set: an X server with a window manager, e.g. Xvfb and openbox), where the
// window manager maps the window later, the child then prints "exposed" once
// the window is on the screen: exposed by the server, its first frame painted
// and taken by the server. The program and the floor alternate, so a busy
// moment costs both alike; every sample is printed, with the best and the
// median of each side and their ratios. A child that does not end cleanly
// (exit code 0, no signal) fails the benchmark: its figures would not be a
// start-up's.
#include "app/AppConfig.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/dialogs/QtTranslations.h"
#include "platform/firebird/EngineIcuLookup.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QMetaObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qolt;

namespace {

QString database(const QString& root, int year)
{
    return root + QStringLiteral("QOLT_8/DADOS/ARQ%1/QOLT%1.FDB").arg(year);
}

void runSql(const QString& path, const QString& sql)
{
    fb::Connection c;
    c.open(fixtures::FixtureDatabase::paramsFor(path));
    sql::Transaction tr(c);
    fb::Statement st(c, sql);
    st.execute();
    tr.commit();
}

// The X connection of the application, or null on another platform.
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The name the window manager gives itself (_NET_WM_NAME of the window that
// _NET_SUPPORTING_WM_CHECK of the root names), "none" without one.
QString windowManagerName(xcb_connection_t* c)
{
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const auto property = [c](xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        QByteArray value;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 256), nullptr);
        if (r)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                               xcb_get_property_value_length(r));
        std::free(r);
        return value;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QByteArray check = property(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() < int(sizeof(xcb_window_t)))
        return QStringLiteral("none");
    xcb_window_t wm = 0;
    std::memcpy(&wm, check.constData(), sizeof wm);
    const QByteArray name = property(wm, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    return name.isEmpty() ? QStringLiteral("unnamed") : QString::fromUtf8(name);
}

// Sees a top-level window come on the screen: its native window exposed, then
// a paint of the widget; each checked after the event has been handled (the
// paint of an expose is done, and its frame handed to the platform, inside
// the expose's handling).
class OnScreenWatch : public QObject {
public:
    OnScreenWatch(QWidget& widget, QEventLoop& loop) : m_widget(widget), m_loop(loop)
    {
        widget.windowHandle()->installEventFilter(this);
        widget.installEventFilter(this);
    }
    ~OnScreenWatch() override
    {
        if (QWindow* handle = m_widget.windowHandle())
            handle->removeEventFilter(this);
        m_widget.removeEventFilter(this);
    }
    bool onScreen() const { return m_exposed && m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget.windowHandle() && event->type() == QEvent::Expose && m_widget.windowHandle()->isExposed())
            m_exposed = true;
        else if (watched == &m_widget && event->type() == QEvent::Paint && m_exposed)
            m_painted = true;
        else
            return false;
        QMetaObject::invokeMethod(
            this, [this] {
                if (onScreen())
                    m_loop.quit();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QWidget& m_widget;
    QEventLoop& m_loop;
    bool m_exposed = false;
    bool m_painted = false;
};

// On X: waits until `window` is on the screen (mapped by the window manager,
// exposed, its first frame painted and, after a round trip, taken by the
// server), then prints "exposed" and then the window manager's name. Elsewhere
// (offscreen) nothing: there is no screen to wait for. False when the window
// is not on the screen within a minute.
bool awaitOnScreen(QWidget& window)
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return true;
    if (!window.windowHandle())
        return false;
    if (!window.windowHandle()->isExposed()) {
        QEventLoop loop;
        OnScreenWatch watch(window, loop);
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(60000);
        loop.exec();
        if (!watch.onScreen())
            return false;
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("exposed\n");
    std::fflush(stdout);
    // Named after the clock has stopped: asking the server costs round trips.
    std::printf("wm %s\n", qPrintable(windowManagerName(c)));
    std::fflush(stdout);
    return true;
}

// The program as main() starts it (its application object, its translations,
// then runProgram(): the system's stop requests, usage analytics, the main
// window), the message loop replaced by the wait for the window on the screen.
int childProgram(int argc, char** argv, const QString& root)
{
    QoltApplication app(argc, argv);
    installErrorTranslation();
    installQtTranslations();
    app::setProgramFolderOverride(root);
    app::setProgramFileOverride(root + QStringLiteral("vukqx"));
    bool started = false;
    const int code = app::runProgram([&started](app::TFrmPrincipalvukqx& window) {
        started = true;
        std::printf("shown refused=%d\n", platform::icuLookupCounts().refused);
        std::fflush(stdout);
        return awaitOnScreen(window) ? 0 : 3;
    });
    return started ? code : 2;
}

int childFloor(int argc, char** argv, const QString& root)
{
    QoltApplication app(argc, argv);
    // Both attachments live as long as the window and are detached before
    // main returns, while the client library is still loaded.
    fb::Connection connections[2];
    for (int year : {2016, 2015}) {
        fb::Connection& c = connections[year - 2015];
        c.open(fixtures::FixtureDatabase::paramsFor(database(root, year)));
        sql::Transaction tr(c);
        fb::Statement st(c, QStringLiteral("SELECT FIRST 1 MEXER FROM CADCLI"));
        st.execute();
        st.fetch();
        st.close();
        tr.commit();
    }
    QMainWindow window;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    std::printf("shown\n");
    std::fflush(stdout);
    const bool onScreen = awaitOnScreen(window);
    for (fb::Connection& c : connections)
        c.close();
    return onScreen ? 0 : 3;
}

// One sample: milliseconds from before the child's start to its "shown" line
// and to its "exposed" line (-1 when it printed none), and the window
// manager it named after that.
struct Sample {
    qint64 shown = -1;
    qint64 exposed = -1;
    QString windowManager;
};

// A child of `mode` on `platform`; false, with the reason and what the child
// wrote to stderr, when it did not show its window or did not end cleanly.
bool sample(const QString& self, const QString& mode, const QString& root, const QString& platform, Sample& s)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(self, {mode, root});
    const bool onX = platform == QLatin1String("xcb");
    QByteArray pending;
    while ((s.shown < 0 || (onX && (s.exposed < 0 || s.windowManager.isEmpty()))) && child.waitForReadyRead(60000)) {
        pending += child.readAllStandardOutput();
        const qint64 now = clock.elapsed();
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("shown"))
                s.shown = now;
            else if (line.startsWith("exposed"))
                s.exposed = now;
            else if (line.startsWith("wm "))
                s.windowManager = QString::fromUtf8(line.mid(3));
        }
    }
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray what = mode.mid(2).toLocal8Bit();
    const QByteArray errors = child.readAllStandardError();
    if (s.shown < 0 || (onX && s.exposed < 0)) {
        std::fprintf(stderr, "bench_startup: a %s sample on %s did not show its window; its errors:\n%s\n",
                     what.constData(), qPrintable(platform), errors.constData());
        return false;
    }
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        const QString how = !ended                                      ? QStringLiteral("still running after a minute")
                            : child.exitStatus() == QProcess::CrashExit ? QStringLiteral("killed by a signal")
                                                                        : QStringLiteral("exit code %1").arg(child.exitCode());
        std::fprintf(stderr, "bench_startup: a %s sample on %s did not end cleanly (%s); its errors:\n%s\n",
                     what.constData(), qPrintable(platform), qPrintable(how), errors.constData());
        return false;
    }
    return true;
}

// The middle sample; of an even number, the mean of the two in the middle.
qint64 median(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    const size_t half = times.size() / 2;
    return times.size() % 2 ? times[half] : (times[half - 1] + times[half]) / 2;
}

// One side's samples, in the order taken, then their best and median.
void report(int indent, const char* name, const std::vector<qint64>& times)
{
    std::printf("%*s%-8s", indent, "", name);
    for (const qint64 t : times)
        std::printf(" %5lld", static_cast<long long>(t));
    std::printf(" ms;  best %5lld ms, median %5lld ms\n",
                static_cast<long long>(*std::min_element(times.begin(), times.end())),
                static_cast<long long>(median(times)));
}

// Both sides of one measure and their ratios, under `title` indented by `indent`.
void compare(int indent, const char* title, const std::vector<qint64>& program, const std::vector<qint64>& floor)
{
    std::printf("%*s%s:\n", indent, "", title);
    report(indent + 2, "program", program);
    report(indent + 2, "floor", floor);
    const qint64 floorBest = *std::min_element(floor.begin(), floor.end());
    const qint64 floorMedian = median(floor);
    std::printf("%*sratio program / floor: median %.2f, best %.2f\n", indent + 2, "",
                floorMedian ? double(median(program)) / double(floorMedian) : 0.0,
                floorBest ? double(*std::min_element(program.begin(), program.end())) / double(floorBest) : 0.0);
}

// `samples` alternations of the program and the floor on `platform`; false
// when a sample failed.
bool measure(const QString& self, const QString& root, const QString& platform, int samples,
             std::vector<Sample>& program, std::vector<Sample>& floor)
{
    for (int i = 0; i < samples; ++i) {
        Sample p, f;
        if (!sample(self, QStringLiteral("--program"), root, platform, p)
            || !sample(self, QStringLiteral("--floor"), root, platform, f))
            return false;
        program.push_back(p);
        floor.push_back(f);
    }
    return true;
}

// One of the times of every sample, `field` (&Sample::shown or &Sample::exposed).
std::vector<qint64> times(const std::vector<Sample>& samples, qint64 Sample::*field)
{
    std::vector<qint64> times;
    for (const Sample& s : samples)
        times.push_back(s.*field);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--program") == 0 || std::strcmp(argv[1], "--floor") == 0)) {
        const QString root = QString::fromLocal8Bit(argv[2]);
        return std::strcmp(argv[1], "--program") == 0 ? childProgram(argc, argv, root) : childFloor(argc, argv, root);
    }

    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/demo/");
    fixtures::DemoExercise::createThrowaway(root);
    fixtures::DemoExercise::writeConfiguration(root, 2016, root + QStringLiteral("KARU/KARU2016.db"));
    IniFile(root + QStringLiteral("QOLT.INI")).writeString(QStringLiteral("QOLT"), QStringLiteral("Usuario_Banco"),
                                                         QStringLiteral("SYSDBA"));
    // The one-time update of the sources of funds is done, so no question waits for an answer.
    runSql(database(root, 2016),
           QStringLiteral("UPDATE OR INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC, TIPO, FONCODIGOVUK) "
                          "VALUES ('122', 'Marcador', 'P', '122') MATCHING (FONCODIGO)"));

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<Sample> program, floor;
    if (!measure(self, root, QStringLiteral("offscreen"), samples, program, floor))
        return 1;
    std::printf("start-up to the first window (demo installation), in ms from before the process starts:\n");
    compare(2, "offscreen platform, until showMaximized() returns", times(program, &Sample::shown), times(floor, &Sample::shown));
    std::fflush(stdout);

    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        std::printf("  on X: not measured, DISPLAY is not set (run under an X server with a window manager, "
                    "e.g. Xvfb and openbox, to time the window as a user sees it)\n");
        return 0;
    }
    std::vector<Sample> programX, floorX;
    if (!measure(self, root, QStringLiteral("xcb"), samples, programX, floorX))
        return 1;
    std::printf("  on X (xcb platform, DISPLAY %s, window manager: %s):\n", qPrintable(display),
                qPrintable(programX.front().windowManager));
    compare(4, "until showMaximized() returns", times(programX, &Sample::shown), times(floorX, &Sample::shown));
    compare(4, "until the window is on the screen (mapped, exposed, its first frame painted)", times(programX, &Sample::exposed),
            times(floorX, &Sample::exposed));
    return 0;
}

// Start-up to the first window, against its floor.
//
//   bench_startup [samples]      (default 7)
//
// Makes the demo installation once, then starts fresh processes of this
// program, one per sample, each timed from its start (the parent's clock,
// before the process exists) to the line it prints when its window is up:
//  - the program: the main window started as the program starts it (both
//    exercises attached, the municipality read, the entity list filled), on
//    the offscreen platform;
//  - the floor: a plain program that creates the same application, attaches
//    the same two databases with the embedded engine, reads one row of each
//    and shows an empty main window.
// The program and the floor alternate, so a busy moment costs both alike;
// the best and the median of each are printed, with their ratio.
#include "app/AppConfig.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/EngineIcuLookup.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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

int childProgram(const QString& root)
{
    app::setProgramFolderOverride(root);
    app::setProgramFileOverride(root + QStringLiteral("vukqx"));
    app::TFrmPrincipalvukqx* window = app::startProgram();
    if (!window)
        return 2;
    std::printf("shown refused=%d\n", platform::icuLookupCounts().refused);
    std::fflush(stdout);
    delete window;
    return 0;
}

int childFloor(const QString& root)
{
    for (int year : {2016, 2015}) {
        static fb::Connection connections[2];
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
    window.showMaximized();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// Milliseconds from before the child's start to its "shown" line.
qint64 sample(const QString& self, const QString& mode, const QString& root)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(self, {mode, root});
    qint64 shownAt = -1;
    while (child.waitForReadyRead(60000)) {
        if (child.readAll().contains("shown")) {
            shownAt = clock.elapsed();
            break;
        }
    }
    child.waitForFinished(60000);
    return shownAt;
}

void report(const char* name, std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-8s best %5lld ms   median %5lld ms   (%zu samples)\n", name, static_cast<long long>(times.front()),
                static_cast<long long>(times[times.size() / 2]), times.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--program") == 0 || std::strcmp(argv[1], "--floor") == 0)) {
        QApplication app(argc, argv);
        const QString root = QString::fromLocal8Bit(argv[2]);
        return std::strcmp(argv[1], "--program") == 0 ? childProgram(root) : childFloor(root);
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
    std::vector<qint64> program, floor;
    for (int i = 0; i < samples; ++i) {
        const qint64 p = sample(self, QStringLiteral("--program"), root);
        const qint64 f = sample(self, QStringLiteral("--floor"), root);
        if (p < 0 || f < 0) {
            std::fprintf(stderr, "a sample did not show its window\n");
            return 1;
        }
        program.push_back(p);
        floor.push_back(f);
    }
    std::printf("start-up to the first window (demo installation, offscreen):\n");
    report("program", program);
    report("floor", floor);
    std::sort(program.begin(), program.end());
    std::sort(floor.begin(), floor.end());
    std::printf("  ratio (best) %.2f\n", floor.front() ? double(program.front()) / double(floor.front()) : 0.0);
    return 0;
}

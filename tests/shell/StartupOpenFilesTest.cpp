// The program started with too few open files left to it (a shell's
// `ulimit -n` set low): a database the engine could not open for want of them
// (the file itself or a shared file of the engine's lock folder) is told once,
// as what happened, naming the database. The program is its real start-up,
// run as a child of this test program with RLIMIT_NOFILE lowered.
#include "ChildProgram.h"
#include "ShellTestUtil.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/SystemTermination.h"
#include "platform/dialogs/DialogService.h"
#include "app/AppConfig.h"
#include "support/ChildDescriptors.h"
#include "support/EngineLockFolder.h"
#include "support/ErrorTranslation.h"
#include "support/SanitizerFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace qolt;
using namespace qolt::app;

namespace {

constexpr const char* kOpenFilesRootVariable = "QOLT_OPEN_FILES_ROOT";

// What the program holds on an X desktop, from its application object on,
// beyond what it holds on the offscreen platform its child runs on here: the
// X server's connection, the wake-up of Qt's X event reader and the icon
// theme's cache (/usr/share/icons/hicolor/icon-theme.cache, opened as the
// main window is made, before the configuration is first read). The child
// holds as many descriptors of its own from before its start-up, so that a
// limit leaves it what the program has left on the desktop at that limit.
constexpr int kDesktopDescriptors = 3;

// How the configuration file stands when the program starts.
struct ConfigurationAge {
    const char* name;
    // Seconds from now to the file's time. Long written: the program trusts
    // what it read of the file once and reads it from disk no more. Its time
    // ahead of the clock (written a moment before the start, as an
    // installation or a save just made, or on a share whose clock is ahead):
    // lines read less than a second after the file's last change are never
    // trusted, and each look reads the file again, needing a descriptor.
    std::time_t fromNow;
};

constexpr ConfigurationAge kConfigurationAges[] = {
    {"QOLT.INI written long before", -3600},
    {"QOLT.INI written just before", 3600},
};

// What one start-up with a limit of open files showed.
struct OpenFilesStart {
    bool reached = false; // the child got to report the window
    bool exercise = false;
    bool previousExercise = false;
    int descriptors = 0; // held once the window was up (0: not told)
    QStringList boxes;
    QString output;
};

// The program started on `root` with `limit` open files and the engine's
// lock folder `folder` (its own: `ownFolder`).
OpenFilesStart startWithLimit(const QString& root, int limit, const test::EngineLockFolder& folder,
                              const QString& ownFolder)
{
    QProcessEnvironment env = childTestEnvironment();
    folder.setIn(env, ownFolder);
    const ChildResult r = runChild(
        kOpenFilesRootVariable, root, QStringLiteral("StartupOpenFiles.DISABLED_Starts"),
        [limit] {
            // As `ulimit -n` does before the program starts.
            const rlimit files{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        },
        240000, env);
    OpenFilesStart s;
    s.output = r.output;
    s.exercise = r.output.contains(QStringLiteral("\nEXERCISE ATTACHED"));
    s.previousExercise = r.output.contains(QStringLiteral("\nPREVIOUS EXERCISE ATTACHED"));
    s.reached = r.ended && r.status == QProcess::NormalExit && r.code == 0
        && r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))
        && (s.exercise || r.output.contains(QStringLiteral("\nEXERCISE NOT ATTACHED")));
    const QRegularExpressionMatch held = QRegularExpression(QStringLiteral("\nDESCRIPTORS (\\d+)")).match(r.output);
    if (held.hasMatch())
        s.descriptors = held.captured(1).toInt();
    s.boxes = boxesIn(r.output);
    return s;
}

} // namespace

// From a limit the program starts with down to one that leaves it no file to
// read its configuration with: each limit that keeps the engine from a shared
// file of its lock folder or from a database (the exercise's, else the
// previous exercise's) is told in one box, as too many open files, naming the
// database; never as a damaged file, nor as a previous exercise that does not
// exist, nor again as a configuration file that could not be read, in the
// engine's usual lock folder as in one named by FIREBIRD_LOCK, with a
// configuration file written long before the start or just before it. The
// lowest limit that starts does so with both exercises and no box.
//
// The program starts at 64 open files and tells how many it holds once its
// window is up: a start at a lower limit holds no more than the limit. The
// walk begins at that number, goes up to the lowest limit that starts, then
// down from below the first limit tried until the program no longer reaches
// its window, so that every limit below the lowest that starts is tried, each
// a start of its own.
TEST(StartupOpenFiles, TooFewOpenFilesAreToldOnceAsWhatHappened)
{
    if (test::typeChecksNeedSpareFiles())
        GTEST_SKIP() << "UBSan's type check needs descriptors of its own: a program at its limit of open files "
                        "cannot run under it";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/demo/");
    makeDemoInstallation(root);
    const QString exercise = exerciseDatabase(root);
    const QString previous = root + QStringLiteral("QOLT_8/DADOS/ARQ2015/QOLT2015.FDB");

    const QString tooMany = QString::fromUtf8("O banco de dados \"%1\" não pôde ser aberto: arquivos abertos demais neste "
                                              "programa. Aumente o limite de arquivos abertos do programa (ulimit -n) e "
                                              "abra o programa de novo.");
    const QString withoutPrevious =
        QString::fromUtf8(" Sem a base do Exercício Anterior, algumas importações não poderão ser efetuadas!!!");
    // The configuration file that cannot be opened is named as it is on disk,
    // QOLT.INI, whatever the folder's listing (which needs a file too) would say.
    const QString configurationUnread = QString::fromUtf8("O seguinte erro ocorreu...\rErro:Não foi possível ler o "
                                                          "arquivo de configuração \"%1QOLT.INI\": arquivos abertos "
                                                          "demais neste programa")
                                            .arg(root);

    constexpr int kHighest = 64;
    int exerciseToldAt = 0; // a limit that keeps the exercise away (the first walk's)
    for (const auto& age : kConfigurationAges)
        for (const auto& folder : test::kEngineLockFolders) {
            SCOPED_TRACE(folder.name);
            SCOPED_TRACE(age.name);
            ASSERT_TRUE(setFileTime(root + QStringLiteral("QOLT.INI"), age.fromNow));
            QTemporaryDir lockFolder;
            ASSERT_TRUE(lockFolder.isValid());
            int exerciseTold = 0;
            int previousTold = 0;
            QStringList seen; // what each limit below the start showed
            const bool firstWalk = &age == &kConfigurationAges[0] && &folder == &test::kEngineLockFolders[0];

            enum class Outcome { Started, Told, Lowest, NoWindow };
            // The program at `limit`: started with both exercises and no box,
            // or told one box (Lowest: its configuration, the exercise not
            // reached either: nothing lower is told otherwise), or no window.
            const auto tryLimit = [&](int limit) {
                SCOPED_TRACE(testing::Message() << "RLIMIT_NOFILE " << limit);
                const OpenFilesStart s = startWithLimit(root, limit, folder, lockFolder.path());
                if (!s.reached) {
                    // Below the limits that reach the databases the program's
                    // toolkit may give up before its window (GLib aborts when it
                    // cannot make its wake-up pipe, no X connection is made).
                    seen << QStringLiteral("%1 no window").arg(limit);
                    return Outcome::NoWindow;
                }
                if (s.exercise && s.previousExercise) {
                    EXPECT_TRUE(s.boxes.isEmpty()) << s.boxes.join(" | ").toStdString();
                    return Outcome::Started;
                }
                EXPECT_EQ(s.boxes.size(), 1) << s.output.toStdString();
                const QString box = s.boxes.value(0);
                if (box == configurationUnread) {
                    // The configuration read as the previous exercise is named,
                    // or, lower, as the exercise is: what happened, naming QOLT.INI.
                    EXPECT_FALSE(s.previousExercise);
                    seen << QStringLiteral("%1 configuration").arg(limit);
                    return s.exercise ? Outcome::Told : Outcome::Lowest;
                }
                if (s.exercise) {
                    EXPECT_EQ(box, tooMany.arg(previous) + withoutPrevious) << s.output.toStdString();
                    ++previousTold;
                    seen << QStringLiteral("%1 previous exercise").arg(limit);
                } else {
                    EXPECT_FALSE(s.previousExercise);
                    EXPECT_EQ(box, tooMany.arg(exercise)) << s.output.toStdString();
                    if (firstWalk && exerciseToldAt == 0)
                        exerciseToldAt = limit;
                    ++exerciseTold;
                    seen << QStringLiteral("%1 exercise").arg(limit);
                }
                return Outcome::Told;
            };

            const OpenFilesStart top = startWithLimit(root, kHighest, folder, lockFolder.path());
            ASSERT_TRUE(top.reached && top.exercise && top.previousExercise)
                << "the program did not start even with " << kHighest << " open files:\n"
                << top.output.toStdString();
            EXPECT_TRUE(top.boxes.isEmpty()) << top.boxes.join(" | ").toStdString();
            ASSERT_GT(top.descriptors, 3) << top.output.toStdString();
            ASSERT_LT(top.descriptors, kHighest);

            // Up from what the program holds with its window up to the lowest
            // limit that starts; then down from below the first limit tried.
            int startsFrom = 0;
            int below = top.descriptors;
            Outcome outcome = tryLimit(below);
            if (outcome == Outcome::Started) {
                startsFrom = below;
                while (outcome == Outcome::Started && --below > 3) {
                    outcome = tryLimit(below);
                    if (outcome == Outcome::Started)
                        startsFrom = below;
                }
            } else {
                for (int limit = below + 1; limit < kHighest && startsFrom == 0; ++limit) {
                    ASSERT_EQ(outcome, Outcome::Told) << "RLIMIT_NOFILE " << limit - 1 << " is not told once";
                    outcome = tryLimit(limit);
                    if (outcome == Outcome::Started)
                        startsFrom = limit;
                }
                ASSERT_GT(startsFrom, 0) << "the program started with no limit below " << kHighest;
                outcome = --below > 3 ? tryLimit(below) : Outcome::NoWindow;
            }
            while (outcome == Outcome::Told && --below > 3) {
                outcome = tryLimit(below);
                ASSERT_NE(outcome, Outcome::Started) << "started with RLIMIT_NOFILE " << below
                                                     << ", below one that failed";
            }
            std::cout << age.name << ", " << folder.name << ": " << top.descriptors
                      << " open files held at RLIMIT_NOFILE " << kHighest << "; started from RLIMIT_NOFILE "
                      << startsFrom << "; below, told: " << seen.join(", ").toStdString() << std::endl;
            EXPECT_GT(previousTold, 0);
            EXPECT_GT(exerciseTold, 0);
        }

    // What fails after the want of open files for another cause is still
    // told: the court's revenue list missing, at a limit that keeps the
    // exercise away, the configuration read once.
    ASSERT_GT(exerciseToldAt, 0);
    ASSERT_TRUE(setFileTime(root + QStringLiteral("QOLT.INI"), kConfigurationAges[0].fromNow));
    const QString revenueList = root + QStringLiteral("QOLT_8/TABDEF/VUKQX_RECEITAS_2016.XML");
    ASSERT_TRUE(QFile::rename(revenueList, revenueList + QStringLiteral(".away")));
    const OpenFilesStart s = startWithLimit(root, exerciseToldAt, test::kEngineLockFolders[0], QString());
    EXPECT_EQ(s.boxes, QStringList({tooMany.arg(exercise), QString::fromUtf8("Arquivo %1 não Encontrado!!!\nO Sistema "
                                                                              "será Finalizado!!!")
                                                               .arg(revenueList)}))
        << "RLIMIT_NOFILE " << exerciseToldAt << ":\n"
        << s.output.toStdString();
}

// Run only as the child above: the program's start-up on the installation it
// is given, as main() runs it, holding what the program holds on a desktop
// besides; it reports the boxes shown, which exercises attached and the
// descriptors held once the window is up, then returns without the message
// loop.
TEST(StartupOpenFiles, DISABLED_Starts)
{
    const QString root = qEnvironmentVariable(kOpenFilesRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by StartupOpenFiles.TooFewOpenFilesAreToldOnceAsWhatHappened";
    // A limit that leaves no room for the desktop's descriptors leaves the
    // program no window either: its X connection is not made.
    std::vector<int> desktop;
    for (int i = 0; i < kDesktopDescriptors; ++i)
        if (const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0)
            desktop.push_back(fd);
    if (int(desktop.size()) == kDesktopDescriptors) {
        // As main() does: the client library loaded before anything else.
        keepDatabaseLibraryFromSignals();
        setProgramFolderOverride(root);
        setProgramFileOverride(root + QStringLiteral("vukqx"));
        const test::ErrorTranslationInstalled translation;
        ScriptedDialogService dialogs;
        EXPECT_EQ(runProgram([](TFrmPrincipalvukqx& window) {
                      std::cout << "EXERCISE " << (window.Conexao.connected() ? "ATTACHED" : "NOT ATTACHED")
                                << std::endl;
                      std::cout << "PREVIOUS EXERCISE "
                                << (window.ConexaoAnt.connected() ? "ATTACHED" : "NOT ATTACHED") << std::endl;
                      std::cout << "DESCRIPTORS " << test::descriptorsOfThisProcess() << std::endl;
                      return 0;
                  }),
                  0);
        for (const QString& text : dialogs.texts())
            reportBox(text);
    }
    for (const int fd : desktop)
        ::close(fd);
}

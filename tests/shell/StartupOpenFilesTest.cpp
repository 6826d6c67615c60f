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
#include "app/errors/AppException.h"
#include "platform/dialogs/DialogService.h"
#include "app/AppConfig.h"
#include "support/EngineLockFolder.h"
#include "support/ErrorTranslation.h"
#include "support/SanitizerFiles.h"
#include "support/ErrorTranslation.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <sys/resource.h>

using namespace qolt;
using namespace qolt::app;

namespace {

constexpr const char* kOpenFilesRootVariable = "QOLT_OPEN_FILES_ROOT";

// What one start-up with a limit of open files showed.
struct OpenFilesStart {
    bool reached = false; // the child got to report the window
    bool exercise = false;
    bool previousExercise = false;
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
    s.reached = r.ended && r.status == QProcess::NormalExit && r.code == 0
        && r.output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    s.exercise = r.output.contains(QStringLiteral("\nEXERCISE ATTACHED"));
    s.previousExercise = r.output.contains(QStringLiteral("\nPREVIOUS EXERCISE ATTACHED"));
    s.boxes = boxesIn(r.output);
    return s;
}

} // namespace

// From a limit the program starts with down to one that leaves it no file to
// read its configuration with: each limit that keeps the engine from a shared
// file of its lock folder or from a database (the exercise's, else the
// previous exercise's) is told in one box, as too many open files, naming the
// database; never as a damaged file, nor as a previous exercise that does not
// exist, in the engine's usual lock folder as in one named by FIREBIRD_LOCK.
// The limit just high enough starts with both exercises and no box.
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
                                              "programa. ");
    const QString withoutPrevious =
        QString::fromUtf8(" Sem a base do Exercício Anterior, algumas importações não poderão ser efetuadas!!!");
    // The configuration file that cannot be opened is named as it is on disk,
    // QOLT.INI, whatever the folder's listing (which needs a file too) would say.
    const QString configurationUnread = QString::fromUtf8("O seguinte erro ocorreu...\rErro:Não foi possível ler o "
                                                          "arquivo de configuração \"%1QOLT.INI\": arquivos abertos "
                                                          "demais neste programa")
                                            .arg(root);

    for (const auto& folder : test::kEngineLockFolders) {
        SCOPED_TRACE(folder.name);
        QTemporaryDir lockFolder;
        ASSERT_TRUE(lockFolder.isValid());
        constexpr int kHighest = 64;
        int startsFrom = 0; // the lowest limit the program started with
        int exerciseTold = 0;
        int previousTold = 0;
        QStringList seen; // what each limit below the start showed
        for (int limit = kHighest; limit > 3; --limit) {
            SCOPED_TRACE(testing::Message() << "RLIMIT_NOFILE " << limit);
            const OpenFilesStart s = startWithLimit(root, limit, folder, lockFolder.path());
            if (!s.reached) {
                // Below the limits that reach the databases the program's
                // toolkit may give up before its window (GLib aborts when it
                // cannot make its wake-up pipe): the limits above were seen.
                ASSERT_GT(exerciseTold, 0) << "the program never reached its window:\n" << s.output.toStdString();
                seen << QStringLiteral("%1 no window").arg(limit);
                break;
            }
            if (s.exercise && s.previousExercise) {
                ASSERT_TRUE(startsFrom == 0 ? limit == kHighest : startsFrom == limit + 1)
                    << "started with a lower limit than one that failed";
                EXPECT_TRUE(s.boxes.isEmpty()) << s.boxes.join(" | ").toStdString();
                startsFrom = limit;
                continue;
            }
            ASSERT_GT(startsFrom, 0) << "the program did not start even with " << kHighest << " open files:\n"
                                     << s.output.toStdString();
            ASSERT_EQ(s.boxes.size(), 1) << s.output.toStdString();
            const QString& box = s.boxes.first();
            if (box == configurationUnread) {
                // The configuration read as the previous exercise is named, or,
                // lower, as the exercise is: what happened, naming QOLT.INI.
                EXPECT_FALSE(s.previousExercise);
                seen << QStringLiteral("%1 configuration").arg(limit);
                if (!s.exercise)
                    break;
                continue;
            }
            if (s.exercise) {
                EXPECT_EQ(box, tooMany.arg(previous) + QStringLiteral("Aumente o limite de arquivos abertos do programa "
                                                                      "(ulimit -n) e abra o programa de novo.")
                                   + withoutPrevious)
                    << s.output.toStdString();
                ++previousTold;
                seen << QStringLiteral("%1 previous exercise").arg(limit);
            } else {
                EXPECT_FALSE(s.previousExercise);
                EXPECT_EQ(box, tooMany.arg(exercise) + QStringLiteral("Aumente o limite de arquivos abertos do programa "
                                                                      "(ulimit -n) e abra o programa de novo."))
                    << s.output.toStdString();
                ++exerciseTold;
                seen << QStringLiteral("%1 exercise").arg(limit);
            }
        }
        std::cout << folder.name << ": started from RLIMIT_NOFILE " << startsFrom
                  << "; below, told: " << seen.join(", ").toStdString() << std::endl;
        EXPECT_GT(previousTold, 0);
        EXPECT_GT(exerciseTold, 0);
    }
}

// Run only as the child above: the program's start-up on the installation it
// is given, as main() runs it; it reports the boxes shown and which exercises
// attached, then returns without the message loop.
TEST(StartupOpenFiles, DISABLED_Starts)
{
    const QString root = qEnvironmentVariable(kOpenFilesRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by StartupOpenFiles.TooFewOpenFilesAreToldOnceAsWhatHappened";
    // As main() does: the client library loaded before anything else.
    keepDatabaseLibraryFromSignals();
    setProgramFolderOverride(root);
    setProgramFileOverride(root + QStringLiteral("vukqx"));
    const test::ErrorTranslationInstalled translation;
    ScriptedDialogService dialogs;
    EXPECT_EQ(runProgram([](TFrmPrincipalvukqx& window) {
                  std::cout << "EXERCISE " << (window.Conexao.connected() ? "ATTACHED" : "NOT ATTACHED") << std::endl;
                  std::cout << "PREVIOUS EXERCISE " << (window.ConexaoAnt.connected() ? "ATTACHED" : "NOT ATTACHED")
                            << std::endl;
                  return 0;
              }),
              0);
    for (const QString& text : dialogs.texts())
        reportBox(text);
}

// A program that starts the main window and returns without running the event
// loop (a tool, a driver, a test) ends cleanly: the session and the data module
// are freed with the application, before the database client library shuts
// down at the process's exit. The program is this test program itself, run
// as a child process for the one test that starts and returns.
#include "ChildProgram.h"
#include "app/AppConfig.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "fixtures/DemoExercise.h"
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/dialogs/DialogService.h"
#include "platform/ini/IniFile.h"
#include "platform/system/AppLifecycle.h"
#include "ShellTestUtil.h"

#include "app/errors/AppException.h"
#include "fixtures/FixtureTemplate.h"
#include "support/ErrorTranslation.h"
#include "support/LeakWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>

using namespace qolt;
using namespace qolt::app;

namespace {

constexpr const char* kRootVariable = "QOLT_PROGRAM_END_ROOT";
constexpr const char* kLeaveVariable = "QOLT_PROGRAM_LEAVE_ROOT";
constexpr const char* kLeftOpenVariable = "QOLT_PROGRAM_LEFT_OPEN_ROOT";

QString utf8Text(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(ProgramEnd, StartingWithoutTheEventLoopEndsCleanly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/demo/");
    makeDemoInstallation(root);

    const ChildResult r =
        runChild(kRootVariable, root, QStringLiteral("ProgramEnd.DISABLED_StartsAndReturnsWithoutTheLoop"));
    ASSERT_TRUE(r.ended) << r.output.toStdString();
    // It ran its test to the end, then left without a crash.
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
}

// Run only as the child above: starts the program on the installation it is
// given, is done with the window and returns; the loop never runs.
TEST(ProgramEnd, DISABLED_StartsAndReturnsWithoutTheLoop)
{
    const QString root = qEnvironmentVariable(kRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by ProgramEnd.StartingWithoutTheEventLoopEndsCleanly";
    setProgramFolderOverride(root);
    setProgramFileOverride(root + QStringLiteral("vukqx"));
    resetTermination();
    ScriptedDialogService dialogs;

    TFrmPrincipalvukqx* window = startProgram();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Conexao.connected());
    delete window;
    // The data module keeps the session to the application's end: whether
    // that end closes it is what the parent reads from the status.
    test::LeakWatch::leaveToTheProgramsEnd();
}

// The exercise's database missing, cut short or damaged (a wrong
// Caminho_Base_Dados is the commonest mistake of an installation) while the
// previous exercise's attaches: the user is told once, in Portuguese, which
// file it is; "Sair" and "Sim" then end the program with status 0, every
// connection released while the database client library is still loaded.
TEST(ProgramEnd, LeavingAfterTheExercisesDatabaseFailedEndsCleanly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString templateRoot = tmp.path() + QStringLiteral("/template/");
    fixtures::DemoExercise::createThrowaway(templateRoot);
    markSourcesOfFundsUpdated(templateRoot + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB"));

    // A missing file is told after the error handler's prefix; a file the
    // engine names a fault of is told as that fault's own text.
    const QString notFound = utf8Text("O seguinte erro ocorreu...\rErro:O banco de dados \"%1\" não foi encontrado.\n"
                                      "Verifique as chaves Caminho_Base_Dados e Ano do arquivo de configuração QOLT.INI.");
    const QString damaged = fb::databaseFileMessage(fb::DatabaseFileFault::Damaged, QStringLiteral("%1"));
    const QString notADatabase = fb::databaseFileMessage(fb::DatabaseFileFault::NotADatabase, QStringLiteral("%1"));
    const struct {
        const char* name;
        std::function<void(const QString& file)> spoil;
        const QString& text;
    } cases[] = {
        {"missing", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, notFound},
        {"cut short after its first pages",
         [](const QString& file) { ASSERT_TRUE(QFile::resize(file, 16384)); }, damaged},
        {"empty", [](const QString& file) { ASSERT_TRUE(QFile::resize(file, 0)); }, damaged},
        {"header overwritten",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write(QByteArray(64, '\0')), 64);
         },
         notADatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = tmp.path() + QStringLiteral("/") + QString::fromLatin1(c.name).replace(' ', '_') + "/";
        fixtures::FixtureTemplate::copyTree(templateRoot, root);
        fixtures::DemoExercise::writeConfiguration(root, 2016, root + QStringLiteral("KARU/KARU2016.db"));
        const QString database = root + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
        c.spoil(database);

        const ChildResult r = runChild(kLeaveVariable, root, QStringLiteral("ProgramEnd.DISABLED_LeavesBySair"));
        ASSERT_TRUE(r.ended) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
        EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
        EXPECT_EQ(r.code, 0) << r.output.toStdString();
        // One box for the fault, naming the file as the configuration names it,
        // then the question of "Sair".
        const QStringList boxes = boxesIn(r.output);
        ASSERT_EQ(boxes.size(), 2) << r.output.toStdString();
        EXPECT_EQ(boxes[0], c.text.arg(database)) << boxes[0].toStdString();
        EXPECT_EQ(boxes[1], utf8Text("Deseja Finalizar o Módulo VUK/QX?"));
        EXPECT_TRUE(r.output.contains(QStringLiteral("PREVIOUS EXERCISE ATTACHED"))) << r.output.toStdString();
    }
}

// Run only as the child above: the program as main() runs it, on the
// installation it is given; once its window is shown, "Sair" answered "Sim".
TEST(ProgramEnd, DISABLED_LeavesBySair)
{
    const QString root = qEnvironmentVariable(kLeaveVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by ProgramEnd.LeavingAfterTheExercisesDatabaseFailedEndsCleanly";
    setProgramFolderOverride(root);
    setProgramFileOverride(root + QStringLiteral("vukqx"));
    test::ErrorTranslationInstalled translation;
    ScriptedDialogService dialogs;

    QTimer leave;
    leave.setInterval(20);
    QObject::connect(&leave, &QTimer::timeout, [&] {
        TFrmPrincipalvukqx* w = FrmPrincipalvukqx;
        if (!w || !w->isVisible())
            return;
        leave.stop();
        if (w->ConexaoAnt.connected())
            std::cout << "PREVIOUS EXERCISE ATTACHED" << std::endl;
        dialogs.answerNext(Yes);
        w->SpeedButton1->click();
    });
    leave.start();
    EXPECT_EQ(runProgram(), 0);
    for (const QString& text : dialogs.texts())
        reportBox(text);
}

// An attachment still open at the program's end (its detachment failed: a
// transaction the connection did not know of was open on it) while errno
// says "interrupted", as a signal that ended the last wait leaves it: the
// engine is shut down before the process's exit handlers, which would close
// that attachment with errno as it is and spin for ever; the program ends at
// once, with its status.
TEST(ProgramEnd, AnAttachmentLeftOpenDoesNotHoldTheProgramsEnd)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/demo/");
    makeDemoInstallation(root);

    // The child ends in a few seconds; one whose end spins is killed at the bound.
    const ChildResult r = runChild(kLeftOpenVariable, root,
                                   QStringLiteral("ProgramEnd.DISABLED_EndsWithAnAttachmentLeftOpen"), {}, 90000);
    EXPECT_TRUE(r.output.contains(QStringLiteral("DETACHMENT REFUSED"))) << r.output.toStdString();
    ASSERT_TRUE(r.ended) << "the program's end never completed:\n" << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 7) << r.output.toStdString();
}

// Run only as the child above: the program on the installation it is given;
// once the window is shown, a transaction of its own is started on the
// previous exercise's attachment, and its detachment fails; the program
// returns 7 and leaves, errno at EINTR.
TEST(ProgramEnd, DISABLED_EndsWithAnAttachmentLeftOpen)
{
    const QString root = qEnvironmentVariable(kLeftOpenVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by ProgramEnd.AnAttachmentLeftOpenDoesNotHoldTheProgramsEnd";
    setProgramFolderOverride(root);
    setProgramFileOverride(root + QStringLiteral("vukqx"));
    ScriptedDialogService dialogs;
    const int code = runProgram([](TFrmPrincipalvukqx& window) {
        fb::Connection& previous = window.ConexaoAnt.connection();
        if (!previous.isOpen())
            return 1;
        isc_tr_handle stray = 0;
        ISC_STATUS_ARRAY status{};
        if (fb::ClientLibrary::api().start_transaction(status, &stray, 1, previous.dbHandle(), 0, nullptr) != 0)
            return 2;
        try {
            previous.close();
        } catch (const fb::FbError& e) {
            std::cout << "DETACHMENT REFUSED: " << e.message().toStdString() << std::endl;
        }
        // As a signal that ended the loop's last wait leaves it.
        errno = EINTR;
        return 7;
    });
    errno = EINTR;
    std::exit(code);
}

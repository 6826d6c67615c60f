// Entry of every test program, then GoogleTest. The engine's programs run
// under a QCoreApplication; the programs of windows and printing under a
// QApplication on the offscreen platform, so that widgets and painting work
// without a display.
#include "platform/firebird/FbClient.h"
#include "support/LeakWatch.h"

#include <gtest/gtest.h>

#ifdef QOLT_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A name server that does not answer is given up after one second, not
    // after the system's ten: tests that look up a name that never resolves
    // stay quick on a machine without one (read when the resolver starts).
    if (qEnvironmentVariableIsEmpty("RES_OPTIONS"))
        qputenv("RES_OPTIONS", "timeout:1 attempts:1");
#ifdef QOLT_TEST_WIDGETS
    // Windows are tried on the screen they must fit, 1366x768 (the offscreen
    // platform's own screen is smaller).
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QOLT_TEST_DATA_DIR "/support/screen-1366x768.json");
#endif
    int status = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        qolt::test::LeakWatch::install();
        status = RUN_ALL_TESTS();
#ifdef QOLT_TEST_WIDGETS
        // A window may not outlive the application: what a test left goes
        // here (the watch has named it), with the sessions it holds.
        qolt::test::LeakWatch::freeWindows();
#endif
    }
    // The program's own end (app/Program.cpp): with the application gone, so
    // are the data module and the sessions' connections (freed with it, as
    // for a program that never ran its loop); then the engine is shut down
    // through the held call, never left to the library's exit handlers.
    if (!qolt::test::LeakWatch::programEndsClean())
        status = 1;
    qolt::fb::ClientLibrary::shutDown();
    return status;
}

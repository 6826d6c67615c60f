// Entry of every test program, then GoogleTest. The engine's programs run
// under a QCoreApplication; the programs of windows and printing under a
// QApplication on the offscreen platform, so that widgets and painting work
// without a display.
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
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Makes the demo exercise: a small fictional municipality with its configuration
// file, both exercises' databases, the court's tables folder and the court
// system's database, in the folder given on the command line.
//
//   make_demo <folder>                   makes the demo (the folder must not hold one)
//   make_demo --bimestre <n> <folder>    writes the RREO and RGF datapackets of
//                                        bimester n into the demo at <folder> (made
//                                        first when there is none), as the
//                                        fiscal-responsibility module does when it
//                                        prints that bimester
#include "fixtures/DemoExercise.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int bimestre = 0;
    const char* folderArg = nullptr;
    if (argc == 2) {
        folderArg = argv[1];
    } else if (argc == 4 && std::strcmp(argv[1], "--bimestre") == 0) {
        bimestre = QString::fromLocal8Bit(argv[2]).toInt();
        folderArg = argv[3];
    }
    if (!folderArg || (argc == 4 && (bimestre < 1 || bimestre > 6))) {
        std::fprintf(stderr, "usage: make_demo [--bimestre 1..6] <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(folderArg)).absolutePath();
    try {
        if (bimestre == 0 || !QFileInfo::exists(folder + QStringLiteral("/QOLT.INI"))) {
            // A line per stage, shown at once even when the output is a pipe:
            // the whole takes a minute or more on a busy machine.
            std::printf("Making the demo exercise in %s\n", qPrintable(folder));
            std::fflush(stdout);
            qolt::fixtures::DemoExercise::create(folder, qolt::fb::Connection::Writes::Forced,
                                                 [](const QString& what) {
                                                     std::printf("  %s ...\n", qPrintable(what));
                                                     std::fflush(stdout);
                                                 });
            std::printf("Demo exercise made in %s\n", qPrintable(folder));
        }
        if (bimestre > 0) {
            qolt::fixtures::DemoExercise::writeBimesterPackets(folder, bimestre);
            std::printf("RREO and RGF datapackets of bimester %d written into %s\n", bimestre, qPrintable(folder));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}

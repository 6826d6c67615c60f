// Makes the demo exercise: a small fictional municipality with its configuration
// file, both exercises' databases, the court's tables folder and the court
// system's database, in the folder given on the command line.
#include "fixtures/DemoExercise.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <folder>\n");
        return 2;
    }
    try {
        qolt::fixtures::DemoExercise::create(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    std::printf("Demo exercise made in %s\n", qPrintable(QDir(QString::fromLocal8Bit(argv[1])).absolutePath()));
    return 0;
}

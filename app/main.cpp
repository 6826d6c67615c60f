// Program entry: no command-line options.
#include "app/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return qolt::app::runProgram();
}

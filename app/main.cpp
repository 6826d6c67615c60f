// Program entry.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VUKQX8_2016"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("VUK/QX"));
    w.showMaximized();
    return app.exec();
}

#include "platform/forms/DesktopLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace qolt {

bool openWithDesktop(const QString& localPath, std::chrono::milliseconds patience)
{
    const QString file = QFileInfo(localPath).absoluteFilePath();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));

    // Owned by the application, not by this call: a launcher that outlives the
    // wait must not be killed when the call returns.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(launcher);
    process->setArguments({file});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    enum class Result { Waiting, Opened, Failed };
    auto result = std::make_shared<Result>(Result::Waiting);
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, process,
                     [process, result, &loop](int exitCode, QProcess::ExitStatus status) {
                         if (*result == Result::Waiting) {
                             *result = status == QProcess::NormalExit && exitCode == 0 ? Result::Opened
                                                                                         : Result::Failed;
                             loop.quit();
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, result, &loop](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         if (*result == Result::Waiting) {
                             *result = Result::Failed;
                             loop.quit();
                         }
                         process->deleteLater();
                     });
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    process->start();
    if (*result == Result::Waiting)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (*result == Result::Waiting) {
        // Still running: the program it started holds it. The loop is gone,
        // so the handlers above must not touch it any more.
        *result = Result::Opened;
        return true;
    }
    return *result == Result::Opened;
}

} // namespace qolt

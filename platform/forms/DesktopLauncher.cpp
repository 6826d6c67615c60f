#include "platform/forms/DesktopLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace qolt {

void startOpeningWithDesktop(const QString& localPath, QObject* context, std::function<void(bool opened)> done,
                             std::chrono::milliseconds patience)
{
    const QString file = QFileInfo(localPath).absoluteFilePath();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        done(QDesktopServices::openUrl(QUrl::fromLocalFile(file)));
        return;
    }

    // Owned by the application, not by the caller: a launcher that outlives
    // the caller or the patience must not be killed with it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(launcher);
    process->setArguments({file});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // The first of the launcher's end, its failure to start and the end of
    // the patience answers; the others are not heard.
    auto answer = [pending = std::make_shared<bool>(true), done = std::move(done)](bool opened) {
        if (!std::exchange(*pending, false))
            return;
        done(opened);
    };
    // The process removes itself whatever became of the caller; the answer
    // goes through `context`, so it is dropped once the caller is gone.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, context,
                     [answer](int exitCode, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, context, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(false);
    });
    // Still running after the patience: the program it started holds it.
    QTimer::singleShot(patience, context, [answer] { answer(true); });
    process->start();
}

bool openWithDesktop(const QString& localPath, std::chrono::milliseconds patience)
{
    QEventLoop loop;
    std::optional<bool> opened;
    startOpeningWithDesktop(
        localPath, &loop,
        [&opened, &loop](bool o) {
            opened = o;
            loop.quit();
        },
        patience);
    if (!opened)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return opened.value_or(false);
}

} // namespace qolt

#include "platform/forms/DesktopLauncher.h"

#include "platform/system/ChildProcess.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace qolt {

namespace {

// The launchers the application's end let go: kept within reach, never
// destroyed, the programs they run ending on their own.
QList<QProcess*>& launchersLetGo()
{
    static auto* const letGo = new QList<QProcess*>;
    return *letGo;
}

// The parent of the running launchers, a child of the application. When the
// application ends, a launcher still running is let go before the rest is
// destroyed: destroying a running QProcess kills its program (with a warning),
// and the program the launcher started, or the launcher itself waiting for
// it, must outlive this program.
class LauncherKeeper : public QObject {
public:
    using QObject::QObject;
    ~LauncherKeeper() override
    {
        for (QProcess* launcher : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
            if (launcher->state() == QProcess::NotRunning)
                continue;
            QObject::disconnect(launcher, nullptr, nullptr, nullptr);
            launcher->setParent(nullptr);
            launchersLetGo().append(launcher);
        }
    }
};

QObject* launcherKeeper()
{
    static QPointer<QObject> keeper;
    if (!keeper)
        keeper = new LauncherKeeper(QCoreApplication::instance());
    return keeper;
}

} // namespace

void startOpeningWithDesktop(const QString& localPath, QObject* context, std::function<void(bool opened)> done,
                             std::chrono::milliseconds patience)
{
    const QString file = QFileInfo(localPath).absoluteFilePath();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        // The desktop's request starts its program (a launcher of the
        // desktop's own, a browser) from this process, handing it every
        // descriptor not marked close-on-exec: they are marked here, for good,
        // as nothing this program starts is to inherit any.
        markDescriptorsCloseOnExec();
        done(QDesktopServices::openUrl(QUrl::fromLocalFile(file)));
        return;
    }

    // Not owned by the caller: a launcher that outlives the caller, the
    // patience or the application must not be killed with it.
    auto* process = new QProcess(launcherKeeper());
    process->setProgram(launcher);
    process->setArguments({file});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    handOnlyStandardFiles(*process);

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

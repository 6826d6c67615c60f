#include "app/errors/QoltApplication.h"

#include "app/DesktopDefaults.h"
#include "platform/dialogs/DialogService.h"

#include <QString>

namespace qolt {

namespace {

ExceptionHandler& handlerSlot()
{
    static ExceptionHandler handler;
    return handler;
}

void defaultHandling(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown exception");
    }
    DialogService::instance().inform(QCoreApplication::applicationName(), text, DialogIcon::Error);
}

} // namespace

QoltApplication::QoltApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    app::installDesktopDefaults();
}

bool QoltApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleUncaughtException(receiver, std::current_exception());
        return false;
    }
}

void setApplicationExceptionHandler(ExceptionHandler handler)
{
    handlerSlot() = std::move(handler);
}

bool hasApplicationExceptionHandler()
{
    return bool(handlerSlot());
}

void handleUncaughtException(QObject* sender, std::exception_ptr error)
{
    if (!error)
        error = std::current_exception();
    if (!error)
        return;
    try {
        if (handlerSlot())
            handlerSlot()(sender, error);
        else
            defaultHandling(error);
    } catch (...) {
        // A handler that fails itself must not take the program down with it.
    }
}

} // namespace qolt

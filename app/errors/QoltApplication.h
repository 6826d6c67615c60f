#pragma once
#include <QApplication>
#include <exception>
#include <functional>

namespace qolt {

// The application object of the program. An exception that escapes an event
// handler is caught here and given to the application-wide error handler, and
// the event loop goes on. main() calls handleUncaughtException() from its own
// catch block for what escapes outside the event loop.
class QoltApplication : public QApplication {
public:
    QoltApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

using ExceptionHandler = std::function<void(QObject* sender, std::exception_ptr error)>;

// The application's exception event: `handler` replaces the current one
// (an empty function restores the default handling).
void setApplicationExceptionHandler(ExceptionHandler handler);
bool hasApplicationExceptionHandler();

// Gives `error` (the exception being handled when null) to the installed handler;
// without one, the default handling shows the error's own text in an error box.
// Never throws.
void handleUncaughtException(QObject* sender = nullptr, std::exception_ptr error = nullptr);

} // namespace qolt

#pragma once
#include "platform/forms/BaseForm.h"

#include <exception>
#include <optional>

namespace qolt {
struct MessageRequest;
namespace fb {
class FbError;
}

// Carrier of the application-wide error handler: a form that is never shown.
class TfrmAppException : public TForm {
    Q_OBJECT
public:
    explicit TfrmAppException(QObject* owner = nullptr);

    // The application's exception event: shows at most one Portuguese message
    // box for `error` through the dialog service. Never throws.
    void AppException(QObject* sender, std::exception_ptr error);
    void AppException(QObject* sender, const std::exception& error);

    // The message AppException shows for `error` (nothing for an empty one).
    static std::optional<MessageRequest> messageFor(std::exception_ptr error);
    static std::optional<MessageRequest> messageFor(const std::exception& error);
};

// Creates the handler's carrier on the first call and makes its AppException
// the application's exception event (and the shell's error reporter) on every call.
void InstalaAppException();
// Installs the handler now and makes every read of the configuration folder
// install it again. main() calls it right after creating the application.
void installErrorTranslation();
// The carrier created by InstalaAppException (null before the first call).
TfrmAppException* appExceptionForm();

// Shows the Portuguese text of an engine error code; true when a box was
// shown, false (nothing shown) for a code without a text of its own.
bool TrataErroInterbase(const fb::FbError& error);

} // namespace qolt

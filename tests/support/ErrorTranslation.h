#pragma once
// The program's own error translation, installed as main() installs it, for as
// long as the guard lives. The translation is program-wide: the application's
// exception event, the shell's error reporter, the hook that every read of the
// configuration folder runs to install it again, and its carrier form. A test
// that leaves any of them behind changes what every later test of its process
// is shown (an error told in the translation's words, or not at all once the
// carrier is gone), so the guard takes all of them away again: the default
// handling, which shows an error's own text, is back when it goes.
#include "app/AppConfig.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "platform/system/AppLifecycle.h"

#include <QPointer>

namespace qolt::test {

class ErrorTranslationInstalled {
public:
    ErrorTranslationInstalled()
    {
        const bool hadCarrier = appExceptionForm() != nullptr;
        installErrorTranslation();
        if (!hadCarrier)
            m_carrier = appExceptionForm();
    }
    ~ErrorTranslationInstalled()
    {
        app::setInstalaAppExceptionHook({});
        setApplicationExceptionHandler({});
        app::setErrorReporter({});
        // A carrier the guard made goes with it; the next installation makes its own.
        delete m_carrier.data();
    }
    ErrorTranslationInstalled(const ErrorTranslationInstalled&) = delete;
    ErrorTranslationInstalled& operator=(const ErrorTranslationInstalled&) = delete;

private:
    QPointer<TfrmAppException> m_carrier;
};

} // namespace qolt::test

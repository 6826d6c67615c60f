#pragma once
// The program's error translation as a test installs it (installErrorTranslation,
// as main() does, or InstalaAppException, as a read of the configuration does)
// and takes it away again: the handler of uncaught errors, the shell's error
// reporter, the hook that installs them again and their carrier window.
#include "app/AppConfig.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "platform/system/AppLifecycle.h"

namespace qolt::test {

inline void removeErrorTranslation()
{
    app::setInstalaAppExceptionHook({});
    setApplicationExceptionHandler({});
    app::setErrorReporter({});
    delete appExceptionForm();
}

// Takes the translation away at the end of its scope, however it was installed.
class ErrorTranslationRemoved {
public:
    ErrorTranslationRemoved() = default;
    ~ErrorTranslationRemoved() { removeErrorTranslation(); }
    ErrorTranslationRemoved(const ErrorTranslationRemoved&) = delete;
    ErrorTranslationRemoved& operator=(const ErrorTranslationRemoved&) = delete;
};

// The translation as main() installs it, for the scope's life.
class ErrorTranslationInstalled : public ErrorTranslationRemoved {
public:
    ErrorTranslationInstalled() { installErrorTranslation(); }
};

} // namespace qolt::test

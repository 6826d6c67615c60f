#include "app/errors/AppException.h"

#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/errors/ErrorTexts.h"
#include "app/errors/QoltApplication.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbError.h"

#include <QCoreApplication>
#include <QFont>
#include <QPointer>

namespace qolt {

namespace {
QPointer<TfrmAppException> g_form;
}

TfrmAppException::TfrmAppException(QObject* owner)
    : TForm(nullptr)
{
    setObjectName(QStringLiteral("frmAppException"));
    setWindowTitle(QStringLiteral("frmAppException"));
    resize(234, 160);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // Owned by the application: freed when its event loop ends (a widget may
    // not outlive the application object, so not at the object's destruction).
    if (auto* app = qobject_cast<QCoreApplication*>(owner))
        connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

std::optional<MessageRequest> TfrmAppException::messageFor(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const fb::DatabaseFileError*>(&error)) {
        // Already told in Portuguese, naming the file and what to do.
        MessageRequest box;
        box.caption = QStringLiteral("Atenção");
        box.text = e->message();
        box.icon = DialogIcon::Error;
        box.buttons = Ok;
        return box;
    }
    if (const auto* e = dynamic_cast<const fb::FbError*>(&error)) {
        // The engine's code decides first; an error whose code has no text of
        // its own (unknown table or column, a required column, ...) is read by
        // its message like any other error, so no engine error goes unreported.
        if (auto box = errors::interbaseMessage(e->gdsCode(), e->message()))
            return box;
        return errors::otherErrorMessage(e->message());
    }
    if (const auto* e = dynamic_cast<const DatabaseError*>(&error))
        return errors::dataAccessMessage(e->message());
    if (const auto* e = dynamic_cast<const ConvertError*>(&error))
        return errors::conversionMessage(e->message());
    return errors::otherErrorMessage(QString::fromUtf8(error.what()));
}

std::optional<MessageRequest> TfrmAppException::messageFor(std::exception_ptr error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return messageFor(e);
    } catch (...) {
        return errors::otherErrorMessage(QString());
    }
}

void TfrmAppException::AppException(QObject*, std::exception_ptr error)
{
    if (auto box = messageFor(error))
        DialogService::instance().message(*box);
}

void TfrmAppException::AppException(QObject*, const std::exception& error)
{
    if (auto box = messageFor(error))
        DialogService::instance().message(*box);
}

void InstalaAppException()
{
    if (!g_form)
        g_form = new TfrmAppException(QCoreApplication::instance());
    QPointer<TfrmAppException> form = g_form;
    setApplicationExceptionHandler([form](QObject* sender, std::exception_ptr error) {
        if (form)
            form->AppException(sender, error);
    });
    // Errors that the shell's own steps catch are reported the same way.
    app::setErrorReporter([form](const std::exception& error) {
        if (form)
            form->AppException(nullptr, error);
    });
}

void installErrorTranslation()
{
    app::setInstalaAppExceptionHook(&InstalaAppException);
    InstalaAppException();
}

TfrmAppException* appExceptionForm()
{
    return g_form;
}

bool TrataErroInterbase(const fb::FbError& error)
{
    const auto box = errors::interbaseMessage(error.gdsCode(), error.message());
    if (!box)
        return false;
    DialogService::instance().message(*box);
    return true;
}

} // namespace qolt

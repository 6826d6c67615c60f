#include "registers/RegisterServices.h"

#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbError.h"
#include "platform/ini/IniFile.h"

#include <stdexcept>

namespace qolt::registers {

namespace {

QString exceptionText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const DataLayerError*>(&e))
        return d->message();
    if (auto* f = dynamic_cast<const fb::FbError*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}

} // namespace

RegisterServices& RegisterServices::current()
{
    static RegisterServices services;
    return services;
}

void RegisterServices::reset()
{
    current() = RegisterServices{};
}

fb::Connection& RegisterServices::conexaoOrThrow() const
{
    if (!conexao)
        throw std::logic_error("No database connection was provided to the registers");
    return conexao();
}

QString RegisterServices::tablesFolderOrEmpty() const
{
    return tablesFolder ? tablesFolder() : QString();
}

QString RegisterServices::configFolderOrEmpty() const
{
    return configFolder ? configFolder() : QString();
}

void RegisterServices::explainRejectedRow(const QString& message) const
{
    if (trataErroBanco)
        trataErroBanco(message);
    else
        DialogService::instance().inform(QStringLiteral("Erro"), message, DialogIcon::Error);
}

void RegisterServices::report(const std::exception& error) const
{
    if (reportException)
        reportException(error);
    else
        DialogService::instance().inform(QStringLiteral("Erro"), exceptionText(error), DialogIcon::Error);
}

bool guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        RegisterServices::current().report(e);
    }
    return false;
}

QString layoutFolder(const QString& configFolder)
{
    QString folder = QString::fromLatin1(kDefaultLayoutFolder);
    if (!configFolder.isEmpty()) {
        const IniFile ini(configFolder + QStringLiteral("QOLT.INI"));
        const QString v = ini.readString(QStringLiteral("QOLT"), QString::fromLatin1(kLayoutFolderKey)).trimmed();
        if (!v.isEmpty())
            folder = v;
    }
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    return folder;
}

} // namespace qolt::registers

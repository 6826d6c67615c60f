#include "registers/CourtCodeList.h"

#include <QDir>

#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"

namespace qolt::registers {

void loadCourtCodeList(ClientDataSet& cds, const QString& tablesFolder, const QString& fileName)
{
    cds.close();
    cds.loadFromFile(LocalPath::resolve(tablesFolder + fileName));
    if (!cds.isActive())
        cds.open();
}

QString updateAuxiliaryTablesMessage(const QString& updaterProgram)
{
    return QStringLiteral("Atualizar antes  \"QOLT - Auxiliares(Tabdef)\" - ") + updaterProgram;
}

bool openLayoutDocument(const QString& folder, const QString& document)
{
    const QString path = folder + document;
    DialogService& dialogs = DialogService::instance();
    // The place as this machine has it (the default folder is written the
    // Windows way, "C:\KARU 2016\Layout\").
    const QString local = LocalPath::resolve(path);
    if (!LocalPath::fileExists(path)) {
        dialogs.showMessage(
            QStringLiteral(" Não foi possivel encontrar o arquivo em %1 ! ").arg(QDir::toNativeSeparators(local)));
        return false;
    }
    if (dialogs.openDocument(local))
        return true;
    // There, but no program of the desktop took it.
    dialogs.tellNotOpened(QStringLiteral("o arquivo"), local);
    return false;
}

} // namespace qolt::registers

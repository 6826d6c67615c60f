#pragma once
#include "platform/dialogs/DialogService.h"

namespace qolt {

// Message boxes and file dialogs of the desktop.
class WidgetDialogService : public DialogService {
public:
    DialogButton message(const MessageRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    QString chooseOpenFile(const QString& title, const QString& startFolder, const QString& filter) override;
    bool openDocument(const QString& localPath) override;
};

} // namespace qolt

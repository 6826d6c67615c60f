/*
 * The desktop form of DialogService: boxes and file choosers are parented to the active window,
 * and documents are opened through the desktop launcher with its default ten-second patience.
 */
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
    void startOpeningDocument(const QString& localPath, QObject* context,
                              std::function<void(bool opened)> done) override;
};

} // namespace qolt

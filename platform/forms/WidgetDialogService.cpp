#include "platform/forms/WidgetDialogService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace qolt {

namespace {

// Notes that the window it watches received a close event.
class WindowCloseWatch : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

DialogButton WidgetDialogService::message(const MessageRequest& r)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.icon) {
    case DialogIcon::Information: box.setIcon(QMessageBox::Information); break;
    case DialogIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case DialogIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case DialogIcon::Question: box.setIcon(QMessageBox::Question); break;
    case DialogIcon::None: break;
    }
    struct Map { DialogButton ours; QMessageBox::StandardButton qt; const char* label; };
    const Map map[] = {{Ok, QMessageBox::Ok, "OK"}, {Yes, QMessageBox::Yes, "&Sim"}, {No, QMessageBox::No, "&Não"},
                       {Cancel, QMessageBox::Cancel, "Cancelar"}, {Abort, QMessageBox::Abort, "&Anular"},
                       {Retry, QMessageBox::Retry, "&Repetir"}, {Ignore, QMessageBox::Ignore, "&Ignorar"}};
    const DialogButton def = r.defaultButton == NoButton ? firstButton(r.buttons) : r.defaultButton;
    for (const Map& m : map) {
        if (r.buttons & m.ours) {
            QPushButton* b = box.addButton(m.qt);
            b->setText(r.buttonTexts.value(m.ours, QString::fromUtf8(m.label)));
            if (m.ours == def)
                box.setDefaultButton(b);
        }
    }
    // A close of the window (its close button or a close from elsewhere)
    // reaches the box as a close event, a pressed button does not.
    WindowCloseWatch closed;
    box.installEventFilter(&closed);
    box.exec();
    if (closed.seen && r.closingChoosesNothing)
        return NoButton;
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Map& m : map)
        if (m.qt == pressed)
            return m.ours;
    return (r.buttons & Cancel) ? Cancel : ((r.buttons & No) ? No : Ok);
}

QString WidgetDialogService::chooseFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startFolder);
}

QString WidgetDialogService::chooseOpenFile(const QString& title, const QString& startFolder, const QString& filter)
{
    // Qt's own dialog: its name filters ignore case (the desktop's native dialogs
    // may not), so "KARU2016.DB" is listed under "*.db" everywhere.
    QFileDialog dialog(QApplication::activeWindow(), title, startFolder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool WidgetDialogService::openDocument(const QString& localPath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(localPath));
}

} // namespace qolt

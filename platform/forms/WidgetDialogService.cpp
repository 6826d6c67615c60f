#include "platform/forms/WidgetDialogService.h"

#include "platform/forms/DesktopLauncher.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <utility>

namespace qolt {

namespace {

// Notes whether a button of the box it watches was pressed. For a choice
// whose close chooses nothing it also takes Escape from the box: the box
// would press its escape button ("Não"), a choice of its own; here Escape
// closes the box as its close button does.
class ChoiceWatch : public QObject {
public:
    ChoiceWatch(QMessageBox& box, bool escapeChoosesNothing) : m_box(box), m_escape(escapeChoosesNothing)
    {
        QObject::connect(&box, &QMessageBox::buttonClicked, this, [this] { pressed = true; });
        box.installEventFilter(this);
    }
    bool pressed = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_escape && watched == &m_box && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            m_box.reject();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox& m_box;
    bool m_escape;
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
    // Only a pressed button is a choice. The window's close button, Escape
    // (on a choice) and a close from elsewhere (the box rejected when the
    // program is asked to end) press none: they get the closing answer.
    ChoiceWatch watch(box, r.closingChoosesNothing);
    box.exec();
    if (!watch.pressed)
        return closingAnswer(r);
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Map& m : map)
        if (m.qt == pressed)
            return m.ours;
    return closingAnswer(r);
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
    return openWithDesktop(localPath);
}

void WidgetDialogService::startOpeningDocument(const QString& localPath, QObject* context,
                                               std::function<void(bool opened)> done)
{
    startOpeningWithDesktop(localPath, context, std::move(done));
}

} // namespace qolt

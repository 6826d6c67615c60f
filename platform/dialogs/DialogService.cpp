#include "platform/dialogs/DialogService.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace qolt {

namespace {

DialogService* g_installed = nullptr;

DialogButton firstButton(int buttons)
{
    for (int b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore})
        if (buttons & b)
            return static_cast<DialogButton>(b);
    return Ok;
}

} // namespace

void DialogService::inform(const QString& caption, const QString& text, DialogIcon icon)
{
    message({caption, text, icon, Ok, Ok});
}

void DialogService::showMessage(const QString& text)
{
    message({QApplication::applicationName(), text, DialogIcon::None, Ok, Ok});
}

bool DialogService::askYesNo(const QString& caption, const QString& text, DialogIcon icon, DialogButton defaultButton)
{
    return message({caption, text, icon, Yes | No, defaultButton}) == Yes;
}

DialogService& DialogService::instance()
{
    static WidgetDialogService widgets;
    return g_installed ? *g_installed : widgets;
}

void DialogService::setInstance(DialogService* service)
{
    g_installed = service;
}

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
            b->setText(QString::fromUtf8(m.label));
            if (m.ours == def)
                box.setDefaultButton(b);
        }
    }
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Map& m : map)
        if (m.qt == pressed)
            return m.ours;
    return (r.buttons & Cancel) ? Cancel : ((r.buttons & No) ? No : Ok);
}

bool fileMatchesFilter(const QString& path, const QString& filter)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    QStringList patterns;
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    for (const QString& one : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = inParentheses.match(one);
        patterns += (m.hasMatch() ? m.captured(1) : one).split(QRegularExpression(QStringLiteral("[\\s;]+")),
                                                              Qt::SkipEmptyParts);
    }
    if (patterns.isEmpty())
        return true;
    for (const QString& p : patterns)
        if (QRegularExpression::fromWildcard(p, Qt::CaseInsensitive).match(name).hasMatch())
            return true;
    return false;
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

ScriptedDialogService::ScriptedDialogService()
{
    setInstance(this);
}

ScriptedDialogService::~ScriptedDialogService()
{
    if (g_installed == this)
        setInstance(nullptr);
}

DialogButton ScriptedDialogService::message(const MessageRequest& request)
{
    DialogButton answer = request.defaultButton == NoButton ? firstButton(request.buttons) : request.defaultButton;
    if (!m_answers.isEmpty())
        answer = m_answers.takeFirst();
    m_shown.append({request, answer});
    return answer;
}

QString ScriptedDialogService::chooseFolder(const QString&, const QString&)
{
    return m_folders.isEmpty() ? QString() : m_folders.takeFirst();
}

QString ScriptedDialogService::chooseOpenFile(const QString&, const QString&, const QString& filter)
{
    m_lastFilter = filter;
    if (m_files.isEmpty())
        return QString();
    const QString file = m_files.takeFirst();
    return fileMatchesFilter(file, filter) ? file : QString();
}

bool ScriptedDialogService::openDocument(const QString& localPath)
{
    m_opened << localPath;
    return !m_openFails;
}

QStringList ScriptedDialogService::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.request.text;
    return out;
}

} // namespace qolt

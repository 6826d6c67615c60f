#include "platform/dialogs/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>
#include <QRegularExpression>

#include <algorithm>

namespace qolt {

namespace {

DialogService* g_installed = nullptr;
DialogService* g_default = nullptr;

// Without a desktop (a program or a test run under a core application): each
// message goes to the log and gets its default button; no folder or file is
// chosen and no document opened.
class HeadlessDialogService : public DialogService {
public:
    DialogButton message(const MessageRequest& r) override
    {
        qWarning("%s: %s", qPrintable(r.caption), qPrintable(r.text));
        return r.defaultButton == NoButton ? firstButton(r.buttons) : r.defaultButton;
    }
    QString chooseFolder(const QString&, const QString&) override { return QString(); }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return QString(); }
    bool openDocument(const QString&) override { return false; }
};

} // namespace

DialogButton firstButton(int buttons)
{
    for (int b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore})
        if (buttons & b)
            return static_cast<DialogButton>(b);
    return Ok;
}

DialogButton closingAnswer(const MessageRequest& request)
{
    if (request.closingChoosesNothing)
        return NoButton;
    for (DialogButton b : {Cancel, No, Ok})
        if (request.buttons & b)
            return b;
    return firstButton(request.buttons);
}

void DialogService::startOpeningDocument(const QString& localPath, QObject*, std::function<void(bool opened)> done)
{
    done(openDocument(localPath));
}

void DialogService::inform(const QString& caption, const QString& text, DialogIcon icon)
{
    message({caption, text, icon, Ok, Ok});
}

void DialogService::showMessage(const QString& text)
{
    message({QCoreApplication::applicationName(), text, DialogIcon::None, Ok, Ok});
}

bool DialogService::askYesNo(const QString& caption, const QString& text, DialogIcon icon, DialogButton defaultButton)
{
    return message({caption, text, icon, Yes | No, defaultButton}) == Yes;
}

void DialogService::tellNotOpened(const QString& document, const QString& localPath)
{
    inform(QStringLiteral("Erro"),
           QStringLiteral("Não foi possível abrir %1. Ele está em:\n%2").arg(document, QDir::toNativeSeparators(localPath)),
           DialogIcon::Warning);
}

DialogService& DialogService::instance()
{
    static HeadlessDialogService headless;
    if (g_installed)
        return *g_installed;
    return g_default ? *g_default : headless;
}

void DialogService::setDefault(DialogService* service)
{
    g_default = service;
}

void DialogService::setInstance(DialogService* service)
{
    g_installed = service;
}

DialogService* DialogService::installed()
{
    return g_installed;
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

/*
 * Reduces an error text in a fixed order: one line, then cut at the first SQL keyword, then words
 * filtered against the login, then length-capped.
 */
#include "analytics/ExceptionDescription.h"

#include <QRegularExpression>
#include <QStringList>

namespace qolt::analytics {

namespace {

constexpr int kMaxLength = 100;

QString loginName()
{
    // USERNAME comes first; USER is used when USERNAME is empty or unset.
    QString name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.trimmed();
}

bool revealing(const QString& word, const QString& login)
{
    static const QRegularExpression drive(QStringLiteral("^[\"'(]?[A-Za-z]:"));
    if (word.contains('/') || word.contains('\\') || word.contains('@') || drive.match(word).hasMatch())
        return true;
    // A one-character login is ignored, otherwise every word holding that letter would be dropped.
    return login.size() > 1 && word.contains(login, Qt::CaseInsensitive);
}

} // namespace

QString safeExceptionDescription(const QString& description)
{
    QString text = description;
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (lineEnd >= 0)
        text.truncate(lineEnd);
    static const QRegularExpression sql(
        QStringLiteral("\\b(select|insert|update|delete|merge|execute|from|where|into|values|"
                       "alter|create|drop|grant)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sql.match(text);
    // Only whole words match, in any case: 'Error from server' is cut to 'Error ', while 'fromage'
    // stays.
    if (m.hasMatch())
        text.truncate(m.capturedStart());
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = ' ';

    const QString login = loginName();
    QStringList kept;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        if (!revealing(word, login))
            kept << word;
    // The cap applies after joining, so the cut can fall mid-word; trimmed() then removes a blank
    // left at the end.
    return kept.join(' ').left(kMaxLength).trimmed();
}

} // namespace qolt::analytics

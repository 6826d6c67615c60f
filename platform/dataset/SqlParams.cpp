#include "platform/dataset/SqlParams.h"
#include "platform/dataset/DataErrors.h"

namespace qolt {

namespace {
bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Calls `visit(i)` for every character outside quotes and comments; returns
// the index to continue from (visit may consume more characters).
template <typename Visit>
void scanSql(const QString& s, Visit visit)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            visit(i, j + 1, true);
            i = std::min(j + 1, n);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            int j = int(s.indexOf(QLatin1Char('\n'), i));
            j = j < 0 ? n : j;
            visit(i, j, true);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int j = int(s.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            visit(i, j, true);
            i = j;
            continue;
        }
        i = visit(i, i + 1, false);
    }
}
} // namespace

bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || !identStart(name[0]) || name[0].unicode() > 127)
        return false;
    for (QChar c : name)
        if (c.unicode() > 127 || !identPart(c))
            return false;
    return true;
}

BoundStatement bindParameters(const QString& sql, const QHash<QString, QVariant>& named,
                              const QVariantList& positional)
{
    BoundStatement out;
    int nextPositional = 0;
    const int n = int(sql.size());
    scanSql(sql, [&](int from, int to, bool quoted) -> int {
        if (quoted) {
            out.sql += sql.mid(from, to - from);
            return to;
        }
        const QChar c = sql[from];
        if (c == QLatin1Char('?')) {
            if (nextPositional >= positional.size())
                raiseDatabaseError(dberr::ParamCount);
            out.params.append(positional[nextPositional++]);
            out.sql += QLatin1Char('?');
            return to;
        }
        if (c == QLatin1Char(':') && from + 1 < n && identStart(sql[from + 1])
            && (from == 0 || sql[from - 1] != QLatin1Char(':'))) {
            int j = from + 1;
            while (j < n && identPart(sql[j]))
                ++j;
            const QString name = sql.mid(from + 1, j - from - 1);
            const auto it = named.constFind(name.toUpper());
            if (it == named.constEnd())
                raiseDatabaseError(dberr::ParamNotFound, name);
            out.params.append(it.value());
            out.sql += QLatin1Char('?');
            return j;
        }
        out.sql += c;
        return to;
    });
    return out;
}

QString firstTableAfterFrom(const QString& sql)
{
    // Blank out quoted text and comments, then look for FROM at depth 0.
    QString plain(sql.size(), QLatin1Char(' '));
    scanSql(sql, [&](int from, int to, bool quoted) -> int {
        if (!quoted)
            plain[from] = sql[from];
        else if (sql[from] == QLatin1Char('"'))
            for (int k = from; k < to && k < sql.size(); ++k)
                plain[k] = sql[k];
        return to;
    });
    int depth = 0;
    const int n = int(plain.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = plain[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('f') || c == QLatin1Char('F'))
                 && plain.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0
                 && (i == 0 || !identPart(plain[i - 1])) && (i + 4 >= n || !identPart(plain[i + 4]))) {
            int j = i + 4;
            while (j < n && plain[j].isSpace())
                ++j;
            if (j < n && plain[j] == QLatin1Char('"')) {
                const int k = int(plain.indexOf(QLatin1Char('"'), j + 1));
                return k < 0 ? QString() : plain.mid(j + 1, k - j - 1);
            }
            int k = j;
            while (k < n && identPart(plain[k]))
                ++k;
            return plain.mid(j, k - j);
        }
    }
    return {};
}

} // namespace qolt

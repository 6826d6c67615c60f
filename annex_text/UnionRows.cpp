#include "annex_text/UnionRows.h"

#include "platform/text/Cp1252.h"

#include <algorithm>

namespace qolt {

QString SqlText::significant(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

SqlText SqlText::of(const QVariant& value)
{
    if (value.isNull())
        return {};
    return {false, value.toString()};
}

int SqlText::compare(const SqlText& a, const SqlText& b)
{
    if (a.isNull || b.isNull)
        return int(b.isNull) - int(a.isNull);
    // By the bytes the database holds, blanks after the shorter text.
    const auto byteAt = [](const QString& s, qsizetype i) {
        if (i >= s.size())
            return int(' ');
        const int b = cp1252::storedByte(s.at(i).unicode());
        return b < 0 ? int('?') : b;
    };
    const qsizetype n = std::max(a.text.size(), b.text.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int cx = byteAt(a.text, i);
        const int cy = byteAt(b.text, i);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return 0;
}

QString UnionRows::identity(const Row& row)
{
    QString id;
    for (const SqlText& v : row) {
        if (v.isNull) {
            id += QLatin1String("N;");
            continue;
        }
        const QString s = SqlText::significant(v.text);
        id += QString::number(s.size()) + QLatin1Char(':') + s;
    }
    return id;
}

void UnionRows::add(const Row& row)
{
    if (!m_seen.contains(identity(row))) {
        m_seen.insert(identity(row));
        m_rows.append(row);
    }
}

QList<UnionRows::Row> UnionRows::ordered() const
{
    QList<int> columns = m_orderBy;
    const qsizetype width = m_rows.isEmpty() ? 0 : m_rows.first().size();
    for (int i = 0; i < width; ++i)
        if (!columns.contains(i))
            columns.append(i);
    QList<Row> rows = m_rows;
    std::stable_sort(rows.begin(), rows.end(), [&columns](const Row& a, const Row& b) {
        for (int i : columns) {
            const int c = SqlText::compare(a.value(i), b.value(i));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return rows;
}

} // namespace qolt

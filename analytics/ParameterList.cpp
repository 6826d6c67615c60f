/*
 * Keeps the parameters as "name=value" lines and finds a name by a case-insensitive linear search
 * on the text before the first '='.
 */
#include "analytics/ParameterList.h"

namespace qolt::analytics {

qsizetype ParameterList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        const qsizetype eq = line.indexOf('=');
        // A line without '=' gives eq -1, and left(-1) is the whole line.
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ParameterList::set(const QString& name, const QString& value)
{
    const qsizetype at = indexOf(name);
    if (value.isEmpty()) {
        if (at >= 0)
            m_lines.removeAt(at);
        return;
    }
    const QString line = name + '=' + value;
    if (at >= 0)
        m_lines[at] = line;
    else
        m_lines << line;
}

QString ParameterList::value(const QString& name) const
{
    const qsizetype at = indexOf(name);
    // Only the first '=' splits, so "a=b=c" gives the value "b=c".
    return at < 0 ? QString() : m_lines[at].mid(m_lines[at].indexOf('=') + 1);
}

} // namespace qolt::analytics

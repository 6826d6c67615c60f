/*
 * Percent-encodes hit addresses. BuildURL adds the parameter lines as a query and passes the whole
 * string to encodeAddress. encodeAddress splits it into scheme, authority, path, document and
 * query, then rebuilds it through escaped(). escaped keeps printable ASCII outside its special set
 * and writes everything else as %XX, one per UTF-8 byte.
 */
#include "analytics/AnalyticsUrl.h"

namespace qolt::analytics {

namespace {

// `keepPlus`: the query leaves "+" as it is.
QString escaped(const QString& text, bool keepPlus)
{
    static const QString special = QStringLiteral("*<>#%\"{}|\\^[]`+");
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only 0x21..0x7E can pass, so the blank, control characters and non-ASCII always get
        // encoded; with keepPlus, '+' is the one special character let through.
        const bool plainAscii = c.unicode() > 0x20 && c.unicode() < 0x7F
            && (!special.contains(c) || (keepPlus && c == '+'));
        if (plainAscii) {
            out += c;
            continue;
        }
        // A surrogate pair is one character: its UTF-8 form has four bytes.
        const qsizetype len = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        for (const char b : bytes)
            out += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
        // Skips the low surrogate that was just encoded together with its high one.
        i += len - 1;
    }
    return out;
}

QString defaultPort(const QString& scheme)
{
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("80");
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("443");
    return QString();
}

} // namespace

QString BuildURL(const QString& url, const ParameterList& params)
{
    QString address = url;
    if (!params.isEmpty())
        address += '?' + params.lines().join('&');
    return encodeAddress(address);
}

QString encodeAddress(const QString& address)
{
    QString rest = address;
    QString scheme;
    const qsizetype schemeEnd = rest.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        scheme = rest.left(schemeEnd);
        rest = rest.mid(schemeEnd + 3);
    }

    QString query;
    const qsizetype queryStart = rest.indexOf('?');
    if (queryStart >= 0) {
        query = rest.mid(queryStart + 1);
        rest.truncate(queryStart);
        const qsizetype fragment = query.indexOf('#');
        if (fragment >= 0)
            query.truncate(fragment);
    }

    QString host;
    QString port;
    // Host and port are split off only when a scheme was found; without '://' the whole remainder
    // is treated as path and document.
    if (schemeEnd >= 0) {
        const qsizetype slash = rest.indexOf('/');
        const QString authority = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash);
        const qsizetype colon = authority.lastIndexOf(':');
        host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0)
            port = authority.mid(colon + 1);
    }
    const qsizetype lastSlash = rest.lastIndexOf('/');
    // With no slash, lastSlash is -1, so the path is empty and the document is the whole
    // remainder.
    const QString path = rest.left(lastSlash + 1);
    const QString document = rest.mid(lastSlash + 1);

    QString out;
    if (schemeEnd >= 0)
        out = scheme + QLatin1String("://") + host;
    if (!port.isEmpty() && port != defaultPort(scheme))
        out += ':' + port;
    out += escaped(path, false) + escaped(document, false);
    const QString encodedQuery = escaped(query, true);
    if (!encodedQuery.isEmpty())
        out += '?' + encodedQuery;
    return out;
}

} // namespace qolt::analytics

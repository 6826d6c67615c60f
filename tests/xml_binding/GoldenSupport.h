#pragma once
// Golden documents of the annual-accounts binding: a document filled through the
// typed interface is compared with an expected file written from the schema's
// element tables.
#include "platform/xml/XmlBinding.h"
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.h"

#include <QFile>
#include <QString>

namespace golden {

inline QString expected(const char* name)
{
    QFile f(QStringLiteral(QOLT_TEST_DATA_DIR "/xml_binding/golden/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + QLatin1String(name);
    return QString::fromUtf8(f.readAll());
}

// A new annual-accounts document as the generators make it.
struct Document
{
    Document()
    {
        doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);
        doc.SetEncoding(QStringLiteral("ISO-8859-1"));
        remessa = doc.GetDocBinding<XSD_VodadoAnuais::TXMLRemessa>(QStringLiteral("remessa"));
    }
    qolt::xml::TXMLDocument doc;
    XSD_VodadoAnuais::IXMLRemessa remessa;
};

// Values that differ from one leaf to the next: "1,01", "2,02", ...
struct Counter
{
    int n = 0;
    QString operator()() { ++n; return QStringLiteral("%1,%2").arg(n).arg(n % 100, 2, 10, QLatin1Char('0')); }
};

} // namespace golden

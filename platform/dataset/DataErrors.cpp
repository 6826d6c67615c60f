/*
 * Fills the layer's message templates with their arguments and throws them as DatabaseError or
 * ConvertError; strToInt turns a failed integer parse into such a ConvertError.
 */
#include "platform/dataset/DataErrors.h"

namespace qolt {

namespace {
QString fill(const char* text, const QString& a1, const QString& a2)
{
    QString s = QString::fromUtf8(text);
    // Texts with "%2" take both arguments and texts with only "%1" take the first; a text with no
    // marker is returned as it is.
    if (s.contains(QLatin1String("%2")))
        return s.arg(a1, a2);
    if (s.contains(QLatin1String("%1")))
        return s.arg(a1);
    return s;
}
} // namespace

void raiseDatabaseError(const char* text, const QString& a1, const QString& a2)
{
    throw DatabaseError(fill(text, a1, a2));
}

void raiseDatabaseError(const QString& dataSetName, const char* text, const QString& a1, const QString& a2)
{
    const QString m = fill(text, a1, a2);
    // With name "cdsX", "Record not found" becomes "cdsX: Record not found".
    throw DatabaseError(dataSetName.isEmpty() ? m : dataSetName + QLatin1String(": ") + m);
}

void raiseConvertError(const char* text, const QString& a1)
{
    throw ConvertError(fill(text, a1, {}));
}

int strToInt(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        raiseConvertError(dberr::NotInteger, text);
    return v;
}

} // namespace qolt

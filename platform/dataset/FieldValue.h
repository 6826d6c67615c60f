#pragma once
#include "platform/dataset/ClientDataSet.h"

// Conversions between QVariant values and the kinds of dataset fields, shared
// by the dataset, its datapacket format and its resolver.
namespace qolt::fieldvalue {

// The value in the field's kind (see sql::FieldKind); invalid QVariant for NULL.
// Throws DatabaseError naming the field when a text or number does not fit.
QVariant toKind(const FieldDef& def, const QVariant& v);

// Exact decimal of a double through its shortest round-trip text (1234.56 -> "1234.56").
Decimal decimalFromDouble(double d);
// Text with '.' as decimal point, no exponent, shortest round-trip digits.
QString doubleToText(double d);
// Parses "1234.56" or "1234,56" (and exponents); false when it is not a number.
bool parseDouble(const QString& text, double* out);
// Accepts dd/MM/yyyy, dd.MM.yyyy, yyyy-MM-dd and yyyyMMdd.
QDate parseDate(const QString& text);
// Date parts as parseDate, then an optional time "hh:mm[:ss[.zzz]]" after a blank or 'T'.
QDateTime parseDateTime(const QString& text);
QTime parseTime(const QString& text);
// "True"/"False" and the usual one-letter and Portuguese forms; false when unknown.
bool parseBool(const QString& text, bool* out);

// The readers of Field (NULL gives the type's empty value). Throw ConvertError
// for a text that is not a number or date, DatabaseError for a kind that has
// no such reading.
QString asString(const FieldDef& def, const QVariant& v);
qint64 asInt64(const FieldDef& def, const QVariant& v);
Decimal asDecimal(const FieldDef& def, const QVariant& v);
double asDouble(const FieldDef& def, const QVariant& v);
QDateTime asDateTime(const FieldDef& def, const QVariant& v);
QTime asTime(const FieldDef& def, const QVariant& v);
bool asBool(const FieldDef& def, const QVariant& v);
QByteArray asBytes(const FieldDef& def, const QVariant& v);

// Order of two values of one kind; NULL first. Texts compare by code unit,
// case-sensitively unless asked otherwise.
int compare(sql::FieldKind kind, const QVariant& a, const QVariant& b, bool caseInsensitive = false);
bool sameValue(sql::FieldKind kind, const QVariant& a, const QVariant& b);

} // namespace qolt::fieldvalue

#pragma once
#include "platform/sql/SqlBackend.h"

#include <QString>
#include <QVariant>

namespace qolt::courtdb {

// Kind of a court database column as its declared type gives it.
struct ColumnType {
    qolt::sql::FieldKind kind = qolt::sql::FieldKind::String;
    int size = 0;       // characters of a String
    int precision = 0;  // Decimal
    int scale = 0;      // Decimal
    bool declared = false; // false: no declared type (an expression)
};

// Reads a SQLite declared type: "INTEGER", "VARCHAR(50)", "TEXT", "BOOLEAN",
// "DECIMAL_TEXT(19,4)", "DATE" ... An empty text gives declared = false.
// The names Access uses (COUNTER, CURRENCY, MEMO, YESNO, DOUBLE ...) are known too.
ColumnType parseDeclaredType(const QString& declared);

// Turns a value as the driver returned it into the value of the column's kind
// (see qolt::sql::FieldKind). An invalid QVariant stays invalid (NULL). *ok is
// false when the stored value cannot be read as that kind (text in an amount
// column that is no number, for instance).
QVariant storedToValue(const ColumnType& type, const QVariant& stored, bool* ok);

} // namespace qolt::courtdb

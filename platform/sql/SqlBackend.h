#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace qolt::sql {

// Kind of a column as a backend reports it and a client dataset keeps it.
// Values travel as QVariant: String/Memo -> QString, Integer -> int,
// LargeInt -> qint64, Decimal -> qolt::Decimal (exact), Float -> double,
// Date -> QDate, Time -> QTime, DateTime -> QDateTime, Boolean -> bool,
// Blob -> QByteArray. NULL is an invalid QVariant (never an empty text).
enum class FieldKind { String, Integer, LargeInt, Decimal, Float, Date, Time, DateTime, Boolean, Blob, Memo };

struct Column {
    QString name;          // as the backend names it (alias if any)
    FieldKind kind = FieldKind::String;
    int size = 0;          // characters for String, 0 otherwise
    int precision = 0;     // Decimal only
    int scale = 0;         // Decimal only
    bool nullable = true;
    QString table;         // source table when known (for the resolver)
};

// Forward-only result of a select.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QList<Column>& columns() const = 0;
    virtual bool next() = 0;                 // moves to the next row; false at the end
    virtual QVariant value(int column) const = 0;
};

// What a client dataset needs of a database: selects and statements with
// positional "?" parameters (bound, never pasted into the text) and one
// transaction at a time. Implemented over the Firebird layer and over the
// court database.
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<Cursor> select(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs a statement; returns the number of rows it affected.
    virtual qint64 execute(const QString& sql, const QVariantList& params = {}) = 0;
    virtual bool inTransaction() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

} // namespace qolt::sql

#pragma once
#include "court_db_export/CourtCodeList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qolt::courtdb {

class CourtDatabase;

// A value as the court database receives it. The court's program reads its
// database in CP1252: a text has every character it cannot read made a blank
// (a control character, the tab, CR, LF and NUL among them, DEL, and one the
// code page has no byte for, such as an undefined byte 0x81 read back as its C1
// control), as the annex files write it; a number, an amount, a date and NULL
// are kept as they are.
QVariant courtValue(const QVariant& value);

// What a value an export hands the CourtWriter is, which says how it is
// written and how it finds rows as a key. Every value says it: a bare QVariant
// is not taken.
//
// A value the program brings: from the municipality's data (the accounting
// database, the other modules' datapackets) or its own (the bimester of
// reference, a constant). Written made readable (courtValue); as a key, bound
// the same way, so that it finds the rows written with it.
struct Readable {
    QVariant value;
};
// A value of the court's own tables: a key or counter its database gave, a
// value read from one of its rows. Written and bound byte for byte, as the
// court's table holds it. (A field code of the court's lists is a CourtCode.)
struct AsHeld {
    QVariant value;
};

// A value bound to a "?" of a condition: readable or as held.
class Bound {
public:
    Bound(const Readable& v) : m_value(courtValue(v.value)) {}
    Bound(const AsHeld& v) : m_value(v.value) {}
    const QVariant& value() const { return m_value; }

private:
    QVariant m_value;
};

// A column and the value written into it, or that selects rows by it as a key.
// A CourtCode is written byte for byte; as a key it also selects the rows
// stored in its former forms.
class ColumnValue {
public:
    ColumnValue(const QString& column, const Bound& value) : m_column(column), m_value(value.value()) {}
    ColumnValue(const QString& column, const CourtCode& code)
        : m_column(column), m_value(code.code()), m_formerForms(code.formerForms())
    {
    }
    const QString& column() const { return m_column; }
    // What is bound: the value written, or the value the column is compared with.
    const QVariant& value() const { return m_value; }
    // A CourtCode's former forms; empty for any other value.
    const QStringList& formerForms() const { return m_formerForms; }

private:
    QString m_column;
    QVariant m_value;
    QStringList m_formerForms;
};

// The court database as an export writes rows into it, inside the frame's
// transaction (CourtExportFrame::replaceBimester and write): each value as
// its kind says (Readable, AsHeld, CourtCode). Table names, column names and
// conditions are the export's own constants; values are always bound.
class CourtWriter {
public:
    explicit CourtWriter(CourtDatabase& db) : m_db(db) {}

    // Adds one row to `table` with `values`.
    void insert(const QString& table, const QList<ColumnValue>& values);
    // The same, returning the key the database gave the row (its counter);
    // CourtDbError when it adds no row or gives no key.
    QVariant insertReturningId(const QString& table, const QList<ColumnValue>& values);
    // Sets `values` in the rows of `table` whose every key column equals its
    // value. A CourtCode key selects the rows that hold the code and those that
    // hold one of its former forms, and sets its column to the code as the
    // court holds it, so that the rows an earlier version stored are found
    // once and then by the code. Returns the number of rows changed.
    qint64 update(const QString& table, const QList<ColumnValue>& values, const QList<ColumnValue>& keys);
    // Deletes the rows of `table` whose every key column equals its value, a
    // CourtCode key as in update(). Returns the number of rows deleted.
    qint64 remove(const QString& table, const QList<ColumnValue>& keys);
    // Deletes the rows of `table` that `where` selects, its "?" bound to
    // `binds`: for a condition keys cannot say, such as a subquery.
    qint64 remove(const QString& table, const QString& where, const QList<Bound>& binds);

private:
    CourtDatabase& m_db;
};

} // namespace qolt::courtdb

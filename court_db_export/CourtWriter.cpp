#include "court_db_export/CourtWriter.h"

#include "court_db_export/CourtDatabase.h"
#include "platform/text/Cp1252.h"

#include <QMetaType>
#include <stdexcept>

namespace qolt::courtdb {

namespace {

// "a, b" and "?, ?" of the columns of `values`, and the values to bind.
struct Assignments {
    QStringList columns;
    QStringList marks;
    QVariantList values;
};

Assignments assignmentsOf(const QList<ColumnValue>& values)
{
    Assignments out;
    for (const ColumnValue& v : values) {
        out.columns << v.column();
        out.marks << QStringLiteral("?");
        out.values << v.value();
    }
    return out;
}

QString insertStatement(const QString& table, const Assignments& a)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, a.columns.join(QStringLiteral(", ")), a.marks.join(QStringLiteral(", ")));
}

// The condition that selects the rows whose every key column equals its
// value, a CourtCode's column also one of its former forms, and its binds.
struct Condition {
    QString text;
    QVariantList binds;
};

Condition conditionOf(const QList<ColumnValue>& keys)
{
    // Without a key the statement would change every row of the table.
    if (keys.isEmpty())
        throw std::invalid_argument("court database rows selected without a key");
    Condition out;
    QStringList parts;
    for (const ColumnValue& key : keys) {
        const QString equals = key.column() + QStringLiteral(" = ?");
        out.binds << key.value();
        if (key.formerForms().isEmpty()) {
            parts << equals;
            continue;
        }
        QStringList alternatives{equals};
        for (const QString& form : key.formerForms()) {
            alternatives << equals;
            out.binds << form;
        }
        parts << QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    out.text = parts.join(QStringLiteral(" AND "));
    return out;
}

} // namespace

QVariant courtValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    unsigned faults = cp1252::NoFault;
    const QString text = cp1252::printable(value.toString(), QLatin1Char(' '), &faults);
    return faults == cp1252::NoFault ? value : QVariant(text);
}

void CourtWriter::insert(const QString& table, const QList<ColumnValue>& values)
{
    const Assignments a = assignmentsOf(values);
    m_db.execute(insertStatement(table, a), a.values);
}

QVariant CourtWriter::insertReturningId(const QString& table, const QList<ColumnValue>& values)
{
    const Assignments a = assignmentsOf(values);
    return m_db.insertReturningId(insertStatement(table, a), a.values);
}

qint64 CourtWriter::update(const QString& table, const QList<ColumnValue>& values, const QList<ColumnValue>& keys)
{
    Assignments a = assignmentsOf(values);
    // A row found by a former form of its code takes the code as the court holds it.
    for (const ColumnValue& key : keys)
        if (!key.formerForms().isEmpty() && !a.columns.contains(key.column(), Qt::CaseInsensitive)) {
            a.columns << key.column();
            a.values << key.value();
        }
    QStringList sets;
    for (const QString& column : a.columns)
        sets << column + QStringLiteral(" = ?");
    const Condition where = conditionOf(keys);
    return m_db.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where.text),
        a.values + where.binds);
}

qint64 CourtWriter::remove(const QString& table, const QList<ColumnValue>& keys)
{
    const Condition where = conditionOf(keys);
    return m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.text), where.binds);
}

qint64 CourtWriter::remove(const QString& table, const QString& where, const QList<Bound>& binds)
{
    QVariantList values;
    for (const Bound& b : binds)
        values << b.value();
    return m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), values);
}

} // namespace qolt::courtdb

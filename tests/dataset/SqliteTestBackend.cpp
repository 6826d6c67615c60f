/*
 * Gives the dataset tests a sql::Backend on a real SQLite file, through a Qt connection that each
 * instance registers under its own UUID name. Every statement is prepared, its parameters are
 * bound by position, and its text is appended to statements. select copies the whole result into a
 * MemoryCursor, so the QSqlQuery is gone before the caller reads any row. begin, commit and
 * rollback keep one m_inTx flag; m_afterCommit actions run after a successful commit and are
 * dropped on rollback.
 */
#include "SqliteTestBackend.h"
#include "platform/money/Decimal.h"
#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace qolt;

namespace {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decimal and QDate values go to the driver as text: a Decimal through its toString, a date in ISO
// form such as 2016-12-31. Any other value is bound unchanged.
QVariant bindable(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

// pos starts at -1 so that the first next() lands on row 0. value() may only be called after
// next() returned true; a column past the row's end yields an invalid QVariant.
class MemoryCursor : public sql::Cursor {
public:
    QList<sql::Column> cols;
    QList<QVariantList> rows;
    int pos = -1;
    const QList<sql::Column>& columns() const override { return cols; }
    bool next() override { return ++pos < rows.size(); }
    QVariant value(int column) const override { return rows.at(pos).value(column); }
};

// A failure in prepare or exec throws Error carrying the driver's message, so a bad statement
// stops the test instead of giving an empty result.
void prepare(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    if (!q.prepare(sql))
        throw Error(q.lastError().text().toStdString());
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        throw Error(q.lastError().text().toStdString());
}

} // namespace

// A fresh UUID as the connection name keeps several backends apart in Qt's process-wide connection
// registry.
SqliteTestBackend::SqliteTestBackend(const QString& path)
    : m_conn(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
    db.setDatabaseName(path);
    if (!db.open())
        throw Error(db.lastError().text().toStdString());
}

// The handle is closed inside an inner scope so that no QSqlDatabase copy is still alive when
// removeDatabase runs.
SqliteTestBackend::~SqliteTestBackend()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_conn, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conn);
}

// Only the SQL text is logged here. Column kinds come from each field's driver type, with anything
// not listed becoming String; NULL cells are stored as invalid QVariants.
std::unique_ptr<sql::Cursor> SqliteTestBackend::select(const QString& sql, const QVariantList& params)
{
    statements << sql;
    QSqlQuery q(QSqlDatabase::database(m_conn));
    q.setForwardOnly(true);
    prepare(q, sql, params);
    auto cur = std::make_unique<MemoryCursor>();
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        sql::Column c;
        c.name = rec.fieldName(i);
        switch (rec.field(i).metaType().id()) {
        case QMetaType::Int: c.kind = sql::FieldKind::Integer; break;
        case QMetaType::LongLong: c.kind = sql::FieldKind::LargeInt; break;
        case QMetaType::Double: c.kind = sql::FieldKind::Float; break;
        case QMetaType::QByteArray: c.kind = sql::FieldKind::Blob; break;
        default: c.kind = sql::FieldKind::String; break;
        }
        cur->cols.append(c);
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row.append(q.isNull(i) ? QVariant() : q.value(i));
        cur->rows.append(row);
    }
    return cur;
}

// Logs the text together with its parameters, so tests can check what was bound: parameters {5,
// QVariant()} are logged as "... | 5|NULL".
qint64 SqliteTestBackend::execute(const QString& sql, const QVariantList& params)
{
    QStringList shown;
    for (const QVariant& p : params)
        shown << (p.isValid() ? bindable(p).toString() : QStringLiteral("NULL"));
    statements << sql + QStringLiteral(" | ") + shown.join(QLatin1Char('|'));
    QSqlQuery q(QSqlDatabase::database(m_conn));
    prepare(q, sql, params);
    return q.numRowsAffected();
}

// The mode is ignored. A second begin before commit or rollback throws.
void SqliteTestBackend::begin(sql::TransactionMode)
{
    if (m_inTx)
        throw Error("transaction already active");
    if (!QSqlDatabase::database(m_conn).transaction())
        throw Error("cannot start a transaction");
    m_inTx = true;
}

// m_inTx is cleared and commits is counted before the queued actions run, so an action sees no
// open transaction.
void SqliteTestBackend::commit()
{
    if (!m_inTx)
        throw Error("no transaction");
    if (!QSqlDatabase::database(m_conn).commit())
        throw Error("commit failed");
    m_inTx = false;
    ++commits;
    m_afterCommit.run();
}

// Queued after-commit actions are discarded here, not run.
void SqliteTestBackend::rollback()
{
    if (!m_inTx)
        throw Error("no transaction");
    QSqlDatabase::database(m_conn).rollback();
    m_inTx = false;
    ++rollbacks;
    m_afterCommit.drop();
}

void SqliteTestBackend::afterCommit(std::function<void()> action)
{
    m_afterCommit.add(m_inTx, std::move(action));
}

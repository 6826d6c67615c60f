#pragma once
#include "platform/sql/SqlBackend.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <stdexcept>

namespace qolt::courtdb {

// What kept the court database from doing what it was asked, where the
// database says so: its disk is full, another program holds it (the court's
// collection program, a second export), it lacks a table the court's program
// creates, the file is no database, the database is damaged, or the file
// cannot be written (a read-only file or disk).
enum class CourtFailure { Other, DiskFull, Locked, MissingTable, NotADatabase, Damaged, ReadOnly };

// Failure of the court database: opening, a statement or a transaction.
// message() is what the user is shown; driverText() the driver's own text
// (empty when the failure was found before the driver was asked).
class CourtDbError : public std::runtime_error {
public:
    explicit CourtDbError(const QString& message, const QString& driverText = {},
                          CourtFailure kind = CourtFailure::Other);
    QString message() const { return m_message; }
    QString driverText() const { return m_driverText; }
    CourtFailure kind() const { return m_kind; }

private:
    QString m_message;
    QString m_driverText;
    CourtFailure m_kind;
};

// The failure the database reported for the court database at `path`: a full
// disk, a lock held by another program, a missing table, a file that is no
// database, a damaged database and a read-only one are told in Portuguese,
// naming the file and what to do; any other failure keeps the driver's text.
// `nativeCode` is SQLite's result code (empty for another database).
CourtDbError courtFailure(const QString& path, const QString& databaseText, const QString& driverText,
                          const QString& nativeCode);

// Rows of one select, read completely: the court's tables hold tens to hundreds
// of rows, and a result that owns its values outlives a closed connection.
// Column names are looked up without regard to case, as the court's database does.
class CourtRows {
public:
    const QList<qolt::sql::Column>& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int size() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Index of the column of that name (case-insensitive), -1 when absent.
    int indexOf(const QString& column) const;
    // NULL is an invalid QVariant; an unknown column throws CourtDbError.
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }
    QVariant value(int row, const QString& column) const;
    const QVariantList& row(int row) const { return m_rows.at(row); }

private:
    friend class CourtDatabase;
    QList<qolt::sql::Column> m_columns;
    QList<QVariantList> m_rows;
};

// The court system's database: a SQLite file holding the court's tables, or an
// Access file (".mdb", ".accdb") reached through ODBC where a Microsoft Access
// driver is installed. Only an existing regular file is opened; nothing is ever
// created. Each instance has a connection of its own, removed on close, and a
// statement given while the connection is closed opens it again on the same path.
//
// Parameters are always bound: positional "?" with a QVariantList, or ":name"
// with a QVariantMap (keys with or without the colon). Values travel as the
// client datasets expect them (see qolt::sql::FieldKind): NULL is an invalid
// QVariant, amounts are qolt::Decimal.
//
// SQLite storage of the court's column kinds (the table builder follows it):
// - amounts, percentages (Access "Currency"/"Double"): declared
//   "DECIMAL_TEXT(p,s)", a type of TEXT affinity, holding the decimal text
//   ("-142795.70"). A Decimal parameter is bound as that text, so it comes back
//   exactly, whatever the column's scale; SQLite never turns it into a binary
//   float. Amount columns therefore compare and sort as text inside SQL: compare
//   amounts after reading them (or CAST them) rather than in a WHERE clause.
// - text: "VARCHAR(n) COLLATE NOCASE" (String of n characters), memo: "TEXT
//   COLLATE NOCASE"; NOCASE folds ASCII letters only.
// - integers "INTEGER", counters "INTEGER PRIMARY KEY AUTOINCREMENT",
//   booleans "BOOLEAN" holding 0/1, dates "DATE"/"TIME"/"DATETIME" holding ISO text.
// The kind of a result column comes from the declared type of the table column
// it reads; an expression (count, max ...) gets the kind of the values it yields.
class CourtDatabase : public qolt::sql::Backend {
public:
    CourtDatabase();
    // Opens at once; throws CourtDbError when it cannot.
    explicit CourtDatabase(const QString& path);
    ~CourtDatabase() override;
    CourtDatabase(const CourtDatabase&) = delete;
    CourtDatabase& operator=(const CourtDatabase&) = delete;

    // Opens the file at `path` (a Windows-style path text is resolved first).
    // A missing path, a folder or a file that is no database fail with
    // CourtDbError and leave nothing behind. Closes a connection already open.
    void open(const QString& path);
    // Rolls back an unfinished transaction and removes the connection. The
    // path is kept, so a later statement reopens it.
    void close();
    bool isOpen() const;
    // The resolved path of the last open (empty before any).
    QString path() const { return m_path; }
    // The last failure this connection raised (kind Other and an empty
    // message before any): a dataset that applies its rows here reports a
    // failed row by its text only, and the caller takes the kind from here.
    const CourtDbError& lastFailure() const { return m_lastFailure; }
    QString connectionName() const { return m_connectionName; }
    // True for an Access file reached through ODBC.
    bool isAccess() const;

    CourtRows selectRows(const QString& sql, const QVariantList& params = {});
    CourtRows selectRows(const QString& sql, const QVariantMap& params);
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& params = {});
    QVariant selectValue(const QString& sql, const QVariantMap& params);

    // Runs an INSERT that must add exactly one row and returns the key the
    // database gave that row (its counter); CourtDbError when the statement
    // adds no row or more than one, or the key cannot be had.
    QVariant insertReturningId(const QString& sql, const QVariantList& params);

    // qolt::sql::Backend
    std::unique_ptr<qolt::sql::Cursor> select(const QString& sql, const QVariantList& params = {}) override;
    qint64 execute(const QString& sql, const QVariantList& params = {}) override;
    qint64 execute(const QString& sql, const QVariantMap& params);
    bool inTransaction() const override { return m_inTransaction; }
    // begin() with a transaction already running throws (one at a time). The
    // court's database has no read-only transactions: either mode begins an
    // ordinary one.
    void begin(qolt::sql::TransactionMode mode = qolt::sql::TransactionMode::ReadWrite) override;
    void commit() override;
    void rollback() override;
    void afterCommit(std::function<void()> action) override;

private:
    void ensureOpen();
    [[noreturn]] void fail(const QSqlError& error, const QString& sql);
    void openConnection();
    CourtRows runSelect(const QString& sql, const QVariantList* positional, const QVariantMap* named);
    qint64 runExecute(const QString& sql, const QVariantList* positional, const QVariantMap* named);

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_inTransaction = false;
    qolt::sql::CommitActions m_afterCommit;
    CourtDbError m_lastFailure{QString()};
};

} // namespace qolt::courtdb

#pragma once
#include "platform/firebird/FbClient.h"
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qolt::fb {

class Connection;

// A statement prepared once and executed any number of times.
//
// Parameters are positional "?" and named ":NAME" (a name may appear several
// times; names are matched without regard to case). Text inside quotes and
// comments is left alone, and so is the body of data definition statements
// (CREATE/ALTER/RECREATE ..., EXECUTE BLOCK), where ":NAME" names variables.
//
// Values are QVariant: NULL is an invalid QVariant; NUMERIC/DECIMAL come as
// qolt::Decimal; SMALLINT/INTEGER as int, BIGINT as qint64; DATE/TIME/TIMESTAMP
// as QDate/QTime/QDateTime; CHAR/VARCHAR and text blobs as QString (CHAR without
// its trailing blanks); binary blobs and OCTETS text as QByteArray.
class Statement {
public:
    enum class Kind { Select, Insert, Update, Delete, Ddl, ExecProcedure, Other };

    // Prepares `sql`; uses the open transaction, or a short one of its own.
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }
    Kind kind() const { return m_kind; }
    Connection& connection() const;
    // False once the connection was closed (the statement must be prepared again).
    bool isValid() const { return m_conn && m_stmt; }

    int paramCount() const { return int(m_paramNames.size()); }
    // Name of each position ("" for "?"), upper case.
    const QStringList& paramNames() const { return m_paramNames; }
    // Bindings stay until changed, so a reused statement rebinds only what differs.
    void bind(int index, const QVariant& value);
    // Binds every position that carries `name`; throws when there is none.
    void bind(const QString& name, const QVariant& value);
    void bindAll(const QVariantList& values);
    void clearBindings();

    // Runs the statement in the connection's open transaction (throws without one).
    // Selects open a cursor read with fetch(); statements that return one row
    // (EXECUTE PROCEDURE, INSERT ... RETURNING) make that row available to fetch().
    void execute();
    void execute(const QVariantList& values);
    bool fetch();
    // Closes an open cursor (executing again does this too).
    void close();

    int columnCount() const { return int(m_columns.size()); }
    const QList<sql::Column>& columns() const { return m_columns; }
    // Index of the column named `name` (alias if any), any case; -1 when absent.
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    QVariant value(int column) const;
    // value(column) put into `into`; a CHAR or VARCHAR text is decoded into the
    // text `into` holds when nothing else shares it (no allocation when it fits).
    void valueInto(int column, QVariant& into) const;
    // Throws FbError when there is no such column.
    QVariant value(const QString& name) const;

    // Rows inserted, updated or deleted by the last execution.
    // The engine's plan of the prepared statement ("PLAN JOIN (A NATURAL, B INDEX (PK_B))"),
    // trimmed; empty when the engine gives none.
    QString plan() const;
    qint64 rowsAffected() const;

    // Turns ":NAME" parameters into "?"; `names` receives one entry per position.
    static QString convertNamedParameters(const QString& sql, QStringList* names);

private:
    friend class Connection;
    void release();
    void requireHandle() const;
    void describeColumns();
    void bindParameter(int index, XSQLVAR& var);
    void bindBlob(int index, XSQLVAR& var, const QByteArray& bytes);
    QByteArray readBlob(const ISC_QUAD& id) const;

    Connection* m_conn = nullptr;
    isc_stmt_handle m_stmt = 0;
    QString m_sql;
    Kind m_kind = Kind::Other;
    QStringList m_paramNames;
    QHash<QString, QList<int>> m_paramPositions;

    std::vector<char> m_inDaBuf;
    std::vector<XSQLVAR> m_inDescribed; // as the engine described them
    std::vector<QVariant> m_values;
    std::vector<bool> m_bound;
    std::vector<QByteArray> m_inData;
    std::vector<short> m_inInd;

    std::vector<char> m_outDaBuf;
    std::vector<char> m_outData;
    std::vector<short> m_outInd;
    QList<sql::Column> m_columns;
    QHash<QString, int> m_columnIndex;

    bool m_cursorOpen = false;
    bool m_singletonPending = false;
    bool m_hasRow = false;
};

} // namespace qolt::fb

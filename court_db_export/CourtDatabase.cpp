#include "court_db_export/CourtDatabase.h"

#include "court_db_export/CourtColumnType.h"
#include "platform/files/LocalPath.h"
#include "platform/money/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <QUrl>
#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace qolt::courtdb {

using qolt::sql::Column;
using qolt::sql::FieldKind;

CourtDbError::CourtDbError(const QString& message, const QString& driverText, CourtFailure kind)
    : std::runtime_error(message.toStdString()), m_message(message), m_driverText(driverText), m_kind(kind)
{
}

namespace {

// The failures the user can mend, by SQLite's primary result code (the low
// byte of an extended one) and, where the driver did not pass the code on,
// by SQLite's own texts; each told naming the file ("%1") and what to do.
struct KnownFailure {
    int codes[2];
    const char* texts[2];
    CourtFailure kind;
    const char* message;
};

const KnownFailure kKnownFailures[] = {
    {{13, 13}, {"database or disk is full", nullptr}, CourtFailure::DiskFull,
     "O disco do banco de dados do Karu \"%1\" está cheio: não há espaço para gravar nele. Libere espaço nesse "
     "disco e gere de novo."},
    {{5, 6}, {"database is locked", "database table is locked"}, CourtFailure::Locked,
     "Outro programa está usando o banco de dados do Karu \"%1\" (o programa de coleta do Tribunal, por exemplo) e "
     "não o liberou. Feche esse programa e gere de novo."},
    {{26, 26}, {"file is not a database", nullptr}, CourtFailure::NotADatabase,
     "O arquivo \"%1\", indicado como banco de dados do Karu, não é um banco de dados do Karu. Em \"Exportação "
     "KARU\", indique o arquivo do banco do Karu do exercício e gere de novo."},
    {{11, 11}, {"database disk image is malformed", nullptr}, CourtFailure::Damaged,
     "O banco de dados do Karu \"%1\" está danificado. Recupere-o com o programa de coleta do Tribunal (ou ponha no "
     "lugar uma cópia de segurança dele) e gere de novo."},
    {{8, 8}, {"attempt to write a readonly database", nullptr}, CourtFailure::ReadOnly,
     "O banco de dados do Karu \"%1\" está somente para leitura: o programa não pode gravar nele. Permita a gravação "
     "no arquivo e na sua pasta (ou copie-o para uma pasta onde se possa gravar e indique-o em \"Exportação KARU\") "
     "e gere de novo."},
};

} // namespace

CourtDbError courtFailure(const QString& path, const QString& databaseText, const QString& driverText,
                          const QString& nativeCode)
{
    const QString text = QStringList{databaseText, driverText}.join(QLatin1Char(' ')).trimmed();
    bool numeric = false;
    const int code = nativeCode.toInt(&numeric) & 0xff;
    const bool has = numeric && code != 0;
    for (const KnownFailure& known : kKnownFailures) {
        bool matches = has && (code == known.codes[0] || code == known.codes[1]);
        for (const char* t : known.texts)
            matches = matches || (t && databaseText.contains(QLatin1String(t)));
        if (matches)
            return CourtDbError(QString::fromUtf8(known.message).arg(path), text, known.kind);
    }
    static const QString noSuchTable = QStringLiteral("no such table: ");
    if (const qsizetype at = databaseText.indexOf(noSuchTable); at >= 0) {
        const QString table = databaseText.mid(at + noSuchTable.size()).section(QLatin1Char(' '), 0, 0);
        return CourtDbError(QStringLiteral("O banco de dados do Karu \"%1\" não tem a tabela %2, que o programa de "
                                           "coleta do Tribunal cria. Verifique se o arquivo é o banco do Karu do "
                                           "exercício.")
                                .arg(path, table),
                            text, CourtFailure::MissingTable);
    }
    return CourtDbError(text, text);
}

int CourtRows::indexOf(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant CourtRows::value(int row, const QString& column) const
{
    const int i = indexOf(column);
    if (i < 0)
        throw CourtDbError(QStringLiteral("Coluna não encontrada no resultado: %1").arg(column));
    return m_rows.at(row).at(i);
}

namespace {

std::atomic<quint64> g_connectionCounter{0};

// The SQLite library that Qt's driver has loaded: the declared type of a result
// column is not part of Qt's interface, so it is asked of the very library that
// runs the statement (the driver hands out its statement handle).
struct SqliteApi {
    using ColumnText = const char* (*)(void*, int);
    ColumnText declType = nullptr;
    ColumnText tableName = nullptr;
};

template <typename Fn>
Fn symbol(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    Fn fn = nullptr;
    static_assert(sizeof(fn) == sizeof(p));
    std::memcpy(&fn, &p, sizeof(p));
    return fn;
}

const SqliteApi& sqliteApi()
{
    static const SqliteApi api = [] {
        SqliteApi a;
        void* lib = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        void* from = lib ? lib : RTLD_DEFAULT;
        a.declType = symbol<SqliteApi::ColumnText>(from, "sqlite3_column_decltype");
        a.tableName = symbol<SqliteApi::ColumnText>(from, "sqlite3_column_table_name");
        return a;
    }();
    return api;
}

void* sqliteStatement(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        return *static_cast<void* const*>(h.constData());
    return nullptr;
}

bool isAccessPath(const QString& path)
{
    return path.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive);
}

// Kind of an ODBC result column from its SQL type code.
ColumnType odbcColumnType(const QSqlField& f)
{
    ColumnType t;
    switch (f.typeID()) {
    case 2: case 3: // SQL_NUMERIC, SQL_DECIMAL (Access "Currency")
        t.kind = FieldKind::Decimal;
        t.precision = f.length() > 0 ? f.length() : 19;
        t.scale = f.precision() >= 0 ? f.precision() : 4;
        break;
    case 6: case 7: case 8: t.kind = FieldKind::Float; break;
    case -7: t.kind = FieldKind::Boolean; break;
    case -6: case 4: case 5: t.kind = FieldKind::Integer; break;
    case -5: t.kind = FieldKind::LargeInt; break;
    case 9: case 91: t.kind = FieldKind::Date; break;
    case 10: case 92: t.kind = FieldKind::Time; break;
    case 11: case 93: t.kind = FieldKind::DateTime; break;
    case -1: case -10: t.kind = FieldKind::Memo; break;
    case -2: case -3: case -4: t.kind = FieldKind::Blob; break;
    default:
        t.kind = FieldKind::String;
        t.size = f.length() > 0 ? f.length() : 0;
        break;
    }
    t.declared = true;
    return t;
}

// Kind of an expression column, from the values it yielded.
ColumnType kindFromValues(const QList<QVariantList>& rows, int column)
{
    ColumnType t;
    t.declared = false;
    for (const QVariantList& r : rows) {
        const QVariant& v = r.at(column);
        if (!v.isValid())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
            t.kind = FieldKind::LargeInt; break;
        case QMetaType::Double: t.kind = FieldKind::Float; break;
        case QMetaType::QByteArray: t.kind = FieldKind::Blob; break;
        default: t.kind = FieldKind::String; break;
        }
        return t;
    }
    t.kind = FieldKind::String;
    return t;
}

// SQLite has no date types: dates are stored as ISO text, booleans as 0/1 and
// amounts as their decimal text; the other values go to the driver as they are.
// An empty text is never turned into NULL (only an invalid QVariant is NULL).
QVariant toBindable(const QVariant& v, bool sqlite)
{
    if (!v.isValid())
        return QVariant();
    if (v.metaType() == QMetaType::fromType<qolt::Decimal>())
        return QVariant(v.value<qolt::Decimal>().toString());
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? QVariant(QByteArray("", 0)) : QVariant(b);
    }
    case QMetaType::Bool:
        return sqlite ? QVariant(qlonglong(v.toBool() ? 1 : 0)) : v;
    case QMetaType::QDate:
        return sqlite ? QVariant(v.toDate().toString(Qt::ISODate)) : v;
    case QMetaType::QTime:
        return sqlite ? QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"))) : v;
    case QMetaType::QDateTime:
        return sqlite ? QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))) : v;
    default:
        return v;
    }
}

void bindAll(QSqlQuery& q, const QVariantList* positional, const QVariantMap* named, bool sqlite)
{
    if (positional)
        for (const QVariant& v : *positional)
            q.addBindValue(toBindable(v, sqlite));
    if (named)
        for (auto it = named->cbegin(); it != named->cend(); ++it) {
            const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
            q.bindValue(name, toBindable(it.value(), sqlite));
        }
}


class RowsCursor : public qolt::sql::Cursor {
public:
    explicit RowsCursor(CourtRows rows) : m_rows(std::move(rows)) {}
    const QList<Column>& columns() const override { return m_rows.columns(); }
    bool next() override
    {
        if (m_pos < m_rows.size())
            ++m_pos;
        return m_pos < m_rows.size();
    }
    QVariant value(int column) const override
    {
        if (m_pos < 0 || m_pos >= m_rows.size() || column < 0 || column >= m_rows.columnCount())
            return QVariant();
        return m_rows.value(m_pos, column);
    }

private:
    CourtRows m_rows;
    int m_pos = -1;
};

} // namespace

CourtDatabase::CourtDatabase()
    : m_connectionName(QStringLiteral("qolt_court_%1").arg(++g_connectionCounter))
{
}

CourtDatabase::CourtDatabase(const QString& path) : CourtDatabase()
{
    open(path);
}

CourtDatabase::~CourtDatabase()
{
    close();
}

void CourtDatabase::open(const QString& path)
{
    close();
    if (path.trimmed().isEmpty())
        throw CourtDbError(QStringLiteral("O caminho do banco de dados do Karu não foi informado."));
    m_path = QFileInfo(LocalPath::resolve(path)).absoluteFilePath();
    openConnection();
}

bool CourtDatabase::isAccess() const
{
    return isAccessPath(m_path);
}

void CourtDatabase::openConnection()
{
    // Checked again on every reopen: the file may have gone meanwhile, and
    // SQLite must never be left to create an empty one in its place.
    const QFileInfo info(m_path);
    if (!info.exists())
        throw CourtDbError(QStringLiteral("O banco de dados do Karu não foi encontrado: %1").arg(m_path));
    if (!info.isFile())
        throw CourtDbError(QStringLiteral("O caminho do banco de dados do Karu não é um arquivo: %1").arg(m_path));

    const bool access = isAccessPath(m_path);
    const QString driver = access ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw CourtDbError(QStringLiteral("O driver %1 do Qt não está instalado; o banco de dados do Karu não pode ser aberto: %2")
                               .arg(driver, m_path));
    if (access) {
        // The path goes into the ODBC connection string: characters that
        // would end its value or add attributes are refused, not passed on.
        for (QChar c : m_path)
            if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char(';') || c.unicode() < 32)
                throw CourtDbError(QStringLiteral("O caminho do banco de dados do Karu contém caracteres não aceitos pela conexão ODBC: %1").arg(m_path));
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
        if (access) {
            db.setDatabaseName(QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ={%1}")
                                   .arg(QDir::toNativeSeparators(m_path)));
        } else {
            // mode=rw: open an existing file for writing, never create one.
            db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        }
        QString failure;
        QSqlError error;
        if (!db.open()) {
            error = db.lastError();
            failure = error.text();
        } else if (!access) {
            // SQLite reads the file lazily: make it show now whether it is a database.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                error = probe.lastError();
                failure = error.text();
            }
        }
        if (!failure.isNull() || !db.isOpen()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            // A lock, a full disk, a file that is no database or a damaged one
            // is said as such; anything else as a file that does not open.
            const CourtDbError told =
                courtFailure(m_path, error.databaseText(), error.driverText(),
                             access ? QString() : error.nativeErrorCode());
            m_lastFailure = told.kind() != CourtFailure::Other
                ? told
                : CourtDbError(QStringLiteral("Não foi possível abrir o banco de dados do Karu (%1): %2").arg(m_path, failure),
                               failure);
            throw m_lastFailure;
        }
        m_db = db;
    }
}

void CourtDatabase::close()
{
    if (!m_db.isValid())
        return;
    if (m_inTransaction && m_db.isOpen())
        m_db.rollback();
    m_inTransaction = false;
    m_afterCommit.drop();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool CourtDatabase::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

void CourtDatabase::fail(const QSqlError& error, const QString& sql)
{
    // The native codes are SQLite's only; an ODBC driver's mean other things.
    CourtDbError failure = courtFailure(m_path, error.databaseText(), error.driverText(),
                                        isAccess() ? QString() : error.nativeErrorCode());
    if (failure.message().isEmpty())
        failure = CourtDbError(QStringLiteral("Erro no banco de dados do Karu: %1").arg(sql));
    m_lastFailure = failure;
    throw failure;
}

void CourtDatabase::ensureOpen()
{
    if (isOpen())
        return;
    if (m_path.isEmpty())
        throw CourtDbError(QStringLiteral("O banco de dados do Karu não foi aberto."));
    if (m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_inTransaction = false;
    m_afterCommit.drop();
    openConnection();
}

CourtRows CourtDatabase::runSelect(const QString& sql, const QVariantList* positional, const QVariantMap* named)
{
    ensureOpen();
    const bool sqlite = !isAccess();
    CourtRows result;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!sqlite)
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.prepare(sql))
            fail(q.lastError(), sql);
        bindAll(q, positional, named, sqlite);
        if (!q.exec())
            fail(q.lastError(), sql);

        const QSqlRecord rec = q.record();
        const int n = rec.count();
        QList<ColumnType> types;
        void* stmt = sqlite ? sqliteStatement(q) : nullptr;
        const SqliteApi& api = sqliteApi();
        for (int i = 0; i < n; ++i) {
            Column c;
            c.name = rec.fieldName(i);
            ColumnType t;
            if (sqlite) {
                const char* decl = (stmt && api.declType) ? api.declType(stmt, i) : nullptr;
                t = parseDeclaredType(decl ? QString::fromUtf8(decl) : QString());
                const char* table = (stmt && api.tableName) ? api.tableName(stmt, i) : nullptr;
                c.table = table ? QString::fromUtf8(table) : rec.field(i).tableName();
            } else {
                t = odbcColumnType(rec.field(i));
                c.table = rec.field(i).tableName();
            }
            types.append(t);
            result.m_columns.append(c);
        }

        QList<QVariantList> raw;
        while (q.next()) {
            QVariantList r;
            r.reserve(n);
            for (int i = 0; i < n; ++i)
                r.append(q.isNull(i) ? QVariant() : q.value(i));
            raw.append(std::move(r));
        }
        if (q.lastError().isValid())
            fail(q.lastError(), sql);

        for (int i = 0; i < n; ++i) {
            if (!types[i].declared)
                types[i] = kindFromValues(raw, i);
            Column& c = result.m_columns[i];
            c.kind = types[i].kind;
            c.size = types[i].size;
            c.precision = types[i].precision;
            c.scale = types[i].scale;
        }
        for (QVariantList& r : raw)
            for (int i = 0; i < n; ++i) {
                bool ok = true;
                QVariant v = storedToValue(types[i], r[i], &ok);
                if (!ok)
                    throw CourtDbError(QStringLiteral("Valor inválido na coluna %1 do banco de dados do Karu: %2")
                                           .arg(result.m_columns[i].name, r[i].toString()));
                r[i] = std::move(v);
            }
        result.m_rows = std::move(raw);
    }
    return result;
}

qint64 CourtDatabase::runExecute(const QString& sql, const QVariantList* positional, const QVariantMap* named)
{
    ensureOpen();
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    bindAll(q, positional, named, !isAccess());
    if (!q.exec())
        fail(q.lastError(), sql);
    return q.numRowsAffected();
}

QVariant CourtDatabase::insertReturningId(const QString& sql, const QVariantList& params)
{
    ensureOpen();
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    bindAll(q, &params, nullptr, !isAccess());
    if (!q.exec())
        fail(q.lastError(), sql);
    if (q.numRowsAffected() != 1)
        throw CourtDbError(QStringLiteral("A inclusão no banco do Karu não gravou uma linha: %1").arg(sql));
    QVariant id = q.lastInsertId();
    if (!id.isValid() && isAccess()) {
        // The Access driver reports the counter of the connection's last insert on request.
        QSqlQuery identity(m_db);
        if (identity.exec(QStringLiteral("SELECT @@IDENTITY")) && identity.next())
            id = identity.value(0);
    }
    if (!id.isValid() || id.isNull())
        throw CourtDbError(QStringLiteral("O banco do Karu não informou o código da linha incluída: %1").arg(sql));
    return id;
}

CourtRows CourtDatabase::selectRows(const QString& sql, const QVariantList& params)
{
    return runSelect(sql, &params, nullptr);
}

CourtRows CourtDatabase::selectRows(const QString& sql, const QVariantMap& params)
{
    return runSelect(sql, nullptr, &params);
}

QVariant CourtDatabase::selectValue(const QString& sql, const QVariantList& params)
{
    const CourtRows rows = selectRows(sql, params);
    return rows.isEmpty() || rows.columnCount() == 0 ? QVariant() : rows.value(0, 0);
}

QVariant CourtDatabase::selectValue(const QString& sql, const QVariantMap& params)
{
    const CourtRows rows = selectRows(sql, params);
    return rows.isEmpty() || rows.columnCount() == 0 ? QVariant() : rows.value(0, 0);
}

std::unique_ptr<qolt::sql::Cursor> CourtDatabase::select(const QString& sql, const QVariantList& params)
{
    return std::make_unique<RowsCursor>(selectRows(sql, params));
}

qint64 CourtDatabase::execute(const QString& sql, const QVariantList& params)
{
    return runExecute(sql, &params, nullptr);
}

qint64 CourtDatabase::execute(const QString& sql, const QVariantMap& params)
{
    return runExecute(sql, nullptr, &params);
}

void CourtDatabase::begin(qolt::sql::TransactionMode)
{
    ensureOpen();
    if (m_inTransaction)
        throw CourtDbError(QStringLiteral("Já existe uma transação em andamento no banco de dados do Karu."));
    if (!m_db.transaction())
        fail(m_db.lastError(), QString());
    m_inTransaction = true;
    m_afterCommit.drop();
}

void CourtDatabase::commit()
{
    if (!m_inTransaction || !isOpen())
        throw CourtDbError(QStringLiteral("Não há transação em andamento no banco de dados do Karu."));
    // A failed commit (the file locked by the court's program) leaves the
    // transaction open, to be rolled back by its scope.
    if (!m_db.commit())
        fail(m_db.lastError(), QString());
    m_inTransaction = false;
    m_afterCommit.run();
}

void CourtDatabase::rollback()
{
    m_afterCommit.drop();
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (isOpen() && !m_db.rollback())
        fail(m_db.lastError(), QString());
}

void CourtDatabase::afterCommit(std::function<void()> action)
{
    m_afterCommit.add(m_inTransaction, std::move(action));
}

} // namespace qolt::courtdb

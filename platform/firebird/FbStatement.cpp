/*
 * Prepares, binds, runs and reads one SQL statement on a Connection through the client library's
 * DSQL calls. The constructor rewrites ':NAME' parameters to positional ones and prepares the
 * text, in a short read-only transaction when none is open. It then sizes the input and output
 * descriptor areas and lays out one buffer for all output columns. The caller binds values by
 * position or name, calls execute() inside the connection's transaction, then fetch()es rows and
 * reads them with value() or valueInto(); each execute() first closes any open cursor. The
 * statement registers with its connection, and release() drops its engine handle and connection
 * pointer.
 */
#include "platform/firebird/FbStatement.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/money/Decimal.h"

#include <QDateTime>
#include <cstring>
#include <limits>

namespace qolt::fb {

namespace {

// Low byte of a text column's subtype marking raw bytes: such columns are read and written as
// QByteArray rather than decoded text.
constexpr short kOctets = 1;          // character set id of raw bytes
// Each segment's length has to fit put_segment's unsigned short length argument, and this value
// does.
constexpr int kSegment = 32768;       // blob segment written at a time
constexpr qint64 kJulianOfIscZero = 2400001; // 1858-11-17, day 0 of the engine's dates

// Options for the transaction the constructor starts only to prepare a statement when the
// connection has none open; it is read-only, so it changes nothing before it commits.
const char kPrepareTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                            isc_tpb_wait};

// Builds an XSQLDA with room for `count` variables inside `buf`, which owns the memory.
// Reallocating buf moves the area, so a pointer taken earlier must be fetched again. A count below
// 1 still gets one slot.
XSQLDA* allocDa(std::vector<char>& buf, int count)
{
    const int n = count < 1 ? 1 : count;
    buf.assign(XSQLDA_LENGTH(n), 0);
    auto* da = reinterpret_cast<XSQLDA*>(buf.data());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

// Reads a little-endian integer of `len` bytes (at most 4), the way the info replies encode their
// lengths and values; for example, bytes 0x02 0x01 give 258.
int readLE(const char* p, int len)
{
    int v = 0;
    for (int i = 0; i < len && i < 4; ++i)
        v |= (static_cast<unsigned char>(p[i]) << (8 * i));
    return v;
}

// True when `word` sits at `pos` and is followed by the end or by a character that cannot continue
// an identifier, so "CREATED" does not match "CREATE".
bool startsWithWord(const QString& upper, int pos, const char* word)
{
    const int len = int(std::strlen(word));
    if (upper.mid(pos, len) != QLatin1String(word))
        return false;
    return pos + len >= upper.size() || !(upper.at(pos + len).isLetterOrNumber() || upper.at(pos + len) == '_');
}

// Data definition and EXECUTE BLOCK carry procedural code where ":NAME" names a variable.
bool carriesProceduralCode(const QString& sql)
{
    // Skips leading spaces and both kinds of comment, so a statement that opens with a comment is
    // still recognised.
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            int j = int(sql.indexOf('\n', i));
            i = j < 0 ? n : j + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = j < 0 ? n : j + 2;
        } else {
            break;
        }
    }
    // Only the first forty characters after the comments are examined and uppercased.
    const QString upper = sql.mid(i, 40).toUpper();
    if (startsWithWord(upper, 0, "CREATE") || startsWithWord(upper, 0, "ALTER")
        || startsWithWord(upper, 0, "RECREATE"))
        return true;
    if (startsWithWord(upper, 0, "EXECUTE")) {
        // Moves past the seven letters of EXECUTE; any run of spaces may come before BLOCK, so
        // "EXECUTE PROCEDURE" returns false.
        int j = 7;
        while (j < upper.size() && upper.at(j).isSpace())
            ++j;
        return startsWithWord(upper, j, "BLOCK");
    }
    return false;
}

// A letter or underscore may start a parameter name; digits and '$' may only follow.
bool isAsciiIdentChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_')
        return true;
    return !first && ((u >= '0' && u <= '9') || u == '$');
}

// A variant holding an invalid date, time or timestamp is bound as SQL NULL, like an empty or null
// variant.
bool isNullValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

// Converts a bound value to a Decimal for integer and scaled-number parameters. It returns false
// when the type has no exact route, and the caller then sends text instead.
bool toDecimal(const QVariant& v, Decimal* out)
{
    const int type = v.typeId();
    if (type == qMetaTypeId<Decimal>()) {
        *out = v.value<Decimal>();
        return true;
    }
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        *out = Decimal(static_cast<long long>(v.toLongLong()));
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        *out = Decimal::fromScaled(static_cast<Int128>(v.toULongLong()), 0);
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // A double is first printed with nine decimals, so 0.1 becomes "0.100000000" rather than
        // its binary expansion; rounding to the column's scale happens later.
        return Decimal::tryParse(QString::number(v.toDouble(), 'f', 9), out);
    case QMetaType::QString:
        return Decimal::tryParse(v.toString(), out);
    case QMetaType::QByteArray:
        return Decimal::tryParse(QString::fromLatin1(v.toByteArray()), out);
    default:
        return false;
    }
}

// Text sent to a text column, or for the engine to convert. Dates and times use fixed ISO formats,
// booleans become 1 or 0, and floating values keep 15 significant digits.
QString toText(const QVariant& v)
{
    const int type = v.typeId();
    if (type == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    switch (type) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

// A value of the output buffer (which need not be aligned for its type).
template <typename T>
T load(const char* p)
{
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

QDate dateFromIsc(ISC_DATE d)
{
    // The day number is added to the Julian day of the engine's day 0, so 0 is that day and 1 the
    // day after.
    return QDate::fromJulianDay(qint64(d) + kJulianOfIscZero);
}

ISC_DATE dateToIsc(const QDate& d)
{
    return static_cast<ISC_DATE>(d.toJulianDay() - kJulianOfIscZero);
}

QTime timeFromIsc(ISC_TIME t)
{
    // The engine counts time in ten-thousandths of a second. Dividing by 10 gives milliseconds and
    // drops the last digit, so 1234567 becomes 123456 ms.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

ISC_TIME timeToIsc(const QTime& t)
{
    // Milliseconds times ten, so sub-millisecond digits are always zero.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

QDateTime dateTimeFromIsc(const ISC_TIMESTAMP& ts)
{
    const QDate date = dateFromIsc(ts.timestamp_date);
    const QTime time = timeFromIsc(ts.timestamp_time);
    QDateTime local(date, time);
    // A wall-clock time that the local zone skips (a daylight-saving gap) would
    // be moved; keep the stored fields instead.
    if (!local.isValid() || local.date() != date || local.time() != time)
        return QDateTime(date, time, Qt::UTC);
    return local;
}

// The low bit of sqltype only marks a nullable column, so it is masked off. Integers with a
// negative scale are decimals. Octet text and blobs of any subtype but 1 are Blob; subtype 1 blobs
// are Memo.
sql::FieldKind kindOf(const XSQLVAR& v)
{
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return (v.sqlsubtype & 0xFF) == kOctets ? sql::FieldKind::Blob : sql::FieldKind::String;
    case SQL_SHORT:
    case SQL_LONG: return v.sqlscale < 0 ? sql::FieldKind::Decimal : sql::FieldKind::Integer;
    case SQL_INT64: return v.sqlscale < 0 ? sql::FieldKind::Decimal : sql::FieldKind::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return sql::FieldKind::Float;
    case SQL_TYPE_DATE: return sql::FieldKind::Date;
    case SQL_TYPE_TIME: return sql::FieldKind::Time;
    case SQL_TIMESTAMP: return sql::FieldKind::DateTime;
    case SQL_BLOB: return v.sqlsubtype == 1 ? sql::FieldKind::Memo : sql::FieldKind::Blob;
    case SQL_BOOLEAN: return sql::FieldKind::Boolean;
    default: return sql::FieldKind::String;
    }
}

// Carries gds::ArithmeticException, so callers that test hasCode() for it treat this layer's own
// overflow like the engine's.
FbError overflow()
{
    return FbError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                  "numeric value is out of range"),
                   gds::ArithmeticException);
}

} // namespace

// Rewrites each ':NAME' outside quotes and comments to '?' and appends NAME, uppercased, to
// `names`. Each '?' appends an empty name, so `names` has one entry per position. For example, "A
// = :a AND B = ? AND C = :A" becomes "A = ? AND B = ? AND C = ?" with names A, empty, A.
QString Statement::convertNamedParameters(const QString& sql, QStringList* names)
{
    names->clear();
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // A quoted literal or identifier is copied unchanged up to its closing quote, or to the
        // end, so a ':' or '?' inside it is not a parameter. A doubled quote ends one run and
        // starts the next, which gives the same result.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n && sql.at(j) != c)
                ++j;
            j = j < n ? j + 1 : n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            // A line comment is copied up to, but not including, its newline; the main loop copies
            // the newline next.
            int j = int(sql.indexOf('\n', i));
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == '?') {
            names->append(QString());
            out += c;
            ++i;
        } else if (c == ':' && i + 1 < n && isAsciiIdentChar(sql.at(i + 1), true)) {
            int j = i + 1;
            while (j < n && isAsciiIdentChar(sql.at(j), false))
                ++j;
            names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Statement::Statement(Connection& connection, const QString& sql)
    : m_conn(&connection)
    , m_sql(sql)
{
    // Checked before any library call, because every handle below needs an attachment.
    if (!connection.isOpen())
        throw FbError(QString::fromLatin1(errtext::ConnectionNotOpen));
    const ClientApi& api = ClientLibrary::api();
    QStringList names;
    // Procedural code uses ':NAME' for its own variables, so its text goes to the engine unchanged
    // and `names` stays empty.
    const QString text = carriesProceduralCode(sql) ? sql : convertNamedParameters(sql, &names);
    const QByteArray bytes = connection.codec().encode(text);

    ISC_STATUS_ARRAY st{};
    api.dsql_allocate_statement(st, connection.dbHandle(), &m_stmt);
    connection.check(st);

    // own stays 0 when the connection's transaction is used; a nonzero own is a transaction this
    // constructor started and must end itself.
    isc_tr_handle own = 0;
    try {
        isc_tr_handle* tr = connection.trHandle();
        if (!connection.inTransaction()) {
            api.start_transaction(st, &own, 1, connection.dbHandle(), int(sizeof kPrepareTpb), kPrepareTpb);
            connection.check(st);
            tr = &own;
        }
        // Output is first described with room for sixteen columns. A statement with more is
        // described again into a larger area; for example, 20 columns give sqld 20 > sqln 16, and
        // the area is reallocated for 20.
        XSQLDA* out = allocDa(m_outDaBuf, 16);
        api.dsql_prepare(st, tr, &m_stmt, 0, bytes.constData(), static_cast<unsigned short>(connection.dialect()),
                         out);
        connection.check(st);
        if (out->sqld > out->sqln) {
            out = allocDa(m_outDaBuf, out->sqld);
            api.dsql_describe(st, &m_stmt, SQLDA_VERSION1, out);
            connection.check(st);
        }
        // Input parameters are described the same way, starting with room for eight.
        XSQLDA* in = allocDa(m_inDaBuf, 8);
        api.dsql_describe_bind(st, &m_stmt, SQLDA_VERSION1, in);
        connection.check(st);
        if (in->sqld > in->sqln) {
            in = allocDa(m_inDaBuf, in->sqld);
            api.dsql_describe_bind(st, &m_stmt, SQLDA_VERSION1, in);
            connection.check(st);
        }

        // Asks for the statement type. The reply is the item byte, a two-byte length and then a
        // little-endian value of that length.
        const char items[] = {isc_info_sql_stmt_type};
        char info[32] = {};
        api.dsql_sql_info(st, &m_stmt, sizeof items, items, sizeof info, info);
        connection.check(st);
        // When the reply lacks the item, m_kind is left unchanged.
        if (info[0] == isc_info_sql_stmt_type) {
            const int len = readLE(info + 1, 2);
            switch (readLE(info + 3, len)) {
            case isc_info_sql_stmt_select:
            case isc_info_sql_stmt_select_for_upd: m_kind = Kind::Select; break;
            case isc_info_sql_stmt_insert: m_kind = Kind::Insert; break;
            case isc_info_sql_stmt_update: m_kind = Kind::Update; break;
            case isc_info_sql_stmt_delete: m_kind = Kind::Delete; break;
            case isc_info_sql_stmt_ddl: m_kind = Kind::Ddl; break;
            case isc_info_sql_stmt_exec_procedure: m_kind = Kind::ExecProcedure; break;
            default: m_kind = Kind::Other; break;
            }
        }
        // The transaction begun only for preparing is ended here; execute() later runs in the
        // connection's own transaction.
        if (own) {
            api.commit_transaction(st, &own);
            connection.check(st);
        }
    } catch (...) {
        ISC_STATUS_ARRAY ignore{};
        if (own)
            api.rollback_transaction(ignore, &own);
        api.dsql_free_statement(ignore, &m_stmt, DSQL_drop);
        throw;
    }

    // Parameters: what the engine described, and the name of each position.
    const XSQLDA* in = reinterpret_cast<const XSQLDA*>(m_inDaBuf.data());
    // m_inDescribed keeps the engine's description of each parameter. execute() copies it back
    // before every binding because bindParameter rewrites the type, length and data pointer.
    const int count = in->sqld;
    m_inDescribed.assign(in->sqlvar, in->sqlvar + count);
    // When the scanned names do not match the engine's parameter count, every position is left
    // unnamed and only binding by position works.
    if (names.size() != count)
        names = QStringList(QList<QString>(count));
    m_paramNames = names;
    // A name may occur at several positions, and binding it by name sets all of them.
    for (int i = 0; i < count; ++i)
        if (!m_paramNames.at(i).isEmpty())
            m_paramPositions[m_paramNames.at(i)].append(i);
    // Per-parameter state, sized once: the value, whether it was bound, and the data buffer and
    // null indicator handed to the engine.
    m_values.assign(count, QVariant());
    m_bound.assign(count, false);
    m_inData.assign(count, QByteArray());
    m_inInd.assign(count, 0);

    describeColumns();
    // Registered only after every step succeeded, so a failed construction leaves nothing for the
    // connection to release.
    connection.attachStatement(this);
}

Statement::~Statement()
{
    // A statement its connection already released has m_conn null, and nothing is done here.
    if (m_conn) {
        m_conn->detachStatement(this);
        release();
    }
}

void Statement::release()
{
    // Forgotten without a call once the engine was shut down (it freed the
    // statement with its attachment) or the library torn down.
    if (m_stmt && ClientLibrary::handlesLive()) {
        ISC_STATUS_ARRAY ignore{};
        ClientLibrary::api().dsql_free_statement(ignore, &m_stmt, DSQL_drop);
    }
    // The handle and connection are cleared even when no call was made, so requireHandle() rejects
    // any further use.
    m_stmt = 0;
    m_conn = nullptr;
    m_cursorOpen = m_singletonPending = m_hasRow = false;
}

// Fails when the statement was released (its connection closed) or holds no handle.
void Statement::requireHandle() const
{
    if (!m_conn || !m_stmt)
        throw FbError(QString::fromLatin1(errtext::StatementConnectionClosed));
}

Connection& Statement::connection() const
{
    requireHandle();
    return *m_conn;
}

// Gives each column a slot in one shared buffer. A slot is the column's length, plus 2 for a
// VARYING length prefix, rounded up to 8 bytes. For example, a 10-byte VARCHAR needs 12 bytes and
// takes a 16-byte slot, so every slot starts at a multiple of 8 from the buffer's start.
void Statement::describeColumns()
{
    auto* out = reinterpret_cast<XSQLDA*>(m_outDaBuf.data());
    const int count = out->sqld;
    size_t total = 0;
    std::vector<size_t> offsets(count);
    for (int i = 0; i < count; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        size_t size = size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        offsets[i] = total;
        total += (size + 7) & ~size_t(7);
    }
    // sqldata and sqlind point into m_outData and m_outInd, so these vectors must not be resized
    // while the descriptors are in use.
    m_outData.assign(total + 8, 0);
    m_outInd.assign(count, 0);
    m_columns.clear();
    m_columnIndex.clear();
    for (int i = 0; i < count; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        v.sqldata = m_outData.data() + offsets[i];
        v.sqlind = &m_outInd[i];
        sql::Column c;
        // The alias names the column when the query gave one; otherwise the column's own name is
        // used.
        const bool aliased = v.aliasname_length > 0;
        c.name = m_conn->codec().decode(aliased ? v.aliasname : v.sqlname,
                                        aliased ? v.aliasname_length : v.sqlname_length);
        c.table = m_conn->codec().decode(v.relname, v.relname_length);
        c.kind = kindOf(v);
        c.nullable = (v.sqltype & 1) != 0;
        // The engine gives a text column's length in bytes. Dividing by the character set's widest
        // character gives characters; for example, 40 bytes at 4 bytes per character is 10.
        if (c.kind == sql::FieldKind::String)
            c.size = v.sqllen / m_conn->codec().maxBytesPerChar();
        if (c.kind == sql::FieldKind::Decimal) {
            const int base = v.sqltype & ~1;
            // Precision follows the storage: 4 digits for a short, 9 for a long and 18 for a
            // 64-bit integer.
            c.precision = base == SQL_SHORT ? 4 : base == SQL_LONG ? 9 : 18;
            c.scale = -v.sqlscale;
        }
        const QString key = c.name.toUpper();
        // Names are matched without case and the first column with a name wins, so with two
        // columns named ID, value("id") reads the first.
        if (!m_columnIndex.contains(key))
            m_columnIndex.insert(key, i);
        m_columns.append(c);
    }
}

void Statement::bind(int index, const QVariant& value)
{
    if (index < 0 || index >= paramCount())
        throw FbError(QStringLiteral("Parameter index %1 out of range (the statement has %2)")
                          .arg(index)
                          .arg(paramCount()));
    // Only the value is stored here; conversion to the engine's type waits for execute().
    m_values[index] = value;
    m_bound[index] = true;
}

void Statement::bind(const QString& name, const QVariant& value)
{
    // Names were stored uppercased, so the lookup ignores case.
    const auto it = m_paramPositions.constFind(name.toUpper());
    if (it == m_paramPositions.constEnd())
        throw FbError(QStringLiteral("The statement has no parameter named %1").arg(name));
    for (int pos : *it)
        bind(pos, value);
}

// Values are taken by position and their count must match exactly; an empty list fits a statement
// without parameters.
void Statement::bindAll(const QVariantList& values)
{
    if (values.size() != paramCount())
        throw FbError(QStringLiteral("The statement takes %1 parameters, %2 given")
                          .arg(paramCount())
                          .arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i, values.at(i));
}

// Afterwards, every parameter must be bound again, because execute() throws for any left unbound.
void Statement::clearBindings()
{
    std::fill(m_values.begin(), m_values.end(), QVariant());
    std::fill(m_bound.begin(), m_bound.end(), false);
}

void Statement::close()
{
    // Only a cursor opened by a select's execute() is closed; DSQL_close keeps the prepared
    // statement for reuse.
    if (m_cursorOpen && m_stmt) {
        ISC_STATUS_ARRAY ignore{};
        // Fails harmlessly when the transaction that owned the cursor has ended.
        ClientLibrary::api().dsql_free_statement(ignore, &m_stmt, DSQL_close);
    }
    m_cursorOpen = m_singletonPending = m_hasRow = false;
}

void Statement::execute(const QVariantList& values)
{
    bindAll(values);
    execute();
}

void Statement::execute()
{
    // The statement runs in the connection's current transaction, which must be open.
    requireHandle();
    m_conn->requireTransaction();
    // A cursor left open by an earlier execute() is closed first, so the statement can run again.
    close();
    const ClientApi& api = ClientLibrary::api();

    auto* in = reinterpret_cast<XSQLDA*>(m_inDaBuf.data());
    // Each parameter starts from the engine's description and is then filled from its bound value.
    // An unbound one throws here, before anything reaches the engine.
    for (int i = 0; i < paramCount(); ++i) {
        in->sqlvar[i] = m_inDescribed[size_t(i)];
        bindParameter(i, in->sqlvar[i]);
    }
    // No input area is passed when the statement has no parameters.
    const XSQLDA* inDa = paramCount() ? in : nullptr;
    auto* out = reinterpret_cast<XSQLDA*>(m_outDaBuf.data());

    ISC_STATUS_ARRAY st{};
    // A select opens a cursor that fetch() reads. A non-select statement with output columns gets
    // its single row in the same call and hands it to the next fetch(). Any other statement just
    // runs.
    if (m_kind == Kind::Select) {
        api.dsql_execute(st, m_conn->trHandle(), &m_stmt, SQLDA_VERSION1, inDa);
        m_conn->check(st);
        m_cursorOpen = true;
    } else if (out->sqld > 0) {
        api.dsql_execute2(st, m_conn->trHandle(), &m_stmt, SQLDA_VERSION1, inDa, out);
        m_conn->check(st);
        m_singletonPending = true;
    } else {
        api.dsql_execute(st, m_conn->trHandle(), &m_stmt, SQLDA_VERSION1, inDa);
        m_conn->check(st);
    }
}

bool Statement::fetch()
{
    requireHandle();
    // The row of a singleton execute is returned once; the next fetch() returns false because no
    // cursor is open.
    if (m_singletonPending) {
        m_singletonPending = false;
        m_hasRow = true;
        return true;
    }
    m_hasRow = false;
    if (!m_cursorOpen)
        return false;
    ISC_STATUS_ARRAY st{};
    const ISC_STATUS rc = ClientLibrary::api().dsql_fetch(
        st, &m_stmt, SQLDA_VERSION1, reinterpret_cast<XSQLDA*>(m_outDaBuf.data()));
    // Status 100 marks the end of the cursor and closes it; any other nonzero status also closes
    // the cursor and then throws.
    if (rc == 100) {
        close();
        return false;
    }
    if (rc != 0) {
        close();
        m_conn->check(st);
    }
    m_hasRow = true;
    return true;
}

// Creates a blob in the current transaction and writes `bytes` in segments of at most kSegment;
// for example, 70000 bytes go as 32768, 32768 and 4464. On a write failure the blob is cancelled
// before the error is thrown.
void Statement::bindBlob(int index, XSQLVAR& var, const QByteArray& bytes)
{
    const ClientApi& api = ClientLibrary::api();
    ISC_STATUS_ARRAY st{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    api.create_blob2(st, m_conn->dbHandle(), m_conn->trHandle(), &blob, &id, 0, nullptr);
    m_conn->check(st);
    for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
        const auto len = static_cast<unsigned short>(qMin<qsizetype>(kSegment, bytes.size() - pos));
        if (api.put_segment(st, &blob, len, bytes.constData() + pos)) {
            ISC_STATUS_ARRAY ignore{};
            api.cancel_blob(ignore, &blob);
            m_conn->check(st);
        }
    }
    api.close_blob(st, &blob);
    m_conn->check(st);
    // The blob id is kept in m_inData, so sqldata stays valid until execute() hands it to the
    // engine.
    QByteArray& data = m_inData[size_t(index)];
    data = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
    // The parameter is marked nullable, and bindParameter has already set its indicator to 0.
    var.sqltype = SQL_BLOB | 1;
    var.sqllen = sizeof(ISC_QUAD);
    var.sqldata = data.data();
}

// Turns the bound value into the buffer the engine reads, changing the described type where
// needed. The bytes live in m_inData[index] and the null flag in m_inInd[index], and both must
// stay untouched until the engine call that uses them.
void Statement::bindParameter(int index, XSQLVAR& var)
{
    if (!m_bound[size_t(index)]) {
        const QString name = m_paramNames.at(index);
        throw FbError(QStringLiteral("No value was given for parameter %1%2")
                          .arg(index + 1)
                          .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name)));
    }
    const QVariant& v = m_values[size_t(index)];
    QByteArray& data = m_inData[size_t(index)];
    short& ind = m_inInd[size_t(index)];
    var.sqlind = &ind;
    // Every parameter is made nullable, so the indicator is honoured for any value.
    var.sqltype |= 1;

    if (isNullValue(v)) {
        ind = -1;
        // A null still gets a zeroed buffer at least the described length, with a minimum of 8
        // plus 2 bytes for a length prefix.
        data = QByteArray(qMax<int>(var.sqllen, 8) + 2, '\0');
        var.sqldata = data.data();
        return;
    }
    ind = 0;

    // Sends the bytes as fixed text of their own length. keepCharset false resets the subtype to 0
    // instead of keeping the described one. Text longer than a signed 16-bit length cannot be
    // described and fails as a truncation.
    auto bindText = [&](const QByteArray& bytes, bool keepCharset) {
        if (bytes.size() > std::numeric_limits<ISC_SHORT>::max())
            throw FbError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                         "string right truncation"),
                          gds::ArithmeticException);
        data = bytes;
        var.sqltype = SQL_TEXT | 1;
        var.sqllen = static_cast<ISC_SHORT>(bytes.size());
        var.sqlscale = 0;
        if (!keepCharset)
            var.sqlsubtype = 0;
        var.sqldata = data.data();
    };
    auto textOf = [&](const QVariant& value) {
        // A byte array is sent unchanged; any other value is turned into text and encoded with the
        // connection's character set.
        return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : m_conn->codec().encode(toText(value));
    };
    // Sends a native value of the given engine type, copied into m_inData.
    auto bindRaw = [&](const void* p, int size, int type, int scale) {
        data = QByteArray(static_cast<const char*>(p), size);
        var.sqltype = static_cast<ISC_SHORT>(type | 1);
        var.sqllen = static_cast<ISC_SHORT>(size);
        var.sqlscale = static_cast<ISC_SHORT>(scale);
        var.sqldata = data.data();
    };

    int base = var.sqltype & ~1;
    if (base == SQL_NULL) {
        // "? IS NULL" and the like: the engine accepts any type; take the value's own.
        const int t = v.typeId();
        // A Decimal keeps its own scale: it goes as a 64-bit integer with scale equal to minus its
        // scale, so none of its digits are rounded away.
        if (t == qMetaTypeId<Decimal>()) {
            base = SQL_INT64;
            var.sqlscale = static_cast<ISC_SHORT>(-v.value<Decimal>().scale());
        } else if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Bool) {
            base = SQL_INT64;
            var.sqlscale = 0;
        } else if (t == QMetaType::Double) {
            base = SQL_DOUBLE;
        } else if (t == QMetaType::QDate) {
            base = SQL_TYPE_DATE;
        } else if (t == QMetaType::QTime) {
            base = SQL_TYPE_TIME;
        } else if (t == QMetaType::QDateTime) {
            base = SQL_TIMESTAMP;
        } else {
            base = SQL_TEXT;
        }
    }

    // A QString is sent as text for the date, time, timestamp and boolean types, leaving its
    // reading to the engine.
    const bool isString = v.typeId() == QMetaType::QString;
    switch (base) {
    case SQL_TEXT:
    case SQL_VARYING:
        bindText(textOf(v), true);
        return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        Decimal d;
        if (!toDecimal(v, &d)) {
            bindText(textOf(v), false); // the engine converts, or reports why it cannot
            return;
        }
        // The value is rounded half up to the parameter's scale and sent as an unscaled 64-bit
        // integer, whatever the described width. For example, 2.345 at scale 2 becomes 235 with
        // scale -2. A result beyond qint64 throws the overflow error.
        const int scale = var.sqlscale < 0 ? -var.sqlscale : 0;
        const Int128 m = d.rounded(scale, Decimal::Rounding::HalfUp).mantissa();
        if (m > std::numeric_limits<qint64>::max() || m < std::numeric_limits<qint64>::min())
            throw overflow();
        const qint64 value = static_cast<qint64>(m);
        bindRaw(&value, sizeof value, SQL_INT64, -scale);
        return;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        bool ok = true;
        // A Decimal becomes a double through its text; a value that does not convert is sent as
        // text instead.
        const double value = v.typeId() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString().toDouble(&ok)
                                                                   : v.toDouble(&ok);
        if (!ok) {
            bindText(textOf(v), false);
            return;
        }
        bindRaw(&value, sizeof value, SQL_DOUBLE, 0);
        return;
    }
    // Text for a date, time or timestamp goes to the engine, which reads its own formats.
    case SQL_TYPE_DATE: {
        // A QDateTime contributes only its date.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (isString || !d.isValid())
            return bindText(textOf(v), false);
        const ISC_DATE value = dateToIsc(d);
        return bindRaw(&value, sizeof value, SQL_TYPE_DATE, 0);
    }
    case SQL_TYPE_TIME: {
        // A QDateTime contributes only its time of day.
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        if (isString || !t.isValid())
            return bindText(textOf(v), false);
        const ISC_TIME value = timeToIsc(t);
        return bindRaw(&value, sizeof value, SQL_TYPE_TIME, 0);
    }
    case SQL_TIMESTAMP: {
        // A QDate becomes midnight of that day.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (isString || !dt.isValid())
            return bindText(textOf(v), false);
        const ISC_TIMESTAMP value{dateToIsc(dt.date()), timeToIsc(dt.time())};
        return bindRaw(&value, sizeof value, SQL_TIMESTAMP, 0);
    }
    case SQL_BLOB:
        // The bytes, or the encoded text, are first written into a new blob, and the parameter
        // carries its id.
        bindBlob(index, var, textOf(v));
        return;
    case SQL_BOOLEAN: {
        if (isString) {
            bindText(textOf(v), false);
            return;
        }
        // Any non-string value goes by QVariant::toBool().
        const char value = v.toBool() ? 1 : 0;
        bindRaw(&value, 1, SQL_BOOLEAN, 0);
        return;
    }
    default:
        throw FbError(QStringLiteral("Parameter %1 has a type this program cannot bind (%2)")
                          .arg(index + 1)
                          .arg(base));
    }
}

// Returns -1 when no column has that name; case is ignored.
int Statement::columnIndex(const QString& name) const
{
    return m_columnIndex.value(name.toUpper(), -1);
}

bool Statement::isNull(int column) const
{
    if (!m_hasRow)
        throw FbError(QStringLiteral("There is no current row"));
    if (column < 0 || column >= columnCount())
        throw FbError(QStringLiteral("Column index %1 out of range").arg(column));
    const XSQLVAR& v = reinterpret_cast<const XSQLDA*>(m_outDaBuf.data())->sqlvar[column];
    // Only valid on a current row from fetch(). A column not described as nullable never reads as
    // null; otherwise a negative indicator means null.
    return (v.sqltype & 1) && *v.sqlind < 0;
}

QVariant Statement::value(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw FbError(QStringLiteral("The result has no column named %1").arg(name));
    return value(index);
}

// Reads a whole blob in the connection's current transaction. isc_segment means a segment came
// back only partly and its bytes are still appended; isc_segstr_eof ends the loop.
QByteArray Statement::readBlob(const ISC_QUAD& id) const
{
    const ClientApi& api = ClientLibrary::api();
    ISC_STATUS_ARRAY st{};
    isc_blob_handle blob = 0;
    ISC_QUAD quad = id;
    api.open_blob2(st, m_conn->dbHandle(), m_conn->trHandle(), &blob, &quad, 0, nullptr);
    m_conn->check(st);
    QByteArray out;
    char buffer[65535];
    while (true) {
        unsigned short got = 0;
        const ISC_STATUS rc = api.get_segment(st, &blob, &got, sizeof buffer, buffer);
        if (rc == isc_segstr_eof)
            break;
        // On any other status, the blob is closed, ignoring errors from that, and the read error
        // is thrown.
        if (rc != 0 && rc != isc_segment) {
            ISC_STATUS_ARRAY ignore{};
            api.close_blob(ignore, &blob);
            m_conn->check(st);
        }
        out.append(buffer, got);
    }
    api.close_blob(st, &blob);
    m_conn->check(st);
    return out;
}

namespace {

// `value` put into `into`, in place when `into` holds a value of its type.
template <typename T>
void assign(QVariant& into, const T& value)
{
    // Writing through data() reuses the variant's storage, so a QVariant read into row after row
    // is not rebuilt each time.
    if (into.metaType() == QMetaType::fromType<T>())
        *static_cast<T*>(into.data()) = value;
    else
        into = QVariant::fromValue(value);
}

} // namespace

// Like value(), but reuses `into`. Numbers and dates are written in place when `into` already
// holds that type, and text columns are decoded into the QString it holds; other kinds fall back
// to value().
void Statement::valueInto(int column, QVariant& into) const
{
    if (isNull(column)) {
        into = QVariant();
        return;
    }
    const XSQLVAR& v = reinterpret_cast<const XSQLDA*>(m_outDaBuf.data())->sqlvar[column];
    const int type = v.sqltype & ~1;
    const char* d = v.sqldata;
    // The kinds a report reads most, put in place; the others as value() makes them.
    const auto number = [&](qint64 raw, bool wide) {
        // A negative scale gives a Decimal, so raw 1234 at scale -2 is 12.34. Otherwise the result
        // is an int, or a qint64 for 64-bit columns.
        if (v.sqlscale < 0)
            assign(into, Decimal::fromScaled(raw, -v.sqlscale));
        else if (wide)
            assign(into, raw);
        else
            assign(into, int(raw));
    };
    switch (type) {
    case SQL_SHORT: return number(load<ISC_SHORT>(d), false);
    case SQL_LONG: return number(load<ISC_LONG>(d), false);
    case SQL_INT64: return number(load<ISC_INT64>(d), true);
    case SQL_TYPE_DATE: return assign(into, dateFromIsc(load<ISC_DATE>(d)));
    case SQL_TEXT:
    case SQL_VARYING:
        // Octet text is raw bytes, which value() returns as a QByteArray.
        if ((v.sqlsubtype & 0xFF) != kOctets)
            break;
        [[fallthrough]];
    default:
        into = value(column);
        return;
    }
    int n = 0;
    // CHAR values are padded with spaces to their full length, and the padding is trimmed. VARCHAR
    // carries its length in the first two bytes.
    if (type == SQL_TEXT) {
        n = v.sqllen;
        while (n > 0 && d[n - 1] == ' ')
            --n;
    } else {
        n = load<ISC_SHORT>(d);
        d += 2;
    }
    if (into.userType() != QMetaType::QString)
        into = QVariant(QString());
    // The variant's own text, decoded in place (data() unshares the variant, not the text).
    m_conn->codec().decodeInto(d, n, *static_cast<QString*>(into.data()));
}

// Converts the current row's column from its slot in the output buffer. A negative scale yields a
// Decimal, and blobs are read from the engine on each call.
QVariant Statement::value(int column) const
{
    if (isNull(column))
        return {};
    const XSQLVAR& v = reinterpret_cast<const XSQLDA*>(m_outDaBuf.data())->sqlvar[column];
    const char* d = v.sqldata;
    const Codec& codec = m_conn->codec();
    auto scaled = [&](qint64 raw, QMetaType::Type plain) -> QVariant {
        if (v.sqlscale < 0)
            return QVariant::fromValue(Decimal::fromScaled(raw, -v.sqlscale));
        return plain == QMetaType::LongLong ? QVariant(raw) : QVariant(static_cast<int>(raw));
    };
    switch (v.sqltype & ~1) {
    case SQL_TEXT: {
        if ((v.sqlsubtype & 0xFF) == kOctets)
            return QByteArray(d, v.sqllen);
        int n = v.sqllen;
        // Trailing spaces of a CHAR are dropped, so "AB" stored in CHAR(5) reads as "AB".
        while (n > 0 && d[n - 1] == ' ')
            --n;
        return codec.decode(d, n);
    }
    case SQL_VARYING: {
        const ISC_SHORT len = load<ISC_SHORT>(d);
        if ((v.sqlsubtype & 0xFF) == kOctets)
            return QByteArray(d + 2, len);
        return codec.decode(d + 2, len);
    }
    case SQL_SHORT: return scaled(load<ISC_SHORT>(d), QMetaType::Int);
    case SQL_LONG: return scaled(load<ISC_LONG>(d), QMetaType::Int);
    case SQL_INT64: return scaled(load<ISC_INT64>(d), QMetaType::LongLong);
    // A float is printed with 7 significant digits and read back, so 0.1f reads as 0.1 rather than
    // the double nearest the float.
    case SQL_FLOAT: return QString::number(load<float>(d), 'g', 7).toDouble();
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return load<double>(d);
    case SQL_TYPE_DATE: return dateFromIsc(load<ISC_DATE>(d));
    case SQL_TYPE_TIME: return timeFromIsc(load<ISC_TIME>(d));
    case SQL_TIMESTAMP: return dateTimeFromIsc(load<ISC_TIMESTAMP>(d));
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(load<ISC_QUAD>(d));
        // Only subtype 1 blobs are decoded as text; others stay bytes.
        if (v.sqlsubtype == 1)
            return codec.decode(bytes);
        return bytes;
    }
    case SQL_BOOLEAN:
        // Any nonzero byte reads as true.
        return *d != 0;
    case SQL_NULL:
        return {};
    default:
        throw FbError(QStringLiteral("Column %1 has a type this program cannot read (%2)")
                          .arg(m_columns.at(column).name)
                          .arg(v.sqltype & ~1));
    }
}

// Asks the engine for the record counts of the last execution. The reply is a three-byte header
// (item and length), then items that each carry a two-byte length and a value. A select reports
// its fetched count; insert, update and delete report their own; other statements return the sum
// of the three change counts. The result is 0 when the reply lacks the item.
qint64 Statement::rowsAffected() const
{
    requireHandle();
    const char items[] = {isc_info_sql_records};
    char info[128] = {};
    ISC_STATUS_ARRAY st{};
    ClientLibrary::api().dsql_sql_info(st, const_cast<isc_stmt_handle*>(&m_stmt), sizeof items, items,
                                       sizeof info, info);
    m_conn->check(st);
    if (info[0] != isc_info_sql_records)
        return 0;
    qint64 counts[4] = {0, 0, 0, 0}; // select, insert, update, delete
    const char* p = info + 3;
    const char* end = info + sizeof info;
    while (p < end && *p != isc_info_end) {
        const int item = static_cast<unsigned char>(*p);
        const int len = readLE(p + 1, 2);
        const int value = readLE(p + 3, len);
        // The four count items index counts[] from the select item onward; any other item is
        // skipped.
        if (item >= isc_info_req_select_count && item <= isc_info_req_delete_count)
            counts[item - isc_info_req_select_count] = value;
        p += 3 + len;
    }
    switch (m_kind) {
    case Kind::Select: return counts[0];
    case Kind::Insert: return counts[1];
    case Kind::Update: return counts[2];
    case Kind::Delete: return counts[3];
    default: return counts[1] + counts[2] + counts[3];
    }
}

// Returns the access plan the engine reports for this prepared statement, read into a 32 KiB info
// buffer and trimmed. It is empty when the reply lacks the plan item, and the length is capped to
// what the buffer holds.
QString Statement::plan() const
{
    requireHandle();
    const char items[] = {isc_info_sql_get_plan};
    QByteArray info(32 * 1024, '\0');
    ISC_STATUS_ARRAY st{};
    ClientLibrary::api().dsql_sql_info(st, const_cast<isc_stmt_handle*>(&m_stmt), sizeof items, items,
                                       short(info.size() - 1), info.data());
    m_conn->check(st);
    if (static_cast<unsigned char>(info[0]) != isc_info_sql_get_plan)
        return {};
    const int len = readLE(info.constData() + 1, 2);
    return QString::fromUtf8(info.constData() + 3, qMin(len, int(info.size()) - 3)).trimmed();
}

} // namespace qolt::fb

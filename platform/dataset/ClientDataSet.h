#pragma once
#include "platform/dataset/DataErrors.h"
#include "platform/files/FileWrite.h"
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qolt {

class ClientDataSet;

// How the resolver may use a field (the provider flags of the platform).
struct ProviderFlags {
    bool inKey = false;     // identifies the row in the key-only where clause
    bool inWhere = true;    // compared in the where-all clause
    bool inUpdate = true;   // written by INSERT and UPDATE
    bool hidden = false;    // carried but not meant to be shown
};

struct FieldDef {
    QString name;
    sql::FieldKind kind = sql::FieldKind::String;
    int size = 0;          // characters of a String field (0: unlimited)
    int precision = 0;     // Decimal: total digits (0: not fixed)
    int scale = 0;         // Decimal: decimals; values are rounded to it when precision > 0
    bool required = false;
    ProviderFlags flags;
    bool calculated = false;  // filled by the calc-fields callback, never stored nor applied
    bool currency = false;    // a Float holding money (kept for the datapacket's "Money" subtype)
};

// The field of a result column as the backend describes it (name, kind, size,
// precision, scale; required when the column takes no NULL).
FieldDef fieldDefOf(const sql::Column& column);

// One field of the open dataset; reads and writes the current record (or the
// edit buffer while editing). Obtained from ClientDataSet::fieldByName/findField/field
// and valid until the field definitions change.
class Field {
public:
    const FieldDef& def() const;
    const QString& name() const { return def().name; }
    sql::FieldKind kind() const { return def().kind; }
    int index() const { return m_index; }

    bool isNull() const;
    // The stored value (see sql::FieldKind for the types); invalid QVariant for NULL.
    QVariant value() const;
    QString asString() const;      // "" for NULL; Decimal with '.', dates dd/MM/yyyy
    int asInteger() const;         // 0 for NULL
    qint64 asLargeInt() const;     // 0 for NULL
    Decimal asDecimal() const;     // exact; Float values through their shortest text; 0 for NULL
    double asFloat() const;        // 0 for NULL
    QDate asDate() const;          // null QDate for NULL
    QDateTime asDateTime() const;
    QTime asTime() const;
    bool asBoolean() const;        // false for NULL
    QByteArray asBytes() const;

    // Converts to the field's kind (texts parsed: "10" into an Integer field,
    // "1234,56" or "1234.56" into a Decimal); an invalid QVariant clears.
    // Empty text stays empty text in a String/Memo field and is NULL elsewhere.
    void setValue(const QVariant& v);
    void setAsString(const QString& s) { setValue(QVariant(s)); }
    void setAsInteger(qint64 v) { setValue(QVariant(v)); }
    void setAsDecimal(const Decimal& v) { setValue(QVariant::fromValue(v)); }
    void setAsDate(const QDate& d) { setValue(QVariant(d)); }
    void setAsBoolean(bool b) { setValue(QVariant(b)); }
    void clear() { setValue(QVariant()); }

private:
    friend class ClientDataSet;
    Field(ClientDataSet* ds, int index) : m_ds(ds), m_index(index) {}
    ClientDataSet* m_ds;
    int m_index;
};

// A row of the change log as the resolver sent it, given to the reconcile callback.
struct UpdateRow {
    enum class Kind { Insert, Modify, Delete };
    Kind kind = Kind::Modify;
    QStringList fieldNames;
    QVariantList oldValues;  // as loaded (empty list for Insert)
    QVariantList newValues;  // as edited (empty list for Delete)
    // New value when there is one, else the old one; invalid for an unknown name.
    QVariant value(const QString& field) const;
    QVariant oldValue(const QString& field) const;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // texts: the value is a prefix of the field
};

enum class ReconcileAction {
    Skip,    // count the error, keep the row's change in the log (the default)
    Abort,   // count the error and stop applying
    Cancel   // count the error and drop the row's change (back to its loaded values)
};

// In-memory dataset with cached updates, in the manner of the platform's client
// dataset: field definitions, rows, navigation, edit/insert/post/cancel/delete,
// a change log, indexes, locate, filters, the XML datapacket format and a
// provider path (select through a sql::Backend, apply the change log back).
class ClientDataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    enum class UpdateMode { WhereAll, WhereKeyOnly, WhereChanged };
    using LocateOptions = qolt::LocateOptions;
    using ReconcileHandler = std::function<ReconcileAction(const QString& message, const UpdateRow& row)>;

    ClientDataSet();
    explicit ClientDataSet(const QString& name);
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    // Name put in front of the errors that name the dataset ("cdsX: Field 'A' not found").
    void setName(const QString& name) { m_name = name; }
    const QString& name() const { return m_name; }

    // ---- field definitions ----
    // Declared fields are kept across close/open: a provider or a datapacket
    // then fills only these (found by name, any case). Without declared fields
    // the definitions come from the select or the packet and go with close().
    void addFieldDef(const FieldDef& def);
    void addField(const QString& name, sql::FieldKind kind, int size = 0, bool required = false);
    void addDecimalField(const QString& name, int precision, int scale, bool required = false);
    void setFieldDefs(const QList<FieldDef>& defs);
    void clearFieldDefs();  // closed dataset only
    const QList<FieldDef>& fieldDefs() const { return m_defs; }
    int fieldCount() const { return int(m_defs.size()); }
    Field& field(int index);
    Field& fieldByName(const QString& name);   // throws "Field 'X' not found"
    const Field& fieldByName(const QString& name) const;
    Field* findField(const QString& name);     // nullptr when missing
    const Field* findField(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when missing
    // Called for each record with the dataset in State::CalcFields; it sets the
    // calculated fields from the others (only those may be set then).
    void setOnCalcFields(std::function<void(ClientDataSet&)> cb);

    // ---- life cycle ----
    void createDataSet();   // empty, active dataset of the field definitions
    void open();            // through the provider when a backend is set, else as createDataSet
    void close();           // drops rows and change log (declared fields and index names stay)
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void emptyDataSet();    // removes every row, no change log

    // ---- navigation (posts a pending edit first) ----
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;    // rows seen through the filter
    int recNo() const;          // 1-based, 0 when empty or inserting a new row
    void setRecNo(int recNo);   // throws "Record not found" out of range
    // The value of field `fieldIndex` as row `recNo` (1-based, as seen through
    // the filter) holds it, read without moving the dataset or posting an edit:
    // a row being edited gives its values as last posted. Invalid QVariant out
    // of range.
    QVariant rowValue(int recNo, int fieldIndex) const;

    // ---- editing ----
    void append();
    void insert();
    void edit();
    void post();      // required fields checked here
    void cancel();
    void remove();    // Delete of the platform
    bool modified() const { return m_modified; }
    // Posts in edit/insert state; nothing otherwise.
    void checkBrowseMode();

    // ---- change log ----
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();
    void revertRecord();       // the current record back to its loaded values
    bool hasChanges() const { return changeCount() > 0; }

    // ---- index, search, filter ----
    // "A;B": ascending, case-sensitive order on those fields (NULL first); "" for the natural order.
    void setIndexFieldNames(const QString& names);
    QString indexFieldNames() const { return m_indexNames; }
    // With a unique index, posting a row whose index key another row has raises "Key violation.".
    void setUniqueIndex(bool unique);
    // fields "A;B", one value per field; converted to each field's kind ("10" finds 10).
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {})
    {
        return locate(field, QVariantList{value}, options);
    }
    // Exact search on the first values.size() index fields; throws without an index.
    bool findKey(const QVariantList& values);
    void setFilter(std::function<bool(const ClientDataSet&)> predicate);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // ---- provider ----
    void setBackend(sql::Backend* backend) { m_backend = backend; }
    sql::Backend* backend() const { return m_backend; }
    // Statement with ":NAME" or "?" parameters; values are always bound.
    void setCommandText(const QString& sql);
    const QString& commandText() const { return m_commandText; }
    void setParam(const QString& name, const QVariant& value);  // ":NAME" parameters, any case
    void setParams(const QVariantList& values);                  // "?" parameters in order
    void clearParams();
    // Table written by applyUpdates; by default the first table after FROM of the command text.
    void setUpdateTableName(const QString& table) { m_updateTable = table; }
    QString updateTableName() const;
    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    UpdateMode updateMode() const { return m_updateMode; }
    void setOnReconcileError(ReconcileHandler handler) { m_reconcile = std::move(handler); }
    // Writes the change log through the backend: inside the caller's running
    // transaction (its sql::Transaction scope) when there is one, else in a
    // transaction of its own. Each statement must affect exactly one row; every
    // failed row goes to the reconcile handler. maxErrors -1: no limit, else the
    // apply stops when the errors exceed it. Returns the number of failed rows.
    // It reports; the transaction's owner decides: a transaction of its own is
    // committed when no row failed and rolled back otherwise; the caller's is
    // left to the caller, who commits on 0 and rolls back otherwise. The change
    // log is kept until the writes are committed, and merged then: a failed or
    // rolled-back apply can be corrected and applied again.
    int applyUpdates(int maxErrors = -1);

    // ---- datapacket (XML) ----
    // Saved: field definitions and current rows (the change log is merged in
    // the packet, not written), UTF-8 with an XML declaration.
    QByteArray saveToBytes() const;
    // Written whole or not at all; a folder that takes no file is told with
    // what can be done about it, which depends on the kind of folder.
    void saveToFile(const QString& path, FolderKind folder = FolderKind::Output) const;
    // Loads field definitions and rows (an unmerged change log in the packet,
    // marked by RowState, becomes this dataset's change log); opens the dataset.
    void loadFromBytes(const QByteArray& packet);
    // The same, a packet at fault raising the datapacket error with `sourceName`
    // (the file, or the name it is kept under) in front.
    void loadFromBytes(const QByteArray& packet, const QString& sourceName);
    void loadFromFile(const QString& path);

private:
    friend class Field;
    friend struct DataPacketIO;
    enum class RowState { Unchanged, Inserted, Modified, Deleted };
    struct Row {
        QVariantList values;
        QVariantList orig;          // values as loaded (empty for an inserted row)
        RowState state = RowState::Unchanged;
        quint64 changeSeq = 0;      // order of the last change
    };
    using RowPtr = std::shared_ptr<Row>;

    void checkActive() const;
    void checkEditing() const;
    [[noreturn]] void fieldNotFound(const QString& name) const;
    const QVariantList* activeValues() const;
    QVariant readValue(int index) const;
    void writeValue(int index, const QVariant& v);
    QVariant convertIn(int index, const QVariant& v) const;
    void recalc(Row& row);
    void recalcBuffer();
    void rebuildView();
    bool passesFilter(const QVariantList& values) const;
    int compareRows(const QVariantList& a, const QVariantList& b) const;
    int insertPosition(const Row* row) const;
    void placeInView(const RowPtr& row, int naturalPos);
    int viewIndexOf(const Row* row) const;
    void setCurrent(int viewIndex);
    QList<int> parseFieldList(const QString& names) const;
    void resetData();
    void adoptDefs(const QList<FieldDef>& defs, bool fromSource);
    void openFromBackend();
    Row* currentRow() const;
    void revertRows(const std::vector<Row*>& rows);
    struct AppliedRow {
        RowPtr row;
        quint64 changeSeq = 0;
    };
    void mergeApplied(const std::vector<AppliedRow>& rows);

    QString m_name;
    QList<FieldDef> m_defs;
    bool m_declared = false;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::function<void(ClientDataSet&)> m_onCalc;

    State m_state = State::Inactive;
    std::vector<RowPtr> m_rows;          // natural order; deleted rows stay until merged
    std::vector<RowPtr> m_view;          // visible rows, in index order
    int m_cur = -1;                      // index into m_view
    bool m_eof = true;
    bool m_bof = true;
    QVariantList m_buffer;               // edit/insert buffer
    bool m_modified = false;
    bool m_appending = false;            // insert state came from append()
    QVariantList* m_calcTarget = nullptr;
    quint64 m_seq = 0;

    QString m_indexNames;
    QList<int> m_indexFields;
    bool m_uniqueIndex = false;
    std::function<bool(const ClientDataSet&)> m_filter;
    bool m_filtered = false;
    const QVariantList* m_evalValues = nullptr;  // record seen by the filter predicate

    sql::Backend* m_backend = nullptr;
    // Lives as long as the dataset: a merge that waits for a commit is dropped
    // when the dataset is gone by then.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    QString m_commandText;
    QHash<QString, QVariant> m_namedParams;  // keys upper case
    QVariantList m_positionalParams;
    QString m_updateTable;
    QString m_sourceTable;                   // table the backend named for the columns
    UpdateMode m_updateMode = UpdateMode::WhereAll;
    ReconcileHandler m_reconcile;
};

// Closes `cds`, points it at `db` and opens it on the select `sql` with its "?"
// parameters bound to `params` (the whole result is read); positioned on the first row.
void openQuery(ClientDataSet& cds, sql::Backend& db, const QString& sql, const QVariantList& params = {});

} // namespace qolt

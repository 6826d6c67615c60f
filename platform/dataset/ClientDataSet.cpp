/*
 * Keeps an in-memory table: field definitions, stored rows that each carry a change state and
 * their original values, and a view of the visible rows that is filtered and sorted by the index
 * fields, with a cursor into it. Field objects hold only an index and read through readValue.
 * activeValues picks what a read sees: a filter's candidate row, a row being calculated, the edit
 * buffer, or the current row. Definitions come first, then open or createDataSet. append, insert
 * or edit fill m_buffer; post or cancel ends the edit. Navigation, locate and index changes post
 * any pending edit first. The change log (Inserted, Modified, Deleted) stays until it is merged or
 * cancelled.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/FieldValue.h"
#include <algorithm>

namespace qolt {

using sql::FieldKind;

// ---------------------------------------------------------------- Field

const FieldDef& Field::def() const { return m_ds->m_defs.at(m_index); }
// Both an invalid variant (no current row, or an index past the values) and a null value count as
// null.
bool Field::isNull() const
{
    const QVariant v = m_ds->readValue(m_index);
    return !v.isValid() || v.isNull();
}
QVariant Field::value() const { return m_ds->readValue(m_index); }
QString Field::asString() const { return fieldvalue::asString(def(), value()); }
// The value is converted as 64 bits and then range-checked. For example, 3000000000 is above
// 2147483647 and raises NotInteger with that number as text.
int Field::asInteger() const
{
    const qint64 n = fieldvalue::asInt64(def(), value());
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        raiseConvertError(dberr::NotInteger, QString::number(n));
    return int(n);
}
qint64 Field::asLargeInt() const { return fieldvalue::asInt64(def(), value()); }
Decimal Field::asDecimal() const { return fieldvalue::asDecimal(def(), value()); }
double Field::asFloat() const { return fieldvalue::asDouble(def(), value()); }
QDate Field::asDate() const { return fieldvalue::asDateTime(def(), value()).date(); }
QDateTime Field::asDateTime() const { return fieldvalue::asDateTime(def(), value()); }
QTime Field::asTime() const { return fieldvalue::asTime(def(), value()); }
bool Field::asBoolean() const { return fieldvalue::asBool(def(), value()); }
QByteArray Field::asBytes() const { return fieldvalue::asBytes(def(), value()); }
void Field::setValue(const QVariant& v) { m_ds->writeValue(m_index, v); }

// ---------------------------------------------------------------- UpdateRow

namespace {
// Case-insensitive linear search that returns the first match, or -1.
int indexIn(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// Prefers the new value whenever newValues reaches that position. For example, with three names
// and one new value, the third field falls back to oldValues[2]. An unknown name gives an invalid
// variant.
QVariant UpdateRow::value(const QString& field) const
{
    const int i = indexIn(fieldNames, field);
    if (i < 0)
        return {};
    if (i < newValues.size())
        return newValues[i];
    return i < oldValues.size() ? oldValues[i] : QVariant();
}

QVariant UpdateRow::oldValue(const QString& field) const
{
    const int i = indexIn(fieldNames, field);
    return (i >= 0 && i < oldValues.size()) ? oldValues[i] : QVariant();
}

// ---------------------------------------------------------------- definitions

ClientDataSet::ClientDataSet() = default;
ClientDataSet::ClientDataSet(const QString& name) : m_name(name) {}
ClientDataSet::~ClientDataSet() = default;

// Duplicates are checked pairwise, ignoring case, before anything is assigned, so a failure leaves
// the old definitions in place. Definitions marked fromSource leave m_declared alone, so close()
// can drop them later. The Field objects are rebuilt with one per definition, and the index list
// is re-parsed against the new names.
void ClientDataSet::adoptDefs(const QList<FieldDef>& defs, bool fromSource)
{
    for (int i = 0; i < defs.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (defs[i].name.compare(defs[j].name, Qt::CaseInsensitive) == 0)
                raiseDatabaseError(m_name, dberr::DuplicateFieldName, defs[i].name);
    m_defs = defs;
    if (!fromSource)
        m_declared = !defs.isEmpty();
    m_fields.clear();
    for (int i = 0; i < m_defs.size(); ++i)
        m_fields.emplace_back(new Field(this, i));
    m_indexFields = m_indexNames.isEmpty() || m_defs.isEmpty() ? QList<int>() : parseFieldList(m_indexNames);
}

void ClientDataSet::addFieldDef(const FieldDef& def)
{
    if (isActive())
        raiseDatabaseError(m_name, dberr::DataSetOpen);
    // Definitions not declared by the caller (for example from a source) are discarded, and the
    // new one starts a fresh declared list.
    QList<FieldDef> defs = m_declared ? m_defs : QList<FieldDef>();
    defs.append(def);
    adoptDefs(defs, false);
}

void ClientDataSet::addField(const QString& name, FieldKind kind, int size, bool required)
{
    FieldDef d;
    d.name = name;
    d.kind = kind;
    d.size = size;
    d.required = required;
    addFieldDef(d);
}

void ClientDataSet::addDecimalField(const QString& name, int precision, int scale, bool required)
{
    FieldDef d;
    d.name = name;
    d.kind = FieldKind::Decimal;
    d.precision = precision;
    d.scale = scale;
    d.required = required;
    addFieldDef(d);
}

void ClientDataSet::setFieldDefs(const QList<FieldDef>& defs)
{
    if (isActive())
        raiseDatabaseError(m_name, dberr::DataSetOpen);
    adoptDefs(defs, false);
}

// Allowed only while closed. The next open must obtain definitions again.
void ClientDataSet::clearFieldDefs()
{
    if (isActive())
        raiseDatabaseError(m_name, dberr::DataSetOpen);
    m_declared = false;
    m_defs.clear();
    m_fields.clear();
    m_indexFields.clear();
}

// Case-insensitive. With duplicate names ruled out by adoptDefs, at most one definition matches.
int ClientDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ClientDataSet::fieldNotFound(const QString& name) const
{
    raiseDatabaseError(m_name, dberr::FieldNotFound, name);
}

Field& ClientDataSet::field(int index)
{
    if (index < 0 || index >= int(m_fields.size()))
        raiseDatabaseError(m_name, dberr::FieldIndexError);
    return *m_fields[index];
}

// Relies on fieldNotFound raising before the vector is indexed with -1.
Field& ClientDataSet::fieldByName(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        fieldNotFound(name);
    return *m_fields[i];
}

const Field& ClientDataSet::fieldByName(const QString& name) const
{
    return const_cast<ClientDataSet*>(this)->fieldByName(name);
}

Field* ClientDataSet::findField(const QString& name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[i].get();
}

const Field* ClientDataSet::findField(const QString& name) const
{
    return const_cast<ClientDataSet*>(this)->findField(name);
}

// Names are separated by ';' and trimmed. For example, "Nome; Codigo" gives [fieldIndex("Nome"),
// fieldIndex("Codigo")]. Empty parts are skipped and an unknown name raises FieldNotFound.
QList<int> ClientDataSet::parseFieldList(const QString& names) const
{
    QList<int> out;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        if (n.isEmpty())
            continue;
        const int i = fieldIndex(n);
        if (i < 0)
            fieldNotFound(n);
        out.append(i);
    }
    return out;
}

// When the dataset is open, every stored row is recalculated immediately, deleted ones included.
void ClientDataSet::setOnCalcFields(std::function<void(ClientDataSet&)> cb)
{
    m_onCalc = std::move(cb);
    if (isActive()) {
        for (auto& r : m_rows)
            recalc(*r);
    }
}

// ---------------------------------------------------------------- values

void ClientDataSet::checkActive() const
{
    if (m_state == State::Inactive)
        raiseDatabaseError(m_name, dberr::DataSetClosed);
}

void ClientDataSet::checkEditing() const
{
    // CalcFields passes the check so that the calculation callback can assign through
    // Field::setValue.
    if (m_state != State::Edit && m_state != State::Insert && m_state != State::CalcFields)
        raiseDatabaseError(m_name, dberr::NotEditing);
}

ClientDataSet::Row* ClientDataSet::currentRow() const
{
    return (m_cur >= 0 && m_cur < int(m_view.size())) ? m_view[m_cur].get() : nullptr;
}

// A filter evaluation (m_evalValues) wins over the state. Browse on an empty view yields null,
// which readValue turns into an invalid variant.
const QVariantList* ClientDataSet::activeValues() const
{
    if (m_evalValues)
        return m_evalValues;
    switch (m_state) {
    case State::CalcFields: return m_calcTarget;
    case State::Edit:
    case State::Insert: return &m_buffer;
    case State::Browse: {
        const Row* r = currentRow();
        return r ? &r->values : nullptr;
    }
    case State::Inactive: break;
    }
    return nullptr;
}

QVariant ClientDataSet::readValue(int index) const
{
    checkActive();
    const QVariantList* vals = activeValues();
    // An index past the list, such as a buffer shorter than the definitions, reads as invalid
    // rather than failing.
    if (!vals || index >= vals->size())
        return {};
    return vals->at(index);
}

QVariant ClientDataSet::convertIn(int index, const QVariant& v) const
{
    return fieldvalue::toKind(m_defs.at(index), v);
}

void ClientDataSet::writeValue(int index, const QVariant& v)
{
    checkActive();
    checkEditing();
    // Converting first means that a value the field cannot hold raises before anything changes.
    const QVariant value = convertIn(index, v);
    // In CalcFields only calculated fields may be written, into the row being calculated.
    // Otherwise only stored fields may be written, into the buffer.
    if (m_state == State::CalcFields) {
        if (!m_defs[index].calculated)
            raiseDatabaseError(m_name, dberr::FieldReadOnly, m_defs[index].name);
        (*m_calcTarget)[index] = value;
        return;
    }
    if (m_defs[index].calculated)
        raiseDatabaseError(m_name, dberr::FieldReadOnly, m_defs[index].name);
    m_buffer[index] = value;
    m_modified = true;
    // Calculated fields follow every change to the buffer.
    recalcBuffer();
}

// Calculated fields are cleared and then refilled by the callback while the state is CalcFields
// and m_calcTarget points at this row. m_evalValues is cleared so that reads inside the callback
// see this row even during a filter evaluation. Rows with no calculated field skip the callback.
void ClientDataSet::recalc(Row& row)
{
    if (!m_onCalc)
        return;
    bool any = false;
    for (int i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].calculated) {
            row.values[i] = QVariant();
            any = true;
        }
    if (!any)
        return;
    const State saved = m_state;
    QVariantList* savedTarget = m_calcTarget;
    const QVariantList* savedEval = m_evalValues;
    m_state = State::CalcFields;
    m_calcTarget = &row.values;
    m_evalValues = nullptr;
    // The state and both pointers are restored on exception as well, so a failing callback does
    // not leave the dataset in CalcFields.
    try {
        m_onCalc(*this);
    } catch (...) {
        m_state = saved;
        m_calcTarget = savedTarget;
        m_evalValues = savedEval;
        throw;
    }
    m_state = saved;
    m_calcTarget = savedTarget;
    m_evalValues = savedEval;
}

void ClientDataSet::recalcBuffer()
{
    if (!m_onCalc)
        return;
    // recalc works on a Row, so the buffer goes through a temporary row and is copied back.
    Row tmp;
    tmp.values = m_buffer;
    recalc(tmp);
    m_buffer = tmp.values;
}

// ---------------------------------------------------------------- life cycle

void ClientDataSet::resetData()
{
    // Drops rows, view, buffer and the change log in one step. The cursor becomes -1 with both bof
    // and eof set.
    m_rows.clear();
    m_view.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_buffer.clear();
    m_modified = false;
    m_appending = false;
}

void ClientDataSet::createDataSet()
{
    // An empty dataset needs at least one definition.
    if (m_defs.isEmpty())
        raiseDatabaseError(m_name, dberr::NoFieldDefs);
    resetData();
    m_indexFields = m_indexNames.isEmpty() ? QList<int>() : parseFieldList(m_indexNames);
    m_state = State::Browse;
}

void ClientDataSet::open()
{
    // Opening an open dataset does nothing.
    if (isActive())
        return;
    // A backend with a non-blank command loads from the backend. Otherwise an empty dataset is
    // built from the declared definitions.
    if (m_backend && !m_commandText.trimmed().isEmpty()) {
        openFromBackend();
        return;
    }
    createDataSet();
}

void ClientDataSet::close()
{
    resetData();
    m_state = State::Inactive;
    // Definitions not declared by the caller are dropped, so the next open takes them from its
    // source.
    if (!m_declared) {
        m_defs.clear();
        m_fields.clear();
        m_indexFields.clear();
    }
}

void ClientDataSet::emptyDataSet()
{
    checkActive();
    // A pending edit is cancelled, not posted.
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    resetData();
}

// ---------------------------------------------------------------- view

bool ClientDataSet::passesFilter(const QVariantList& values) const
{
    if (!m_filtered || !m_filter)
        return true;
    // The predicate reads Fields as usual. Pointing m_evalValues at the candidate makes those
    // reads see the candidate instead of the current row. The pointer is restored even if the
    // predicate throws.
    auto* self = const_cast<ClientDataSet*>(this);
    const QVariantList* saved = m_evalValues;
    self->m_evalValues = &values;
    bool ok = false;
    try {
        ok = m_filter(*this);
    } catch (...) {
        self->m_evalValues = saved;
        throw;
    }
    self->m_evalValues = saved;
    return ok;
}

int ClientDataSet::compareRows(const QVariantList& a, const QVariantList& b) const
{
    // Compares field by field in index order and stops at the first difference. With no index
    // fields every pair compares equal.
    for (int f : m_indexFields) {
        const int c = fieldvalue::compare(m_defs[f].kind, a.value(f), b.value(f));
        if (c != 0)
            return c;
    }
    return 0;
}

void ClientDataSet::rebuildView()
{
    m_view.clear();
    for (const RowPtr& r : m_rows)
        if (r->state != RowState::Deleted && passesFilter(r->values))
            m_view.push_back(r);
    if (!m_indexFields.isEmpty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](const RowPtr& a, const RowPtr& b) {
            return compareRows(a->values, b->values) < 0;
        });
}

int ClientDataSet::insertPosition(const Row* row) const
{
    // upper_bound places the row after existing equal keys. For example, view keys [1,2,2,3] and a
    // new key 2 give position 3.
    auto it = std::upper_bound(m_view.begin(), m_view.end(), row, [this](const Row* r, const RowPtr& e) {
        return compareRows(r->values, e->values) < 0;
    });
    return int(it - m_view.begin());
}

int ClientDataSet::viewIndexOf(const Row* row) const
{
    for (int i = 0; i < int(m_view.size()); ++i)
        if (m_view[i].get() == row)
            return i;
    return -1;
}

// Puts a posted row into the view: by the index when there is one, else at
// naturalPos (its place among the visible rows); leaves it current.
void ClientDataSet::placeInView(const RowPtr& row, int naturalPos)
{
    // A deleted row or one the filter hides stays out of the view. The cursor stays near its old
    // place: naturalPos 5 with 3 visible rows selects index 2.
    if (row->state == RowState::Deleted || !passesFilter(row->values)) {
        setCurrent(std::min(naturalPos, int(m_view.size()) - 1));
        return;
    }
    // Without an index the row goes to naturalPos, clamped to 0..size.
    const int pos = m_indexFields.isEmpty() ? std::clamp(naturalPos, 0, int(m_view.size()))
                                            : insertPosition(row.get());
    m_view.insert(m_view.begin() + pos, row);
    setCurrent(pos);
}

void ClientDataSet::setCurrent(int viewIndex)
{
    if (m_view.empty()) {
        m_cur = -1;
        m_eof = m_bof = true;
        return;
    }
    // Any index is clamped into the view. Only an empty view gives -1.
    m_cur = std::clamp(viewIndex, 0, int(m_view.size()) - 1);
    m_eof = m_bof = false;
}

// ---------------------------------------------------------------- navigation

void ClientDataSet::checkBrowseMode()
{
    checkActive();
    // Moving the cursor commits a pending edit, so navigation can raise on a required field or a
    // key violation.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void ClientDataSet::first()
{
    checkBrowseMode();
    setCurrent(0);
    // bof is set even when rows exist, and eof only when the view is empty. Loops such as
    // first()/!eof()/next() rely on this.
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    checkBrowseMode();
    setCurrent(int(m_view.size()) - 1);
    // Mirrors first(): eof is always set, and bof only on an empty view.
    m_eof = true;
    m_bof = m_view.empty();
}

void ClientDataSet::next()
{
    checkBrowseMode();
    // On the last row the cursor does not move and only eof is set. For example, with size 3 and
    // m_cur 2, eof becomes true and m_cur stays 2.
    if (m_cur + 1 < int(m_view.size())) {
        ++m_cur;
        m_bof = m_eof = false;
    } else {
        m_eof = true;
        m_bof = m_view.empty();
    }
}

void ClientDataSet::prior()
{
    checkBrowseMode();
    if (m_cur > 0) {
        --m_cur;
        m_bof = m_eof = false;
    } else {
        m_bof = true;
        m_eof = m_view.empty();
    }
}

int ClientDataSet::recordCount() const
{
    checkActive();
    return int(m_view.size());
}

int ClientDataSet::recNo() const
{
    checkActive();
    // Numbers are 1-based. During an insert, or with no row, the number is 0.
    if (m_state == State::Insert || m_cur < 0)
        return 0;
    return m_cur + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    // A number outside 1..recordCount raises RecordNotFound.
    if (recNo < 1 || recNo > int(m_view.size()))
        raiseDatabaseError(m_name, dberr::RecordNotFound);
    setCurrent(recNo - 1);
}

QVariant ClientDataSet::rowValue(int recNo, int fieldIndex) const
{
    checkActive();
    // Reads by 1-based view position without moving the cursor. Out-of-range positions read as
    // invalid.
    if (recNo < 1 || recNo > int(m_view.size()))
        return {};
    const QVariantList& values = m_view[recNo - 1]->values;
    return fieldIndex >= 0 && fieldIndex < values.size() ? values.at(fieldIndex) : QVariant();
}

// ---------------------------------------------------------------- editing

void ClientDataSet::append()
{
    checkBrowseMode();
    // The new buffer holds one null per field. Calculated fields are filled at once.
    m_buffer = QVariantList(m_defs.size());
    m_state = State::Insert;
    // m_appending makes post() add the row at the end of the storage and the view.
    m_appending = true;
    m_modified = false;
    recalcBuffer();
}

void ClientDataSet::insert()
{
    append();
    // Same as append, but post() places the row before the current row.
    m_appending = false;
}

void ClientDataSet::edit()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const Row* r = currentRow();
    // With no current row, editing starts an append.
    if (!r) {
        append();  // editing an empty dataset appends, as the platform does
        return;
    }
    // The buffer is a copy, so the stored row changes only on post.
    m_buffer = r->values;
    m_state = State::Edit;
    m_modified = false;
}

void ClientDataSet::cancel()
{
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_buffer.clear();
    m_state = State::Browse;
    m_modified = false;
    // Leaving an insert on a non-empty view with no cursor puts the cursor on the first row.
    if (!m_view.empty() && m_cur < 0)
        setCurrent(0);
}

void ClientDataSet::post()
{
    checkActive();
    checkEditing();
    // Required fields are checked first, and calculated fields are exempt from the check.
    for (int i = 0; i < m_defs.size(); ++i) {
        const QVariant& v = m_buffer[i];
        if (m_defs[i].required && !m_defs[i].calculated && (!v.isValid() || v.isNull()))
            raiseDatabaseError(dberr::FieldRequired, m_defs[i].name);
    }
    // An edit with no write posts nothing and logs no change.
    if (m_state == State::Edit && !m_modified) {
        cancel();
        return;
    }
    Row* editing = m_state == State::Edit ? currentRow() : nullptr;
    // Keys are checked against all stored rows that are not deleted, filtered-out rows included.
    // Only the row being edited is skipped.
    if (m_uniqueIndex && !m_indexFields.isEmpty()) {
        for (const RowPtr& r : m_rows)
            if (r.get() != editing && r->state != RowState::Deleted && compareRows(r->values, m_buffer) == 0)
                raiseDatabaseError(dberr::KeyViolation);
    }
    if (m_state == State::Edit) {
        RowPtr row = m_view[m_cur];
        // The original values are saved only on the first change, so cancelUpdates and
        // revertRecord return to the loaded values.
        if (row->state == RowState::Unchanged) {
            row->orig = row->values;
            row->state = RowState::Modified;
        }
        row->values = m_buffer;
        row->changeSeq = ++m_seq;
        const int at = m_cur;
        // The row leaves the view and is placed again, because a changed key may move it or the
        // filter may hide it.
        m_view.erase(m_view.begin() + at);
        m_state = State::Browse;
        m_buffer.clear();
        m_modified = false;
        placeInView(row, at);
        return;
    }
    auto row = std::make_shared<Row>();
    row->values = m_buffer;
    row->state = RowState::Inserted;
    row->changeSeq = ++m_seq;
    int naturalPos = int(m_view.size());
    // For an insert, the row goes before the current row both in storage and in the view (at
    // m_cur).
    const Row* before = (!m_appending && m_cur >= 0) ? currentRow() : nullptr;
    if (before) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const RowPtr& r) { return r.get() == before; });
        m_rows.insert(it, row);
        naturalPos = m_cur;
    } else {
        m_rows.push_back(row);
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_modified = false;
    m_appending = false;
    placeInView(row, naturalPos);
}

void ClientDataSet::remove()
{
    checkActive();
    // Deleting during an insert only discards the new row.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    Row* r = currentRow();
    if (!r)
        raiseDatabaseError(m_name, dberr::DataSetEmpty);
    const RowPtr row = m_view[m_cur];
    // A row inserted since the last merge leaves no trace. Other rows are kept as Deleted, with
    // their original values, so that cancelUpdates can restore them.
    if (row->state == RowState::Inserted) {
        m_rows.erase(std::find(m_rows.begin(), m_rows.end(), row));
    } else {
        if (row->state == RowState::Unchanged)
            row->orig = row->values;
        row->state = RowState::Deleted;
        row->changeSeq = ++m_seq;
    }
    const int at = m_cur;
    m_view.erase(m_view.begin() + at);
    // The cursor stays at the same position, or moves to the new last row.
    setCurrent(std::min(at, int(m_view.size()) - 1));
}

// ---------------------------------------------------------------- change log

int ClientDataSet::changeCount() const
{
    // Deleted rows stay in m_rows, so they are counted too.
    int n = 0;
    for (const RowPtr& r : m_rows)
        if (r->state != RowState::Unchanged)
            ++n;
    return n;
}

void ClientDataSet::mergeChangeLog()
{
    // The view is not rebuilt; deleted rows were already out of it.
    std::erase_if(m_rows, [](const RowPtr& r) { return r->state == RowState::Deleted; });
    for (const RowPtr& r : m_rows) {
        r->state = RowState::Unchanged;
        r->orig.clear();
    }
}

void ClientDataSet::cancelUpdates()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    // Inserted rows are erased, and modified or deleted rows get their original values back and
    // are recalculated. The view is then rebuilt with the cursor on the first row.
    std::erase_if(m_rows, [](const RowPtr& r) { return r->state == RowState::Inserted; });
    for (const RowPtr& r : m_rows) {
        if (r->state == RowState::Modified || r->state == RowState::Deleted) {
            r->values = r->orig;
            r->orig.clear();
            r->state = RowState::Unchanged;
            recalc(*r);
        }
    }
    rebuildView();
    setCurrent(0);
    m_bof = true;
}

void ClientDataSet::revertRecord()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    Row* r = currentRow();
    if (!r || r->state == RowState::Unchanged)
        return;
    const int at = m_cur;
    // A row inserted since the last merge is removed outright. Other rows get their original
    // values back and are placed again, since their keys may change.
    if (r->state == RowState::Inserted) {
        const RowPtr keep = m_view[at];
        m_rows.erase(std::find(m_rows.begin(), m_rows.end(), keep));
        m_view.erase(m_view.begin() + at);
        setCurrent(std::min(at, int(m_view.size()) - 1));
        return;
    }
    r->values = r->orig;
    r->orig.clear();
    r->state = RowState::Unchanged;
    recalc(*r);
    const RowPtr row = m_view[at];
    m_view.erase(m_view.begin() + at);
    placeInView(row, at);
}

// ---------------------------------------------------------------- index, search, filter

void ClientDataSet::setIndexFieldNames(const QString& names)
{
    // Setting the index while open posts any pending edit first.
    if (isActive())
        checkBrowseMode();
    const Row* cur = isActive() ? currentRow() : nullptr;
    m_indexFields = (names.trimmed().isEmpty() || m_defs.isEmpty()) ? QList<int>() : parseFieldList(names);
    m_indexNames = names;
    if (isActive()) {
        rebuildView();
        // The same row stays current when it is still visible. Otherwise the cursor goes to the
        // first row (viewIndexOf gives -1, raised to 0).
        setCurrent(cur ? std::max(0, viewIndexOf(cur)) : 0);
    }
}

void ClientDataSet::setUniqueIndex(bool unique) { m_uniqueIndex = unique; }

bool ClientDataSet::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    checkBrowseMode();
    const QList<int> idx = parseFieldList(fields);
    // Each listed field needs exactly one value.
    if (idx.size() != values.size())
        raiseDatabaseError(m_name, dberr::FieldIndexError);
    QVariantList keys;
    for (int i = 0; i < idx.size(); ++i) {
        const FieldDef& d = m_defs[idx[i]];
        const bool text = d.kind == FieldKind::String || d.kind == FieldKind::Memo;
        try {
            // A partial key is a text prefix, so it is never cut to the field's size.
            keys.append(text ? QVariant(values[i].isNull() ? QVariant() : QVariant(values[i].toString()))
                             : convertIn(idx[i], values[i]));
        } catch (const DatabaseError&) {
            return false;  // a key that the field cannot hold matches no row
        } catch (const ConvertError&) {
            return false;
        }
    }
    // Rows are scanned in view order and the first match becomes current. For example, with
    // partialKey and key "Ma", "Maria" matches. A null key or null value is compared whole, not as
    // a prefix.
    for (int r = 0; r < int(m_view.size()); ++r) {
        const QVariantList& vals = m_view[r]->values;
        bool match = true;
        for (int i = 0; i < idx.size() && match; ++i) {
            const FieldDef& d = m_defs[idx[i]];
            const QVariant& v = vals.value(idx[i]);
            const bool text = d.kind == FieldKind::String || d.kind == FieldKind::Memo;
            if (text && options.partialKey && keys[i].isValid() && v.isValid()) {
                match = v.toString().startsWith(keys[i].toString(),
                                                options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                match = fieldvalue::compare(d.kind, v, keys[i], text && options.caseInsensitive) == 0;
            }
        }
        if (match) {
            setCurrent(r);
            return true;
        }
    }
    return false;
}

bool ClientDataSet::findKey(const QVariantList& values)
{
    checkBrowseMode();
    if (m_indexFields.isEmpty())
        raiseDatabaseError(m_name, dberr::NoIndex);
    // The keys may cover a leading part of the index. For example, with index (A,B), the key [5]
    // finds the first row whose A is 5.
    if (values.isEmpty() || values.size() > m_indexFields.size())
        raiseDatabaseError(m_name, dberr::FieldIndexError);
    QVariantList keys;
    for (int i = 0; i < values.size(); ++i) {
        try {
            keys.append(convertIn(m_indexFields[i], values[i]));
        } catch (const DatabaseError&) {
            return false;
        } catch (const ConvertError&) {
            return false;
        }
    }
    auto cmp = [&](const QVariantList& rowVals) {
        for (int i = 0; i < keys.size(); ++i) {
            const int f = m_indexFields[i];
            const int c = fieldvalue::compare(m_defs[f].kind, rowVals.value(f), keys[i]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    // Binary search needs the view sorted by the index fields, which rebuildView and placeInView
    // keep. lower_bound gives the first row with an equal key.
    auto it = std::lower_bound(m_view.begin(), m_view.end(), 0,
                               [&](const RowPtr& e, int) { return cmp(e->values) < 0; });
    if (it == m_view.end() || cmp((*it)->values) != 0)
        return false;
    setCurrent(int(it - m_view.begin()));
    return true;
}

void ClientDataSet::setFilter(std::function<bool(const ClientDataSet&)> predicate)
{
    m_filter = std::move(predicate);
    // A new predicate changes the view only while filtering is on. The cursor then goes to the
    // first row with bof set.
    if (isActive() && m_filtered) {
        checkBrowseMode();
        rebuildView();
        setCurrent(0);
        m_bof = true;
    }
}

void ClientDataSet::setFiltered(bool on)
{
    // Setting the same state again does nothing and keeps the cursor where it is.
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (isActive()) {
        checkBrowseMode();
        rebuildView();
        setCurrent(0);
        m_bof = true;
    }
}

} // namespace qolt

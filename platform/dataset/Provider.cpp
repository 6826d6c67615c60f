// The provider side of ClientDataSet: selecting through a sql::Backend and
// resolving the change log back into the update table.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/SqlParams.h"
#include "platform/sql/Transaction.h"
#include <algorithm>
#include <unordered_set>

namespace qolt {

using sql::FieldKind;

FieldDef fieldDefOf(const sql::Column& c)
{
    FieldDef d;
    d.name = c.name;
    d.kind = c.kind;
    d.size = c.size;
    d.precision = c.precision;
    d.scale = c.scale;
    d.required = !c.nullable;
    return d;
}

void openQuery(ClientDataSet& cds, sql::Backend& db, const QString& sql, const QVariantList& params)
{
    cds.close();
    cds.setBackend(&db);
    cds.setCommandText(sql);
    cds.setParams(params);
    cds.open();
    cds.first();
}

void ClientDataSet::setCommandText(const QString& sql)
{
    m_commandText = sql;
}

void ClientDataSet::setParam(const QString& name, const QVariant& value)
{
    QString key = name.toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    m_namedParams.insert(key, value);
}

void ClientDataSet::setParams(const QVariantList& values) { m_positionalParams = values; }

void ClientDataSet::clearParams()
{
    m_namedParams.clear();
    m_positionalParams.clear();
}

QString ClientDataSet::updateTableName() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    const QString fromSql = firstTableAfterFrom(m_commandText);
    return fromSql.isEmpty() ? m_sourceTable : fromSql;
}

void ClientDataSet::openFromBackend()
{
    const BoundStatement st = bindParameters(m_commandText, m_namedParams, m_positionalParams);
    std::unique_ptr<sql::Cursor> cursor = m_backend->select(st.sql, st.params);
    const QList<sql::Column>& cols = cursor->columns();

    if (!m_declared) {
        QList<FieldDef> defs;
        for (const sql::Column& c : cols)
            defs.append(fieldDefOf(c));
        adoptDefs(defs, true);
    }
    m_sourceTable.clear();
    for (const sql::Column& c : cols) {
        if (c.table.isEmpty() || (!m_sourceTable.isEmpty() && c.table.compare(m_sourceTable, Qt::CaseInsensitive)))
            continue;
        m_sourceTable = c.table;
    }
    // Declared fields are filled from the column of the same name; a declared
    // field the select does not return is an error, extra columns are ignored.
    std::vector<int> source(m_defs.size(), -1);
    for (int i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].calculated)
            continue;
        for (int j = 0; j < cols.size(); ++j)
            if (cols[j].name.compare(m_defs[i].name, Qt::CaseInsensitive) == 0) {
                source[i] = j;
                break;
            }
        if (source[i] < 0)
            fieldNotFound(m_defs[i].name);
    }
    resetData();
    m_indexFields = m_indexNames.isEmpty() ? QList<int>() : parseFieldList(m_indexNames);
    m_state = State::Browse;
    try {
        while (cursor->next()) {
            auto row = std::make_shared<Row>();
            row->values = QVariantList(m_defs.size());
            for (int i = 0; i < m_defs.size(); ++i)
                if (source[i] >= 0)
                    row->values[i] = fieldvalue::toKind(m_defs[i], cursor->value(source[i]));
            recalc(*row);
            m_rows.push_back(row);
        }
        rebuildView();
    } catch (...) {
        resetData();
        m_state = State::Inactive;
        throw;
    }
    setCurrent(0);
    m_bof = true;
    m_eof = m_view.empty();
}

namespace {

QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const DataLayerError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

bool inWhereClause(const FieldDef& d)
{
    return !d.calculated && d.kind != FieldKind::Blob && d.kind != FieldKind::Memo;
}

QString checkedName(const QString& name)
{
    if (!isPlainIdentifier(name))
        raiseDatabaseError(dberr::InvalidIdentifier, name);
    return name;
}

} // namespace

void ClientDataSet::revertRows(const std::vector<Row*>& rows)
{
    for (Row* r : rows) {
        if (r->state == RowState::Inserted) {
            std::erase_if(m_rows, [r](const RowPtr& p) { return p.get() == r; });
        } else if (r->state != RowState::Unchanged) {
            r->values = r->orig;
            r->orig.clear();
            r->state = RowState::Unchanged;
            recalc(*r);
        }
    }
}

void ClientDataSet::mergeApplied(const std::vector<AppliedRow>& rows)
{
    // Only rows left as they were applied: a row changed again since waits for
    // the next apply.
    std::unordered_set<const Row*> removed;
    for (const AppliedRow& a : rows) {
        Row& r = *a.row;
        if (r.changeSeq != a.changeSeq || r.state == RowState::Unchanged)
            continue;
        if (r.state == RowState::Deleted) {
            removed.insert(&r);
            continue;
        }
        r.state = RowState::Unchanged;
        r.orig.clear();
    }
    if (!removed.empty())
        std::erase_if(m_rows, [&](const RowPtr& p) { return removed.contains(p.get()); });
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    checkBrowseMode();
    if (!m_backend)
        raiseDatabaseError(m_name, dberr::NoBackend);

    std::vector<RowPtr> changes;
    for (const RowPtr& r : m_rows)
        if (r->state != RowState::Unchanged)
            changes.push_back(r);
    std::sort(changes.begin(), changes.end(),
              [](const RowPtr& a, const RowPtr& b) { return a->changeSeq < b->changeSeq; });
    if (changes.empty())
        return 0;

    const QString tableName = updateTableName().trimmed();
    if (tableName.isEmpty())
        raiseDatabaseError(m_name, dberr::NoUpdateTable);
    const QString table = checkedName(tableName);

    // Joins the caller's transaction, or begins one of its own; an error
    // raised below leaves the scope (an own transaction is rolled back).
    sql::Transaction transaction(*m_backend);
    int errors = 0;
    std::vector<Row*> cancelled;
    for (const RowPtr& rowPtr : changes) {
        Row* row = rowPtr.get();
        QString sqlText;
        QVariantList params;
        auto whereClause = [&]() {
            QStringList conds;
            auto addCond = [&](int i) {
                const QVariant& old = row->orig.value(i);
                if (!old.isValid() || old.isNull()) {
                    conds << checkedName(m_defs[i].name) + QLatin1String(" IS NULL");
                } else {
                    conds << checkedName(m_defs[i].name) + QLatin1String(" = ?");
                    params.append(old);
                }
            };
            // Key fields for the key-only and changed modes (all where fields
            // when no key is flagged), every where field otherwise.
            QList<int> keys;
            for (int i = 0; i < m_defs.size(); ++i)
                if (m_defs[i].flags.inKey && inWhereClause(m_defs[i]))
                    keys.append(i);
            const bool byKey = m_updateMode != UpdateMode::WhereAll && !keys.isEmpty();
            for (int i = 0; i < m_defs.size(); ++i) {
                const FieldDef& d = m_defs[i];
                if (!inWhereClause(d))
                    continue;
                bool use = false;
                if (!byKey)
                    use = d.flags.inWhere || d.flags.inKey;
                else if (keys.contains(i))
                    use = true;
                else if (m_updateMode == UpdateMode::WhereChanged)
                    use = d.flags.inWhere && row->state == RowState::Modified
                          && !fieldvalue::sameValue(d.kind, row->values.value(i), row->orig.value(i));
                if (use)
                    addCond(i);
            }
            if (conds.isEmpty())
                raiseDatabaseError(dberr::NoKeySpecified);
            return conds.join(QLatin1String(" AND "));
        };

        UpdateRow info;
        for (const FieldDef& d : m_defs)
            if (!d.calculated)
                info.fieldNames << d.name;
        for (int i = 0; i < m_defs.size(); ++i) {
            if (m_defs[i].calculated)
                continue;
            if (row->state != RowState::Inserted)
                info.oldValues << row->orig.value(i);
            if (row->state != RowState::Deleted)
                info.newValues << row->values.value(i);
        }

        if (row->state == RowState::Inserted) {
            info.kind = UpdateRow::Kind::Insert;
            QStringList cols, marks;
            for (int i = 0; i < m_defs.size(); ++i) {
                const FieldDef& d = m_defs[i];
                const QVariant& v = row->values.value(i);
                if (d.calculated || !d.flags.inUpdate || !v.isValid() || v.isNull())
                    continue;
                cols << checkedName(d.name);
                marks << QStringLiteral("?");
                params.append(v);
            }
            sqlText = cols.isEmpty() ? QLatin1String("INSERT INTO ") + table + QLatin1String(" DEFAULT VALUES")
                                     : QLatin1String("INSERT INTO ") + table + QLatin1String(" (")
                                           + cols.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
                                           + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        } else if (row->state == RowState::Modified) {
            info.kind = UpdateRow::Kind::Modify;
            QStringList sets;
            for (int i = 0; i < m_defs.size(); ++i) {
                const FieldDef& d = m_defs[i];
                if (d.calculated || !d.flags.inUpdate
                    || fieldvalue::sameValue(d.kind, row->values.value(i), row->orig.value(i)))
                    continue;
                sets << checkedName(d.name) + QLatin1String(" = ?");
                params.append(row->values.value(i));
            }
            if (sets.isEmpty())
                continue;  // edited back to what was loaded: nothing to write
            sqlText = QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + sets.join(QLatin1String(", "))
                      + QLatin1String(" WHERE ");
            sqlText += whereClause();
        } else {
            info.kind = UpdateRow::Kind::Delete;
            sqlText = QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE ");
            sqlText += whereClause();
        }

        QString failure;
        try {
            const qint64 affected = m_backend->execute(sqlText, params);
            if (affected == 0)
                failure = QString::fromLatin1(dberr::RecordChanged);
            else if (affected > 1)
                failure = QString::fromLatin1(dberr::TooManyRecordsModified);
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        if (failure.isEmpty())
            continue;
        ++errors;
        const ReconcileAction action = m_reconcile ? m_reconcile(failure, info) : ReconcileAction::Skip;
        if (action == ReconcileAction::Cancel)
            cancelled.push_back(row);
        if (action == ReconcileAction::Abort || (maxErrors >= 0 && errors > maxErrors))
            break;
    }

    if (errors > 0) {
        transaction.rollback();  // an own transaction now; the caller's is the caller's
        if (!cancelled.empty()) {
            const Row* cur = currentRow();
            revertRows(cancelled);
            rebuildView();
            const int at = cur ? viewIndexOf(cur) : -1;
            setCurrent(at < 0 ? 0 : at);
        }
        return errors;
    }
    std::vector<AppliedRow> applied;
    applied.reserve(changes.size());
    for (const RowPtr& r : changes)
        applied.push_back({r, r->changeSeq});
    m_backend->afterCommit([this, alive = std::weak_ptr<char>(m_alive), applied = std::move(applied)] {
        if (!alive.expired())
            mergeApplied(applied);
    });
    transaction.commit();
    return 0;
}

} // namespace qolt

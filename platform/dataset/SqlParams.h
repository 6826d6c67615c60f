#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

namespace qolt {

// A statement in the form a sql::Backend takes: "?" placeholders and their values in order.
struct BoundStatement {
    QString sql;
    QVariantList params;
};

// Replaces every ":NAME" parameter (outside quotes and comments) by "?" and
// lists the values in order; "?" placeholders take `positional` in order.
// `named` is keyed by the upper-case name. The values are only ever bound.
// Throws DatabaseError for a parameter without a value.
BoundStatement bindParameters(const QString& sql, const QHash<QString, QVariant>& named,
                              const QVariantList& positional = {});

// The first table named after the top-level FROM of a select ("" when none).
QString firstTableAfterFrom(const QString& sql);

// A name that may stand in SQL text as it is: a letter or '_' then letters,
// digits, '_' or '$'. Table and field names pass this test before the
// resolver writes them into a statement.
bool isPlainIdentifier(const QString& name);

} // namespace qolt

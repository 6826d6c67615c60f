#pragma once
#include "platform/sql/SqlBackend.h"

#include <QString>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qolt::layout {

// One column of a statement: the name it is read by and the expression that gives it.
struct SelectColumn {
    std::string_view alias;
    std::string_view expression;
};

// The columns of one statement. The same table builds the SELECT list and
// gives each column's index by its name at compile time, so a row is read by
// name and the list and the reads cannot drift apart:
//
//     constexpr ColumnTable<2> kCols{{{{"EMPENHO", "A.NEMPG"}, {"VALOR", "A.VADEM"}}}};
//     consteval int col(std::string_view name) { return kCols.index(name); }
//     ... "SELECT " + kCols.selectList() + " FROM ..." ...  cursor->value(col("VALOR"))
template <std::size_t N>
struct ColumnTable {
    std::array<SelectColumn, N> columns;

    // Index of the column `alias`; a name the table lacks does not compile.
    constexpr int index(std::string_view alias) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (columns[i].alias == alias)
                return int(i);
        throw std::logic_error("no such column");
    }

    // "expression AS alias, ..." in the table's order.
    QString selectList() const
    {
        QString out;
        for (std::size_t i = 0; i < N; ++i) {
            if (columns[i].alias.empty() || columns[i].expression.empty())
                throw std::logic_error("column table with an empty entry");
            if (i)
                out += QStringLiteral(", ");
            out += QString::fromLatin1(columns[i].expression.data(), qsizetype(columns[i].expression.size()));
            out += QStringLiteral(" AS ");
            out += QString::fromLatin1(columns[i].alias.data(), qsizetype(columns[i].alias.size()));
        }
        return out;
    }

    // Throws when the cursor's columns are not the table's, in its order.
    void check(const sql::Cursor& cursor) const
    {
        const auto& got = cursor.columns();
        if (std::size_t(got.size()) != N)
            throw std::logic_error("statement returns another number of columns than its table");
        for (std::size_t i = 0; i < N; ++i) {
            const QString want =
                QString::fromLatin1(columns[i].alias.data(), qsizetype(columns[i].alias.size()));
            if (got[qsizetype(i)].name.compare(want, Qt::CaseInsensitive) != 0)
                throw std::logic_error("statement column " + got[qsizetype(i)].name.toStdString()
                                       + " stands where its table has " + want.toStdString());
        }
    }
};

// Every row of `sql` (bound to `params`), whose columns must be `table`'s, as
// lists of values in the table's order: for files that read their rows first
// and write them after.
template <std::size_t N>
QList<QVariantList> readRows(sql::Backend& db, const QString& sql, const QVariantList& params,
                             const ColumnTable<N>& table)
{
    QList<QVariantList> rows;
    auto c = db.select(sql, params);
    table.check(*c);
    while (c->next()) {
        QVariantList row;
        row.reserve(qsizetype(N));
        for (std::size_t i = 0; i < N; ++i)
            row << c->value(int(i));
        rows << row;
    }
    return rows;
}

// Index of the column `name` of a cursor, looked up once per statement (for
// statements without a column table); -1 when it has none and `required` is
// false, else std::logic_error.
inline int columnIndex(const sql::Cursor& cursor, const char* name, bool required = true)
{
    const auto& columns = cursor.columns();
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    if (required)
        throw std::logic_error(std::string("statement has no column ") + name);
    return -1;
}

} // namespace qolt::layout

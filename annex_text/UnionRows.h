#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace qolt {

// A value of a result column as Firebird compares it: NULL, or a text.
struct SqlText {
    bool isNull = true;
    QString text;

    static SqlText of(const QVariant& value);
    // The part of a text Firebird compares: the text without its trailing blanks.
    static QString significant(const QString& text);
    // Firebird's order for a text column of the accounting database
    // (character set WIN1252, its binary collation): NULL before any text;
    // texts by their CP1252 bytes, the shorter taken as padded with blanks, so
    // that "A" and "A " are equal. Negative, zero or positive.
    static int compare(const SqlText& a, const SqlText& b);
};

// The rows of a statement's UNION, gathered in code from several reads: each
// row kept once (rows whose columns are all equal as Firebird compares them
// are one; the first one added stands for them), and given back in the order
// of the statement's ORDER BY (the columns `orderBy` names, by index), rows
// equal there ordered by their other columns from the first.
class UnionRows {
public:
    using Row = QList<SqlText>;

    explicit UnionRows(QList<int> orderBy) : m_orderBy(std::move(orderBy)) {}

    void add(const Row& row);
    QList<Row> ordered() const;

private:
    static QString identity(const Row& row);

    QList<int> m_orderBy;
    QList<Row> m_rows;
    QSet<QString> m_seen;
};

} // namespace qolt

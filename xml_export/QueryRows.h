#pragma once
// The whole result of one select through a database backend, read by column
// name without regard to case, with the conversions the XML generators need.
#include "platform/money/Decimal.h"
#include "platform/sql/SqlBackend.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace qolt::xmlexport {

// A column name the result does not have, or a value that does not convert.
class QueryFieldError : public std::runtime_error {
public:
    explicit QueryFieldError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class QueryRows {
public:
    // Runs `sql` with its "?" parameters bound to `params` and fetches every row.
    static QueryRows select(sql::Backend& db, const QString& sql, const QVariantList& params = {});

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // The value of a column of row `row` (invalid QVariant for NULL); throws
    // QueryFieldError when the result has no such column.
    QVariant value(int row, const QString& column) const;

    // Text as stored (numbers in plain digits, decimals with a point, dates as
    // YYYY-MM-DD); NULL reads as empty text.
    QString text(int row, const QString& column) const;
    // A whole number; texts are read as digits with blanks around them allowed.
    // NULL reads as 0; anything else raises QueryFieldError.
    qint64 integer(int row, const QString& column) const;
    // A date; NULL reads as a null QDate.
    QDate date(int row, const QString& column) const;
    // An exact amount; NULL reads as 0.
    Decimal decimal(int row, const QString& column) const;

private:
    int columnIndex(const QString& column) const;

    QHash<QString, int> m_index; // upper-case name -> position
    QList<QVariantList> m_rows;
};

// Conversions shared with callers that hold a single value.
QString variantText(const QVariant& v);
qint64 variantInteger(const QVariant& v, const QString& what);

} // namespace qolt::xmlexport

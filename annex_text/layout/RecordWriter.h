#pragma once
#include "annex_text/layout/RecordLayout.h"
#include "platform/money/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace qolt {
class AnnexFileWriter;
}

namespace qolt::layout {

// Fills the fields of one record kind by name and writes the line through the
// file writer. It is the one place that makes a value fit its field:
// - a shorter value is padded as the field's kind says;
// - a longer one is cut to the width (or, where the layout keeps it whole,
//   written whole) and logged with code 4 naming the field and the value;
// - a character below 0x20 other than the tab inside a value becomes a blank
//   and the value is logged with code 4: no value can split a record.
// Problems are logged on the line the record receives, as they are found.
//
// Every field that takes a value must be set before write(); write() clears
// the values for the next record of the same kind.
class RecordWriter {
public:
    RecordWriter(AnnexFileWriter& writer, const RecordLayout& layout);

    // A text for a text, zeros or date field.
    RecordWriter& set(const char* field, const QString& value);
    // An exact amount for an amount field.
    RecordWriter& set(const char* field, const Decimal& value);
    // A date for a date field (an invalid date gives blanks).
    RecordWriter& set(const char* field, const QDate& value);
    // A date column as read: QDate, QDateTime, a text taken as it stands, or NULL.
    RecordWriter& setDate(const char* field, const QVariant& value);

    // The value as the field would hold it, without logging anything: for
    // checks and log texts that quote a formatted field.
    QString formatted(const char* field, const QString& value) const;

    // Writes the record (its line number last when the layout has one).
    void write();

    const RecordLayout& layout() const { return m_layout; }

private:
    int slot(const char* field);
    void put(int index, const QString& value);

    AnnexFileWriter& m_w;
    const RecordLayout& m_layout;
    std::vector<QString> m_values;
    std::vector<bool> m_set;
    int m_hint = 0;
};

// Formats `value` for `spec`. `mended` tells whether control characters were
// blanked, `overflow` whether the value was longer than the field.
QString formatField(const FieldSpec& spec, const QString& value, bool* mended = nullptr, bool* overflow = nullptr);

// "dd/mm/yyyy" of a date without going through the locale; empty when invalid.
QString dateText(const QDate& date);

} // namespace qolt::layout

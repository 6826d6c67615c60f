#pragma once
#include "annex_text/layout/RecordLayout.h"
#include "platform/money/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <limits>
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
// - a character the court cannot read inside a value (a control character,
//   the tab included, or one CP1252 has no byte for: an undefined byte, an
//   emoji, a CJK letter) becomes a blank and the field is logged once with
//   code 4: no value can split a record or leave the code page;
// - a number-like field (a document, CPF, CNPJ, ledger code or whole number)
//   takes only the value's digits, so nothing can shift or cut them; a value
//   that held other characters than its field takes silently is logged once;
// - the text "#$D#$A" (a saved line break) is removed from a text;
// - an amount keeps the significant digits its field says.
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
    // The field's index: callers pass the same literals in the same order
    // record after record, so the name is mostly the one after the last.
    int slot(const char* field)
    {
        if (m_seen[size_t(m_hint)] != field)
            return slotElsewhere(field);
        const int i = m_hint;
        m_hint = i + 1 < int(m_seen.size()) ? i + 1 : 0;
        return i;
    }
    int slotElsewhere(const char* field);
    void put(int index, const QString& value);
    void putDigits(int index, const QString& value);
    // The common values written straight into the line; false leaves the
    // value to the general way (put, putDigits), which logs what it must.
    bool putZerosInPlace(int index, const QString& value);
    bool putDigitsInPlace(int index, const QString& value);
    // Places a formatted value: in the line when it has the field's width,
    // else kept aside for write() to splice in (a value kept whole).
    void place(int index, const QString& out);
    // `faults` are those of cp1252::Fault the value held.
    void logged(const FieldSpec& spec, const QString& value, unsigned faults, bool overflow);
    char* at(int index) { return m_line.data() + m_offsets[size_t(index)]; }

    AnnexFileWriter& m_w;
    const RecordLayout& m_layout;
    // The record is built in place, in CP1252: every field of its width at its
    // offset of `m_line` (fillers and literals written once); a value of
    // another length waits in `m_spilled` and the line is put together around it.
    QByteArray m_line;
    std::vector<int> m_offsets;
    std::vector<QString> m_spilled;
    std::vector<bool> m_isSpilled;
    std::vector<bool> m_set;
    int m_spills = 0;
    // The field names last seen at each place: callers pass the same literals
    // in the same order record after record, so a name is found by its address.
    std::vector<const char*> m_seen;
    int m_hint = 0;
    // The last date written and its text "dd/mm/yyyy".
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    char m_lastDate[10] = {};
};

// Formats `value` for `spec`. `mended` tells whether characters the file cannot
// hold were blanked, `overflow` whether the value was longer than the field.
QString formatField(const FieldSpec& spec, const QString& value, bool* mended = nullptr, bool* overflow = nullptr);

// "dd/mm/yyyy" of a date without going through the locale; empty when invalid.
QString dateText(const QDate& date);

} // namespace qolt::layout

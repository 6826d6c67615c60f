#pragma once
#include <QString>

#include <initializer_list>
#include <vector>

namespace qolt::layout {

// How a field of a fixed-width record turns its value into exactly its width.
enum class FieldKind {
    Text,       // trimmed, apostrophes made blanks, blanks on the right (TamString)
    TextRight,  // trimmed, blanks on the left (TamStringEsquerda)
    Amount,     // an exact amount in centavos, zero-filled on the left, "-" first (TamValor)
    Date,       // "dd/mm/yyyy", blanks when there is none
    Zeros,      // a text without points and commas, zero-filled on the left (TamValor of a text)
    Filler,     // blanks; takes no value
    AsGiven,    // trimmed, neither padded nor cut: the record is as long as the value makes it
    Literal,    // a fixed text (the record kind, "001", "00"); takes no value
    LineNumber, // the file's line counter, zero-filled; takes no value
};

// What a value longer than its field becomes. Either way it is logged with
// code 4 naming the field; only where the court's layout says a longer value
// is written as it stands does the record grow.
enum class Overflow {
    Cut,       // cut to the width (texts keep their first characters, numbers their last)
    KeepWhole, // written whole
};

struct FieldSpec {
    const char* name; // the column or the layout's name of the field; unique in its record
    int width;
    FieldKind kind;
    const char* literal = nullptr; // Literal only
    Overflow overflow = Overflow::Cut;

    bool takesValue() const
    {
        return kind != FieldKind::Filler && kind != FieldKind::Literal && kind != FieldKind::LineNumber;
    }
};

// One record kind of an annex file: its fields in the order they stand on the
// line. The table is the only place the widths are written.
class RecordLayout {
public:
    RecordLayout(const char* kind, std::initializer_list<FieldSpec> fields);

    const char* kind() const { return m_kind; }       // "0".."9", the record kind of the log lines
    int length() const { return m_length; }           // characters of a line, its CR LF apart
    int size() const { return int(m_fields.size()); }
    const FieldSpec& at(int i) const { return m_fields[size_t(i)]; }
    // Index of the field `name`; throws std::logic_error for a name the record lacks.
    // `hint` is where the search starts (fields are mostly filled in their order).
    int indexOf(const char* name, int hint = 0) const;
    int width(const char* name) const { return at(indexOf(name)).width; }
    // Whether the record has a field `name`.
    bool contains(const char* name) const;

private:
    const char* m_kind;
    std::vector<FieldSpec> m_fields;
    int m_length = 0;
};

// Shorthands for the tables.
constexpr FieldSpec text(const char* name, int width) { return {name, width, FieldKind::Text}; }
constexpr FieldSpec textWhole(const char* name, int width)
{
    return {name, width, FieldKind::Text, nullptr, Overflow::KeepWhole};
}
// A text the court's layout writes whole when longer: the record grows, and the
// longer value is logged (code 4) like any value that does not fit its field.
constexpr FieldSpec textGrowing(const char* name, int width)
{
    return {name, width, FieldKind::Text, nullptr, Overflow::KeepWhole};
}
// A code the court's layout takes as the database gives it: `width` is its usual
// length; any other length is kept, and logged (code 4), since it moves the record.
constexpr FieldSpec asGiven(const char* name, int width)
{
    return {name, width, FieldKind::AsGiven, nullptr, Overflow::KeepWhole};
}
constexpr FieldSpec textRight(const char* name, int width) { return {name, width, FieldKind::TextRight}; }
constexpr FieldSpec textRightWhole(const char* name, int width)
{
    return {name, width, FieldKind::TextRight, nullptr, Overflow::KeepWhole};
}
constexpr FieldSpec amount(const char* name, int width = 14) { return {name, width, FieldKind::Amount}; }
constexpr FieldSpec date(const char* name) { return {name, 10, FieldKind::Date}; }
constexpr FieldSpec zeros(const char* name, int width) { return {name, width, FieldKind::Zeros}; }
// A whole number zero-filled on the left; a longer number is written whole.
constexpr FieldSpec zerosWhole(const char* name, int width)
{
    return {name, width, FieldKind::Zeros, nullptr, Overflow::KeepWhole};
}
constexpr FieldSpec filler(int width) { return {"", width, FieldKind::Filler}; }
constexpr FieldSpec literal(const char* name, const char* value, int width)
{
    return {name, width, FieldKind::Literal, value};
}
constexpr FieldSpec lineNumber() { return {"LINHA", 10, FieldKind::LineNumber}; }

} // namespace qolt::layout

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

// What a field's value may hold.
enum class Content {
    Any,
    // A document, CPF, CNPJ or ledger code: only its digits are written, then
    // padded or cut as the kind says. The points, dashes, slashes and blanks it
    // is typed with go without a word; any other character is logged (code 4).
    Digits,
    // A whole number: only its digits, leading zeros beyond the width dropped;
    // any other character than a digit is logged (code 4).
    Number,
};

struct FieldSpec {
    const char* name; // the column or the layout's name of the field; unique in its record
    int width;
    FieldKind kind;
    const char* literal = nullptr; // Literal only
    Overflow overflow = Overflow::Cut;
    Content content = Content::Any;
    // Whether a value of another length than the width is logged. Only where
    // the court's layout itself makes the length follow the value or cut it
    // (the organ code of a header) is it not.
    bool lengthLogged = true;
    // Amounts only: the significant digits the amount keeps (more are rounded,
    // see valorSignificativo); 0 keeps them all.
    int significant = 0;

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
// An amount of at most eleven significant digits (the budget execution files,
// the agreements, the advances' returns and the works).
constexpr FieldSpec amount11(const char* name, int width = 14)
{
    FieldSpec f{name, width, FieldKind::Amount};
    f.significant = 11;
    return f;
}
constexpr FieldSpec date(const char* name) { return {name, 10, FieldKind::Date}; }
constexpr FieldSpec zeros(const char* name, int width) { return {name, width, FieldKind::Zeros}; }
// A whole number zero-filled on the left; a longer number is written whole.
constexpr FieldSpec number(const char* name, int width)
{
    FieldSpec f{name, width, FieldKind::Zeros, nullptr, Overflow::KeepWhole};
    f.content = Content::Number;
    return f;
}
// The field `f` made of the value's digits only (a document, CPF, CNPJ or
// ledger code), then padded or cut as `f` says.
constexpr FieldSpec digitsOf(FieldSpec f)
{
    f.content = Content::Digits;
    return f;
}
// A code written as stored: trimmed, neither padded nor cut, and its length
// never logged (the header's length follows it, as the court's layout says).
constexpr FieldSpec asStored(const char* name, int width)
{
    FieldSpec f{name, width, FieldKind::AsGiven, nullptr, Overflow::KeepWhole};
    f.lengthLogged = false;
    return f;
}
// The field `f` whose length, cut or kept whole as the court's layout says,
// is not logged.
constexpr FieldSpec lengthUnlogged(FieldSpec f)
{
    f.lengthLogged = false;
    return f;
}
constexpr FieldSpec filler(int width) { return {"", width, FieldKind::Filler}; }
constexpr FieldSpec literal(const char* name, const char* value, int width)
{
    return {name, width, FieldKind::Literal, value};
}
constexpr FieldSpec lineNumber() { return {"LINHA", 10, FieldKind::LineNumber}; }

} // namespace qolt::layout

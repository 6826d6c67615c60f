/*
 * Implements RecordLayout's construction and its name lookups. The constructor checks each
 * FieldSpec and adds the declared widths into m_length. Of the lookups, indexOf throws on a
 * missing name, while contains only reports whether the name is there.
 */
#include "annex_text/layout/RecordLayout.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace qolt::layout {

RecordLayout::RecordLayout(const char* kind, std::initializer_list<FieldSpec> fields)
    : m_kind(kind), m_fields(fields)
{
    for (const FieldSpec& f : m_fields) {
        if (f.width <= 0)
            throw std::logic_error(std::string("record ") + kind + ": field " + f.name + " without width");
        if (f.kind == FieldKind::Literal && int(std::strlen(f.literal)) != f.width)
            throw std::logic_error(std::string("record ") + kind + ": literal " + f.name + " of another width");
        m_length += f.width;
    }
}

int RecordLayout::indexOf(const char* name, int hint) const
{
    const int n = size();
    for (int k = 0; k < n; ++k) {
        // The search wraps around from hint: with five fields and hint 3 it tries 3, 4, 0, 1, 2,
        // so fields filled in their order are found at once.
        const int i = (hint + k) % n;
        const char* own = m_fields[size_t(i)].name;
        if (own == name || std::strcmp(own, name) == 0)
            return i;
    }
    throw std::logic_error(std::string("record ") + m_kind + " has no field " + name);
}

bool RecordLayout::contains(const char* name) const
{
    for (const FieldSpec& f : m_fields)
        if (std::strcmp(f.name, name) == 0)
            return true;
    return false;
}

} // namespace qolt::layout

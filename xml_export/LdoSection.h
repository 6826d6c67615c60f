#pragma once
// Leaves of one section of the LDO document written by their tags, the way the
// generator's tables name them (a line's stem and a year suffix). Every tag is
// checked against the section type's binding table, so a misspelt stem fails at
// once instead of writing an element the court's schema does not have.
#include "platform/dataset/ClientDataSet.h"
#include "platform/xml/XmlBinding.h"

#include <QString>
#include <QStringList>
#include <span>

namespace qolt::xmlexport {

// The whole-number value of an amount column, as the document's 64-bit leaves carry
// it: the nearest whole number, an exact half to the even neighbour; null is 0.
qint64 valorInteiro(const Field& field);

class LdoSection : private xml::TXMLNode {
public:
    // `section`: the section element; `type`: its binding type ("EvolucaoPL06Tipo").
    LdoSection(const xml::TXMLNode& section, const char* type);

    // Every leaf of the type, in model order: 64-bit leaves 0, text leaves `text`.
    void zeroFill(const QString& text = QStringLiteral("0")) const;

    // Throws std::logic_error for a tag the section type does not have.
    void setInt64(const QString& tag, qint64 value) const;
    void setText(const QString& tag, const QString& value) const;
    void check(const QString& tag) const;

private:
    const char* m_type;
    QStringList m_tags;
};

// One line of a section's table: the row's COD and the stem of the line's leaves.
struct LinhaCod {
    int cod;
    const char* stem;
};

// Where each amount column of a row goes: the column and the suffix added to the stem.
struct ColunaAno {
    const char* column;
    const char* suffix;
};

// Reads `sql` (its rows carry COD and the columns) and writes, for each row whose
// COD is in `lines`, every column into stem + suffix. Rows with another COD are
// skipped; a later row with the same COD overwrites an earlier one. Every leaf the
// table names is checked first, so a misspelt stem fails whatever rows there are.
void preencherPorCod(const LdoSection& section, sql::Backend& db, const QString& sql,
                     std::span<const LinhaCod> lines, std::span<const ColunaAno> columns);

} // namespace qolt::xmlexport

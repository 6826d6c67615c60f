#include "xml_export/LdoSection.h"

#include "xml_binding/ldo/XSD_LDO.h"

#include <cstring>
#include <stdexcept>

namespace qolt::xmlexport {

qint64 valorInteiro(const Field& field)
{
    return field.asDecimal().toInt64(Decimal::Rounding::HalfEven);
}

LdoSection::LdoSection(const xml::TXMLNode& section, const char* type)
    : xml::TXMLNode(section), m_type(type), m_tags(xml::ChildTags(XSD_LDO::BindingTable(), type))
{
    if (m_tags.isEmpty())
        throw std::logic_error(std::string("LDO: binding type without leaves: ") + type);
}

void LdoSection::check(const QString& tag) const
{
    if (!m_tags.contains(tag))
        throw std::logic_error(QStringLiteral("LDO: %1 has no leaf %2").arg(QLatin1String(m_type), tag).toStdString());
}

void LdoSection::zeroFill(const QString& text) const
{
    for (const xml::XsdRow& row : XSD_LDO::BindingTable()) {
        if (std::strcmp(row.owner, m_type) != 0)
            continue;
        if (row.kind == xml::XsdRowKind::Int64)
            SetChildInt64(row.tag, 0);
        else if (row.kind == xml::XsdRowKind::Text)
            SetChildText(row.tag, text);
    }
}

void LdoSection::setInt64(const QString& tag, qint64 value) const
{
    check(tag);
    SetChildInt64(tag.toUtf8().constData(), value);
}

void LdoSection::setText(const QString& tag, const QString& value) const
{
    check(tag);
    SetChildText(tag.toUtf8().constData(), value);
}

void preencherPorCod(const LdoSection& section, sql::Backend& db, const QString& sql,
                     std::span<const LinhaCod> lines, std::span<const ColunaAno> columns)
{
    for (const LinhaCod& line : lines)
        for (const ColunaAno& c : columns)
            section.check(QString::fromUtf8(line.stem) + QLatin1String(c.suffix));

    ClientDataSet CdsAux3(QStringLiteral("CdsAux3"));
    openQuery(CdsAux3, db, sql);
    for (; !CdsAux3.eof(); CdsAux3.next()) {
        const int cod = CdsAux3.fieldByName(QStringLiteral("COD")).asInteger();
        for (const LinhaCod& line : lines) {
            if (line.cod != cod)
                continue;
            for (const ColunaAno& c : columns)
                section.setInt64(QString::fromUtf8(line.stem) + QLatin1String(c.suffix),
                                 valorInteiro(CdsAux3.fieldByName(QLatin1String(c.column))));
        }
    }
}

} // namespace qolt::xmlexport

#pragma once
#include <QString>
#include <stdexcept>

namespace qolt::xml {

// Failures of the XML document and its binding layer. Each carries a
// Portuguese text (UTF-8) ready for the application's error handler.
class EXMLDocError : public std::runtime_error
{
public:
    explicit EXMLDocError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A child element is missing and the document does not create nodes on demand.
class EXMLNodeNotFound : public EXMLDocError
{
public:
    explicit EXMLNodeNotFound(const QString& tag)
        : EXMLDocError(QStringLiteral("Nó \"%1\" não encontrado").arg(tag)), m_tag(tag) {}
    const QString& tag() const { return m_tag; }

private:
    QString m_tag;
};

// A numeric leaf or attribute holds an empty or non-numeric text.
class EXMLConvertError : public EXMLDocError
{
public:
    EXMLConvertError(const QString& name, const QString& text)
        : EXMLDocError(QStringLiteral("Não foi possível converter o valor \"%1\" de \"%2\" em número")
                           .arg(text, name)) {}
};

// An item index outside a list of repeated elements.
class EXMLListIndexError : public EXMLDocError
{
public:
    EXMLListIndexError(const QString& itemTag, int index, int count)
        : EXMLDocError(QStringLiteral("Índice de lista fora dos limites (%1) em \"%2\" com %3 itens")
                           .arg(index).arg(itemTag).arg(count)) {}
};

} // namespace qolt::xml

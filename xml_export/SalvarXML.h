#pragma once
// Writer of the XML submission documents.
//
// Each line of the document is adjusted and the result written in ISO-8859-1,
// the encoding its declaration states, every line ended by CR LF:
//  - the declaration <?xml version="1.0"?> (or one naming another encoding)
//    becomes <?xml version="1.0" encoding="ISO-8859-1"?>;
//  - every empty default-namespace attribute ( xmlns="") is removed;
//  - every comma directly followed by a digit becomes a point, wherever it stands
//    (amounts formatted with a decimal comma; the court's importer expects it);
//  - a character outside ISO-8859-1 is written as a character reference &#N;.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The file could not be written; an existing file of that name is left as it was.
class ESalvarXMLError : public std::runtime_error
{
public:
    explicit ESalvarXMLError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One line as it goes into the file (before encoding).
QString AjustarLinhaXML(QString line);

// Appends one line of the document as it goes into the file: adjusted,
// encoded, ended by CR LF. The line holds no line break.
void AcrescentarLinhaXML(QByteArray& bytes, const QString& line);
// The same for a piece of a line, without the CR LF: the bytes of a line are
// those of its pieces when no adjustment spans two of them (a piece that is
// the whole text of an element, or markup without commas, blanks or "<?xml").
void AcrescentarTextoXML(QByteArray& bytes, const QString& text);

// The bytes of the file for the document's lines, or for its whole text.
QByteArray ConteudoArquivoXML(const QStringList& lines);
QByteArray ConteudoArquivoXML(const QString& xmlText);

// Writes the file through a temporary file beside it, so an existing file is only
// replaced by a complete one. Raises ESalvarXMLError when it cannot be written.
void SalvarXML(const QStringList& lines, const QString& fileName);
void SalvarXML(const QString& xmlText, const QString& fileName);
// The same for the file's bytes as ConteudoArquivoXML gives them.
void SalvarConteudoXML(const QByteArray& bytes, const QString& fileName);

#include "xml_export/SalvarXML.h"

#include <QRegularExpression>
#include "platform/files/WholeFile.h"


namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");

// Appends the ISO-8859-1 bytes of `text`; characters beyond it as decimal character references.
void appendLatin1WithReferences(QByteArray& bytes, const QString& text)
{
    // Most texts are all ISO-8859-1: one byte per character, written in one
    // go up to the first character that is not.
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char* out = bytes.data() + start;
    const QChar* in = text.constData();
    qsizetype plain = 0;
    for (; plain < text.size() && in[plain].unicode() < 0x100; ++plain)
        out[plain] = static_cast<char>(in[plain].unicode());
    bytes.truncate(start + plain);
    for (qsizetype i = plain; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (c.isSurrogate()) {
            code = 0xFFFD; // a lone half of a pair stands for no character
        }
        if (code < 0x100)
            bytes.append(static_cast<char>(code));
        else
            bytes.append("&#" + QByteArray::number(static_cast<quint32>(code)) + ';');
    }
}

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace

QString AjustarLinhaXML(QString line)
{
    // The declaration always names the encoding the bytes are written in.
    static const QRegularExpression declaration(
        QStringLiteral("<\\?xml version=\"1\\.0\"(?: encoding=\"[^\"]*\")?\\?>"));
    // Each adjustment is looked for only where its first characters stand
    // (most lines have none of them).
    if (line.contains(QLatin1String("<?xml")))
        line.replace(declaration, kDeclaration);
    line.remove(QStringLiteral(" xmlns=\"\""));
    if (line.contains(QLatin1Char(',')))
        for (char d = '0'; d <= '9'; ++d)
            line.replace(QString(QLatin1Char(',')) + QLatin1Char(d), QString(QLatin1Char('.')) + QLatin1Char(d));
    return line;
}

void AcrescentarTextoXML(QByteArray& bytes, const QString& text)
{
    appendLatin1WithReferences(bytes, AjustarLinhaXML(text));
}

void AcrescentarLinhaXML(QByteArray& bytes, const QString& line)
{
    AcrescentarTextoXML(bytes, line);
    bytes += "\r\n";
}

QByteArray ConteudoArquivoXML(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        AcrescentarLinhaXML(bytes, line);
    return bytes;
}

QByteArray ConteudoArquivoXML(const QString& xmlText)
{
    return ConteudoArquivoXML(splitLines(xmlText));
}

void SalvarXML(const QStringList& lines, const QString& fileName)
{
    SalvarConteudoXML(ConteudoArquivoXML(lines), fileName);
}

void SalvarConteudoXML(const QByteArray& bytes, const QString& fileName)
{
    QString reason;
    if (!qolt::WholeFile::save(fileName, bytes, &reason))
        throw ESalvarXMLError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason));
}

void SalvarXML(const QString& xmlText, const QString& fileName)
{
    SalvarXML(splitLines(xmlText), fileName);
}

#include "xml_export/XmlSubmission.h"

#include "xml_export/SalvarXML.h"
#include "xml_export/XmlDocumentWriter.h"
#include "platform/files/FileWrite.h"
#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QDomCharacterData>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>

namespace qolt::xmlexport {

namespace {
// The new log of a call is written under the log's name with this suffix.
const QString kNewLogSuffix = QStringLiteral(".tmp");

// Whether text[i] is a CR or an LF that is not one of a CR LF pair.
bool isLoneLineBreak(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r'))
        return i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n');
    if (c == QLatin1Char('\n'))
        return i == 0 || text.at(i - 1) != QLatin1Char('\r');
    return false;
}

// The element's place in the document, "remessa/programa[2]/acao[1]/nomeAcao":
// the position among its namesakes where it has any.
QString placeOf(const QDomElement& element)
{
    QString place;
    for (QDomElement e = element; !e.isNull(); e = e.parentNode().toElement()) {
        QString step = e.tagName();
        int before = 0;
        int after = 0;
        for (QDomElement s = e.previousSiblingElement(e.tagName()); !s.isNull(); s = s.previousSiblingElement(e.tagName()))
            ++before;
        if (!e.nextSiblingElement(e.tagName()).isNull())
            ++after;
        if (before + after > 0)
            step += QLatin1Char('[') + QString::number(before + 1) + QLatin1Char(']');
        place = place.isEmpty() ? step : step + QLatin1Char('/') + place;
    }
    return place;
}

// Every text and attribute value under `node` made as the document carries it
// (submissionValue): a lone CR or LF is written as a blank, as the other
// control characters are, before the tree writes it (a CR as a reference, an
// LF as a line of the file). Each value that holds a character the document
// cannot carry as it stands is passed to `foreign` with its place, once.
template <typename Foreign>
void mendValues(const QDomNode& node, const Foreign& foreign)
{
    // `value` made as the document carries it, through `set` where that
    // changes it; true when it holds a character to log.
    const auto mend = [](const QString& value, const auto& set) {
        if (!holdsForeignCharacter(value))
            return false;
        const QString carried = submissionValue(value);
        if (carried != value)
            set(carried);
        return true;
    };
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isCharacterData()) {
            QDomCharacterData data = child.toCharacterData();
            if (mend(data.data(), [&data](const QString& v) { data.setData(v); }))
                foreign(placeOf(node.toElement()));
        } else if (child.isElement()) {
            const QDomNamedNodeMap attributes = child.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                QDomAttr attribute = attributes.item(i).toAttr();
                if (mend(attribute.value(), [&attribute](const QString& v) { attribute.setValue(v); }))
                    foreign(placeOf(child.toElement()) + QStringLiteral("/@") + attribute.name());
            }
            mendValues(child, foreign);
        }
    }
}
} // namespace

QString sistemaGerador()
{
    return QStringLiteral("Qolt - Sistema Integrado de Gestão Pública Municipal");
}

namespace {
// A character the document cannot carry as it stands and the court's reader
// cannot read: one XML does not allow, or one of ISO-8859-1's own range that
// is a control character or has no byte in the court's code page (the tab,
// DEL, the C1 controls an undefined byte reads back as). Line breaks are the
// document's own and stay.
bool cannotCarryInSubmission(char16_t u)
{
    if (u == 0xA || u == 0xD)
        return false;
    if (u < 0x100)
        return cp1252::faultOf(u) != cp1252::NoFault;
    return u == 0xFFFE || u == 0xFFFF;
}
} // namespace

bool holdsForeignCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u > 0xFF || cannotCarryInSubmission(u) || isLoneLineBreak(text, i))
            return true;
    }
    return false;
}

QString withXmlCharactersOnly(QString text)
{
    const qsizetype n = text.size();
    QChar* c = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && c[i + 1].isLowSurrogate()) {
            ++i; // a whole pair: a character beyond U+FFFF, allowed
            continue;
        }
        if (cannotCarryInSubmission(u) || QChar::isSurrogate(u))
            c[i] = QLatin1Char(' ');
    }
    return text;
}

QString submissionValue(QString value)
{
    for (qsizetype i = 0; i < value.size(); ++i)
        if (isLoneLineBreak(value, i))
            value[i] = QLatin1Char(' ');
    return withXmlCharactersOnly(std::move(value));
}

void checkWellFormed(const QByteArray& bytes, const QString& fileName)
{
    // The bytes go to the parser a piece at a time: given them whole, it
    // would decode the whole document into one text twice the file's size.
    constexpr qsizetype piece = 64 * 1024;
    QXmlStreamReader pieces;
    qsizetype given = 0;
    for (;;) {
        do
            pieces.readNext();
        while (!pieces.atEnd());
        if (pieces.error() != QXmlStreamReader::PrematureEndOfDocumentError || given >= bytes.size())
            break;
        pieces.addData(bytes.mid(given, piece));
        given += piece;
    }
    // A root that ended before the last piece: blanks may follow it, and
    // anything else is read as a whole read reads it, for its message.
    QXmlStreamReader whole;
    QXmlStreamReader* reader = &pieces;
    if (!pieces.hasError() && given < bytes.size()
        && !QByteArrayView(bytes).sliced(given).trimmed().isEmpty()) {
        whole.addData(bytes);
        while (!whole.atEnd())
            whole.readNext();
        reader = &whole;
    }
    if (reader->hasError())
        throw ESalvarXMLError(QStringLiteral("O arquivo \"%1\" não foi gravado: o documento gerado não é um XML "
                                             "válido (linha %2, coluna %3): %4")
                                  .arg(fileName)
                                  .arg(reader->lineNumber())
                                  .arg(reader->columnNumber())
                                  .arg(reader->errorString()));
}

QString cpfGestor(const QString& cpf)
{
    QString out = cpf;
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char('-'));
    out.remove(QLatin1Char('/'));
    return out;
}

SubmissionFrame::SubmissionFrame(XmlGenContext& ctx, const SubmissionKind& kind)
    : m_ctx(ctx), m_kind(kind)
{
    m_logText = XmlErrorLog(ctx.folder).logPathText(QString::fromLatin1(kind.logName));
    m_newLog = LocalPath::resolve(m_logText) + kNewLogSuffix;
    QFile::remove(m_newLog); // left by a run that was killed
    m_problems = false;

    if (ctx.view) {
        ctx.view->setCurrentFile(QString::fromLatin1(kind.outputFile));
        ctx.view->setFilePosition(0);
        if (kind.fileBarMaximum >= 0)
            ctx.view->setFileMaximum(kind.fileBarMaximum);
    }

    openQuery(m_entity, ctx.db, QString::fromLatin1(kEntitySql));
    if (m_entity.isEmpty())
        throw XmlEntityMissing(QStringLiteral("A entidade do banco de dados (CADCLI.EMPRESA) não está cadastrada "
                                              "em TABEMPRESA; o arquivo %1 não foi gerado.")
                                   .arg(QString::fromLatin1(kind.outputFile)));

    const QString column = kind.orgao == OrgaoSource::CodAudesp ? QStringLiteral("CODAUDESP")
                                                                : QStringLiteral("EMPRESA");
    const qint64 orgao = m_entity.fieldByName(column).asLargeInt();
    if (orgao < 0 || orgao > qint64(0xFFFFFFFFu))
        raiseConvertError(dberr::NotInteger, m_entity.fieldByName(column).asString());
    m_codigoOrgao = quint32(orgao);
    m_cpfGestor = cpfGestor(m_entity.fieldByName(QStringLiteral("CPF_AUTORID")).asString());
}

SubmissionFrame::~SubmissionFrame()
{
    if (!m_saved)
        QFile::remove(m_newLog);
}

QString SubmissionFrame::outputPathText() const
{
    return m_ctx.folder + QString::fromLatin1(m_kind.outputFile);
}

void SubmissionFrame::prepareDocument()
{
    m_doc.SetVersion(QStringLiteral("1.0"));
    m_doc.SetEncoding(QStringLiteral("ISO-8859-1"));
    m_doc.SetOptions(xml::doNodeAutoCreate | xml::doNodeAutoIndent);
}

void SubmissionFrame::Log_erro(const QString& arquiv, const QString& reg, const QString& campo,
                               const QString& tabela, int seq, int erro)
{
    Q_UNUSED(arquiv);
    Q_UNUSED(tabela);
    Q_UNUSED(seq);
    XmlErrorLog::appendLine(m_newLog, m_logText, reg, campo, erro);
    m_problems = true;
}

XmlDocumentWriter SubmissionFrame::beginStream()
{
    XmlDocumentWriter document;
    document.open("remessa");
    document.leaf("codigoOrgao", qint64(m_codigoOrgao));
    document.leaf("cpfGestor", m_cpfGestor);
    document.leaf("tipoRemessa", qint64(m_kind.tipoRemessa));
    document.leaf("ano", qint64(quint32(m_ctx.ANO)));
    document.leaf("dataCriacao", m_ctx.today.toString(QStringLiteral("yyyy-MM-dd")));
    document.leaf("sistemaGerador", sistemaGerador());
    return document;
}

void SubmissionFrame::save()
{
    // A character outside ISO-8859-1 stays, as a character reference, and one
    // XML does not allow becomes a blank: the document stays well formed; the
    // value is logged with its place, since the court's reader may not show it.
    mendValues(m_doc.DocumentElement().DOMElement(), [this](const QString& place) { logForeignCharacter(place); });
    saveBytes(ConteudoArquivoXML(withXmlCharactersOnly(m_doc.XMLText())));
}

void SubmissionFrame::logForeignCharacter(const QString& place)
{
    Log_erro(QString(), QLatin1Char(' ') + place, QStringLiteral(" CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE"),
             QString(), 0, 4);
}

void SubmissionFrame::save(XmlDocumentWriter& document)
{
    while (document.depth() > 0)
        document.close();
    for (const QString& place : document.foreignPlaces())
        logForeignCharacter(place);
    saveBytes(document.bytes());
}

void SubmissionFrame::saveBytes(const QByteArray& bytes)
{
    checkWellFormed(bytes, outputPathText());
    SalvarConteudoXML(bytes, LocalPath::resolve(outputPathText()));
    putLogInPlace();
    if (m_problems)
        m_ctx.ERROS = 1;
}

void SubmissionFrame::putLogInPlace()
{
    m_saved = true;
    const QString old = LocalPath::resolve(m_logText);
    if (!m_problems) {
        // A stale log must never stand beside a clean new document.
        if (!LocalPath::removeFile(m_logText))
            throw XmlLogError(QStringLiteral("Não foi possível excluir o arquivo de log \"%1\".").arg(m_logText));
        return;
    }
    // rename() replaces the old log in one step; the name of an old log that
    // differs only in case is the old log too.
    if (std::rename(QFile::encodeName(m_newLog).constData(), QFile::encodeName(old).constData()) != 0) {
        const int cause = errno;
        QFile::remove(m_newLog);
        throw XmlLogError(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2")
                              .arg(m_logText, writeFailureReason(cause)));
    }
}

} // namespace qolt::xmlexport

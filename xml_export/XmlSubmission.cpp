#include "xml_export/XmlSubmission.h"

#include "xml_export/SalvarXML.h"
#include "platform/files/LocalPath.h"

#include <QXmlStreamReader>

namespace qolt::xmlexport {

QString sistemaGerador()
{
    return QStringLiteral("Qolt - Sistema Integrado de Gestão Pública Municipal");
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
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
                          || (u >= 0xE000 && u <= 0xFFFD);
        if (!allowed)
            c[i] = QLatin1Char(' ');
    }
    return text;
}

void checkWellFormed(const QByteArray& bytes, const QString& fileName)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        throw ESalvarXMLError(QStringLiteral("O arquivo \"%1\" não foi gravado: o documento gerado não é um XML "
                                             "válido (linha %2, coluna %3): %4")
                                  .arg(fileName)
                                  .arg(reader.lineNumber())
                                  .arg(reader.columnNumber())
                                  .arg(reader.errorString()));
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
    const QString logName = QString::fromLatin1(kind.logName);
    LocalPath::removeFile(XmlErrorLog(ctx.folder).logPathText(logName));
    // A file that cannot be removed is replaced (or the write fails) at the end.
    LocalPath::removeFile(outputPathText());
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
    m_ctx.Log_erro(arquiv, reg, campo, QString::fromLatin1(m_kind.logName), tabela, seq, erro);
    m_problems = true;
}

void SubmissionFrame::save()
{
    const QString text = withXmlCharactersOnly(m_doc.XMLText());
    checkWellFormed(ConteudoArquivoXML(text), outputPathText());
    SalvarXML(text, LocalPath::resolve(outputPathText()));
    if (m_problems)
        m_ctx.ERROS = 1;
}

} // namespace qolt::xmlexport

#include "xml_export/XmlSubmission.h"

#include "xml_export/SalvarXML.h"
#include "platform/files/LocalPath.h"

namespace qolt::xmlexport {

QString sistemaGerador()
{
    return QStringLiteral("Qolt - Sistema Integrado de Gestão Pública Municipal");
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
    SalvarXML(m_doc.XML(), LocalPath::resolve(outputPathText()));
    if (m_problems)
        m_ctx.ERROS = 1;
}

} // namespace qolt::xmlexport

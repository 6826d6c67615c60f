#include "xml_export/XmlErrorLog.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QFile>

namespace qolt::xmlexport {

QString XmlErrorLog::logPathText(const QString& nomearq) const
{
    return m_folder + QStringLiteral("log_erro_") + nomearq + QStringLiteral(".dat");
}

QString XmlErrorLog::line(const QString& reg, const QString& campo, int erro)
{
    return QStringLiteral("Registro:") + reg + QStringLiteral("  Descrição do Erro: ") + logErroDescricao(erro)
         + QStringLiteral("  (Campo:") + campo + QStringLiteral(")  ");
}

int XmlErrorLog::Log_erro(const QString& /*arquiv*/, const QString& reg, const QString& campo,
                          const QString& nomearq, const QString& /*tabela*/, int /*seq*/, int erro) const
{
    const QString pathText = logPathText(nomearq);
    QFile file(LocalPath::resolve(pathText));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw XmlLogError(QStringLiteral("Não foi possível abrir o arquivo de log \"%1\": %2")
                              .arg(pathText, file.errorString()));
    const QByteArray bytes = cp1252::encode(line(reg, campo, erro)) + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw XmlLogError(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2")
                              .arg(pathText, file.errorString()));
    file.close();
    return 0;
}

} // namespace qolt::xmlexport

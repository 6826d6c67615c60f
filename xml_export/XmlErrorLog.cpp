#include "xml_export/XmlErrorLog.h"

#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QFile>

namespace qolt::xmlexport {

QString xmlLogErroDescricao(int erro)
{
    switch (erro) {
    case 1: return QStringLiteral("Campo Vazio");
    case 2: return QStringLiteral("Tabela Vazia");
    case 3: return QStringLiteral("Registro não Encontrado");
    case 4: return QStringLiteral("Informação do Registro Inválida");
    case 5: return QStringLiteral("Código da Receita não pode Receber Movimento");
    case 6: return QStringLiteral("Receita Realizada no Exercício inferior a do Bimestre");
    case 7: return QStringLiteral("Receita não encontrada na Tabela do VUK/QX");
    default: return QString();
    }
}

QString XmlErrorLog::logPathText(const QString& nomearq) const
{
    return m_folder + QStringLiteral("log_erro_") + nomearq + QStringLiteral(".dat");
}

QString XmlErrorLog::line(const QString& reg, const QString& campo, int erro)
{
    return QStringLiteral("Registro:") + reg + QStringLiteral("  Descrição do Erro: ") + xmlLogErroDescricao(erro)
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

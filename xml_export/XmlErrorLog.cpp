/*
 * Appends problem lines to a document's log "log_erro_<name>.dat". Log_erro builds the log's path
 * text from the folder and the document name, resolves it to a local path and passes both to
 * appendLine. appendLine opens the file for append, writes one CP1252 line ended by CR LF, flushes
 * it and closes it. The path text is used only in the messages of the XmlLogError thrown when
 * opening or writing fails.
 */
#include "xml_export/XmlErrorLog.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/files/FileWrite.h"
#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QFile>

namespace qolt::xmlexport {

QString XmlErrorLog::logPathText(const QString& nomearq) const
{
    // No separator is added, so m_folder must end with one: folder "C:\out\" and "PPA" give
    // "C:\out\log_erro_PPA.dat".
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
    appendLine(LocalPath::resolve(pathText), pathText, reg, campo, erro);
    return 0;
}

void XmlErrorLog::appendLine(const QString& path, const QString& pathText, const QString& reg, const QString& campo,
                             int erro)
{
    QFile file(path);
    // Append mode creates a missing file and keeps the lines already in it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw XmlLogError(QStringLiteral("Não foi possível abrir o arquivo de log \"%1\": %2")
                              .arg(pathText, openFailureReason(file)));
    // A quoted value's control characters (a tab, a line break) and characters
    // without a CP1252 byte become blanks: one problem, one line, in the code page.
    const QByteArray bytes = cp1252::encode(cp1252::printable(line(reg, campo, erro))) + "\r\n";
    // The write and the flush are both checked, so a failure of either throws before close().
    if (!writeWhole(file, bytes) || !flushWhole(file))
        throw XmlLogError(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2")
                              .arg(pathText, writeFailureReason(file)));
    file.close();
}

} // namespace qolt::xmlexport

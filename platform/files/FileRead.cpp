#include "platform/files/FileRead.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qolt {

QString readFailureReason(const QFileDevice& file)
{
    const QByteArray native = QFile::encodeName(file.fileName());
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("o arquivo não existe");
        if (errno == EACCES)
            return QStringLiteral("não há permissão para abrir a pasta do arquivo");
    } else {
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("é uma pasta, não um arquivo");
        // Asked with the rights the program reads with (its effective ones).
        if (::faccessat(AT_FDCWD, native.constData(), R_OK, AT_EACCESS) != 0 && errno == EACCES)
            return QStringLiteral("não há permissão para ler o arquivo");
    }
    if (file.error() == QFileDevice::ReadError)
        return QStringLiteral("erro de leitura do disco");
    return file.errorString();
}

} // namespace qolt

#include "platform/files/FileRead.h"

#include "platform/files/LocalPath.h"
#include "platform/files/ResourceRefusal.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qolt {

namespace {

// What stands under a name a file is to be read from.
enum class Stands { Nothing, File, SomethingElse };

struct PathState {
    Stands stands = Stands::Nothing;
    // Why no file can be read there; empty for a regular file this user may read.
    QString reason;
};

// The reason for a path that runs through a file: the part of it that is a
// file where a folder should be, when it can be found.
QString throughAFile(const QString& path)
{
    QString part = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(part) && QFileInfo(part).absolutePath() != part)
        part = QFileInfo(part).absolutePath();
    if (QFileInfo::exists(part) && !QFileInfo(part).isDir())
        return QStringLiteral("\"%1\" é um arquivo, não uma pasta").arg(QDir::toNativeSeparators(part));
    return QStringLiteral("uma parte do caminho é um arquivo, não uma pasta");
}

PathState stateOf(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int cause = errno;
        struct stat link {};
        const bool isLink = ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        switch (cause) {
        case ENOENT:
            if (isLink)
                return {Stands::SomethingElse,
                        QStringLiteral("é um link simbólico para \"%1\", que não foi encontrado")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()))};
            return {Stands::Nothing, QStringLiteral("o arquivo não existe")};
        case ENOTDIR: return {Stands::SomethingElse, throughAFile(path)};
        case EACCES: return {Stands::SomethingElse, QStringLiteral("não há permissão para abrir a pasta do arquivo")};
        case ELOOP: return {Stands::SomethingElse, QStringLiteral("o caminho passa por links simbólicos em ciclo")};
        default: return {Stands::SomethingElse, QString::fromLocal8Bit(std::strerror(cause))};
        }
    }
    if (S_ISDIR(st.st_mode))
        return {Stands::SomethingElse, QStringLiteral("é uma pasta, não um arquivo")};
    if (!S_ISREG(st.st_mode))
        return {Stands::SomethingElse, QStringLiteral("não é um arquivo comum (é um dispositivo ou um canal)")};
    // Asked with the rights the program reads with (its effective ones).
    if (::faccessat(AT_FDCWD, native.constData(), R_OK, AT_EACCESS) != 0 && errno == EACCES)
        return {Stands::File, QStringLiteral("não há permissão para ler o arquivo")};
    return {Stands::File, {}};
}

} // namespace

QString readFailureReason(const QFileDevice& file)
{
    const PathState state = stateOf(file.fileName());
    if (!state.reason.isEmpty())
        return state.reason;
    const QString refusal = resourceRefusalReason(file);
    if (!refusal.isEmpty())
        return refusal;
    if (file.error() == QFileDevice::ReadError)
        return QStringLiteral("erro de leitura do disco");
    return file.errorString();
}

QString notAFileReason(const QString& path)
{
    const PathState state = stateOf(path);
    return state.stands == Stands::SomethingElse ? state.reason : QString();
}

bool readWhole(QFile& file, QByteArray* bytes, QString* reason)
{
    bytes->clear();
    const auto fail = [&](const QString& why) {
        bytes->clear();
        if (reason)
            *reason = why;
        return false;
    };
    const qint64 size = file.size();
    QByteArray out;
    qint64 done = 0;
    if (size > 0) {
        out.resize(size);
        while (done < size) {
            const qint64 n = file.read(out.data() + done, size - done);
            if (n < 0 || file.error() != QFileDevice::NoError)
                return fail(readFailureReason(file));
            if (n == 0)
                return fail(endedEarlyReason(done, size));
            done += n;
        }
    } else {
        // No size told: the reads decide where the file ends.
        constexpr qint64 piece = 64 * 1024;
        for (;;) {
            out.resize(done + piece);
            const qint64 n = file.read(out.data() + done, piece);
            if (n < 0 || file.error() != QFileDevice::NoError)
                return fail(readFailureReason(file));
            if (n == 0)
                break;
            done += n;
        }
        out.resize(done);
    }
    *bytes = out;
    return true;
}

QString endedEarlyReason(qint64 read, qint64 size)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("a leitura terminou antes do fim do arquivo (%1 de %2 bytes lidos)")
        .arg(brazil.toString(read), brazil.toString(size));
}

QString unreadableFileMessage(const QString& pathText, const QString& reason)
{
    return QStringLiteral("O arquivo \"%1\" da pasta \"%2\" não pôde ser lido: %3.")
        .arg(LocalPath::fileName(pathText), LocalPath::folder(pathText), reason);
}

} // namespace qolt

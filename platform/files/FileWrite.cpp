/*
 * Writes and flushes a device until every byte is taken or the system refuses, and turns a failure
 * into a Portuguese reason. A write or flush refusal is first matched against the shared resource
 * table, which covers a full disk or too many open files, and otherwise falls back to the system's
 * text. Before opening for writing, the target's folder is checked in order: missing, a file, on a
 * read-only disk, or not writable by the effective user. A folder problem outranks the device's
 * own error.
 */
#include "platform/files/FileWrite.h"

#include "platform/files/ResourceRefusal.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

namespace qolt {

bool writeWhole(QFileDevice& device, const QByteArray& bytes)
{
    qint64 written = 0;
    // A write may take fewer bytes than asked, so each pass resumes after what was taken: with 10
    // bytes, a first write of 6 leaves a second asked for the last 4.
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        // A write that takes nothing stops here as well, or the loop would repeat forever.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool flushWhole(QFileDevice& device)
{
    // A flush that wrote part of the buffer keeps the rest for the next one,
    // whose refusal names the cause; two more tries are enough to see it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (device.flush())
            return true;
        // A resource error is final; other failures get another flush, up to three in all.
        if (device.error() == QFileDevice::ResourceError)
            return false;
    }
    return false;
}

QString writeFailureReason(const QFileDevice& device)
{
    const QString refusal = resourceRefusalReason(device);
    // An empty refusal means the cause is not in the resource table.
    return refusal.isEmpty() ? device.errorString() : refusal;
}

QString writeFailureReason(int errorNumber)
{
    const QString refusal = resourceRefusalReason(errorNumber);
    // strerror's text is in the locale's 8-bit encoding, hence fromLocal8Bit.
    return refusal.isEmpty() ? QString::fromLocal8Bit(std::strerror(errorNumber)) : refusal;
}

namespace {

// What keeps a folder from taking a file.
enum class Refusal { IsAFile, Missing, ReadOnlyDisk, NoPermission };

// The refusal's text, naming `where` (the folder, or the file standing where
// a folder of its path should be) and, for the data folder, the folder itself.
QString refusalText(Refusal refusal, FolderKind kind, const QString& where, const QString& folder)
{
    // The path is shown to the user with native separators.
    const QString w = QDir::toNativeSeparators(where);
    if (kind == FolderKind::Output) {
        const QString what = QStringLiteral(": escolha outra pasta para os arquivos e gere de novo.");
        switch (refusal) {
        case Refusal::IsAFile: return QStringLiteral("\"%1\" é um arquivo, não uma pasta").arg(w) + what;
        case Refusal::Missing: return QStringLiteral("a pasta \"%1\" não existe").arg(w) + what;
        case Refusal::ReadOnlyDisk:
            return QStringLiteral("a pasta \"%1\" está num disco somente para leitura").arg(w) + what;
        case Refusal::NoPermission: return QStringLiteral("não há permissão para gravar na pasta \"%1\"").arg(w) + what;
        }
        // Reached only for a value outside the enum.
        return {};
    }
    if (kind == FolderKind::Configuration) {
        switch (refusal) {
        case Refusal::IsAFile:
        // Here both cases name `folder` itself as missing, not the file standing in its path.
        case Refusal::Missing: return QStringLiteral("a pasta \"%1\" não existe").arg(QDir::toNativeSeparators(folder));
        case Refusal::ReadOnlyDisk:
            return QStringLiteral("a pasta \"%1\" está num disco somente para leitura: permita a gravação no disco (ou "
                                  "na pasta compartilhada) e tente de novo.")
                .arg(w);
        case Refusal::NoPermission:
            return QStringLiteral("não há permissão para gravar na pasta \"%1\": permita a este usuário gravar nela e "
                                  "tente de novo.")
                .arg(w);
        }
        return {};
    }
    // Only the first two data-folder cases end with the QOLT.INI hint; the others give their own
    // remedy.
    const QString orIni = QStringLiteral(" (ou confira o caminho dos dados em QOLT.INI) e tente de novo.");
    switch (refusal) {
    case Refusal::IsAFile:
        // Both paths are named: the data folder wanted and the file (`where`) blocking it.
        return QStringLiteral("a pasta de dados \"%1\" não pode existir: \"%2\" é um arquivo, não uma pasta. "
                              "Remova ou renomeie o arquivo")
                   .arg(QDir::toNativeSeparators(folder), w)
            + orIni;
    case Refusal::Missing: return QStringLiteral("a pasta de dados \"%1\" não existe: crie a pasta").arg(w) + orIni;
    case Refusal::ReadOnlyDisk:
        return QStringLiteral("a pasta de dados \"%1\" está num disco somente para leitura: permita a gravação no "
                              "disco (ou na pasta compartilhada) e tente de novo.")
            .arg(w);
    case Refusal::NoPermission:
        return QStringLiteral("não há permissão para gravar na pasta de dados \"%1\": permita a este usuário gravar "
                              "nela e tente de novo.")
            .arg(w);
    }
    return {};
}

} // namespace

QString folderRefusalReason(const QString& filePath, FolderKind kind)
{
    // The file's folder, made absolute: "saida/x.xml" under /home/u gives /home/u/saida.
    const QString folder = QFileInfo(filePath).absolutePath();
    const QFileInfo info(folder);
    if (!info.exists()) {
        // The nearest part of the path that exists tells a missing folder
        // from a file standing where a folder should be.
        QString part = folder;
        // Climbs to the parent until something exists or the root, whose absolute path is itself,
        // is reached. For /a/b/c with /a/b a file, the climb stops at /a/b.
        while (!QFileInfo::exists(part) && QFileInfo(part).absolutePath() != part)
            part = QFileInfo(part).absolutePath();
        if (QFileInfo::exists(part) && !QFileInfo(part).isDir())
            return refusalText(Refusal::IsAFile, kind, part, folder);
        // The nearest existing part is a folder, or nothing existed up to the root.
        return refusalText(Refusal::Missing, kind, folder, folder);
    }
    // The folder's own name is taken by something that is not a folder.
    if (!info.isDir())
        return refusalText(Refusal::IsAFile, kind, folder, folder);
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    // A failed statvfs is ignored and the permission check still runs.
    if (::statvfs(native.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return refusalText(Refusal::ReadOnlyDisk, kind, folder, folder);
    // Asked with the rights the program writes with (its effective ones).
    if (::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return refusalText(Refusal::NoPermission, kind, folder, folder);
    // No folder problem seen, so the caller falls back to the device's error.
    return {};
}

QString openFailureReason(const QFileDevice& device, FolderKind kind)
{
    // The folder is checked first so that a missing or read-only folder gets its remedy rather
    // than the system's text.
    const QString reason = folderRefusalReason(device.fileName(), kind);
    if (!reason.isEmpty())
        return reason;
    return writeFailureReason(device);
}

} // namespace qolt

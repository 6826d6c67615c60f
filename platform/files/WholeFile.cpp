#include "platform/files/WholeFile.h"

#include "platform/files/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qolt {

namespace {

// pwrite of every byte; false with errno set when the system refused some.
bool writeAllAt(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The whole file's bytes; false with errno set on a read error.
bool readAllOf(int fd, QByteArray* out)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    out->resize(qsizetype(st.st_size));
    qint64 done = 0;
    while (done < out->size()) {
        const ssize_t n = ::pread(fd, out->data() + done, size_t(out->size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    out->resize(qsizetype(done));
    return true;
}

} // namespace

bool WholeFile::save(const QString& path, const QByteArray& bytes, QString* error, InPlace inPlace, FolderKind folder)
{
    QSaveFile f(path);
    // Unbuffered: a write the disk cuts short is seen at once, with its cause.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (inPlace == InPlace::WhenNoNewFileFits && QFileInfo(path).isFile())
            return rewriteInPlace(path, bytes, error);
        if (error)
            *error = openFailureReason(f, folder);
        return false;
    }
    if (!writeWhole(f, bytes) || !flushWhole(f) || f.error() != QFileDevice::NoError) {
        if (error)
            *error = writeFailureReason(f);
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = writeFailureReason(f);
        return false;
    }
    return true;
}

bool WholeFile::rewriteInPlace(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto failWith = [error](int errorNumber) {
        if (error)
            *error = writeFailureReason(errorNumber);
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return failWith(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failWith(errno);
    if (!S_ISREG(st.st_mode))
        return failWith(EINVAL);
    QByteArray old;
    if (!readAllOf(fd, &old))
        return failWith(errno);

    // The old bytes back, as they were (their blocks are the file's already).
    const auto restore = [&] {
        writeAllAt(fd, old.constData(), old.size(), 0);
        ::ftruncate(fd, off_t(old.size()));
        ::fsync(fd);
    };

    // 1. What goes past the old end first: a full disk refuses it before any
    //    old byte is touched, and cutting the file back loses nothing.
    if (bytes.size() > old.size()) {
        if (!writeAllAt(fd, bytes.constData() + old.size(), bytes.size() - old.size(), old.size())
            || ::fsync(fd) != 0) {
            const int cause = errno;
            ::ftruncate(fd, off_t(old.size()));
            ::fsync(fd);
            return failWith(cause);
        }
    }
    // 2. The rest over the old bytes, and the length.
    const qint64 head = std::min<qint64>(bytes.size(), old.size());
    if (!writeAllAt(fd, bytes.constData(), head, 0) || ::ftruncate(fd, off_t(bytes.size())) != 0
        || ::fsync(fd) != 0) {
        const int cause = errno;
        restore();
        return failWith(cause);
    }
    // 3. Read back: only the whole new content counts as written.
    QByteArray written;
    if (!readAllOf(fd, &written) || written != bytes) {
        restore();
        if (error)
            *error = QStringLiteral("o conteúdo lido de volta não confere com o gravado");
        return false;
    }
    return true;
}

} // namespace qolt

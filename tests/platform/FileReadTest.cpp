// A file whose size the system does not tell (a file of /proc says 0) is read
// whole: every byte its reads give, in order, and not one more.
#include "platform/files/FileRead.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace qolt;

namespace {

// The bytes of `path` read with the system's own calls, to their end.
QByteArray readBySystem(const char* path)
{
    QByteArray bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

} // namespace

TEST(FileRead, AFileWithoutASizeIsReadToItsEndAndNoFurther)
{
    // Files whose bytes stay the same while the test reads them twice.
    for (const char* path : {"/proc/version", "/proc/self/cmdline"}) {
        SCOPED_TRACE(path);
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
        ASSERT_EQ(file.size(), 0) << "the system tells this file's size";
        QByteArray bytes;
        QString reason;
        ASSERT_TRUE(readWhole(file, &bytes, &reason)) << reason.toStdString();
        const QByteArray expected = readBySystem(path);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(bytes.size(), expected.size());
        EXPECT_EQ(bytes.left(expected.size()), expected);
    }
}

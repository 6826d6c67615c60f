#include "platform/files/FileWrite.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace qolt {

namespace {
const QString kDiskFull = QStringLiteral("disco cheio");
}

bool writeWhole(QFileDevice& device, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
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
        if (device.error() == QFileDevice::ResourceError)
            return false;
    }
    return false;
}

QString writeFailureReason(const QFileDevice& device)
{
    // Qt marks a write refused for want of space (ENOSPC) as a resource error.
    if (device.error() == QFileDevice::ResourceError)
        return kDiskFull;
    return device.errorString();
}

QString writeFailureReason(int errorNumber)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return kDiskFull;
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace qolt

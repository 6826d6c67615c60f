#include "platform/files/WholeFile.h"

#include <QSaveFile>

namespace qolt {

bool WholeFile::save(const QString& path, const QByteArray& bytes, QString* error, InPlace inPlace)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(inPlace == InPlace::WhenNoNewFileFits);
    auto fail = [&] {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fail();
    // The flush is checked on its own: commit() ignores a failed flush.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError)
        return fail();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace qolt

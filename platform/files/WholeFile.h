#pragma once
#include "platform/files/FileWrite.h"

#include <QByteArray>
#include <QString>

namespace qolt {

// Writes a whole file at once through a temporary file beside it, renamed over
// the old one only when every byte reached the disk. QSaveFile alone is not
// enough: a short write stays in its buffer, and when the flush inside commit()
// fails (a full disk) commit() still renames the cut temporary file over the
// good one. Here every write and the flush are checked before the rename; on
// any failure the temporary file is removed and an existing file is left byte
// for byte as it was.
class WholeFile {
public:
    // Where the folder takes no new file (so no temporary file beside the old
    // one), the existing file may be rewritten in place: the new bytes are
    // written only where they fit, read back, and the old bytes put back when
    // anything fails, so the file never stays cut.
    enum class InPlace { Never, WhenNoNewFileFits };

    // True when the file now holds `bytes`; otherwise false with the reason in
    // `error` (when given): "disco cheio" for a full disk, the folder's state
    // in Portuguese when the folder takes no file (folderRefusalReason), the
    // system's text otherwise.
    // `folder` says which remedy a folder that takes no file is told with.
    static bool save(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     InPlace inPlace = InPlace::Never, FolderKind folder = FolderKind::Output);

    // Rewrites the existing regular file `path` in place, as described for
    // InPlace::WhenNoNewFileFits. (save() calls it when no temporary file can
    // be made; tests call it directly.)
    static bool rewriteInPlace(const QString& path, const QByteArray& bytes, QString* error = nullptr);
};

} // namespace qolt

#pragma once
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
    // one), the file may still be rewritten in place; a failure there leaves it cut.
    enum class InPlace { Never, WhenNoNewFileFits };

    // True when the file now holds `bytes`; otherwise false with the system's
    // reason in `error` (when given).
    static bool save(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     InPlace inPlace = InPlace::Never);
};

} // namespace qolt

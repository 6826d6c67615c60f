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
    // True when the file now holds `bytes`; otherwise false with the system's
    // reason in `error` (when given).
    static bool save(const QString& path, const QByteArray& bytes, QString* error = nullptr);
};

} // namespace qolt

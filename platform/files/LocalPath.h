#pragma once
#include <QString>

namespace qolt {

// Turns path texts written the Windows way ("C:\QOLT_8\DADOS\2016\", "..\x",
// "\\server\share\f.xml") into local paths and finds existing names without
// regard to case, as Windows does. Every file the system touches goes through
// here; the path texts themselves are computed elsewhere exactly as Windows
// would have them.
//
// A drive letter ("C:") is dropped, so "C:\QOLT_8" is "/QOLT_8" here, unless the
// environment variable QOLT_DRIVE_<LETTER> names a folder to stand for that
// drive (QOLT_DRIVE_C=/srv/qolt makes "C:\QOLT_8" "/srv/qolt/QOLT_8").
class LocalPath {
public:
    // Backslashes become '/', the drive letter is mapped, and every component
    // that exists on disk under another case is replaced by its real name.
    // Components that do not exist are kept as written. A trailing separator is kept.
    static QString resolve(const QString& pathText);

    static bool fileExists(const QString& pathText);
    static bool dirExists(const QString& pathText);
    static bool exists(const QString& pathText);
    // Removes the file when it exists (true when it is gone afterwards).
    static bool removeFile(const QString& pathText);
    // Renames a file; fails when the target already exists.
    static bool rename(const QString& fromText, const QString& toText);
    // Renames a file over the file the new name stands for, if any, in one step
    // of the file system: afterwards the new name holds the renamed file, or,
    // when it fails (`error` then says why), both files are as they were.
    static bool replaceFile(const QString& fromText, const QString& toText, QString* error = nullptr);
    static bool makePath(const QString& pathText);

    // Name part and folder part of a Windows-style path text ("C:\A\b.xml" -> "b.xml", "C:\A\").
    static QString fileName(const QString& pathText);
    static QString folder(const QString& pathText);
    // A folder text ready to take a file name: a separator added unless the text
    // is empty or already ends in '\' or '/'. The separator is the one the text
    // is written with: '/' for a local path written with '/' only (a folder the
    // user picked here, "/home/contab/saida"), '\' otherwise ("C:\A").
    static QString withTrailingSeparator(const QString& folderText);
    // A folder the user picked in a folder dialog, as the user is shown it and
    // as the files are written into it: native separators, with the trailing one.
    static QString pickedFolder(const QString& dialogFolder);
};

} // namespace qolt

#pragma once
#include <QString>

namespace qolt::analytics {

// What an exception hit may say of an error: the first line of its text, cut
// before the first SQL keyword, with every word that holds a path (a slash, a
// backslash or a drive letter), an address ("@") or the workstation's login
// name left out, control characters made blanks, at most 100 characters.
// Nothing of the files, users or statements of the workstation leaves it.
QString safeExceptionDescription(const QString& description);

} // namespace qolt::analytics

#pragma once
#include <QString>

class QTranslator;

namespace qolt {

// The users read Portuguese: Qt's own texts (the buttons, labels and columns of
// the folder and file dialogs, the print preview and the print dialog) come from
// Qt's Brazilian Portuguese catalogue. Installs it on the application and
// returns the translator (owned by the application), or null when the catalogue
// is not found in `folder` (Qt's translations folder when empty): the dialogs
// then stay in Qt's English.
QTranslator* installQtTranslations(const QString& folder = QString());

} // namespace qolt

#pragma once
// Icons of the shell, drawn at run time (no image files to ship).
#include <QColor>
#include <QIcon>
#include <QString>

namespace qolt::app {

// A rounded badge in `color` with a short white text ("TXT", "XML", "R$").
QIcon badgeIcon(const QString& text, const QColor& color);

// The program's window icon.
QIcon applicationIcon();

} // namespace qolt::app

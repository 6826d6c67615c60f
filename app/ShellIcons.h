#pragma once
// Icons of the shell, drawn at run time (no image files to ship).
#include <QColor>
#include <QIcon>
#include <QString>

namespace qolt::app {

// A rounded badge in `color` with a short white text ("TXT", "XML", "R$").
QIcon badgeIcon(const QString& text, const QColor& color);

// State icons of the list of generated files (the image list of that list):
// 0 "Arquivo Criado com Erros", 1 "Arquivo Gerado com Sucesso",
// 2 "Problemas ao Recuperar os Dados", 3 "Arquivo sendo Preenchido".
QIcon fileStateIcon(int state);

// The program's window icon.
QIcon applicationIcon();

} // namespace qolt::app

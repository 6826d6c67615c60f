#pragma once
#include <QLabel>

namespace qolt::demonstratives {

// The shaded title panel at the top of the demonstratives' windows.
inline QLabel* createTitlePanel(const QString& caption, QWidget* form)
{
    auto* title = new QLabel(caption, form);
    title->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    title->setFont(f);
    title->setMinimumHeight(34);
    title->setStyleSheet(QStringLiteral("background-color: #CFD9E6;"));
    return title;
}

} // namespace qolt::demonstratives

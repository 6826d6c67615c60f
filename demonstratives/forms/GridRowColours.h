#pragma once
#include <QAbstractItemView>
#include <QColor>
#include <QPalette>

namespace qolt::demonstratives {

// A colour given as a number of the form $BBGGRR (blue in the high byte).
constexpr QRgb rgbOfBgr(quint32 bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Paints a grid's rows alternately: the first row and every other one after it
// in `oddRows`, the others in `evenRows` (both $BBGGRR); the selected row in
// $9CDEF7; all text black.
inline void paintRowsAlternately(QAbstractItemView* grid, quint32 oddRows, quint32 evenRows)
{
    grid->setAlternatingRowColors(true);
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, QColor(rgbOfBgr(oddRows)));
    p.setColor(QPalette::AlternateBase, QColor(rgbOfBgr(evenRows)));
    p.setColor(QPalette::Highlight, QColor(rgbOfBgr(0x9CDEF7)));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(p);
}

} // namespace qolt::demonstratives

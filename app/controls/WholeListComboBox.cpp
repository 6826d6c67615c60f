#include "app/controls/WholeListComboBox.h"

#include <QAbstractItemView>
#include <QScreen>

namespace qolt {

void WholeListComboBox::showPopup()
{
    setMaxVisibleItems(qMax(count(), 1));
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    if (!popup || popup == window())
        return;
    int rows = 0;
    for (int r = 0; r < count(); ++r)
        rows += qMax(0, list->sizeHintForRow(r));
    // The popup's own frame and margins around the list's rows.
    const int needed = rows + (popup->height() - list->viewport()->height());
    if (needed <= popup->height())
        return;
    QRect g = popup->geometry();
    g.setHeight(needed);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (g.bottom() > area.bottom())
            g.moveBottom(area.bottom());
        g = g.intersected(area);
    }
    popup->setGeometry(g);
}

} // namespace qolt

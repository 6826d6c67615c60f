#include "app/controls/EDBDate.h"

#include "platform/dataset/ClientDataSet.h"

#include <QKeyEvent>
#include <QPainter>

namespace qolt {

TEvDBDateEdit::TEvDBDateEdit(QWidget* parent) : DateEditBase(parent)
{
    setReadOnly(true);
}

void TEvDBDateEdit::setDataField(ClientDataSet* dataSet, const QString& field)
{
    m_ds = dataSet;
    m_field = field;
    setProperty("dataField", field);
    updateButton();
    refresh();
}

bool TEvDBDateEdit::editing() const
{
    return m_ds && (m_ds->state() == ClientDataSet::State::Edit || m_ds->state() == ClientDataSet::State::Insert);
}

void TEvDBDateEdit::refresh()
{
    setReadOnly(!editing());
    showStored();
}

QDate TEvDBDateEdit::storedDate() const
{
    if (!m_ds || !m_ds->isActive() || m_ds->isEmpty())
        return QDate();
    const Field* f = m_ds->findField(m_field);
    return f ? f->asDate() : QDate();
}

QDate TEvDBDateEdit::DateValue() const
{
    return datetext::dateOf(datetext::normalize(text(), OverCentury(), today()));
}

bool TEvDBDateEdit::startEditing()
{
    if (!editing() && m_autoEdit && m_ds && m_ds->isActive() && !m_ds->isEmpty()) {
        try {
            m_ds->edit();
        } catch (const std::exception&) {
            // The dataset refuses edit state: the text stays as it is.
        }
    }
    setReadOnly(!editing());
    return editing();
}

void TEvDBDateEdit::beforeTyping()
{
    startEditing();
}

void TEvDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        // The field's value comes back to the edit.
        showStored();
        selectAll();
        event->accept();
        return;
    }
    DateEditBase::keyPressEvent(event);
}

bool TEvDBDateEdit::calendarAllowed() const
{
    return m_autoEdit || editing();
}

void TEvDBDateEdit::picked(const QDate& date)
{
    // The pick puts the dataset into edit state and the field takes the date
    // at once: the calendar's close gives the edit the focus back, and
    // entering the edit shows the field's value again.
    if (!startEditing())
        return;
    store(date);
    showStored();
}

bool TEvDBDateEdit::buttonUsable() const
{
    return EnabledBtn() && m_ds != nullptr && !m_field.isEmpty();
}

QPixmap TEvDBDateEdit::defaultGlyph() const
{
    // The data-aware edit's own picture: a blue top.
    QPixmap pm = DateEditBase::defaultGlyph();
    QPainter p(&pm);
    p.fillRect(2, 3, 12, 3, QColor(0x30, 0x50, 0xB0));
    return pm;
}

bool TEvDBDateEdit::store(const QDate& date)
{
    if (!editing())
        return true;  // nothing to write: the dataset is not being edited
    Field& f = m_ds->fieldByName(m_field);
    if (date.isNull())
        f.clear();
    else
        f.setAsDate(date);
    return true;
}

} // namespace qolt

#include "app/controls/EDBDate.h"

#include "platform/dataset/ClientDataSet.h"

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

void TEvDBDateEdit::beforeTyping()
{
    setReadOnly(!editing());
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

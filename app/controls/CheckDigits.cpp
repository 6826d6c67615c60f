#include "app/controls/CheckDigits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace qolt {

EvCheckDigits::EvCheckDigits(const CheckDigitRule& rule, QObject* owner) : QObject(owner), m_rule(rule) {}

EvCheckDigits::~EvCheckDigits()
{
    if (m_associate)
        m_associate->removeEventFilter(this);
}

void EvCheckDigits::setValid(bool)
{
    m_valid = IsValid(m_number);
}

void EvCheckDigits::setNumber(const QString& text)
{
    if (text == m_number)
        return;
    m_number = text;
    m_valid = IsValid(m_number);
}

void EvCheckDigits::setAssociate(QLineEdit* edit)
{
    if (edit == m_associate.data())
        return;
    if (m_associate)
        m_associate->removeEventFilter(this);
    m_associate = edit; // QPointer: forgotten when the edit is destroyed
    if (edit)
        edit->installEventFilter(this);
}

void EvCheckDigits::beep()
{
    QApplication::beep();
}

bool EvCheckDigits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusOut || watched != m_associate.data())
        return QObject::eventFilter(watched, event);
    // An edit on its way out (its QLineEdit part already gone) is not checked.
    QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return false;
    // Switching to another window or opening a pop-up is not leaving the edit.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    if (IsValid(edit->text()))
        return false; // the edit's own exit goes on
    if (OnError)
        OnError(this);
    else
        beep();
    // The focus has already left; put it back once this change of focus is over.
    QPointer<QLineEdit> guard(edit);
    QTimer::singleShot(0, this, [guard] {
        if (!guard)
            return;
        guard->setFocus(Qt::OtherFocusReason);
        guard->selectAll();
    });
    return true; // the edit's own exit does not run
}

} // namespace qolt

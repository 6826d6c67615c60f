#pragma once
#include "platform/text/CheckDigits.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace qolt {

// Shared behaviour of TEvCheckCPF and TEvCheckCNPJ: a stored number with its
// validity, and the guard of an associated line edit's exit. Leaving the edit
// with an invalid number calls OnError (or beeps), selects the whole text and
// puts the focus back; the edit's own exit (its focus-out and editingFinished)
// goes through only for a valid number.
class EvCheckDigits : public QObject {
    Q_OBJECT
    Q_PROPERTY(QLineEdit* Associate READ Associate WRITE setAssociate)
    Q_PROPERTY(bool Valid READ Valid WRITE setValid)
public:
    ~EvCheckDigits() override;

    // The check alone; changes nothing.
    bool IsValid(const QString& text) const { return checkDigitsValid(text, m_rule); }

    bool Valid() const { return m_valid; }
    // Recomputes the validity of the stored number; the value given is ignored.
    void setValid(bool ignored);

    QLineEdit* Associate() const { return qobject_cast<QLineEdit*>(m_associate.data()); }
    void setAssociate(QLineEdit* edit);

    // Called with this component instead of the beep when an invalid number is left.
    std::function<void(QObject* sender)> OnError;

protected:
    EvCheckDigits(const CheckDigitRule& rule, QObject* owner);
    QString number() const { return m_number; }
    // Stores a different text and recomputes Valid; the same text changes nothing.
    void setNumber(const QString& text);
    // The system's default beep; overridable for tests.
    virtual void beep();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const CheckDigitRule& m_rule;
    QString m_number;
    bool m_valid = false;
    // Held as a plain object: while the edit is being destroyed it is no longer
    // a QLineEdit, yet still sends events (its focus leaving) through the filter.
    QPointer<QObject> m_associate;
};

} // namespace qolt

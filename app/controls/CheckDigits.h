#pragma once
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>



namespace qolt {

// Check-digit rule of a Brazilian taxpayer number: the digit count and, for each
// of the two check digits, the weights of the digits before it. A check digit is
// (sum of digit x weight) mod 11 mod 10.
struct CheckDigitRule {
    int digits;
    std::vector<int> firstWeights;  // on digits 1..digits-2
    std::vector<int> secondWeights; // on digits 1..digits-1
};
const CheckDigitRule& cpfRule();
const CheckDigitRule& cnpjRule();

// Only blanks, "-", ".", "/", "_" and digits are allowed; no digit at all is
// valid (an empty or a bare masked edit); otherwise the digit count must match,
// not all digits may be equal and both check digits must be right.
bool checkDigitsValid(const QString& text, const CheckDigitRule& rule);
inline bool isValidCpf(const QString& text) { return checkDigitsValid(text, cpfRule()); }
inline bool isValidCnpj(const QString& text) { return checkDigitsValid(text, cnpjRule()); }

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

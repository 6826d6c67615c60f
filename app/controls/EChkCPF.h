#pragma once
#include "app/controls/CheckDigits.h"

namespace qolt {

// Validates the two check digits of a CPF (eleven digits). Generators call
// IsValid(text), or assign CPF and read Valid; bound to an edit through
// Associate, it guards the edit's exit.
class TEvCheckCPF : public EvCheckDigits {
    Q_OBJECT
    Q_PROPERTY(QString CPF READ CPF WRITE setCPF)
public:
    explicit TEvCheckCPF(QObject* owner = nullptr) : EvCheckDigits(cpfRule(), owner) {}
    QString CPF() const { return number(); }
    void setCPF(const QString& text) { setNumber(text); }
};

} // namespace qolt

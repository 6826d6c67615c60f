#pragma once
#include "app/controls/CheckDigits.h"

namespace qolt {

// Validates the two check digits of a CNPJ (fourteen digits); the twin of TEvCheckCPF.
class TEvCheckCNPJ : public EvCheckDigits {
    Q_OBJECT
    Q_PROPERTY(QString CNPJ READ CNPJ WRITE setCNPJ)
public:
    explicit TEvCheckCNPJ(QObject* owner = nullptr) : EvCheckDigits(cnpjRule(), owner) {}
    QString CNPJ() const { return number(); }
    void setCNPJ(const QString& text) { setNumber(text); }
};

} // namespace qolt

#include "platform/dataset/TypedAmount.h"

namespace qolt {

bool typedAmount(const QString& text, const FieldDef& def, Decimal* out)
{
    Decimal amount;
    if (!Decimal::tryParseBrazilian(text, &amount))
        return false;
    if (def.kind == sql::FieldKind::Decimal && def.precision > 0 && amount.normalized().scale() > def.scale)
        return false;
    if (out)
        *out = amount;
    return true;
}

QString invalidAmountMessage(const QString& fieldLabel, const QString& text)
{
    return QStringLiteral("O valor \"%1\" do campo \"%2\" não é válido. Informe o valor como 1.234,56.")
        .arg(text, fieldLabel);
}

} // namespace qolt

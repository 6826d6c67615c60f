#pragma once
// An amount as the user types it into an edit or a grid cell, checked against
// the field that is to keep it; shared by every window that takes amounts.
#include "platform/dataset/ClientDataSet.h"
#include "platform/money/Decimal.h"

#include <QString>

namespace qolt {

// The amount typed in the Brazilian form ("1.234,56", "1.234", "1234,56"),
// when it is one and `def` keeps all its decimals: a decimal the field would
// round away is refused, never rounded. False for any other text.
bool typedAmount(const QString& text, const FieldDef& def, Decimal* out);

// The warning for a text typed into an amount edit that is not an amount.
QString invalidAmountMessage(const QString& fieldLabel, const QString& text);

} // namespace qolt

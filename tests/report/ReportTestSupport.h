#pragma once
// Small helpers shared by the report tests.
#include "platform/money/Decimal.h"

#include <QString>
#include <QVariant>
#include <ostream>

namespace report_test {

inline const QString kAmount = QStringLiteral("#,0.00;-#,0.00");

// An exact amount as a pipeline value.
inline QVariant dec(const char* text)
{
    return QVariant::fromValue(qolt::Decimal::parse(text));
}

} // namespace report_test

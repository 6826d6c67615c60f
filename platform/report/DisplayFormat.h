#pragma once
#include "platform/money/Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace qolt::report {

// The value as an exact decimal: Decimal as is, integers exactly, text that
// parses as a number, binary floating point (float columns) through its
// 15-significant-digit decimal text. Null, dates and anything else: nothing.
std::optional<Decimal> toDecimal(const QVariant& value);

// Numeric display format in the designer's notation, rendered with Brazilian
// separators: "#,0.00;-#,0.00" gives "1.234,56" and "-1.234,56".
//  - up to three sections split by ';': positive, negative, zero; without a
//    negative section a minus sign is put in front of the positive one;
//  - '0' a digit always shown, '#' a digit shown when significant, ',' in the
//    integer part turns on thousands grouping, '.' the decimal separator;
//  - anything else, or text between quotes, is copied as it stands.
// Rounding is half away from zero; a value that rounds to zero never shows a sign.
QString formatNumber(const Decimal& value, const QString& displayFormat);

// A field value as a report prints it: numbers through formatNumber (or, with
// no format, in plain Brazilian form without grouping: "1234,5"); dates and
// times through a date format in the designer's notation ("dd/mm/yyyy",
// "hh:nn"; default "dd/mm/yyyy", a date-time with a time adds "hh:nn:ss");
// booleans as "True"/"False"; text as it stands; null as "".
QString formatValue(const QVariant& value, const QString& displayFormat = {});

// Designer date notation ("dd/mm/yyyy hh:nn") in Qt's ("dd/MM/yyyy hh:mm").
QString toQtDateFormat(const QString& designerFormat);

// Text used to compare values for group breaks and master-detail links, so
// that 5, 5.0 and the decimal 5.00 are the same key.
QString keyText(const QVariant& value);

} // namespace qolt::report

#pragma once
#include <QColor>
#include <QObject>
#include <QVariant>

namespace qolt {

// Colours written the Windows way, $00BBGGRR: blue in the high byte, red in the low one.
inline QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace bgr {
constexpr quint32 Navy = 0x800000;
constexpr quint32 LightGreen = 0x00FF80;
constexpr quint32 MoneyGreen = 0xC0DCC0;
constexpr quint32 Teal = 0x808000;
constexpr quint32 LockedField = 0xE8E8E8; // data field in browse state
constexpr quint32 FreeGrid = 0xE6EFEF;    // grid colour of a register
} // namespace bgr

// The integer tag of a control (the dynamic property "Tag"; 0 when not set).
// Form-state routines and the focus colour read it.
inline int controlTag(const QObject* o)
{
    return o ? o->property("Tag").toInt() : 0;
}

} // namespace qolt

#include "platform/system/BuildInfo.h"

namespace qolt {

QString buildVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QOLT_VERSION_MAJOR)
        .arg(QOLT_VERSION_MINOR)
        .arg(QOLT_VERSION_PATCH)
        .arg(QOLT_VERSION_TWEAK);
}

} // namespace qolt

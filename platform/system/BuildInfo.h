#pragma once
#include <QString>

namespace qolt {

// The program's version as "major.minor.release.build", set by the build.
QString buildVersion();

} // namespace qolt

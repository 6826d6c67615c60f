#pragma once
// The usage analytics of the program's run, told where the configuration file
// lies, the program's version and the municipality's place.
#include "analytics/UsageAnalytics.h"

#include <memory>

namespace qolt::app {

// Made and installed before the main window: forms built on the common base
// form report their page views to it from then on. Its destruction, at the
// end of the run, waits a bounded time for hits on their way.
std::unique_ptr<analytics::UsageAnalytics> startUsageAnalytics();

} // namespace qolt::app

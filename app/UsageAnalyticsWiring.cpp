#include "app/UsageAnalyticsWiring.h"

#include "app/AppConfig.h"
#include "app/SharedRoutines.h"
#include "app/data/DataModule.h"

#include <stdexcept>

namespace qolt::app {

std::unique_ptr<analytics::UsageAnalytics> startUsageAnalytics()
{
    analytics::AnalyticsEnvironment environment;
    environment.configFolder = [] { return RetornaPastaIni(QStringLiteral("QOLT.INI")); };
    environment.programVersion = [] { return VersaoExe(QString()); };
    environment.municipality = [] {
        if (!DM || !DM->hasCadCli())
            throw std::runtime_error("municipality record not loaded");
        return analytics::MunicipalityPlace{DM->CadCli().CIDADE(), DM->CadCli().Estado()};
    };
    // The product's user identifier: this program has no login of its own.
    environment.userId = [] { return QString(); };

    auto analytics = std::make_unique<analytics::UsageAnalytics>(std::move(environment));
    analytics->watchNetwork();
    analytics->install();
    return analytics;
}

} // namespace qolt::app

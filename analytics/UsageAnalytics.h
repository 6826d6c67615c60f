#pragma once
#include "analytics/GoogleAnalytics.h"
#include "analytics/HitWorkerPool.h"
#include "analytics/NetworkReachability.h"
#include "platform/forms/BaseForm.h"

#include <QString>
#include <functional>
#include <memory>

namespace qolt::analytics {

// What the program tells the analytics of itself; each is asked when needed.
struct AnalyticsEnvironment {
    // Folder of the configuration file, ending in a separator.
    std::function<QString()> configFolder;
    // The program's version "major.minor.release.build" (empty without one).
    std::function<QString()> programVersion;
    // The municipality's place; may throw when the record is not at hand.
    std::function<MunicipalityPlace()> municipality;
    // The product's user identifier; "MASTER" sends nothing.
    std::function<QString()> userId;
};

// The usage analytics of one run of the program: the process's client (made at
// the first page view, not at start), the workers its hits run on and the
// watch on the network. While installed it receives the page views of the
// forms built on the common base form. Its end waits a bounded time for hits
// still on their way and then cuts them short, so that the program's exit is
// never held up by the network and no worker outlives it.
class UsageAnalytics : public PageViewSink {
public:
    // Fixed name of the product module the hits report.
    static constexpr const char* kApplicationName = "Qolt VUK/QX";
    // How long the end of the program waits for hits on their way.
    static constexpr int kExitWaitMs = 500;

    explicit UsageAnalytics(AnalyticsEnvironment environment);
    // Leaves the forms' page views and ends as shutdown() does.
    ~UsageAnalytics() override;
    UsageAnalytics(const UsageAnalytics&) = delete;
    UsageAnalytics& operator=(const UsageAnalytics&) = delete;

    // Becomes the receiver of the forms' page views.
    void install();
    // Follows the platform's network information (on the user-interface thread).
    void watchNetwork() { m_reachability.watchPlatform(); }

    // The process's client: made on the first call with the configured
    // measurement id; every call sets the application name, the version and
    // the user id (empty when asking for it fails).
    std::shared_ptr<TGoogleAnalytics> GoogleAnalytics();

    // A form built on the common base form was shown: one page view with its
    // class name as page and title. A blank measurement id raises AnalyticsError.
    void pageView(const QString& formClassName) override;

    // Waits at most kExitWaitMs for the hits on their way, cuts the rest short
    // and releases the client. True when nothing had to be cut short.
    bool shutdown(int waitMs = kExitWaitMs);

    NetworkReachability& reachability() { return m_reachability; }
    HitWorkerPool& workers() { return m_workers; }

private:
    AnalyticsEnvironment m_environment;
    NetworkReachability m_reachability;
    HitWorkerPool m_workers;
    std::shared_ptr<TGoogleAnalytics> m_client;
    bool m_installed = false;
};

} // namespace qolt::analytics

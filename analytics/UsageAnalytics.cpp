/*
 * Builds the process's client from the environment callbacks and the configuration file on its
 * first use, becomes the page-view receiver when installed, and on shutdown detaches, stops the
 * worker pool and drops the client.
 */
#include "analytics/UsageAnalytics.h"

#include "platform/ini/IniFile.h"

namespace qolt::analytics {

UsageAnalytics::UsageAnalytics(AnalyticsEnvironment environment)
    : m_environment(std::move(environment))
{
}

UsageAnalytics::~UsageAnalytics()
{
    shutdown();
}

void UsageAnalytics::install()
{
    PageViewSink::setInstance(this);
    m_installed = true;
}

std::shared_ptr<TGoogleAnalytics> UsageAnalytics::GoogleAnalytics()
{
    if (!m_client) {
        AnalyticsContext context;
        context.configFolder = m_environment.configFolder ? m_environment.configFolder() : QString();
        context.municipality = m_environment.municipality;
        context.workers = &m_workers;
        context.reachability = &m_reachability;
        // The built-in id is the fallback: a missing key, or a configuration read that throws,
        // leaves it in place.
        QString measurementId = QString::fromLatin1(kDefaultMeasurementId);
        try {
            measurementId = IniFile(context.configFolder + QLatin1String(kConfigFileName))
                                .readString(QString::fromLatin1(kAnalyticsSection),
                                            QString::fromLatin1(kKeyMeasurementId), measurementId);
        } catch (...) {
        }
        m_client = TGoogleAnalytics::New(measurementId, QString(), context);
    }
    // Set on every call, not only at creation, so a version or user id that changed since the
    // first page view is sent.
    m_client->AppInfo()
        .setAppName(QString::fromLatin1(kApplicationName))
        .setAppVersion(m_environment.programVersion ? m_environment.programVersion() : QString());
    try {
        m_client->setUserID(m_environment.userId ? m_environment.userId() : QString());
    } catch (...) {
        // A throwing userId callback leaves the id empty instead of stopping the page view.
        m_client->setUserID(QString());
    }
    return m_client;
}

void UsageAnalytics::pageView(const QString& formClassName)
{
    GoogleAnalytics()->PageView(formClassName, formClassName);
}

bool UsageAnalytics::shutdown(int waitMs)
{
    if (m_installed) {
        PageViewSink::setInstance(nullptr);
        m_installed = false;
    }
    // Page views are detached first, so no new hit is queued while the pool stops.
    const bool ended = m_workers.shutdown(waitMs);
    m_client.reset();
    return ended;
}

} // namespace qolt::analytics

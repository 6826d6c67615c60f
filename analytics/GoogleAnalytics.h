#pragma once
#include "analytics/GoogleAppInfo.h"
#include "analytics/ParameterList.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qolt::analytics {

class HitWorkerPool;
class ICommand;
class NetworkReachability;

// The configuration file (found without regard to case) and its section "analytics".
inline constexpr const char* kConfigFileName = "Qolt.ini";
inline constexpr const char* kAnalyticsSection = "analytics";
// The analytics property the hits report to, and the address of the
// collection endpoint (scheme and host; "/g/collect" follows).
inline constexpr const char* kKeyMeasurementId = "measurement_id";
inline constexpr const char* kKeyEndpoint = "endpoint";
inline constexpr const char* kDefaultMeasurementId = "G-K7TRMW2XPD";
inline constexpr const char* kDefaultEndpoint = "https://www.google-analytics.com";
inline constexpr const char* kCollectPath = "/g/collect";

// The municipality's place, from the municipality record.
struct MunicipalityPlace {
    QString city;
    QString state;
};

// What the client uses of its surroundings when it is created.
struct AnalyticsContext {
    // Folder of the configuration file, ending in a separator.
    QString configFolder;
    // The municipality's place; may throw when the record is not at hand.
    std::function<MunicipalityPlace()> municipality;
    // Where the hits run and whether the workstation is online; both outlive the client.
    HitWorkerPool* workers = nullptr;
    const NetworkReachability* reachability = nullptr;
};

// A hit operation met a blank property id.
class AnalyticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The analytics client: it holds the measurement settings, the client and
// session ids, the platform data of the workstation and the municipality's
// place, turns them into the parameters of a hit (PrepareParams) and sends a
// hit as one GET whose query carries them (SendRequest).
//
// Creation, the setters and the hit operations run on the user-interface
// thread; PrepareParams and SendRequest run on the hits' workers, several at
// once, so every value is read and written under one lock (never held while a
// request is sent). Setters return the client, so that calls chain.
class TGoogleAnalytics : public std::enable_shared_from_this<TGoogleAnalytics> {
public:
    // The process's client: created with both values when there is none
    // (`context` is used only then), otherwise given both values. The process
    // keeps only a weak reference: the client lives as long as its holders.
    static std::shared_ptr<TGoogleAnalytics> New(const QString& propertyId, const QString& userId,
                                                 const AnalyticsContext& context);

    TGoogleAnalytics(const QString& propertyId, const QString& userId, const AnalyticsContext& context);
    TGoogleAnalytics(const TGoogleAnalytics&) = delete;
    TGoogleAnalytics& operator=(const TGoogleAnalytics&) = delete;

    QString GooglePropertyID() const;
    TGoogleAnalytics& setGooglePropertyID(const QString& value);
    QString ClienteID() const;
    // The session id stays.
    TGoogleAnalytics& setClienteID(const QString& value);
    QString UserID() const;
    TGoogleAnalytics& setUserID(const QString& value);
    QString SystemPlatform() const;
    QString ScreenResolution() const;
    QString URL() const;
    // Replaces the whole address (base and path).
    TGoogleAnalytics& setURL(const QString& value);
    TGoogleAppInfo& AppInfo() const { return *m_appInfo; }
    qint64 sessionId() const;
    bool firstVisit() const;

    // Hit operations: each checks the property id (AnalyticsError on a blank
    // one, before anything is built), dispatches one hit to a worker and
    // notes the time of the hit.
    TGoogleAnalytics& Event(const QString& action, const EventParams& params = {});
    // The description is cut down to what says what failed: no paths, names or SQL.
    TGoogleAnalytics& Exception(const QString& description, bool isFatal);
    TGoogleAnalytics& ScreenView(const QString& screenName);
    TGoogleAnalytics& PageView(const QString& page, const QString& title);
    TGoogleAnalytics& FirstVisit(const QString& page, const QString& title);
    TGoogleAnalytics& FormOpen(const QString& formName);
    // "session_start" with the place, version and user; the first of a run
    // that reports a first visit also sends "first_visit".
    TGoogleAnalytics& StartSession(const QString& page, const QString& title);
    // "session_end"; the time of the last hit goes back to 0.
    TGoogleAnalytics& EndSession();

    // The client's parameters of one hit, in the order of the measurement protocol.
    void PrepareParams(ParameterList& params);
    // Sends the hit unless the workstation is offline or the user is "MASTER";
    // every failure of the transfer is swallowed.
    void SendRequest(ParameterList& params, const EventParams& body);
    bool IsConnected() const;

    // Ten digits (the first 1..7, none of them 9), ".", the current time in
    // seconds; `seconds` receives that time.
    static QString GenerateClientID(qint64* seconds);
    // The workstation's local date and time counted in seconds from
    // 1970-01-01 00:00:00 as if both were UTC.
    static qint64 currentSeconds();

private:
    void CheckPropertyID() const;
    // Hands `hit` to a worker and notes the time of the hit.
    TGoogleAnalytics& dispatch(const std::shared_ptr<ICommand>& hit);
    template <typename T>
    T read(const T& value) const
    {
        QMutexLocker lock(&m_mutex);
        return value;
    }
    TGoogleAnalytics& write(QString& field, const QString& value)
    {
        QMutexLocker lock(&m_mutex);
        field = value;
        return *this;
    }

    mutable QMutex m_mutex;
    QString m_propertyId;
    QString m_clientId;
    QString m_userId;
    QString m_platformName;
    QString m_platformVersion;
    QString m_screenResolution;
    QString m_colourDepth;
    QString m_city, m_state, m_country;
    qint64 m_hitCounter = 0;
    qint64 m_sessionId = 0;
    qint64 m_lastHitTime = 0;
    bool m_firstVisit = true;
    QString m_url;
    std::shared_ptr<TGoogleAppInfo> m_appInfo;
    HitWorkerPool* m_workers = nullptr;
    const NetworkReachability* m_reachability = nullptr;
};

// The text with blanks and control characters removed at both ends.
QString trimmedOfControls(const QString& text);

} // namespace qolt::analytics

#pragma once
#include "analytics/ParameterList.h"

#include <QMutex>
#include <QString>
#include <memory>

namespace qolt::analytics {

// The application information of the analytics client: name and version go
// into every hit (parameter "an", header "sec-ch-ua", the session-start
// parameters); id, installer id, licence and edition are only kept. Fields are
// set on the user-interface thread and read by the hits' workers, so each
// access is guarded. Setters return the object, so that calls chain.
class TGoogleAppInfo {
public:
    static std::shared_ptr<TGoogleAppInfo> New() { return std::make_shared<TGoogleAppInfo>(); }

    QString AppName() const { return get(m_appName); }
    QString AppVersion() const { return get(m_appVersion); }
    QString AppID() const { return get(m_appId); }
    QString AppInstalerID() const { return get(m_appInstalerId); }
    QString AppLicense() const { return get(m_appLicense); }
    QString AppEdition() const { return get(m_appEdition); }
    TGoogleAppInfo& setAppName(const QString& value) { return put(m_appName, value); }
    TGoogleAppInfo& setAppVersion(const QString& value) { return put(m_appVersion, value); }
    TGoogleAppInfo& setAppID(const QString& value) { return put(m_appId, value); }
    TGoogleAppInfo& setAppInstalerID(const QString& value) { return put(m_appInstalerId, value); }
    TGoogleAppInfo& setAppLicense(const QString& value) { return put(m_appLicense, value); }
    TGoogleAppInfo& setAppEdition(const QString& value) { return put(m_appEdition, value); }

    // Sets "an" to the name, a blank and the version (a lone blank when both
    // are empty, so "an" is always present).
    void PrepareParams(ParameterList& params) const;

private:
    QString get(const QString& field) const;
    TGoogleAppInfo& put(QString& field, const QString& value);

    mutable QMutex m_mutex;
    QString m_appName, m_appVersion, m_appId, m_appInstalerId, m_appLicense, m_appEdition;
};

} // namespace qolt::analytics

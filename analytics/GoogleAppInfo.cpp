/*
 * Guards the application information so the interface thread can set it while workers read it; get
 * returns a copy taken under the lock.
 */
#include "analytics/GoogleAppInfo.h"

namespace qolt::analytics {

QString TGoogleAppInfo::get(const QString& field) const
{
    QMutexLocker lock(&m_mutex);
    return field;
}

TGoogleAppInfo& TGoogleAppInfo::put(QString& field, const QString& value)
{
    QMutexLocker lock(&m_mutex);
    field = value;
    return *this;
}

void TGoogleAppInfo::PrepareParams(ParameterList& params) const
{
    QMutexLocker lock(&m_mutex);
    // Both fields are read under one lock, so the name and version in 'an' come from the same
    // moment.
    params.set(QStringLiteral("an"), m_appName + ' ' + m_appVersion);
}

} // namespace qolt::analytics

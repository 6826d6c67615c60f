/*
 * Ties the online flag to Qt's network information: once a backend with reachability loads, the
 * current state is applied at once and each change signal applies it again.
 */
#include "analytics/NetworkReachability.h"

#include <QNetworkInformation>

namespace qolt::analytics {

NetworkReachability::NetworkReachability(QObject* parent)
    : QObject(parent)
{
}

bool NetworkReachability::watchPlatform()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return false;
    const auto apply = [this](QNetworkInformation::Reachability r) {
        setOnline(r != QNetworkInformation::Reachability::Disconnected);
    };
    // Applied before connecting, so the flag is right even if no change ever comes.
    apply(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this, apply);
    return true;
}

} // namespace qolt::analytics

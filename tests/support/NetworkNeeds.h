#pragma once
// What a row of a table of network faults needs of this machine, and whether
// it can be had here.
#include "support/NameLookup.h"
#include "support/PrivateNetwork.h"

#include <QString>
#include <optional>

enum class NetworkNeeds {
    Nothing,
    OwnNetwork, // a network of its own, without any route (PrivateNetwork)
    UnreachableHosts, // the same, in which the network 10.2.0.0/16 is unreachable
    NameServer, // a name service that answers a name that never resolves as unknown
};

// Readies what `needs` asks for (enters `network` for OwnNetwork, which the
// caller leaves by resetting it). Empty when the row can run; otherwise why
// it cannot here, led by the row's `what`.
inline QString readyNetwork(NetworkNeeds needs, std::optional<PrivateNetwork>& network, const char* what)
{
    QString whyNot;
    if (needs == NetworkNeeds::NameServer)
        whyNot = whyNoNameIsToldUnknown();
    if (needs == NetworkNeeds::OwnNetwork || needs == NetworkNeeds::UnreachableHosts) {
        network.emplace();
        if (!network->entered())
            whyNot = network->whyNot();
        else if (needs == NetworkNeeds::UnreachableHosts)
            whyNot = network->addUnreachableRoute("10.2.0.0", 16);
    }
    return whyNot.isEmpty() ? whyNot : QStringLiteral("%1: %2").arg(QLatin1String(what), whyNot);
}

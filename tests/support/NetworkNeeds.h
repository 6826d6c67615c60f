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
    NameServer, // a network and a name service of the test's own (TestNameService): a name it was not given is unknown
    SilentNameServer, // the same, whose name server does not answer
};

// The network a row runs in, for as long as it lives; reset() gives the
// thread the machine's network and name service back.
struct RowNetwork {
    std::optional<PrivateNetwork> network;
    std::optional<TestNameService> names;

    void reset()
    {
        names.reset();
        network.reset();
    }
};

// Readies what `needs` asks for (enters `row`'s network for all but Nothing,
// which the caller leaves by resetting `row`). Empty when the row can run;
// otherwise why it cannot here, led by the row's `what`.
inline QString readyNetwork(NetworkNeeds needs, RowNetwork& row, const char* what)
{
    QString whyNot;
    if (needs != NetworkNeeds::Nothing) {
        row.network.emplace();
        if (!row.network->entered())
            whyNot = row.network->whyNot();
        else if (needs == NetworkNeeds::UnreachableHosts)
            whyNot = row.network->addUnreachableRoute("10.2.0.0", 16);
        else if (needs == NetworkNeeds::NameServer || needs == NetworkNeeds::SilentNameServer) {
            whyNot = row.names.emplace(*row.network).whyNot();
            if (needs == NetworkNeeds::SilentNameServer)
                row.names->stopAnswering();
        }
    }
    return whyNot.isEmpty() ? whyNot : QStringLiteral("%1: %2").arg(QLatin1String(what), whyNot);
}

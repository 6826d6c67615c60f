// The configured private connection and database filter of the reconcile-error
// analysis.
#include "platform/firebird/FbConnection.h"

#include <QString>
#include <memory>
#include <stdexcept>

namespace qolt {

std::unique_ptr<fb::Connection> openConfiguredPrivateConnection()
{
    throw std::runtime_error("configuration routines not available");
}

QString configuredDatabaseFilter(const QString&, const QString&)
{
    return {};
}

} // namespace qolt

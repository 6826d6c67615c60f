#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace qolt {
namespace fb {
class Connection;
}

// What the analysis of a failed apply needs from outside: a private connection
// to the exercise's database (opened for one check, closed after it), the
// database filter of the municipality accessor and the way to end the program.
// Each defaults to the configured one; tests replace them.
struct ReconcileErrorServices {
    // Opens a new connection; throws when it cannot.
    std::function<std::unique_ptr<fb::Connection>()> openPrivateConnection;
    // Filter text for (alias, connector), as FiltraDBGlobal gives it.
    std::function<QString(const QString& alias, const QString& connector)> databaseFilter;
    // Ends the program once the current event has finished.
    std::function<void()> terminateApplication;

    static ReconcileErrorServices& current();
    // Back to the configured defaults.
    static void reset();
};

// Analyses the message of a failed apply of cached updates (the reconcile error
// of a client dataset) and shows a Portuguese message box for every case it
// recognises, or the message itself when none applies. A deadlock ends the program.
void TrataErroBanco(const QString& message);

} // namespace qolt

#pragma once
// What the registers take from the application shell: the connection of the
// current exercise, the court tables folder, the configuration folder, the
// analysis of rejected rows and the application-wide error handler. The shell
// sets each once at start-up; tests set them to their own fixtures.
#include <QString>
#include <exception>
#include <functional>

namespace qolt::fb {
class Connection;
}

namespace qolt::registers {

struct RegisterServices {
    // The main window's connection to the current exercise's database (Conexao).
    std::function<fb::Connection&()> conexao;
    // The court tables folder, with a trailing separator (folder code "TD").
    std::function<QString()> tablesFolder;
    // The folder of the configuration file "QOLT.INI" that the run reads, with a
    // trailing separator (the program's folder or the per-user copy).
    std::function<QString()> configFolder;
    // Explains the message of a row that an apply rejected (TrataErroBanco).
    // Unset: the message is shown as it is, in an error box.
    std::function<void(const QString& message)> trataErroBanco;
    // The application-wide handler of an exception that leaves an event handler.
    // Unset: its text is shown in an error box.
    std::function<void(const std::exception& error)> reportException;

    static RegisterServices& current();
    // Back to nothing set (tests).
    static void reset();

    // Helpers that fall back as described above. conexaoOrThrow throws
    // std::logic_error when no connection was provided.
    fb::Connection& conexaoOrThrow() const;
    QString tablesFolderOrEmpty() const;
    QString configFolderOrEmpty() const;
    void explainRejectedRow(const QString& message) const;
    void report(const std::exception& error) const;
};

// Runs `action`, handing any exception it raises to the application-wide
// handler (event handlers of forms must not let exceptions reach Qt).
// Returns false when the action raised.
bool guarded(const std::function<void()>& action);

// Configuration key (section QOLT) naming the folder of the court's layout
// documents, and its value when the key is absent.
inline constexpr const char* kLayoutFolderKey = "Pasta_Layout_KARU";
inline constexpr const char* kDefaultLayoutFolder = "C:\\KARU 2016\\Layout\\";

// The folder of the court's layout documents, with a trailing backslash, read
// from the configuration file of `configFolder` ("QOLT.INI").
QString layoutFolder(const QString& configFolder);

} // namespace qolt::registers

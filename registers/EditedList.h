#pragma once
// The edited list of a register: a client dataset with cached updates over the
// connection of the current exercise, its load and its two ways of saving.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qolt::fb {
class Connection;
class FbBackend;
} // namespace qolt::fb

namespace qolt::registers {

class EditedList {
public:
    explicit EditedList(const QString& name);
    ~EditedList();
    EditedList(const EditedList&) = delete;
    EditedList& operator=(const EditedList&) = delete;

    ClientDataSet& cds() { return m_cds; }
    const ClientDataSet& cds() const { return m_cds; }

    // Reads and writes through `connection` (the main window's Conexao).
    void attach(fb::Connection& connection);
    bool attached() const { return m_conn != nullptr; }
    fb::Connection& connection() const;
    fb::FbBackend& backend() const;

    // Rejected rows of an apply are explained by TrataErroBanco. Without this
    // the frame shows each rejected row's message itself when it saves at once
    // (confirmed saving reports through the form's error message).
    void reconcileToTrataErroBanco();
    bool explainsRejectedRows() const { return m_explains; }

    // Close and open: what was not applied is dropped.
    void reload();

    // Rows that the last apply rejected (0 before any apply).
    int errorCount() const { return m_errors; }
    // Messages of the rows the last apply rejected, when the list has no
    // handler of its own (with one, the handler explained them already).
    const QStringList& rejectedMessages() const { return m_rejected; }

    // Confirmed saving: posts a pending edit and applies every pending change
    // in one transaction, with no limit on errors: committed when no row
    // failed, rolled back otherwise (also when it raises). Inside a caller's
    // transaction scope it takes part in that one, which the caller ends.
    // Returns the error count.
    int applyInTransaction();

    // Immediate saving after a post: applies what is pending without an explicit
    // transaction. A failed row is reported (see reconcileToTrataErroBanco) and
    // stays pending. Returns the error count.
    int applyImmediately();

    // Forgets the prepared statements (after the database's metadata changed).
    void forgetStatements();

private:
    int apply();

    ClientDataSet m_cds;
    fb::Connection* m_conn = nullptr;
    std::unique_ptr<fb::FbBackend> m_backend;
    bool m_explains = false;
    int m_errors = 0;
    QStringList m_rejected;  // messages of the last apply's rejected rows (no handler)
};

// Texts of a confirmed saving.
struct ConfirmMessages {
    QString errorText;
    QString errorCaption;
    DialogIcon errorIcon = DialogIcon::Error;
    QString successText;        // empty: no success message
    QString successCaption;
    DialogIcon successIcon = DialogIcon::Information;
};

// What follows a successful confirm: the return to browse state before or
// after the success message.
enum class AfterSuccess { BrowseThenMessage, MessageThenBrowse };

// Steps of a confirm that differ between registers.
struct ConfirmSteps {
    // Form checks; false stops the confirm with nothing saved.
    std::function<bool()> check;
    // Post the row before the apply (the register decides by its state).
    std::function<void()> post;
    // Return to browse state (the close button pressed in edit state).
    std::function<void()> toBrowse;
    AfterSuccess order = AfterSuccess::BrowseThenMessage;
    // Inside the save's transaction, ahead of the apply.
    std::function<void()> beforeApply;
    // Inside the save's transaction, after the apply (also one with rejected
    // rows): a text refuses what was applied. The whole save is then rolled
    // back and the text shown, in place of the error message, in the error
    // message's box; the form stays in edit state as after a failed apply.
    std::function<QString()> refusal;
};

enum class ConfirmResult { Stopped, Failed, Saved };

// The confirm of the registers that save when the user confirms: checks, post,
// apply in one transaction, then either the error message (the form stays in
// edit state; the rows stay as the user left them) or the return to browse
// state and the success message. A failed or refused apply is never followed
// by the success message; an exception of the apply rolls the transaction back
// and propagates.
ConfirmResult confirmSave(EditedList& list, const ConfirmMessages& messages, const ConfirmSteps& steps);

enum class DeleteQuestion { Ask, AlreadyAnswered };

// The question of "Excluir" ("Deseja realmente Excluir o Registro?", No being
// the default); true on Yes.
bool askDeleteCurrent();

// "Excluir": on an empty list says there is nothing to delete; otherwise asks
// (unless the caller already did), deletes the current row and applies in one
// transaction. Returns true when the row was deleted and saved.
bool deleteCurrent(EditedList& list, DeleteQuestion question = DeleteQuestion::Ask);

} // namespace qolt::registers

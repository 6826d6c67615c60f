/*
 * Wraps a client dataset whose cached changes are written through a Firebird backend that the list
 * creates and owns once a connection is attached. attach must come before connection, backend or
 * any save; until then those two throw logic_error. Saving goes through the private apply, which
 * either leaves rejected rows to the TrataErroBanco handler set by reconcileToTrataErroBanco or
 * collects their messages. confirmSave and deleteCurrent build the registers' confirm and delete
 * on applyInTransaction, opening the transaction scope themselves so that their own steps share
 * it.
 */
#include "registers/EditedList.h"

#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/sql/Transaction.h"
#include "registers/RegisterServices.h"

#include <stdexcept>

namespace qolt::registers {

EditedList::EditedList(const QString& name) : m_cds(name) {}

EditedList::~EditedList() = default;

void EditedList::attach(fb::Connection& connection)
{
    m_conn = &connection;
    m_backend = std::make_unique<fb::FbBackend>(connection);
    // The dataset gets only a raw pointer; the backend lives as long as this list or until the
    // next attach.
    m_cds.setBackend(m_backend.get());
}

fb::Connection& EditedList::connection() const
{
    if (!m_conn)
        throw std::logic_error("Edited list without a connection");
    return *m_conn;
}

fb::FbBackend& EditedList::backend() const
{
    if (!m_backend)
        throw std::logic_error("Edited list without a connection");
    return *m_backend;
}

void EditedList::reconcileToTrataErroBanco()
{
    // Marks the handler as the list's own, so apply no longer replaces it with the collecting one.
    m_explains = true;
    m_cds.setOnReconcileError([](const QString& message, const UpdateRow&) {
        RegisterServices::current().explainRejectedRow(message);
        return ReconcileAction::Skip;  // the platform's default: the row stays pending
    });
}

void EditedList::reload()
{
    m_cds.close();
    m_cds.open();
}

int EditedList::apply()
{
    m_errors = 0;
    // The messages are cleared and the collecting handler installed anew on each apply, so
    // rejectedMessages holds only the last apply's rows.
    if (!m_explains) {
        // Without a handler of its own, the rows' messages are kept for the caller.
        m_rejected.clear();
        m_cds.setOnReconcileError([this](const QString& message, const UpdateRow&) {
            m_rejected << message;
            return ReconcileAction::Skip;
        });
    }
    // -1 sets no limit on rejected rows, so every pending change is tried; the return value is the
    // number of rows rejected.
    m_errors = m_cds.applyUpdates(-1);
    return m_errors;
}

int EditedList::applyInTransaction()
{
    // Posts a pending edit so that it is part of the apply.
    m_cds.checkBrowseMode();
    sql::Transaction transaction(backend());
    const int errors = apply();
    // With any rejected row there is no commit here, and the transaction ends with its scope.
    if (errors == 0)
        transaction.commit();
    return errors;
}

int EditedList::applyImmediately()
{
    m_cds.checkBrowseMode();
    const int errors = apply();
    // With TrataErroBanco as handler the rows were explained already, so only collected messages
    // are shown, one box for each.
    if (!m_explains)
        for (const QString& message : std::as_const(m_rejected))
            DialogService::instance().inform(QStringLiteral("Erro"), message, DialogIcon::Error);
    return errors;
}

void EditedList::forgetStatements()
{
    if (m_backend)
        m_backend->clearCache();
}

ConfirmResult confirmSave(EditedList& list, const ConfirmMessages& messages, const ConfirmSteps& steps)
{
    // A failed check returns before the post, so the edit stays open and nothing is applied.
    if (steps.check && !steps.check())
        return ConfirmResult::Stopped;
    if (steps.post)
        steps.post();
    int errors = 0;
    QString refused;
    {
        // One transaction for the checks around the apply and the apply itself:
        // committed only when no row failed and nothing was refused, rolled back
        // otherwise (also when a step raises).
        sql::Transaction transaction(list.backend());
        if (steps.beforeApply)
            steps.beforeApply();
        errors = list.applyInTransaction();
        if (steps.refusal)
            refused = steps.refusal();
        // refusal is asked even after rejected rows, and its text is shown in place of the error
        // message below.
        if (errors == 0 && refused.isEmpty())
            transaction.commit();
        else
            transaction.rollback();
    }
    DialogService& dialogs = DialogService::instance();
    if (!refused.isEmpty()) {
        dialogs.inform(messages.errorCaption, refused, messages.errorIcon);
        return ConfirmResult::Failed;
    }
    if (errors != 0) {
        dialogs.inform(messages.errorCaption, messages.errorText, messages.errorIcon);
        return ConfirmResult::Failed;
    }
    const bool message = !messages.successText.isEmpty();
    if (steps.order == AfterSuccess::MessageThenBrowse && message)
        dialogs.inform(messages.successCaption, messages.successText, messages.successIcon);
    if (steps.toBrowse)
        steps.toBrowse();
    if (steps.order == AfterSuccess::BrowseThenMessage && message)
        dialogs.inform(messages.successCaption, messages.successText, messages.successIcon);
    return ConfirmResult::Saved;
}

bool askDeleteCurrent()
{
    return DialogService::instance().askYesNo(QStringLiteral("Atenção"),
                                              QStringLiteral("Deseja realmente Excluir o Registro?"),
                                              DialogIcon::Question, No);
}

bool deleteCurrent(EditedList& list, DeleteQuestion question)
{
    DialogService& dialogs = DialogService::instance();
    ClientDataSet& cds = list.cds();
    if (!cds.isActive() || cds.isEmpty()) {
        dialogs.inform(QStringLiteral("Informação"), QStringLiteral("Não existem registros para excluir!!!"),
                       DialogIcon::Information);
        return false;
    }
    if (question == DeleteQuestion::Ask && !askDeleteCurrent())
        return false;
    // A pending edit is posted before the remove and saved by the same apply.
    cds.checkBrowseMode();
    // The remove and the apply share this scope; applyInTransaction joins it, and a failed apply
    // returns without a commit.
    sql::Transaction transaction(list.backend());
    cds.remove();
    if (list.applyInTransaction() != 0) {
        dialogs.inform(QStringLiteral("Erro"), QStringLiteral("Erro ao Excluir o Regitro!!!"), DialogIcon::Error);
        return false;
    }
    transaction.commit();
    dialogs.inform(QStringLiteral("Informação"), QStringLiteral("Registro Excluído com Sucesso!!!"),
                   DialogIcon::Information);
    return true;
}

} // namespace qolt::registers

#pragma once
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbConnection.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace qolt {

// The two data updates of the exercise's database that run when the main window
// is first shown. Each runs at most once in effect: the sources-of-funds update
// recognises its own result (code "122" mapped to court code "122"), and the note
// key migration finds nothing left to move once every key has moved.
class StartupUpdates {
public:
    // One row of the court's 2016 list: the key and its description.
    struct ListRow {
        QString key;
        QString description;
    };
    // The court's 2016 lists, in the order they are written.
    static const QList<ListRow>& usosFontes2016();   // FONINDUSO
    static const QList<ListRow>& gruposFontes2016(); // FONGRUPO (court code = key)
    static const QList<ListRow>& codigosFontes2016(); // FONCODIGO, 62 codes (court code = key)

    // True when the question of the 2016 sources list is due: the exercise `mexer`
    // (CADCLI.MEXER) as a number is after 2015, the state `est` (CADCLI.EST),
    // trimmed and in upper case, is "QX", and code "122" is not yet mapped to "122".
    // An exercise that is not a number counts as not after 2015.
    static bool fontes2016Pendente(fb::Connection& conn, const QString& mexer, const QString& est);

    enum class Resultado { NaoAplicavel, Recusado, Aplicado };

    // When due, asks the user and on Yes applies the list (aplicaFontes2016) with
    // the wait window shown (parented to `waitParent`) and closed on every outcome.
    // Errors raise (the caller hands them to the application-wide handler); nothing
    // is then changed and the question comes again at the next start.
    static Resultado AtualizaFontes2016(fb::Connection& conn, const QString& mexer, const QString& est,
                                        DialogService& dialogs = DialogService::instance(),
                                        QWidget* waitParent = nullptr);

    // The update itself, all of it or nothing in one transaction (an open one of
    // the connection is taken part in and ended): FONINDUSO and FONGRUPO rows of
    // the list written (updated or added), FONCODIGO rows that nothing references
    // deleted, every court code cleared, then the 62 codes written with type "P"
    // and their own code as court code. Throws fb::FbError; the transaction is
    // rolled back then.
    static void aplicaFontes2016(fb::Connection& conn);

    // Moves the electronic invoice keys of NOTA: every note whose CHAVE_NOTA holds
    // at least two characters gets the digits of it in NFE_CHAVE_ACESSO and an
    // empty CHAVE_NOTA. One transaction, all or nothing; returns the notes moved.
    static int MigraChaveNota(fb::Connection& conn);
};

// FormShow's guard around one start-up step: runs `step`; whatever it raises goes
// to `onError` (meant for the application-wide handler; when empty,
// showStartupError) and start-up goes on. Returns false when the step failed.
using StartupErrorHandler = std::function<void(std::exception_ptr)>;
bool runStartupStep(const std::function<void()>& step, const StartupErrorHandler& onError = {});

// Shows an error of a start-up step through the dialog service: caption "Erro",
// error icon, the error's text (the engine's status text for a database error).
void showStartupError(std::exception_ptr error, DialogService& dialogs = DialogService::instance());

} // namespace qolt

#pragma once
// The modal lookups of the registers: a list with "Confirmar" (modal result OK,
// also a double click on the list) and "Cancelar" (modal result Cancel, the
// Escape key). The register creates the lookup owned by itself, fills it, runs
// it modally, copies the chosen value only when the result is OK and frees it.
#include "platform/forms/QuietTeardown.h"
#include "registers/RegisterGrid.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace qolt::registers {

class LookupDialog : public FormDialog {
    Q_OBJECT
public:
    LookupDialog(QWidget* owner, const QString& title, QList<GridColumn> columns, GridScheme scheme);

    ClientDataSet& list() { return m_list; }
    RegisterGrid& grid() { return *m_grid; }
    QPushButton* btnConfirmar() const { return m_confirmar; }
    QPushButton* btnCancelar() const { return m_cancelar; }
    // Where a lookup puts its own search controls (above the list).
    QVBoxLayout* topArea() const { return m_top; }

    // Press the buttons (what the clicks do).
    void confirmarClick();
    void cancelarClick();

    // The list was (re)loaded: the grid shows it from its first row.
    void listChanged();

private:
    ClientDataSet m_list;
    RegisterGrid* m_grid;
    QPushButton* m_confirmar;
    QPushButton* m_cancelar;
    QVBoxLayout* m_top;
};

// Runs a created lookup modally: QDialog::exec unless tests set a runner.
int runModal(QDialog* dialog);
using ModalRunner = std::function<int(QDialog* dialog)>;
// Tests: run lookups without blocking (null restores exec).
void setModalRunner(ModalRunner runner);

// The protocol: create (owned by `owner`), fill, run modally, copy on OK, free.
// Returns true when the user confirmed.
template <class Lookup>
bool runLookup(QWidget* owner, const std::function<void(Lookup&)>& fill, const std::function<void(Lookup&)>& copy)
{
    auto* lookup = new Lookup(owner);
    bool ok = false;
    try {
        if (fill)
            fill(*lookup);
        ok = runModal(lookup) == QDialog::Accepted;
        if (ok && copy)
            copy(*lookup);
    } catch (...) {
        delete lookup;
        throw;
    }
    delete lookup;
    return ok;
}

} // namespace qolt::registers

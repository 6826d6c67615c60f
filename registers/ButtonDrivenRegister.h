#pragma once
// The registers edited with buttons: a list grid, "&Alterar", "&Confirmar" and
// one close button that reads "Fecha&r" in browse state and "Cancela&r" in edit
// state. Browse state: the grid selects whole rows; edit state: the grid edits
// cells. The close button in edit state reloads the list (dropping what was not
// applied) and returns to browse state; in browse state it closes the form.
#include "registers/EditedList.h"
#include "registers/RegisterGrid.h"

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace qolt::fb {
class Connection;
}

namespace qolt::registers {

class ButtonDrivenRegister : public QDialog {
    Q_OBJECT
public:
    ButtonDrivenRegister(fb::Connection& conexao, const QString& listName, QWidget* owner = nullptr);

    EditedList& list() { return m_list; }
    ClientDataSet& cds() { return m_list.cds(); }
    RegisterGrid& grid() { return *m_grid; }
    QPushButton* btnAlterar() const { return m_alterar; }
    QPushButton* btnConfirmar() const { return m_confirmar; }
    QPushButton* btnFechar() const { return m_fechar; }
    QPushButton* btnPesquisar() const { return m_pesquisar; }
    bool editing() const { return m_editing; }

    // What the buttons and the showing of the form do.
    virtual void formShow();
    void alterarClick();
    void confirmarClick();
    void fecharClick();
    // "Pesquisar (F1)": the register's lookup (nothing by default). F1 in the
    // form presses it when the button is enabled.
    virtual void pesquisarClick() {}

protected:
    // Copies a code chosen in a lookup into `field` of the current row (the
    // row is edited and posted; nothing on an empty list).
    void putChosenCode(const QString& field, const QString& code);
    void keyPressEvent(QKeyEvent* event) override;
    // Builds the grid over the declared fields; called by the derived form once
    // it declared the fields of its list.
    void buildGrid(QList<GridColumn> columns, GridScheme scheme);
    // The confirm of the register (guarded by confirmarClick).
    virtual void confirm();
    virtual ConfirmMessages confirmMessages() const = 0;
    // The confirm steps shared by the registers of this kind.
    ConfirmSteps standardSteps();

    virtual void setBrowseState();
    virtual void setEditState();
    void showEvent(QShowEvent* event) override;
    void reject() override;   // Escape: what the close button does

private:
    EditedList m_list;
    RegisterGrid* m_grid = nullptr;
    QVBoxLayout* m_layout;
    QPushButton* m_alterar;
    QPushButton* m_confirmar;
    QPushButton* m_fechar;
    QPushButton* m_pesquisar;
    bool m_editing = false;
};

} // namespace qolt::registers

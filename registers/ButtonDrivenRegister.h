#pragma once
// The registers edited with buttons: a list grid, "&Alterar", "&Confirmar" and
// one close button that reads "Fecha&r" in browse state and "Cancela&r" in edit
// state. "&Alterar" puts the form in edit state; "&Confirmar" saves what is
// pending in one transaction and acts in edit state only; the close button in
// edit state drops the row being edited, reloads the list (dropping what was
// not applied) and returns to browse state; in browse state it closes the form.
// The close button is enabled in both states.
//
// The rows are edited either in the grid itself (browse state: the grid selects
// whole rows; edit state: the grid edits cells) or in the form's own edits
// above a grid that only selects rows. The forms of the second kind lay out
// their edits and the frame's buttons themselves, switch their edits with the
// form routines and show the current row in their edits.
#include "platform/forms/QuietTeardown.h"
#include "registers/EditedList.h"
#include "registers/RegisterGrid.h"

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace qolt {
class DateEditBase;
}

namespace qolt::fb {
class Connection;
}

namespace qolt::registers {

class ButtonDrivenRegister : public FormDialog {
    Q_OBJECT
public:
    // Where the rows are edited.
    enum class EditedIn { Grid, FormEdits };

    // Edited in the grid: the grid above a row with "Pesquisar (F1)" (hidden),
    // "&Alterar", "&Confirmar" and the close button.
    ButtonDrivenRegister(fb::Connection& conexao, const QString& listName, QWidget* owner = nullptr);

    EditedList& list() { return m_list; }
    ClientDataSet& cds() { return m_list.cds(); }
    RegisterGrid& grid() { return *m_grid; }
    QPushButton* btnAlterar() const { return m_alterar; }
    QPushButton* btnConfirmar() const { return m_confirmar; }
    QPushButton* btnFechar() const { return m_fechar; }
    // Null in the forms edited in their own edits.
    QPushButton* btnPesquisar() const { return m_pesquisar; }
    bool editing() const { return m_editing; }

    // What the buttons and the showing of the form do. Showing the form reads
    // the list again and puts the form in browse state.
    virtual void formShow();
    virtual void alterarClick();
    void confirmarClick();
    void fecharClick();
    // "Pesquisar (F1)": the register's lookup (nothing by default). F1 in the
    // form presses it when the button is enabled.
    virtual void pesquisarClick() {}

protected:
    // `editedIn` FormEdits: the form lays out its widgets with the helpers
    // below, in the order they are to take the focus.
    ButtonDrivenRegister(fb::Connection& conexao, const QString& listName, EditedIn editedIn,
                         QWidget* owner = nullptr);

    // The form's top-to-bottom layout.
    QVBoxLayout* formLayout() const { return m_layout; }
    // Creates "&Alterar" (the caption as given) into `row`.
    void addAlterarButton(QBoxLayout* row, const QString& caption);
    // Creates the confirm button (`btnok`, the caption as given) and the close
    // button (`btncancel`) into `row`.
    void addConfirmButtons(QBoxLayout* row, const QString& confirmCaption);
    // Creates the grid over the declared fields, double click pressing
    // "&Alterar" when it is enabled; the form places it.
    RegisterGrid* createGrid(QList<GridColumn> columns, GridScheme scheme);
    // Edited in the grid: builds the grid above the buttons; called by the
    // derived form once it declared the fields of its list.
    void buildGrid(QList<GridColumn> columns, GridScheme scheme);

    // A date edit of the form, refusing a date that does not exist: the
    // refusal says so in a message ("'31/02/2016' não é uma data válida.") and
    // the focus stays in the edit.
    static void refuseInvalidDates(DateEditBase& edit);
    static QString invalidDateMessage(const QString& text);

    // Copies a code chosen in a lookup into `field` of the current row (the
    // row is edited and posted; nothing on an empty list).
    void putChosenCode(const QString& field, const QString& code);
    void keyPressEvent(QKeyEvent* event) override;

    // Reads the list again (what was not applied is dropped) and shows it.
    void reloadList();
    // The form's edits show the current row (edited in the grid: nothing).
    virtual void showCurrentRow() {}

    // Checks of the form before the confirm (a date still being typed, ...);
    // false stops the confirm.
    virtual bool readyToConfirm() { return true; }
    // The confirm of the register (guarded by confirmarClick).
    virtual void confirm();
    virtual ConfirmMessages confirmMessages() const = 0;
    // The confirm steps; by default those shared by the registers edited in
    // the grid: post, then the close button pressed, then the message.
    virtual ConfirmSteps confirmSteps();
    // After the confirm, whatever its outcome: edited in the grid, the grid is
    // drawn again; edited in the form's edits, nothing.
    virtual void afterConfirm();

    virtual void setBrowseState();
    virtual void setEditState();
    void showEvent(QShowEvent* event) override;
    // Escape: what the close button does; in edit state, when something typed
    // would be dropped, only after the user agrees.
    void reject() override;
    // The title bar's close: in edit state, when something typed would be
    // dropped, only after the user agrees; then the form closes.
    void closeEvent(QCloseEvent* event) override;
    // Whether leaving edit state now drops what the user typed. Edited in the
    // grid: a cell still open is taken first, then any change of the list not
    // yet saved; edited in the form's edits: always in edit state.
    virtual bool hasUnconfirmedInput();

private:
    // Asks before dropping what was typed (true: go on and drop it).
    bool mayDropInput();
    QPushButton* newButton(const QString& caption, const char* objectName);

    EditedList m_list;
    const EditedIn m_editedIn;
    RegisterGrid* m_grid = nullptr;
    QVBoxLayout* m_layout;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_confirmar = nullptr;
    QPushButton* m_fechar = nullptr;
    QPushButton* m_pesquisar = nullptr;
    bool m_editing = false;
};

} // namespace qolt::registers

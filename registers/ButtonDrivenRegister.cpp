#include "registers/ButtonDrivenRegister.h"

#include "app/controls/EDateEd.h"
#include "platform/dialogs/DialogService.h"
#include "registers/RegisterServices.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qolt::registers {

ButtonDrivenRegister::ButtonDrivenRegister(fb::Connection& conexao, const QString& listName, QWidget* owner)
    : ButtonDrivenRegister(conexao, listName, EditedIn::Grid, owner)
{
}

ButtonDrivenRegister::ButtonDrivenRegister(fb::Connection& conexao, const QString& listName, EditedIn editedIn,
                                           QWidget* owner)
    : FormDialog(owner), m_list(listName), m_editedIn(editedIn)
{
    m_list.attach(conexao);
    m_layout = new QVBoxLayout(this);
    if (editedIn == EditedIn::Grid) {
        auto* buttons = new QHBoxLayout;
        m_pesquisar = new QPushButton(QStringLiteral("Pesquisar (F1)"), this);
        m_pesquisar->setObjectName(QStringLiteral("BtnPesquisar"));
        m_pesquisar->setVisible(false);
        m_pesquisar->setEnabled(false);
        buttons->addWidget(m_pesquisar);
        buttons->addStretch(1);
        addAlterarButton(buttons, QStringLiteral("&Alterar"));
        addConfirmButtons(buttons, QStringLiteral("&Confirmar"));
        m_layout->addLayout(buttons);
    }
    resize(760, 460);
}

QPushButton* ButtonDrivenRegister::newButton(const QString& caption, const char* objectName)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    return b;
}

void ButtonDrivenRegister::addAlterarButton(QBoxLayout* row, const QString& caption)
{
    m_alterar = newButton(caption, "BtnAlterar");
    row->addWidget(m_alterar);
    connect(m_alterar, &QPushButton::clicked, this, &ButtonDrivenRegister::alterarClick);
}

void ButtonDrivenRegister::addConfirmButtons(QBoxLayout* row, const QString& confirmCaption)
{
    m_confirmar = newButton(confirmCaption, "btnok");
    m_fechar = newButton(QStringLiteral("Fecha&r"), "btncancel");
    row->addWidget(m_confirmar);
    row->addWidget(m_fechar);
    connect(m_confirmar, &QPushButton::clicked, this, &ButtonDrivenRegister::confirmarClick);
    connect(m_fechar, &QPushButton::clicked, this, &ButtonDrivenRegister::fecharClick);
}

RegisterGrid* ButtonDrivenRegister::createGrid(QList<GridColumn> columns, GridScheme scheme)
{
    m_grid = new RegisterGrid(m_list.cds(), std::move(columns), scheme, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    connect(m_grid, &RegisterGrid::doubleClickedRow, this, [this] {
        if (m_alterar && m_alterar->isEnabled())
            alterarClick();
    });
    return m_grid;
}

void ButtonDrivenRegister::buildGrid(QList<GridColumn> columns, GridScheme scheme)
{
    m_layout->insertWidget(0, createGrid(std::move(columns), scheme), 1);
    setBrowseState();
}

void ButtonDrivenRegister::setBrowseState()
{
    m_editing = false;
    m_alterar->setEnabled(true);
    m_confirmar->setEnabled(false);
    m_fechar->setEnabled(true);
    m_fechar->setText(QStringLiteral("Fecha&r"));
    if (m_grid && m_editedIn == EditedIn::Grid)
        m_grid->setEditing(false);
    showCurrentRow();
}

void ButtonDrivenRegister::setEditState()
{
    m_editing = true;
    m_alterar->setEnabled(false);
    m_confirmar->setEnabled(true);
    m_fechar->setEnabled(true);
    m_fechar->setText(QStringLiteral("Cancela&r"));
    if (m_grid && m_editedIn == EditedIn::Grid) {
        m_grid->setEditing(true);
        m_grid->setFocus();
    }
}

void ButtonDrivenRegister::reloadList()
{
    guarded([this] {
        m_list.reload();
        m_grid->model().refresh();
    });
    showCurrentRow();
}

void ButtonDrivenRegister::formShow()
{
    reloadList();
    setBrowseState();
}

void ButtonDrivenRegister::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void ButtonDrivenRegister::alterarClick()
{
    // Edited in the grid, the row goes into edit state as the grid changes a
    // cell (each change is posted to the list's pending changes at once).
    setEditState();
}

void ButtonDrivenRegister::fecharClick()
{
    if (!m_editing) {
        done(QDialog::Rejected);
        return;
    }
    guarded([this] {
        ClientDataSet& c = cds();
        if (c.state() == ClientDataSet::State::Edit || c.state() == ClientDataSet::State::Insert)
            c.cancel();
    });
    reloadList();
    setBrowseState();
}

bool ButtonDrivenRegister::hasUnconfirmedInput()
{
    if (m_editedIn == EditedIn::FormEdits)
        return true;
    if (m_grid)
        m_grid->commitOpenEditor();
    const ClientDataSet& c = cds();
    if (!c.isActive())
        return false;
    const bool rowEdited = c.state() == ClientDataSet::State::Edit || c.state() == ClientDataSet::State::Insert;
    return c.hasChanges() || (rowEdited && c.modified());
}

bool ButtonDrivenRegister::mayDropInput()
{
    if (!m_editing || !hasUnconfirmedInput())
        return true;
    return DialogService::instance().askYesNo(
        QStringLiteral("Atenção"),
        QStringLiteral("Existem alterações não confirmadas, que serão perdidas. Deseja descartá-las?"),
        DialogIcon::Question, No);
}

void ButtonDrivenRegister::reject()
{
    if (!mayDropInput())
        return;
    fecharClick();
}

void ButtonDrivenRegister::closeEvent(QCloseEvent* event)
{
    if (m_editing) {
        if (!mayDropInput()) {
            event->ignore();
            return;
        }
        fecharClick();  // drops what was typed: browse state
    }
    QDialog::closeEvent(event);  // in browse state: the close button closes the form
}

ConfirmSteps ButtonDrivenRegister::confirmSteps()
{
    ConfirmSteps steps;
    steps.post = [this] { cds().checkBrowseMode(); };
    steps.toBrowse = [this] { fecharClick(); };
    steps.order = AfterSuccess::BrowseThenMessage;
    return steps;
}

void ButtonDrivenRegister::confirm()
{
    confirmSave(m_list, confirmMessages(), confirmSteps());
}

void ButtonDrivenRegister::afterConfirm()
{
    if (m_grid && m_editedIn == EditedIn::Grid)
        m_grid->model().refresh();
}

void ButtonDrivenRegister::confirmarClick()
{
    if (!m_editing || !readyToConfirm())
        return;
    guarded([this] { confirm(); });
    afterConfirm();
}

QString ButtonDrivenRegister::invalidDateMessage(const QString& text)
{
    return QStringLiteral("'%1' não é uma data válida.").arg(text);
}

void ButtonDrivenRegister::refuseInvalidDates(DateEditBase& edit)
{
    edit.setAssumeDefault(false);
    edit.OnDateError = [&edit] {
        DialogService::instance().inform(QStringLiteral("Atenção"), invalidDateMessage(edit.text()),
                                         DialogIcon::Warning);
    };
}

void ButtonDrivenRegister::putChosenCode(const QString& field, const QString& code)
{
    ClientDataSet& c = cds();
    if (code.isEmpty() || !c.isActive() || c.isEmpty())
        return;
    if (c.state() == ClientDataSet::State::Browse)
        c.edit();
    c.fieldByName(field).setAsString(code);
    c.post();
    m_grid->model().refresh();
}

void ButtonDrivenRegister::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && m_pesquisar) {
        if (m_pesquisar->isEnabled())
            pesquisarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qolt::registers

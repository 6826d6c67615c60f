#include "registers/ButtonDrivenRegister.h"

#include "registers/RegisterServices.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qolt::registers {

ButtonDrivenRegister::ButtonDrivenRegister(fb::Connection& conexao, const QString& listName, QWidget* owner)
    : QDialog(owner), m_list(listName)
{
    m_list.attach(conexao);
    m_layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_pesquisar = new QPushButton(QStringLiteral("Pesquisar (F1)"), this);
    m_pesquisar->setObjectName(QStringLiteral("BtnPesquisar"));
    m_pesquisar->setVisible(false);
    m_pesquisar->setEnabled(false);
    m_alterar = new QPushButton(QStringLiteral("&Alterar"), this);
    m_alterar->setObjectName(QStringLiteral("BtnAlterar"));
    m_confirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_confirmar->setObjectName(QStringLiteral("btnok"));
    m_fechar = new QPushButton(QStringLiteral("Fecha&r"), this);
    m_fechar->setObjectName(QStringLiteral("btncancel"));
    buttons->addWidget(m_pesquisar);
    buttons->addStretch(1);
    buttons->addWidget(m_alterar);
    buttons->addWidget(m_confirmar);
    buttons->addWidget(m_fechar);
    m_layout->addLayout(buttons);
    for (QPushButton* b : {m_alterar, m_confirmar, m_fechar})
        b->setAutoDefault(false);
    connect(m_alterar, &QPushButton::clicked, this, &ButtonDrivenRegister::alterarClick);
    connect(m_confirmar, &QPushButton::clicked, this, &ButtonDrivenRegister::confirmarClick);
    connect(m_fechar, &QPushButton::clicked, this, &ButtonDrivenRegister::fecharClick);
    resize(760, 460);
}

void ButtonDrivenRegister::buildGrid(QList<GridColumn> columns, GridScheme scheme)
{
    m_grid = new RegisterGrid(m_list.cds(), std::move(columns), scheme, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_layout->insertWidget(0, m_grid, 1);
    connect(m_grid, &RegisterGrid::doubleClickedRow, this, [this] {
        if (m_alterar->isEnabled())
            alterarClick();
    });
    setBrowseState();
}

void ButtonDrivenRegister::setBrowseState()
{
    m_editing = false;
    m_alterar->setEnabled(true);
    m_confirmar->setEnabled(false);
    m_fechar->setText(QStringLiteral("Fecha&r"));
    if (m_grid)
        m_grid->setEditing(false);
}

void ButtonDrivenRegister::setEditState()
{
    m_editing = true;
    m_alterar->setEnabled(false);
    m_confirmar->setEnabled(true);
    m_fechar->setText(QStringLiteral("Cancela&r"));
    if (m_grid) {
        m_grid->setEditing(true);
        m_grid->setFocus();
    }
}

void ButtonDrivenRegister::formShow()
{
    guarded([this] {
        m_list.reload();
        m_grid->model().refresh();
    });
}

void ButtonDrivenRegister::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void ButtonDrivenRegister::alterarClick()
{
    // The row goes into edit state as the grid changes a cell (each change is
    // posted to the list's pending changes at once).
    setEditState();
}

void ButtonDrivenRegister::fecharClick()
{
    if (!m_editing) {
        done(QDialog::Rejected);
        return;
    }
    guarded([this] {
        m_list.reload();
        m_grid->model().refresh();
    });
    setBrowseState();
}

void ButtonDrivenRegister::reject()
{
    fecharClick();
}

ConfirmSteps ButtonDrivenRegister::standardSteps()
{
    ConfirmSteps steps;
    steps.post = [this] { cds().checkBrowseMode(); };
    steps.toBrowse = [this] { fecharClick(); };
    steps.order = AfterSuccess::BrowseThenMessage;
    return steps;
}

void ButtonDrivenRegister::confirm()
{
    confirmSave(m_list, confirmMessages(), standardSteps());
}

void ButtonDrivenRegister::confirmarClick()
{
    guarded([this] { confirm(); });
    if (m_grid)
        m_grid->model().refresh();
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
    if (event->key() == Qt::Key_F1) {
        if (m_pesquisar->isEnabled())
            pesquisarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qolt::registers

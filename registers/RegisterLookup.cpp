#include "registers/RegisterLookup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qolt::registers {

namespace {
ModalRunner g_runner;
}

int runModal(QDialog* dialog)
{
    return g_runner ? g_runner(dialog) : dialog->exec();
}

void setModalRunner(ModalRunner runner)
{
    g_runner = std::move(runner);
}

LookupDialog::LookupDialog(QWidget* owner, const QString& title, QList<GridColumn> columns, GridScheme scheme)
    : FormDialog(owner)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_top = new QVBoxLayout;
    layout->addLayout(m_top);
    m_grid = new RegisterGrid(m_list, std::move(columns), scheme, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_confirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_confirmar->setObjectName(QStringLiteral("btnok"));
    m_cancelar = new QPushButton(QStringLiteral("Fecha&r"), this);
    m_cancelar->setObjectName(QStringLiteral("btncancel"));
    buttons->addWidget(m_confirmar);
    buttons->addWidget(m_cancelar);
    layout->addLayout(buttons);
    connect(m_confirmar, &QPushButton::clicked, this, &LookupDialog::confirmarClick);
    connect(m_cancelar, &QPushButton::clicked, this, &LookupDialog::cancelarClick);
    connect(m_grid, &RegisterGrid::doubleClickedRow, this, &LookupDialog::confirmarClick);
    resize(620, 420);
}

void LookupDialog::confirmarClick()
{
    done(QDialog::Accepted);
}

void LookupDialog::cancelarClick()
{
    done(QDialog::Rejected);
}

void LookupDialog::listChanged()
{
    m_grid->model().refresh();
    if (m_list.isActive() && !m_list.isEmpty())
        m_list.first();
    m_grid->syncToDataSet();
}

} // namespace qolt::registers

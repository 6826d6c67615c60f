#include "registers/MappingPage.h"

#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qolt::registers {

FieldDef textFieldDef(const QString& name, int size, bool key, bool required)
{
    FieldDef d;
    d.name = name;
    d.size = size;
    d.required = required;
    d.flags.inKey = key;
    return d;
}

MappingPage::MappingPage(fb::Connection& conexao, const MappingPageSpec& spec, QWidget* parent)
    : QWidget(parent), m_spec(spec), m_list(spec.listName)
{
    m_list.attach(conexao);
    auto* outer = new QHBoxLayout(this);
    m_layout = new QVBoxLayout;
    outer->addLayout(m_layout, 3);
    m_top = new QVBoxLayout;
    m_layout->addLayout(m_top);
    auto* header = new QHBoxLayout;
    m_link = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue\">%1</a>").arg(spec.linkText.toHtmlEscaped()),
                        this);
    m_link->setObjectName(QStringLiteral("LabelLayout"));
    connect(m_link, &QLabel::linkActivated, this, [this] { guarded([this] { openLayout(); }); });
    header->addWidget(m_link);
    header->addStretch(1);
    if (spec.autoMapping) {
        m_auto = new QPushButton(QStringLiteral("Fazer Relacionamento Automático"), this);
        m_auto->setObjectName(QStringLiteral("BtnAutomatico"));
        m_auto->setAutoDefault(false);
        header->addWidget(m_auto);
    }
    m_top->addLayout(header);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    QPalette p = m_memo->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    m_memo->setPalette(p);
    outer->addWidget(m_memo, 2);
}

void MappingPage::buildGrid(QList<GridColumn> columns)
{
    m_grid = new RegisterGrid(m_list.cds(), std::move(columns), GridScheme::D, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->delegate().setCodeFields({m_spec.codeField});
    m_grid->delegate().setCourtCodeField(m_spec.codeField);
    if (!m_spec.editMask.isEmpty())
        m_grid->delegate().setEditMask(m_spec.codeField, m_spec.editMask);
    m_grid->setEditing(true);
    m_grid->model().setOnPosted([this] { m_list.applyImmediately(); });
    m_layout->addWidget(m_grid, 1);
}

void MappingPage::reload()
{
    m_list.reload();
    refresh();
}

void MappingPage::refresh()
{
    if (m_grid)
        m_grid->model().refresh();
}

void MappingPage::saveOnClose()
{
    ClientDataSet& c = m_list.cds();
    if (!c.isActive())
        return;
    c.checkBrowseMode();
    if (c.hasChanges())
        m_list.applyImmediately();
}

void MappingPage::openLayout()
{
    openLayoutDocument(layoutFolder(RegisterServices::current().configFolderOrEmpty()), m_spec.layoutDocument);
}

} // namespace qolt::registers

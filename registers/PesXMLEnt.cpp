#include "registers/PesXMLEnt.h"

#include "platform/dialogs/DialogService.h"
#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qolt::registers {

namespace {
// An alphanumeric character and up to three digits.
const char* const kCodeMask = "N000;_";
} // namespace

TFrmPesXmlEnt::TFrmPesXmlEnt(QWidget* owner)
    : LookupDialog(owner, QStringLiteral("  Listagem dos Orgãos do VUK/QX"),
                   {{QStringLiteral("CODENT"), QStringLiteral("Entidade VUK/QX"), true},
                    {QStringLiteral("NOME"), QStringLiteral("Descrição"), true}},
                   GridScheme::A)
{
    auto* group = new QGroupBox(QStringLiteral("Consulta Receita"), this);
    auto* row = new QHBoxLayout(group);
    m_search = new QLineEdit(group);
    m_search->setObjectName(QStringLiteral("EdtPesquisa"));
    m_search->setMaxLength(4);
    m_search->setInputMask(QString::fromLatin1(kCodeMask));
    m_optEntidade = new QRadioButton(QStringLiteral("Entidade"), group);
    m_optDescricao = new QRadioButton(QStringLiteral("Descrição"), group);
    m_optEntidade->setChecked(true);
    auto* search = new QPushButton(QStringLiteral("Pesquisar"), group);
    search->setAutoDefault(false);
    row->addWidget(m_search, 1);
    row->addWidget(search);
    row->addWidget(m_optEntidade);
    row->addWidget(m_optDescricao);
    topArea()->addWidget(group);

    connect(m_optEntidade, &QRadioButton::clicked, this, &TFrmPesXmlEnt::entidadeClick);
    connect(m_optDescricao, &QRadioButton::clicked, this, &TFrmPesXmlEnt::descricaoClick);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { guarded([this] { pesquisar(); }); });
    connect(search, &QPushButton::clicked, this, [this] { guarded([this] { pesquisar(); }); });
    btnConfirmar()->setAutoDefault(false);
    btnCancelar()->setAutoDefault(false);
}

void TFrmPesXmlEnt::loadList(const QString& tablesFolder)
{
    loadCourtCodeList(list(), tablesFolder, QString::fromLatin1(kListaOrgaos));
    listChanged();
}

void TFrmPesXmlEnt::entidadeClick()
{
    m_optEntidade->setChecked(true);
    m_search->setInputMask(QString::fromLatin1(kCodeMask));
    m_search->setMaxLength(4);
}

void TFrmPesXmlEnt::descricaoClick()
{
    m_optDescricao->setChecked(true);
    m_search->setInputMask(QString());
}

bool TFrmPesXmlEnt::pesquisar()
{
    const bool byCode = m_optEntidade->isChecked();
    const QString text = m_search->text().trimmed();
    ClientDataSet& cds = list();
    LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    const bool found = cds.isActive()
                       && cds.locate(byCode ? QStringLiteral("CODENT") : QStringLiteral("NOME"), text, options);
    if (!found) {
        DialogService::instance().showMessage(byCode ? QStringLiteral("Código da Entidade não encontrado!!!")
                                                     : QStringLiteral("Nome da Entidade não encontrado!!!"));
        return false;
    }
    grid().syncToDataSet();
    return true;
}

QString TFrmPesXmlEnt::chosenCode()
{
    ClientDataSet& cds = list();
    if (!cds.isActive() || cds.isEmpty())
        return QString();
    return cds.fieldByName(QStringLiteral("CODENT")).asString();
}

} // namespace qolt::registers

#include "registers/PesVUK.h"

#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qolt::registers {

TFrmPesVUK::TFrmPesVUK(QWidget* owner)
    : LookupDialog(owner, QStringLiteral("  Tabela de Receitas do VUK/QX"),
                   {{QStringLiteral("CODIGO"), QStringLiteral("Receita VUK"), true},
                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), true}},
                   GridScheme::A)
{
    setObjectName(QStringLiteral("FrmPesVUK"));
    btnCancelar()->setText(QStringLiteral("Cancela&r"));
    auto* group = new QGroupBox(QStringLiteral("Consulta Receita"), this);
    auto* row = new QHBoxLayout(group);
    m_search = new QLineEdit(group);
    m_search->setObjectName(QStringLiteral("EdtPesquisa"));
    m_search->setMaxLength(8);
    m_search->setInputMask(QStringLiteral("99999999;_"));
    m_byCode = new QRadioButton(QStringLiteral("Receita VUK"), group);
    m_byCode->setChecked(true);
    m_byDescription = new QRadioButton(QStringLiteral("Descrição Receita VUK"), group);
    auto* go = new QPushButton(QStringLiteral("Pesquisar"), group);
    go->setAutoDefault(false);
    row->addWidget(m_search, 1);
    row->addWidget(m_byCode);
    row->addWidget(m_byDescription);
    row->addWidget(go);
    topArea()->addWidget(group);
    connect(m_byCode, &QRadioButton::clicked, this, &TFrmPesVUK::optionChosen);
    connect(m_byDescription, &QRadioButton::clicked, this, &TFrmPesVUK::optionChosen);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { guarded([this] { search(); }); });
    connect(go, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            m_search->setText(t.toUpper());
    });
    loadCourtCodeList(list(), RegisterServices::current().tablesFolderOrEmpty(), QString::fromLatin1(kListaReceitas));
    listChanged();
}

void TFrmPesVUK::filterByPrefix(const QString& prefix)
{
    list().setFiltered(false);
    list().setFilter([prefix](const ClientDataSet& ds) {
        return ds.fieldByName(QStringLiteral("CODIGO")).asString().startsWith(prefix);
    });
    list().setFiltered(true);
    listChanged();
}

void TFrmPesVUK::optionChosen()
{
    m_search->setInputMask(QString());
    m_search->setFocus();
}

void TFrmPesVUK::search()
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty() || !list().isActive())
        return;
    LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    const QString field = m_byCode->isChecked() ? QStringLiteral("CODIGO") : QStringLiteral("DESCRICAO");
    if (list().locate(field, text, options))
        grid().syncToDataSet();
}

QString TFrmPesVUK::chosenCode() const
{
    auto& l = const_cast<TFrmPesVUK*>(this)->list();
    if (!l.isActive() || l.isEmpty())
        return QString();
    return l.fieldByName(QStringLiteral("CODIGO")).asString();
}

} // namespace qolt::registers

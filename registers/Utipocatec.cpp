#include "registers/Utipocatec.h"

#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qolt::registers {

using sql::FieldKind;

namespace {

FieldDef textField(const QString& name, int size, bool key = false, bool required = false)
{
    FieldDef d;
    d.name = name;
    d.size = size;
    d.required = required;
    d.flags.inKey = key;
    return d;
}

} // namespace

TFrmTipoCatec::TFrmTipoCatec(fb::Connection& conexao, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmTipoCatec"));
    setWindowTitle(QStringLiteral("  RELACIONAMENTO DE DESPESAS QOLT X VUK"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);
    const QString despesa = QString::fromUtf8(kLayoutDespesa);
    const QString anexo14 = QString::fromUtf8(kLayoutAnexo14);

    m_catec = new MappingPage(conexao,
                              {QStringLiteral("CdsCatec"), QStringLiteral("COD_VUK"), QStringLiteral("0.0.00.00.00;_"),
                               QStringLiteral("Orientação conforme KARU, ver página 10"), despesa, true},
                              m_pages);
    ClientDataSet& catec = m_catec->cds();
    catec.setCommandText(QStringLiteral("select * from tabcatec order by catec"));
    catec.addFieldDef(textField(QStringLiteral("NOME"), 60));
    catec.addFieldDef(textField(QStringLiteral("COD_VUK"), 12));
    catec.addFieldDef(textField(QStringLiteral("CATEC"), 0, true));  // the key, whole
    catec.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    m_catec->buildGrid({{QStringLiteral("COD_VUK"), QStringLiteral("Despesa VUK ")},
                        {QStringLiteral("CATEC"), QStringLiteral("Despesa QOLT"), true},
                        {QStringLiteral("NOME"), QStringLiteral("Descrição"), true}});
    m_pages->addTab(m_catec, QStringLiteral("Natureza da Despesa"));

    m_funcao = new MappingPage(conexao,
                               {QStringLiteral("cdsfuncao"), QStringLiteral("FUNCAO_VUK"), QString(),
                                QStringLiteral("Orientação conforme KARU, ver página 11"), anexo14, true},
                               m_pages);
    ClientDataSet& funcao = m_funcao->cds();
    funcao.setCommandText(QStringLiteral("select * from tabfuncao order by funcao"));
    funcao.addFieldDef(textField(QStringLiteral("FUNCAO"), 2, true, true));
    funcao.addFieldDef(textField(QStringLiteral("NOME"), 60));
    funcao.addFieldDef(textField(QStringLiteral("FUNCAO_VUK"), 2));
    funcao.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    m_funcao->buildGrid({{QStringLiteral("FUNCAO_VUK"), QStringLiteral("Função VUK")},
                         {QStringLiteral("FUNCAO"), QStringLiteral("Função"), true},
                         {QStringLiteral("NOME"), QStringLiteral(" Descrição"), true}});
    m_pages->addTab(m_funcao, QStringLiteral("Função"));

    m_subfuncao = new MappingPage(conexao,
                                  {QStringLiteral("cdssubfuncao"), QStringLiteral("SUBFUNCAO_VUK"), QString(),
                                   QStringLiteral("Orientação conforme KARU, ver página 11 a 13"), anexo14, true},
                                  m_pages);
    ClientDataSet& sub = m_subfuncao->cds();
    sub.setCommandText(QStringLiteral("select * from tabsubfuncao order by subfuncao"));
    sub.addFieldDef(textField(QStringLiteral("SUBFUNCAO"), 3, true, true));
    sub.addFieldDef(textField(QStringLiteral("NOME"), 60));
    sub.addFieldDef(textField(QStringLiteral("SUBFUNCAO_VUK"), 3));
    sub.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    m_subfuncao->buildGrid({{QStringLiteral("SUBFUNCAO_VUK"), QStringLiteral("Subfunção VUK")},
                            {QStringLiteral("SUBFUNCAO"), QStringLiteral("Subfunção"), true},
                            {QStringLiteral("NOME"), QStringLiteral(" Descrição"), true}});
    m_pages->addTab(m_subfuncao, QStringLiteral("SubFunção"));

    connect(m_catec->autoButton(), &QPushButton::clicked, this, [this] { autoCategoryClick(); });
    connect(m_funcao->autoButton(), &QPushButton::clicked, this, [this] { autoFunctionClick(); });
    connect(m_subfuncao->autoButton(), &QPushButton::clicked, this, [this] { autoSubfunctionClick(); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_sair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    m_sair->setObjectName(QStringLiteral("BtnSair"));
    m_sair->setAutoDefault(false);
    bottom->addWidget(m_sair);
    layout->addLayout(bottom);
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int p) { guarded([this, p] { pageChanged(p); }); });
    fillReferenceMemos();
    resize(980, 560);
}

QDialog* TFrmTipoCatec::create(QWidget* owner)
{
    return new TFrmTipoCatec(RegisterServices::current().conexaoOrThrow(), owner);
}

void TFrmTipoCatec::fillReferenceMemos()
{
    const QString folder = RegisterServices::current().tablesFolderOrEmpty();
    const struct {
        MappingPage* page;
        const char* file;
        const char* header;
    } memos[] = {{m_catec, kListaDespesas, "Código VUK              Especificação"},
                 {m_funcao, kListaFuncao, "Codigo VUK   Descrição"},
                 {m_subfuncao, kListaSubfuncao, "Codigo VUK   Descrição"}};
    for (const auto& m : memos) {
        QStringList lines{QString::fromUtf8(m.header)};
        try {
            ClientDataSet list;
            loadCourtCodeList(list, folder, QString::fromLatin1(m.file));
            for (const CourtCode& c : courtCodesOf(list))
                lines << c.codigo + QStringLiteral("   ") + c.descricao;
        } catch (const std::exception&) {
            // A missing list leaves the memo with its header; the mapping reports it.
        }
        m.page->memo()->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

void TFrmTipoCatec::formShow()
{
    guarded([this] { m_catec->reload(); });
}

void TFrmTipoCatec::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void TFrmTipoCatec::pageChanged(int page)
{
    MappingPage* pages[] = {m_catec, m_funcao, m_subfuncao};
    if (page >= 0 && page < 3)
        pages[page]->reload();
}

void TFrmTipoCatec::done(int result)
{
    for (MappingPage* p : {m_catec, m_funcao, m_subfuncao})
        guarded([p] { p->saveOnClose(); });
    QDialog::done(result);
}

void TFrmTipoCatec::autoCategoryClick()
{
    guarded([this] {
        runAutoMapping(m_catec->list(), m_catec->autoButton(),
                       {mappingByCodeQuestion(), QString::fromLatin1(kListaDespesas),
                        QStringLiteral("Relacionamento Automático com Sucesso!"), &mapCategoryCodes});
    });
    m_catec->refresh();
}

void TFrmTipoCatec::autoFunctionClick()
{
    guarded([this] {
        runAutoMapping(m_funcao->list(), m_funcao->autoButton(),
                       {mappingByCodeQuestion(), QString::fromLatin1(kListaFuncao),
                        QStringLiteral("Relacionamento Automático da Função com Sucesso!"),
                        [](ClientDataSet& own, const QList<CourtCode>& court) {
                            return mapExactCodes(own, QStringLiteral("FUNCAO"), QStringLiteral("FUNCAO_VUK"), court);
                        }});
    });
    m_funcao->refresh();
}

void TFrmTipoCatec::autoSubfunctionClick()
{
    guarded([this] {
        runAutoMapping(m_subfuncao->list(), m_subfuncao->autoButton(),
                       {mappingByCodeQuestion(), QString::fromLatin1(kListaSubfuncao),
                        QStringLiteral("Relacionamento Automático da SubFunção com Sucesso!"),
                        [](ClientDataSet& own, const QList<CourtCode>& court) {
                            return mapExactCodes(own, QStringLiteral("SUBFUNCAO"), QStringLiteral("SUBFUNCAO_VUK"),
                                                 court);
                        }});
    });
    m_subfuncao->refresh();
}

} // namespace qolt::registers

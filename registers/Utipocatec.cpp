/*
 * Builds the expenditure mapping register as three MappingPage tabs: expenditure categories
 * (TABCATEC), functions (TABFUNCAO) and subfunctions (TABSUBFUNCAO), each with its own dataset,
 * grid, reference memo of the court's codes and automatic-mapping button. formShow reads only the
 * category page; a page is read again whenever its tab becomes current, through pageChanged. Each
 * auto button hands runPageMapping its page, the shared question, the court code list name, a
 * success text and a mapping function: mapCategoryCodes for categories, mapExactCodes with the
 * page's own and VUK columns for the other two. saveOnClose saves the pending rows of all three
 * pages however the form closes.
 */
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

TFrmTipoCatec::TFrmTipoCatec(fb::Connection& conexao, QWidget* owner)
    : MappingRegister(owner, QStringLiteral("FrmTipoCatec"), QStringLiteral("  RELACIONAMENTO DE DESPESAS QOLT X VUK"))
{
    // The tab widget takes the body's stretch, so the pages grow with the window.
    m_pages = new QTabWidget(this);
    body()->addWidget(m_pages, 1);
    // The category page uses the expenditure layout text; the function and subfunction pages share
    // the Anexo 14 one.
    const QString despesa = QString::fromUtf8(kLayoutDespesa);
    const QString anexo14 = QString::fromUtf8(kLayoutAnexo14);

    // Only the category page passes a mask, "0.0.00.00.00;_", for its VUK code; the other two
    // pages pass an empty QString there.
    m_catec = new MappingPage(conexao,
                              {QStringLiteral("CdsCatec"), QStringLiteral("COD_VUK"), QStringLiteral("0.0.00.00.00;_"),
                               QStringLiteral("Orientação conforme KARU, ver página 10"), despesa, true},
                              m_pages);
    ClientDataSet& catec = m_catec->cds();
    catec.setCommandText(QStringLiteral("select * from tabcatec order by catec"));
    catec.addFieldDef(textFieldDef(QStringLiteral("NOME"), 60));
    catec.addFieldDef(textFieldDef(QStringLiteral("COD_VUK"), 12));
    catec.addFieldDef(textFieldDef(QStringLiteral("CATEC"), 0, true));  // the key, whole
    // All three datasets use the same WhereChanged update mode.
    catec.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    // The VUK column comes first in each grid and is the one column given without the trailing
    // true that the other columns carry.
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
    funcao.addFieldDef(textFieldDef(QStringLiteral("FUNCAO"), 2, true, true));
    funcao.addFieldDef(textFieldDef(QStringLiteral("NOME"), 60));
    funcao.addFieldDef(textFieldDef(QStringLiteral("FUNCAO_VUK"), 2));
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
    sub.addFieldDef(textFieldDef(QStringLiteral("SUBFUNCAO"), 3, true, true));
    sub.addFieldDef(textFieldDef(QStringLiteral("NOME"), 60));
    sub.addFieldDef(textFieldDef(QStringLiteral("SUBFUNCAO_VUK"), 3));
    sub.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    m_subfuncao->buildGrid({{QStringLiteral("SUBFUNCAO_VUK"), QStringLiteral("Subfunção VUK")},
                            {QStringLiteral("SUBFUNCAO"), QStringLiteral("Subfunção"), true},
                            {QStringLiteral("NOME"), QStringLiteral(" Descrição"), true}});
    m_pages->addTab(m_subfuncao, QStringLiteral("SubFunção"));

    // Each page's auto button runs the handler for that page's own list.
    connect(m_catec->autoButton(), &QPushButton::clicked, this, [this] { autoCategoryClick(); });
    connect(m_funcao->autoButton(), &QPushButton::clicked, this, [this] { autoFunctionClick(); });
    connect(m_subfuncao->autoButton(), &QPushButton::clicked, this, [this] { autoSubfunctionClick(); });

    addCloseButton(QStringLiteral("Sair (Esc)"), QStringLiteral("BtnSair"));
    // Closing (any way): the pending rows of the three lists are saved.
    saveOnClose({m_catec, m_funcao, m_subfuncao});
    // The tab index goes through guarded, and pageChanged reads the newly current page again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int p) { guarded([this, p] { pageChanged(p); }); });
    // The memos are filled once, at construction, from the court's code lists.
    fillReferenceMemos();
    resize(980, 560);
}

QDialog* TFrmTipoCatec::create(QWidget* owner)
{
    return new TFrmTipoCatec(RegisterServices::current().conexaoOrThrow(), owner);
}

void TFrmTipoCatec::fillReferenceMemos()
{
    // Each memo gets a heading line and the court's code list that readCourtCodeList reads for
    // that page's list name.
    m_catec->memo()->setPlainText(referenceText(QStringLiteral("Código VUK              Especificação"),
                                                readCourtCodeList(QString::fromLatin1(kListaDespesas))));
    m_funcao->memo()->setPlainText(
        referenceText(QStringLiteral("Codigo VUK   Descrição"), readCourtCodeList(QString::fromLatin1(kListaFuncao))));
    m_subfuncao->memo()->setPlainText(referenceText(QStringLiteral("Codigo VUK   Descrição"),
                                                    readCourtCodeList(QString::fromLatin1(kListaSubfuncao))));
}

void TFrmTipoCatec::formShow()
{
    // Only the category page, the first tab, is read here; the others are read when their tab is
    // chosen.
    guarded([this] { m_catec->reload(); });
}

void TFrmTipoCatec::pageChanged(int page)
{
    // The index follows the tab order: 0 categories, 1 functions, 2 subfunctions; -1 (no current
    // tab) or any other value reads nothing.
    MappingPage* pages[] = {m_catec, m_funcao, m_subfuncao};
    if (page >= 0 && page < 3)
        pages[page]->reload();
}

void TFrmTipoCatec::autoCategoryClick()
{
    // The mapping spec carries the question, the court list name, the success text and the
    // function that maps the page's rows.
    runPageMapping(*m_catec,
                   {mappingByCodeQuestion(), QString::fromLatin1(kListaDespesas),
                    QStringLiteral("Relacionamento Automático com Sucesso!"), &mapCategoryCodes});
}

void TFrmTipoCatec::autoFunctionClick()
{
    runPageMapping(*m_funcao,
                   {mappingByCodeQuestion(), QString::fromLatin1(kListaFuncao),
                    QStringLiteral("Relacionamento Automático da Função com Sucesso!"),
                    [](ClientDataSet& own, const QList<CourtCode>& court) {
                        // mapExactCodes gets the page's own code column FUNCAO and the VUK column
                        // FUNCAO_VUK it fills.
                        return mapExactCodes(own, QStringLiteral("FUNCAO"), QStringLiteral("FUNCAO_VUK"), court);
                    }});
}

void TFrmTipoCatec::autoSubfunctionClick()
{
    runPageMapping(*m_subfuncao,
                   {mappingByCodeQuestion(), QString::fromLatin1(kListaSubfuncao),
                    QStringLiteral("Relacionamento Automático da SubFunção com Sucesso!"),
                    [](ClientDataSet& own, const QList<CourtCode>& court) {
                        // Same as functions, with SUBFUNCAO and SUBFUNCAO_VUK.
                        return mapExactCodes(own, QStringLiteral("SUBFUNCAO"), QStringLiteral("SUBFUNCAO_VUK"),
                                         court);
                    }});
}

} // namespace qolt::registers

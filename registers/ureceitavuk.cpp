/*
 * Builds the register that maps revenues and retentions to the court's codes on two tabs. The
 * revenue tab loads RECTAB rows whose code does not start with '9' and edits COD_VUK. It has three
 * filter boxes driven by RevenueFilter, header-click sorting, an automatic mapping by code, and
 * three memo tabs of the court's revenue codes split by first digit. The retention tab loads
 * RECDIS rows joined to RECTAB for the name and edits SUBTIPO_VUK, with an automatic mapping by
 * description. Showing the form loads only the revenue tab; switching tabs reloads the tab that is
 * shown.
 */
#include "registers/ureceitavuk.h"

#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qolt::registers {

using sql::FieldKind;

namespace {

QString withoutPoints(QString text)
{
    return text.remove(QLatin1Char('.'));
}

} // namespace

// Whitespace-only boxes count as blank, so the filter is empty only when all three are blank after
// trimming.
bool RevenueFilter::empty() const
{
    return ownCode.trimmed().isEmpty() && courtCode.trimmed().isEmpty() && description.trimmed().isEmpty();
}

// Every non-blank box must match: the description as a case-insensitive substring of NOMRE, and
// each code, with its points removed, as a prefix of its column with points removed. A court code
// "1.1.1" becomes "111", and a COD_VUK of "1.1.1.2.01.00.00" becomes "1112010000", which starts
// with it, so the row passes.
bool RevenueFilter::accepts(const ClientDataSet& rectab) const
{
    const QString description_ = description.trimmed();
    if (!description_.isEmpty()
        && !rectab.fieldByName(QStringLiteral("NOMRE")).asString().toUpper().contains(description_.toUpper()))
        return false;
    const QString court = withoutPoints(courtCode.trimmed());
    if (!court.isEmpty() && !withoutPoints(rectab.fieldByName(QStringLiteral("COD_VUK")).asString()).startsWith(court))
        return false;
    const QString own = withoutPoints(ownCode.trimmed());
    if (!own.isEmpty() && !withoutPoints(rectab.fieldByName(QStringLiteral("CODRE")).asString()).startsWith(own))
        return false;
    return true;
}

Tfrmreceitavuk::Tfrmreceitavuk(fb::Connection& conexao, QWidget* owner)
    : MappingRegister(owner, QStringLiteral("frmreceitavuk"),
                      QStringLiteral("  RELACIONAMENTO DE RECEITAS ORÇAMENTÁRIAS E EXTRAS QOLT X VUK"))
{
    m_pages = new QTabWidget(this);
    body()->addWidget(m_pages, 1);

    // Revenue page.
    m_receitas = new MappingPage(conexao,
                                 {QStringLiteral("CdsRectab"), QStringLiteral("COD_VUK"),
                                  QStringLiteral("0.0.0.0.00.00.00;_"),
                                  QStringLiteral("Orientação conforme KARU, ver página 11 a 33"),
                                  QString::fromUtf8(kLayoutReceita), true},
                                 m_pages);
    ClientDataSet& rec = m_receitas->cds();
    // The "not like '9%'" condition leaves out revenue codes that start with 9. Rows come ordered
    // by CODRE until a header click sets an index.
    rec.setCommandText(QStringLiteral("select * from RECTAB\r\nwhere \r\n(codre not like '9%')\r\nORDER BY CODRE"));
    rec.addFieldDef(textFieldDef(QStringLiteral("CODRE"), 25, true, true));
    rec.addField(QStringLiteral("COD_VUK"), FieldKind::String, 25);
    rec.addField(QStringLiteral("NOMRE"), FieldKind::String, 60, true);
    rec.addField(QStringLiteral("CODRENUMERO"), FieldKind::String, 25);
    // The row is found by its code and the changed columns as they were read.
    rec.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    auto* filters = new QHBoxLayout;
    auto box = [&](const QString& label, const QString& name) {
        auto* l = new QLabel(label, m_receitas);
        auto* e = new QLineEdit(m_receitas);
        e->setObjectName(name);
        // Wide enough to read a typed code (the layout would squeeze it to a few pixels).
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
        filters->addWidget(l);
        filters->addWidget(e);
        // Every change in any filter box reapplies all three filters at once.
        connect(e, &QLineEdit::textChanged, this, [this] { guarded([this] { applyFilter(); }); });
        return e;
    };
    m_editQolt = box(QStringLiteral("Receita QOLT (ex:111201xx)"), QStringLiteral("EdtReceitaQolt"));
    m_editVuk = box(QStringLiteral("Receita VUK (ex:111201xx)"), QStringLiteral("EdtReceitaVuk"));
    m_editDescricao = box(QStringLiteral("Descrição Receita QOLT"), QStringLiteral("EdtDescricao"));
    // Uppercases the description as it is typed and puts the cursor back where it was. textEdited
    // fires only on user edits, so setText does not re-enter this handler, though its textChanged
    // still reruns the filter.
    connect(m_editDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = m_editDescricao->cursorPosition();
            m_editDescricao->setText(t.toUpper());
            m_editDescricao->setCursorPosition(at);
        }
    });
    m_receitas->topArea()->addLayout(filters);
    m_receitas->buildGrid({{QStringLiteral("CODRE"), QStringLiteral("Receita QOLT"), true},
                           {QStringLiteral("COD_VUK"), QStringLiteral("Receita VUK")},
                           {QStringLiteral("NOMRE"), QStringLiteral(" Descrição"), true}});
    // A click on a header sorts the grid by that column through sortByColumn.
    m_receitas->grid().horizontalHeader()->setSectionsClickable(true);
    connect(m_receitas->grid().horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { guarded([this, c] { sortByColumn(c); }); });
    connect(m_receitas->autoButton(), &QPushButton::clicked, this, [this] { autoRevenueClick(); });
    // The court's codes in three sub-pages beside the grid.
    m_receitas->memo()->hide();
    m_revenueMemos = new QTabWidget(m_receitas);
    for (const QString& title : {QStringLiteral("Receitas Correntes && Capital"),
                                 QStringLiteral("Receitas Intraorçamentarias"), QStringLiteral("Deduções da Receita")}) {
        auto* memo = new QPlainTextEdit(m_revenueMemos);
        memo->setReadOnly(true);
        QPalette p = memo->palette();
        // The tooltip background tells the read-only reference apart from the editable grid.
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        memo->setPalette(p);
        m_revenueMemos->addTab(memo, title);
    }
    // The court's code lists stay readable beside the grid and its filter boxes.
    m_revenueMemos->setMinimumWidth(360);
    static_cast<QHBoxLayout*>(m_receitas->layout())->addWidget(m_revenueMemos, 2);
    m_pages->addTab(m_receitas, QStringLiteral("Receita Orçamentária"));

    // Retention page.
    m_retencoes = new MappingPage(conexao,
                                  {QStringLiteral("cdsretencao"), QStringLiteral("SUBTIPO_VUK"), QString(),
                                   QStringLiteral("Orientação conforme KARU, ver página 15"),
                                   QString::fromUtf8(kLayoutAnexo14), true},
                                  m_pages);
    ClientDataSet& ret = m_retencoes->cds();
    // Only RECDIS rows whose FICHA has a row in descsub are listed. NOMRE comes from the joined
    // RECTAB.
    ret.setCommandText(QStringLiteral("select  r.subtipo_vuk, r.ficha, rt.nomre\r\nfrom recdis r\r\ninner join rectab rt "
                                      "on rt.codre=r.codre\r\nwhere exists(select '' from descsub d where "
                                      "d.ficha=r.ficha)\r\norder by r.ficha"));
    // Updates are written to RECDIS only, not to the joined RECTAB.
    ret.setUpdateTableName(QStringLiteral("RECDIS"));
    ret.addField(QStringLiteral("SUBTIPO_VUK"), FieldKind::String, 3);
    FieldDef ficha;
    ficha.name = QStringLiteral("FICHA");
    ficha.kind = FieldKind::Integer;
    ficha.required = true;
    ficha.flags.inKey = true;
    ret.addFieldDef(ficha);
    FieldDef nomre;
    nomre.name = QStringLiteral("NOMRE");
    nomre.size = 60;
    nomre.required = true;
    nomre.flags.inWhere = false;  // the revenue's name, not a column of RECDIS
    nomre.flags.inUpdate = false;
    ret.addFieldDef(nomre);
    // A save finds the RECDIS row by FICHA alone, the field set as key above.
    ret.setUpdateMode(ClientDataSet::UpdateMode::WhereKeyOnly);
    m_retencoes->list().reconcileToTrataErroBanco();
    m_retencoes->buildGrid({{QStringLiteral("SUBTIPO_VUK"), QStringLiteral("Código VUK")},
                            {QStringLiteral("FICHA"), QStringLiteral("Ficha"), true},
                            {QStringLiteral("NOMRE"), QStringLiteral("Descrição"), true}});
    connect(m_retencoes->autoButton(), &QPushButton::clicked, this, [this] { autoRetentionClick(); });
    m_pages->addTab(m_retencoes, QStringLiteral("Retenção de Pagamento"));

    addCloseButton(QStringLiteral("Sair (Esc)"), QStringLiteral("BtnSair"));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int p) { guarded([this, p] { pageChanged(p); }); });
    // The memos are filled once, when the form is built.
    fillReferenceMemos();
    resize(1200, 580);
}

QDialog* Tfrmreceitavuk::create(QWidget* owner)
{
    return new Tfrmreceitavuk(RegisterServices::current().conexaoOrThrow(), owner);
}

// Sorts the court's revenue list by the code's first character: 1 or 2 to current and capital, 7
// or 8 to intra-budget, 9 to deductions. Codes that start with anything else, and empty codes, are
// shown in no tab.
void Tfrmreceitavuk::fillReferenceMemos()
{
    QList<CourtCode> current, intra, deductions;
    for (const CourtCode& c : readCourtCodeList(QString::fromLatin1(kListaReceitas))) {
        const QChar first = c.codigo.isEmpty() ? QChar() : c.codigo[0];
        if (first == QLatin1Char('1') || first == QLatin1Char('2'))
            current << c;
        else if (first == QLatin1Char('7') || first == QLatin1Char('8'))
            intra << c;
        else if (first == QLatin1Char('9'))
            deductions << c;
    }
    const QString header = QStringLiteral("Código              Descrição");
    const QList<QList<CourtCode>> groups{current, intra, deductions};
    // The index matches the tab order set in the constructor, so group i fills tab i.
    for (int i = 0; i < groups.size(); ++i)
        static_cast<QPlainTextEdit*>(m_revenueMemos->widget(i))->setPlainText(referenceText(header, groups[i]));
    m_retencoes->memo()->setPlainText(referenceText(header, readCourtCodeList(QString::fromLatin1(kListaRetencao))));
}

// Only the revenue tab is loaded here. The retention tab is loaded when the user switches to it.
void Tfrmreceitavuk::formShow()
{
    guarded([this] { m_receitas->reload(); });
}

// Index 0 reloads the revenue page. Any other index reloads the retention page.
void Tfrmreceitavuk::pageChanged(int page)
{
    (page == 0 ? m_receitas : m_retencoes)->reload();
}

void Tfrmreceitavuk::applyFilter()
{
    ClientDataSet& rec = m_receitas->cds();
    const RevenueFilter filter{m_editQolt->text(), m_editVuk->text(), m_editDescricao->text()};
    // The old filter is switched off first, so clearing every box shows all rows again.
    rec.setFiltered(false);
    if (!filter.empty()) {
        // The filter is captured by value, so the predicate keeps these box texts until the next
        // call replaces it.
        rec.setFilter([filter](const ClientDataSet& ds) { return filter.accepts(ds); });
        rec.setFiltered(true);
    }
    m_receitas->refresh();
}

// A column index outside the grid's columns does nothing. Otherwise the dataset is put into browse
// mode, then indexed on that column's field and refreshed.
void Tfrmreceitavuk::sortByColumn(int column)
{
    const auto& columns = m_receitas->grid().model().columns();
    if (column < 0 || column >= columns.size())
        return;
    m_receitas->cds().checkBrowseMode();
    m_receitas->cds().setIndexFieldNames(columns[column].field);
    m_receitas->refresh();
}

// Maps revenues to the court's codes by code, after asking the code-mapping question.
void Tfrmreceitavuk::autoRevenueClick()
{
    runPageMapping(*m_receitas,
                   {mappingByCodeQuestion(), QString::fromLatin1(kListaReceitas),
                    QStringLiteral("Relacionamento Automático com Sucesso!"), &mapRevenueCodes});
}

// Maps retentions to the court's subtypes by description, using the retention list shown in that
// tab's memo.
void Tfrmreceitavuk::autoRetentionClick()
{
    runPageMapping(*m_retencoes,
                   {mappingByDescriptionQuestion(), QString::fromLatin1(kListaRetencao),
                    QStringLiteral("Relacionamento Automático com Sucesso!"), &mapRetentionSubtypes});
}

} // namespace qolt::registers

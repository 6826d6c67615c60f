/*
 * Builds the entry window of a QuadroContribuicoes from its spec and keeps its grids and edits in
 * step with the block datasets. The constructor gives each block its own tab, except the payments
 * block, which sits inside the agreements tab under the agreements list. preencher copies a
 * block's ClientDataSet into its grid, and atualizar refills every grid and reselects the
 * agreement being followed. Edits reach the datasets through three paths: celulaAlterada for grid
 * cells, gravarPrincipal for the principal edits, and the "+"/"-" buttons, which call m_q
 * directly. The m_preenchendo flag is shared by all of these, so that filling a grid or edit from
 * code never writes back.
 */
#include "demonstratives/forms/FrmQuadroContribuicoes.h"
#include "app/controls/EDBDate.h"
#include "demonstratives/forms/FormTitle.h"
#include "platform/dialogs/DialogService.h"
#include "platform/report/DisplayFormat.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qolt::demonstratives {

namespace {

// The boxes of a new agreement and of a new payment, in the window's order.
const QStringList kCamposParcelamento = {"ID", "TERMO", "DATATERMO", "CONTR_ENTE", "ACRESCIMOS", "TOTAL_PARCELAS",
                                         "INDICE", "ORIGEM_DIVIDA", "CONTR_SEGURADOS", "TOTAL_CONFESSADO",
                                         "VENC_PARCELA"};
const QStringList kCamposPagamento = {"PARCELA", "VALOR", "DATAREPASSE", "SALDO"};
// Boxes whose keys pass the numeric filter (digits, comma, backspace).
const QStringList kNumericos = {"ID", "TERMO", "CONTR_ENTE", "ACRESCIMOS", "TOTAL_PARCELAS", "INDICE",
                                "CONTR_SEGURADOS", "TOTAL_CONFESSADO", "PARCELA", "VALOR", "SALDO"};
// Those of them that take amounts ("1.234,56").
const QStringList kValores = {"CONTR_ENTE", "ACRESCIMOS", "INDICE", "CONTR_SEGURADOS", "TOTAL_CONFESSADO",
                              "VALOR", "SALDO"};
const QStringList kDatas = {"DATATERMO", "VENC_PARCELA", "DATAREPASSE"};

// A date box of the agreements and payments: a plain date edit with its
// calendar button.
QLineEdit* novaCaixa(const QString& field, QWidget* parent)
{
    // A box that is not a date is a plain QLineEdit tagged with a "valor" property, which
    // eventFilter reads to choose teclaValor over teclaNumerica. For example, "VALOR" gets true
    // and "PARCELA" gets false. Date fields get a TEvDateEdit with no such property, and they
    // receive no key filter because none of them is in kNumericos.
    if (!kDatas.contains(field)) {
        auto* box = new QLineEdit(parent);
        box->setProperty("valor", kValores.contains(field));
        return box;
    }
    auto* d = new TEvDateEdit(parent);
    d->setShowButton(true);
    d->setHintBtn(QStringLiteral("Calendário"));
    return d;
}

// Picks the display text by field kind. Decimal and other kinds show nulls as an empty string,
// while dates always go through formatValue, null or not.
QString textoCampo(const Field& f)
{
    switch (f.def().kind) {
    case sql::FieldKind::Decimal:
        // Currency fields show two of the four decimals they keep.
        return f.isNull() ? QString() : report::formatValue(f.value(), kAmountFormat);
    case sql::FieldKind::Date:
        return report::formatValue(f.value(), QStringLiteral("dd/mm/yyyy"));
    default:
        return f.isNull() ? QString() : f.asString();
    }
}

// Takes a snapshot of the boxes' texts keyed by field name, which is the form that
// incluirParcelamento and incluirPagamento take.
QMap<QString, QString> textos(const QMap<QString, QLineEdit*>& boxes)
{
    QMap<QString, QString> out;
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
        out.insert(it.key(), it.value()->text());
    return out;
}

} // namespace

TFrmQuadroContribuicoes::TFrmQuadroContribuicoes(QuadroContribuicoes& dados, QWidget* owner)
    : FormDialog(owner), m_q(dados)
{
    const QuadroContribuicoesSpec& spec = dados.spec();
    // Any spec whose nome is not exactly "Quadro 08" gets the Quadro 09 object name.
    setObjectName(spec.nome == QLatin1String("Quadro 08") ? QStringLiteral("FrmQuadro08_012_2016")
                                                          : QStringLiteral("FrmQuadro09_012_2016"));
    setWindowTitle(QStringLiteral("VUK - QX"));
    resize(980, 560);
    auto* header = createTitlePanel(spec.cabecalho, this);

    BtnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    BtnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    BtnImp = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnConfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    // With auto-default off, pressing Enter in a box does not click whichever button last had
    // focus.
    for (QPushButton* b : {BtnAlterar, BtnExcluir, BtnImp, BtnConfirma, BtnFechar})
        b->setAutoDefault(false);

    abas = new QTabWidget(this);
    // Looked up before the loop because the payments grid is created inside the agreements tab but
    // registered under the payments block's own index.
    const int pagamentos = spec.indice(BlocoTipo::Pagamentos);
    for (int i = 0; i < spec.blocos.size(); ++i) {
        const BlocoContribuicao& b = spec.blocos[i];
        if (b.tipo == BlocoTipo::Pagamentos)
            continue;
        auto* page = new QWidget(abas);
        auto* layout = new QVBoxLayout(page);
        // Fields starting with "DT" are bound to the dataset through setDataField. Every other
        // field is a plain edit that writes back on editingFinished. LEI gets the key filter but
        // no "valor" property, so only teclaNumerica keys pass in it.
        if (b.tipo == BlocoTipo::Principal) {
            // The rates of the municipal law: one labelled edit per field.
            auto* box = new QGroupBox(QStringLiteral("Alíquotas de Contribuição"), page);
            box->setObjectName(QStringLiteral("GbAliquotas"));
            auto* form = new QFormLayout(box);
            ClientDataSet& princ = m_q.bloco(i);
            for (const FieldDef& def : princ.fieldDefs()) {
                const QString field = def.name;
                QLineEdit* edit = nullptr;
                if (field.startsWith(QLatin1String("DT"))) {
                    auto* d = new TEvDBDateEdit(box);
                    d->setShowButton(true);
                    d->setHintBtn(QStringLiteral("Calendário"));
                    d->setDataField(&princ, field);
                    edit = d;
                } else {
                    edit = new QLineEdit(box);
                    if (field == QLatin1String("LEI")) {
                        edit->setMaxLength(10);
                        edit->installEventFilter(this);
                    } else {
                        edit->setAlignment(Qt::AlignRight);
                    }
                    // Outside "Alterar" nothing is written, and while a fill is in progress the
                    // handler does nothing. Date edits have no such connection; gravarPrincipal
                    // commits them.
                    connect(edit, &QLineEdit::editingFinished, this, [this, field] {
                        if (m_editando && !m_preenchendo)
                            gravarPrincipal(field);
                    });
                }
                edit->setObjectName(QStringLiteral("Ed") + field);
                edit->setMaximumWidth(160);
                editsPrincipal.insert(field, edit);
                // Everything added to m_editaveis is enabled or disabled together by estado.
                m_editaveis << edit;
                form->addRow(QuadroContribuicoes::rotulo(b.tipo, field), edit);
            }
            layout->addWidget(box);
            layout->addStretch(1);
            abas->addTab(page, QStringLiteral("Principal"));
            continue;
        }
        if (!b.aba.isEmpty())
            layout->addWidget(new QLabel(b.aba, page));
        auto* grid = new QTableWidget(page);
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Grids are keyed by block index, so preencher(i), celulaAlterada(i, …) and m_q.bloco(i)
        // all refer to the same block.
        m_grids.insert(i, grid);
        if (b.tipo == BlocoTipo::Parcelamentos) {
            // New agreement: boxes, "+" and "-"; the list; then the payments.
            auto* form = new QFormLayout;
            for (int k = 0; k < kCamposParcelamento.size(); ++k) {
                QLineEdit* box = novaCaixa(kCamposParcelamento[k], page);
                box->setObjectName(QStringLiteral("Ed") + kCamposParcelamento[k]);
                if (kNumericos.contains(kCamposParcelamento[k]))
                    box->installEventFilter(this);
                boxesParcelamento.insert(kCamposParcelamento[k], box);
                form->addRow(QuadroContribuicoes::rotulo(b.tipo, kCamposParcelamento[k]), box);
            }
            // Only the ID box starts with a text. After a successful "+" every box is cleared,
            // this one included.
            boxesParcelamento.value(QStringLiteral("ID"))->setText(QStringLiteral("0"));
            BtnInc = new QPushButton(QStringLiteral("+"), page);
            BtnRem = new QPushButton(QStringLiteral("-"), page);
            auto* row = new QHBoxLayout;
            row->addLayout(form);
            row->addWidget(BtnInc);
            row->addWidget(BtnRem);
            layout->addLayout(row);
            // The agreements list is read-only and changes only through "+" and "-". The other
            // grids are edited in place through cellChanged.
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            layout->addWidget(grid);
            layout->addWidget(new QLabel(QStringLiteral("Discriminação dos Pagamentos"), page));
            // LblCod holds the ID of the selected agreement. idAtual reads it to reselect that
            // agreement after a refill and to tie new and removed payments to it.
            LblCod = new QLabel(page);
            LblCod->setObjectName(QStringLiteral("LblCod"));
            auto* pform = new QHBoxLayout;
            pform->addWidget(LblCod);
            for (int k = 0; k < kCamposPagamento.size(); ++k) {
                QLineEdit* box = novaCaixa(kCamposPagamento[k], page);
                if (kNumericos.contains(kCamposPagamento[k]))
                    box->installEventFilter(this);
                boxesPagamento.insert(kCamposPagamento[k], box);
                pform->addWidget(new QLabel(QuadroContribuicoes::rotulo(BlocoTipo::Pagamentos, kCamposPagamento[k]), page));
                pform->addWidget(box);
            }
            BtnInc2 = new QPushButton(QStringLiteral("+"), page);
            BtnRem2 = new QPushButton(QStringLiteral("-"), page);
            pform->addWidget(BtnInc2);
            pform->addWidget(BtnRem2);
            layout->addLayout(pform);
            auto* pgrid = new QTableWidget(page);
            pgrid->verticalHeader()->hide();
            pgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
            pgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // The payments grid is registered under the payments index even though it lives in
            // this tab. atualizar therefore skips it, and parcelamentoAtual refills it for the
            // current agreement.
            m_grids.insert(pagamentos, pgrid);
            layout->addWidget(pgrid);
            for (QWidget* w : {static_cast<QWidget*>(BtnInc), static_cast<QWidget*>(BtnRem),
                               static_cast<QWidget*>(BtnInc2), static_cast<QWidget*>(BtnRem2),
                               static_cast<QWidget*>(grid), static_cast<QWidget*>(pgrid)})
                m_editaveis << w;
            // Selecting another agreement row refills the payments grid. Fills set m_preenchendo,
            // so a row change made by code is ignored here.
            connect(grid, &QTableWidget::currentCellChanged, this, [this] { parcelamentoAtual(); });
        } else {
            layout->addWidget(grid);
            m_editaveis << grid;
            // The block index is captured so that one handler can serve every plain grid.
            connect(grid, &QTableWidget::cellChanged, this, [this, i](int r, int c) { celulaAlterada(i, r, c); });
        }
        abas->addTab(page, QStringLiteral("Quadro ") + b.letra);
    }

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {BtnAlterar, BtnExcluir, BtnImp})
        top->addWidget(b);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnConfirma);
    bottom->addWidget(BtnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(top);
    layout->addWidget(abas);
    layout->addLayout(bottom);

    connect(BtnAlterar, &QPushButton::clicked, this, [this] { BtnAlterarClick(); });
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, [this] { BtnFecharClick(); });
    connect(BtnExcluir, &QPushButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BtnImp, &QPushButton::clicked, this, [this] { BtnImpClick(); });
    // The four agreement and payment buttons are created together, only when the spec has an
    // agreements block, so checking one of them covers all four.
    if (BtnInc) {
        connect(BtnInc, &QPushButton::clicked, this, [this] { BtnIncClick(); });
        connect(BtnRem, &QPushButton::clicked, this, [this] { BtnRemClick(); });
        connect(BtnInc2, &QPushButton::clicked, this, [this] { BtnInc2Click(); });
        connect(BtnRem2, &QPushButton::clicked, this, [this] { BtnRem2Click(); });
    }
}

TFrmQuadroContribuicoes::~TFrmQuadroContribuicoes() = default;

void TFrmQuadroContribuicoes::estado(bool editando)
{
    // Besides enabling the controls, the flag gates every write-back handler. "Fechar" becomes
    // "Cancelar" while editing, and BtnFecharClick acts on that.
    m_editando = editando;
    for (QWidget* w : m_editaveis)
        w->setEnabled(editando);
    BtnConfirma->setEnabled(editando);
    BtnAlterar->setEnabled(!editando);
    BtnExcluir->setEnabled(!editando);
    BtnFechar->setText(editando ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
}

void TFrmQuadroContribuicoes::FormShow()
{
    // The data must be loaded before the grids are filled. The window then opens in view mode.
    m_q.carregar();
    atualizar();
    estado(false);
}

// Rebuilds the grid from scratch, with one column per field def in fieldDefs order. celulaAlterada
// depends on that order to map a column back to its field. Walking the dataset leaves its cursor
// at eof.
void TFrmQuadroContribuicoes::preencher(int i)
{
    QTableWidget* g = m_grids.value(i);
    ClientDataSet& ds = m_q.bloco(i);
    QStringList names;
    for (const FieldDef& d : ds.fieldDefs())
        names << d.name;
    // Set before any item is placed, so cell changes raised by the fill do not reach
    // celulaAlterada.
    m_preenchendo = true;
    g->clear();
    g->setColumnCount(int(names.size()));
    QStringList captions;
    for (const QString& name : names)
        captions << QuadroContribuicoes::rotulo(m_q.spec().blocos[i].tipo, name);
    g->setHorizontalHeaderLabels(captions);
    g->setRowCount(ds.recordCount());
    int row = 0;
    // Grid row r holds dataset record r+1. For example, row 0 is recNo 1, which is the mapping
    // celulaAlterada uses with setRecNo.
    for (ds.first(); !ds.eof(); ds.next(), ++row)
        for (int c = 0; c < names.size(); ++c)
            g->setItem(row, c, new QTableWidgetItem(textoCampo(ds.fieldByName(names[c]))));
    if (m_q.spec().blocos[i].tipo == BlocoTipo::Pagamentos)
        g->setColumnHidden(0, true);   // ID_BLOCOD
    m_preenchendo = false;
}

void TFrmQuadroContribuicoes::atualizar()
{
    const int parcelamentos = m_q.spec().indice(BlocoTipo::Parcelamentos);
    const int pagamentos = m_q.spec().indice(BlocoTipo::Pagamentos);
    // Read before anything is refilled, because parcelamentoAtual rewrites LblCod. For example, if
    // LblCod shows "5" and the refilled IDs are 3, 5 and 8, row 1 is reselected.
    const QString seguido = idAtual();
    for (auto it = m_grids.begin(); it != m_grids.end(); ++it)
        if (it.key() != pagamentos)
            preencher(it.key());
    mostrarPrincipal();
    if (parcelamentos >= 0) {
        QTableWidget* g = m_grids.value(parcelamentos);
        m_preenchendo = true;
        int row = 0;
        // If no row matches (for example after "-" cleared LblCod), row 0 is used. If several rows
        // match, the last one wins.
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0) && g->item(r, 0)->text() == seguido)
                row = r;
        // The selection is made under m_preenchendo so that currentCellChanged does not fire
        // parcelamentoAtual. It is then called once below, which also covers an empty list: row -1
        // gives an empty ID.
        if (g->rowCount() > 0)
            g->setCurrentCell(row, 0);
        m_preenchendo = false;
        parcelamentoAtual();
    }
}

QString TFrmQuadroContribuicoes::idAtual() const
{
    return LblCod ? LblCod->text() : QString();
}

void TFrmQuadroContribuicoes::parcelamentoAtual()
{
    if (m_preenchendo)
        return;
    const int parcelamentos = m_q.spec().indice(BlocoTipo::Parcelamentos);
    QTableWidget* g = m_grids.value(parcelamentos);
    const int row = g->currentRow();
    // The agreement ID is read from column 0 of the current row. With no current row, the empty ID
    // is both shown and passed to seguirParcelamento.
    const QString id = row >= 0 && g->item(row, 0) ? g->item(row, 0)->text() : QString();
    LblCod->setText(id);
    m_q.seguirParcelamento(id);
    preencher(m_q.spec().indice(BlocoTipo::Pagamentos));
}

void TFrmQuadroContribuicoes::celulaAlterada(int i, int row, int column)
{
    if (m_preenchendo || !m_editando)
        return;
    ClientDataSet& ds = m_q.bloco(i);
    const QString field = ds.fieldDefs().at(column).name;
    QVariant value;
    QString mensagem;
    // On a bad text the warning is shown and the cell is reset to the value the field still holds.
    // The dataset is left unchanged.
    if (!m_q.converter(ds, field, m_grids.value(i)->item(row, column)->text(), &value, &mensagem)) {
        DialogService::instance().inform(QStringLiteral("Aviso"), mensagem, DialogIcon::Warning);
        ds.setRecNo(row + 1);
        m_preenchendo = true;
        m_grids.value(i)->item(row, column)->setText(textoCampo(ds.fieldByName(field)));
        m_preenchendo = false;
        return;
    }
    ds.setRecNo(row + 1);
    // Each accepted cell is put into edit, given its converted value and posted on its own.
    ds.edit();
    ds.fieldByName(field).setValue(value);
    ds.post();
    // The cell shows what was kept, an amount as 1.234,56.
    m_preenchendo = true;
    m_grids.value(i)->item(row, column)->setText(textoCampo(ds.fieldByName(field)));
    m_preenchendo = false;
}

void TFrmQuadroContribuicoes::mostrarPrincipal()
{
    const int principal = m_q.spec().indice(BlocoTipo::Principal);
    if (principal < 0)
        return;
    ClientDataSet& ds = m_q.bloco(principal);
    // Only the first row of the principal block is shown. While "Alterar" holds that row in Edit,
    // the cursor is not moved.
    const bool row = ds.isActive() && !ds.isEmpty();
    if (row && ds.state() == ClientDataSet::State::Browse)
        ds.first();
    m_preenchendo = true;
    for (auto it = editsPrincipal.begin(); it != editsPrincipal.end(); ++it) {
        // Date edits reread their bound field. The other edits are blanked when there is no row.
        if (auto* d = qobject_cast<TEvDBDateEdit*>(it.value()))
            d->refresh();
        else
            it.value()->setText(row ? textoCampo(ds.fieldByName(it.key())) : QString());
    }
    m_preenchendo = false;
}

bool TFrmQuadroContribuicoes::gravarPrincipal(const QString& field)
{
    const int principal = m_q.spec().indice(BlocoTipo::Principal);
    QLineEdit* edit = editsPrincipal.value(field);
    // Returning true means there was nothing to write, so BtnConfirmaClick goes on.
    if (principal < 0 || !edit)
        return true;
    ClientDataSet& ds = m_q.bloco(principal);
    if (!ds.isActive() || ds.isEmpty())
        return true;
    if (auto* d = qobject_cast<TEvDBDateEdit*>(edit))
        return !d->hasFocus() || d->commitText();
    // Only what the user typed: an amount is shown with two of the four
    // decimals its field keeps, so writing back an untouched edit would round
    // a rate of 11,125 to 11,13.
    if (!edit->isModified())
        return true;
    QVariant value;
    QString mensagem;
    if (!m_q.converter(ds, field, edit->text(), &value, &mensagem)) {
        DialogService::instance().inform(QStringLiteral("Aviso"), mensagem, DialogIcon::Warning);
        m_preenchendo = true;
        edit->setText(textoCampo(ds.fieldByName(field)));
        m_preenchendo = false;
        return false;
    }
    // The row is put into Edit if it is not already in Edit or Insert, and it is not posted here.
    if (ds.state() != ClientDataSet::State::Edit && ds.state() != ClientDataSet::State::Insert)
        ds.edit();
    ds.fieldByName(field).setValue(value);
    m_preenchendo = true;
    // setText also clears isModified, so a field already written on editingFinished is skipped
    // when gravarPrincipal() runs over all the edits at "Confirmar".
    edit->setText(textoCampo(ds.fieldByName(field)));
    m_preenchendo = false;
    return true;
}

bool TFrmQuadroContribuicoes::gravarPrincipal()
{
    // Stops at the first field that fails, after that field's warning, so the remaining edits are
    // not written.
    for (auto it = editsPrincipal.begin(); it != editsPrincipal.end(); ++it)
        if (!gravarPrincipal(it.key()))
            return false;
    return true;
}

void TFrmQuadroContribuicoes::BtnAlterarClick()
{
    const int principal = m_q.spec().indice(BlocoTipo::Principal);
    // For specs with alterarExigeLinha, "Alterar" is refused while the principal block has no row.
    if (m_q.spec().alterarExigeLinha && principal >= 0 && m_q.bloco(principal).isEmpty()) {
        DialogService::instance().inform(QStringLiteral("Atenção"), QStringLiteral("Não há Registros para Alterar!"),
                                         DialogIcon::Warning);
        return;
    }
    estado(true);
    // The principal row is edited in place until "Confirmar" or "Cancelar".
    if (principal >= 0 && !m_q.bloco(principal).isEmpty()) {
        m_q.bloco(principal).first();
        m_q.bloco(principal).edit();
        mostrarPrincipal();
    }
}

void TFrmQuadroContribuicoes::BtnConfirmaClick()
{
    // The principal edits are written first so that text typed without editingFinished having
    // fired still reaches the row before confirmar.
    if (!gravarPrincipal())
        return;
    // An empty string from confirmar means success.
    const QString erro = m_q.confirmar();
    if (!erro.isEmpty()) {
        // Nothing was stored: the edits stay on screen to be confirmed again or cancelled.
        DialogService::instance().inform(QStringLiteral("Erro"),
                                         QStringLiteral("Os dados não foram gravados.\r\r") + erro, DialogIcon::Error);
        return;
    }
    estado(false);
    m_q.carregar();
    atualizar();
}

void TFrmQuadroContribuicoes::BtnFecharClick()
{
    if (!m_editando) {
        close();
        return;
    }
    // Cancelling reloads the data, so whatever was written to the datasets during editing is
    // replaced by what carregar returns.
    estado(false);
    m_q.carregar();
    atualizar();
}

void TFrmQuadroContribuicoes::BtnExcluirClick()
{
    // "No" is the default answer, so pressing Enter at the prompt keeps the data.
    if (!DialogService::instance().askYesNo(QStringLiteral("Aviso!"),
                                            QStringLiteral("Deseja realmente excluir todos os dados?"),
                                            DialogIcon::Question, No))
        return;
    const QStringList falhas = m_q.excluir();
    // The grids are refilled before any failure message, so the screen shows what remains.
    atualizar();
    if (!falhas.isEmpty())
        DialogService::instance().inform(QStringLiteral("Erro"),
                                         QStringLiteral("Não foi possível excluir os dados: ") +
                                             falhas.join(QStringLiteral(", ")),
                                         DialogIcon::Error);
}

void TFrmQuadroContribuicoes::BtnImpClick()
{
    m_q.imprimir(this);
    atualizar();
}

void TFrmQuadroContribuicoes::BtnIncClick()
{
    // A non-empty message from incluirParcelamento means the agreement was rejected. The boxes are
    // then kept so the user can correct them.
    const QString mensagem = m_q.incluirParcelamento(textos(boxesParcelamento));
    if (!mensagem.isEmpty()) {
        DialogService::instance().inform(QStringLiteral("Aviso"), mensagem, DialogIcon::Warning);
        return;
    }
    for (QLineEdit* box : boxesParcelamento)
        box->clear();
    const int parcelamentos = m_q.spec().indice(BlocoTipo::Parcelamentos);
    preencher(parcelamentos);
    // The last row is selected. Setting the current cell already triggers parcelamentoAtual, and
    // the explicit call below covers the case where the row was already current and no signal
    // fires.
    m_grids.value(parcelamentos)->setCurrentCell(m_grids.value(parcelamentos)->rowCount() - 1, 0);
    parcelamentoAtual();
}

void TFrmQuadroContribuicoes::BtnRemClick()
{
    const int parcelamentos = m_q.spec().indice(BlocoTipo::Parcelamentos);
    const int row = m_grids.value(parcelamentos)->currentRow();
    if (row < 0)
        return;
    if (!DialogService::instance().askYesNo(
            QStringLiteral("Aviso!"),
            QStringLiteral("Deseja realmente excluir este Parcelamento de Dívida e suas Discriminações de Pagamentos?")))
        return;
    // The agreement is removed by its grid row. Clearing LblCod makes atualizar fall back to the
    // first agreement.
    m_q.removerParcelamento(row);
    LblCod->clear();
    atualizar();
}

void TFrmQuadroContribuicoes::BtnInc2Click()
{
    // The payment goes to the agreement shown in LblCod, which is empty when none is selected. m_q
    // decides what message that produces.
    const QString mensagem = m_q.incluirPagamento(idAtual(), textos(boxesPagamento));
    if (!mensagem.isEmpty()) {
        DialogService::instance().inform(QStringLiteral("Aviso"), mensagem, DialogIcon::Warning);
        return;
    }
    for (QLineEdit* box : boxesPagamento)
        box->clear();
    preencher(m_q.spec().indice(BlocoTipo::Pagamentos));
}

void TFrmQuadroContribuicoes::BtnRem2Click()
{
    const int pagamentos = m_q.spec().indice(BlocoTipo::Pagamentos);
    const int row = m_grids.value(pagamentos)->currentRow();
    if (row < 0)
        return;
    // Unlike removing an agreement, this asks for no confirmation.
    m_q.removerPagamento(idAtual(), row);
    preencher(pagamentos);
}

void TFrmQuadroContribuicoes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as restoring a minimized window, are
    // spontaneous and do not reload. Only a show requested by the application calls FormShow.
    if (!event->spontaneous())
        FormShow();
}

bool TFrmQuadroContribuicoes::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes of numbers take digits, the comma and backspace only; those
    // of amounts the thousands point too.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool valor = watched->property("valor").toBool();
        // Keys with no text (arrows, Tab, Delete) and Backspace always pass, and only the first
        // character of a key's text is checked. Returning true swallows the key.
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace
            && !(valor ? QuadroContribuicoes::teclaValor(text.at(0)) : QuadroContribuicoes::teclaNumerica(text.at(0))))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qolt::demonstratives

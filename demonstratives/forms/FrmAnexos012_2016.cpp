/*
 * The window lists the demonstratives as fixed rows taken from kRows, each with an unchecked check
 * box. A row click reaches lstMensaisClick, which passes the selected row's index to
 * executarLinha. executarLinha maps each index to an action: an information box, a direct print
 * through a report class, or a data-entry window shown modally through runModal. runModal uses a
 * process-wide runner that setModalRunner replaces, and falls back to QDialog::exec when none is
 * set. DemonstrativesList remembers whether each press landed on a check box, so such clicks are
 * not taken as row clicks.
 */
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/Modelo05Report.h"
#include "demonstratives/Modelo20Report.h"
#include "demonstratives/Modelo22Report.h"
#include "demonstratives/Quadro03Report.h"
#include "demonstratives/Quadro04Report.h"
#include "demonstratives/Quadro05Report.h"
#include "demonstratives/Quadro06Report.h"
#include "demonstratives/forms/FormTitle.h"
#include "demonstratives/forms/FrmModelo23.h"
#include "demonstratives/forms/FrmQuadro7.h"
#include "demonstratives/forms/FrmQuadroContribuicoes.h"
#include "platform/dialogs/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <memory>

namespace qolt::demonstratives {

namespace {

// The position of each entry is the index executarLinha switches on. Entry 9 is the separator and
// has no case. Inserting or moving an entry shifts every action after it, and the count must equal
// RowCount.
const char* const kRows[TFrmAnexos012_2016::RowCount][2] = {
    {"Quadro 01", "Restos a Pagar - Consolidado"},
    {"Quadro 02", "Relação Consolidada de Restos a Pagar Processados e Não Processados do Exercício de 20XX"},
    {"Quadro 03", "Saldos Bancários em 31/12/AAAA"},
    {"Quadro 04", "Demonstração da Origem e Aplicação de Recursos Não Consignados no Orçamento"},
    {"Quadro 05", "Créditos Adicionais"},
    {"Quadro 06", "Receitas e Despesas com Manutenção e Desenvolvimento do Ensino"},
    {"Quadro 07", "Receitas e Despesas com Ações e Serviços Públicos de Saúde"},
    {"Quadro 08", "Recolhimento das Contribuições Previdenciarias ao Regime Próprio de Previdência Social (RPPS)"},
    {"Quadro 09", "Recolhimento das Contribuições Previdenciarias ao Regime Geral de Previdência Social (RGPS)"},
    {"-----------------------",
     "//-------------------------//-------------------------//-------------------------//-------------------------//"},
    {"Modelo 05", "Relação das Vodado Bancárias"},
    {"Modelo 20", "Relatório de Desempenho de Gestão"},
    {"Modelo 22", "Demonstrativo de Créditos Suplementares"},
    {"Modelo 23", "Relação Consolidada de Restos a Pagar Processados e Não Processados"},
};

// A function-local static, so one runner serves every window, TFrmQuadro7's lookup included. It
// stays in place until it is replaced, and a null runner restores exec.
TFrmAnexos012_2016::ModalRunner& modalRunner()
{
    static TFrmAnexos012_2016::ModalRunner runner;
    return runner;
}

} // namespace

DemonstrativesList::DemonstrativesList(QWidget* parent) : QTreeWidget(parent) {}

// Builds the same item style option used for painting, with the check indicator enabled. It then
// asks the current style where that indicator sits, so the hit test follows the style.
QRect DemonstrativesList::checkBoxRect(int row) const
{
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.index = index;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void DemonstrativesList::mousePressEvent(QMouseEvent* event)
{
    // The click signal follows the release of the same press; a press on a
    // check box toggles it and must not count as a click on the row.
    const QModelIndex index = indexAt(event->position().toPoint());
    // The flag is rewritten on every press and is true only for a press inside the check box of
    // column 0. The base handler runs afterwards, so the box still toggles.
    m_onCheckBox = index.isValid() && index.column() == 0
        && checkBoxRect(index.row()).contains(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
}

TFrmAnexos012_2016::TFrmAnexos012_2016(sql::Backend& db, QWidget* owner) : FormDialog(owner), m_db(db)
{
    setWindowTitle(QStringLiteral("Resolução 012/2016"));
    resize(800, 440);

    auto* title = createTitlePanel(QStringLiteral("  Demonstrativos da Resolução 012/2016"), this);

    lstMensais = new DemonstrativesList(this);
    lstMensais->setObjectName(QStringLiteral("lstMensais"));
    lstMensais->setColumnCount(2);
    lstMensais->setHeaderLabels({QStringLiteral("DEMONSTRATIVO"), QStringLiteral("DESCRIÇÃO DO DEMONSTRATIVO")});
    lstMensais->setColumnWidth(0, 150);
    lstMensais->setColumnWidth(1, 600);
    lstMensais->setRootIsDecorated(false);
    lstMensais->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstMensais->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMensais->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstMensais->setCursor(Qt::PointingHandCursor);
    lstMensais->setMouseTracking(true);   // hot tracking
    lstMensais->header()->setSectionsClickable(false);
    lstMensais->header()->setSortIndicatorShown(false);
    // Every row, the separator included, gets the same flags and an unchecked box. Nothing reads
    // the check state.
    for (const auto& row : kRows) {
        auto* item = new QTreeWidgetItem(lstMensais, {QString::fromUtf8(row[0]), QString::fromUtf8(row[1])});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }

    fechar = new QPushButton(QStringLiteral("Fecha&r"), this);
    fechar->setObjectName(QStringLiteral("fechar"));
    fechar->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(lstMensais);
    layout->addLayout(buttons);

    connect(lstMensais, &QTreeWidget::clicked, this, [this] {
        // The clicked signal is ignored when the press that started it landed on a check box.
        if (!lstMensais->lastReleaseOnCheckBox())
            lstMensaisClick();
    });
    connect(fechar, &QPushButton::clicked, this, [this] { fecharClick(); });
}

TFrmAnexos012_2016::~TFrmAnexos012_2016() = default;

void TFrmAnexos012_2016::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

int TFrmAnexos012_2016::runModal(QDialog& form)
{
    return modalRunner() ? modalRunner()(form) : form.exec();
}

void TFrmAnexos012_2016::lstMensaisClick()
{
    const QModelIndexList selected = lstMensais->selectionModel()->selectedRows();
    // With no selection, -1 is passed and falls into the default case.
    executarLinha(selected.isEmpty() ? -1 : selected.first().row());
}

void TFrmAnexos012_2016::executarLinha(int row)
{
    switch (row) {
    case 0:
        // Row 0 prints nothing here; it only shows where that print is made.
        DialogService::instance().inform(
            QStringLiteral("AVISO"),
            QStringLiteral("Realize a impressão através do módulo \r Dorvo >> RREO >> ANEXO 07 - Restos a Pagar "
                           "por Poder e Órgão."),
            DialogIcon::Information);
        return;
    case 1:
        imprimirQuadro02();
        return;
    case 2:
        // Each report object exists only for this call.
        Quadro03Report(m_db).imprimir(this);
        return;
    case 3:
        Quadro04Report(m_db).imprimir(this);
        return;
    case 4:
        Quadro05Report(m_db).imprimir(this);
        return;
    case 5:
        imprimirQuadro06();
        return;
    case 6: {
        // m_services is passed on so the Quadro 07 filter file is placed in the program's folders.
        TFrmQuadro7 form(m_db, m_services, this);
        runModal(form);
        return;
    }
    case 7:
    case 8: {
        // The data module first, then its window; both go when the window closes.
        QuadroContribuicoes dados(m_db, row == 7 ? QuadroContribuicoesSpec::quadro08() : QuadroContribuicoesSpec::quadro09(),
                                  m_services);
        TFrmQuadroContribuicoes form(dados, this);
        runModal(form);
        return;
    }
    case 10:
        Modelo05Report(m_db).imprimir(this);
        return;
    case 11:
        Modelo20Report(m_db).imprimir(this);
        return;
    case 12:
        Modelo22Report(m_db).imprimir(this);
        return;
    case 13:
        abrirModelo23();
        return;
    default:
        // The separator and no selection do nothing.
        return;
    }
}

void TFrmAnexos012_2016::imprimirQuadro02()
{
    // Quadro 02 runs the Modelo 23 form without showing it. FormShow never runs, so cbent stays
    // empty and its current index is -1. btnokClick then uses entity 0, which means consolidated,
    // with the 31/12 date that lerCadCli sets.
    auto form = std::make_unique<TFrmModelo23>(m_db, this);
    form->setDemonstrativo(QStringLiteral("Quadro 02"));
    form->setJustificationsVisible(false);
    form->lerCadCli();
    form->btnokClick();
}

void TFrmAnexos012_2016::imprimirQuadro06()
{
    DialogService::instance().inform(
        QStringLiteral("AVISO"),
        QStringLiteral("Primeiramente realize a impressão do último bimestre do relatório \r Dorvo >> RREO >> ANEXO 08 - "
                       "Receitas e Despesas com Manutenção e Desenvolvimento do Ensino."),
        DialogIcon::Information);
    // The notice comes first, and the report prints once the notice is dismissed.
    Quadro06Report(m_db, m_services).imprimir(this);
}

void TFrmAnexos012_2016::abrirModelo23()
{
    // The form is deleted when this method returns, after runModal has finished.
    auto form = std::make_unique<TFrmModelo23>(m_db, this);
    runModal(*form);
}

void TFrmAnexos012_2016::fecharClick()
{
    close();
}

} // namespace qolt::demonstratives

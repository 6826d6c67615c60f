/*
 * A two-page window for Quadro 07: page 0 lists the report items and prints, and page 1 edits the
 * category filter of one item. FormShow creates a Quadro07Filtros for the exercise and loads it
 * from the filter file in folder "D", or takes the defaults from the database. A double-click
 * opens page 1 for the current item, where the buttons add a category through a lookup, remove one
 * or restore the defaults. Voltar saves the whole filter set to the file and returns to page 0.
 * m_filtros stays null until FormShow runs, and the handlers that dereference it need the window
 * to have been shown.
 */
#include "demonstratives/forms/FrmQuadro7.h"
#include "demonstratives/forms/FormTitle.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/GridRowColours.h"
#include "demonstratives/Quadro07Report.h"
#include "demonstratives/ReportFrame.h"
#include "demonstratives/forms/TFrmPesquisa.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

namespace qolt::demonstratives {

namespace {

// The shared grid setup: read-only, single-row selection, no row numbers, last column stretched,
// no horizontal scroll bar and alternating row colours.
QTableWidget* readOnlyGrid(QWidget* parent, const QStringList& titles)
{
    auto* grid = new QTableWidget(parent);
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paintRowsAlternately(grid, 0xE3E8D7, 0xF8FAF5);
    return grid;
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The filter file could not be read ("ler") or written ("salvar").
void fileError(const char* verbo, const QString& arquivo, const std::exception& e)
{
    // The verb fills %1, and the message then adds the file path and the error text.
    DialogService::instance().inform(QString(),
                                     QStringLiteral("Não foi possível %1 o arquivo que contém os filtros das categorais: "
                                                    "\r\r")
                                             .arg(QLatin1String(verbo))
                                         + arquivo + QStringLiteral("\r\rO Seguinte erro ocorreu: \r\r") + errorText(e),
                                     DialogIcon::Error);
}

} // namespace

TFrmQuadro7::TFrmQuadro7(sql::Backend& db, DemonstrativeServices services, QWidget* owner)
    : FormDialog(owner), m_db(db), m_services(std::move(services))
{
    setObjectName(QStringLiteral("FrmQuadro7"));
    setWindowTitle(QStringLiteral("Quadro 07"));
    resize(760, 460);
    auto* header = createTitlePanel(
        QStringLiteral("QUADRO 07 - Demonstrativo das receitas e despesas com ações e serviços públicos de saúde"), this);

    paginas = new QStackedWidget(this);
    auto* imprimir = new QWidget(paginas);
    gridItens = readOnlyGrid(imprimir, {QStringLiteral("DESCRIÇÃO")});
    gridItens->setObjectName(QStringLiteral("gridItens"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), imprimir);
    btnImprimir->setAutoDefault(false);
    auto* l1 = new QVBoxLayout(imprimir);
    l1->addWidget(new QLabel(
        QStringLiteral("*De um duplo clique na lista abaixo para alterar o filtro das categorias do item selecionado"),
        imprimir));
    l1->addWidget(gridItens);
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(btnImprimir);
    l1->addLayout(b1);

    auto* alterar = new QWidget(paginas);
    lblItem = new QLabel(alterar);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    gridFiltros = readOnlyGrid(alterar, {QStringLiteral("CATEGORIA"), QStringLiteral("DESCRIÇÃO")});
    gridFiltros->setObjectName(QStringLiteral("gridFiltros"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Adicionar categoria"), alterar);
    RzBitBtn3 = new QPushButton(QStringLiteral("Remover categoria"), alterar);
    RzBitBtn4 = new QPushButton(QStringLiteral("Restaurar categorias padrão"), alterar);
    RzBitBtn1 = new QPushButton(QStringLiteral("Voltar"), alterar);
    auto* l2 = new QVBoxLayout(alterar);
    l2->addWidget(new QLabel(QStringLiteral("Filtro de categorias do item:"), alterar));
    l2->addWidget(lblItem);
    l2->addWidget(gridFiltros);
    auto* b2 = new QHBoxLayout;
    for (QPushButton* b : {RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn1}) {
        b->setAutoDefault(false);
        b2->addWidget(b);
    }
    l2->addLayout(b2);
    // The order of these calls makes index 0 the print page and index 1 the edit page, as
    // setCurrentIndex uses them.
    paginas->addWidget(imprimir);
    paginas->addWidget(alterar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(paginas);

    connect(gridItens, &QTableWidget::cellDoubleClicked, this, [this] { gridItensDblClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(RzBitBtn3, &QPushButton::clicked, this, [this] { RzBitBtn3Click(); });
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] { RzBitBtn4Click(); });
}

TFrmQuadro7::~TFrmQuadro7() = default;

QString TFrmQuadro7::caminhoArquivo() const
{
    // The file name depends on the exercise. Before FormShow, m_filtros is null and an empty
    // exercise is passed.
    return m_services.folder(QStringLiteral("D")) + Quadro07Filtros::nomeArquivo(m_filtros ? m_filtros->exercicio() : QString());
}

void TFrmQuadro7::FormShow()
{
    const Municipality m = readMunicipality(m_db);
    // Each show builds a new filter set from the file or the defaults, so edits that were never
    // saved are lost.
    m_filtros = std::make_unique<Quadro07Filtros>(m.exercicio);
    const auto& itens = Quadro07Filtros::itens();
    gridItens->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i)
        gridItens->setItem(i, 0, new QTableWidgetItem(itens[i].second));

    const QString arquivo = caminhoArquivo();
    if (LocalPath::fileExists(arquivo)) {
        try {
            // A file that fails to load is reported and replaced by the defaults. The file itself
            // is unchanged until Voltar saves. A missing file uses the defaults without a message.
            m_filtros->carregar(arquivo);
        } catch (const std::exception& e) {
            fileError("ler", arquivo, e);
            m_filtros->padroes(m_db);
        }
    } else {
        m_filtros->padroes(m_db);
    }
    paginas->setCurrentIndex(0);
    gridItens->setCurrentCell(0, 0);
    gridItens->setFocus();
}

int TFrmQuadro7::itemAtual() const
{
    const int row = gridItens->currentRow();
    const auto& itens = Quadro07Filtros::itens();
    // No current row, or a row out of range, gives 0, and the double-click then does nothing.
    return row >= 0 && row < itens.size() ? itens[row].first : 0;
}

void TFrmQuadro7::mostrarFiltros()
{
    // Grid row i is position i of doItem, and RzBitBtn3 passes that row straight to remover.
    const QList<Quadro07Filtro> rows = m_filtros->doItem(m_item);
    gridFiltros->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        gridFiltros->setItem(i, 0, new QTableWidgetItem(rows[i].catec));
        gridFiltros->setItem(i, 1, new QTableWidgetItem(rows[i].catecNome));
    }
    // With no categories there is no current cell, so RzBitBtn3 returns early.
    if (!rows.isEmpty())
        gridFiltros->setCurrentCell(0, 0);
}

void TFrmQuadro7::gridItensDblClick()
{
    m_item = itemAtual();
    if (m_item == 0)
        return;
    lblItem->setText(gridItens->item(gridItens->currentRow(), 0)->text());
    mostrarFiltros();
    paginas->setCurrentIndex(1);
}

void TFrmQuadro7::configurarPesquisa(TFrmPesquisa& lookup)
{
    // The lookup returns columns aliased CATEGORIA and DESCRICAO, and RzBitBtn2 reads them by
    // those names.
    lookup.ExibirCampos = QStringLiteral("CATEC AS CATEGORIA, NOME AS DESCRICAO");
    lookup.Tabela = QStringLiteral("TABCATEC");
    lookup.CampoCodigo = QStringLiteral("CATEC");
    lookup.CampoDescricao = QStringLiteral("NOME");
    lookup.OrderBy = QStringLiteral("CATEC");
    lookup.MascaraCodigo = QStringLiteral("9.9.99.99.99");
}

void TFrmQuadro7::RzBitBtn2Click()
{
    TFrmPesquisa lookup(m_db, this);
    configurarPesquisa(lookup);
    // The lookup runs through runModal, so a replaced runner also applies here. A category is
    // inserted only when the dialog is accepted and its dataset is open and holds a record.
    if (TFrmAnexos012_2016::runModal(lookup) == QDialog::Accepted && lookup.cdsPesq.isActive()
        && !lookup.cdsPesq.isEmpty()) {
        m_filtros->inserir(m_item, lookup.cdsPesq.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                           lookup.cdsPesq.fieldByName(QStringLiteral("CATEGORIA")).asString());
        mostrarFiltros();
        gridFiltros->setCurrentCell(gridFiltros->rowCount() - 1, 0);
    }
    // The lookup dataset is closed whether or not anything was chosen.
    lookup.cdsPesq.close();
}

void TFrmQuadro7::RzBitBtn3Click()
{
    const int row = gridFiltros->currentRow();
    if (row < 0 || row >= gridFiltros->rowCount())
        return;
    const QString codigo = gridFiltros->item(row, 0)->text();
    if (DialogService::instance().askYesNo(QString(),
                                           QStringLiteral("Tem certeza que deseja remover a categoria '") + codigo
                                               + QStringLiteral("' ?"))) {
        m_filtros->remover(m_item, row);
        mostrarFiltros();
    }
}

void TFrmQuadro7::RzBitBtn4Click()
{
    // A copy of the whole filter set, taken before padroes replaces it.
    const Quadro07Filtros antes = *m_filtros;
    try {
        m_filtros->padroes(m_db);
        // The emptiness check covers all items, not only the one being edited. The throw lands in
        // the catch below, so the user sees the error box.
        if (m_filtros->todos().isEmpty()) {
            // Not one default category is registered: nothing was restored, and the
            // item keeps the categories it had.
            *m_filtros = antes;
            throw std::runtime_error("Nenhuma das categorias padrões está cadastrada na tabela de categorias de "
                                     "despesa (TABCATEC).");
        }
        mostrarFiltros();
        DialogService::instance().inform(QString(), QStringLiteral("Categorias padrões restauradas com sucesso!"),
                                         DialogIcon::Information);
    } catch (const std::exception& e) {
        DialogService::instance().inform(
            QString(),
            QStringLiteral("Erro ao restaurar as categorias padrões. O seguinte erro ocorreu: \r\r") + errorText(e),
            DialogIcon::Error);
    }
}

void TFrmQuadro7::RzBitBtn1Click()
{
    const QString arquivo = caminhoArquivo();
    try {
        // Saving happens on every return to page 0, even with no changes. If the save fails, the
        // error is shown, the page still switches and the edits stay in memory.
        m_filtros->salvar(arquivo);
    } catch (const std::exception& e) {
        fileError("salvar", arquivo, e);
    }
    paginas->setCurrentIndex(0);
}

void TFrmQuadro7::btnImprimirClick()
{
    // The wait window is optional and is null when no factory is set. It is destroyed when this
    // method returns.
    const std::unique_ptr<WaitWindow> espera = m_services.janelaDeEspera ? m_services.janelaDeEspera() : nullptr;
    Quadro07Report report(m_db);
    // The report receives the categories of items 5, 6 and 7, in that order.
    report.imprimir(m_filtros->categorias(5), m_filtros->categorias(6), m_filtros->categorias(7), this,
                    espera.get());
}

void TFrmQuadro7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // As in TFrmModelo23, only shows made by the program reload the filters and reset the page.
    if (!event->spontaneous())
        FormShow();
}

} // namespace qolt::demonstratives

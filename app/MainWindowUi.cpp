// Layout of the main window: top panel, navigation bar on the left, the
// generator panel (hidden at start) over a background panel, status bar.
#include "app/MainWindow.h"
#include "app/controls/WholeListComboBox.h"
#include "app/GeneratedFilesList.h"
#include "app/ShellIcons.h"
#include "app/controls/BgrColor.h"
#include "app/controls/EFocCol.h"
#include "app/controls/EHintBal.h"
#include "run/AnnexCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qolt::app {

namespace {

// Style sheet for the whole window, set at 353. Its rules pick widgets mostly by objectName
// (#PnTopo, #GrupoNav, #LbFundoTitulo, and so on), which is why almost every widget below is named
// through named(). Renaming an object, or leaving a new one unnamed, silently drops its styling.
// The "#GrupoNav > QWidget" and QScrollArea rules keep the tool box pages and their scroll areas
// dark instead of the default palette.
const char* kStyle = R"(
QMainWindow { background: #eef2f7; }
#PnTopo { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0d47a1, stop:1 #1976d2); }
#LbTitulo { color: white; font-size: 17px; font-weight: bold; }
#LbSubtitulo { color: #d6e4ff; font-size: 11px; }
#PnTopo QToolButton { color: white; background: transparent; border: 1px solid transparent; border-radius: 4px;
                      padding: 4px 10px; font-weight: bold; }
#PnTopo QToolButton:hover { background: rgba(255,255,255,40); border-color: rgba(255,255,255,90); }
#PnNav { background: #263238; }
#GrupoNav { background: #263238; }
#GrupoNav::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #455a64, stop:1 #37474f);
                 color: white; font-weight: bold; border: none; border-bottom: 1px solid #1c262b;
                 padding-left: 8px; min-height: 28px; }
#GrupoNav::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1e88e5, stop:1 #1565c0); }
#GrupoNav > QWidget, #GrupoNav QScrollArea, #GrupoNav QScrollArea > QWidget > QWidget { background: #263238; }
#GrupoNav QToolButton { color: #eceff1; background: transparent; border: none; border-radius: 4px;
                        padding: 6px 8px; text-align: left; }
#GrupoNav QToolButton:hover { background: #37474f; }
#GrupoNav QToolButton:pressed { background: #1565c0; }
#PnFundo { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fc, stop:1 #dfe7f1); }
#LbFundoTitulo { color: #0d47a1; font-size: 26px; font-weight: bold; }
#LbFundoTexto { color: #455a64; font-size: 13px; }
#PnGerar { background: #f7f9fc; border: 1px solid #b0bec5; }
#PnGerarArea, #PnGerarConteudo { background: transparent; border: none; }
#LbGerar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #37474f, stop:1 #546e7a); color: white;
           font-size: 14px; font-weight: bold; padding: 6px; }
#PnGerar QGroupBox { font-weight: bold; color: #263238; border: 1px solid #cfd8dc; border-radius: 4px;
                     margin-top: 9px; background: white; }
#PnGerar QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
#PnGerar QGroupBox QCheckBox, #PnGerar QGroupBox QRadioButton, #PnGerar QGroupBox QLabel { font-weight: normal; }
#LbProgresso, #LbProgressoGeral, #LbLista, #PnGerar #LbExporta { font-weight: bold; color: #263238; }
QStatusBar QLabel { padding: 0 8px; }
)";

// Builds a navigation button. Its objectName is `name`, keeping the header's rule that a
// component's objectName equals its member's name. It expands horizontally but has a fixed height
// of at least 40, so the buttons fill the 212-pixel bar as full-width rows with a 28-pixel icon
// beside the text.
QToolButton* navButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon,
                       const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(28, 28));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(40);
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Check box whose objectName is `name`. A tooltip is set only when `hint` is not empty, so a
// catalogue entry without a hint gets no tooltip at all.
QCheckBox* box(QWidget* parent, const QString& name, const QString& caption, const QString& hint = QString())
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    if (!hint.isEmpty())
        c->setToolTip(hint);
    return c;
}

// Lays `boxes` out column by column, `rows` to a column, from `firstRow` on.
void placeInColumns(QGridLayout* grid, const QList<QCheckBox*>& boxes, int rows, int firstRow = 0)
{
    // Fills each column top to bottom before starting the next. With rows 5 and 12 boxes, box 7
    // goes to row firstRow+2, column 1, and 3 columns are used in all. `rows` must be above zero;
    // the callers pass 4 or 5.
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes[i], firstRow + i % rows, i / rows);
}

// Sets the objectName and returns the same pointer with its own type, so creating, naming and
// assigning a widget fit in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Decodes UTF-8 so accented captions such as "Regeração" and "Módulo" keep their characters.
// fromLatin1 is used only for plain ASCII object names.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Creates and lays out every component; the component members stay nullptr until this runs.
// Widgets created with PnGerar or GrupoNav as parent are reparented when a layout of another
// widget takes them.
void TFrmPrincipalvukqx::setupUi()
{
    setObjectName(QStringLiteral("FrmPrincipalvukqx"));
    setWindowTitle(u("QOLT 8.0 - MODULO VUK - QX"));
    setWindowIcon(applicationIcon());
    resize(1280, 760);
    // Set on the window rather than on the application, so the rules reach this window's children
    // only.
    setStyleSheet(QString::fromLatin1(kStyle));

    // Built without being the central widget yet; setCentralWidget at 655 hands it, with
    // everything in it, to the window.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PnCentral"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // ---- Top panel -------------------------------------------------------------
    PnTopo = named(new QFrame(central), "PnTopo");
    // The fixed 58 pixels hold the 40-pixel logo plus the 6-pixel top and bottom margins, so the
    // top panel never grows with the window.
    PnTopo->setFixedHeight(58);
    auto* top = new QHBoxLayout(PnTopo);
    top->setContentsMargins(14, 6, 10, 6);
    auto* logo = new QLabel(PnTopo);
    logo->setPixmap(applicationIcon().pixmap(40, 40));
    top->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    LbTitulo = named(new QLabel(u("QOLT 8.0 - Módulo VUK/QX"), PnTopo), "LbTitulo");
    auto* sub = named(new QLabel(u("Coleta de dados para o Tribunal - arquivos dos anexos, exportação KARU e documentos XML"), PnTopo),
                      "LbSubtitulo");
    titles->addWidget(LbTitulo);
    titles->addWidget(sub);
    top->addLayout(titles);
    top->addStretch();
    // A child of PnTopo, so it takes the "#PnTopo QToolButton" rule: white bold text on a
    // transparent background.
    SpeedButton1 = named(new QToolButton(PnTopo), "SpeedButton1");
    SpeedButton1->setText(u("Sair"));
    SpeedButton1->setIcon(badgeIcon(u("✕"), QColor(0xc6, 0x28, 0x28)));
    SpeedButton1->setIconSize(QSize(24, 24));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setToolTip(u("Fecha o gerador de arquivos ou finaliza o módulo"));
    top->addWidget(SpeedButton1);
    outer->addWidget(PnTopo);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Stretch 1 gives the body all extra height; the top panel keeps its fixed height.
    outer->addLayout(body, 1);

    // ---- Navigation bar: one group open at a time -------------------------------
    auto* nav = named(new QFrame(central), "PnNav");
    nav->setFixedWidth(212);
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    GrupoNav = named(new QToolBox(nav), "GrupoNav");
    navLayout->addWidget(GrupoNav);
    body->addWidget(nav);

    // Each call adds one tool box group. The page widget is made without a parent, and addItem
    // reparents it into GrupoNav. The returned layout is where that group's buttons go, with a
    // stretch added after them to keep them at the top.
    auto page = [&](const QString& title, const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(6, 6, 6, 6);
        l->setSpacing(2);
        GrupoNav->addItem(w, title);
        return l;
    };
    // Badge colours for the navigation icons; a colour is shared by more than one button (green
    // for the two revenue registers, for instance).
    const QColor blue(0x1e, 0x88, 0xe5), green(0x43, 0xa0, 0x47), orange(0xef, 0x6c, 0x00),
        purple(0x8e, 0x24, 0xaa), teal(0x00, 0x89, 0x7b), brown(0x6d, 0x4c, 0x41), red(0xd8, 0x43, 0x15);

    auto* exp = page(u("Exportar Arquivos"), "GrpExportar");
    // The buttons are made as children of GrupoNav, but adding them to a page layout moves them
    // into that page. The trailing spaces in some captions are kept as they stand.
    SmGeraTXT = navButton(GrupoNav, "SmGeraTXT", u("Gerador  Arq.    "), badgeIcon(u("TXT"), blue),
                          u("Gera os arquivos texto dos anexos e exporta para o banco do KARU"));
    SpeedButton4 = navButton(GrupoNav, "SpeedButton4", u("Gerador XML    "), badgeIcon(u("XML"), teal),
                             u("Gera os documentos XML (PPA, LDO, LOA)"));
    exp->addWidget(SmGeraTXT);
    exp->addWidget(SpeedButton4);
    exp->addStretch();

    auto* par = page(u("Parâmetros"), "GrpParametros");
    BTNREC = navButton(GrupoNav, "BTNREC", u("Classif. Receita"), badgeIcon(u("R$"), green),
                       u("Classificação da receita conforme o VUK/QX"));
    BtnObra = navButton(GrupoNav, "BtnObra", u("Cad. Obras"), badgeIcon(u("OB"), brown), u("Cadastros das obras públicas"));
    BtnDeducao = navButton(GrupoNav, "BtnDeducao", u("Rec. Dedução"), badgeIcon(u("RD"), green),
                           u("Receitas de dedução"));
    BtnImporta = navButton(GrupoNav, "BtnImporta", u("Exportação KARU"), badgeIcon(u("KA"), red),
                           u("Local do banco de dados do KARU"));
    SbUnid = navButton(GrupoNav, "SbUnid", u("Unidade Orçam."), badgeIcon(u("UO"), purple), u("Unidades orçamentárias"));
    // SbUnid is made, named and placed like its neighbours but hidden, so code that reaches the
    // member still finds a live widget.
    SbUnid->setVisible(false);
    SpeedButton2 = navButton(GrupoNav, "SpeedButton2", u("Fundos"), badgeIcon(u("FU"), orange), u("Fundos"));
    BTNENT = navButton(GrupoNav, "BTNENT", u("Entidades          "), badgeIcon(u("EN"), blue), u("Entidades"));
    btncatec = navButton(GrupoNav, "btncatec", u("Classif. Despesa"), badgeIcon(u("CD"), red),
                         u("Classificação da despesa, funções e subfunções"));
    SpeedButton3 = navButton(GrupoNav, "SpeedButton3", u("Fonte de Recurso"), badgeIcon(u("FR"), teal),
                             u("Fontes de recursos"));
    // The order of this list is the order of the buttons on the "Parâmetros" page.
    for (QToolButton* b : {BTNREC, BtnObra, BtnDeducao, BtnImporta, SbUnid, SpeedButton2, BTNENT, btncatec, SpeedButton3})
        par->addWidget(b);
    par->addStretch();

    auto* anx = page(u("Anexos"), "GrpAnexos");
    SpeedButton5 = navButton(GrupoNav, "SpeedButton5", u("Resol. 012/2016"), badgeIcon(u("012"), purple),
                             u("Demonstrativos da Resolução 012/2016"));
    anx->addWidget(SpeedButton5);
    anx->addStretch();

    // The menu is owned by the window, and the four actions by the menu. named() works on the
    // actions too because it only needs a QObject.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    N01CadastrodaObra1 = named(PopupMenu1->addAction(u("01 - Cadastro da Obra")), "N01CadastrodaObra1");
    N02ContratodeObras1 = named(PopupMenu1->addAction(u("02 - Contrato de Obras")), "N02ContratodeObras1");
    N03AcompanhamentodasObras1 =
        named(PopupMenu1->addAction(u("03 - Acompanhamento das Obras")), "N03AcompanhamentodasObras1");
    N04AditivosdaObra1 = named(PopupMenu1->addAction(u("04 - Aditivos da Obra")), "N04AditivosdaObra1");

    // ---- Work area: background panel and generator panel ---------------------------
    auto* work = new QVBoxLayout;
    work->setContentsMargins(10, 10, 10, 10);
    body->addLayout(work, 1);

    // PnFundo and PnGerar share the work column with stretch 1 each. Because PnGerar starts
    // hidden, the background panel takes the whole area at start.
    PnFundo = named(new QFrame(central), "PnFundo");
    auto* fundo = new QVBoxLayout(PnFundo);
    fundo->addStretch(2);
    auto* bigLogo = new QLabel(PnFundo);
    bigLogo->setPixmap(applicationIcon().pixmap(96, 96));
    bigLogo->setAlignment(Qt::AlignCenter);
    fundo->addWidget(bigLogo);
    auto* fundoTitulo = named(new QLabel(u("Módulo VUK/QX"), PnFundo), "LbFundoTitulo");
    fundoTitulo->setAlignment(Qt::AlignCenter);
    fundo->addWidget(fundoTitulo);
    auto* fundoTexto = named(
        new QLabel(u("Escolha uma opção na barra à esquerda.\n"
                     "\"Gerador  Arq.\" gera os arquivos dos anexos bimestrais e anuais e exporta para o KARU."),
                   PnFundo),
        "LbFundoTexto");
    fundoTexto->setAlignment(Qt::AlignCenter);
    fundo->addWidget(fundoTexto);
    fundo->addStretch(3);
    work->addWidget(PnFundo, 1);

    PnGerar = named(new QFrame(central), "PnGerar");
    PnGerar->setVisible(false);
    work->addWidget(PnGerar, 1);
    // The panel's content scrolls rather than growing the window past a
    // 1366x768 screen (which would un-maximise it and hide the status bar).
    auto* area = named(new QScrollArea(PnGerar), "PnGerarArea");
    // A resizable widget makes the content follow the area's width. Height beyond the viewport
    // scrolls instead of enlarging PnGerar.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = named(new QWidget, "PnGerarConteudo");
    area->setWidget(content);
    // PnGerar's own layout holds only the scroll area with no margins, so the frame's border wraps
    // the scrolling content directly.
    auto* areaLayout = new QVBoxLayout(PnGerar);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(area);
    auto* g = new QVBoxLayout(content);
    g->setContentsMargins(0, 0, 0, 8);
    g->setSpacing(6);
    LbGerar = named(new QLabel(u("  Gerador de Arquivos"), PnGerar), "LbGerar");
    g->addWidget(LbGerar);

    auto* choices = new QHBoxLayout;
    choices->setContentsMargins(8, 0, 8, 0);
    choices->setSpacing(8);
    g->addLayout(choices);

    // Left column: filter, bimester, file type, output folder.
    auto* leftPanel = named(new QWidget(PnGerar), "PnEscolhas");
    // Keeps the filter, bimester and folder boxes readable when the stretch factors 5:4:4 at 510,
    // 592 and 605 share out a narrow width.
    leftPanel->setMinimumWidth(380);
    auto* left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    choices->addWidget(leftPanel, 5);

    auto* filtro = named(new QGroupBox(u("Filtro"), PnGerar), "GbFiltro");
    auto* fl = new QVBoxLayout(filtro);
    auto* radios = new QHBoxLayout;
    RbEnt = named(new QRadioButton(u("Entidade"), filtro), "RbEnt");
    rbfundo = named(new QRadioButton(u("Fundo"), filtro), "rbfundo");
    // RbEnt starts checked to match the visible GbEnt, while GbVin (the fund box) starts hidden at
    // 539. RbEnt and rbfundo share the parent `filtro`, so Qt makes them mutually exclusive.
    RbEnt->setChecked(true);
    radios->addWidget(RbEnt);
    radios->addWidget(rbfundo);
    radios->addStretch();
    fl->addLayout(radios);
    GbEnt = named(new QGroupBox(u("Entidade"), filtro), "GbEnt");
    auto* el = new QHBoxLayout(GbEnt);
    cbent = named(new WholeListComboBox(GbEnt), "cbent");
    // Sized for 24 characters so that an entry like "0000 - CONSOLIDADO" fits without the box
    // resizing to its current text.
    cbent->setMinimumContentsLength(24);
    cbent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbent->setToolTip(u("Entidade dos arquivos (0000 - CONSOLIDADO: o município)"));
    el->addWidget(cbent);
    fl->addWidget(GbEnt);
    GbVin = named(new QGroupBox(u("Fundo"), filtro), "GbVin");
    auto* vl = new QHBoxLayout(GbVin);
    edfundo = named(new QLineEdit(GbVin), "edfundo");
    // A fund code is at most 3 characters, and the 56-pixel width is sized for that.
    edfundo->setMaxLength(3);
    edfundo->setFixedWidth(56);
    edfundo->setToolTip(u("Código do fundo"));
    lblfundo = named(new QLabel(GbVin), "lblfundo");
    vl->addWidget(edfundo);
    vl->addWidget(lblfundo, 1);
    GbVin->setVisible(false);
    fl->addWidget(GbVin);
    left->addWidget(filtro);

    auto* row = new QHBoxLayout;
    auto* gbBim = named(new QGroupBox(u("Bimestre de Referência"), PnGerar), "GbBimestre");
    auto* bl = new QHBoxLayout(gbBim);
    bim_ref = named(new WholeListComboBox(gbBim), "bim_ref");
    // Six items, "1º BIMESTRE" through "6º BIMESTRE". Index i-1 is bimester i, so the default
    // index 0 is the first bimester.
    for (int i = 1; i <= 6; ++i)
        bim_ref->addItem(QStringLiteral("%1º BIMESTRE").arg(i));
    bim_ref->setCurrentIndex(0);
    bl->addWidget(bim_ref);
    row->addWidget(gbBim);
    auto* gbTipo = named(new QGroupBox(u("Tipo de Arquivo"), PnGerar), "GbTipo");
    auto* tl = new QHBoxLayout(gbTipo);
    // "&" gives Alt+O and Alt+R. Both buttons belong to gbTipo, so their exclusivity is separate
    // from the filter's radio buttons.
    RBOriginal = named(new QRadioButton(u("&Original"), gbTipo), "RBOriginal");
    RBRegeracao = named(new QRadioButton(u("&Regeração"), gbTipo), "RBRegeracao");
    RBOriginal->setChecked(true);
    tl->addWidget(RBOriginal);
    tl->addWidget(RBRegeracao);
    row->addWidget(gbTipo);
    left->addLayout(row);

    auto* gbLocal = named(new QGroupBox(u("Pasta onde os Arquivos serão Gerados"), PnGerar), "GbLocal");
    auto* ll = new QHBoxLayout(gbLocal);
    edtLocal = named(new QLineEdit(gbLocal), "edtLocal");
    // Read-only, so the folder can change only through the pesp button; the placeholder says so
    // while the field is empty.
    edtLocal->setReadOnly(true);
    edtLocal->setPlaceholderText(u("Clique no botão ao lado para escolher a pasta"));
    pesp = named(new QToolButton(gbLocal), "pesp");
    pesp->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Uses the same text as the folder dialog's title, so the tooltip and the dialog match.
    pesp->setToolTip(folderDialogTitle());
    ll->addWidget(edtLocal, 1);
    ll->addWidget(pesp);
    left->addWidget(gbLocal);
    left->addStretch();

    // Middle: the annex boxes.
    PcGera = named(new QTabWidget(PnGerar), "PcGera");
    TsBim = named(new QWidget, "TsBim");
    auto* bg = new QGridLayout(TsBim);
    const int bimRows = annexBoxesOnTab(TsBim, bg, AnnexTab::Bimonthly, 5);
    CkBimTodos = box(TsBim, "CkBimTodos", u("Marcar Todos"), u("Marcar Todos"));
    bg->setRowStretch(bimRows, 1);
    bg->addWidget(CkBimTodos, bimRows + 1, 0, 1, 2);
    PcGera->addTab(TsBim, u("Bimestral"));

    TsAnual = named(new QWidget, "TsAnual");
    auto* ag = new QGridLayout(TsAnual);
    const int annualRows = annexBoxesOnTab(TsAnual, ag, AnnexTab::Annual, 4);
    CkAnualTodos = box(TsAnual, "CkAnualTodos", u("Marcar Todos"), u("Marcar Todos"));
    ag->setRowStretch(annualRows, 1);
    ag->addWidget(CkAnualTodos, annualRows + 1, 0, 1, 2);
    PcGera->addTab(TsAnual, u("Anual"));
    choices->addWidget(PcGera, 4);

    // Right: exports to the court system's database.
    GbExporta = named(new QGroupBox(PnGerar), "GbExporta");
    auto* xg = new QGridLayout(GbExporta);
    auto* exportTitle =
        named(new QLabel(u("Exportação Automática para o Banco do KARU - COLETA 2016"), GbExporta), "LbExporta");
    exportTitle->setWordWrap(true);
    xg->addWidget(exportTitle, 0, 0, 1, 2);
    // Row 0 holds the title, so the boxes start at firstRow 1. The returned count does not include
    // that offset, so 1 is added. With 7 boxes: rows 1–5, exportRows 6 (the stretch row),
    // CkAutTodos at row 7.
    const int exportRows = 1 + annexBoxesOnTab(GbExporta, xg, AnnexTab::Export, 5, 1);
    CkAutTodos = box(GbExporta, "CkAutTodos", u("Marcar Todos"), u("Marcar Todos"));
    xg->setRowStretch(exportRows, 1);
    xg->addWidget(CkAutTodos, exportRows + 1, 0, 1, 2);
    choices->addWidget(GbExporta, 4);

    // List of generated files with its legend.
    auto* listBox = new QVBoxLayout;
    listBox->setContentsMargins(8, 0, 8, 0);
    listBox->setSpacing(4);
    g->addLayout(listBox, 1);
    listBox->addWidget(named(new QLabel(u("Lista de Arquivos Gerados"), PnGerar), "LbLista"));
    // The list and its legend; the annex file writer reports its files to it.
    ListaArquivos = named(new GeneratedFilesList(PnGerar), "ListaArquivos");
    // The tree view is the one that GeneratedFilesList provides; lstArqs is that same view, not a
    // separate widget.
    lstArqs = ListaArquivos->lstArqs();
    lstArqs->setAlternatingRowColors(true);
    lstArqs->setMinimumHeight(120);
    listBox->addWidget(ListaArquivos, 1);

    // Progress and buttons.
    auto* progress = new QGridLayout;
    progress->setContentsMargins(8, 0, 8, 0);
    progress->setHorizontalSpacing(10);
    g->addLayout(progress);
    p1 = named(new QProgressBar(PnGerar), "p1");
    p2 = named(new QProgressBar(PnGerar), "p2");
    // Both bars run from 0 to 100, so their values are percentages and start empty.
    for (QProgressBar* p : {p1, p2}) {
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(true);
    }
    progress->addWidget(named(new QLabel(u("Progresso do Arquivo"), PnGerar), "LbProgresso"), 0, 0);
    progress->addWidget(p1, 1, 0);
    progress->addWidget(
        named(new QLabel(u("Progresso Geral de Criação dos Arquivos de Envio ao Tribunal de Vodado"), PnGerar),
              "LbProgressoGeral"),
        2, 0);
    progress->addWidget(p2, 3, 0);

    auto* buttons = new QVBoxLayout;
    gerar = named(new QPushButton(u("&Gerar Arquivos"), PnGerar), "gerar");
    gerar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    gerar->setMinimumSize(150, 34);
    // With default and autoDefault both false, Enter does not press "Gerar Arquivos", even when
    // the button has focus, so a run starts only by an explicit click or Alt+G.
    gerar->setDefault(false);
    gerar->setAutoDefault(false);
    fechar = named(new QPushButton(u("Fecha&r"), PnGerar), "fechar");
    fechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    fechar->setMinimumSize(150, 34);
    fechar->setAutoDefault(false);
    buttons->addWidget(gerar);
    buttons->addWidget(fechar);
    // The button column spans the four label and bar rows and sits at their bottom. Column 0's
    // stretch gives the progress bars all the remaining width.
    progress->addLayout(buttons, 0, 1, 4, 1, Qt::AlignBottom);
    progress->setColumnStretch(0, 1);

    setCentralWidget(central);

    // ---- Status bar ---------------------------------------------------------------
    vr = named(new QLabel(statusBar()), "vr");
    Exerc = named(new QLabel(statusBar()), "Exerc");
    statusBar()->addWidget(vr);
    statusBar()->addWidget(Exerc);

    // Tab order of the panel: Enter and the arrows in bim_ref and edtLocal follow it.
    setTabOrder(RbEnt, rbfundo);
    setTabOrder(rbfundo, cbent);
    setTabOrder(cbent, edfundo);
    setTabOrder(edfundo, bim_ref);
    setTabOrder(bim_ref, RBOriginal);
    setTabOrder(RBOriginal, RBRegeracao);
    setTabOrder(RBRegeracao, edtLocal);
    setTabOrder(edtLocal, pesp);
    setTabOrder(pesp, PcGera);

    // ---- Focus colour and hint balloon ---------------------------------------------
    EvFocusColor2 = new TEvFocusColor(this);
    EvFocusColor2->setObjectName(QStringLiteral("EvFocusColor2"));
    EvFocusColor2->setColor(colorFromBgr(bgr::MoneyGreen));
    // A font requested by family name; if that family is not installed, Qt's font matching picks a
    // substitute. The size is in pixels, not points.
    QFont focusFont(QStringLiteral("MS Sans Serif"));
    focusFont.setPixelSize(11);
    EvFocusColor2->setFont(focusFont);
    EvHintBalloon1 = new TEvHintBalloon(this);
    EvHintBalloon1->setObjectName(QStringLiteral("EvHintBalloon1"));
    QFont balloonFont(QStringLiteral("Tahoma"));
    balloonFont.setPixelSize(11);
    EvHintBalloon1->setFont(balloonFont);
}

// Boxes are made in catalogue order. A hidden entry is still made, registered and given a grid
// cell, so the cells of the following boxes do not move. Each box is stored under its lower-case
// name; when two entries share a name, the later one replaces the earlier in m_annexBoxes. The
// result is min(rows, count), which is 0 for a tab with no entries.
int TFrmPrincipalvukqx::annexBoxesOnTab(QWidget* tab, QGridLayout* grid, AnnexTab kind, int rows, int firstRow)
{
    QList<QCheckBox*> boxes;
    for (const AnnexEntry& e : annexesOnTab(kind)) {
        QCheckBox* b = box(tab, e.box, e.caption, e.hint);
        if (e.hidden)
            b->setVisible(false);
        m_annexBoxes.insert(e.box.toLower(), b);
        boxes << b;
    }
    placeInColumns(grid, boxes, rows, firstRow);
    return std::min(rows, int(boxes.size()));
}

// The lookup is case-insensitive because names are lowered both on insert and here, so "Imp5" and
// "imp5" find the same box. An unknown name gives nullptr, which is QHash::value's default.
QCheckBox* TFrmPrincipalvukqx::annexBox(const QString& name) const
{
    return m_annexBoxes.value(name.toLower());
}

// Goes through annexBox by name, so the list follows the catalogue's annual order. Each slot holds
// whatever box is registered under that name.
QList<QCheckBox*> TFrmPrincipalvukqx::annualBoxes() const
{
    QList<QCheckBox*> boxes;
    for (const AnnexEntry& e : annexesOnTab(AnnexTab::Annual))
        boxes << annexBox(e.box);
    return boxes;
}

// Static, so it can be used before the window exists. Shared by pesp's tooltip and the folder
// dialog of pespClick.
QString TFrmPrincipalvukqx::folderDialogTitle()
{
    return QString::fromUtf8("Selecione a Pasta onde os Arquivos Serão Gerados");
}

} // namespace qolt::app

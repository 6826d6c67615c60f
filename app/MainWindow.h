#pragma once
// The program's one main window (unit Principal): the two database connections,
// the run fields that the annex generators and exports read, the navigation bar
// that opens the registers and the other windows, and the generator panel.
#include "app/DbConnection.h"
#include "app/ShellQueries.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFile>
#include <QMainWindow>
#include <QVariant>
#include <functional>

// The component types, so that users of the window reach its components directly.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace qolt {
class GeneratedFilesList;
class TEvFocusColor;
class TEvHintBalloon;
}

namespace qolt::app {

// ---- Values shared by the run and the generators (unit level) -------------
// Line number of the annex line being written.
inline int seqlinha = 0;
// Path of the court system's database.
inline QString caminhobanco;
// First and second month of the bimester ("01"/"02" .. "11"/"12").
inline QString mes1;
inline QString mes2;
// The maker's legal name that annex headers carry.
inline QString desenvolvedora;
// Descriptor of every explicit transaction of the window and the data module:
// identifier 1, read committed (the isolation every Firebird transaction here uses).
struct TransactionDescriptor {
    int id = 1;
    bool readCommitted = true;
};
inline TransactionDescriptor Transacao;

// A client dataset whose index field names are cleared when it closes (the
// datapacket datasets of the run and the exports).
class XmlDataSet : public ClientDataSet {
public:
    using ClientDataSet::ClientDataSet;
    void close()
    {
        ClientDataSet::close();
        setIndexFieldNames(QString());
    }
};

class TFrmPrincipalvukqx : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmPrincipalvukqx(QWidget* parent = nullptr);
    ~TFrmPrincipalvukqx() override;

    // ---- Connections -------------------------------------------------------
    DbConnection Conexao{QStringLiteral("Conexao")};       // current exercise
    DbConnection ConexaoAnt{QStringLiteral("ConexaoAnt")}; // previous exercise

    // ---- Run fields --------------------------------------------------------
    QString ANO;        // exercise year (configuration file, then CADCLI.MEXER)
    QString bim;        // bimester "01".."06"
    QString tipo;       // "O" first delivery, "R" regeneration
    QString empresa;    // entity number without leading zeros; "0" consolidated
    QString codorgao;   // court organ code of the entity or fund
    QString nomeorgao;  // name of the entity or fund
    QString arq;        // text file being written, with ".TXT"
    QString desc_erro;  // base name of that file's validation log
    int error = 0;      // problems logged for that file
    int error2 = 0;     // 1 when any file of the run logged a problem
    int ilst = -1;      // row of lstArqs of the current file
    QFile Arquivo;      // the annex file being written

    // ---- Datasets (the generators and exports set their command texts) -----
    // Scratch datasets on Conexao.
    ClientDataSet cdsAux{QStringLiteral("cdsAux")};
    ClientDataSet CdsAux2{QStringLiteral("CdsAux2")};
    ClientDataSet Cdsaux3{QStringLiteral("Cdsaux3")};
    ClientDataSet CdsAux4{QStringLiteral("CdsAux4")};
    ClientDataSet CdsAux10{QStringLiteral("CdsAux10")};
    // Scratch dataset on ConexaoAnt (previous exercise).
    ClientDataSet CdsAnt{QStringLiteral("CdsAnt")};
    // Sources of funds ("select * from foncodigo" / "select * from fongrupo").
    ClientDataSet cdsfoncodigo{QStringLiteral("cdsfoncodigo")};
    ClientDataSet cdsfongrupo{QStringLiteral("cdsfongrupo")};
    // The court's revenue code list, loaded from its file: Codigo, Descricao and
    // the calculated CODIGO_FILTRO (Codigo without its points).
    ClientDataSet CdsRecVUK{QStringLiteral("CdsRecVUK")};
    // Datapackets of the run's checks and of the exports.
    XmlDataSet CdsXML{QStringLiteral("CdsXML")};
    XmlDataSet CdsXML2{QStringLiteral("CdsXML2")};
    // RREO Anexo 8 datapacket (fields as the packet brings them).
    ClientDataSet CdsAnx11{QStringLiteral("CdsAnx11")};
    // In-memory datasets of the generators.
    ClientDataSet cdsMemoria{QStringLiteral("cdsMemoria")};
    ClientDataSet CdsID_Anx21{QStringLiteral("CdsID_Anx21")};

    // ---- Datapacket store -------------------------------------------------------
    // The data module's one store (DM->store()), with the same arguments and
    // effects: a datapacket file still in the data folder is taken in first.
    // While there is no data module the data folder's file is used directly.
    bool XML_DB_EXISTE(const QString& arquivo);
    void LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo);

    // The CADCLI row read when the window was first shown.
    const CadCliStartupRow& cadcliStartupRow() const { return m_cadcli; }

    // ---- Hooks of steps that other modules provide ---------------------------
    // Start-up data updates, run when the window is first shown.
    std::function<void()> onAtualizaFontes2016;
    std::function<void()> onMigraChaveNota;
    // The "Gerar Arquivos" run.
    std::function<void()> onGerar;

    // ---- Event handlers ------------------------------------------------------
    void FormCreate();
    // Start-up checks and connections; runs when the window is first shown.
    void FormShow();
    void ConexaoBeforeConnect(DbConnection& connection);
    void ConexaoAntBeforeConnect(DbConnection& connection);
    // "major.minor.release.build" of the program.
    static QString GetBuildInfo();

    void AtualizaFontes2016();
    void MigraChaveNota();
    void PreencheEntidades();  // the entity list cbent

    void SmGeraTXTClick();
    void SpeedButton1Click();
    void fecharClick();
    void gerarClick();
    void pespClick();
    void RbEntClick();
    void rbfundoClick();
    void edfundoExit();
    void bim_refChange();
    void CkBimTodosClick();
    void CkAnualTodosClick();
    void CkAutTodosClick();
    void BtnObraClick();
    void lstArqsDblClick();
    // Navigation buttons and menu items that open forms.
    void SpeedButton4Click();
    void btnrecClick();
    void BtnDeducaoClick();
    void BtnImportaClick();
    void SbUnidClick();
    void SpeedButton2Click();
    void btnentClick();
    void btncatecClick();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void N01CadastrodaObra1Click();
    void N02ContratodeObras1Click();
    void N03AcompanhamentodasObras1Click();
    void N04AditivosdaObra1Click();

    // Opens form class `name` modally, owned by this window, freed on close.
    void openForm(const QString& name);

    // ---- Components (their objectName is the member's name) ----------------
    QFrame* PnTopo = nullptr;
    QLabel* LbTitulo = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolBox* GrupoNav = nullptr;
    QToolButton* SmGeraTXT = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* BTNREC = nullptr;
    QToolButton* BtnObra = nullptr;
    QToolButton* BtnDeducao = nullptr;
    QToolButton* BtnImporta = nullptr;
    QToolButton* SbUnid = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* BTNENT = nullptr;
    QToolButton* btncatec = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N01CadastrodaObra1 = nullptr;
    QAction* N02ContratodeObras1 = nullptr;
    QAction* N03AcompanhamentodasObras1 = nullptr;
    QAction* N04AditivosdaObra1 = nullptr;

    QFrame* PnFundo = nullptr;  // background shown while the generator panel is hidden
    QFrame* PnGerar = nullptr;
    QLabel* LbGerar = nullptr;
    QRadioButton* RbEnt = nullptr;
    QRadioButton* rbfundo = nullptr;
    QGroupBox* GbEnt = nullptr;
    QComboBox* cbent = nullptr;
    QGroupBox* GbVin = nullptr;
    QLineEdit* edfundo = nullptr;
    QLabel* lblfundo = nullptr;
    QComboBox* bim_ref = nullptr;
    QRadioButton* RBOriginal = nullptr;
    QRadioButton* RBRegeracao = nullptr;
    QLineEdit* edtLocal = nullptr;
    QToolButton* pesp = nullptr;
    QTabWidget* PcGera = nullptr;
    QWidget* TsBim = nullptr;
    QWidget* TsAnual = nullptr;
    QCheckBox* rbrecbbaas = nullptr;
    QCheckBox* rbdesbbaas = nullptr;
    QCheckBox* rbdpfbbaas = nullptr;
    QCheckBox* rblicbbaa = nullptr;
    QCheckBox* rbempbbaa = nullptr;
    QCheckBox* RBAnx21 = nullptr;
    QCheckBox* RbObra = nullptr;
    QCheckBox* rbsupbbaa = nullptr;
    QCheckBox* RBDesfor = nullptr;
    QCheckBox* RBAnx42 = nullptr;
    QCheckBox* CkBimTodos = nullptr;
    QCheckBox* CkAnx29 = nullptr;
    QCheckBox* CkAnx30 = nullptr;
    QCheckBox* CkAnx31 = nullptr;
    QCheckBox* CkAnx32 = nullptr;
    QCheckBox* CkAnx33 = nullptr;
    QCheckBox* CkAnx35 = nullptr;
    QCheckBox* CkAnx36 = nullptr;
    QCheckBox* CkAnx37 = nullptr;
    QCheckBox* CkAnualTodos = nullptr;
    QGroupBox* GbExporta = nullptr;
    QCheckBox* Imp3 = nullptr;
    QCheckBox* Imp5 = nullptr;
    QCheckBox* Imp6 = nullptr;
    QCheckBox* Imp7 = nullptr;
    QCheckBox* Imp11 = nullptr;
    QCheckBox* Imp12 = nullptr;
    QCheckBox* Imp15 = nullptr;
    QCheckBox* Imp16 = nullptr;
    QCheckBox* Imp26 = nullptr;
    QCheckBox* IMPFontes = nullptr;
    QCheckBox* CkAutTodos = nullptr;
    GeneratedFilesList* ListaArquivos = nullptr; // lstArqs with its legend
    QTreeView* lstArqs = nullptr;
    QProgressBar* p1 = nullptr;
    QProgressBar* p2 = nullptr;
    QPushButton* gerar = nullptr;
    QPushButton* fechar = nullptr;
    QLabel* vr = nullptr;     // status pane: version
    QLabel* Exerc = nullptr;  // status pane: exercise

    // Own non-visual components, alive as long as the window: every focused
    // input control of every form turns money green, every hint of the
    // application shows in a balloon.
    TEvFocusColor* EvFocusColor2 = nullptr;
    TEvHintBalloon* EvHintBalloon1 = nullptr;

    // The eight annual boxes, in the order of the annexes.
    QList<QCheckBox*> annualBoxes() const;

    // Title of the folder dialog of pespClick.
    static QString folderDialogTitle();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void setupDataSets();
    void connectHandlers();
    // Gives every check box whose name begins with `prefix` (upper-case compare) `state`.
    void setCheckBoxesByPrefix(const QString& prefix, bool state);
    void readCadCliRow();

    bool m_firstShowDone = false;
    CadCliStartupRow m_cadcli;
};

// The one main window of the program (null before it is created and after it is destroyed).
inline TFrmPrincipalvukqx* FrmPrincipalvukqx = nullptr;

} // namespace qolt::app

#pragma once
// The program's one main window (unit Principal): the navigation bar that opens
// the registers and the other windows, and the generator panel. The connections,
// the exercise and the datapacket store belong to the session it is handed
// (`Conexao` and `ConexaoAnt` name the session's connections).
#include "app/AppSession.h"
#include "app/DbConnection.h"
#include "app/ShellQueries.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/forms/QuietTeardown.h"
#include "run/AnnexCatalogue.h"

#include <QHash>
#include <QMainWindow>
#include <QVariant>
#include <functional>
#include <memory>

class QGridLayout;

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

class TFrmPrincipalvukqx : public FormMainWindow {
    Q_OBJECT
    // First member: the connection references below are bound to it.
    std::shared_ptr<AppSession> m_session;

public:
    // The window of the program's session `session`; without one (tests) the
    // window makes a session of its own.
    explicit TFrmPrincipalvukqx(std::shared_ptr<AppSession> session, QWidget* parent = nullptr);
    explicit TFrmPrincipalvukqx(QWidget* parent = nullptr);
    ~TFrmPrincipalvukqx() override;

    AppSession& session() const { return *m_session; }
    const std::shared_ptr<AppSession>& sharedSession() const { return m_session; }

    // ---- Connections (the session's) ------------------------------------------
    DbConnection& Conexao;    // current exercise
    DbConnection& ConexaoAnt; // previous exercise

    // The exercise year of the configuration file, shown in the status pane.
    const QString& ANO() const { return m_session->configuredYear(); }

    // ---- Datapacket store -------------------------------------------------------
    // The session's one store (the data module's too), with the same arguments
    // and effects: a datapacket file still in the data folder is taken in first.
    // While the exercise's database is not connected the data folder's file is
    // used directly.
    bool XML_DB_EXISTE(const QString& arquivo);
    void LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo);

    // The CADCLI row read when the window was first shown.
    const CadCliStartupRow& cadcliStartupRow() const { return m_session->cadcliStartupRow(); }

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
    QCheckBox* CkBimTodos = nullptr;
    QCheckBox* CkAnualTodos = nullptr;
    QGroupBox* GbExporta = nullptr;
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

    // The box of an annex of the catalogue ("rblicbbaa", "Imp5"); nullptr when none.
    QCheckBox* annexBox(const QString& box) const;
    // The annual boxes, in the order of the annexes.
    QList<QCheckBox*> annualBoxes() const;

    // Title of the folder dialog of pespClick.
    static QString folderDialogTitle();

protected:
    void showEvent(QShowEvent* event) override;
    // While a run works the window is not closed under it: the user is asked
    // whether to stop the run; "Sim" stops it and the window closes once the
    // run has unwound, "Não" lets it go on.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    // Makes the boxes of one tab from the annex catalogue and lays them out
    // column by column, `rows` to a column from `firstRow` on; returns the rows used.
    int annexBoxesOnTab(QWidget* tab, QGridLayout* grid, AnnexTab kind, int rows, int firstRow = 0);
    void connectHandlers();
    // Gives every shown annex box of `tab` `state` (a hidden box stays unticked).
    void setTabBoxes(AnnexTab tab, bool state);

    // The annex boxes of the three tabs, made from the annex catalogue.
    QHash<QString, QCheckBox*> m_annexBoxes; // by lower-case box name
    bool m_firstShowDone = false;
    bool m_closeAfterRun = false; // a stop was asked by a close request
    bool m_quitOnClose = false;   // "Sair" answered "Sim"
};

// The one main window of the program (null before it is created and after it is destroyed).
inline TFrmPrincipalvukqx* FrmPrincipalvukqx = nullptr;

} // namespace qolt::app

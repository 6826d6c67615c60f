#include "app/MainWindow.h"
#include "app/SharedRoutines.h"

#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/EntityList.h"
#include "app/FormRegistry.h"
#include "app/GeneratedFilesList.h"
#include "app/ShellQueries.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbError.h"
#include "platform/ini/IniFile.h"
#include "platform/system/BuildInfo.h"
#include "platform/system/RunningWork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QPushButton>

namespace qolt::app {

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// What a start-up without the previous exercise means, whatever kept it away.
const char* const kSemExercicioAnterior = "algumas importações não poderão ser efetuadas!!!";

QString naoExisteExercicioAnterior()
{
    return u("Não existe base do Exercício Anterior, ") + u(kSemExercicioAnterior);
}

// The message shown when the database client library cannot be loaded.
QString missingClientLibraryText()
{
    return u("Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado "
             "(DBEXPIDA30.dll) !!! ")
        + u("\n\n") + u("SOLUÇÃO:") + u("\n")
        + u("Faça atualização do sistema utilizando o atualizador automático e marque a opção ")
        + u("\"Biblioteca para Conexão (III)\"") + u(" .") + u("\n\n") + u("O Sistema será finalizado.");
}

// The client library check of both BeforeConnect handlers: false (after the
// message and the request to end the program) when it cannot be loaded.
bool clientLibraryPresent()
{
    if (clientLibraryAvailable())
        return true;
    DialogService::instance().inform(u("Erro na Base de Dados"), missingClientLibraryText(), DialogIcon::Error);
    requestTermination();
    return false;
}

} // namespace

TFrmPrincipalvukqx::TFrmPrincipalvukqx(QWidget* parent) : TFrmPrincipalvukqx(std::make_shared<AppSession>(), parent) {}

TFrmPrincipalvukqx::TFrmPrincipalvukqx(std::shared_ptr<AppSession> session, QWidget* parent)
    : FormMainWindow(parent)
    , m_session(session ? std::move(session) : std::make_shared<AppSession>())
    , Conexao(m_session->Conexao)
    , ConexaoAnt(m_session->ConexaoAnt)
{
    setupUi();
    connectHandlers();
    Conexao.beforeConnect = [this](DbConnection& c) { ConexaoBeforeConnect(c); };
    ConexaoAnt.beforeConnect = [this](DbConnection& c) { ConexaoAntBeforeConnect(c); };
    FrmPrincipalvukqx = this;
    FormCreate();
}

TFrmPrincipalvukqx::~TFrmPrincipalvukqx()
{
    if (FrmPrincipalvukqx == this)
        FrmPrincipalvukqx = nullptr;
}

void TFrmPrincipalvukqx::connectHandlers()
{
    auto on = [this](auto* sender, auto signal, void (TFrmPrincipalvukqx::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(SmGeraTXT, &QToolButton::clicked, &TFrmPrincipalvukqx::SmGeraTXTClick);
    on(SpeedButton1, &QToolButton::clicked, &TFrmPrincipalvukqx::SpeedButton1Click);
    on(fechar, &QPushButton::clicked, &TFrmPrincipalvukqx::fecharClick);
    on(gerar, &QPushButton::clicked, &TFrmPrincipalvukqx::gerarClick);
    on(pesp, &QToolButton::clicked, &TFrmPrincipalvukqx::pespClick);
    on(RbEnt, &QRadioButton::clicked, &TFrmPrincipalvukqx::RbEntClick);
    on(rbfundo, &QRadioButton::clicked, &TFrmPrincipalvukqx::rbfundoClick);
    on(bim_ref, &QComboBox::currentIndexChanged, &TFrmPrincipalvukqx::bim_refChange);
    on(CkBimTodos, &QCheckBox::toggled, &TFrmPrincipalvukqx::CkBimTodosClick);
    on(CkAnualTodos, &QCheckBox::toggled, &TFrmPrincipalvukqx::CkAnualTodosClick);
    on(CkAutTodos, &QCheckBox::toggled, &TFrmPrincipalvukqx::CkAutTodosClick);
    on(BtnObra, &QToolButton::clicked, &TFrmPrincipalvukqx::BtnObraClick);
    // The list opens a file's log on double-click itself; each closed file steps the run's progress.
    // A closed file is whole: its own bar full (a file may skip records it
    // counted), the run's one step on.
    connect(ListaArquivos, &GeneratedFilesList::fileClosed, this, [this] {
        p1->setValue(p1->maximum());
        p2->setValue(p2->value() + 1);
    });
    on(SpeedButton4, &QToolButton::clicked, &TFrmPrincipalvukqx::SpeedButton4Click);
    on(BTNREC, &QToolButton::clicked, &TFrmPrincipalvukqx::btnrecClick);
    on(BtnDeducao, &QToolButton::clicked, &TFrmPrincipalvukqx::BtnDeducaoClick);
    on(BtnImporta, &QToolButton::clicked, &TFrmPrincipalvukqx::BtnImportaClick);
    on(SbUnid, &QToolButton::clicked, &TFrmPrincipalvukqx::SbUnidClick);
    on(SpeedButton2, &QToolButton::clicked, &TFrmPrincipalvukqx::SpeedButton2Click);
    on(BTNENT, &QToolButton::clicked, &TFrmPrincipalvukqx::btnentClick);
    on(btncatec, &QToolButton::clicked, &TFrmPrincipalvukqx::btncatecClick);
    on(SpeedButton3, &QToolButton::clicked, &TFrmPrincipalvukqx::SpeedButton3Click);
    on(SpeedButton5, &QToolButton::clicked, &TFrmPrincipalvukqx::SpeedButton5Click);
    on(N01CadastrodaObra1, &QAction::triggered, &TFrmPrincipalvukqx::N01CadastrodaObra1Click);
    on(N02ContratodeObras1, &QAction::triggered, &TFrmPrincipalvukqx::N02ContratodeObras1Click);
    on(N03AcompanhamentodasObras1, &QAction::triggered, &TFrmPrincipalvukqx::N03AcompanhamentodasObras1Click);
    on(N04AditivosdaObra1, &QAction::triggered, &TFrmPrincipalvukqx::N04AditivosdaObra1Click);

    // Exit of the fund edit, keys of bim_ref and edtLocal, and the background
    // panel that stands in for the generator panel while it is hidden.
    edfundo->installEventFilter(this);
    bim_ref->installEventFilter(this);
    edtLocal->installEventFilter(this);
    PnGerar->installEventFilter(this);
}

// ---- Datapacket store ------------------------------------------------------------

bool TFrmPrincipalvukqx::XML_DB_EXISTE(const QString& arquivo)
{
    return Conexao.connected() ? m_session->store().XML_DB_EXISTE(arquivo) : LocalPath::fileExists(arquivo);
}

void TFrmPrincipalvukqx::LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo)
{
    if (Conexao.connected())
        m_session->store().LOAD_XML_DB(cds, arquivo);
    else
        cds.loadFromFile(LocalPath::resolve(arquivo));
}

// ---- Start-up ------------------------------------------------------------------

QString TFrmPrincipalvukqx::GetBuildInfo()
{
    return buildVersion();
}

void TFrmPrincipalvukqx::FormCreate()
{
    // The caption tells when the installed program file was last updated.
    const QFileInfo program(programFile());
    if (program.exists()) {
        setWindowTitle(u("QOLT 8.0 - MODULO VUK - QX - Atualizado dia ")
                       + program.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + u(" - Versão: ")
                       + GetBuildInfo());
    }
    vr->setText(u("Versão: ") + GetBuildInfo());
    // The annual tab is shown only for the sixth bimester.
    PcGera->setTabVisible(PcGera->indexOf(TsAnual), false);
}

void TFrmPrincipalvukqx::ConexaoBeforeConnect(DbConnection& connection)
{
    if (!clientLibraryPresent())
        return;
    m_session->prepareConexao(connection);
    Exerc->setText(u("Exerc.: ") + ANO());
}

void TFrmPrincipalvukqx::ConexaoAntBeforeConnect(DbConnection& connection)
{
    if (!clientLibraryPresent())
        return;
    m_session->prepareConexaoAnt(connection);
    Exerc->setText(u("Exerc.: ") + ANO());
}

void TFrmPrincipalvukqx::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        FormShow();
    }
}

void TFrmPrincipalvukqx::FormShow()
{
    guarded([this] {
        // What the exercise's connection met when the data module connected it
        // was reported then, once; nothing below says it again. A fault of the
        // configuration (a missing or unreadable QOLT.INI, a missing key):
        // every check below reads the same file and would only meet it again.
        // A wait for the server that a stop request cut short: the program ends.
        const DbConnection::Failure failedBefore = Conexao.lastFailure();
        if (failedBefore == DbConnection::Failure::Settings || failedBefore == DbConnection::Failure::Stopped)
            return;

        // The court's revenue code list is required by every run. Its folder
        // comes from the configuration, read again here when what was read of
        // it is not trusted yet (a file changed just before): once the want of
        // open files that kept the exercise away was told, that want, met
        // again, is not told a second time; the window stays without data.
        QString revenueList;
        try {
            revenueList = RetornaCaminho(QStringLiteral("TD")) + QStringLiteral("VUKQX_RECEITAS_2016.XML");
        } catch (const IniFileError& e) {
            if (e.wantOfOpenFiles() && Conexao.outOfOpenFiles())
                return;
            throw;
        }
        if (!LocalPath::fileExists(revenueList)) {
            DialogService::instance().inform(u("Atenção"),
                                             u("Arquivo ") + revenueList + u(" não Encontrado!!!") + u("\n")
                                                 + u("O Sistema será Finalizado!!!"),
                                             DialogIcon::Warning);
            requestTermination();
            return;
        }

        // The exercise's server did not answer (or could not be reached) when
        // the program started, and the user was told so: it is not waited for
        // again, neither for the previous exercise (on the same server) nor
        // for the exercise, and no further box says the same thing again.
        if (failedBefore == DbConnection::Failure::ServerUnreachable)
            return;
        // Another copy of the program holds the exercise (and, with it, the
        // previous one), or the program had no open files left for it: the
        // user was told so when the data module connected; neither database
        // is tried again, and no box says the previous exercise does not
        // exist.
        if (Conexao.inUseByAnotherCopy() || Conexao.outOfOpenFiles())
            return;

        // The previous exercise is optional: without it some exports find nothing.
        try {
            if (!ConexaoAnt.open())
                return;
        } catch (const fb::FbError& e) {
            // A refused login is no missing exercise: it is reported as itself
            // (the current exercise would be refused the same way).
            if (e.hasCode(fb::gds::LoginRefused))
                throw;
            // Nor is a previous exercise that another copy of the program
            // holds, or that the program had no open files left for: that is
            // said, with what it means, and start-up goes on without it.
            const auto* held = dynamic_cast<const fb::DatabaseFileError*>(&e);
            if (held && (ConexaoAnt.inUseByAnotherCopy() || ConexaoAnt.outOfOpenFiles()))
                reportError(fb::DatabaseFileError(*held, u("Sem a base do Exercício Anterior, ")
                                                             + u(kSemExercicioAnterior)));
            else
                DialogService::instance().showMessage(naoExisteExercicioAnterior());
        } catch (const IniFileError&) {
            // Nor is a configuration file that could not be read for it (no
            // open files left to look for it under another case): told as
            // itself, as the exercise's is.
            throw;
        } catch (const std::exception&) {
            DialogService::instance().showMessage(naoExisteExercicioAnterior());
        }
        if (terminationRequested())
            return;

        // A database that could not be opened is not tried again: the window
        // stays without data, and the user was told which file it is.
        if (failedBefore != DbConnection::Failure::None || !Conexao.open())
            return;

        m_session->readMunicipality();
        AtualizaFontes2016();
        MigraChaveNota();
        PreencheEntidades();
        QCoreApplication::setApplicationName(u("VUK/QX (Vrs: ") + GetBuildInfo() + u(")"));
        PcGera->setTabVisible(PcGera->indexOf(TsAnual), false);
    });
}

void TFrmPrincipalvukqx::AtualizaFontes2016()
{
    if (onAtualizaFontes2016)
        onAtualizaFontes2016();
}

void TFrmPrincipalvukqx::MigraChaveNota()
{
    if (onMigraChaveNota)
        onMigraChaveNota();
}

void TFrmPrincipalvukqx::PreencheEntidades()
{
    const EntityList list = buildEntityList(readEntities(Conexao.connection()), cadcliStartupRow().empresa);
    cbent->clear();
    cbent->addItems(list.items);
    cbent->setCurrentIndex(list.selected);
}

// ---- Generator panel ---------------------------------------------------------------

void TFrmPrincipalvukqx::SmGeraTXTClick()
{
    if (PnGerar->isHidden())
        PnGerar->show();
}

void TFrmPrincipalvukqx::fecharClick()
{
    if (!PnGerar->isHidden())
        PnGerar->hide();
    else
        close();
}

void TFrmPrincipalvukqx::SpeedButton1Click()
{
    // During a run the panel stays: "Sair" asks to end the module at once.
    if (!PnGerar->isHidden() && !RunningWork::active()) {
        PnGerar->hide();
        return;
    }
    if (DialogService::instance().askYesNo(u("Atenção"), u("Deseja Finalizar o Módulo VUK/QX?"), DialogIcon::Question,
                                           No)) {
        m_quitOnClose = true;
        // Refused while a run works: the window then closes (and the program
        // ends) once the run has stopped.
        if (close())
            QCoreApplication::quit();
    }
}

void TFrmPrincipalvukqx::closeEvent(QCloseEvent* event)
{
    if (!RunningWork::active()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (m_closeAfterRun)
        return;
    if (!DialogService::instance().askYesNo(
            u("Atenção"), u("Há uma geração em andamento.\nDeseja interrompê-la e fechar o módulo VUK/QX?"),
            DialogIcon::Question, No))
        return;
    m_closeAfterRun = true;
    RunningWork::requestStop();
    RunningWork::whenIdle([self = QPointer<TFrmPrincipalvukqx>(this)] {
        if (!self)
            return;
        self->m_closeAfterRun = false;
        if (self->close() && self->m_quitOnClose)
            QCoreApplication::quit();
    });
}

void TFrmPrincipalvukqx::gerarClick()
{
    if (onGerar)
        onGerar();
}

void TFrmPrincipalvukqx::lstArqsDblClick()
{
    ListaArquivos->lstArqsDblClick();
}

void TFrmPrincipalvukqx::pespClick()
{
    const QString folder = DialogService::instance().chooseFolder(folderDialogTitle(), edtLocal->text());
    if (!folder.isEmpty())
        edtLocal->setText(LocalPath::pickedFolder(folder));
}

void TFrmPrincipalvukqx::RbEntClick()
{
    if (RbEnt->isChecked()) {
        GbEnt->show();
        GbVin->hide();
    }
}

void TFrmPrincipalvukqx::rbfundoClick()
{
    if (rbfundo->isChecked()) {
        GbVin->show();
        GbEnt->hide();
    }
}

void TFrmPrincipalvukqx::edfundoExit()
{
    const QString code = edfundo->text();
    if (code.trimmed().isEmpty())
        return;
    lblfundo->setText(readFundShortName(Conexao.connection(), code));
}

void TFrmPrincipalvukqx::bim_refChange()
{
    const int annualTab = PcGera->indexOf(TsAnual);
    if (bim_ref->currentIndex() == 5) {
        PcGera->setTabVisible(annualTab, true);
        return;
    }
    CkAnualTodos->setChecked(false);
    for (QCheckBox* b : annualBoxes())
        b->setChecked(false);
    PcGera->setTabVisible(annualTab, false);
    PcGera->setCurrentIndex(0);
}

void TFrmPrincipalvukqx::setTabBoxes(AnnexTab tab, bool state)
{
    for (const AnnexEntry& e : annexesOnTab(tab))
        if (QCheckBox* b = annexBox(e.box))
            b->setChecked(state && !e.hidden);
}

void TFrmPrincipalvukqx::CkBimTodosClick()
{
    // A hidden box (Anexo 42, withdrawn in 2016) is never ticked.
    setTabBoxes(AnnexTab::Bimonthly, CkBimTodos->isChecked());
}

void TFrmPrincipalvukqx::CkAutTodosClick()
{
    setTabBoxes(AnnexTab::Export, CkAutTodos->isChecked());
}

void TFrmPrincipalvukqx::CkAnualTodosClick()
{
    for (QCheckBox* b : annualBoxes())
        b->setChecked(CkAnualTodos->isChecked());
}

void TFrmPrincipalvukqx::BtnObraClick()
{
    PopupMenu1->popup(BtnObra->mapToGlobal(BtnObra->rect().bottomLeft()));
}

bool TFrmPrincipalvukqx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edfundo && event->type() == QEvent::FocusOut) {
        guarded([this] { edfundoExit(); });
    } else if ((watched == bim_ref || watched == edtLocal) && event->type() == QEvent::KeyPress) {
        if (MoveFocusByKey(watched, event))
            return true;
    } else if (watched == PnGerar && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        PnFundo->setVisible(PnGerar->isHidden());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Forms opened by the navigation bar and the works menu ------------------------------

void TFrmPrincipalvukqx::openForm(const QString& name)
{
    FormRegistry::instance().showModal(name, this);
}

void TFrmPrincipalvukqx::SpeedButton4Click() { openForm(QStringLiteral("TFrmGeraXML")); }
void TFrmPrincipalvukqx::btnrecClick() { openForm(QStringLiteral("Tfrmreceitavuk")); }
void TFrmPrincipalvukqx::BtnDeducaoClick() { openForm(QStringLiteral("TFrmDeducao")); }
void TFrmPrincipalvukqx::BtnImportaClick() { openForm(QStringLiteral("TFrmImpKaru")); }
void TFrmPrincipalvukqx::SbUnidClick() { openForm(QStringLiteral("TFrmUnidadeOrcam")); }
void TFrmPrincipalvukqx::SpeedButton2Click() { openForm(QStringLiteral("TFrmFundos")); }
void TFrmPrincipalvukqx::btnentClick() { openForm(QStringLiteral("TFrmEntidade")); }
void TFrmPrincipalvukqx::btncatecClick() { openForm(QStringLiteral("TFrmTipoCatec")); }
void TFrmPrincipalvukqx::SpeedButton3Click() { openForm(QStringLiteral("Tfrmfonte")); }
void TFrmPrincipalvukqx::SpeedButton5Click() { openForm(QStringLiteral("TFrmAnexos012_2016")); }
void TFrmPrincipalvukqx::N01CadastrodaObra1Click() { openForm(QStringLiteral("TFrmCadObra")); }
void TFrmPrincipalvukqx::N02ContratodeObras1Click() { openForm(QStringLiteral("TFrmContratoObra")); }
void TFrmPrincipalvukqx::N03AcompanhamentodasObras1Click() { openForm(QStringLiteral("TFrmAcompObra")); }
void TFrmPrincipalvukqx::N04AditivosdaObra1Click() { openForm(QStringLiteral("TFrmAditObra")); }

} // namespace qolt::app

#include "app/ShellWiring.h"

#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/FormRegistry.h"
#include "app/GenerationRunWiring.h"
#include "app/MainWindow.h"
#include "app/StartupUpdates.h"
#include "app/UAguardeVista.h"
#include "app/data/DataModule.h"
#include "app/errors/ReconcileAnalysis.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "platform/sql/Transaction.h"
#include "registers/Entidade.h"
#include "registers/UDeducao.h"
#include "registers/RegisterServices.h"
#include "registers/UFundos.h"
#include "registers/UImpKaru.h"
#include "registers/UUnidadeOrcam.h"
#include "registers/WorksRegister.h"
#include "registers/ufonte.h"
#include "registers/Utipocatec.h"
#include "registers/ureceitavuk.h"
#include "xml_export/forms/UGeraXML.h"

#include <stdexcept>

namespace qolt::app {

namespace {

// The session of the main window that owns a form: the forms take their
// connection and exercise from it.
AppSession& sessionOf(QWidget* owner)
{
    auto* window = qobject_cast<TFrmPrincipalvukqx*>(owner);
    if (!window)
        throw std::invalid_argument("the form must be owned by the main window");
    return window->session();
}

// The factory of a register made on the exercise's connection of its owner's session.
template <class Register>
FormRegistry::Factory onSessionConnection()
{
    return [](QWidget* owner) -> QDialog* { return new Register(sessionOf(owner).Conexao.connection(), owner); };
}

} // namespace

void registerApplicationForms(FormRegistry& r)
{
    // XML generator window.
    r.registerPlaceholder(QStringLiteral("TFrmGeraXML"), QStringLiteral("Gerador XML"));
    r.registerForm(QStringLiteral("TFrmGeraXML"), [](QWidget* owner) -> QDialog* {
        return new xmlexport::TFrmGeraXML(sessionOf(owner).backend(), owner);
    });
    // Registers.
    r.registerPlaceholder(QStringLiteral("Tfrmreceitavuk"), QString::fromUtf8("Classificação da Receita"));
    r.registerForm(QStringLiteral("Tfrmreceitavuk"), onSessionConnection<registers::Tfrmreceitavuk>());
    r.registerPlaceholder(QStringLiteral("TFrmDeducao"), QString::fromUtf8("Receitas de Dedução"));
    r.registerForm(QStringLiteral("TFrmDeducao"), onSessionConnection<registers::TFrmDeducao>());
    r.registerPlaceholder(QStringLiteral("TFrmImpKaru"), QString::fromUtf8("Exportação KARU"));
    r.registerForm(QStringLiteral("TFrmImpKaru"), [](QWidget* owner) -> QDialog* {
        return new registers::TFrmImpKaru(sessionOf(owner).Conexao.connection(),
                                          RetornaPastaIni(QStringLiteral("QOLT.INI")), owner);
    });
    r.registerPlaceholder(QStringLiteral("TFrmUnidadeOrcam"), QString::fromUtf8("Unidades Orçamentárias"));
    r.registerForm(QStringLiteral("TFrmUnidadeOrcam"), onSessionConnection<registers::TFrmUnidadeOrcam>());
    r.registerPlaceholder(QStringLiteral("TFrmFundos"), QStringLiteral("Fundos"));
    r.registerForm(QStringLiteral("TFrmFundos"), onSessionConnection<registers::TFrmFundos>());
    r.registerPlaceholder(QStringLiteral("TFrmEntidade"), QStringLiteral("Entidades"));
    r.registerForm(QStringLiteral("TFrmEntidade"), onSessionConnection<registers::TFrmEntidade>());
    r.registerPlaceholder(QStringLiteral("TFrmTipoCatec"), QString::fromUtf8("Classificação da Despesa"));
    r.registerForm(QStringLiteral("TFrmTipoCatec"), onSessionConnection<registers::TFrmTipoCatec>());
    r.registerPlaceholder(QStringLiteral("Tfrmfonte"), QStringLiteral("Fonte de Recurso"));
    r.registerForm(QStringLiteral("Tfrmfonte"), onSessionConnection<registers::Tfrmfonte>());
    // Public works.
    r.registerPlaceholder(QStringLiteral("TFrmCadObra"), QStringLiteral("Cadastro da Obra"));
    r.registerPlaceholder(QStringLiteral("TFrmContratoObra"), QStringLiteral("Contrato de Obras"));
    r.registerPlaceholder(QStringLiteral("TFrmAcompObra"), QStringLiteral("Acompanhamento das Obras"));
    r.registerPlaceholder(QStringLiteral("TFrmAditObra"), QStringLiteral("Aditivos da Obra"));
    for (const char* form : {"TFrmCadObra", "TFrmContratoObra", "TFrmAcompObra", "TFrmAditObra"})
        r.registerForm(QString::fromLatin1(form), [name = QString::fromLatin1(form)](QWidget* owner) -> QDialog* {
            return new registers::WorksRegister(sessionOf(owner).Conexao.connection(),
                                                registers::worksRegisterSpec(name), owner);
        });
    // Demonstratives of Resolution 012/2016.
    r.registerPlaceholder(QStringLiteral("TFrmAnexos012_2016"), QString::fromUtf8("Resolução 012/2016"));
    r.registerForm(QStringLiteral("TFrmAnexos012_2016"), [](QWidget* owner) -> QDialog* {
        // The demonstratives read the session's folders and datapacket store;
        // "Confirmar" of Quadros 08 and 09 stores its blocks in one transaction.
        AppSession* session = &sessionOf(owner);
        auto* w = new demonstratives::TFrmAnexos012_2016(session->backend(), owner);
        demonstratives::DemonstrativeServices services;
        services.RetornaCaminho = [](const QString& code) { return RetornaCaminho(code); };
        services.XML_DB_EXISTE = [session](const QString& arquivo) { return session->store().XML_DB_EXISTE(arquivo); };
        services.LOAD_XML_DB = [session](ClientDataSet& cds, const QString& arquivo) {
            session->store().LOAD_XML_DB(cds, arquivo);
        };
        services.SAVE_XML_DB = [session](ClientDataSet& cds, const QString& arquivo) {
            session->store().SAVE_XML_DB(cds, arquivo);
        };
        services.SAVE_XML_DB_VAZIO = [session](ClientDataSet& cds, const QString& arquivo) {
            session->store().SAVE_XML_DB_VAZIO(cds, arquivo);
        };
        services.XML_DB_DELETE = [session](const QString& arquivo) { return session->store().XML_DB_DELETE(arquivo); };
        services.emUmaTransacao = [session](const std::function<void()>& work) {
            sql::Transaction tr(session->Conexao.connection());
            work();
            tr.commit();
        };
        services.janelaDeEspera = [w]() -> std::unique_ptr<WaitWindow> {
            return std::make_unique<AguardeVistaWaitWindow>(w);
        };
        w->setServices(std::move(services));
        return w;
    });
}

void wireMainWindow(TFrmPrincipalvukqx& window)
{
    AppSession& session = window.session();
    window.onGerar = [&window] { runGeneration(window); };

    // Start-up data updates: an error of either reaches the error handler and
    // start-up goes on.
    const auto toHandler = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reportError(e);
        }
    };
    window.onAtualizaFontes2016 = [&window, &session, toHandler] {
        runStartupStep(
            [&window, &session] {
                const CadCliStartupRow& row = session.cadcliStartupRow();
                StartupUpdates::AtualizaFontes2016(session.Conexao.connection(), row.mexer.toString(),
                                                   row.est.toString(), DialogService::instance(), &window);
            },
            toHandler);
    };
    window.onMigraChaveNota = [&session, toHandler] {
        runStartupStep([&session] { StartupUpdates::MigraChaveNota(session.Conexao.connection()); }, toHandler);
    };

    // What the registers take from the shell.
    auto& services = registers::RegisterServices::current();
    // Registers opened through the form registry are handed the session's
    // connection; this serves those still made through RegisterServices.
    services.conexao = [&session]() -> fb::Connection& { return session.Conexao.connection(); };
    services.tablesFolder = [] { return RetornaCaminho(QStringLiteral("TD")); };
    services.configFolder = [] { return RetornaPastaIni(QStringLiteral("QOLT.INI")); };
    services.reportException = [](const std::exception& e) { reportError(e); };
    services.trataErroBanco = [](const QString& message) { TrataErroBanco(message); };
}

void createDataModule(TFrmPrincipalvukqx& window)
{
    AppSession& session = window.session();
    qolt::createDataModule(session.Conexao.connection(), session.ConexaoAnt.connection(),
                           [&session] { session.Conexao.open(); }, &session.store(), window.sharedSession());
}

} // namespace qolt::app

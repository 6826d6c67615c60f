#include "app/ShellWiring.h"

#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/FormRegistry.h"
#include "app/GenerationRunWiring.h"
#include "app/MainWindow.h"
#include "app/StartupUpdates.h"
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
#include "registers/ufonte.h"
#include "registers/Utipocatec.h"
#include "registers/ureceitavuk.h"
#include "xml_export/forms/UGeraXML.h"

#include <stdexcept>

namespace qolt::app {

namespace {

// The main window that owns a form (the forms read its connection).
TFrmPrincipalvukqx& mainWindowOf(QWidget* owner)
{
    auto* window = qobject_cast<TFrmPrincipalvukqx*>(owner);
    if (!window)
        throw std::invalid_argument("the form must be owned by the main window");
    return *window;
}

} // namespace

void registerApplicationForms(FormRegistry& r)
{
    // XML generator window.
    r.registerPlaceholder(QStringLiteral("TFrmGeraXML"), QStringLiteral("Gerador XML"));
    r.registerForm(QStringLiteral("TFrmGeraXML"), [](QWidget* owner) -> QDialog* {
        return new xmlexport::TFrmGeraXML(mainWindowOf(owner).Conexao.backend(), owner);
    });
    // Registers.
    r.registerPlaceholder(QStringLiteral("Tfrmreceitavuk"), QString::fromUtf8("Classificação da Receita"));
    r.registerForm(QStringLiteral("Tfrmreceitavuk"), &registers::Tfrmreceitavuk::create);
    r.registerPlaceholder(QStringLiteral("TFrmDeducao"), QString::fromUtf8("Receitas de Dedução"));
    r.registerForm(QStringLiteral("TFrmDeducao"), &registers::TFrmDeducao::create);
    r.registerPlaceholder(QStringLiteral("TFrmImpKaru"), QString::fromUtf8("Exportação KARU"));
    r.registerForm(QStringLiteral("TFrmImpKaru"), &registers::TFrmImpKaru::create);
    r.registerPlaceholder(QStringLiteral("TFrmUnidadeOrcam"), QString::fromUtf8("Unidades Orçamentárias"));
    r.registerForm(QStringLiteral("TFrmUnidadeOrcam"), &registers::TFrmUnidadeOrcam::create);
    r.registerPlaceholder(QStringLiteral("TFrmFundos"), QStringLiteral("Fundos"));
    r.registerForm(QStringLiteral("TFrmFundos"), &registers::TFrmFundos::create);
    r.registerPlaceholder(QStringLiteral("TFrmEntidade"), QStringLiteral("Entidades"));
    r.registerForm(QStringLiteral("TFrmEntidade"), &registers::TFrmEntidade::create);
    r.registerPlaceholder(QStringLiteral("TFrmTipoCatec"), QString::fromUtf8("Classificação da Despesa"));
    r.registerForm(QStringLiteral("TFrmTipoCatec"), &registers::TFrmTipoCatec::create);
    r.registerPlaceholder(QStringLiteral("Tfrmfonte"), QStringLiteral("Fonte de Recurso"));
    r.registerForm(QStringLiteral("Tfrmfonte"), &registers::Tfrmfonte::create);
    // Public works.
    r.registerPlaceholder(QStringLiteral("TFrmCadObra"), QStringLiteral("Cadastro da Obra"));
    r.registerPlaceholder(QStringLiteral("TFrmContratoObra"), QStringLiteral("Contrato de Obras"));
    r.registerPlaceholder(QStringLiteral("TFrmAcompObra"), QStringLiteral("Acompanhamento das Obras"));
    r.registerPlaceholder(QStringLiteral("TFrmAditObra"), QStringLiteral("Aditivos da Obra"));
    // Demonstratives of Resolution 012/2016.
    r.registerPlaceholder(QStringLiteral("TFrmAnexos012_2016"), QString::fromUtf8("Resolução 012/2016"));
    r.registerForm(QStringLiteral("TFrmAnexos012_2016"), [](QWidget* owner) -> QDialog* {
        auto* w = new demonstratives::TFrmAnexos012_2016(FrmPrincipalvukqx->Conexao.backend(), owner);
        demonstratives::DemonstrativeServices services;
        services.RetornaCaminho = [](const QString& code) { return RetornaCaminho(code); };
        services.XML_DB_EXISTE = [](const QString& arquivo) { return FrmPrincipalvukqx->XML_DB_EXISTE(arquivo); };
        services.LOAD_XML_DB = [](ClientDataSet& cds, const QString& arquivo) {
            FrmPrincipalvukqx->LOAD_XML_DB(cds, arquivo);
        };
        if (DM) {
            services.SAVE_XML_DB = [](ClientDataSet& cds, const QString& arquivo) { DM->store().SAVE_XML_DB(cds, arquivo); };
            services.SAVE_XML_DB_VAZIO = [](ClientDataSet& cds, const QString& arquivo) {
                DM->store().SAVE_XML_DB_VAZIO(cds, arquivo);
            };
            services.XML_DB_DELETE = [](const QString& arquivo) { return DM->store().XML_DB_DELETE(arquivo); };
        }
        services.emUmaTransacao = [](const std::function<void()>& work) {
            sql::Transaction tr(FrmPrincipalvukqx->Conexao.connection());
            work();
            tr.commit();
        };
        w->setServices(std::move(services));
        return w;
    });
}

void wireMainWindow(TFrmPrincipalvukqx& window)
{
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
    window.onAtualizaFontes2016 = [&window, toHandler] {
        runStartupStep(
            [&window] {
                const CadCliStartupRow& row = window.cadcliStartupRow();
                StartupUpdates::AtualizaFontes2016(window.Conexao.connection(), row.mexer.toString(),
                                                   row.est.toString(), DialogService::instance(), &window);
            },
            toHandler);
    };
    window.onMigraChaveNota = [&window, toHandler] {
        runStartupStep([&window] { StartupUpdates::MigraChaveNota(window.Conexao.connection()); }, toHandler);
    };

    // What the registers take from the shell.
    auto& services = registers::RegisterServices::current();
    services.conexao = [&window]() -> fb::Connection& { return window.Conexao.connection(); };
    services.tablesFolder = [] { return RetornaCaminho(QStringLiteral("TD")); };
    services.configFolder = [] { return RetornaPastaIni(QStringLiteral("QOLT.INI")); };
    services.reportException = [](const std::exception& e) { reportError(e); };
    services.trataErroBanco = [](const QString& message) { TrataErroBanco(message); };
}

void createDataModule(TFrmPrincipalvukqx& window)
{
    qolt::createDataModule(window.Conexao.connection(), window.ConexaoAnt.connection(),
                           [&window] { window.Conexao.open(); });
}

} // namespace qolt::app

#include "app/ShellWiring.h"

#include "app/FormRegistry.h"
#include "app/GenerationRunWiring.h"
#include "app/MainWindow.h"

namespace qolt::app {

void registerApplicationForms(FormRegistry& r)
{
    // XML generator window.
    r.registerPlaceholder(QStringLiteral("TFrmGeraXML"), QStringLiteral("Gerador XML"));
    // Registers.
    r.registerPlaceholder(QStringLiteral("Tfrmreceitavuk"), QString::fromUtf8("Classificação da Receita"));
    r.registerPlaceholder(QStringLiteral("TFrmDeducao"), QString::fromUtf8("Receitas de Dedução"));
    r.registerPlaceholder(QStringLiteral("TFrmImpKaru"), QString::fromUtf8("Exportação KARU"));
    r.registerPlaceholder(QStringLiteral("TFrmUnidadeOrcam"), QString::fromUtf8("Unidades Orçamentárias"));
    r.registerPlaceholder(QStringLiteral("TFrmFundos"), QStringLiteral("Fundos"));
    r.registerPlaceholder(QStringLiteral("TFrmEntidade"), QStringLiteral("Entidades"));
    r.registerPlaceholder(QStringLiteral("TFrmTipoCatec"), QString::fromUtf8("Classificação da Despesa"));
    r.registerPlaceholder(QStringLiteral("Tfrmfonte"), QStringLiteral("Fonte de Recurso"));
    // Public works.
    r.registerPlaceholder(QStringLiteral("TFrmCadObra"), QStringLiteral("Cadastro da Obra"));
    r.registerPlaceholder(QStringLiteral("TFrmContratoObra"), QStringLiteral("Contrato de Obras"));
    r.registerPlaceholder(QStringLiteral("TFrmAcompObra"), QStringLiteral("Acompanhamento das Obras"));
    r.registerPlaceholder(QStringLiteral("TFrmAditObra"), QStringLiteral("Aditivos da Obra"));
    // Demonstratives of Resolution 012/2016.
    r.registerPlaceholder(QStringLiteral("TFrmAnexos012_2016"), QString::fromUtf8("Resolução 012/2016"));
}

void wireMainWindow(TFrmPrincipalvukqx& window)
{
    window.onGerar = [&window] { runGeneration(window); };
    // Start-up data updates:                 window.onAtualizaFontes2016 = ...;
    //                                        window.onMigraChaveNota = ...;
    (void)window;
}

void createDataModule(TFrmPrincipalvukqx& window)
{
    window.Conexao.open();
}

} // namespace qolt::app

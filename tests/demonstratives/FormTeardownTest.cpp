// Every kind of form destroyed while it is shown, with the focus in each of
// its edits and a text typed there, as a logout or the program's end destroys
// it: nothing reaches the edit or a handler of the form once the form goes
// (its members are freed by then), and with freed memory filled the program
// does not crash. The registers and the Quadros are put into edit state
// first, where their edits take text.
#include "DemonstrativesTestSupport.h"
#include "support/TeardownWatch.h"

#include "app/FormRegistry.h"
#include "demonstratives/QuadroContribuicoes.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/FrmModelo23.h"
#include "demonstratives/forms/FrmQuadro7.h"
#include "demonstratives/forms/FrmQuadroContribuicoes.h"
#include "demonstratives/forms/TFrmPesquisa.h"
#include "platform/dialogs/DialogService.h"
#include "registers/Entidade.h"
#include "registers/PesVUK.h"
#include "registers/PesXMLEnt.h"
#include "registers/RegisterServices.h"
#include "registers/UDeducao.h"
#include "registers/UFundos.h"
#include "registers/UImpKaru.h"
#include "registers/UUnidadeOrcam.h"
#include "registers/Utipocatec.h"
#include "registers/WorksRegister.h"
#include "registers/ufonte.h"
#include "registers/ureceitavuk.h"
#include "xml_export/forms/UGeraXML.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qolt;
using namespace qolt::demonstratives;
using namespace qolt::registers;

namespace {

class FormTeardown : public demonstratives_test::DemoDatabase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        RegisterServices::reset();
        RegisterServices& s = RegisterServices::current();
        s.conexao = []() -> fb::Connection& { return s_db->connection(); };
        s.tablesFolder = [this] { return folder.path() + QStringLiteral("/"); };
        s.configFolder = [this] { return folder.path() + QStringLiteral("/"); };
        fixtures::DemoExercise::writeRevenueCodeList(folder.path() + QStringLiteral("/"));
    }
    void TearDown() override
    {
        dados.reset();
        RegisterServices::reset();
    }

    DemonstrativeServices services() const { return demonstratives_test::dataFolderServices(folder.path()); }

    // The Quadros' data, made before their window and kept after it, as the
    // demonstratives window does.
    QWidget* quadro(const QuadroContribuicoesSpec& spec)
    {
        dados = std::make_unique<QuadroContribuicoes>(db(), spec, services());
        return new TFrmQuadroContribuicoes(*dados);
    }

    QTemporaryDir folder;
    ScriptedDialogService dialogs;
    std::unique_ptr<QuadroContribuicoes> dados;
};

// Presses the form's "Alterar", when it has one, as a user does before typing.
void pressAlterar(QWidget& form)
{
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Alterar")) {
            b->click();
            return;
        }
}

} // namespace

TEST_F(FormTeardown, EveryFormGoesWhileShownWithTheFocusInAnyOfItsEdits)
{
    fb::Connection& conn = s_db->connection();
    const struct {
        const char* form;
        std::function<QWidget*()> make;
        int places;   // at least this many edits and tables to type in
    } forms[] = {
        {"Quadro 08", [&] { return quadro(QuadroContribuicoesSpec::quadro08()); }, 28},
        {"Quadro 09", [&] { return quadro(QuadroContribuicoesSpec::quadro09()); }, 18},
        {"Quadro 07", [&] { return new TFrmQuadro7(db(), services()); }, 1},
        {"Modelo 23", [&] { return new TFrmModelo23(db()); }, 1},
        {"Pesquisa",
         [&] {
             auto* w = new TFrmPesquisa(db());
             TFrmQuadro7::configurarPesquisa(*w);
             return w;
         },
         3},
        {"Resolução 012/2016",
         [&] {
             auto* w = new TFrmAnexos012_2016(db());
             w->setServices(services());
             return w;
         },
         0},
        {"Gerador XML", [&] { return new xmlexport::TFrmGeraXML(db()); }, 0},
        {"Entidades", [&] { return new TFrmEntidade(conn); }, 1},
        {"Receitas de Dedução", [&] { return new TFrmDeducao(conn); }, 1},
        {"Unidades Orçamentárias", [&] { return new TFrmUnidadeOrcam(conn); }, 2},
        {"Fundos", [&] { return new TFrmFundos(conn); }, 1},
        {"Classificação da Receita", [&] { return new Tfrmreceitavuk(conn); }, 5},
        {"Classificação da Despesa", [&] { return new TFrmTipoCatec(conn); }, 3},
        {"Fonte de Recurso", [&] { return new Tfrmfonte(conn); }, 2},
        {"Cadastro da Obra", [&] { return new WorksRegister(conn, worksRegisterSpec(QStringLiteral("TFrmCadObra"))); }, 16},
        {"Contrato de Obras",
         [&] { return new WorksRegister(conn, worksRegisterSpec(QStringLiteral("TFrmContratoObra"))); }, 18},
        {"Acompanhamento das Obras",
         [&] { return new WorksRegister(conn, worksRegisterSpec(QStringLiteral("TFrmAcompObra"))); }, 4},
        {"Aditivos da Obra", [&] { return new WorksRegister(conn, worksRegisterSpec(QStringLiteral("TFrmAditObra"))); }, 9},
        {"Exportação KARU", [&] { return new TFrmImpKaru(conn, folder.path() + QStringLiteral("/")); }, 1},
        {"Pesquisa de receitas", [&] { return new TFrmPesVUK; }, 1},
        {"Pesquisa de órgãos", [&] { return new TFrmPesXmlEnt; }, 1},
        {"Formulário a construir",
         [&] {
             app::FormRegistry registry;
             registry.registerPlaceholder(QStringLiteral("TFrmNovo"), QStringLiteral("Novo"));
             return registry.create(QStringLiteral("TFrmNovo"), nullptr);
         },
         0},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const QList<test::PlaceOutcome> outcomes =
            test::destroyAtEveryPlace(f.make, pressAlterar, QStringLiteral("10062016"));
        QStringList places;
        for (const test::PlaceOutcome& o : outcomes)
            places << o.place;
        EXPECT_GE(outcomes.size(), std::max(f.places, 1)) << places.join(QStringLiteral(", ")).toStdString();
        for (const test::PlaceOutcome& o : outcomes)
            EXPECT_TRUE(o.reached.isEmpty()) << o.place.toStdString() << ": "
                                             << o.reached.join(QStringLiteral(", ")).toStdString();
    }
}

#include "DemonstrativesTestSupport.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/FrmModelo23.h"
#include "demonstratives/forms/FrmQuadro7.h"
#include "demonstratives/forms/FrmQuadroContribuicoes.h"
#include "demonstratives/Quadro06Report.h"
#include "fixtures/DemoExercise.h"
#include "platform/dialogs/DialogService.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;

// Every row of the demonstratives window that prints does so on the demo
// exercise, with rows of its own.
TEST(DemoExerciseDemonstratives, EveryRowPrintsRows)
{
    demonstratives_test::DemoInstallation demo;
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;

    TFrmAnexos012_2016 window(*demo.backend);
    window.setServices(demonstratives_test::dataFolderServices(demo.dataFolder()));
    TFrmAnexos012_2016::setModalRunner([](QDialog& form) {
        form.show();
        if (auto* q = qobject_cast<TFrmQuadro7*>(&form))
            q->btnImprimir->click();
        else if (auto* m = qobject_cast<TFrmModelo23*>(&form))
            m->btnok->click();
        else if (auto* c = qobject_cast<TFrmQuadroContribuicoes*>(&form))
            c->BtnImp->click();
        return int(QDialog::Accepted);
    });

    // A text each report shows only when it holds the demo's rows.
    const QList<QPair<int, const char*>> rows = {
        {1, "CONSTRUTORA VALE DO RIO LTDA"},
        {2, "12345-6"},
        {3, "CONSIGNAÇÕES - INSS"},
        {4, "ESPECIAL"},
        {6, "(-) Inativos e Pensionistas"},
        {7, "49.500,00"},    // January's 11 % of the demo's payroll
        {8, "36.000,00"},    // and its 8 %
        {10, "Recursos Ordinários"},
        {11, "2003 - ATENÇÃO BÁSICA À SAÚDE"},
        {12, "Superávit Financeiro"},
        {13, "CONSTRUTORA VALE DO RIO LTDA"},
    };
    for (const auto& [row, text] : rows) {
        const int before = reports.count();
        window.executarLinha(row);
        ASSERT_EQ(reports.count(), before + 1) << row;
        EXPECT_TRUE(reports.last().allTexts().contains(QString::fromUtf8(text))) << row;
    }
    // The demo's RREO Anexo 08 is of the 3rd bimester (the court export's): Quadro 06
    // says so, as the export does, and prints nothing.
    dialogs.clear();
    const int before = reports.count();
    window.executarLinha(5);
    EXPECT_EQ(reports.count(), before);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].request.text, Quadro06Report::mensagemPacote() + QStringLiteral("!!!"));
    TFrmAnexos012_2016::setModalRunner({});
}

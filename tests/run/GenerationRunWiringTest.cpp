// The "Gerar Arquivos" button of the main window over a demo installation.
#include "app/GeneratedFilesList.h"
#include "app/GenerationRunWiring.h"
#include "platform/dialogs/DialogService.h"
#include "support/WiredDemoProgram.h"

#include <QApplication>
#include <QDir>

using namespace qolt;
using namespace qolt::app;

namespace {

// Fixture over the wired demo program that adds an output folder under its temporary directory and
// a scripted dialog service whose shown texts the tests read back.
class GerarClickTest : public WiredDemoProgram {
protected:
    void SetUp() override
    {
        WiredDemoProgram::SetUp();
        // An ASSERT failing in the base SetUp ends it early, and returning here keeps the folder
        // from being made on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The trailing slash is needed because the second test joins file names straight onto this
        // path.
        out = tmp.path() + QStringLiteral("/saida/");
        QDir().mkpath(out);
    }

    QString out;
    ScriptedDialogService dialogs;
};

TEST_F(GerarClickTest, ChoicesComeFromTheNamedWidgets)
{
    TFrmPrincipalvukqx& w = *window;
    w.rbfundo->setChecked(true);
    w.edfundo->setText(QStringLiteral("001"));
    w.cbent->addItem(QStringLiteral("0002 - CAMARA"));
    w.cbent->setCurrentIndex(w.cbent->count() - 1);
    // Index 2 is the third bimester: it becomes bimesterIndex 2 here, and bim "03" and the file
    // suffix 201603 in the next test.
    w.bim_ref->setCurrentIndex(2);
    w.RBRegeracao->setChecked(true);
    w.edtLocal->setText(out);
    w.rblicbbaa->setChecked(true);
    w.Imp5->setChecked(true);
    const RunChoices c = choicesFrom(w);
    EXPECT_EQ(c.filterKind, RunFilter::Kind::Fund);
    EXPECT_EQ(c.fundCode, QStringLiteral("001"));
    EXPECT_EQ(c.entityItem, QStringLiteral("0002 - CAMARA"));
    EXPECT_EQ(c.bimesterIndex, 2);
    EXPECT_FALSE(c.original);
    EXPECT_EQ(c.outputFolder, out);
    // choicesFrom's order for ticked boxes is not asserted, so the list is sorted before
    // comparing.
    QStringList ticked = c.ticked;
    ticked.sort();
    EXPECT_EQ(ticked, (QStringList{"Imp5", "rblicbbaa"}));
}

TEST_F(GerarClickTest, TheButtonWritesTheAnnexAndLeavesThePanelUnlocked)
{
    TFrmPrincipalvukqx& w = *window;
    // With a single entity item, the entity "0001 - PREFEITURA" gives empresa "1".
    w.cbent->clear();
    w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
    w.bim_ref->setCurrentIndex(2);
    w.edtLocal->setText(out);
    w.rblicbbaa->setChecked(true);
    w.gerar->click();
    // The run reports an error (error2 is 1) yet still writes the annex file.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivos Gerados com Erro!")});
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("A13_201603.TXT")));
    ASSERT_EQ(w.ListaArquivos->model()->rows().size(), 1);
    EXPECT_EQ(w.p2->maximum(), 1);
    EXPECT_EQ(w.p2->value(), 1);
    EXPECT_EQ(w.p1->value(), w.p1->maximum());
    EXPECT_EQ(w.bim, QStringLiteral("03"));
    EXPECT_EQ(w.empresa, QStringLiteral("1"));
    EXPECT_EQ(w.error2, 1);
    EXPECT_EQ(desenvolvedora, QStringLiteral("DUNMARCH SOCIEDADE CIVIL LTDA - SOFTWARE"));
    // After the run the button, the entity box and the cursor are all restored.
    EXPECT_TRUE(w.gerar->isEnabled());
    EXPECT_TRUE(w.cbent->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A failed check: its message, nothing locked.
    dialogs.clear();
    // An empty output path fails the check with its message, and the button stays enabled.
    w.edtLocal->clear();
    w.gerar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Caminho onde os Arquivos serão gerados Obrigatório!")});
    EXPECT_TRUE(w.gerar->isEnabled());
}

} // namespace

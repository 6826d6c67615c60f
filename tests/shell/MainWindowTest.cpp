// The main window's panel and navigation, without a database.
#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/EntityList.h"
#include "app/FormRegistry.h"
#include "app/GeneratedFilesList.h"
#include "app/GenerationRunWiring.h"
#include "app/MainWindow.h"
#include "app/ShellWiring.h"
#include "app/UAguardeVista.h"
#include "app/controls/EHintBal.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "platform/dialogs/DialogService.h"
#include "platform/system/BuildInfo.h"
#include "ShellTestUtil.h"
#include "support/WindowFocus.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::app;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        setProgramFolderOverride(tmp.path());
        setProgramFileOverride(tmp.path() + "/vukqx");  // does not exist
        resetTermination();
        window = std::make_unique<TFrmPrincipalvukqx>();
    }
    void TearDown() override
    {
        window.reset();
        setProgramFolderOverride({});
        setProgramFileOverride({});
        resetTermination();
    }

    bool annualTabVisible() const { return window->PcGera->isTabVisible(window->PcGera->indexOf(window->TsAnual)); }

    QTemporaryDir tmp;
    ScriptedDialogService dialogs;
    std::unique_ptr<TFrmPrincipalvukqx> window;
};

} // namespace

TEST_F(MainWindowTest, StartsAsDesigned)
{
    TFrmPrincipalvukqx& w = *window;
    EXPECT_EQ(FrmPrincipalvukqx, &w);
    EXPECT_TRUE(w.PnGerar->isHidden());
    EXPECT_FALSE(annualTabVisible());
    EXPECT_TRUE(w.RbEnt->isChecked());
    EXPECT_TRUE(w.GbVin->isHidden());
    EXPECT_EQ(w.bim_ref->count(), 6);
    EXPECT_EQ(w.bim_ref->itemText(0), QString::fromUtf8("1º BIMESTRE"));
    EXPECT_EQ(w.bim_ref->currentIndex(), 0);
    EXPECT_TRUE(w.RBOriginal->isChecked());
    EXPECT_TRUE(w.SbUnid->isHidden());
    EXPECT_TRUE(w.annexBox("RBAnx42")->isHidden());
    EXPECT_EQ(w.edfundo->maxLength(), 3);
    EXPECT_TRUE(w.edtLocal->isReadOnly());
    EXPECT_EQ(w.vr->text(), QString::fromUtf8("Versão: ") + buildVersion());
    // No program file of that name: the designed caption stays.
    EXPECT_EQ(w.windowTitle(), "QOLT 8.0 - MODULO VUK - QX");

    // Every component the other modules look up by name is there.
    for (const char* name : {"PnGerar", "cbent", "edfundo", "lblfundo", "bim_ref", "RBOriginal",
                             "RBRegeracao", "edtLocal", "pesp", "PcGera", "TsBim", "TsAnual", "lstArqs", "p1", "p2",
                             "gerar", "fechar", "RbEnt", "rbfundo", "GbEnt", "GbVin", "PopupMenu1", "SpeedButton1",
                             "vr", "Exerc", "IMPFontes", "CkAutTodos", "CkBimTodos", "CkAnualTodos"}) {
        EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;
    }
}

TEST_F(MainWindowTest, CaptionTellsWhenTheProgramFileWasUpdated)
{
    QFile f(tmp.path() + "/vukqx");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QDateTime stamp(QDate(2016, 3, 7), QTime(9, 5, 1));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    TFrmPrincipalvukqx w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("QOLT 8.0 - MODULO VUK - QX - Atualizado dia 07/03/2016 09:05:01 - Versão: ")
                                   + buildVersion());
}

TEST_F(MainWindowTest, SixthBimesterShowsTheAnnualTabOthersClearIt)
{
    TFrmPrincipalvukqx& w = *window;
    // Ticked while hidden: any bimester other than the sixth clears them.
    for (QCheckBox* b : w.annualBoxes())
        b->setChecked(true);
    w.CkAnualTodos->setChecked(true);
    w.bim_ref->setCurrentIndex(2);
    EXPECT_FALSE(annualTabVisible());
    EXPECT_FALSE(w.CkAnualTodos->isChecked());
    for (QCheckBox* b : w.annualBoxes())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();

    // The sixth shows the tab and leaves its boxes as they are.
    w.annexBox("CkAnx31")->setChecked(true);
    w.bim_ref->setCurrentIndex(5);
    EXPECT_TRUE(annualTabVisible());
    EXPECT_TRUE(w.annexBox("CkAnx31")->isChecked());
    EXPECT_FALSE(w.annexBox("CkAnx29")->isChecked());

    w.PcGera->setCurrentWidget(w.TsAnual);
    w.bim_ref->setCurrentIndex(0);
    EXPECT_FALSE(annualTabVisible());
    EXPECT_FALSE(w.annexBox("CkAnx31")->isChecked());
    EXPECT_EQ(w.PcGera->currentIndex(), 0);
}

TEST_F(MainWindowTest, MarkAllBoxes)
{
    TFrmPrincipalvukqx& w = *window;
    const QList<QCheckBox*> bimonthly{w.annexBox("rbrecbbaas"), w.annexBox("rbdesbbaas"), w.annexBox("rbdpfbbaas"), w.annexBox("rblicbbaa"), w.annexBox("rbempbbaa"),
                                      w.annexBox("RBAnx21"),    w.annexBox("RbObra"),     w.annexBox("rbsupbbaa"),  w.annexBox("RBDesfor")};
    const QList<QCheckBox*> exports{w.annexBox("Imp3"), w.annexBox("Imp5"), w.annexBox("Imp6"), w.annexBox("Imp7"), w.annexBox("Imp11"), w.annexBox("Imp12"), w.annexBox("Imp15"), w.annexBox("Imp16"), w.annexBox("Imp26"), w.annexBox("IMPFontes")};

    w.CkBimTodos->click();
    for (QCheckBox* b : bimonthly)
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    // Anexo 42 was withdrawn: never left ticked, even when it was before.
    EXPECT_FALSE(w.annexBox("RBAnx42")->isChecked());
    // Radio buttons whose names begin with "RB" are not touched.
    EXPECT_TRUE(w.RbEnt->isChecked());
    EXPECT_FALSE(w.rbfundo->isChecked());
    EXPECT_TRUE(w.RBOriginal->isChecked());
    EXPECT_FALSE(w.RBRegeracao->isChecked());
    // Nor the boxes of the other groups.
    for (QCheckBox* b : exports + w.annualBoxes())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();

    w.annexBox("RBAnx42")->setChecked(true);
    w.CkBimTodos->click();
    for (QCheckBox* b : bimonthly)
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_FALSE(w.annexBox("RBAnx42")->isChecked());
    w.RBRegeracao->setChecked(true);
    w.CkBimTodos->click();
    EXPECT_TRUE(w.RBRegeracao->isChecked());
    EXPECT_FALSE(w.RBOriginal->isChecked());

    w.CkAutTodos->click();
    for (QCheckBox* b : exports)
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    w.CkAnualTodos->click();
    for (QCheckBox* b : w.annualBoxes())
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    w.CkAnualTodos->click();
    for (QCheckBox* b : w.annualBoxes())
        EXPECT_FALSE(b->isChecked());
}

TEST_F(MainWindowTest, FilterTypeShowsItsGroup)
{
    TFrmPrincipalvukqx& w = *window;
    w.rbfundo->click();
    EXPECT_FALSE(w.GbVin->isHidden());
    EXPECT_TRUE(w.GbEnt->isHidden());
    w.RbEnt->click();
    EXPECT_FALSE(w.GbEnt->isHidden());
    EXPECT_TRUE(w.GbVin->isHidden());
}

// The chosen folder is shown as picked, with the trailing separator of its own
// kind (a backslash on a local path here would name another folder).
TEST_F(MainWindowTest, OutputFolderIsShownAsPickedWithItsSeparator)
{
    TFrmPrincipalvukqx& w = *window;
    dialogs.folderNext("/home/contab/saida");
    w.pesp->click();
    EXPECT_EQ(w.edtLocal->text(), "/home/contab/saida/");
    dialogs.folderNext("");  // cancelled: unchanged
    w.pespClick();
    EXPECT_EQ(w.edtLocal->text(), "/home/contab/saida/");
    dialogs.folderNext("/home/contab/saida/");  // already ending in one
    w.pespClick();
    EXPECT_EQ(w.edtLocal->text(), "/home/contab/saida/");
}

TEST_F(MainWindowTest, PanelAndExit)
{
    TFrmPrincipalvukqx& w = *window;
    w.SmGeraTXT->click();
    EXPECT_FALSE(w.PnGerar->isHidden());
    EXPECT_TRUE(w.PnFundo->isHidden());

    // With the panel open the exit button only closes the panel.
    w.SpeedButton1->click();
    EXPECT_TRUE(w.PnGerar->isHidden());
    EXPECT_FALSE(w.PnFundo->isHidden());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Otherwise it asks, No being the default. (Showing runs the start-up
    // checks, which find no configuration here: their messages are not this test's.)
    w.show();
    dialogs.clear();
    dialogs.answerNext(No);
    w.SpeedButton1->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    const MessageRequest& q = dialogs.shown()[0].request;
    EXPECT_EQ(q.caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(q.text, QString::fromUtf8("Deseja Finalizar o Módulo VUK/QX?"));
    EXPECT_EQ(q.buttons, Yes | No);
    EXPECT_EQ(q.defaultButton, No);
    EXPECT_TRUE(w.isVisible());
    dialogs.answerNext(Yes);
    w.SpeedButton1->click();
    EXPECT_FALSE(w.isVisible());

    // "Fechar" closes the panel first, then the window.
    w.show();
    w.SmGeraTXT->click();
    w.fechar->click();
    EXPECT_TRUE(w.PnGerar->isHidden());
    EXPECT_TRUE(w.isVisible());
    w.fechar->click();
    EXPECT_FALSE(w.isVisible());
}

// The window's own components at work: the focused edit of any form turns money
// green and gets its colour back on leaving; a hint shows in a balloon, not as
// the platform's plain tool tip.
TEST_F(MainWindowTest, FocusColourAndHintBalloonServeEveryForm)
{
    TFrmPrincipalvukqx& w = *window;
    w.show(); // (the start-up checks find no configuration here: their messages are not this test's)
    w.SmGeraTXT->click();
    ASSERT_TRUE(test::activateAndWait(&w));
    const QColor green(0xC0, 0xDC, 0xC0);
    const QColor original = w.edtLocal->palette().color(QPalette::Base);
    ASSERT_NE(original, green);

    w.edtLocal->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.edtLocal->palette().color(QPalette::Base), green);

    QDialog other(&w);
    auto* edit = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(test::activateAndWait(&other));
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), green);
    EXPECT_EQ(w.edtLocal->palette().color(QPalette::Base), original);
    other.close();

    ASSERT_FALSE(w.cbent->toolTip().isEmpty());
    QToolTip::hideText();
    QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), w.cbent->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w.cbent, &hint);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(TEvHintBalloon::current(), w.EvHintBalloon1);
}

TEST_F(MainWindowTest, HooksOfOtherModules)
{
    TFrmPrincipalvukqx& w = *window;
    QStringList calls;
    w.onGerar = [&] { calls << "gerar"; };
    w.gerar->click();
    EXPECT_EQ(calls, QStringList({"gerar"}));

    // Each file the list sees closed steps the run's progress and fills the
    // file's bar, whatever records it skipped.
    w.p2->setRange(0, 3);
    w.p2->setValue(0);
    w.p1->setRange(0, 3);
    w.p1->setValue(1);
    const int row = w.ListaArquivos->fileStarted("A13_20161.TXT", "C:\\SAIDA\\");
    w.ListaArquivos->fileFinished(row, GeneratedFileResult{});
    EXPECT_EQ(w.p2->value(), 1);
    EXPECT_EQ(w.p1->value(), 3);

    // An error inside a handler is reported, not thrown through the event loop.
    w.onGerar = [] { throw std::runtime_error("falhou"); };
    w.gerar->click();
    ASSERT_EQ(dialogs.texts(), QStringList{"falhou"});
}

TEST_F(MainWindowTest, NavigationOpensEachFormModallyOwnedByTheWindow)
{
    TFrmPrincipalvukqx& w = *window;
    FormRegistry& registry = FormRegistry::instance();
    registerApplicationForms(registry);
    wireMainWindow(w);

    struct Opened {
        QString name;
        QString caption;
        QWidget* owner;
        bool liveWhileOpen;
        QPointer<QDialog> form;
    };
    QList<Opened> opened;
    QString current; // the registry name of the form the trigger should open
    int demonstrativeWaits = 0;
    registry.setModalRunner([&](QDialog* form) {
        opened.append({current, form->windowTitle(), form->parentWidget(), registry.liveForm(current) == form, form});
        // The demonstratives' prints are given the program's wait window.
        if (auto* d = dynamic_cast<demonstratives::TFrmAnexos012_2016*>(form)) {
            const auto& janelaDeEspera = d->services().janelaDeEspera;
            EXPECT_TRUE(bool(janelaDeEspera));
            if (janelaDeEspera) {
                const std::unique_ptr<WaitWindow> espera = janelaDeEspera();
                espera->show(QStringLiteral("Aguarde.... "));
                EXPECT_TRUE(frmAguardeVista && frmAguardeVista->isVisible());
                EXPECT_EQ(frmAguardeVista ? frmAguardeVista->windowTitle() : QString(), QStringLiteral("Aguarde.... "));
                espera->close();
                EXPECT_EQ(frmAguardeVista, nullptr);
                ++demonstrativeWaits;
            }
        }
        return 0;
    });

    const struct {
        QObject* trigger;
        const char* form;
    } table[] = {
        {w.SpeedButton4, "TFrmGeraXML"},
        {w.BTNREC, "Tfrmreceitavuk"},
        {w.BtnDeducao, "TFrmDeducao"},
        {w.BtnImporta, "TFrmImpKaru"},
        {w.SbUnid, "TFrmUnidadeOrcam"},
        {w.SpeedButton2, "TFrmFundos"},
        {w.BTNENT, "TFrmEntidade"},
        {w.btncatec, "TFrmTipoCatec"},
        {w.SpeedButton3, "Tfrmfonte"},
        {w.SpeedButton5, "TFrmAnexos012_2016"},
        {w.N01CadastrodaObra1, "TFrmCadObra"},
        {w.N02ContratodeObras1, "TFrmContratoObra"},
        {w.N03AcompanhamentodasObras1, "TFrmAcompObra"},
        {w.N04AditivosdaObra1, "TFrmAditObra"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.form);
        opened.clear();
        current = row.form;
        if (auto* b = qobject_cast<QToolButton*>(row.trigger))
            b->click();
        else
            qobject_cast<QAction*>(row.trigger)->trigger();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].name, row.form);
        EXPECT_FALSE(opened[0].caption.isEmpty());
        EXPECT_EQ(opened[0].owner, &w);
        EXPECT_TRUE(opened[0].liveWhileOpen);
        EXPECT_TRUE(opened[0].form.isNull()) << "freed on close";
        EXPECT_EQ(registry.liveForm(row.form), nullptr);
    }
    EXPECT_EQ(demonstrativeWaits, 1);

    // A module that lands replaces the placeholder with its own form.
    registry.registerForm("TFrmFundos", [](QWidget* owner) {
        auto* d = new QDialog(owner);
        d->setWindowTitle("Cadastro de Fundos");
        return d;
    });
    opened.clear();
    current = "TFrmFundos";
    w.SpeedButton2->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].caption, "Cadastro de Fundos");
    EXPECT_TRUE(opened[0].liveWhileOpen);

    registry.setModalRunner({});
    registerApplicationForms(registry);
    EXPECT_THROW(registry.create("TFrmNaoExiste", &w), std::invalid_argument);
}

TEST(EntityListTest, ItemsAndSelection)
{
    const QList<EntityRow> rows{{3, "CAMARA"}, {1, "PREFEITURA"}, {12345, "AUTARQUIA"}, {QVariant(QString("7")), "FUNDO"}};
    struct Case {
        QVariant cadcli;
        int selected;
    } cases[] = {{1, 2}, {3, 1}, {12345, 3}, {QString("7"), 4}, {99, 0}, {QVariant(), 0}};
    for (const Case& c : cases) {
        const EntityList list = buildEntityList(rows, c.cadcli);
        EXPECT_EQ(list.items, QStringList({"0000 - CONSOLIDADO", "0003 - CAMARA", "0001 - PREFEITURA",
                                           "12345 - AUTARQUIA", "0007 - FUNDO"}));
        EXPECT_EQ(list.selected, c.selected) << c.cadcli.toString().toStdString();
    }
    EXPECT_EQ(buildEntityList({}, 1).items, QStringList{"0000 - CONSOLIDADO"});
}

// The panel's annex boxes are the catalogue's: each on its tab with its
// caption, hint and visibility, placed column by column; the lock of a run
// takes exactly the boxes the catalogue locks.
TEST_F(MainWindowTest, AnnexBoxesComeFromTheCatalogue)
{
    TFrmPrincipalvukqx& w = *window;
    auto tabOf = [&](AnnexTab t) -> QWidget* {
        return t == AnnexTab::Bimonthly ? w.TsBim : t == AnnexTab::Annual ? w.TsAnual : static_cast<QWidget*>(w.GbExporta);
    };
    for (const AnnexEntry& e : annexCatalogue()) {
        SCOPED_TRACE(e.box.toStdString());
        QCheckBox* b = w.annexBox(e.box);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), tabOf(e.tab));
        EXPECT_EQ(b->objectName(), e.box);
        EXPECT_EQ(b->text(), e.caption);
        EXPECT_EQ(b->toolTip(), e.hint);
        EXPECT_EQ(b->isHidden(), e.hidden);
    }
    // Anexo 13 is the fourth bimonthly box (first column); Anexo 05 the second
    // export box, under the export title.
    auto cell = [](QWidget* tab, QWidget* box) {
        auto* grid = static_cast<QGridLayout*>(tab->layout());
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rs, &cs);
        return QPoint(column, row);
    };
    EXPECT_EQ(cell(w.TsBim, w.annexBox("rblicbbaa")), QPoint(0, 3));
    EXPECT_EQ(cell(w.TsBim, w.annexBox("RBDesfor")), QPoint(1, 3));
    EXPECT_EQ(cell(w.GbExporta, w.annexBox("Imp5")), QPoint(0, 2));
    EXPECT_EQ(cell(w.GbExporta, w.annexBox("IMPFontes")), QPoint(1, 5));
    EXPECT_EQ(cell(w.TsAnual, w.annexBox("CkAnx35")), QPoint(1, 1));

    MainWindowRunPanel panel(w);
    panel.lock();
    for (const AnnexEntry& e : annexCatalogue())
        EXPECT_EQ(w.annexBox(e.box)->isEnabled(), !e.locked) << e.box.toStdString();
    panel.unlock();
    for (const AnnexEntry& e : annexCatalogue())
        EXPECT_TRUE(w.annexBox(e.box)->isEnabled()) << e.box.toStdString();
}

// The entity and bimester lists drop down whole: every item in view.
TEST_F(MainWindowTest, TheEntityAndBimesterListsDropDownWhole)
{
    TFrmPrincipalvukqx& w = *window;
    w.show();
    w.SmGeraTXT->click();
    ASSERT_TRUE(test::activateAndWait(&w));
    w.cbent->clear();
    w.cbent->addItems({"0000 - CONSOLIDADO", "0001 - PREFEITURA", "0002 - CAMARA", "0003 - INSTITUTO", "0004 - FUNDO"});
    for (QComboBox* list : {w.cbent, w.bim_ref}) {
        SCOPED_TRACE(list->objectName().toStdString());
        // Opened by a click, as the user does (the click gives the box the focus).
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window(), test::kWindowSystemWaitMs));
        for (int r = 0; r < list->count(); ++r) {
            const QRect item = view->visualRect(view->model()->index(r, 0));
            EXPECT_TRUE(item.top() >= 0 && item.bottom() <= view->viewport()->rect().bottom())
                << r << ": " << item.top() << "+" << item.height() << " in " << view->viewport()->height();
        }
        list->hidePopup();
    }
}

#include "app/SharedRoutines.h"
#include "app/UAguardeVista.h"
#include "app/controls/BgrColor.h"
#include "app/controls/EGauge.h"
#include "platform/system/BuildInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qolt;

TEST(SharedRoutines, TextDatesRoundingAndVersion)
{
    EXPECT_EQ(RetiraQuebraLinha("a\r\nb\nc\rd\te"), "abcd\te");
    const struct {
        quint16 month, year, last;
    } days[] = {{1, 2016, 31}, {2, 2016, 29}, {2, 2015, 28}, {12, 2016, 31}, {2, 1900, 28}, {2, 2000, 29}};
    for (const auto& d : days)
        EXPECT_EQ(UltimoDiaMes(d.month, d.year), d.last) << d.month << "/" << d.year;
    EXPECT_THROW(UltimoDiaMes(13, 2016), std::out_of_range);

    EXPECT_EQ(ArredondaValor(Decimal::parse("10.004"), 2), Decimal(10));
    EXPECT_EQ(ArredondaValor(Decimal::parse("10.006"), 2).toString(), "10.01");
    EXPECT_EQ(ArredondaValor(Decimal::parse("-2.345"), 2).toString(), "-2.35");
    EXPECT_EQ(ArredondaValor(Decimal::parse("1.5"), 0).toString(), "2");

    EXPECT_EQ(VersaoExe(""), buildVersion());
    EXPECT_EQ(VersaoExe("Vukqx"), "Vukqx (" + buildVersion() + ")");
}

namespace {

struct RegisterForm {
    RegisterForm()
    {
        auto* lay = new QVBoxLayout(&form);
        auto* box = new QGroupBox(&form); // a container: its controls are reached too
        auto* inner = new QVBoxLayout(box);
        dbEdit->setProperty("dataField", "NOME");
        dbEdit->setText("kept");
        plain->setText("gone");
        combo->addItems({"A", "B"});
        combo->setCurrentIndex(1);
        speed99->setProperty("Tag", 99);
        grid2->setProperty("Tag", 2);
        btnOk->setObjectName("BtnOk");
        btnNovo->setObjectName("btnNovo");
        for (QWidget* w : std::initializer_list<QWidget*>{dbEdit, plain, combo, check})
            inner->addWidget(w);
        lay->addWidget(box);
        for (QWidget* w : std::initializer_list<QWidget*>{speed, speed99, grid, grid2, btnOk, btnNovo})
            lay->addWidget(w);
    }
    QColor base(QWidget* w) const { return w->palette().color(QPalette::Base); }

    QWidget form;
    QLineEdit* dbEdit = new QLineEdit;
    QLineEdit* plain = new QLineEdit;
    QComboBox* combo = new QComboBox;
    QCheckBox* check = new QCheckBox;
    QToolButton* speed = new QToolButton;
    QToolButton* speed99 = new QToolButton;
    QTableView* grid = new QTableView;
    QTableView* grid2 = new QTableView;
    QPushButton* btnOk = new QPushButton;
    QPushButton* btnNovo = new QPushButton;
};

} // namespace

TEST(FormStates, BrowseAndEditStatesOfARegister)
{
    RegisterForm f;
    const QColor locked = colorFromBgr(bgr::LockedField);
    const QColor freeGrid = colorFromBgr(bgr::FreeGrid);
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);

    DesabilitaCampos(&f.form);
    EXPECT_FALSE(f.dbEdit->isEnabled());
    EXPECT_EQ(f.base(f.dbEdit), locked);
    EXPECT_EQ(f.dbEdit->text(), "kept");
    EXPECT_FALSE(f.plain->isEnabled());
    EXPECT_EQ(f.plain->text(), "");
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_FALSE(f.check->isEnabled());
    EXPECT_FALSE(f.speed->isEnabled());
    EXPECT_TRUE(f.speed99->isEnabled());
    EXPECT_TRUE(f.grid->isEnabled());
    EXPECT_EQ(f.base(f.grid), freeGrid);
    EXPECT_FALSE(f.grid2->isEnabled());
    EXPECT_EQ(f.base(f.grid2), face);
    EXPECT_FALSE(f.btnOk->isEnabled());
    EXPECT_TRUE(f.btnNovo->isEnabled());

    f.plain->setText("typed");
    HabilitaCampos(&f.form);
    EXPECT_TRUE(f.dbEdit->isEnabled());
    EXPECT_EQ(f.base(f.dbEdit), window);
    EXPECT_EQ(f.plain->text(), "");
    EXPECT_TRUE(f.check->isEnabled());
    EXPECT_TRUE(f.speed->isEnabled());
    EXPECT_FALSE(f.speed99->isEnabled());
    EXPECT_FALSE(f.grid->isEnabled());
    EXPECT_TRUE(f.grid2->isEnabled());
    EXPECT_EQ(f.base(f.grid2), freeGrid);
    EXPECT_TRUE(f.btnOk->isEnabled());
    EXPECT_FALSE(f.btnNovo->isEnabled());
}

TEST(FormStates, MainWindowPairComparesButtonNamesExactly)
{
    RegisterForm f;
    const QColor face = QApplication::palette().color(QPalette::Button);
    f.combo->setCurrentIndex(1);
    desabilita(&f.form);
    EXPECT_FALSE(f.dbEdit->isEnabled());
    EXPECT_EQ(f.base(f.dbEdit), face);
    EXPECT_EQ(f.combo->currentIndex(), 1) << "the main window's pair keeps the choice";
    EXPECT_FALSE(f.speed99->isEnabled());
    EXPECT_TRUE(f.grid->isEnabled());
    EXPECT_TRUE(f.btnOk->isEnabled()) << "\"BtnOk\" is not \"btnok\": an ordinary button";

    f.btnOk->setObjectName("btnok");
    desabilita(&f.form);
    EXPECT_FALSE(f.btnOk->isEnabled());
    abilita(&f.form);
    EXPECT_TRUE(f.btnOk->isEnabled());
    EXPECT_FALSE(f.btnNovo->isEnabled());
    EXPECT_FALSE(f.grid->isEnabled());
    EXPECT_TRUE(f.speed99->isEnabled());
}

TEST(WaitWindow, ShowsTheGaugeOnlyForARealRange)
{
    {
        AguardeVistaScope wait("Exportando Anx.12");
        ASSERT_EQ(frmAguardeVista, wait.window());
        EXPECT_EQ(wait.window()->size(), QSize(187, 45));
        EXPECT_EQ(wait.window()->windowTitle(), "Exportando Anx.12");
        EXPECT_EQ(wait.window()->lblCaption->text(), "Aguarde...");
        EXPECT_FALSE(wait.window()->PROGRESS->isVisible());
        EXPECT_EQ(wait.window()->PROGRESS->size(), QSize(183, 2));
    }
    EXPECT_EQ(frmAguardeVista, nullptr);

    TfrmAguardeVista w;
    w.PROGRESS->Initialize(0, 10);
    w.lblCaption->setText("x");
    w.show();
    EXPECT_TRUE(w.PROGRESS->isVisible());
    EXPECT_EQ(w.lblCaption->text(), "Aguarde...");
}

// The wait window as the engine's exports drive it: one window for a run's
// exports (a later caption replaces the first), freed on close, a second
// close changing nothing.
TEST(WaitWindow, DrivenThroughTheEngineInterface)
{
    QWidget owner;
    AguardeVistaWaitWindow wait(&owner);
    wait.close();
    EXPECT_EQ(frmAguardeVista, nullptr);
    wait.show("Importando Anx.05");
    ASSERT_NE(frmAguardeVista, nullptr);
    TfrmAguardeVista* first = frmAguardeVista;
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->windowTitle(), "Importando Anx.05");
    wait.show("Importando Anx.06");
    EXPECT_EQ(frmAguardeVista, first);
    EXPECT_EQ(first->windowTitle(), "Importando Anx.06");
    wait.close();
    EXPECT_EQ(frmAguardeVista, nullptr);
    wait.close();
    EXPECT_EQ(frmAguardeVista, nullptr);
}

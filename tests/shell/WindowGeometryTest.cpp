// Every top-level window of the program on the 1366x768 screen the
// municipalities use (the test programs of windows run on such a screen): each
// fits it with its frame, and the maximised main window stays maximised when
// the generator panel opens.
#include "support/WiredDemoProgram.h"

#include "app/FormRegistry.h"
#include "app/UAguardeVista.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "platform/dialogs/DialogService.h"
#include "platform/forms/ReportPrinting.h"
#include "platform/report/Report.h"
#include "platform/report/RenderedReport.h"
#include "registers/WorksRegister.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace qolt;

namespace {

const QRect kScreen(0, 0, 1366, 768);

QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The title bar a window manager puts over a window that is not maximised;
// the offscreen platform reports a thin frame only.
constexpr int kTitleBar = 30;

// Empty when the window, frame included, lies within the screen's available
// area and, not maximised, leaves room for a title bar of the usual height.
QString offScreen(QWidget& w)
{
    QApplication::processEvents();
    const QRect area = w.screen() ? w.screen()->availableGeometry() : kScreen;
    const QRect frame = w.frameGeometry();
    const int titleBar = w.isMaximized() ? 0 : qMax(0, kTitleBar - (w.geometry().top() - frame.top()));
    if (area.contains(frame) && frame.height() + titleBar <= area.height())
        return {};
    return QStringLiteral("%1: frame %2 (and a title bar of %3) outside %4")
        .arg(w.objectName(), describe(frame))
        .arg(titleBar)
        .arg(describe(area));
}

class WindowGeometryTest : public WiredDemoProgram {
protected:
    ScriptedDialogService dialogs;
};

} // namespace

TEST_F(WindowGeometryTest, TheTestsRunOnA1366x768Screen)
{
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen);
}

TEST_F(WindowGeometryTest, TheMaximisedMainWindowStaysMaximisedWithTheGeneratorPanel)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen);
    app::TFrmPrincipalvukqx& w = *window;
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::kWindowSystemWaitMs));
    EXPECT_TRUE(offScreen(w).isEmpty()) << offScreen(w).toStdString();

    w.SmGeraTXT->click();
    QApplication::processEvents();
    ASSERT_TRUE(w.PnGerar->isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_TRUE(offScreen(w).isEmpty()) << offScreen(w).toStdString();
    // The status bar with the version and the exercise is still on the screen.
    for (QWidget* part : {static_cast<QWidget*>(w.statusBar()), static_cast<QWidget*>(w.Exerc)}) {
        ASSERT_TRUE(part->isVisible());
        const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
        EXPECT_TRUE(kScreen.contains(onScreen)) << describe(onScreen).toStdString();
    }
    // And so are the panel's own buttons.
    const QRect gerar(w.gerar->mapToGlobal(QPoint(0, 0)), w.gerar->size());
    EXPECT_TRUE(kScreen.contains(gerar)) << describe(gerar).toStdString();
}

TEST_F(WindowGeometryTest, EveryTopLevelWindowFitsTheScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen);
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), test::kWindowSystemWaitMs));
    app::FormRegistry registry;
    app::registerApplicationForms(registry);
    QStringList problems;
    int checked = 0;
    auto check = [&](QWidget& w, const QString& name) {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w, test::kWindowSystemWaitMs)) {
            problems << name + QStringLiteral(": not shown");
            return;
        }
        ++checked;
        const QString p = offScreen(w);
        if (!p.isEmpty())
            problems << name + QStringLiteral(" - ") + p;
    };

    // The forms the main window opens.
    for (const char* name : {"TFrmGeraXML", "Tfrmreceitavuk", "TFrmDeducao", "TFrmImpKaru", "TFrmUnidadeOrcam",
                             "TFrmFundos", "TFrmEntidade", "TFrmTipoCatec", "Tfrmfonte", "TFrmAnexos012_2016",
                             "TFrmCadObra", "TFrmContratoObra", "TFrmAcompObra", "TFrmAditObra"}) {
        std::unique_ptr<QDialog> d(registry.create(QString::fromLatin1(name), window.get()));
        ASSERT_TRUE(d) << name;
        check(*d, QString::fromLatin1(name));
        d->hide();
    }

    // The data-entry windows of the demonstratives.
    std::unique_ptr<QDialog> anexos(registry.create(QStringLiteral("TFrmAnexos012_2016"), window.get()));
    auto* demonstrativos = qobject_cast<demonstratives::TFrmAnexos012_2016*>(anexos.get());
    ASSERT_TRUE(demonstrativos);
    demonstratives::TFrmAnexos012_2016::setModalRunner([&](QDialog& form) {
        check(form, form.objectName());
        form.hide();
        return int(QDialog::Rejected);
    });
    for (int row : {6, 7, 8, 13})
        demonstrativos->executarLinha(row);
    demonstratives::TFrmAnexos012_2016::setModalRunner({});

    // The print preview of a report.
    report::Report rep;
    rep.setPage(QPageLayout::Landscape);
    rep.title().setHeight(10);
    rep.title().addLabel(QStringLiteral("RELATÓRIO"), {0, 0, 100, 10});
    const report::RenderedReport pages = rep.layout();
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> preview = report::createPreviewDialog(pages, printer, window.get());
    check(*preview, QStringLiteral("preview"));
    preview->hide();

    // The wait window.
    AguardeVistaScope wait(QStringLiteral("Aguarde..."), window.get());
    check(*wait.window(), QStringLiteral("TfrmAguardeVista"));

    EXPECT_EQ(checked, 14 + 4 + 1 + 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowGeometryTest, TheContractRegistersGridShowsItsRows)
{
    app::FormRegistry registry;
    app::registerApplicationForms(registry);
    std::unique_ptr<QDialog> d(registry.create(QStringLiteral("TFrmContratoObra"), window.get()));
    auto* form = qobject_cast<registers::WorksRegister*>(d.get());
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, test::kWindowSystemWaitMs));
    EXPECT_TRUE(offScreen(*form).isEmpty()) << offScreen(*form).toStdString();
    QTableView& grid = form->grid();
    ASSERT_GE(grid.model()->rowCount(), 4);
    // Every row of the demo's contracts is in view, whole, and room for more.
    const int rowHeight = grid.verticalHeader()->defaultSectionSize();
    EXPECT_GE(grid.viewport()->height(), 5 * rowHeight);
    for (int r = 0; r < 4; ++r) {
        const QRect cell = grid.visualRect(grid.model()->index(r, 0));
        EXPECT_TRUE(grid.viewport()->rect().contains(cell)) << r;
    }
}

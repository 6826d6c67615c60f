/*
 * Checks Quadro 02 and the Modelo 23 form against the demo database: the printed texts, named
 * totals, a detail row's order, the PDF's text, and how the form handles entity, date and value
 * filter. Prints go through TFrmAnexos012_2016::executarLinha or TFrmModelo23::btnokClick, and
 * each test reads the result from the fixture's RecordingReportPresenter and the shown boxes from
 * its ScriptedDialogService. The PDF test installs a PdfReportPresenter and puts the recording
 * presenter back before asserting. The dispatch test replaces the window's modal runner so the
 * child forms run without a real modal loop, then empties the runner again.
 */
#include "DemonstrativesTestSupport.h"
#include "support/PdfTools.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/FrmModelo23.h"
#include "fixtures/DemoData.h"
#include "fixtures/DemoExercise.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/report/ReportOutput.h"
#include "support/CalendarForms.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qolt;
using namespace qolt::demonstratives;

namespace {

using test_support::pdfText;

// Each test reads its prints from reports and its message boxes from dialogs.
class Quadro02 : public demonstratives_test::DemoDatabase {
protected:
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
};

} // namespace

TEST_F(Quadro02, PrintsTheConsolidatedTableAtTheEndOfTheExercise)
{
    TFrmAnexos012_2016 window(db());
    // Row 1 of the window prints Quadro 02 straight away, without showing the Modelo 23 form.
    window.executarLinha(1);

    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    const QStringList texts = r.allTexts();
    for (const QString& t : {fixtures::DemoData::Municipality, QStringLiteral("Quadro 02"), Modelo23Report::Title,
                             QStringLiteral("Exercício de 2016 - Situação até 31/12/2016"), QStringLiteral("Consolidado"),
                             QStringLiteral("RESTOS A PAGAR INSCRITOS"), QStringLiteral("RESTOS A PAGAR PAGOS"),
                             QStringLiteral("RESTOS A PAGAR CANCELADOS"), QStringLiteral("Classificação Funcional"),
                             QStringLiteral("CONSTRUTORA VALE DO RIO LTDA"), QStringLiteral("26.782.0004.1001")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();

    // Totals of the three blocks (processed, unprocessed).
    const QList<QPair<QString, QString>> totals = {
        {"subInscritosProc", "185.810,90"}, {"subInscritosNaoProc", "305.000,00"},
        {"subPagosProc", "58.750,00"},      {"subPagosNaoProc", "2.150,00"},
        {"subCanceladosProc", "22.300,00"}, {"subCanceladosNaoProc", "5.400,00"},
    };
    // Each named total must appear exactly once over all pages, with the given value. A total that
    // is missing or printed twice makes the list differ.
    for (const auto& [name, value] : totals) {
        QStringList found;
        for (const report::RenderedPage& p : r.pages)
            for (const report::PageItem* item : p.named(name))
                found << item->text;
        EXPECT_EQ(found, QStringList{value}) << name.toStdString();
    }
    // A detail row as printed: unit, source, commitment, date, function, creditor, amounts.
    const int page = r.pageOf(QStringLiteral("CLÍNICA SÃO LUCAS SERVIÇOS MÉDICOS LTDA"));
    ASSERT_GE(page, 0);
    const QStringList pageTexts = r.pages[page].texts();
    // The unit code locates the row. The eight texts from there on, in the page's print order,
    // must be the row's cells, so a cell that moves or goes missing fails the check.
    const int at = pageTexts.indexOf(QStringLiteral("04.001"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(pageTexts.mid(at, 8), (QStringList{"04.001", "0.1.002", "3", "10/02/2016", "10.301.0003.2003",
                                                 QStringLiteral("CLÍNICA SÃO LUCAS SERVIÇOS MÉDICOS LTDA"),
                                                 "10.000,00", "10.000,00"}));

    // Quadro 02 has no justification lines, and its form is gone.
    EXPECT_FALSE(texts.contains(QStringLiteral("Justificativa para os cancelamentos:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Justificativa para pendências de exercícios anteriores:")));
    // After the print the window keeps no TFrmModelo23 child and has shown no box.
    EXPECT_TRUE(window.findChildren<TFrmModelo23*>().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A second click builds it anew, with the same result.
    window.executarLinha(1);
    ASSERT_EQ(reports.count(), 2);
    // Compares how many texts look like amounts of a thousand or more, such as "185.810,90".
    // Amounts like "3", dates and smaller amounts don't match, so only the larger figures are
    // counted on both prints.
    EXPECT_EQ(reports.last().allTexts().filter(QRegularExpression("^\\d+\\.\\d{3},\\d{2}$")).size(),
              texts.filter(QRegularExpression("^\\d+\\.\\d{3},\\d{2}$")).size());
}

TEST_F(Quadro02, PdfCarriesTheReportText)
{
    // The PDF text is read with pdftotext, so the test is skipped where that tool is missing.
    if (!test_support::havePopplerTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    PdfReportPresenter pdf(dir.path());
    ReportPresenter::setInstance(&pdf);
    TFrmAnexos012_2016 window(db());
    window.executarLinha(1);
    // The recording presenter is put back before any assertion, so a failing ASSERT that returns
    // early cannot leave the PDF presenter installed for later tests.
    ReportPresenter::setInstance(&reports);

    // Exactly one file, named after the Quadro, is written, and the same file is the one handed to
    // dialogs to open.
    ASSERT_EQ(pdf.writtenFiles(), QStringList{dir.filePath("Quadro 02.pdf")});
    EXPECT_EQ(dialogs.openedDocuments(), pdf.writtenFiles());
    const QString text = pdfText(pdf.writtenFiles().first());
    for (const QString& t : {fixtures::DemoData::Municipality, Modelo23Report::Title,
                             QStringLiteral("Total dos restos a pagar processados e não processados inscritos"),
                             QStringLiteral("185.810,90"), QStringLiteral("305.000,00"),
                             QStringLiteral("Total dos restos a pagar processados e não processados cancelados"),
                             QStringLiteral("TRANSPORTES IRMÃOS GONÇALVES LTDA"), QStringLiteral("Página 1 de 1")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Justificativa")));
}

TEST_F(Quadro02, Modelo23FormChoosesEntityDateAndFilter)
{
    TFrmModelo23 form(db());
    form.FormShow();
    // Four entities are listed, consolidated first. The form starts on index 1, with the
    // exercise's last day as the date and the value filter ticked.
    ASSERT_EQ(form.cbent->count(), 4);
    EXPECT_EQ(form.cbent->itemText(0), QStringLiteral("0000 - CONSOLIDADO"));
    EXPECT_EQ(form.cbent->itemText(2), QStringLiteral("0002 - CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"));
    EXPECT_EQ(form.cbent->currentIndex(), 1);   // CADCLI's own entity
    EXPECT_EQ(form.DATAE2->text(), QStringLiteral("31/12/2016"));
    EXPECT_TRUE(form.CkValor->isChecked());

    // The council: its number reaches the statements, its rows only.
    form.cbent->setCurrentIndex(2);
    // Index 2 makes the filter's empresa 2, and only that entity's creditors are printed.
    form.btnokClick();
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(form.lastFilter().empresa, std::optional<int>(2));
    QStringList texts = reports.last().allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Entidade: 0002 - CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS")));
    EXPECT_TRUE(texts.contains(QStringLiteral("INFORMÁTICA CÂMARA E CIA LTDA")));
    EXPECT_FALSE(texts.contains(QStringLiteral("CONSTRUTORA VALE DO RIO LTDA")));
    // Modelo 23 keeps the justification lines.
    EXPECT_TRUE(texts.contains(QStringLiteral("Justificativa para os cancelamentos:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Justificativa para pendências de exercícios anteriores:")));

    // Consolidated, any date, without the value filter: zero groups are printed too.
    form.cbent->setCurrentIndex(0);
    // With index 0 the filter has no empresa at all. The typed date 31/03/2016 becomes the
    // filter's situacao.
    form.CkValor->setChecked(false);
    form.DATAE2->setText(QStringLiteral("31/03/2016"));
    form.btnokClick();
    ASSERT_EQ(reports.count(), 2);
    EXPECT_EQ(form.lastFilter().empresa, std::nullopt);
    EXPECT_EQ(form.lastFilter().situacao, QDate(2016, 3, 31));
    texts = reports.last().allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Consolidado")));
    EXPECT_TRUE(texts.contains(QStringLiteral("PAPELARIA CENTRAL LTDA")));   // commitment 1, fully paid
}

TEST_F(Quadro02, Modelo23DateChecks)
{
    TFrmModelo23 form(db());
    form.FormShow();
    form.DATAE2->clear();
    form.btnokClick();
    // An empty date shows this single message and prints nothing.
    EXPECT_EQ(dialogs.texts(), QStringList{"Informe a Data!"});
    EXPECT_EQ(reports.count(), 0);

    // 31/02/2016 is not a real date, so btnokClick throws ConvertError instead of printing or
    // asking.
    form.DATAE2->setText(QStringLiteral("31/02/2016"));
    EXPECT_THROW(form.btnokClick(), ConvertError);
    EXPECT_EQ(reports.count(), 0);
}

TEST_F(Quadro02, WindowDispatchByRow)
{
    TFrmAnexos012_2016 window(db());
    // 14 rows, 0 to 13, with Modelo 23 last.
    ASSERT_EQ(window.lstMensais->topLevelItemCount(), 14);
    EXPECT_EQ(window.lstMensais->topLevelItem(13)->text(0), QStringLiteral("Modelo 23"));

    // No selection and the separator: nothing.
    window.lstMensaisClick();
    // Row 9 is the separator, and -1 and 14 fall outside 0..13. None of them shows a box or
    // prints.
    for (int row : {9, -1, 14})
        window.executarLinha(row);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(reports.count(), 0);

    // Row 0 only informs.
    window.lstMensais->setCurrentItem(window.lstMensais->topLevelItem(0));
    window.lstMensaisClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "AVISO");
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Information);
    EXPECT_EQ(dialogs.shown()[0].request.text,
              QStringLiteral("Realize a impressão através do módulo \r Dorvo >> RREO >> ANEXO 07 - Restos a Pagar "
                             "por Poder e Órgão."));
    EXPECT_EQ(reports.count(), 0);

    // Rows 7 and 8 open the data-entry window of their Quadro modally and free it afterwards.
    QStringList windows;
    // The runner gets the dialog in place of a modal loop, records its object name and returns
    // Rejected, so nothing is printed from rows 7 and 8.
    TFrmAnexos012_2016::setModalRunner([&](QDialog& form) {
        windows << form.objectName();
        return int(QDialog::Rejected);
    });
    window.executarLinha(7);
    window.executarLinha(8);
    EXPECT_EQ(windows, (QStringList{"FrmQuadro08_012_2016", "FrmQuadro09_012_2016"}));
    // No QDialog child is left on the window once each modal run returns.
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());

    // Row 13 opens the Modelo 23 form modally and frees it afterwards.
    int opened = 0;
    // This runner fills the Modelo 23 form by showing it, confirms it by clicking btnok, which
    // prints, and reports Accepted.
    TFrmAnexos012_2016::setModalRunner([&](QDialog& form) {
        auto* m = qobject_cast<TFrmModelo23*>(&form);
        EXPECT_NE(m, nullptr);
        if (m) {
            ++opened;
            m->show();   // fills the entity list and the date
            EXPECT_EQ(m->cbent->count(), 4);
            m->btnok->click();
        }
        return int(QDialog::Accepted);
    });
    window.executarLinha(13);
    // Emptied before the checks, so the lambda that refers to this test's locals is not kept after
    // the test.
    TFrmAnexos012_2016::setModalRunner({});
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_TRUE(reports.last().allTexts().contains(QStringLiteral("Modelo 23")));
    EXPECT_TRUE(window.findChildren<TFrmModelo23*>().isEmpty());
}

TEST_F(Quadro02, TickingACheckBoxDoesNotDispatch)
{
    TFrmAnexos012_2016 window(db());
    window.show();
    // The window must be exposed before the mouse clicks, since the clicks use viewport
    // coordinates.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWindowSystemWaitMs));
    QTreeWidgetItem* quadro02 = window.lstMensais->topLevelItem(1);
    QWidget* viewport = window.lstMensais->viewport();

    // Even with the row already selected, ticking its box prints nothing.
    window.lstMensais->setCurrentItem(quadro02);
    // A click at the centre of row 1's check box ticks it but must not print, even though the row
    // is already current.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, window.lstMensais->checkBoxRect(1).center());
    EXPECT_EQ(quadro02->checkState(0), Qt::Checked);
    EXPECT_EQ(reports.count(), 0);

    // A click on the row itself prints.
    const QRect text = window.lstMensais->visualItemRect(quadro02);
    // 300 pixels right of the row's left edge, clear of the check box, the click lands on the row
    // itself and prints.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(text.left() + 300, text.center().y()));
    EXPECT_EQ(reports.count(), 1);
}

// Uses a full demo installation and its own backend instead of the fixture database, with local
// dialog and report services.
TEST(DemoExerciseQuadro02, PrintsRealRowsFromTheDemoInstallation)
{
    demonstratives_test::DemoInstallation demo;
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;

    TFrmAnexos012_2016 window(*demo.backend);
    window.executarLinha(1);
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("CONSTRUTORA VALE DO RIO LTDA")));
    // The processed payables inscribed, the demo's health commitments of 600.000,00 among them.
    EXPECT_TRUE(texts.contains(QStringLiteral("785.810,90")));

    // Rendered for a look: QOLT_QUADRO02_PNG names a file to keep the first page in.
    const QString png = qEnvironmentVariable("QOLT_QUADRO02_PNG");
    // Unset or empty, nothing is written. Otherwise a PDF is written at the given name plus
    // ".pdf", and the first page's image is saved at the name itself.
    if (!png.isEmpty()) {
        report::exportPdf(reports.last(), png + ".pdf");
        report::renderPageImage(reports.last(), 0, 110).save(png);
    }
}

TEST_F(Quadro02, DateKeysMoveTheFocus)
{
    TFrmModelo23 form(db());
    form.show();
    // The form must be active before focus and key events can be checked.
    ASSERT_TRUE(test::activateAndWait(&form));
    form.DATAE2->setFocus();
    // Return and Down in the date move the focus to the entity list. Up moves it off the date, and
    // none of the three prints.
    QTest::keyClick(form.DATAE2, Qt::Key_Return);
    EXPECT_TRUE(form.cbent->hasFocus());
    form.DATAE2->setFocus();
    QTest::keyClick(form.DATAE2, Qt::Key_Down);
    EXPECT_TRUE(form.cbent->hasFocus());
    form.DATAE2->setFocus();
    QTest::keyClick(form.DATAE2, Qt::Key_Up);
    EXPECT_FALSE(form.DATAE2->hasFocus());
    EXPECT_EQ(reports.count(), 0);   // Enter in the date does not confirm
}

TEST_F(Quadro02, Modelo23DateIsADateEditWithItsCalendar)
{
    // Held for the whole test, around the calendar forms that the date edit opens.
    const test::CalendarFormsFreed calendars;
    TFrmModelo23 form(db());
    form.show();
    ASSERT_TRUE(test::activateAndWait(&form));
    // Set through DateText from the exercise, with the drop button shown.
    EXPECT_EQ(form.DATAE2->DateText(), QStringLiteral("31/12/2016"));
    EXPECT_EQ(form.DATAE2->DateValue(), QDate(2016, 12, 31));
    ASSERT_TRUE(form.DATAE2->ShowButton());
    ASSERT_TRUE(form.DATAE2->button()->isVisible());

    // The button's calendar picks the date the report is made at.
    QTest::mouseClick(form.DATAE2->button(), Qt::LeftButton);
    TFrmDateEdCal* cal = form.DATAE2->calendar();
    ASSERT_TRUE(cal && cal->isVisible());
    EXPECT_EQ(cal->activeDate(), QDate(2016, 12, 31));
    cal->setActiveDate(QDate(2016, 6, 30));
    // Return in the calendar's grid takes the active date, 30/06/2016, into the edit.
    QTest::keyClick(cal->StrGrid, Qt::Key_Return);
    EXPECT_EQ(form.DATAE2->DateValue(), QDate(2016, 6, 30));
    // The text is read only after focus moves to btnok and pending events run.
    form.btnok->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.DATAE2->text(), QStringLiteral("30/06/2016"));
    form.btnokClick();
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(form.lastFilter().situacao, QDate(2016, 6, 30));

    // Emptied, it has no date and the print asks for one.
    form.DATAE2->clear();
    // Once cleared, the edit reports no date, the print asks for one, and the report count stays
    // at 1.
    EXPECT_TRUE(form.DATAE2->DateEmpty());
    form.btnokClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Informe a Data!"});
    EXPECT_EQ(reports.count(), 1);
}

/*
 * Builds one landscape report with a page header, boxed column headers, a group per year with its
 * totals ahead, details, a summary and a numbered footer, lays it out once per test, and checks
 * each way out of that layout. The layout is exported to PDF, printed through a QPrinter into a
 * PDF, rendered straight to an image, and shown in the preview dialog. Text checks read the PDFs
 * with pdftotext through pdfText, and ink checks rasterize with pdftoppm and look for dark pixels.
 * Each check skips itself when the tool it needs is not installed.
 */
#include "platform/forms/ReportPrinting.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPipeline.h"
#include "platform/system/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "ReportTestSupport.h"
#include "support/PdfTools.h"
#include <gtest/gtest.h>

using qolt::Decimal;
using namespace qolt::report;
using report_test::dec;
using report_test::kAmount;

namespace {

// A landscape demonstrative in the usual shape: boxed column headers, a group
// per year with its total ahead, a summary with a justification line and page
// numbers in the footer.
struct SampleReport {
    Report rep;
    // The report is given this pipeline by address at setPipeline below, so the rows are kept as a
    // member beside the report.
    MemoryPipeline rows{"restos", {"ANO", "UNIDADE", "CREDOR", "PROC", "NAOPROC"}};

    SampleReport()
    {
        const char* credores[] = {"Construtora Horizonte Ltda", "Papelaria Central ME", "Posto Avenida S/A",
                                  "Cooperativa de Transporte Escolar do Município", "Farmácia Popular"};
        // 45 rows: ANO is 2013 + i / 15, so rows 0–14 are 2013, 15–29 are 2014 and 30–44 are 2015,
        // giving three year groups. UNIDADE cycles 02.01.00 to 02.04.00, and CREDOR cycles through
        // the five names. PROC is 1000 + 137·i + 0,45, so i = 2 gives 1274,45. NAOPROC is −1234,56
        // when i % 7 == 3 (i = 3, 10, 17, 24, 31, 38) and 250·i otherwise.
        for (int i = 0; i < 45; ++i) {
            rows.addRow({{"ANO", 2013 + i / 15},
                         {"UNIDADE", QStringLiteral("02.%1.00").arg(1 + i % 4, 2, 10, QChar('0'))},
                         {"CREDOR", credores[i % 5]},
                         {"PROC", QVariant::fromValue(Decimal(1000 + 137 * i) + Decimal::parse("0.45"))},
                         {"NAOPROC", i % 7 == 3 ? dec("-1234.56") : QVariant::fromValue(Decimal(250 * i))}});
        }
        // The 12 left and right margins are what PrinterPathKeepsThePageMargins converts to
        // pixels.
        rep.setPage(QPageLayout::Landscape, QMarginsF(12, 10, 12, 10));
        rep.setDocumentTitle("Relação de Restos a Pagar");
        // A fixed print time makes the "Emissão: {date}" field read 31/01/2017 in the PDF text
        // check.
        rep.setPrintDateTime(QDateTime(QDate(2017, 1, 31), QTime(10, 0)));
        // The last column of every band is w − 225 wide, so it ends exactly at the right edge of
        // the content area.
        const qreal w = rep.contentWidth();

        Band& ph = rep.pageHeader();
        ph.setHeight(16);
        ph.addLabel("PREFEITURA MUNICIPAL DE EXEMPLO", {0, 0, w, 6}, Qt::AlignCenter)->setPointSize(11);
        ph.addLabel("RELAÇÃO CONSOLIDADA DE RESTOS A PAGAR PROCESSADOS E NÃO PROCESSADOS", {0, 6, w, 6},
                    Qt::AlignCenter)
            ->setBold(true);
        ph.addSystemField("Emissão: {date}", {0, 11, 60, 5});
        ph.addRule(15.5, 0.4);

        rep.setPipeline(&rows);
        Band& ch = rep.columnHeader();
        ch.setHeight(7);
        // Each column starts where the previous one ends (0+40 = 40, 40+137 = 177, 177+48 = 225).
        // The group sums, detail fields and summary sums reuse the same x and width so they sit
        // under their headers.
        struct Col {
            const char* caption;
            qreal x, width;
            Qt::Alignment a;
        } cols[] = {{"Unidade Orçamentária", 0, 40, Qt::AlignLeft},
                    {"Credor", 40, 137, Qt::AlignLeft},
                    {"Valor Processado", 177, 48, Qt::AlignRight},
                    {"Valor Não Processado", 225, w - 225, Qt::AlignRight}};
        for (const Col& c : cols) {
            ch.addBox({c.x, 0.5, c.width, 6}, 0.2)->setFill(QColor(225, 225, 225));
            ch.addLabel(c.caption, {c.x, 0.5, c.width, 6}, c.a)->setBold(true);
        }

        Group& g = rep.addGroup("ANO");
        g.header().setHeight(6);
        // The caption starts empty and is filled just before each group header prints, from the
        // current row's ANO, e.g. "EXERCÍCIO: 2013". The lambda keeps the label's pointer, which
        // stays valid as long as the band that returned it.
        auto* caption = g.header().addLabel("", {0, 0, 120, 6});
        caption->setBold(true);
        g.header().setBeforePrint(
            [caption](ReportContext& ctx) { caption->setCaption("EXERCÍCIO: " + ctx.value("ANO").toString()); });
        // Sums in the group header show each year's totals before that year's rows.
        g.header().addSum("PROC", {177, 0, 48, 6}, kAmount)->setBold(true);
        g.header().addSum("NAOPROC", {225, 0, w - 225, 6}, kAmount)->setBold(true);

        Band& d = rep.detail();
        d.setHeight(5);
        d.addField("UNIDADE", {0, 0, 40, 5});
        d.addField("CREDOR", {40, 0, 137, 5});
        d.addField("PROC", {177, 0, 48, 5}, kAmount, Qt::AlignRight);
        d.addField("NAOPROC", {225, 0, w - 225, 5}, kAmount, Qt::AlignRight);

        Band& s = rep.summary();
        s.setHeight(24);
        s.addRule(0.5, 0.3);
        s.addLabel("Total dos restos a pagar processados e não processados inscritos", {0, 1, 177, 6})->setBold(true);
        // Named so a test can find this field on the laid-out last page and compare its text with
        // the PDF.
        s.addSum("PROC", {177, 1, 48, 6}, kAmount)->setName("totalProc");
        s.addSum("NAOPROC", {225, 1, w - 225, 6}, kAmount)->setName("totalNaoProc");
        s.addLabel("Justificativa para os cancelamentos:", {0, 10, 120, 6})->setName("just1");
        s.addLine({0, 21, w, 21})->setName("just1Line");

        Band& pf = rep.pageFooter();
        pf.setHeight(6);
        pf.addRule(0.5, 0.2);
        // {pages} needs the total page count, which the two-page layout turns into "Página 1 de 2"
        // and "Página 2 de 2".
        pf.addSystemField("Página {page} de {pages}", {w - 60, 1, 60, 5}, Qt::AlignRight);
    }
};

using test_support::havePopplerTool;
using test_support::pdfText;

// The sample must be declared before r, because r is laid out from sample.rep in its initializer.
// Google Test builds a fresh fixture, with its own temporary folder, for each test.
class ReportOutput : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SampleReport sample;
    const RenderedReport r = sample.rep.layout();
};

// There are no braces, so GTEST_SKIP returns from the test body when the tool is absent, and the
// rest of the test does not run.
#define REQUIRE_PDFTOTEXT()                                                                                  \
    if (!havePopplerTool("pdftotext"))                                                                       \
    GTEST_SKIP() << "pdftotext is not installed"

} // namespace

TEST_F(ReportOutput, PdfTextCanBeExtracted)
{
    REQUIRE_PDFTOTEXT();
    ASSERT_EQ(r.pageCount(), 2);
    const QString pdf = dir.filePath("restos.pdf");
    QString error;
    ASSERT_TRUE(exportPdf(r, pdf, &error)) << error.toStdString();

    const QString text = pdfText(pdf);
    // pdftotext separates pages with a form feed. SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("RELAÇÃO CONSOLIDADA DE RESTOS A PAGAR PROCESSADOS E NÃO PROCESSADOS"));
    EXPECT_TRUE(pages[0].contains("Página 1 de 2"));
    EXPECT_TRUE(pages[1].contains("Página 2 de 2"));
    EXPECT_TRUE(pages[0].contains("Emissão: 31/01/2017"));
    EXPECT_TRUE(pages[0].contains("EXERCÍCIO: 2013"));
    EXPECT_TRUE(pages[0].contains("Cooperativa de Transporte Escolar do Município"));
    // The negative amount takes the second section of kAmount, so its minus sign and its thousands
    // separator both appear.
    EXPECT_TRUE(text.contains("-1.234,56"));
    const QString totalProc = r.pages.last().named("totalProc").first()->text;
    // 45 × 1000,45 = 45.020,25 and 137 × 990 = 135.630, which add up to 180.650,25.
    EXPECT_EQ(totalProc, "180.650,25"); // 45 × 1000,45 + 137 × (0 + … + 44)
    EXPECT_TRUE(pages.last().contains(totalProc));
    EXPECT_TRUE(pages.last().contains("Justificativa para os cancelamentos:"));
}

TEST_F(ReportOutput, PrinterPathPaintsTheSamePages)
{
    REQUIRE_PDFTOTEXT();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(printReport(r, printer));
    const QString text = pdfText(dir.filePath("printed.pdf"));
    // One form feed per page, so two pages came out of the printer path as well.
    EXPECT_EQ(text.count('\f'), 2);
    EXPECT_TRUE(text.contains("Página 2 de 2"));
    EXPECT_TRUE(text.contains("EXERCÍCIO: 2015"));
}

// The printer (and the preview, which paints through it) puts the ink where the
// PDF export does: the page's margins counted once, nothing past the paper.
TEST_F(ReportOutput, PrinterPathKeepsThePageMargins)
{
    if (!havePopplerTool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is not installed";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(printReport(r, printer));
    ASSERT_TRUE(exportPdf(r, dir.filePath("exported.pdf")));

    // Renders page 1 at 50 dpi and scans columns from left to right, treating a column as inked at
    // its first pixel darker than gray 128. It returns the blank width on the left (the first
    // inked column) and on the right (width − 1 − the last inked column).
    auto inkColumns = [&](const QString& pdf) {
        const QString base = dir.filePath(QFileInfo(pdf).baseName());
        QProcess p;
        qolt::handOnlyStandardFiles(p);
        // With -singlefile, pdftoppm writes base + ".png" with no page suffix, which is the name
        // the next line opens.
        p.start("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, base});
        EXPECT_TRUE(p.waitForFinished(30000));
        const QImage img(base + ".png");
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::pair{first, img.width() - 1 - last};
    };
    const auto [exportedLeft, exportedRight] = inkColumns(dir.filePath("exported.pdf"));
    const auto [printedLeft, printedRight] = inkColumns(dir.filePath("printed.pdf"));
    // 12 mm at 50 dpi is 12 / 25.4 × 50 ≈ 23.6, which rounds to 24 pixels. The checks allow 2
    // pixels either way.
    const int marginPx = qRound(12 / 25.4 * 50);
    EXPECT_NEAR(exportedLeft, marginPx, 2);
    EXPECT_NEAR(printedLeft, exportedLeft, 2);
    EXPECT_NEAR(printedRight, exportedRight, 2);
}

TEST_F(ReportOutput, FirstPageRendersToAnImage)
{
    const QString pdf = dir.filePath("sample.pdf");
    ASSERT_TRUE(exportPdf(r, pdf));
    // Keep a copy to look at when asked to.
    const QString keep = qEnvironmentVariable("QOLT_REPORT_SAMPLE_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        // QFile::copy does not overwrite an existing file, so the earlier copy is removed first.
        QFile::remove(keep + "/sample.pdf");
        QFile::copy(pdf, keep + "/sample.pdf");
        renderPageImage(r, 0, 110).save(keep + "/sample-direct.png");
    }
    if (havePopplerTool("pdftoppm")) {
        QProcess p;
        qolt::handOnlyStandardFiles(p);
        p.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, dir.filePath("page1")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QImage png(dir.filePath("page1.png"));
        ASSERT_FALSE(png.isNull());
        EXPECT_GT(png.width(), png.height()); // landscape
    }
    // The direct image has ink in the header and in the body, none past the paper.
    const QImage img = renderPageImage(r, 0, 72);
    // Counts pixels darker than gray 128 in rows y0 up to but not including y1, across the full
    // width.
    auto inkInRows = [&](int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    };
    EXPECT_GT(inkInRows(30, 60), 100);
    EXPECT_GT(inkInRows(150, 400), 1000);
    EXPECT_EQ(inkInRows(0, 20), 0); // top margin
}

TEST_F(ReportOutput, UnwritablePdfReportsTheFailure)
{
    QString error;
    // The parent folder does not exist, so the export must return false and fill the error text.
    EXPECT_FALSE(exportPdf(r, "/nonexistent-folder/x/report.pdf", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReportOutput, PreviewShowsEveryPage)
{
    QPrinter printer(QPrinter::HighResolution);
    auto dialog = createPreviewDialog(r, printer);
    auto* widget = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(widget);
    // Asks the widget to build its pages now, so pageCount is read after the report has been
    // painted into the preview.
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), 2);
    // The preview dialog carries the report's landscape page and document title over to the
    // printer and the window.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(dialog->windowTitle(), "Relação de Restos a Pagar");
}

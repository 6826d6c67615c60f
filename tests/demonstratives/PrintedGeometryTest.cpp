// Where the demonstratives put things on the page: sums under their columns,
// rules under wrapped cells, captions inside their boxes, titles within the
// page's rule. Checked on the laid-out pages, by position.
#include "DemonstrativesTestSupport.h"
#include "demonstratives/Modelo05Report.h"
#include "demonstratives/Modelo20Report.h"
#include "demonstratives/QuadroContribuicoes.h"
#include "demonstratives/Quadro05Report.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "platform/dialogs/DialogService.h"

#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;
using report::PageItem;
using report::RenderedPage;
using report::RenderedReport;

namespace {

// Slack allowed when two edges are compared. A sum passes if its edges are within 0.05 of its
// header's, and a text may stick out of its box by up to 0.05 on any side.
constexpr qreal kTol = 0.05;

// Counts a line as horizontal only when both ends share a y to within 1e-6, so slanted and
// vertical rules never reach the checks below.
bool isHorizontalLine(const PageItem& it)
{
    return it.type == PageItem::Type::Line && qAbs(it.line.y1() - it.line.y2()) < 1e-6;
}

// Builds the failure message for one item: its quoted text plus its rect's x, y, width and height
// with two decimals, so a failing check shows where the item lay.
QString describe(const PageItem& it)
{
    return QStringLiteral("\"%1\" at (%2, %3) %4 x %5")
        .arg(it.text)
        .arg(it.rect.x(), 0, 'f', 2)
        .arg(it.rect.y(), 0, 'f', 2)
        .arg(it.rect.width(), 0, 'f', 2)
        .arg(it.rect.height(), 0, 'f', 2);
}

// Calls `check(page number, page, text item)` for every printed text.
template <class Check>
void forEachText(const RenderedReport& r, Check check)
{
    // Pages are passed to the callback numbered from 1. Texts that are empty after trimming are
    // skipped, so blank cells are never reported as struck through or out of a box.
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem& t : r.pages.at(p).items)
            if (t.type == PageItem::Type::Text && !t.text.trimmed().isEmpty())
                check(p + 1, r.pages.at(p), t);
}

// Horizontal lines drawn through the lines of a text (a rule that stayed
// where a wrapped cell's band used to end).
QStringList struckThrough(const RenderedReport& r)
{
    QStringList found;
    forEachText(r, [&](int p, const RenderedPage& page, const PageItem& t) {
        // The text area is compared with each horizontal line on the same page only, since line
        // and text positions are per page.
        const QRectF area = t.textArea();
        for (const PageItem& l : page.items) {
            if (!isHorizontalLine(l))
                continue;
            const qreal y = l.line.y1();
            const qreal x1 = qMin(l.line.x1(), l.line.x2());
            const qreal x2 = qMax(l.line.x1(), l.line.x2());
            // A rule counts only if it lies more than a quarter line height inside the text and
            // overlaps it sideways. With a line height of 10 and an area from y 100 to 130, only
            // rules with 102.5 < y < 127.5 are reported, so rules touching the first or last
            // line's edge pass.
            if (y > area.top() + t.lineHeight * 0.25 && y < area.bottom() - t.lineHeight * 0.25 &&
                x1 < area.right() && x2 > area.left())
                found << QStringLiteral("page %1: line at %2 through %3").arg(p).arg(y, 0, 'f', 2).arg(describe(t));
        }
    });
    return found;
}

// Texts that start inside a box and run out of it.
QStringList outOfTheirBox(const RenderedReport& r)
{
    QStringList found;
    forEachText(r, [&](int p, const RenderedPage& page, const PageItem& t) {
        // The anchor sits 0.1 inside the text's top-left corner, so a box whose edge only touches
        // that corner does not claim the text.
        const QPointF anchor = t.rect.topLeft() + QPointF(kTol * 2, kTol * 2);
        for (const PageItem& b : page.items) {
            // Only boxes that contain the anchor are checked, so a text that starts outside every
            // box is never reported.
            if (b.type != PageItem::Type::Box || !b.rect.contains(anchor))
                continue;
            const QRectF area = t.textArea();
            // Each side of the text area is measured against the box grown by kTol. A text inside
            // two nested boxes is checked against both.
            if (area.left() < b.rect.left() - kTol || area.right() > b.rect.right() + kTol ||
                area.top() < b.rect.top() - kTol || area.bottom() > b.rect.bottom() + kTol)
                found << QStringLiteral("page %1: %2 out of the box at (%3, %4) %5 x %6")
                             .arg(p)
                             .arg(describe(t))
                             .arg(b.rect.x(), 0, 'f', 2)
                             .arg(b.rect.y(), 0, 'f', 2)
                             .arg(b.rect.width(), 0, 'f', 2)
                             .arg(b.rect.height(), 0, 'f', 2);
        }
    });
    return found;
}

// Texts of the page header that run past the ends of its rule, or over
// another text of the header.
QStringList pastTheHeaderRule(const RenderedReport& r)
{
    QStringList found;
    for (int p = 0; p < r.pageCount(); ++p) {
        const RenderedPage& page = r.pages.at(p);
        // Takes the topmost horizontal line of the page, the one with the smallest y, as the
        // page's rule.
        const PageItem* rule = nullptr;
        for (const PageItem& it : page.items)
            if (isHorizontalLine(it) && (!rule || it.line.y1() < rule->line.y1()))
                rule = &it;
        // A page without any horizontal line ends the check at once with that single message, and
        // later pages are not looked at.
        if (!rule)
            return {QStringLiteral("no rule on page %1").arg(p + 1)};
        const qreal left = qMin(rule->line.x1(), rule->line.x2());
        const qreal right = qMax(rule->line.x1(), rule->line.x2());
        // Only the first item named lblTitulo is measured against the rule; every other text is
        // checked only for overlapping it.
        const PageItem* titulo = page.named(QStringLiteral("lblTitulo")).value(0);
        if (!titulo)
            return {QStringLiteral("no title on page %1").arg(p + 1)};
        const QRectF area = titulo->textArea();
        if (area.left() < left - kTol || area.right() > right + kTol)
            found << QStringLiteral("page %1: %2 past the rule from %3 to %4")
                         .arg(p + 1)
                         .arg(describe(*titulo))
                         .arg(left, 0, 'f', 2)
                         .arg(right, 0, 'f', 2);
        for (const PageItem& other : page.items) {
            if (&other == titulo || other.type != PageItem::Type::Text || other.text.isEmpty())
                continue;
            // Other texts are shrunk by kTol at top and bottom before the overlap test, so a text
            // whose band merely touches the title's is not reported.
            if (other.textArea().adjusted(0, kTol, 0, -kTol).intersects(area))
                found << QStringLiteral("page %1: the title overlaps %2").arg(p + 1).arg(describe(other));
        }
    }
    return found;
}

// Wrapped texts of the report (so a check of rules under them can fail).
int wrappedTexts(const RenderedReport& r)
{
    // Counts texts laid out on more than one line. The tests require this to be above zero, so the
    // rule and box checks have a wrapped cell to catch.
    int n = 0;
    for (const RenderedPage& page : r.pages)
        for (const PageItem& it : page.items)
            if (it.type == PageItem::Type::Text && it.lines.size() > 1)
                ++n;
    return n;
}

// Uses pageOf to find the page, where a negative result means the text is on no page, and returns
// the first matching item on that page or null.
const PageItem* firstText(const RenderedReport& r, const QString& text)
{
    const int p = r.pageOf(text);
    return p < 0 ? nullptr : r.pages.at(p).findText(text);
}

// The tests read every print made during a test from reports, and clear it between prints when one
// test prints several times.
class PrintedGeometry : public demonstratives_test::DemoDatabase {
protected:
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
};

} // namespace

TEST_F(PrintedGeometry, Modelo20ProgramSumsStandUnderTheirColumns)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(11);
    ASSERT_EQ(reports.count(), 1);
    const RenderedReport& r = reports.last();
    const struct {
        const char* sum;
        const char* column;
    } columns[] = {
        {"progDOTAC_ATUAL", "Dotação Autorizada"},
        {"progLIQUIDADO", "Despesa Liquidada"},
        {"progMETA_PREVISTA", "Meta Física Prevista"},
        {"progMETA_REALIZADA", "Meta Física Realizada"},
    };
    // For each column, every item with the sum's name on the header's page must share both edges
    // with the header within kTol and be right-aligned.
    for (const auto& c : columns) {
        const PageItem* header = firstText(r, QString::fromUtf8(c.column));
        const int page = r.pageOf(QString::fromUtf8(c.column));
        ASSERT_TRUE(header) << c.column;
        const QList<const PageItem*> sums = r.pages.at(page).named(QString::fromLatin1(c.sum));
        ASSERT_FALSE(sums.isEmpty()) << c.sum;
        for (const PageItem* s : sums) {
            EXPECT_NEAR(s->rect.left(), header->rect.left(), kTol) << c.sum << " under " << c.column;
            EXPECT_NEAR(s->rect.right(), header->rect.right(), kTol) << c.sum << " under " << c.column;
            EXPECT_TRUE(s->alignment & Qt::AlignRight) << c.sum;
        }
    }
    // And so the program's planned target reads in the planned target's column.
    const PageItem* prevista = firstText(r, QStringLiteral("Meta Física Prevista"));
    const PageItem* produto = firstText(r, QStringLiteral("Produto"));
    ASSERT_TRUE(prevista && produto);
    // Only the first page's planned-target sum is checked. Its text must start inside the
    // planned-target column and to the right of the Produto column.
    const PageItem* meta = r.pages.first().named(QStringLiteral("progMETA_PREVISTA")).value(0);
    ASSERT_TRUE(meta);
    EXPECT_GE(meta->textArea().left(), prevista->rect.left());
    EXPECT_GE(meta->textArea().left(), produto->rect.right());
}

TEST_F(PrintedGeometry, RowRulesStayUnderWrappedCells)
{
    // Modelo 20 from the database: actions and comments wider than their columns.
    TFrmAnexos012_2016 window(db());
    window.executarLinha(11);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_GT(wrappedTexts(reports.last()), 0);
    EXPECT_EQ(struckThrough(reports.last()), QStringList()) << "Modelo 20";
    EXPECT_EQ(outOfTheirBox(reports.last()), QStringList()) << "Modelo 20";

    // Modelo 05 with an account serving many sources.
    Modelo05Report modelo05(db());
    ClientDataSet& rows = modelo05.CdsRel;
    // Each field is 1024 characters wide, so the long purpose list below fits in one field without
    // being cut.
    for (const char* f : {"BANCO", "AGENCIA", "CONTA", "FINALIDADE"})
        rows.addField(QString::fromLatin1(f), sql::FieldKind::String, 1024);
    rows.createDataSet();
    const QString purposes = QStringLiteral("Recursos Ordinários, Receita de Impostos - Educação, FUNDEB 60%, "
                                            "FUNDEB 40%, Receita de Impostos - Saúde, Transferências do SUS, "
                                            "Convênios com o Estado, Contribuição de Intervenção no Domínio Econômico");
    // Three accounts are written: 200, 201 and 202. Only 201 gets the long purpose list, so
    // exactly one cell wraps and the row after it can be checked.
    for (int i = 0; i < 3; ++i) {
        rows.append();
        rows.fieldByName("BANCO").setAsString("001");
        rows.fieldByName("AGENCIA").setAsString("1234-5");
        rows.fieldByName("CONTA").setAsString(QStringLiteral("20%1").arg(i));
        rows.fieldByName("FINALIDADE").setAsString(i == 1 ? purposes : QStringLiteral("Recursos Ordinários"));
        rows.post();
    }
    const RenderedReport m05 = modelo05.report().layout();
    const PageItem* wrapped = firstText(m05, purposes);
    ASSERT_TRUE(wrapped);
    EXPECT_GT(wrapped->lines.size(), 1);
    EXPECT_EQ(struckThrough(m05), QStringList()) << "Modelo 05";
    // The next row starts under the wrapped one.
    const PageItem* next = m05.pages.first().findText(QStringLiteral("202"));
    ASSERT_TRUE(next);
    EXPECT_GE(next->rect.top(), wrapped->rect.bottom() - kTol);
}

TEST_F(PrintedGeometry, Quadro05CaptionsStayInsideTheirBoxes)
{
    TFrmAnexos012_2016 window(db());
    window.executarLinha(4);
    ASSERT_EQ(reports.count(), 1);
    const RenderedReport& r = reports.last();
    EXPECT_GT(wrappedTexts(r), 0);
    EXPECT_EQ(outOfTheirBox(r), QStringList());
    EXPECT_EQ(struckThrough(r), QStringList());
    // Block C's lines keep their order under the grown header.
    const PageItem* header = firstText(r, QStringLiteral("Total Contabilizado (Anexo 11 Consolidado)"));
    // The first item of block C must start below the bottom of the header's text area, however
    // many lines that header wrapped to.
    const PageItem* first = firstText(r, Quadro05Report::itensBlocoC()[0]);
    ASSERT_TRUE(header && first);
    EXPECT_GT(first->rect.top(), header->textArea().bottom());
}

TEST_F(PrintedGeometry, QuadroTitlesStayWithinThePageRule)
{
    // An empty temporary folder serves as the data folder for the Quadro services.
    QTemporaryDir data;
    for (const QuadroContribuicoesSpec* spec : {&QuadroContribuicoesSpec::quadro08(), &QuadroContribuicoesSpec::quadro09()}) {
        // Cleared for each spec so the count of 1 refers to this spec's print only.
        reports.clear();
        QuadroContribuicoes q(db(), *spec, demonstratives_test::dataFolderServices(data.path()));
        q.imprimir();
        ASSERT_EQ(reports.count(), 1) << spec->nome.toStdString();
        const RenderedReport& r = reports.last();
        EXPECT_EQ(pastTheHeaderRule(r), QStringList()) << spec->nome.toStdString();
        EXPECT_EQ(outOfTheirBox(r), QStringList()) << spec->nome.toStdString();
        EXPECT_EQ(struckThrough(r), QStringList()) << spec->nome.toStdString();
        // The whole title is printed, on every page.
        EXPECT_EQ(demonstratives_test::named(r, QStringLiteral("lblTitulo")).size(), r.pageCount());
        EXPECT_TRUE(r.allTexts().contains(spec->titulo));
    }
    // The other demonstratives' frames as well.
    for (int row : {2, 3, 4, 10, 11, 12}) {
        reports.clear();
        TFrmAnexos012_2016 window(db());
        window.executarLinha(row);
        ASSERT_EQ(reports.count(), 1) << row;
        EXPECT_EQ(pastTheHeaderRule(reports.last()), QStringList()) << row;
    }
}

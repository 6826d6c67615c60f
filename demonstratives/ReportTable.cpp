/*
 * Builds report-table bands from a list of column descriptions. It produces a boxed, shaded column
 * header with an optional row of spanning captions, a detail line of data fields, a totals line of
 * sums and a shaded block title. Every builder places each column at the running sum of the widths
 * before it, so header cells, detail fields and sums line up vertically. addTable calls
 * addColumnHeader for the section's column-header band and then fills the detail band; addTotals
 * and addBlockTitle work on whatever band they are given.
 */
#include "demonstratives/ReportTable.h"

namespace qolt::demonstratives {

namespace {
const QColor kHeaderFill(0xE4, 0xE9, 0xF0);
const QColor kTitleFill(0xCF, 0xD9, 0xE6);

// Returns true as soon as one column carries a span caption. An empty list gives false, and the
// header then has a single row.
bool hasSpans(const QList<ReportColumn>& columns)
{
    for (const ReportColumn& c : columns)
        if (!c.span.isEmpty())
            return true;
    return false;
}

// One header cell is a box with a 0.2 border, filled with the header shade, holding a bold,
// centred, wrapping caption inset 0.5 at the top and bottom. The label is named only when a name
// is passed.
void headerCell(report::Band& band, const QString& caption, const QRectF& r, qreal pt, const QString& name)
{
    report::Box* box = band.addBox(r, 0.2);
    box->setFill(kHeaderFill);
    report::Label* l = band.addLabel(caption, r.adjusted(0, 0.5, 0, -0.5), Qt::AlignHCenter | Qt::AlignVCenter);
    l->setBold(true);
    l->setPointSize(pt);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setName(name);
}
} // namespace

qreal addColumnHeader(report::Band& band, const QList<ReportColumn>& columns, const TableStyle& style,
                      const QString& prefix)
{
    // With any span present the header has two rows: a span row of half a header row plus one,
    // then the caption row. With the default 8, top is 5 and the band is 13 high.
    const qreal top = hasSpans(columns) ? style.headerRow / 2 + 1 : 0;
    band.setHeight(top + style.headerRow);
    qreal x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ReportColumn& c = columns[i];
        // A span cell is drawn only at the first column of a run of adjacent columns with the same
        // span. The inner loop sums the run's widths, so two 20-wide columns give one 40-wide
        // cell. Columns with the same span that are not adjacent get separate cells.
        if (!c.span.isEmpty() && (i == 0 || columns[i - 1].span != c.span)) {
            qreal spanWidth = 0;
            for (int j = i; j < columns.size() && columns[j].span == c.span; ++j)
                spanWidth += columns[j].width;
            headerCell(band, c.span, {x, 0, spanWidth, top}, style.pointSize, {});
        }
        // Unspanned captions run the full header height, and spanned ones start under the span
        // row, so both end at top + headerRow.
        const qreal y = c.span.isEmpty() ? 0 : top;
        headerCell(band, c.caption, {x, y, c.width, top + style.headerRow - y}, style.pointSize,
                   prefix.isEmpty() ? QString() : prefix + QStringLiteral("Col%1").arg(i));
        x += c.width;
    }
    return x;
}

qreal addTable(report::Section& section, const QList<ReportColumn>& columns, const TableStyle& style,
               const QString& prefix)
{
    const qreal width = addColumnHeader(section.columnHeader(), columns, style, prefix);
    section.detail().setHeight(style.detailRow);
    qreal x = 0;
    for (const ReportColumn& c : columns) {
        // A column with no field still advances x and leaves a blank gap under its header.
        if (!c.field.isEmpty()) {
            report::DataField* f = section.detail().addField(c.field, {x, 0.3, c.width, style.detailRow - 0.3},
                                                             c.format, c.align | Qt::AlignVCenter);
            f->setPointSize(style.pointSize);
            f->setWordWrap(style.wrapDetail);
        }
        x += c.width;
    }
    // A thin rule at the bottom edge of the detail band, under every printed row.
    section.detail().addRule(style.detailRow, 0.05);
    return width;
}

qreal addTotals(report::Band& band, const QList<ReportColumn>& columns, const QString& caption,
                const QStringList& sumFields, const QString& prefix, qreal y, const TableStyle& style)
{
    const qreal h = 5;
    qreal x = 0;
    bool captionDone = false;
    qreal width = 0;
    for (const ReportColumn& c : columns)
        width += c.width;
    // The rule across the table's full width sits at y, directly above the sums.
    band.addLine(QLineF(0, y, width, y), 0.3);
    for (const ReportColumn& c : columns) {
        if (sumFields.contains(c.field)) {
            // The caption fills the space from 0 to the left edge of the first summed column. If
            // that column is the first one, the caption is zero wide.
            if (!captionDone) {
                report::Label* l = band.addLabel(caption, {0, y + 0.8, x, h}, Qt::AlignRight);
                l->setBold(true);
                l->setPointSize(style.pointSize + 0.5);
                captionDone = true;
            }
            report::SumField* s = band.addSum(c.field, {x, y + 0.8, c.width, h}, c.format);
            // Sums are always named, even with an empty prefix, unlike the header labels.
            s->setName(prefix + c.field);
            s->setBold(true);
            s->setPointSize(style.pointSize + 0.5);
        }
        x += c.width;
    }
    // The band only grows, never shrinks. Callers can stack several totals lines by adding the
    // returned 6.5 to y.
    if (band.height() < y + h + 1.5)
        band.setHeight(y + h + 1.5);
    return h + 1.5;
}

void addBlockTitle(report::Band& band, const QString& title, qreal width, const QString& name)
{
    // The fixed height of 9 leaves 3 blank above the 6-high box.
    band.setHeight(9);
    report::Box* box = band.addBox({0, 3, width, 6}, 0.2);
    box->setFill(kTitleFill);
    report::Label* t = band.addLabel(title, {0, 3.6, width, 5});
    t->setBold(true);
    t->setPointSize(8);
    t->setWordWrap(true);
    if (!name.isEmpty())
        t->setName(name);
}

} // namespace qolt::demonstratives

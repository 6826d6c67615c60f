#pragma once
// Tables of the demonstratives: a column list (caption, field, width,
// alignment, display format, optional caption spanning several columns) turned
// into a boxed column header that repeats on each page holding rows, a detail
// line and a totals line. The reports of the demonstratives describe their
// tables with these lists.
#include "platform/report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qolt::demonstratives {

struct ReportColumn {
    QString caption;
    QString field;            // empty: the column prints nothing in the detail line
    qreal width = 20;         // millimetres
    Qt::Alignment align = Qt::AlignLeft;
    QString format;           // display format of the field (amounts: kAmountFormat)
    QString span;             // caption over consecutive columns that share it
};

struct TableStyle {
    qreal headerRow = 8;      // height of one header row
    qreal detailRow = 4.6;
    qreal pointSize = 7;
    bool wrapDetail = false;  // long texts wrap and the line grows
};

// The boxed column header alone, at the top of `band` (which it sizes);
// returns the total width.
qreal addColumnHeader(report::Band& band, const QList<ReportColumn>& columns, const TableStyle& style = {},
                      const QString& prefix = {});

// Column header in the section's column-header band and one detail line per
// row; returns the total width. Header labels are named "<prefix>Col<n>".
qreal addTable(report::Section& section, const QList<ReportColumn>& columns, const TableStyle& style = {},
               const QString& prefix = {});

// A totals line at `y` of `band`: `caption` right-aligned before the first
// summed column, and under each column whose field is in `sumFields` the sum
// of that field, named "<prefix><field>". Returns the line's height.
qreal addTotals(report::Band& band, const QList<ReportColumn>& columns, const QString& caption,
                const QStringList& sumFields, const QString& prefix, qreal y = 0, const TableStyle& style = {});

// A shaded block title across `width` at the top of `band`, named `name`.
void addBlockTitle(report::Band& band, const QString& title, qreal width, const QString& name = {});

} // namespace qolt::demonstratives

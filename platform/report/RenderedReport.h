#pragma once
#include "platform/report/Report.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace qolt::report {

// One positioned thing on a page; coordinates in millimetres from the paper's
// top-left corner.
struct PageItem {
    enum class Type { Text, Line, Box };
    Type type = Type::Text;
    QString name;          // the element's name, if it has one
    QRectF rect;           // text and box area (for a line, its bounding box)
    // Text
    QString text;          // the full text
    QStringList lines;     // as laid out (wrapped or split at line breaks)
    qreal lineHeight = 0;  // millimetres per line
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString pagePattern;   // internal: text still waiting for page numbers
    // Line and box
    QLineF line;
    qreal penWidth = 0.2;
    QColor fill;           // invalid: not filled

    // Text: the area its lines take as painted (centred in the rect unless
    // aligned to its top or bottom), the padding left out.
    QRectF textArea() const;
};

struct RenderedPage {
    QList<PageItem> items;

    // Texts of the page's text items in print order.
    QStringList texts() const;
    // The first text item with exactly this text, or nullptr.
    const PageItem* findText(const QString& text) const;
    // Text items of the element named `name`.
    QList<const PageItem*> named(const QString& name) const;
};

struct RenderedReport {
    QPageLayout pageLayout;
    QString title;
    QList<RenderedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // Page index (0-based) of the first text item equal to `text`, or -1.
    int pageOf(const QString& text) const;
    // Every text of every page, in order.
    QStringList allTexts() const;
};

// Width of `text` printed in `font`, as the layout measures it (mm).
qreal textWidthMm(const QString& text, const FontSpec& font);

// Horizontal inner padding of text within its rect (mm): text in a box
// does not touch the box's border.
constexpr qreal kTextPaddingMm = 1.0;

} // namespace qolt::report

#pragma once
// Banded reports defined in code: a report is a section (pipeline, title,
// column header, detail, groups, summary) plus page setup, page header and
// page footer; sub-reports are elements of a band that hold a section of
// their own. All positions and sizes are in millimetres; an element's rect is
// relative to its band's top and the left margin of the page.
//
//   Report rep;
//   rep.setPage(QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
//   rep.pageHeader().setHeight(12);
//   rep.pageHeader().addLabel("QUADRO Nº 4", {0, 0, rep.contentWidth(), 6}, Qt::AlignCenter)->setBold(true);
//   rep.pageFooter().setHeight(6);
//   rep.pageFooter().addSystemField("Página {page} de {pages}", {200, 1, 77, 4}, Qt::AlignRight);
//   SubReport* sub = rep.detail().addSubReport("subRestos");
//   Section& s = sub->section();
//   s.setPipeline(&restos);                          // any ReportPipeline
//   s.title().setHeight(6); s.title().addLabel("RESTOS A PAGAR", {0, 0, 100, 6});
//   Group& g = s.addGroup("ANO");
//   g.header().setHeight(5);
//   g.header().addSum("INICIAL", {150, 0, 30, 5}, "#,0.00;-#,0.00");   // group total, shown ahead
//   s.detail().setHeight(5);
//   s.detail().addField("NOME", {0, 0, 100, 5});
//   s.detail().addField("INICIAL", {150, 0, 30, 5}, "#,0.00;-#,0.00", Qt::AlignRight);
//   s.summary().addSum("INICIAL", {150, 0, 30, 5}, "#,0.00;-#,0.00")->setName("totInicial");
//   rep.label("nomeEnt")->setCaption(entityName);     // before printing
//   RenderedReport pages = rep.layout();              // then preview / print / exportPdf
#include "platform/money/Decimal.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qolt::report {

class Band;
class Group;
class Report;
class ReportContext;
class ReportPipeline;
class Section;
class SubReport;
struct RenderedReport;

// A failure in the definition of a report (for example a sub-report reading
// the same pipeline as one of its enclosing sections).
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    qreal pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont toQFont() const;
    bool operator==(const FontSpec&) const = default;
};

enum class ElementKind { Label, DataField, SumField, Variable, SystemField, Line, Box, SubReport };

class Element {
public:
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    virtual ElementKind kind() const = 0;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF& mm) { m_rect = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    Band& band() const { return *m_band; }

protected:
    Element(Band* band, const QRectF& rect) : m_band(band), m_rect(rect) {}

private:
    Band* m_band;
    QString m_name;
    QRectF m_rect;
    bool m_visible = true;
};

// Common to everything that prints text. The font is the report's default
// font with this element's own size and style when set.
class TextElement : public Element {
public:
    FontSpec font() const;
    void setFont(const FontSpec& font) { m_font = font; m_ownFont = true; }
    void setBold(bool bold) { m_bold = bold; }
    void setItalic(bool italic) { m_italic = italic; }
    void setPointSize(qreal pt) { m_pointSize = pt; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    // Wraps the text at word boundaries within the width; the element, and so
    // its band, grows to hold every line, and what stands under it in the band
    // (texts, rules, boxes) moves down, boxes around it growing with it.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }

    // The text printed for the current row of `ctx`.
    virtual QString text(const ReportContext& ctx) const = 0;

protected:
    TextElement(Band* band, const QRectF& rect, Qt::Alignment a) : Element(band, rect), m_alignment(a) {}

private:
    FontSpec m_font;
    bool m_ownFont = false;
    bool m_bold = false;
    bool m_italic = false;
    qreal m_pointSize = 0;
    Qt::Alignment m_alignment;
    bool m_wordWrap = false;
};

// Fixed text; code may change the caption before printing or in a band's
// before-print callback.
class Label : public TextElement {
public:
    Label(Band* band, const QString& caption, const QRectF& rect, Qt::Alignment a)
        : TextElement(band, rect, a), m_caption(caption) {}
    ElementKind kind() const override { return ElementKind::Label; }
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QString text(const ReportContext&) const override { return m_caption; }

private:
    QString m_caption;
};

// Text rendered from a value through a display format (see formatValue):
// "#,0.00;-#,0.00" for amounts, "dd/mm/yyyy" for dates.
class FormattedElement : public TextElement {
public:
    const QString& displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& f) { m_format = f; }

protected:
    FormattedElement(Band* band, const QRectF& rect, const QString& format, Qt::Alignment a)
        : TextElement(band, rect, a), m_format(format) {}

private:
    QString m_format;
};

// A field of the current row, through a display format. Without an own
// pipeline the field is read from the section's row (or an enclosing one's when
// the section has none); with a pipeline that no enclosing section reads, from
// that pipeline's current row (header data such as the municipality's name).
class DataField : public FormattedElement {
public:
    DataField(Band* band, const QString& field, const QRectF& rect, const QString& format, Qt::Alignment a)
        : FormattedElement(band, rect, format, a), m_field(field) {}
    ElementKind kind() const override { return ElementKind::DataField; }
    const QString& field() const { return m_field; }
    ReportPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline* p) { m_pipeline = p; }
    QString text(const ReportContext& ctx) const override;

private:
    QString m_field;
    ReportPipeline* m_pipeline = nullptr;
};

// Sum of a field of the section's pipeline. What it adds up depends on its
// band: in the detail band, the rows so far (running total); in a group
// header or footer, the rows of that group (computed ahead for the header);
// in any other band, all rows of the section (for a sub-report: of this run
// of it, e.g. per master row).
class SumField : public FormattedElement {
public:
    SumField(Band* band, const QString& field, const QRectF& rect, const QString& format, Qt::Alignment a)
        : FormattedElement(band, rect, format, a), m_field(field) {}
    ElementKind kind() const override { return ElementKind::SumField; }
    const QString& field() const { return m_field; }
    // The value computed when its band last printed.
    const Decimal& value() const { return m_value; }
    QString text(const ReportContext& ctx) const override;

private:
    friend class Layouter;
    QString m_field;
    Decimal m_value;
};

// A value set by code (setValue, also from a before-print callback) or
// computed when its band prints (onCalc, which may read sums and fields).
class Variable : public FormattedElement {
public:
    using Calc = std::function<QVariant(const ReportContext&)>;
    Variable(Band* band, const QRectF& rect, const QString& format, Qt::Alignment a)
        : FormattedElement(band, rect, format, a) {}
    ElementKind kind() const override { return ElementKind::Variable; }
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; }
    void setValue(const Decimal& v) { m_value = QVariant::fromValue(v); }
    void setOnCalc(Calc calc) { m_calc = std::move(calc); }
    QString text(const ReportContext& ctx) const override;

private:
    friend class Layouter;
    QVariant m_value;
    Calc m_calc;
};

// Page and print data through a template: "{page}", "{pages}", "{date}"
// (dd/mm/yyyy), "{time}" (hh:mm), e.g. "Página {page} de {pages}".
class SystemField : public TextElement {
public:
    SystemField(Band* band, const QString& pattern, const QRectF& rect, Qt::Alignment a)
        : TextElement(band, rect, a), m_pattern(pattern) {}
    ElementKind kind() const override { return ElementKind::SystemField; }
    const QString& pattern() const { return m_pattern; }
    void setPattern(const QString& p) { m_pattern = p; }
    // The pattern with the date and time filled in; page numbers are filled in
    // once the whole report is laid out.
    QString text(const ReportContext& ctx) const override;

private:
    QString m_pattern;
};

// A line (horizontal, vertical or slanted) within its band.
class Line : public Element {
public:
    Line(Band* band, const QLineF& mm, qreal penWidthMm)
        : Element(band, QRectF(mm.p1(), mm.p2()).normalized()), m_line(mm), m_pen(penWidthMm) {}
    ElementKind kind() const override { return ElementKind::Line; }
    QLineF line() const { return m_line; }
    qreal penWidth() const { return m_pen; }
    // A vertical line that grows with its band (column rules beside wrapped text).
    bool stretchWithBand() const { return m_stretch; }
    void setStretchWithBand(bool s) { m_stretch = s; }

private:
    QLineF m_line;
    qreal m_pen;
    bool m_stretch = false;
};

class Box : public Element {
public:
    Box(Band* band, const QRectF& rect, qreal penWidthMm) : Element(band, rect), m_pen(penWidthMm) {}
    ElementKind kind() const override { return ElementKind::Box; }
    qreal penWidth() const { return m_pen; }
    void setPenWidth(qreal mm) { m_pen = mm; }
    QColor fill() const { return m_fill; }
    void setFill(const QColor& c) { m_fill = c; }
    bool stretchWithBand() const { return m_stretch; }
    void setStretchWithBand(bool s) { m_stretch = s; }

private:
    qreal m_pen;
    QColor m_fill;
    bool m_stretch = false;
};

using BeforePrint = std::function<void(ReportContext&)>;

enum class BandKind { PageHeader, Title, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// A horizontal strip printed at its place in the run. A band with no height
// and no elements prints nothing. The before-print callback runs each time the
// band is about to print (after its sums are computed, before its variables
// are calculated); it may change captions, variables and visibility, including
// the band's own (hiding it skips this printing).
class Band {
public:
    Band(Section* section, BandKind kind, Group* group = nullptr) : m_section(section), m_group(group), m_kind(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return m_kind; }
    Section& section() const { return *m_section; }
    Group* group() const { return m_group; }
    qreal height() const { return m_height; }
    void setHeight(qreal mm) { m_height = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    void setBeforePrint(BeforePrint callback) { m_beforePrint = std::move(callback); }
    const BeforePrint& beforePrint() const { return m_beforePrint; }
    bool isUsed() const { return m_height > 0 || !m_elements.empty(); }

    Label* addLabel(const QString& caption, const QRectF& mm, Qt::Alignment a = Qt::AlignLeft);
    DataField* addField(const QString& field, const QRectF& mm, const QString& displayFormat = {},
                        Qt::Alignment a = Qt::AlignLeft);
    SumField* addSum(const QString& field, const QRectF& mm, const QString& displayFormat = {},
                     Qt::Alignment a = Qt::AlignRight);
    Variable* addVariable(const QString& name, const QRectF& mm, const QString& displayFormat = {},
                          Qt::Alignment a = Qt::AlignRight);
    SystemField* addSystemField(const QString& pattern, const QRectF& mm, Qt::Alignment a = Qt::AlignLeft);
    Line* addLine(const QLineF& mm, qreal penWidthMm = 0.2);
    // A horizontal line across the page's printable width at `y`.
    Line* addRule(qreal y, qreal penWidthMm = 0.2);
    Box* addBox(const QRectF& mm, qreal penWidthMm = 0.2);
    // Sub-reports print one after the other below the band's own elements;
    // the rect's x shifts the sub-report's elements, the rest is unused.
    SubReport* addSubReport(const QString& name, qreal xOffsetMm = 0);

    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }
    std::vector<SubReport*> subReports() const;

private:
    template <class T, class... A>
    T* add(A&&... args);

    Section* m_section;
    Group* m_group;
    BandKind m_kind;
    qreal m_height = 0;
    bool m_visible = true;
    BeforePrint m_beforePrint;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// Rows with the same value of the break field (compared as text, numbers by
// value) form a group; its header prints before the first of them, its
// footer after the last.
class Group {
public:
    Group(Section* section, QString field);
    const QString& field() const { return m_field; }
    Band& header() { return m_header; }
    Band& footer() { return m_footer; }
    const Band& header() const { return m_header; }
    const Band& footer() const { return m_footer; }
    // Each group after the first begins on a new page.
    bool newPage() const { return m_newPage; }
    void setNewPage(bool v) { m_newPage = v; }

private:
    QString m_field;
    bool m_newPage = false;
    Band m_header;
    Band m_footer;
};

// What a report and a sub-report have in common. Without a pipeline the detail
// band prints once.
class Section {
public:
    explicit Section(Report* report, SubReport* owner = nullptr);
    virtual ~Section();
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    Report& report() const { return *m_report; }
    SubReport* owner() const { return m_owner; }
    ReportPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline* p) { m_pipeline = p; }

    // Printed once at the start (for a sub-report: at each run, also without rows).
    Band& title() { return m_title; }
    // Printed after the title and again at the top of each further page while
    // the section is printing (unless repeatColumnHeader is off).
    Band& columnHeader() { return m_columnHeader; }
    Band& detail() { return m_detail; }
    // Printed once after the last row (also without rows).
    Band& summary() { return m_summary; }
    bool repeatColumnHeader() const { return m_repeatHeader; }
    void setRepeatColumnHeader(bool v) { m_repeatHeader = v; }

    // Groups nest in the order added (the first is the outermost).
    Group& addGroup(const QString& breakField);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    // Every band of this section (not of its sub-reports), in print order.
    std::vector<Band*> bands();

private:
    Report* m_report;
    SubReport* m_owner;
    ReportPipeline* m_pipeline = nullptr;
    bool m_repeatHeader = true;
    Band m_title;
    Band m_columnHeader;
    Band m_detail;
    Band m_summary;
    std::vector<std::unique_ptr<Group>> m_groups;
};

class SubReport : public Element {
public:
    SubReport(Band* band, const QRectF& rect);
    ~SubReport() override;
    ElementKind kind() const override { return ElementKind::SubReport; }
    Section& section() { return *m_section; }
    const Section& section() const { return *m_section; }

    // Starts on a new page (unless the page holds nothing yet below its headers).
    bool newPage() const { return m_newPage; }
    void setNewPage(bool v) { m_newPage = v; }
    // When off, a run with no rows prints nothing at all; by default the title,
    // column header and summary print with empty totals.
    bool printWhenEmpty() const { return m_printWhenEmpty; }
    void setPrintWhenEmpty(bool v) { m_printWhenEmpty = v; }
    // Keeps only the rows whose `detailField` equals the enclosing row's
    // `masterField` (for pipelines that hold every detail row).
    void addLink(const QString& masterField, const QString& detailField);
    const QList<QPair<QString, QString>>& links() const { return m_links; }

private:
    std::unique_ptr<Section> m_section;
    bool m_newPage = false;
    bool m_printWhenEmpty = true;
    QList<QPair<QString, QString>> m_links;
};

class Report : public Section {
public:
    Report();
    ~Report() override;

    // A4 (or another size), orientation and margins in millimetres.
    void setPage(QPageLayout::Orientation orientation, const QMarginsF& marginsMm = QMarginsF(10, 10, 10, 10),
                 QPageSize::PageSizeId size = QPageSize::A4);
    QPageLayout pageLayout() const { return m_page; }
    // Printable width and height in millimetres.
    qreal contentWidth() const;
    qreal contentHeight() const;

    // At the top and the bottom of every page; the header grows only for a
    // wrapped text, the footer keeps its height.
    Band& pageHeader() { return m_pageHeader; }
    Band& pageFooter() { return m_pageFooter; }

    const FontSpec& defaultFont() const { return m_font; }
    void setDefaultFont(const FontSpec& f) { m_font = f; }
    // Document title (print job and PDF metadata).
    const QString& documentTitle() const { return m_title; }
    void setDocumentTitle(const QString& t) { m_title = t; }
    // The date and time printed by system fields (now, unless set).
    QDateTime printDateTime() const;
    void setPrintDateTime(const QDateTime& dt) { m_printed = dt; }

    // Elements by name, anywhere in the report and its sub-reports.
    Element* findElement(const QString& name) const;
    Label* label(const QString& name) const;
    Variable* variable(const QString& name) const;
    SumField* sum(const QString& name) const;
    SubReport* subReport(const QString& name) const;

    // Reads the pipelines and lays the report out on pages.
    RenderedReport layout();

private:
    QPageLayout m_page;
    Band m_pageHeader;
    Band m_pageFooter;
    FontSpec m_font;
    QString m_title;
    QDateTime m_printed;
};

namespace detail {
struct DataNode;
struct DataRow;
} // namespace detail

// What a callback and a text element see while a band prints.
class ReportContext {
public:
    Report& report() const { return *m_report; }
    Band* band() const { return m_band; }
    Section* section() const { return m_section; }
    // A field of the current row of this section; a section without a pipeline
    // (or without rows) asks the enclosing section. Field names ignore case.
    QVariant value(const QString& field) const;
    bool hasRow() const;
    // Rows of this run of the section, and the current one (0-based; -1 without rows).
    int rowCount() const;
    int rowIndex() const { return m_current; }
    // Sum of `field` over the band's scope (see SumField) as an exact decimal.
    Decimal total(const QString& field) const;
    // Value of the sum element named `name` as computed when its band last printed.
    Decimal sum(const QString& name) const;
    QVariant variable(const QString& name) const;
    // The page being filled (1-based).
    int pageNumber() const { return m_page; }
    const ReportContext* parent() const { return m_parent; }

private:
    friend class Layouter;
    Report* m_report = nullptr;
    Band* m_band = nullptr;
    Section* m_section = nullptr;
    const detail::DataNode* m_node = nullptr;
    const ReportContext* m_parent = nullptr;
    int m_begin = 0;    // scope [m_begin, m_end) of rows for sums
    int m_end = 0;
    int m_current = -1; // current row
    int m_page = 1;
};

} // namespace qolt::report

#include "platform/report/Report.h"

#include "platform/report/DisplayFormat.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportPipeline.h"

namespace qolt::report {

QFont FontSpec::toQFont() const
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Same glyph advances at every resolution, so a layout measured once holds
    // on screen, printer and PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    // Any letter spacing switches typographic ligatures off, so "fi" stays two
    // letters in PDF text (searchable, copyable); the spacing itself is a
    // fraction of a pixel.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return f;
}

// ---------------------------------------------------------------- elements

FontSpec TextElement::font() const
{
    FontSpec f = m_ownFont ? m_font : band().section().report().defaultFont();
    if (m_pointSize > 0)
        f.pointSize = m_pointSize;
    f.bold = f.bold || m_bold;
    f.italic = f.italic || m_italic;
    return f;
}

namespace {

// The enclosing context (this one included) whose section reads `p`.
const ReportContext* contextReading(const ReportContext* ctx, const ReportPipeline* p)
{
    for (; ctx; ctx = ctx->parent()) {
        if (ctx->section() && ctx->section()->pipeline() == p)
            return ctx;
    }
    return nullptr;
}

} // namespace

QString DataField::text(const ReportContext& ctx) const
{
    if (!m_pipeline)
        return formatValue(ctx.value(m_field), displayFormat());
    if (const ReportContext* owner = contextReading(&ctx, m_pipeline))
        return formatValue(owner->value(m_field), displayFormat());
    // A pipeline no section reads: its current row, as the caller left it.
    return m_pipeline->eof() ? QString() : formatValue(m_pipeline->value(m_field), displayFormat());
}

QString SumField::text(const ReportContext&) const
{
    return formatValue(QVariant::fromValue(m_value), displayFormat());
}

QString Variable::text(const ReportContext&) const
{
    return formatValue(m_value, displayFormat());
}

QString SystemField::text(const ReportContext& ctx) const
{
    const QDateTime when = ctx.report().printDateTime();
    QString t = m_pattern;
    t.replace(QLatin1String("{date}"), when.toString(QStringLiteral("dd/MM/yyyy")));
    t.replace(QLatin1String("{time}"), when.toString(QStringLiteral("hh:mm")));
    return t;
}

// ---------------------------------------------------------------- bands

template <class T, class... A>
T* Band::add(A&&... args)
{
    auto e = std::make_unique<T>(this, std::forward<A>(args)...);
    T* raw = e.get();
    m_elements.push_back(std::move(e));
    return raw;
}

Label* Band::addLabel(const QString& caption, const QRectF& mm, Qt::Alignment a)
{
    return add<Label>(caption, mm, a);
}

DataField* Band::addField(const QString& field, const QRectF& mm, const QString& displayFormat, Qt::Alignment a)
{
    return add<DataField>(field, mm, displayFormat, a);
}

SumField* Band::addSum(const QString& field, const QRectF& mm, const QString& displayFormat, Qt::Alignment a)
{
    return add<SumField>(field, mm, displayFormat, a);
}

Variable* Band::addVariable(const QString& name, const QRectF& mm, const QString& displayFormat, Qt::Alignment a)
{
    Variable* v = add<Variable>(mm, displayFormat, a);
    v->setName(name);
    return v;
}

SystemField* Band::addSystemField(const QString& pattern, const QRectF& mm, Qt::Alignment a)
{
    return add<SystemField>(pattern, mm, a);
}

Line* Band::addLine(const QLineF& mm, qreal penWidthMm)
{
    return add<Line>(mm, penWidthMm);
}

Line* Band::addRule(qreal y, qreal penWidthMm)
{
    return addLine(QLineF(0, y, section().report().contentWidth(), y), penWidthMm);
}

Box* Band::addBox(const QRectF& mm, qreal penWidthMm)
{
    return add<Box>(mm, penWidthMm);
}

SubReport* Band::addSubReport(const QString& name, qreal xOffsetMm)
{
    SubReport* s = add<SubReport>(QRectF(xOffsetMm, 0, 0, 0));
    s->setName(name);
    return s;
}

std::vector<SubReport*> Band::subReports() const
{
    std::vector<SubReport*> out;
    for (const auto& e : m_elements) {
        if (e->kind() == ElementKind::SubReport)
            out.push_back(static_cast<SubReport*>(e.get()));
    }
    return out;
}

Group::Group(Section* section, QString field)
    : m_field(std::move(field)), m_header(section, BandKind::GroupHeader, this),
      m_footer(section, BandKind::GroupFooter, this)
{
}

// ---------------------------------------------------------------- sections

Section::Section(Report* report, SubReport* owner)
    : m_report(report), m_owner(owner), m_title(this, BandKind::Title),
      m_columnHeader(this, BandKind::ColumnHeader), m_detail(this, BandKind::Detail),
      m_summary(this, BandKind::Summary)
{
}

Section::~Section() = default;

Group& Section::addGroup(const QString& breakField)
{
    m_groups.push_back(std::make_unique<Group>(this, breakField));
    return *m_groups.back();
}

std::vector<Band*> Section::bands()
{
    std::vector<Band*> out{&m_title, &m_columnHeader};
    for (auto& g : m_groups)
        out.push_back(&g->header());
    out.push_back(&m_detail);
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        out.push_back(&(*it)->footer());
    out.push_back(&m_summary);
    return out;
}

SubReport::SubReport(Band* band, const QRectF& rect)
    : Element(band, rect), m_section(std::make_unique<Section>(&band->section().report(), this))
{
}

SubReport::~SubReport() = default;

void SubReport::addLink(const QString& masterField, const QString& detailField)
{
    m_links.append({masterField, detailField});
}

// ---------------------------------------------------------------- report

Report::Report()
    : Section(this), m_page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                            QPageLayout::Millimeter),
      m_pageHeader(this, BandKind::PageHeader), m_pageFooter(this, BandKind::PageFooter)
{
}

Report::~Report() = default;

void Report::setPage(QPageLayout::Orientation orientation, const QMarginsF& marginsMm, QPageSize::PageSizeId size)
{
    m_page = QPageLayout(QPageSize(size), orientation, marginsMm, QPageLayout::Millimeter);
}

qreal Report::contentWidth() const
{
    return m_page.paintRect(QPageLayout::Millimeter).width();
}

qreal Report::contentHeight() const
{
    return m_page.paintRect(QPageLayout::Millimeter).height();
}

QDateTime Report::printDateTime() const
{
    return m_printed.isValid() ? m_printed : QDateTime::currentDateTime();
}

namespace {

Element* findIn(Section& s, const QString& name);

Element* findInBand(Band& b, const QString& name)
{
    for (const auto& e : b.elements()) {
        if (e->name() == name)
            return e.get();
        if (e->kind() == ElementKind::SubReport) {
            if (Element* found = findIn(static_cast<SubReport*>(e.get())->section(), name))
                return found;
        }
    }
    return nullptr;
}

Element* findIn(Section& s, const QString& name)
{
    for (Band* b : s.bands()) {
        if (Element* e = findInBand(*b, name))
            return e;
    }
    return nullptr;
}

template <class T>
T* findAs(const Report& r, const QString& name, ElementKind kind)
{
    Element* e = r.findElement(name);
    return e && e->kind() == kind ? static_cast<T*>(e) : nullptr;
}

} // namespace

Element* Report::findElement(const QString& name) const
{
    auto* self = const_cast<Report*>(this);
    if (Element* e = findInBand(self->m_pageHeader, name))
        return e;
    if (Element* e = findIn(*self, name))
        return e;
    return findInBand(self->m_pageFooter, name);
}

Label* Report::label(const QString& name) const
{
    return findAs<Label>(*this, name, ElementKind::Label);
}

Variable* Report::variable(const QString& name) const
{
    return findAs<Variable>(*this, name, ElementKind::Variable);
}

SumField* Report::sum(const QString& name) const
{
    return findAs<SumField>(*this, name, ElementKind::SumField);
}

SubReport* Report::subReport(const QString& name) const
{
    return findAs<SubReport>(*this, name, ElementKind::SubReport);
}

// ---------------------------------------------------------------- context

bool ReportContext::hasRow() const
{
    return m_node && m_current >= 0 && m_current < m_node->rows.size();
}

int ReportContext::rowCount() const
{
    return m_node && m_node->hasPipeline ? static_cast<int>(m_node->rows.size()) : 0;
}

QVariant ReportContext::value(const QString& field) const
{
    if (hasRow() && m_node->hasPipeline) {
        const auto& values = m_node->rows.at(m_current).values;
        auto it = values.constFind(field.toUpper());
        if (it != values.constEnd())
            return *it;
    }
    return m_parent ? m_parent->value(field) : QVariant();
}

Decimal ReportContext::total(const QString& field) const
{
    Decimal sum;
    if (!m_node || !m_node->hasPipeline)
        return sum;
    const QString key = field.toUpper();
    const int end = std::min(m_end, static_cast<int>(m_node->rows.size()));
    for (int i = std::max(0, m_begin); i < end; ++i) {
        if (auto d = toDecimal(m_node->rows.at(i).values.value(key)))
            sum += *d;
    }
    return sum;
}

Decimal ReportContext::sum(const QString& name) const
{
    SumField* s = m_report->sum(name);
    return s ? s->value() : Decimal();
}

QVariant ReportContext::variable(const QString& name) const
{
    Variable* v = m_report->variable(name);
    return v ? v->value() : QVariant();
}

} // namespace qolt::report

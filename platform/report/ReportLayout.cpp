// Lays a report out on pages: reads every pipeline once into a tree of rows
// (so group and sub-report totals can be computed ahead), then walks the
// sections band by band, breaking pages where a band does not fit.
#include "platform/report/DisplayFormat.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportPipeline.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>

namespace qolt::report {

using detail::DataNode;
using detail::DataRow;

namespace {

constexpr qreal kEps = 0.01;
constexpr int kMeasureDpi = 1200;
constexpr qreal kPxToMm = 25.4 / kMeasureDpi;

// Text measured on a high-resolution device, in millimetres.
class Measurer {
public:
    Measurer() : m_device(1, 1, QImage::Format_ARGB32)
    {
        const int dpm = qRound(kMeasureDpi / 0.0254);
        m_device.setDotsPerMeterX(dpm);
        m_device.setDotsPerMeterY(dpm);
    }

    const QFontMetricsF& metrics(const FontSpec& f)
    {
        const QString key = QStringLiteral("%1|%2|%3%4%5")
                                .arg(f.family)
                                .arg(f.pointSize)
                                .arg(int(f.bold))
                                .arg(int(f.italic))
                                .arg(int(f.underline));
        auto it = m_cache.find(key);
        if (it == m_cache.end())
            it = m_cache.insert(key, QFontMetricsF(f.toQFont(), &m_device));
        return *it;
    }

    static qreal widthMm(const QFontMetricsF& fm, const QString& s) { return fm.horizontalAdvance(s) * kPxToMm; }

    QStringList wrap(const QString& text, const FontSpec& font, qreal widthMm)
    {
        const QFontMetricsF& fm = metrics(font);
        QStringList lines;
        const QStringList paragraphs = QString(text).remove('\r').split('\n');
        for (const QString& para : paragraphs) {
            const QStringList words = para.split(' ', Qt::SkipEmptyParts);
            QString cur;
            for (const QString& w : words) {
                const QString candidate = cur.isEmpty() ? w : cur + ' ' + w;
                if (Measurer::widthMm(fm, candidate) <= widthMm) {
                    cur = candidate;
                    continue;
                }
                if (!cur.isEmpty())
                    lines << cur;
                cur = w;
                // A word wider than the line is cut where it no longer fits.
                while (cur.size() > 1 && Measurer::widthMm(fm, cur) > widthMm) {
                    qsizetype n = cur.size() - 1;
                    while (n > 1 && Measurer::widthMm(fm, cur.left(n)) > widthMm)
                        --n;
                    lines << cur.left(n);
                    cur = cur.mid(n);
                }
            }
            lines << cur;
        }
        return lines;
    }

private:
    QImage m_device;
    QHash<QString, QFontMetricsF> m_cache;
};

bool linksMatch(const DataRow* master, const QList<QPair<QString, QString>>& links, const DataRow& row)
{
    if (!master)
        return true;
    for (const auto& link : links) {
        if (keyText(master->value(link.first)) != keyText(row.value(link.second)))
            return false;
    }
    return true;
}

} // namespace

class Layouter {
public:
    explicit Layouter(Report& r) : m_report(r) {}
    RenderedReport run();

private:
    struct Active {
        Section* section;
        const ReportContext* ctx;
        bool headerShown;
        qreal xOffset;
        // Past its last detail row: a page begun now holds no row of the section
        // (only footers and the summary), so its column header is not repeated.
        bool rowsDone = false;
    };
    struct BandOut {
        QList<PageItem> items;
        qreal height = 0;
        bool skipped = false;
    };

    std::shared_ptr<DataNode> read(Section& s, const DataRow* master, const QList<QPair<QString, QString>>& links);
    void runSection(Section& s, const DataNode& node, const ReportContext* parent, qreal xOff);
    void placeBand(Band& b, ReportContext ctx, qreal xOff, qreal keepWithNext = 0);
    void runSubReports(Band& b, const ReportContext& ctx, qreal xOff);
    BandOut render(Band& b, ReportContext& ctx, qreal xOff);
    void put(const BandOut& o, qreal y);
    void startPage();
    void finishPage();
    void resolvePageNumbers();

    Report& m_report;
    RenderedReport m_out;
    Measurer m_measure;
    std::vector<Active> m_active;
    std::vector<const ReportPipeline*> m_reading;
    ReportContext m_rootCtx;
    const ReportContext* m_mainCtx = &m_rootCtx;
    qreal m_left = 0;
    qreal m_top = 0;
    qreal m_bottom = 0;
    qreal m_footerTop = 0;
    qreal m_y = 0;
    qreal m_bodyTop = 0;
};

std::shared_ptr<DataNode> Layouter::read(Section& s, const DataRow* master,
                                         const QList<QPair<QString, QString>>& links)
{
    auto node = std::make_shared<DataNode>();
    for (Band* b : s.bands()) {
        if (b->kind() == BandKind::Detail)
            continue;
        for (SubReport* sub : b->subReports())
            node->sectionChildren.insert(sub, read(sub->section(), master, sub->links()));
    }
    const std::vector<SubReport*> detailSubs = s.detail().subReports();
    ReportPipeline* p = s.pipeline();
    if (!p) {
        DataRow row;
        for (SubReport* sub : detailSubs)
            row.children.insert(sub, read(sub->section(), master, sub->links()));
        node->rows.append(row);
        return node;
    }
    // Reading a pipeline again inside its own walk would move its cursor under
    // the outer loop (and never end); refuse the definition instead.
    if (std::find(m_reading.begin(), m_reading.end(), p) != m_reading.end())
        throw ReportError(QStringLiteral("The pipeline \"%1\" is read by a sub-report nested in a section that "
                                         "reads it already").arg(p->name()).toStdString());
    m_reading.push_back(p);
    struct Guard {
        Layouter* l;
        ReportPipeline* p;
        ~Guard()
        {
            p->endRead();
            l->m_reading.pop_back();
        }
    } guard{this, p};
    p->beginRead();

    node->hasPipeline = true;
    const QStringList fields = p->fieldNames();
    for (p->first(); !p->eof(); p->next()) {
        DataRow row;
        for (const QString& f : fields)
            row.values.insert(f.toUpper(), p->value(f));
        if (!linksMatch(master, links, row))
            continue;
        for (SubReport* sub : detailSubs)
            row.children.insert(sub, read(sub->section(), &row, sub->links()));
        node->rows.append(std::move(row));
    }
    return node;
}

Layouter::BandOut Layouter::render(Band& b, ReportContext& ctx, qreal xOff)
{
    BandOut out;
    for (const auto& e : b.elements()) {
        if (e->kind() == ElementKind::SumField) {
            auto* s = static_cast<SumField*>(e.get());
            s->m_value = ctx.total(s->field());
        }
    }
    if (b.beforePrint())
        b.beforePrint()(ctx);
    if (!b.isVisible()) {
        out.skipped = true;
        return out;
    }
    for (const auto& e : b.elements()) {
        if (e->kind() == ElementKind::Variable) {
            auto* v = static_cast<Variable*>(e.get());
            if (v->m_calc)
                v->m_value = v->m_calc(ctx);
        }
    }

    // Every printed item with what the growth of wrapped text needs to know.
    struct Placed {
        PageItem item;
        qreal grownBy = 0;        // wrapped text taller than its rect
        bool stretch = false;     // a vertical line or box told to grow with its band
        bool processed = false;
    };
    std::vector<Placed> placed;
    for (const auto& e : b.elements()) {
        if (!e->isVisible() || e->kind() == ElementKind::SubReport)
            continue;
        Placed p;
        PageItem& it = p.item;
        it.name = e->name();
        if (e->kind() == ElementKind::Line) {
            auto* l = static_cast<Line*>(e.get());
            it.type = PageItem::Type::Line;
            it.line = l->line().translated(xOff, 0);
            it.rect = QRectF(it.line.p1(), it.line.p2()).normalized();
            it.penWidth = l->penWidth();
            p.stretch = l->stretchWithBand() && qFuzzyCompare(it.line.x1(), it.line.x2());
        } else if (e->kind() == ElementKind::Box) {
            auto* bx = static_cast<Box*>(e.get());
            it.type = PageItem::Type::Box;
            it.rect = bx->rect().translated(xOff, 0);
            it.penWidth = bx->penWidth();
            it.fill = bx->fill();
            p.stretch = bx->stretchWithBand();
        } else {
            auto* te = static_cast<TextElement*>(e.get());
            it.type = PageItem::Type::Text;
            it.rect = e->rect().translated(xOff, 0);
            it.font = te->font();
            it.alignment = te->alignment();
            it.text = te->text(ctx);
            if (e->kind() == ElementKind::SystemField &&
                (it.text.contains(QLatin1String("{page}")) || it.text.contains(QLatin1String("{pages}"))))
                it.pagePattern = it.text;
            it.lineHeight = m_measure.metrics(it.font).lineSpacing() * kPxToMm;
            if (te->wordWrap()) {
                it.lines = m_measure.wrap(it.text, it.font, it.rect.width() - 2 * kTextPaddingMm);
                p.grownBy = std::max<qreal>(0, it.lines.size() * it.lineHeight - it.rect.height());
            } else {
                it.lines = QString(it.text).remove('\r').split('\n');
            }
        }
        placed.push_back(std::move(p));
    }

    // Wrapped text grows downwards and pushes down what stands below it: level
    // by level (the text ending highest first), everything whose top is at or
    // below that text's bottom moves down by its growth, and boxes (a table
    // cell's frame) and stretching lines that reach down to it grow with it.
    // So a row rule under a wrapped cell stays under its last line and the
    // band grows by as much.
    qreal bandBottom = b.height();
    for (;;) {
        qreal level = 0;
        bool found = false;
        for (const Placed& p : placed) {
            if (p.grownBy > 0 && !p.processed && (!found || p.item.rect.bottom() < level)) {
                level = p.item.rect.bottom();
                found = true;
            }
        }
        if (!found)
            break;
        qreal by = 0;
        for (Placed& p : placed) {
            if (p.grownBy > 0 && !p.processed && p.item.rect.bottom() <= level + kEps) {
                by = std::max(by, p.grownBy);
                p.item.rect.setHeight(p.item.rect.height() + p.grownBy);
                p.processed = true;
                p.grownBy = -p.grownBy; // applied
            }
        }
        for (Placed& p : placed) {
            if (p.grownBy < 0)
                continue;
            PageItem& it = p.item;
            const bool horizontal = it.type == PageItem::Type::Line && qFuzzyCompare(it.line.y1(), it.line.y2());
            if (it.rect.top() >= level - kEps) {
                it.rect.translate(0, by);
                it.line.translate(0, by);
            } else if (it.type == PageItem::Type::Box && (p.stretch || it.rect.bottom() >= level - kEps)) {
                it.rect.setHeight(it.rect.height() + by);
            } else if (it.type == PageItem::Type::Line && !horizontal && p.stretch) {
                if (it.line.y2() >= it.line.y1())
                    it.line.setP2(it.line.p2() + QPointF(0, by));
                else
                    it.line.setP1(it.line.p1() + QPointF(0, by));
                it.rect = QRectF(it.line.p1(), it.line.p2()).normalized();
            }
        }
        for (Placed& p : placed)
            if (p.grownBy < 0)
                p.grownBy = 0;
        if (bandBottom >= level - kEps)
            bandBottom += by;
    }

    qreal height = bandBottom;
    for (Placed& p : placed) {
        if (p.item.type == PageItem::Type::Text)
            height = std::max(height, p.item.rect.bottom());
        if (p.item.type == PageItem::Type::Box)
            out.items.prepend(p.item); // under the text
        else
            out.items.append(p.item);
    }
    out.height = height;
    return out;
}

void Layouter::put(const BandOut& o, qreal y)
{
    RenderedPage& page = m_out.pages.last();
    for (PageItem it : o.items) {
        it.rect.translate(m_left, y);
        it.line.translate(m_left, y);
        page.items.append(it);
    }
}

void Layouter::startPage()
{
    if (!m_out.pages.isEmpty())
        finishPage();
    m_out.pages.append(RenderedPage{});
    m_y = m_top;
    const int pageNo = static_cast<int>(m_out.pages.size());
    Band& header = m_report.pageHeader();
    if (header.isUsed()) {
        ReportContext ctx = *m_mainCtx;
        ctx.m_band = &header;
        ctx.m_page = pageNo;
        BandOut o = render(header, ctx, 0);
        if (!o.skipped) {
            put(o, m_y);
            m_y += o.height;
        }
    }
    for (Active& a : m_active) {
        Band& ch = a.section->columnHeader();
        if (!a.headerShown || a.rowsDone || !a.section->repeatColumnHeader() || !ch.isUsed())
            continue;
        ReportContext ctx = *a.ctx;
        ctx.m_band = &ch;
        ctx.m_page = pageNo;
        BandOut o = render(ch, ctx, a.xOffset);
        if (!o.skipped) {
            put(o, m_y);
            m_y += o.height;
        }
    }
    m_bodyTop = m_y;
}

void Layouter::finishPage()
{
    Band& footer = m_report.pageFooter();
    if (!footer.isUsed())
        return;
    ReportContext ctx = *m_mainCtx;
    ctx.m_band = &footer;
    ctx.m_page = static_cast<int>(m_out.pages.size());
    BandOut o = render(footer, ctx, 0);
    if (!o.skipped)
        put(o, m_footerTop);
}

void Layouter::placeBand(Band& b, ReportContext ctx, qreal xOff, qreal keepWithNext)
{
    if (!b.isUsed())
        return;
    ctx.m_band = &b;
    ctx.m_page = static_cast<int>(m_out.pages.size());
    BandOut o = render(b, ctx, xOff);
    if (o.skipped)
        return;
    if (m_y + o.height + keepWithNext > m_bottom + kEps && m_y > m_bodyTop + kEps)
        startPage();
    put(o, m_y);
    m_y += o.height;
    runSubReports(b, ctx, xOff);
}

void Layouter::runSubReports(Band& b, const ReportContext& ctx, qreal xOff)
{
    for (SubReport* sub : b.subReports()) {
        if (!sub->isVisible())
            continue;
        std::shared_ptr<DataNode> child;
        if (b.kind() == BandKind::Detail) {
            if (ctx.m_current >= 0 && ctx.m_current < ctx.m_node->rows.size())
                child = ctx.m_node->rows.at(ctx.m_current).children.value(sub);
        } else {
            child = ctx.m_node->sectionChildren.value(sub);
        }
        if (!child)
            continue;
        if (child->hasPipeline && child->rows.isEmpty() && !sub->printWhenEmpty())
            continue;
        if (sub->newPage() && m_y > m_bodyTop + kEps)
            startPage();
        runSection(sub->section(), *child, &ctx, xOff + sub->rect().x());
    }
}

void Layouter::runSection(Section& s, const DataNode& node, const ReportContext* parent, qreal xOff)
{
    const int n = node.hasPipeline ? static_cast<int>(node.rows.size()) : 0;
    ReportContext sc;
    sc.m_report = &m_report;
    sc.m_section = &s;
    sc.m_node = &node;
    sc.m_parent = parent;
    sc.m_begin = 0;
    sc.m_end = n;
    sc.m_current = node.hasPipeline ? (n > 0 ? 0 : -1) : 0;
    const bool isMain = &s == static_cast<Section*>(&m_report);
    if (isMain)
        m_mainCtx = &sc;
    m_active.push_back({&s, &sc, false, xOff});

    auto ctxFor = [&](int begin, int end, int current) {
        ReportContext c = sc;
        c.m_begin = begin;
        c.m_end = end;
        c.m_current = current;
        return c;
    };
    const qreal detailH = s.detail().height();
    placeBand(s.title(), sc, xOff, s.columnHeader().height() + detailH);
    placeBand(s.columnHeader(), sc, xOff, detailH);
    m_active.back().headerShown = true;

    if (!node.hasPipeline) {
        placeBand(s.detail(), sc, xOff);
        m_active.back().rowsDone = true;
    } else {
        const auto& groups = s.groups();
        const int levels = static_cast<int>(groups.size());
        std::vector<int> start(levels, 0);
        std::vector<int> headersPrinted(levels, 0);
        auto key = [&](int row, int level) { return keyText(node.rows.at(row).value(groups[level]->field())); };
        auto groupEnd = [&](int level, int from) {
            int j = from + 1;
            for (; j < n; ++j) {
                bool same = true;
                for (int g = 0; g <= level && same; ++g)
                    same = key(j, g) == key(from, g);
                if (!same)
                    break;
            }
            return j;
        };
        for (int i = 0; i < n; ++i) {
            int brk = levels;
            if (i == 0) {
                brk = 0;
            } else {
                for (int g = 0; g < levels; ++g) {
                    if (key(i, g) != key(i - 1, g)) {
                        brk = g;
                        break;
                    }
                }
                for (int g = levels - 1; g >= brk; --g) {
                    sc.m_current = i - 1;
                    placeBand(groups[g]->footer(), ctxFor(start[g], i, i - 1), xOff);
                }
            }
            sc.m_current = i;
            for (int g = brk; g < levels; ++g) {
                start[g] = i;
                if (groups[g]->newPage() && headersPrinted[g] > 0 && m_y > m_bodyTop + kEps)
                    startPage();
                ++headersPrinted[g];
                placeBand(groups[g]->header(), ctxFor(i, groupEnd(g, i), i), xOff, detailH);
            }
            placeBand(s.detail(), ctxFor(0, i + 1, i), xOff);
        }
        m_active.back().rowsDone = true;
        sc.m_current = n - 1;
        for (int g = levels - 1; g >= 0 && n > 0; --g)
            placeBand(groups[g]->footer(), ctxFor(start[g], n, n - 1), xOff);
    }
    placeBand(s.summary(), sc, xOff);
    m_active.pop_back();
    if (isMain) {
        m_rootCtx = sc;
        m_rootCtx.m_parent = nullptr;
        m_mainCtx = &m_rootCtx;
    }
}

void Layouter::resolvePageNumbers()
{
    const QString pages = QString::number(m_out.pages.size());
    for (qsizetype p = 0; p < m_out.pages.size(); ++p) {
        for (PageItem& it : m_out.pages[p].items) {
            if (it.pagePattern.isEmpty())
                continue;
            it.text = QString(it.pagePattern)
                          .replace(QLatin1String("{pages}"), pages)
                          .replace(QLatin1String("{page}"), QString::number(p + 1));
            it.lines = QStringList{it.text};
            it.pagePattern.clear();
        }
    }
}

RenderedReport Layouter::run()
{
    const QPageLayout page = m_report.pageLayout();
    m_out.pageLayout = page;
    m_out.title = m_report.documentTitle();
    const QRectF paint = page.paintRect(QPageLayout::Millimeter);
    m_left = paint.left();
    m_top = paint.top();
    m_footerTop = paint.bottom() - m_report.pageFooter().height();
    m_bottom = m_footerTop;

    std::shared_ptr<DataNode> root = read(m_report, nullptr, {});
    m_rootCtx.m_report = &m_report;
    m_rootCtx.m_section = &m_report;
    m_rootCtx.m_node = root.get();
    m_rootCtx.m_end = root->hasPipeline ? static_cast<int>(root->rows.size()) : 0;
    m_rootCtx.m_current = root->rows.isEmpty() ? -1 : 0;

    startPage();
    runSection(m_report, *root, nullptr, 0);
    finishPage();
    resolvePageNumbers();
    m_mainCtx = nullptr;
    return std::move(m_out);
}

RenderedReport Report::layout()
{
    Layouter l(*this);
    return l.run();
}

// ---------------------------------------------------------------- output model

qreal textWidthMm(const QString& text, const FontSpec& font)
{
    Measurer m;
    return Measurer::widthMm(m.metrics(font), text);
}

QRectF PageItem::textArea() const
{
    const qreal total = lineHeight * lines.size();
    qreal top = rect.top();
    if (alignment & Qt::AlignBottom)
        top += rect.height() - total;
    else if (!(alignment & Qt::AlignTop))
        top += (rect.height() - total) / 2;
    qreal widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, textWidthMm(l, font));
    qreal left = rect.left() + kTextPaddingMm;
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    const qreal room = rect.width() - 2 * kTextPaddingMm;
    if (h & Qt::AlignRight)
        left += room - widest;
    else if (h & Qt::AlignHCenter)
        left += (room - widest) / 2;
    return QRectF(left, top, widest, total);
}

QStringList RenderedPage::texts() const
{
    QStringList out;
    for (const PageItem& it : items) {
        if (it.type == PageItem::Type::Text)
            out << it.text;
    }
    return out;
}

const PageItem* RenderedPage::findText(const QString& text) const
{
    for (const PageItem& it : items) {
        if (it.type == PageItem::Type::Text && it.text == text)
            return &it;
    }
    return nullptr;
}

QList<const PageItem*> RenderedPage::named(const QString& name) const
{
    QList<const PageItem*> out;
    for (const PageItem& it : items) {
        if (it.name == name)
            out << &it;
    }
    return out;
}

int RenderedReport::pageOf(const QString& text) const
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i).findText(text))
            return static_cast<int>(i);
    }
    return -1;
}

QStringList RenderedReport::allTexts() const
{
    QStringList out;
    for (const RenderedPage& p : pages)
        out += p.texts();
    return out;
}

} // namespace qolt::report

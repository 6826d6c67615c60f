#include "platform/report/ReportOutput.h"

#include <QFile>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace qolt::report {

namespace {

QPageLayout paperLayout(const RenderedReport& report)
{
    QPageLayout layout = report.pageLayout;
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    return layout;
}

} // namespace

void paintPage(QPainter& painter, const RenderedPage& page)
{
    const qreal kx = painter.device()->logicalDpiX() / 25.4;
    const qreal ky = painter.device()->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF& mm) {
        return QRectF(mm.x() * kx, mm.y() * ky, mm.width() * kx, mm.height() * ky);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& it : page.items) {
        switch (it.type) {
        case PageItem::Type::Box: {
            painter.setPen(it.penWidth > 0 ? QPen(Qt::black, it.penWidth * kx) : QPen(Qt::NoPen));
            painter.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(toDevice(it.rect));
            break;
        }
        case PageItem::Type::Line: {
            painter.setPen(QPen(Qt::black, it.penWidth * kx, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(it.line.x1() * kx, it.line.y1() * ky),
                             QPointF(it.line.x2() * kx, it.line.y2() * ky));
            break;
        }
        case PageItem::Type::Text: {
            painter.setPen(Qt::black);
            painter.setFont(it.font.toQFont());
            const QRectF r = toDevice(it.rect);
            const qreal lineH = it.lineHeight * ky;
            const qreal total = lineH * it.lines.size();
            qreal top = r.top();
            if (it.alignment & Qt::AlignBottom)
                top += r.height() - total;
            else if (!(it.alignment & Qt::AlignTop))
                top += (r.height() - total) / 2; // centred unless asked otherwise
            Qt::Alignment h = it.alignment & Qt::AlignHorizontal_Mask;
            if (h == Qt::AlignJustify || h == 0)
                h = Qt::AlignLeft;
            const qreal pad = kTextPaddingMm * kx;
            for (qsizetype i = 0; i < it.lines.size(); ++i) {
                const QRectF lr(r.left() + pad, top + i * lineH, r.width() - 2 * pad, lineH);
                painter.drawText(lr, int(h | Qt::AlignVCenter) | Qt::TextDontClip | Qt::TextSingleLine,
                                 it.lines.at(i));
            }
            break;
        }
        }
    }
    painter.restore();
}

void paintPages(QPainter& painter, const RenderedReport& report, const std::function<bool()>& newPage)
{
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !newPage())
            return;
        paintPage(painter, report.pages.at(i));
    }
}

bool exportPdf(const RenderedReport& report, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(paperLayout(report));
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Qolt"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("PDF could not be started");
            return false;
        }
        paintPages(painter, report, [&] { return writer.newPage(); });
        painter.end();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QImage renderPageImage(const RenderedReport& report, int pageIndex, int dpi)
{
    const QSizeF mm = report.pageLayout.fullRect(QPageLayout::Millimeter).size();
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    if (pageIndex < 0 || pageIndex >= report.pages.size())
        return image;
    QPainter painter(&image);
    paintPage(painter, report.pages.at(pageIndex));
    return image;
}

} // namespace qolt::report

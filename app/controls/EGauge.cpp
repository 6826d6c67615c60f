#include "app/controls/EGauge.h"

#include "app/controls/BgrColor.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace qolt {

long long roundHalfEven(long long num, long long den)
{
    long long q = num / den;
    long long r = num % den;
    if (r < 0) { // floor division
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2 != 0)))
        ++q;
    return q;
}

TEvGauge::TEvGauge(QWidget* parent)
    : QWidget(parent), m_boxColor(colorFromBgr(bgr::Navy)), m_color(palette().color(QPalette::Button))
{
    QFont f = font();
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    resize(200, 18);
    adjustSize();
}

int TEvGauge::inset() const
{
    return (m_bevel != bvNone ? 1 : 0) + (m_border == bsSingle ? 1 : 0) + m_margin;
}

int TEvGauge::boxWidth() const
{
    const int w = width() - 2 * inset() - m_boxSpace * (m_boxNumber - 1);
    if (w <= 0)
        return 0;
    return (w + m_boxNumber - 1) / m_boxNumber; // rounded up
}

int TEvGauge::filledBoxes() const
{
    return int(roundHalfEven((long long)(m_progress - m_min) * m_boxNumber, m_max - m_min));
}

int TEvGauge::barWidth(int contentWidth) const
{
    return int(roundHalfEven((long long)(m_progress - m_min) * contentWidth, m_max - m_min));
}

int TEvGauge::percent() const
{
    return int(roundHalfEven((long long)(m_progress - m_min) * 100, m_max - m_min));
}

void TEvGauge::adjustSize()
{
    if (!m_autoSize || m_adjusting)
        return;
    m_adjusting = true;
    const int in = inset();
    if (m_style == gsBoxes) {
        const int w = boxWidth() * m_boxNumber + 2 * in + m_boxSpace * (m_boxNumber - 1);
        if (w != width())
            resize(w, height());
    } else if (m_style == gsImage && !m_image.isNull()) {
        resize(m_image.width() + 2 * in, m_image.height() + 2 * in);
    }
    m_adjusting = false;
}

void TEvGauge::geometryChanged()
{
    adjustSize();
    update();
}

void TEvGauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustSize();
}

void TEvGauge::setAutoSize(bool on)
{
    m_autoSize = on;
    geometryChanged();
}

void TEvGauge::setBevelStyle(BevelStyle style)
{
    m_bevel = style;
    geometryChanged();
}

void TEvGauge::setBorderStyle(BorderStyle style)
{
    m_border = style;
    geometryChanged();
}

void TEvGauge::setBoxColor(const QColor& color)
{
    m_boxColor = color;
    update();
}

void TEvGauge::setBoxNumber(int n)
{
    if (n < 2 || n > 100)
        return;
    m_boxNumber = n;
    if (!m_autoSize) {
        // Keep the width: count the boxes of the new width that fit in it.
        const int bw = boxWidth();
        if (bw + m_boxSpace > 0) {
            const int inner = width() - 2 * inset();
            const int x = (inner + bw + m_boxSpace - 1) / (bw + m_boxSpace);
            if (x >= 2 && x <= 100)
                m_boxNumber = x;
        }
    }
    geometryChanged();
}

void TEvGauge::setBoxSpace(int n)
{
    if (n < 1 || n > 10)
        return;
    m_boxSpace = n;
    geometryChanged();
}

void TEvGauge::setGaugeStyle(GaugeStyle style)
{
    m_style = style;
    geometryChanged();
}

void TEvGauge::setImage(const QImage& image)
{
    m_image = image;
    geometryChanged();
}

void TEvGauge::setMargin(int n)
{
    if (n < 0 || n > 9)
        return;
    m_margin = n;
    geometryChanged();
}

void TEvGauge::setMaxValue(int v)
{
    if (v <= m_min)
        return;
    m_max = v;
    if (m_progress > m_max)
        m_progress = m_max;
    update();
}

void TEvGauge::setMinValue(int v)
{
    if (v >= m_max)
        return;
    m_min = v;
    if (m_progress < m_min)
        m_progress = m_min;
    update();
}

void TEvGauge::setProgress(int v)
{
    v = std::clamp(v, m_min, m_max);
    if (v == m_progress)
        return;
    m_progress = v;
    repaint();
}

void TEvGauge::setShowPercent(bool on)
{
    m_showPercent = on;
    update();
}

void TEvGauge::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TEvGauge::Add(int n)
{
    setProgress(m_progress + n);
    repaint();
}

void TEvGauge::Initialize(int min, int max)
{
    setMinValue(min);
    setMaxValue(max);
    m_progress = std::clamp(0, m_min, m_max);
    repaint();
}

void TEvGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    if (m_border == bsSingle) {
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (m_bevel != bvNone) {
        const QColor dark = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const QColor topLeft = m_bevel == bvLowered ? dark : light;
        const QColor bottomRight = m_bevel == bvLowered ? light : dark;
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    const int in = inset();
    const QSize content(width() - 2 * in, height() - 2 * in);
    if (content.width() <= 0 || content.height() <= 0)
        return;
    QPixmap pm(content);
    pm.fill(m_color);
    {
        QPainter q(&pm);
        switch (m_style) {
        case gsBoxes: {
            const int bw = boxWidth();
            const int n = filledBoxes();
            for (int i = 0; i < n; ++i)
                q.fillRect(QRect(i * (bw + m_boxSpace), 0, bw, content.height()), m_boxColor);
            break;
        }
        case gsBar:
            q.fillRect(QRect(0, 0, barWidth(content.width()), content.height()), m_boxColor);
            break;
        case gsImage:
            if (!m_image.isNull()) {
                const int srcW = barWidth(m_image.width());
                const int dstW = barWidth(content.width());
                if (srcW > 0 && dstW > 0)
                    q.drawImage(QRect(0, 0, dstW, content.height()), m_image,
                                QRect(0, 0, srcW, m_image.height()));
            }
            break;
        }
        if (m_showPercent) {
            q.setFont(font());
            q.setPen(palette().color(QPalette::WindowText));
            q.drawText(QRect(QPoint(0, 0), content), Qt::AlignCenter, percentText());
        }
    }
    p.drawPixmap(in, in, pm);
}

} // namespace qolt

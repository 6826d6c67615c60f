#pragma once
#include <QImage>
#include <QWidget>

namespace qolt {

// Progress gauge drawn as a row of boxes, a bar or the left part of a picture.
// Values outside a property's accepted range are ignored (the property keeps its value).
class TEvGauge : public QWidget {
    Q_OBJECT
public:
    enum BevelStyle { bvLowered, bvNone, bvRaised };
    enum BorderStyle { bsNone, bsSingle };
    enum GaugeStyle { gsBoxes, gsBar, gsImage };
    Q_ENUM(BevelStyle)
    Q_ENUM(BorderStyle)
    Q_ENUM(GaugeStyle)

    explicit TEvGauge(QWidget* parent = nullptr);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    BevelStyle bevelStyle() const { return m_bevel; }
    void setBevelStyle(BevelStyle style);
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style);
    QColor BoxColor() const { return m_boxColor; }
    void setBoxColor(const QColor& color);
    int BoxNumber() const { return m_boxNumber; }
    void setBoxNumber(int n);  // 2..100
    int BoxSpace() const { return m_boxSpace; }
    void setBoxSpace(int n);   // 1..10
    GaugeStyle gaugeStyle() const { return m_style; }
    void setGaugeStyle(GaugeStyle style);
    QImage Image() const { return m_image; }
    void setImage(const QImage& image);
    int Margin() const { return m_margin; }
    void setMargin(int n);     // 0..9
    int MaxValue() const { return m_max; }
    void setMaxValue(int v);   // above MinValue
    int MinValue() const { return m_min; }
    void setMinValue(int v);   // below MaxValue
    int Progress() const { return m_progress; }
    void setProgress(int v);   // kept within MinValue..MaxValue
    bool ShowPercent() const { return m_showPercent; }
    void setShowPercent(bool on);
    // Background of the gauge (button face by default).
    QColor Color() const { return m_color; }
    void setColor(const QColor& color);

    // Progress += n and repaint at once.
    void Add(int n);
    // MinValue := min, MaxValue := max (each by its rules, in this order), Progress := 0, repaint.
    void Initialize(int min, int max);

    // What a paint shows (exact; halves round to the even neighbour).
    int inset() const;
    int boxWidth() const;
    int filledBoxes() const;
    int barWidth(int contentWidth) const;
    int percent() const;
    QString percentText() const { return QString::number(percent()) + QLatin1Char('%'); }

    QSize sizeHint() const override { return QSize(200, 18); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void adjustSize();
    void geometryChanged();

    bool m_autoSize = true;
    BevelStyle m_bevel = bvLowered;
    BorderStyle m_border = bsNone;
    QColor m_boxColor;
    int m_boxNumber = 20;
    int m_boxSpace = 1;
    GaugeStyle m_style = gsBoxes;
    QImage m_image;
    int m_margin = 1;
    int m_max = 100;
    int m_min = 0;
    int m_progress = 20;
    bool m_showPercent = false;
    QColor m_color;
    bool m_adjusting = false;
};

// Nearest integer of num / den (den > 0), halves to the even neighbour.
long long roundHalfEven(long long num, long long den);

} // namespace qolt

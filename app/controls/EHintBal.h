#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QFontMetrics;
class QTimer;

namespace qolt {

// Where a balloon stands and where its tail points.
struct BalloonGeometry {
    QRect rect;              // in global coordinates
    int horizontal = 1;      // +1 tail on the left, -1 tail on the right
    int vertical = 1;        // +1 tail at the bottom, -1 tail at the top
    QStringList lines;
    int lineHeight = 0;
};

// Splits `text` at `separator`, sizes the balloon for `fm` and places it above
// `hintRect` (the rectangle the platform computed below the mouse pointer),
// flipped to stay on `desktop`.
BalloonGeometry computeBalloonGeometry(const QRect& hintRect, const QString& text, QChar separator,
                                       const QFontMetrics& fm, const QRect& desktop);

// The balloon window: a rounded box with a tail, black outline, no border.
class TEvHintBalloonWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEvHintBalloonWindow(QWidget* parent = nullptr);

    // Shows `hint` for `rect` with the settings of the current balloon component.
    void ActivateHint(const QRect& rect, const QString& hint);
    const BalloonGeometry& geometryShown() const { return m_geometry; }
    bool isShowing() const { return m_showing; }
    // The picture drawn for the last hint.
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    BalloonGeometry m_geometry;
    QPixmap m_picture;
    bool m_showing = false;
};

// While it exists every hint (tool tip) of the application shows in a balloon.
// The most recently created component is the one whose settings the balloons use.
class TEvHintBalloon : public QObject {
    Q_OBJECT
public:
    explicit TEvHintBalloon(QObject* owner = nullptr);
    ~TEvHintBalloon() override;

    QColor Color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    QFont Font() const { return m_font; }
    void setFont(const QFont& f) { m_font = f; }
    // How long a balloon stays, in milliseconds.
    int HintPause() const { return m_hintPause; }
    void setHintPause(int ms) { m_hintPause = ms; }
    // Delay before a balloon shows, in milliseconds (the platform's own tool-tip
    // delay runs first, so shorter values show after that delay).
    int HintTime() const { return m_hintTime; }
    void setHintTime(int ms) { m_hintTime = ms; }
    QChar LineSeparator() const { return m_separator; }
    void setLineSeparator(QChar c) { m_separator = c; }

    static TEvHintBalloon* current();
    TEvHintBalloonWindow* window() const { return m_window; }
    // Shows `text` for a pointer at `globalPos` now.
    void showHint(const QPoint& globalPos, const QString& text);
    void hideHint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor m_color;
    QFont m_font;
    int m_hintPause = 5000;
    int m_hintTime = 500;
    QChar m_separator = QLatin1Char('&');
    TEvHintBalloon* m_previous = nullptr;
    TEvHintBalloonWindow* m_window = nullptr;
    QTimer* m_showTimer = nullptr;
    QTimer* m_hideTimer = nullptr;
    QPoint m_pendingPos;
    QString m_pendingText;
    QPointer<QWidget> m_pendingWidget;
};

} // namespace qolt

#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace qolt {

// Recolours whichever input control has the keyboard focus, anywhere in the
// application, and gives it its own colour and font back when the focus leaves.
// One control is remembered for the whole application, whatever the number of
// components.
class TEvFocusColor : public QObject {
    Q_OBJECT
public:
    enum ControlKind {
        fcEdit = 0x01,     // line edits, spin boxes and date edits
        fcMemo = 0x02,     // plain-text edits, text edits without rich text
        fcComboBox = 0x04,
        fcListBox = 0x08,  // list views and list widgets
        fcRichEdit = 0x10, // text edits accepting rich text
        fcTreeView = 0x20, // tree views showing a tree
        fcListView = 0x40, // tables, and tree views used as a flat list
    };
    Q_DECLARE_FLAGS(ControlKinds, ControlKind)

    // The font starts as a copy of `owner`'s font when it is a widget.
    explicit TEvFocusColor(QObject* owner = nullptr);
    ~TEvFocusColor() override;

    bool ChangeColor() const { return m_changeColor; }
    void setChangeColor(bool on);
    bool ChangeFont() const { return m_changeFont; }
    void setChangeFont(bool on);
    QColor Color() const { return m_color; }
    void setColor(const QColor& color);
    ControlKinds Controls() const { return m_controls; }
    void setControls(ControlKinds kinds);
    QFont Font() const { return m_font; }
    void setFont(const QFont& font);
    // Controls whose "Tag" property equals it are left alone; 0 skips nothing.
    int SkipTag() const { return m_skipTag; }
    void setSkipTag(int tag);
    // Further classes handled, by class name (without regard to case).
    QStringList SpecialControls() const { return m_special; }
    void setSpecialControls(const QStringList& classNames);
    // May veto the recolouring of one control by setting `change` to false.
    std::function<void(QObject* sender, QWidget* control, bool& change)> OnChangeControl;

    // The control recoloured now (nullptr when none).
    static QWidget* recoloredControl();

    // Handles `now` as the newly focused control (what the focus notification does).
    void activeControlChanged(QWidget* now);

private:
    bool handles(QWidget* w) const;
    static void restoreRemembered();
    void refresh();

    bool m_changeColor = true;
    bool m_changeFont = true;
    QColor m_color;
    ControlKinds m_controls;
    QFont m_font;
    int m_skipTag = 0;
    QStringList m_special;
};

} // namespace qolt

Q_DECLARE_OPERATORS_FOR_FLAGS(qolt::TEvFocusColor::ControlKinds)

#include "app/controls/EFocCol.h"

#include "app/controls/BgrColor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace qolt {

namespace {

// The one control recoloured in the whole application, with what it had.
struct Remembered {
    QPointer<QWidget> control;
    QPalette palette;
    bool ownPalette = false;
    QFont font;
    bool ownFont = false;
};
Remembered& remembered()
{
    static Remembered r;
    return r;
}

// The control that takes the colour: the combo box or spin box around its line edit.
QWidget* targetOf(QWidget* w)
{
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        QWidget* parent = le->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))
            return parent;
    }
    return w;
}

} // namespace

TEvFocusColor::TEvFocusColor(QObject* owner)
    : QObject(owner), m_color(QApplication::palette().color(QPalette::ToolTipBase)),
      m_controls(fcEdit | fcMemo | fcComboBox | fcListBox | fcRichEdit)
{
    if (auto* w = qobject_cast<QWidget*>(owner))
        m_font = w->font();
    else
        m_font = QApplication::font();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { activeControlChanged(now); });
}

TEvFocusColor::~TEvFocusColor()
{
    // Forgets the remembered control (its colour stays as it is now).
    remembered() = Remembered();
}

QWidget* TEvFocusColor::recoloredControl()
{
    return remembered().control.data();
}

void TEvFocusColor::restoreRemembered()
{
    Remembered& r = remembered();
    if (QWidget* w = r.control.data()) {
        w->setPalette(r.ownPalette ? r.palette : QPalette());
        w->setFont(r.ownFont ? r.font : QFont());
        w->update();
    }
    r = Remembered();
}

bool TEvFocusColor::handles(QWidget* w) const
{
    if (qobject_cast<QTextEdit*>(w))
        return m_controls.testFlag(static_cast<QTextEdit*>(w)->acceptRichText() ? fcRichEdit : fcMemo);
    if (qobject_cast<QPlainTextEdit*>(w))
        return m_controls.testFlag(fcMemo);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return m_controls.testFlag(fcEdit);
    if (qobject_cast<QComboBox*>(w))
        return m_controls.testFlag(fcComboBox);
    if (qobject_cast<QListView*>(w))
        return m_controls.testFlag(fcListBox);
    if (auto* tv = qobject_cast<QTreeView*>(w))
        return m_controls.testFlag(tv->rootIsDecorated() ? fcTreeView : fcListView);
    if (qobject_cast<QTableView*>(w))
        return m_controls.testFlag(fcListView);
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return m_special.contains(cls, Qt::CaseInsensitive);
}

void TEvFocusColor::activeControlChanged(QWidget* now)
{
    restoreRemembered();
    if (!now)
        return;
    QWidget* w = targetOf(now);
    if (!handles(w))
        return;
    if (!m_changeColor && !m_changeFont)
        return;
    bool change = !(m_skipTag != 0 && controlTag(w) == m_skipTag);
    if (change && OnChangeControl)
        OnChangeControl(this, w, change);
    if (!change)
        return;

    Remembered& r = remembered();
    r.control = w;
    r.ownPalette = w->testAttribute(Qt::WA_SetPalette);
    r.palette = w->palette();
    r.ownFont = w->testAttribute(Qt::WA_SetFont);
    r.font = w->font();
    if (m_changeColor) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, m_color);
        p.setColor(QPalette::Button, m_color);
        w->setPalette(p);
    }
    if (m_changeFont)
        w->setFont(m_font);
    w->update();
}

void TEvFocusColor::refresh()
{
    activeControlChanged(QApplication::focusWidget());
}

void TEvFocusColor::setChangeColor(bool on) { m_changeColor = on; refresh(); }
void TEvFocusColor::setChangeFont(bool on) { m_changeFont = on; refresh(); }
void TEvFocusColor::setColor(const QColor& color) { m_color = color; refresh(); }
void TEvFocusColor::setControls(ControlKinds kinds) { m_controls = kinds; refresh(); }
void TEvFocusColor::setFont(const QFont& font) { m_font = font; refresh(); }
void TEvFocusColor::setSkipTag(int tag) { m_skipTag = tag; refresh(); }
void TEvFocusColor::setSpecialControls(const QStringList& classNames) { m_special = classNames; refresh(); }

} // namespace qolt

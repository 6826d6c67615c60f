#include "app/SharedRoutines.h"

#include "app/controls/BgrColor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <stdexcept>

namespace qolt {

namespace {

enum class FormState { DesabilitaCampos, HabilitaCampos, Desabilita, Abilita };

bool isDataAware(const QWidget* w)
{
    return !w->property("dataField").toString().isEmpty();
}

void setBase(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

QColor windowColor() { return QApplication::palette().color(QPalette::Base); }
QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

void emptyEdit(QWidget* w)
{
    if (auto* le = qobject_cast<QLineEdit*>(w))
        le->clear();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->clear();
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        te->clear();
}

// Applies the state to one control; false when `w` is not a control of the
// table (a container, whose children are then visited).
bool applyState(QWidget* w, FormState s)
{
    const bool browse = s == FormState::DesabilitaCampos || s == FormState::Desabilita;
    const bool ownPair = s == FormState::Desabilita || s == FormState::Abilita;
    const int tag = controlTag(w);
    const QColor locked = colorFromBgr(bgr::LockedField);
    const QColor freeGrid = colorFromBgr(bgr::FreeGrid);

    const bool lineOrSpin = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
    if (lineOrSpin && isDataAware(w)) {
        w->setEnabled(!browse);
        setBase(w, !browse ? windowColor() : (ownPair ? buttonFace() : locked));
        return true;
    }
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
        w->setEnabled(!browse);
        setBase(w, !browse ? windowColor() : (ownPair ? buttonFace() : locked));
        emptyEdit(w);
        return true;
    }
    if (qobject_cast<QAbstractSpinBox*>(w))
        return true; // a plain date or number edit is not part of the states
    if (qobject_cast<QCheckBox*>(w) || (qobject_cast<QGroupBox*>(w) && isDataAware(w))) {
        w->setEnabled(!browse);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (isDataAware(w))
            return true;
        combo->setEnabled(!browse);
        setBase(w, !browse ? windowColor() : (ownPair ? buttonFace() : locked));
        if (s == FormState::DesabilitaCampos)
            combo->setCurrentIndex(-1);
        return true;
    }
    if (qobject_cast<QToolButton*>(w)) {
        switch (s) {
        case FormState::DesabilitaCampos: w->setEnabled(tag == 99); break;
        case FormState::HabilitaCampos: w->setEnabled(tag != 99); break;
        case FormState::Desabilita: w->setEnabled(false); break;
        case FormState::Abilita: w->setEnabled(true); break;
        }
        return true;
    }
    if (qobject_cast<QTableView*>(w)) {
        if (ownPair) {
            w->setEnabled(browse);
            setBase(w, browse ? windowColor() : buttonFace());
        } else if (tag == 2) {
            w->setEnabled(!browse);
            setBase(w, browse ? buttonFace() : freeGrid);
        } else {
            w->setEnabled(browse);
            const bool face = browse ? tag == 55 : tag != 55;
            setBase(w, face ? buttonFace() : freeGrid);
        }
        return true;
    }
    if (qobject_cast<QPushButton*>(w)) {
        const bool rz = w->property("RzButton").toBool();
        const QString name = w->objectName();
        if (ownPair) {
            if (rz)
                return true;
            const bool okCancel = name == QLatin1String("btnok") || name == QLatin1String("btncancel");
            w->setEnabled(okCancel ? !browse : browse);
        } else {
            const QString upper = name.toUpper();
            const bool okCancel = upper == QLatin1String("BTNOK") || upper == QLatin1String("BTNCANCEL");
            if (okCancel)
                w->setEnabled(browse ? tag == 2 : tag != 2);
            else
                w->setEnabled(browse ? tag != 2 : tag == 2);
        }
        return true;
    }
    return false;
}

void walk(QWidget* parent, FormState s)
{
    if (!parent)
        return;
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (!applyState(w, s))
            walk(w, s);
    }
}

} // namespace

void DesabilitaCampos(QWidget* form) { walk(form, FormState::DesabilitaCampos); }
void HabilitaCampos(QWidget* form) { walk(form, FormState::HabilitaCampos); }
void desabilita(QWidget* form) { walk(form, FormState::Desabilita); }
void abilita(QWidget* form) { walk(form, FormState::Abilita); }

} // namespace qolt

#pragma once
// A window destroyed while it is shown, with the focus in one of its edits and
// a text typed there, as a logout or the program's end destroys it: the places
// of a window a user types into, the typing, and a watch on what reaches the
// edit once the window goes.
#include "support/WindowFocus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <malloc.h>

namespace qolt::test {

// Where a user types in a shown window: an edit, or a cell of a table whose
// editor opens there.
struct TypingPlace {
    QString name;                        // for the failure text
    std::function<QWidget*()> focus;     // gives the place the focus; the focused widget
};

namespace detail {

inline bool insideTable(QWidget* w, QWidget& window)
{
    for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

inline bool typable(QWidget* w, QWidget& window)
{
    if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus || insideTable(w, window))
        return false;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return !e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return !e->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
}

// The first editable cell of a table, or none.
inline QModelIndex editableCell(QAbstractItemView* view)
{
    if (qobject_cast<QHeaderView*>(view) || !view->isVisible() || !view->isEnabled() || !view->model())
        return {};
    QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->flags(m->index(r, c)).testFlag(Qt::ItemIsEditable))
                return m->index(r, c);
    return {};
}

// What a user types into as `window` shows now: its edits, then its tables.
inline QList<QWidget*> shownPlaces(QWidget& window)
{
    QList<QWidget*> places;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (typable(w, window))
            places << w;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
        if (editableCell(view).isValid())
            places << view;
    return places;
}

inline QString describe(QWidget* w)
{
    const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
        + (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
    return qobject_cast<QAbstractItemView*>(w) ? QStringLiteral("a cell of ") + name : name;
}

// Gives `place` the focus: an edit takes it, a table opens the editor of its
// first editable cell. The focused widget.
inline QWidget* focusPlace(QWidget* place)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(place)) {
        const QModelIndex cell = editableCell(view);
        view->setFocus(Qt::OtherFocusReason);
        view->setCurrentIndex(cell);
        view->edit(cell);
        return QApplication::focusWidget();
    }
    place->setFocus(Qt::OtherFocusReason);
    return place;
}

} // namespace detail

// The places of `window` a user types into, on every page of its tab widgets:
// every visible, enabled, writable line edit (date edits and editable combo
// boxes' edits among them), text edit and spin box outside the tables, and
// the first editable cell of each table. Each place is found again, by its
// page and its order there, in another window made the same way.
inline QList<TypingPlace> typingPlaces(QWidget& window)
{
    QList<TypingPlace> places;
    QList<QWidget*> seen;
    const auto collect = [&](int tabs, int page) {
        const QList<QWidget*> shown = detail::shownPlaces(window);
        for (int i = 0; i < shown.size(); ++i) {
            if (seen.contains(shown.at(i)))
                continue;
            seen << shown.at(i);
            places.append({detail::describe(shown.at(i)), [&window, tabs, page, i]() -> QWidget* {
                               if (tabs >= 0)
                                   window.findChildren<QTabWidget*>().at(tabs)->setCurrentIndex(page);
                               QWidget* place = detail::shownPlaces(window).value(i);
                               return place ? detail::focusPlace(place) : nullptr;
                           }});
        }
    };
    collect(-1, 0);
    const QList<QTabWidget*> tabWidgets = window.findChildren<QTabWidget*>();
    for (int t = 0; t < tabWidgets.size(); ++t) {
        const int current = tabWidgets.at(t)->currentIndex();
        for (int page = 0; page < tabWidgets.at(t)->count(); ++page) {
            tabWidgets.at(t)->setCurrentIndex(page);
            collect(t, page);
        }
        tabWidgets.at(t)->setCurrentIndex(current);
    }
    return places;
}

// Watches, from outside a window that is about to go, what reaches one of its
// edits: the focus, visibility and activation events, and the edit's signals
// to a handler whose context is the window (as the form's own handlers are).
class TeardownWatch : public QObject {
public:
    TeardownWatch(QWidget& edit, QObject& window)
    {
        edit.installEventFilter(this);
        if (auto* line = qobject_cast<QLineEdit*>(&edit)) {
            connect(line, &QLineEdit::editingFinished, &window, [this] { m_reached << QStringLiteral("editingFinished"); });
            connect(line, &QLineEdit::textChanged, &window, [this] { m_reached << QStringLiteral("textChanged"); });
        }
    }
    // What reached the edit or the window's handler, in order.
    const QStringList& reached() const { return m_reached; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange:
        case QEvent::Hide:
        case QEvent::Show:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
        case QEvent::Leave:
            m_reached << QStringLiteral("event %1").arg(int(event->type()));
            break;
        default:
            break;
        }
        return false;
    }

private:
    QStringList m_reached;
};

// While it lives, the memory the program frees is filled with a byte pattern
// (glibc's perturbation, what MALLOC_PERTURB_=165 gives a whole run), so that
// a read of freed memory reads nonsense at once. Restores the run's own setting.
class FreedMemoryFilled {
public:
    FreedMemoryFilled() { mallopt(M_PERTURB, 165); }
    ~FreedMemoryFilled()
    {
        const char* own = std::getenv("MALLOC_PERTURB_");
        mallopt(M_PERTURB, own ? std::atoi(own) : 0);
    }
    FreedMemoryFilled(const FreedMemoryFilled&) = delete;
    FreedMemoryFilled& operator=(const FreedMemoryFilled&) = delete;
};

// Shows `window` (made by `make`), runs `prepare` on it, gives place `index`
// the focus, types `text` there and destroys the window with freed memory
// filled; with `index` -1 it types nothing and watches whatever widget of the
// window holds the focus (the window itself when none does). Returns what
// reached the edit once the window went (nothing when all is well), or a line
// saying why the case could not be set up.
inline QStringList destroyWhileTyping(const std::function<QWidget*()>& make,
                                      const std::function<void(QWidget&)>& prepare, int index,
                                      const QString& text)
{
    QWidget* window = make();
    window->show();
    if (!activateAndWait(window)) {
        delete window;
        return {QStringLiteral("the window was never activated")};
    }
    if (prepare)
        prepare(*window);
    QWidget* edit = window;
    if (index >= 0) {
        const QList<TypingPlace> places = typingPlaces(*window);
        edit = index < places.size() ? places.at(index).focus() : nullptr;
        if (!edit || !QTest::qWaitFor([edit] { return edit->hasFocus(); }, kWindowSystemWaitMs)) {
            delete window;
            return {QStringLiteral("place %1 never took the focus").arg(index)};
        }
        QTest::keyClicks(edit, text);
    } else if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window) {
        edit = focused;
    }
    TeardownWatch watch(*edit, *window);
    {
        FreedMemoryFilled filled;
        delete window;
    }
    return watch.reached();
}

// What reached one place once its window went.
struct PlaceOutcome {
    QString place;        // the place's name, "no edit" for a window without one
    QStringList reached;  // see destroyWhileTyping
};

// destroyWhileTyping at every place of the windows `make` makes, as `prepare`
// leaves them (each in a window of its own); a window without a place is
// destroyed once, with the focus where it put it.
inline QList<PlaceOutcome> destroyAtEveryPlace(const std::function<QWidget*()>& make,
                                               const std::function<void(QWidget&)>& prepare, const QString& text)
{
    QStringList places;
    {
        std::unique_ptr<QWidget> window(make());
        window->show();
        if (!activateAndWait(window.get()))
            return {{QString(), {QStringLiteral("the window was never activated")}}};
        if (prepare)
            prepare(*window);
        for (const TypingPlace& p : typingPlaces(*window))
            places << p.name;
    }
    QList<PlaceOutcome> outcomes;
    if (places.isEmpty())
        outcomes.append({QStringLiteral("no edit"), destroyWhileTyping(make, prepare, -1, text)});
    for (int i = 0; i < places.size(); ++i)
        outcomes.append({places.at(i), destroyWhileTyping(make, prepare, i, text)});
    return outcomes;
}

} // namespace qolt::test

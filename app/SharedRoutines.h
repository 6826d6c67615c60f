#pragma once
#include "platform/money/Decimal.h"

#include <QString>

class QEvent;
class QObject;
class QWidget;

namespace qolt {

// The text without any CR or LF character (tabs and all else stay, in order).
QString RetiraQuebraLinha(const QString& text);

// Last day of `month` of `year` (31 for 1/2016, 29 for 2/2016, 28 for 2/1900).
// Throws std::out_of_range for a month outside 1..12.
quint16 UltimoDiaMes(quint16 month, quint16 year);

// The value rounded to `decimals` decimals, halves away from zero, exactly.
Decimal ArredondaValor(const Decimal& value, int decimals);

// The program's version "major.minor.release.build"; with a non-blank text,
// text + " (" + version + ")".
QString VersaoExe(const QString& text);

// Form states. Each walks the controls of `form` (not into the inner parts of a
// control) and sets, by the control's kind, whether it is enabled and its colour:
// - data edits: a QLineEdit or a QAbstractSpinBox (date edits included) whose
//   dynamic property "dataField" is set; they keep their text;
// - plain edits: other QLineEdit, QPlainTextEdit, QTextEdit; they are emptied;
// - QCheckBox and a QGroupBox with "dataField" (a data radio group): enabled or not;
// - QComboBox without "dataField": the browse state of a register clears its choice;
// - QToolButton (speed buttons), QTableView (grids), QPushButton (buttons; one
//   whose dynamic property "RzButton" is true is the second button family);
// the dynamic property "Tag" (an integer) selects the special cases.
// Browse state (record shown: data locked, grid free) and edit state of a register:
void DesabilitaCampos(QWidget* form);
void HabilitaCampos(QWidget* form);
// The main window's own pair (browse and edit state).
void desabilita(QWidget* form);
void abilita(QWidget* form);

// Key navigation of the edits that an event filter watches: Enter, Return and
// Down move the focus to the next control, Up to the previous one. True when
// `event` was such a key press on `watched` (the filter then stops it).
bool MoveFocusByKey(QObject* watched, QEvent* event);

} // namespace qolt

#pragma once
#include "platform/forms/FocusKeys.h"
#include "platform/text/TextRoutines.h"

#include <QString>

class QEvent;
class QObject;
class QWidget;

namespace qolt {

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

} // namespace qolt

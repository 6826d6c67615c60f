#pragma once
// The automatic mappings of the code-mapping registers: the rules that give
// the municipality's own codes the court's codes from a court code list, and
// the run shared by every mapping button (question, list loading, one apply,
// success or the refused rows).
#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qolt::registers {

class EditedList;

// One row of a court code list, in file order.
struct CourtCode {
    QString codigo;
    QString descricao;
};

// The rows of a loaded court code list (fields `codigo`, `descricao`, any case;
// a list without `descricao` gives empty descriptions).
QList<CourtCode> courtCodesOf(ClientDataSet& list);

// Each mapping sets the court code of the own rows it matches (edit, set,
// post: the changes stay pending for the caller's apply) and returns the
// number of rows whose code changed. Own rows that match nothing keep their
// code; a mapping never clears a code. The own list is walked with its filter
// off, in its current order.

// Revenues: each court code goes to the first own row (in the list's current
// order) whose `CODRENUMERO` equals the digits of the court code; when two court
// codes have the same digits, the later one in the list wins. The court code is
// stored as the list holds it, with its points.
int mapRevenueCodes(ClientDataSet& rectab, const QList<CourtCode>& court);

// Retentions: every own row whose revenue name (`NOMRE`) contains a court
// description, ignoring case, gets that row's code; a row matched by several
// descriptions keeps the code of the last one in the list. A description is
// matched as plain text (no wildcard, a quote is a quote).
int mapRetentionSubtypes(ClientDataSet& retencao, const QList<CourtCode>& court);

// Expenditure categories: the court code equal to `CATEC`; else the smallest
// court code beginning with `CATEC` without its last 2 characters; else the
// smallest beginning with `CATEC` without its last 5 characters (for a code of
// five characters or fewer that prefix is empty: the smallest code of the list).
int mapCategoryCodes(ClientDataSet& catec, const QList<CourtCode>& court);

// Functions and subfunctions: the court code equal to the own code, nothing else.
int mapExactCodes(ClientDataSet& own, const QString& ownField, const QString& courtField,
                  const QList<CourtCode>& court);

// What differs between the mapping buttons.
struct AutoMappingSpec {
    QString question;     // the text of the Yes/No box titled "Atenção"
    QString listFile;     // the court code list in the court tables folder
    QString successText;  // followed by two line breaks and the closing hint
    std::function<int(ClientDataSet& own, const QList<CourtCode>& court)> map;
};

// Name of the product family's updater of auxiliary tables, which the message
// of a court list that cannot be loaded sends the user to.
inline constexpr const char* kTabdefUpdater = "QoltTabdef.exe";

// Question texts of the mappings.
QString mappingByCodeQuestion();
QString mappingByDescriptionQuestion();
// "<text>" + two line breaks + " Relacionar manualmente os códigos faltantes."
QString mappingSuccessText(const QString& text);

enum class AutoMappingResult { Declined, ListMissing, Refused, Saved };

// The mapping run: asks (anything but Yes ends it); disables `button`; loads
// the court list (on failure the updater message, the button stays disabled);
// opens the own list when closed; maps; applies every change in one
// transaction. When the database refuses a row, each refused row is explained
// by TrataErroBanco, the transaction is rolled back, the list is reloaded (the
// stored codes shown again) and no success message follows. Otherwise the
// button is enabled again and the success text shown.
AutoMappingResult runAutoMapping(EditedList& list, QWidget* button, const AutoMappingSpec& spec);

} // namespace qolt::registers

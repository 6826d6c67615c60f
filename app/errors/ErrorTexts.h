#pragma once
#include "platform/dialogs/DialogService.h"

#include <QString>
#include <optional>

namespace qolt::errors {

// Turns the English error texts of the database engine and of the data-access
// layer into the Portuguese messages the staff read. Pure functions: they only
// build the message; the handlers show it through the dialog service.

// Upper case of the letters a to z only: accented letters stay as they are and
// every character keeps its position, so a position found in the upper-cased
// text is valid in the original.
QString asciiUpper(const QString& text);

// Message for an engine error code; nothing for a code the table does not know.
// `message` is appended by the codes whose text names the engine's own words.
std::optional<MessageRequest> interbaseMessage(long gdsCode, const QString& message);

// Message for an error of the dataset layer (qolt::DatabaseError); nothing when
// the message is empty and no row recognised it.
std::optional<MessageRequest> dataAccessMessage(const QString& message);

// Message for a text that cannot be read as a number or a date.
MessageRequest conversionMessage(const QString& message);

// Message for any other error (engine errors whose code has no text of its own
// among them): unknown table, unknown column, a lost connection, or the text itself.
MessageRequest otherErrorMessage(const QString& message);

// Name extractions, exposed for their tests. Each stops at the end of the
// message when its closing mark is missing.
QString unknownTableName(const QString& message);   // the line after "Table unknown"
QString unknownColumnName(const QString& message);  // the line after "Column unknown"
QString rangeErrorText(const QString& message);     // "... is not a valid value for field ... range is a to b"

// Support contact named in the text of a corrupted database.
inline constexpr const char* SupportContact = "o Suporte Técnico Qolt";
inline constexpr const char* SupportEmail = "suporte@qolt.com.br";

} // namespace qolt::errors

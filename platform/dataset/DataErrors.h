#pragma once
#include <QString>
#include <stdexcept>

namespace qolt {

// Base of the layer's errors: the message as a QString beside what().
class DataLayerError : public std::runtime_error {
public:
    explicit DataLayerError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Error of the dataset layer (field lookup, dataset state, required fields,
// resolver). The application's error translation tells it apart from engine
// errors and matches on the texts below, so every text the layer raises lives
// in this one list. They are the English texts of the classic Windows
// data-access layer; "%1", "%2" stand for the arguments.
class DatabaseError : public DataLayerError {
public:
    using DataLayerError::DataLayerError;
};

// Text that cannot be read as the number or date asked for (reading a text
// field as an integer, parsing a date). Kept apart from DatabaseError, as the
// platform's conversion error is.
class ConvertError : public DataLayerError {
public:
    using DataLayerError::DataLayerError;
};

namespace dberr {
inline constexpr const char* FieldNotFound = "Field '%1' not found";
inline constexpr const char* FieldRequired = "Field '%1' must have a value";
inline constexpr const char* NotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* DataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* DataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* RecordNotFound = "Record not found";
inline constexpr const char* KeyViolation = "Key violation.";
inline constexpr const char* DuplicateFieldName = "Duplicate field name '%1'";
inline constexpr const char* FieldAccessError = "Cannot access field '%1' as type %2";
inline constexpr const char* FieldReadOnly = "Field '%1' cannot be modified";
inline constexpr const char* InvalidIntegerValue = "'%1' is not a valid integer value for field '%2'";
inline constexpr const char* InvalidFloatValue = "'%1' is not a valid floating point value for field '%2'";
inline constexpr const char* InvalidBoolValue = "'%1' is not a valid boolean value for field '%2'";
inline constexpr const char* NoFieldDefs = "Missing data provider or data packet";
inline constexpr const char* NoIndex = "No index currently active";
inline constexpr const char* FieldIndexError = "Field index out of range";
inline constexpr const char* RecordChanged = "Record not found or changed by another user";
inline constexpr const char* TooManyRecordsModified = "Update affected more than one record.";
inline constexpr const char* NoKeySpecified = "Unable to find record. No key specified.";
inline constexpr const char* NoUpdateTable = "Unable to resolve records. Table name not found.";
inline constexpr const char* NoBackend = "Missing data provider or data packet";
inline constexpr const char* InvalidIdentifier = "Invalid name '%1'";
inline constexpr const char* ParamNotFound = "Parameter '%1' not found";
inline constexpr const char* ParamCount = "Wrong number of parameters";
// The datapacket files and their XML: no text of the classic layer is matched
// on them, so they are said in Portuguese.
inline constexpr const char* InvalidXml = "Datapacket XML inválido: %1";
inline constexpr const char* CannotOpenFile = "Não foi possível abrir o arquivo \"%1\": %2";
inline constexpr const char* InvalidPacketFile = "Arquivo \"%1\": %2";
// Conversion errors (raised as ConvertError).
inline constexpr const char* NotInteger = "'%1' is not a valid integer value";
inline constexpr const char* NotFloat = "'%1' is not a valid floating point value";
// A date the user typed is refused in Portuguese, wherever it is read.
inline constexpr const char* NotDate = "'%1' não é uma data válida";
} // namespace dberr

// Raises DatabaseError with one of the texts above and its arguments filled in.
[[noreturn]] void raiseDatabaseError(const char* text, const QString& a1 = {}, const QString& a2 = {});
// The same with the dataset's name in front ("cdsX: Field 'A' not found"),
// as the platform does for errors that name a dataset; no prefix without a name.
[[noreturn]] void raiseDatabaseError(const QString& dataSetName, const char* text, const QString& a1 = {},
                                     const QString& a2 = {});
[[noreturn]] void raiseConvertError(const char* text, const QString& a1);

// The platform's text-to-integer conversion: `text` as an int, or ConvertError
// ("'x' is not a valid integer value") when it is not one.
int strToInt(const QString& text);

} // namespace qolt

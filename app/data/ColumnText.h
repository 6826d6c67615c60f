#pragma once
#include "platform/dataset/ClientDataSet.h"

#include <QString>

namespace qolt::fb {
class Statement;
}

namespace qolt {

// The dataset field of a column as the engine describes it.
FieldDef fieldDefOf(const sql::Column& column);

// The value of a column of the statement's current row as the datasets show
// it: dates dd/MM/yyyy, decimals with '.', NULL as an empty text.
QString columnText(const fb::Statement& st, int column);

} // namespace qolt

#include "app/data/ColumnText.h"

#include "platform/dataset/FieldValue.h"
#include "platform/firebird/FbStatement.h"

namespace qolt {

QString columnText(const fb::Statement& st, int column)
{
    return fieldvalue::asString(fieldDefOf(st.columns().at(column)), st.value(column));
}

} // namespace qolt

#include "app/data/ColumnText.h"

#include "platform/dataset/FieldValue.h"
#include "platform/firebird/FbStatement.h"

namespace qolt {

FieldDef fieldDefOf(const sql::Column& c)
{
    FieldDef def;
    def.name = c.name;
    def.kind = c.kind;
    def.size = c.size;
    def.precision = c.precision;
    def.scale = c.scale;
    return def;
}

QString columnText(const fb::Statement& st, int column)
{
    return fieldvalue::asString(fieldDefOf(st.columns().at(column)), st.value(column));
}

} // namespace qolt

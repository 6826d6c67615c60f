#pragma once
// The lookups of the public-works registers (TFrmLocEmpresa, TFrmLocObra,
// TFrmLocContObra): one list read from the accounting database with its
// header label, "Confirmar" and "Cancelar".
#include "registers/RegisterLookup.h"

namespace qolt::sql {
class Backend;
}

namespace qolt::registers {

// What one lookup shows and which field of the chosen row it gives back.
struct WorksLookupSpec {
    const char* formName;  // "TFrmLocEmpresa", ...
    const char* caption;   // window title
    const char* header;    // the header label
    const char* query;     // our own statement (no values)
    const char* field;     // the field copied back
    QList<GridColumn> columns;
};

class WorksLookup : public LookupDialog {
    Q_OBJECT
public:
    WorksLookup(QWidget* owner, const WorksLookupSpec& spec);

    // Reads the list through `db`.
    void load(sql::Backend& db);
    // The chosen row's field as text (empty when the list shows none).
    QString chosen() const;
    const WorksLookupSpec& spec() const { return m_spec; }

private:
    const WorksLookupSpec& m_spec;
};

// Runs the lookup modally over `db`; on OK returns true and puts the chosen
// value into `value`.
bool chooseInLookup(QWidget* owner, const WorksLookupSpec& spec, sql::Backend& db, QString& value);

} // namespace qolt::registers

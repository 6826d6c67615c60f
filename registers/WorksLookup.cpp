/*
 * A lookup dialog with a single list, set up entirely from a WorksLookupSpec: title, header label,
 * grid columns, query and the field to give back. chooseInLookup creates it, reads the list
 * through the given backend, runs it modally and, when accepted, copies the current row's field
 * into the caller's string.
 */
#include "registers/WorksLookup.h"

#include "platform/sql/SqlBackend.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace qolt::registers {

// Only a reference to spec is kept, so spec must outlive the dialog; the works lookups are
// file-scope constants.
WorksLookup::WorksLookup(QWidget* owner, const WorksLookupSpec& spec)
    : LookupDialog(owner, QString::fromUtf8(spec.caption), spec.columns, GridScheme::B), m_spec(spec)
{
    // The first character is dropped, e.g. "TFrmLocEmpresa" becomes "FrmLocEmpresa".
    setObjectName(QString::fromLatin1(spec.formName).mid(1));
    auto* header = new QLabel(QString::fromUtf8(spec.header), this);
    header->setObjectName(QStringLiteral("Label1"));
    topArea()->addWidget(header);
}

void WorksLookup::load(sql::Backend& db)
{
    ClientDataSet& l = list();
    // The list is closed before its backend and statement change and opened after; listChanged
    // then runs.
    l.close();
    l.setBackend(&db);
    l.setCommandText(QString::fromLatin1(m_spec.query));
    l.open();
    listChanged();
}

QString WorksLookup::chosen() const
{
    // list() is not const, hence the const_cast.
    auto& l = const_cast<WorksLookup*>(this)->list();
    if (!l.isActive() || l.isEmpty())
        return QString();
    return l.fieldByName(QString::fromLatin1(m_spec.field)).asString();
}

bool chooseInLookup(QWidget* owner, const WorksLookupSpec& spec, sql::Backend& db, QString& value)
{
    // Created owned by the register, run modally, freed in every outcome.
    std::unique_ptr<WorksLookup> lookup(new WorksLookup(owner, spec));
    lookup->load(db);
    // On cancel `value` is left as it was.
    if (runModal(lookup.get()) != QDialog::Accepted)
        return false;
    value = lookup->chosen();
    return true;
}

} // namespace qolt::registers

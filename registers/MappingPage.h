#pragma once
// One always-editable list of the code-mapping registers: a scheme D grid whose
// court-code column is edited in place (digits only) and whose every post is
// saved at once, a link to the court's layout document, an optional button of
// the automatic mapping and a read-only memo with the court's codes.
#include "registers/EditedList.h"
#include "registers/RegisterGrid.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qolt::fb {
class Connection;
}

namespace qolt::registers {

// A text field of an edited list (a key column when `key`; size 0: any length).
FieldDef textFieldDef(const QString& name, int size, bool key = false, bool required = false);

struct MappingPageSpec {
    QString listName;         // the client dataset's name (cdsX)
    QString codeField;        // the court-code column, the one edited
    QString editMask;         // its edit mask (Qt syntax), empty for none
    QString linkText;         // "Orientação conforme KARU, ver página N"
    QString layoutDocument;   // the court's layout document the link opens
    bool autoMapping = false; // a "Fazer Relacionamento Automático" button
};

class MappingPage : public QWidget {
    Q_OBJECT
public:
    MappingPage(fb::Connection& conexao, const MappingPageSpec& spec, QWidget* parent = nullptr);

    EditedList& list() { return m_list; }
    ClientDataSet& cds() { return m_list.cds(); }
    // Builds the grid once the list's fields are declared.
    void buildGrid(QList<GridColumn> columns);
    RegisterGrid& grid() { return *m_grid; }
    QPushButton* autoButton() const { return m_auto; }
    QPlainTextEdit* memo() const { return m_memo; }
    QVBoxLayout* topArea() const { return m_top; }
    const MappingPageSpec& spec() const { return m_spec; }

    // Close and open the list; the grid shows it again.
    void reload();
    // Closing the register: a row still in edit state is posted and what is
    // pending is applied.
    void saveOnClose();
    // The link: opens the layout document from the configured layout folder.
    void openLayout();
    // The grid shows the dataset again (after a mapping or a filter).
    void refresh();

private:
    MappingPageSpec m_spec;
    EditedList m_list;
    RegisterGrid* m_grid = nullptr;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_top;
    QPushButton* m_auto = nullptr;
    QPlainTextEdit* m_memo;
    QLabel* m_link;
};

} // namespace qolt::registers

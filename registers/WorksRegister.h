#pragma once
// The public-works registers (TFrmCadObra, TFrmContratoObra, TFrmAcompObra,
// TFrmAditObra): one form configured by a table. Each keeps one table of the
// works (works, their contracts, the contracts' follow-up events and addenda)
// with "Incluir", "Excluir" and "Alterar" at the top, the edits of the row,
// the list of the table and "Confirmar" / "Fechar" at the bottom; changes are
// saved in one transaction when the user confirms.
//
// The key edit names the row's parent (the entity of a work, the work of a
// contract, the contract of an event or addendum): leaving it with a code that
// does not exist opens the lookup, and the confirm checks the code again, so
// no row is saved pointing at a parent that does not exist. New rows go in
// with code 0 and take theirs from the table's insert trigger, which belongs
// to the accounting database's schema: the register changes no schema. A save
// that the database leaves with code 0 (a table without that trigger) is
// rolled back as a whole and the user is told why.
#include "registers/ButtonDrivenRegister.h"
#include "registers/WorksLookup.h"

#include <QHash>

#include <vector>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qolt {
class TEvDBDateEdit;
}

namespace qolt::registers {

enum class WorksEdit { Key, Text, Amount, Date, Situation, Month, Year };

struct WorksField {
    const char* field;
    const char* label;
    WorksEdit edit;
    int maxLength = 0;
};

struct WorksRequired {
    const char* field;
    const char* message;
};

struct WorksRegisterSpec {
    const char* formName;        // "TFrmCadObra", ...
    const char* table;           // the table kept
    const char* title;           // the title label
    const char* keyField;        // the parent's code in this table
    const char* parentTable;     // where the parent's code must exist
    const char* parentColumn;
    const char* parentNotFound;  // the confirm's message for a code that does not exist
    const WorksLookupSpec* lookup;
    std::vector<WorksField> fields;      // the edits, in the order of the form
    std::vector<WorksRequired> required; // checked in this order
    std::vector<const char*> columns;    // the list's columns, in load order
};

// The error shown when a save leaves a new row of `table` with code 0: the
// table lacks its code generator, which the accounting system must install.
QString missingCodeGeneratorMessage(const QString& table);

// The four registers.
const WorksRegisterSpec& worksRegisterSpec(const QString& formName);
const std::vector<const WorksRegisterSpec*>& worksRegisterSpecs();

class WorksRegister : public ButtonDrivenRegister {
    Q_OBJECT
public:
    WorksRegister(fb::Connection& conexao, const WorksRegisterSpec& spec, QWidget* owner = nullptr);
    // The register named `formName` on the shell's connection.
    static QDialog* create(const QString& formName, QWidget* owner);

    const WorksRegisterSpec& spec() const { return m_spec; }
    // The edit of a field (a QLineEdit, a TEvDBDateEdit, or the situation's group box).
    QWidget* editor(const QString& field) const { return m_editors.value(field.toUpper()); }
    QLineEdit* lineEdit(const QString& field) const;
    TEvDBDateEdit* dateEdit(const QString& field) const;
    QButtonGroup* situacao() const { return m_situacao; }
    QToolButton* btnLocaliza() const { return m_localiza; }
    QPushButton* btnIncluir() const { return m_incluir; }
    QPushButton* btnExcluir() const { return m_excluir; }

    // What the buttons and leaving the key edit do.
    void incluirClick();
    void alterarClick() override;
    void excluirClick();
    void localizaClick();
    void keyEditLeft();

    // Whether `text` is the code of an existing parent (bound as an integer;
    // a text that is not a whole number is not found).
    bool parentExists(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showCurrentRow() override;
    bool readyToConfirm() override;
    ConfirmMessages confirmMessages() const override;
    ConfirmSteps confirmSteps() override;
    void setBrowseState() override;
    // "Incluir", "Excluir" and "Alterar" stay enabled in edit state.
    void setEditState() override;

private:
    // The edits show the current row.
    void showRow();
    void postRow();
    bool checkRow();
    // A date still being typed is taken first; a refused one stops.
    bool commitDates();
    QString editText(const QString& field) const;
    // Rows of the table with code 0, read in the running transaction.
    qint64 zeroCodes();

    const WorksRegisterSpec& m_spec;
    QHash<QString, QWidget*> m_editors;
    QLineEdit* m_key = nullptr;
    QToolButton* m_localiza = nullptr;
    QGroupBox* m_situacaoBox = nullptr;
    QButtonGroup* m_situacao = nullptr;
    QPushButton* m_incluir;
    QPushButton* m_excluir;
    qint64 m_zeroCodesBefore = 0;  // zeroCodes() ahead of a save's apply
};

} // namespace qolt::registers

#pragma once
// The court revenue lookup of the deduction register: the court's revenue list
// "VUKQX_RECEITAS_2016.XML" in a grid, a search by code or by description and
// "&Confirmar" / "Cancela&r".
#include "registers/RegisterLookup.h"

class QLineEdit;
class QRadioButton;

namespace qolt::registers {

class TFrmPesVUK : public LookupDialog {
    Q_OBJECT
public:
    // Loads the court's revenue list from the court tables folder.
    explicit TFrmPesVUK(QWidget* owner = nullptr);

    // Shows only the court codes beginning with `prefix` (the deductions: "9").
    void filterByPrefix(const QString& prefix);
    QLineEdit* searchBox() const { return m_search; }
    QRadioButton* optionCode() const { return m_byCode; }
    QRadioButton* optionDescription() const { return m_byDescription; }
    // Moves the list to the first row whose code (or description) begins with
    // the typed text, ignoring case; stays put when none does.
    void search();
    // The code of the current row (empty when the list shows none).
    QString chosenCode() const;

private:
    void optionChosen();

    QLineEdit* m_search;
    QRadioButton* m_byCode;
    QRadioButton* m_byDescription;
};

} // namespace qolt::registers

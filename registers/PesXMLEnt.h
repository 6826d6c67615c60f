#pragma once
// The lookup of the court's organ list ("ORGAO_VUK_QX.XML"): search by organ
// code or by name (first row that begins with the text, without regard to case).
#include "registers/RegisterLookup.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace qolt::registers {

class TFrmPesXmlEnt : public LookupDialog {
    Q_OBJECT
public:
    explicit TFrmPesXmlEnt(QWidget* owner = nullptr);

    // Loads the organ list from the court tables folder.
    void loadList(const QString& tablesFolder);

    QLineEdit* searchBox() const { return m_search; }
    QRadioButton* optEntidade() const { return m_optEntidade; }
    QRadioButton* optDescricao() const { return m_optDescricao; }

    // The options and the search (Enter in the box or the search button).
    void entidadeClick();
    void descricaoClick();
    // Moves the list to the first match of the box's text; shows the option's
    // "not found" message and returns false when none matches.
    bool pesquisar();
    // The organ code of the current row (empty for an empty list).
    QString chosenCode();

private:
    QLineEdit* m_search;
    QRadioButton* m_optEntidade;
    QRadioButton* m_optDescricao;
};

} // namespace qolt::registers

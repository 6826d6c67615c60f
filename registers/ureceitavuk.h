#pragma once
// The revenue register: the court's revenue code of each own revenue code of
// RECTAB (deductions, codes beginning with 9, excluded) and the court's
// retention subtype of each revenue sheet of RECDIS that payments retain into.
// Both lists are edited in place and saved row by row; each has an automatic
// mapping from the court's code list.
#include "registers/MappingRegister.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qolt::registers {

class Tfrmreceitavuk : public MappingRegister {
    Q_OBJECT
public:
    explicit Tfrmreceitavuk(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    MappingPage& receitas() { return *m_receitas; }
    MappingPage& retencoes() { return *m_retencoes; }
    QTabWidget* pages() const { return m_pages; }
    QLineEdit* editReceitaQolt() const { return m_editQolt; }
    QLineEdit* editReceitaVuk() const { return m_editVuk; }
    QLineEdit* editDescricao() const { return m_editDescricao; }
    QPushButton* btnSair() const { return closeButton(); }

    void formShow() override;
    // Selecting a page reloads its list.
    void pageChanged(int page);
    // The filter of the revenue list from the three boxes.
    void applyFilter();
    void autoRevenueClick();
    void autoRetentionClick();
    // Sorting by a column title: the list's index becomes that field.
    void sortByColumn(int column);

private:
    void fillReferenceMemos();

    MappingPage* m_receitas;
    MappingPage* m_retencoes;
    QTabWidget* m_pages;
    QTabWidget* m_revenueMemos;
    QLineEdit* m_editQolt;
    QLineEdit* m_editVuk;
    QLineEdit* m_editDescricao;
};

// The revenue list's filter: the conditions of the boxes whose trimmed text is
// not empty, all of them met: the name contains the description (in upper
// case), the court code without points begins with the court-code box without
// points, the own code without points begins with the own-code box without
// points. Typed text is matched as plain text.
struct RevenueFilter {
    QString ownCode;
    QString courtCode;
    QString description;
    bool empty() const;
    bool accepts(const ClientDataSet& rectab) const;
};

} // namespace qolt::registers

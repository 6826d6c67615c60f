#pragma once
// The expenditure register: the court's code of each expenditure category
// (TABCATEC), government function (TABFUNCAO) and subfunction (TABSUBFUNCAO).
// The three lists are edited in place and saved row by row; each has an
// automatic mapping by code from the court's code list.
#include "registers/MappingRegister.h"

class QPushButton;
class QTabWidget;

namespace qolt::registers {

class TFrmTipoCatec : public MappingRegister {
    Q_OBJECT
public:
    explicit TFrmTipoCatec(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    MappingPage& categorias() { return *m_catec; }
    MappingPage& funcoes() { return *m_funcao; }
    MappingPage& subfuncoes() { return *m_subfuncao; }
    QTabWidget* pages() const { return m_pages; }
    QPushButton* btnSair() const { return closeButton(); }

    void formShow() override;
    void pageChanged(int page);
    void autoCategoryClick();
    void autoFunctionClick();
    void autoSubfunctionClick();

private:
    void fillReferenceMemos();

    MappingPage* m_catec;
    MappingPage* m_funcao;
    MappingPage* m_subfuncao;
    QTabWidget* m_pages;
};

} // namespace qolt::registers

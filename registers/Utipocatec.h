#pragma once
// The expenditure register: the court's code of each expenditure category
// (TABCATEC), government function (TABFUNCAO) and subfunction (TABSUBFUNCAO).
// The three lists are edited in place and saved row by row; each has an
// automatic mapping by code from the court's code list.
#include "registers/CodeMapping.h"
#include "registers/MappingPage.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace qolt::registers {

class TFrmTipoCatec : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTipoCatec(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    MappingPage& categorias() { return *m_catec; }
    MappingPage& funcoes() { return *m_funcao; }
    MappingPage& subfuncoes() { return *m_subfuncao; }
    QTabWidget* pages() const { return m_pages; }
    QPushButton* btnSair() const { return m_sair; }

    void formShow();
    void pageChanged(int page);
    void autoCategoryClick();
    void autoFunctionClick();
    void autoSubfunctionClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing (any way): the pending rows of the three lists are saved.
    void done(int result) override;

private:
    void fillReferenceMemos();

    MappingPage* m_catec;
    MappingPage* m_funcao;
    MappingPage* m_subfuncao;
    QTabWidget* m_pages;
    QPushButton* m_sair;
};

} // namespace qolt::registers

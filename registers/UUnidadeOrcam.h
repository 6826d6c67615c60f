#pragma once
// The budget-unit register: the number and date of the law that created each
// budget unit of TABUNIDADE (units of power "99" left out). Edited through the
// edits above the grid (browse and edit state by the shared form routines) and
// saved when the user confirms.
#include "registers/EditedList.h"
#include "registers/RegisterGrid.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qolt {
class TEvDBDateEdit;
}

namespace qolt::registers {

class TFrmUnidadeOrcam : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUnidadeOrcam(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    EditedList& list() { return m_list; }
    ClientDataSet& cds() { return m_list.cds(); }
    RegisterGrid& grid() { return *m_grid; }
    QLineEdit* editLei() const { return m_lei; }
    TEvDBDateEdit* editDataLei() const { return m_dtLei; }
    QLineEdit* edit(const QString& field) const;
    QPushButton* btnAlterar() const { return m_alterar; }
    QPushButton* btnConfirmar() const { return m_confirmar; }
    QPushButton* btnFechar() const { return m_fechar; }
    bool editing() const { return m_editing; }

    void formShow();
    void alterarClick();
    void confirmarClick();
    void fecharClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toBrowse();
    void reloadList();
    // The edits show the current row.
    void showRow();

    EditedList m_list;
    RegisterGrid* m_grid;
    QList<QLineEdit*> m_edits;  // PODER, ORGAO, UNIDADE, NOME
    QLineEdit* m_lei;
    TEvDBDateEdit* m_dtLei;
    QPushButton* m_alterar;
    QPushButton* m_confirmar;
    QPushButton* m_fechar;
    bool m_editing = false;
};

} // namespace qolt::registers

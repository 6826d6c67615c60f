#pragma once
// The budget-unit register: the number and date of the law that created each
// budget unit of TABUNIDADE (units of power "99" left out). Edited through the
// edits above the grid (browse and edit state by the shared form routines) and
// saved when the user confirms.
#include "registers/ButtonDrivenRegister.h"

class QLineEdit;

namespace qolt {
class TEvDBDateEdit;
}

namespace qolt::registers {

class TFrmUnidadeOrcam : public ButtonDrivenRegister {
    Q_OBJECT
public:
    explicit TFrmUnidadeOrcam(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    QLineEdit* editLei() const { return m_lei; }
    TEvDBDateEdit* editDataLei() const { return m_dtLei; }
    QLineEdit* edit(const QString& field) const;

    // "&Alterar": only the law number and date are edited; an empty list only
    // warns.
    void alterarClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showCurrentRow() override;
    // A date still being typed is taken first; a refused one stops the confirm.
    bool readyToConfirm() override;
    ConfirmMessages confirmMessages() const override;
    ConfirmSteps confirmSteps() override;
    // In every outcome of a confirm the list is read again.
    void afterConfirm() override;
    void setBrowseState() override;
    void setEditState() override;

private:
    // The edits show the current row.
    void showRow();

    QList<QLineEdit*> m_edits;  // PODER, ORGAO, UNIDADE, NOME
    QLineEdit* m_lei;
    TEvDBDateEdit* m_dtLei;
};

} // namespace qolt::registers

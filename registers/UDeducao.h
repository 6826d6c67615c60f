#pragma once
// The deduction register: the court revenue code of each deduction revenue of
// the budget. The budget keeps its deductions either as revenue codes of group
// 95 in RECORC_DEDUCOES or as revenue sheets of group 97 in RECDIS; the group
// of the first deduction (by code) decides which list the form edits.
#include "registers/ButtonDrivenRegister.h"

#include <QHash>

class QLabel;

namespace qolt::registers {

class TFrmDeducao : public ButtonDrivenRegister {
    Q_OBJECT
public:
    explicit TFrmDeducao(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    // The deduction group read when the form was shown ("95", "97", other or empty).
    QString grupo() const { return m_grupo; }
    QLabel* labelGrupo() const { return m_label; }

    // Reads the group and opens its list; any group but 95 and 97 shows
    // "Receitas de Dedução não configurada no Orçamento." and closes the form.
    void formShow() override;
    // "Pesquisar (F1)": picks a court deduction code in the court revenue lookup.
    void pesquisarClick() override;

    // The group of the budget's first deduction by code (empty without any).
    static QString readGroup(fb::Connection& conexao);

protected:
    ConfirmMessages confirmMessages() const override;
    void setBrowseState() override;
    void setEditState() override;

private:
    void configureList(bool group97);

    QString m_grupo;
    QLabel* m_label;
    QHash<QString, QString> m_names;  // revenue names by code (the lookup column)
};

} // namespace qolt::registers

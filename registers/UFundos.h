#pragma once
// The fund register: the court organ code of each fund of CADFUNDO. Rows are
// neither added nor deleted.
#include "registers/ButtonDrivenRegister.h"

namespace qolt::registers {

class TFrmFundos : public ButtonDrivenRegister {
    Q_OBJECT
public:
    explicit TFrmFundos(fb::Connection& conexao, QWidget* owner = nullptr);
    // The form as the main window opens it (connection from RegisterServices).
    static QDialog* create(QWidget* owner);

protected:
    ConfirmMessages confirmMessages() const override;
};

} // namespace qolt::registers

#pragma once
// The entity register: the court organ code, the XML code and the CPFs of the
// officials of each entity of TABEMPRESA. Rows are neither added nor deleted.
#include "registers/ButtonDrivenRegister.h"

namespace qolt::registers {

// The accounting database's lock of the entity rows, set inactive only while
// the entity register applies its changes.
inline constexpr const char* kEntityLockTrigger = "TU_TABEMPRESA_BLOQUEIO_ENTIDADE";

class TFrmEntidade : public ButtonDrivenRegister {
    Q_OBJECT
public:
    explicit TFrmEntidade(fb::Connection& conexao, QWidget* owner = nullptr);
    // The form as the main window opens it (connection from RegisterServices).
    static QDialog* create(QWidget* owner);

    // "Pesquisar (F1)": the organ lookup; copies the chosen organ code into the
    // entity being edited. The button is hidden and disabled, as in the
    // product: nothing enables it.
    void pesquisarClick() override;

protected:
    void confirm() override;
    ConfirmMessages confirmMessages() const override;

private:
    void setLockTrigger(bool active);
};

// Confirm texts of the entity and fund registers.
ConfirmMessages entityConfirmMessages();

} // namespace qolt::registers

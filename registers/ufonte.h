#pragma once
// The sources-of-funds register: the court's group of destination of each
// source group (FONGRUPO.FONGRUPOVUK) and the court's specification code of
// each source code (FONCODIGO.FONCODIGOVUK), typed by hand beside the court's
// tables. Both grids are always editable and each post is saved at once.
#include "registers/MappingRegister.h"

class QPushButton;

namespace qolt::registers {

class Tfrmfonte : public MappingRegister {
    Q_OBJECT
public:
    explicit Tfrmfonte(fb::Connection& conexao, QWidget* owner = nullptr);
    static QDialog* create(QWidget* owner);

    MappingPage& grupos() { return *m_grupos; }
    MappingPage& codigos() { return *m_codigos; }
    QPushButton* btnFechar() const { return closeButton(); }

    void formShow() override;

    // Warning of a source code shorter than three characters (saved all the same).
    static QString shortCodeWarning();
    // The reference texts beside the grids.
    static QString groupReferenceText();
    static QString codeReferenceText();

private:
    MappingPage* m_grupos;
    MappingPage* m_codigos;
};

} // namespace qolt::registers

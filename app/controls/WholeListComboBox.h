#pragma once
// A combo box whose list, when it drops down, shows every item: the entity
// and bimester lists are short, and a user should not have to scroll them.
// (Under a style sheet the style sized the list a row or so short of its
// items.)
#include <QComboBox>

namespace qolt {

class WholeListComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
};

} // namespace qolt

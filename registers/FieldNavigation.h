#pragma once
// Keyboard rule of the registers edited field by field: Enter or Down moves the
// focus to the next control, Up to the previous one.
#include <QObject>

class QWidget;

namespace qolt::registers {

class FieldNavigation : public QObject {
    Q_OBJECT
public:
    explicit FieldNavigation(QObject* parent = nullptr) : QObject(parent) {}
    // Installs the rule on `field` (the filter is owned by `field`).
    static void install(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qolt::registers

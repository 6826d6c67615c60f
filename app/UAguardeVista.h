#pragma once
#include "platform/system/WaitWindow.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace qolt {

class TEvGauge;

// The wait window that long operations show: borderless, 187 x 45, centred,
// slightly transparent, with "Aguarde...", a message line and a thin gauge that
// shows only when its maximum is not 1.
class TfrmAguardeVista : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAguardeVista(QWidget* parent = nullptr);

    QLabel* Img = nullptr;
    QLabel* lblCaption = nullptr;
    QLabel* Lmens1 = nullptr;
    TEvGauge* PROGRESS = nullptr;

protected:
    // FormShow: the gauge only when its maximum is not 1; the caption "Aguarde...".
    void showEvent(QShowEvent* event) override;
};

// The window shown now (nullptr when none).
extern TfrmAguardeVista* frmAguardeVista;

// Shows the wait window for the work of a scope, with the work's caption
// ("Importando Anx.06"), and frees it at the end of the scope, errors included.
class AguardeVistaScope {
public:
    explicit AguardeVistaScope(const QString& caption, QWidget* parent = nullptr);
    ~AguardeVistaScope();
    AguardeVistaScope(const AguardeVistaScope&) = delete;
    AguardeVistaScope& operator=(const AguardeVistaScope&) = delete;
    TfrmAguardeVista* window() const { return m_window; }

private:
    TfrmAguardeVista* m_window;
    TfrmAguardeVista* m_previous;
};

// The wait window as the engine's exports drive it: show() opens it (with a
// new caption the open window takes the caption), close() frees it.
class AguardeVistaWaitWindow : public WaitWindow {
public:
    explicit AguardeVistaWaitWindow(QWidget* parent = nullptr) : m_parent(parent) {}
    void show(const QString& caption) override;
    void close() noexcept override { m_scope.reset(); }
    void hideForMessage() noexcept override;
    void showAfterMessage() noexcept override;

private:
    QWidget* m_parent;
    std::unique_ptr<AguardeVistaScope> m_scope;
    bool m_hidden = false;
};

} // namespace qolt

#pragma once
// The forms that the main window opens, by their class name. Each is created
// with the main window as its owner, shown modally and freed when it closes.
// A form that is not built yet opens as a plain dialog with its caption; the
// module that builds it registers its factory (one line in app/ShellWiring.cpp).
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

namespace qolt::app {

class FormRegistry {
public:
    using Factory = std::function<QDialog*(QWidget* owner)>;
    // Runs a created form modally and returns its result (QDialog::exec by default).
    using ModalRunner = std::function<int(QDialog* form)>;

    static FormRegistry& instance();

    // Registers (or replaces) the factory of form class `name`.
    void registerForm(const QString& name, Factory factory);
    // A plain dialog captioned `caption` for a form not built yet.
    void registerPlaceholder(const QString& name, const QString& caption);
    bool contains(const QString& name) const { return m_factories.contains(name); }
    QString placeholderCaption(const QString& name) const { return m_captions.value(name); }

    // Creates form `name` owned by `owner`. Throws std::invalid_argument for an unknown name.
    QDialog* create(const QString& name, QWidget* owner) const;
    // Creates the form, keeps it as the live instance of its name while it is
    // open, runs it modally and frees it. Returns the modal result.
    int showModal(const QString& name, QWidget* owner);
    // The open instance of form `name` (the "global form variable"); null when none.
    QDialog* liveForm(const QString& name) const { return m_live.value(name); }

    // For tests: run forms without blocking. Null restores QDialog::exec.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QString> m_captions;
    QHash<QString, QPointer<QDialog>> m_live;
    ModalRunner m_runner;
};

} // namespace qolt::app

#include "app/FormRegistry.h"

#include "platform/forms/QuietTeardown.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace qolt::app {

FormRegistry& FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::registerForm(const QString& name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

void FormRegistry::registerPlaceholder(const QString& name, const QString& caption)
{
    m_captions.insert(name, caption);
    registerForm(name, [name, caption](QWidget* owner) {
        auto* form = new FormDialog(owner);
        form->setObjectName(name);
        form->setWindowTitle(caption);
        form->resize(520, 320);
        auto* layout = new QVBoxLayout(form);
        auto* text = new QLabel(caption, form);
        text->setAlignment(Qt::AlignCenter);
        QFont f = text->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        text->setFont(f);
        layout->addWidget(text);
        return form;
    });
}

QDialog* FormRegistry::create(const QString& name, QWidget* owner) const
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd())
        throw std::invalid_argument(("Formulário desconhecido: " + name).toStdString());
    QDialog* form = (*it)(owner);
    if (form->objectName().isEmpty())
        form->setObjectName(name);
    return form;
}

int FormRegistry::showModal(const QString& name, QWidget* owner)
{
    std::unique_ptr<QDialog> form(create(name, owner));
    form->setWindowModality(Qt::ApplicationModal);
    m_live.insert(name, form.get());
    struct Forget {
        QHash<QString, QPointer<QDialog>>& live;
        const QString& name;
        ~Forget() { live.remove(name); }
    } forget{m_live, name};
    return m_runner ? m_runner(form.get()) : form->exec();
}

} // namespace qolt::app

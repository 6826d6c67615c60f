// "Cad. Obras" on the demo installation: each works register the menu names
// opens on the exercise's database with the demo's rows.
#include "support/WiredDemoProgram.h"

#include "app/FormRegistry.h"
#include "registers/WorksRegister.h"

#include <QApplication>

using namespace qolt;

class WorksRegistersWiringTest : public WiredDemoProgram {};

TEST_F(WorksRegistersWiringTest, EachRegisterOpensWithTheDemosRows)
{
    app::FormRegistry registry;
    app::registerApplicationForms(registry);
    const struct {
        const char* form;
        int rows;
    } cases[] = {{"TFrmCadObra", 5}, {"TFrmContratoObra", 4}, {"TFrmAcompObra", 4}, {"TFrmAditObra", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        std::unique_ptr<QDialog> d(registry.create(QString::fromLatin1(c.form), window.get()));
        auto* form = qobject_cast<registers::WorksRegister*>(d.get());
        ASSERT_NE(form, nullptr);
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->grid().model().rowCount(), c.rows);
        EXPECT_FALSE(form->editing());
        form->fecharClick();
    }
}

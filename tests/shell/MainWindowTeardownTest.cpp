// The main window destroyed while it is shown (a logout, the program's end),
// wired and connected as at start-up, with the generator panel open for one
// fund (whose code is typed), the focus in each of its edits and a text typed
// there: nothing reaches the edit or a handler of the window once it goes, and
// with freed memory filled the program does not crash.
#include "ShellTestUtil.h"
#include "support/TeardownWatch.h"
#include "support/WiredDemoProgram.h"

#include <QRadioButton>
#include <QToolButton>

using namespace qolt;
using namespace qolt::app;

namespace {

class MainWindowTeardown : public WiredDemoProgram {
protected:
    // No question of the first start.
    void prepareInstallation() override { markSourcesOfFundsUpdated(exerciseDatabase(root)); }
};

} // namespace

TEST_F(MainWindowTeardown, GoesWhileShownWithTheFocusInAnyOfItsEdits)
{
    window.reset();
    const auto make = [this]() -> QWidget* {
        std::unique_ptr<TFrmPrincipalvukqx> w = makeWindow();
        EXPECT_TRUE(w->Conexao.open());
        return w.release();
    };
    // The generator panel, its files of one fund.
    const auto openPanel = [](QWidget& w) {
        auto& main = static_cast<TFrmPrincipalvukqx&>(w);
        main.SmGeraTXT->click();
        main.rbfundo->click();
    };
    const QList<test::PlaceOutcome> outcomes = test::destroyAtEveryPlace(make, openPanel, QStringLiteral("12"));
    ASSERT_FALSE(outcomes.isEmpty());
    EXPECT_EQ(outcomes.first().place, QStringLiteral("QLineEdit edfundo"));
    for (const test::PlaceOutcome& o : outcomes)
        EXPECT_TRUE(o.reached.isEmpty()) << o.place.toStdString() << ": "
                                         << o.reached.join(QStringLiteral(", ")).toStdString();
}

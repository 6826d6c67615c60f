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
        auto* w = new TFrmPrincipalvukqx();
        wireMainWindow(*w);
        w->Conexao.beforeConnect = nullptr;
        w->Conexao.params().database = root + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
        w->Conexao.params().user = QStringLiteral("SYSDBA");
        EXPECT_TRUE(w->Conexao.open());
        return w;
    };
    // The generator panel, its files of one fund.
    const auto openPanel = [](QWidget& w) {
        auto& main = static_cast<TFrmPrincipalvukqx&>(w);
        main.SmGeraTXT->click();
        main.rbfundo->click();
    };
    QStringList places;
    {
        std::unique_ptr<QWidget> w(make());
        w->show();
        ASSERT_TRUE(test::activateAndWait(w.get()));
        openPanel(*w);
        for (const test::TypingPlace& p : test::typingPlaces(*w))
            places << p.name;
    }
    EXPECT_GE(places.size(), 1) << places.join(QStringLiteral(", ")).toStdString();
    for (int i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(places.at(i).toStdString());
        const QStringList reached = test::destroyWhileTyping(make, openPanel, i, QStringLiteral("12"));
        EXPECT_TRUE(reached.isEmpty()) << reached.join(QStringLiteral(", ")).toStdString();
    }
}

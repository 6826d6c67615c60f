// The budget-unit register: the law number and date of each unit, the date
// typed through the data-aware date edit.
#include "RegistersTestBase.h"

#include "app/controls/EDBDate.h"
#include "registers/UUnidadeOrcam.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;

// Each test opens the form on the fixture's connection and waits until it is active. The focus
// checks below depend on a window that really has focus.
class BudgetUnitRegisterTest : public RegistersDbTest {
protected:
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        form = std::make_unique<TFrmUnidadeOrcam>(conn());
        form->show();
        ASSERT_TRUE(test::activateAndWait(form.get()));
    }
    // The column is read from the database, not from the form, so the checks see only what was
    // committed. The column name is put into the text of the query, while the órgão is bound as a
    // parameter.
    QVariant unit(const char* column, const char* orgao)
    {
        return scalar(QStringLiteral("SELECT %1 FROM TABUNIDADE WHERE PODER = '01' AND ORGAO = ? AND UNIDADE = '001'")
                          .arg(QLatin1String(column)),
                      {QString::fromLatin1(orgao)});
    }
    void selectUnit(const char* nome)
    {
        auto& m = form->grid().model();
        // rowWhere gives -1 when no row has that NOME, and the assertion below then stops the
        // selection.
        const int row = rowWhere(m, "NOME", QString::fromUtf8(nome));
        ASSERT_GE(row, 0) << nome;
        form->grid().setCurrentIndex(m.index(row, 0));
    }
    // The edit is focused and events are processed before selecting, so that focus handling does
    // not undo the selection. Select all and Backspace empty the edit, and the digits are then
    // typed, so an empty string leaves the date blank.
    void typeDate(const QString& digits)
    {
        TEvDBDateEdit* d = form->editDataLei();
        d->setFocus();
        QApplication::processEvents();
        d->selectAll();
        QTest::keyClick(d, Qt::Key_Backspace);
        QTest::keyClicks(d, digits);
    }
    std::unique_ptr<TFrmUnidadeOrcam> form;
};

TEST_F(BudgetUnitRegisterTest, TheLawNumberAndDateAreSavedWithoutAMessage)
{
    auto& m = form->grid().model();
    // The grid lists five units and none of power 99. Confirm and the date stay disabled until
    // Alterar starts editing.
    EXPECT_EQ(rowWhere(m, "PODER", "99"), -1);  // units of power 99 are not listed
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_FALSE(form->btnConfirmar()->isEnabled());
    EXPECT_FALSE(form->editDataLei()->isEnabled());

    selectUnit("FUNDO MUNICIPAL DE SAÚDE");
    form->alterarClick();
    ASSERT_TRUE(form->editing());
    // While editing, the close button turns into a cancel button.
    EXPECT_EQ(form->btnFechar()->text(), "Cancela&r");
    EXPECT_FALSE(form->edit("NOME")->isEnabled());
    EXPECT_TRUE(form->editLei()->isEnabled());
    EXPECT_TRUE(form->editDataLei()->isEnabled());
    EXPECT_FALSE(form->grid().isEnabled());

    form->editLei()->setText("2044");
    // Eight digits fill the day, month and year: "15032011" is stored as 2011-03-15.
    typeDate("15032011");
    form->confirmarClick();
    // On failure the message lists the texts of every dialog shown, joined by "|".
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(unit("LEI_NUMERO", "04").toInt(), 2044);
    EXPECT_EQ(unit("DT_LEI", "04").toDate(), QDate(2011, 3, 15));
    EXPECT_EQ(unit("NOME", "04").toString(), QString::fromUtf8("FUNDO MUNICIPAL DE SAÚDE"));
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(form->btnFechar()->text(), "Fecha&r");
    EXPECT_TRUE(form->btnAlterar()->isEnabled());
    // The save leaves no open transaction behind.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

TEST_F(BudgetUnitRegisterTest, ADateThatDoesNotExistIsRefusedAndTheFocusStays)
{
    selectUnit("DEPARTAMENTO DE ENSINO FUNDAMENTAL");
    form->alterarClick();
    // April has 30 days. The refusal comes when focus tries to leave the edit, and the focus then
    // stays on the date.
    typeDate("31042016");
    form->editLei()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(form->editDataLei()->hasFocus());
    // The refusal says so, in Portuguese.
    const QString refused = QString::fromUtf8("'31/04/2016' não é uma data válida.");
    EXPECT_EQ(dialogs.texts(), QStringList{refused});
    // The dialog list is cleared first, so the refusal seen after confirming must come from the
    // confirm itself.
    dialogs.clear();
    form->confirmarClick();  // the refused date stops the confirm
    EXPECT_EQ(dialogs.texts(), QStringList{refused});
    EXPECT_TRUE(form->editing());
    // The unit keeps the date it already had in the database.
    EXPECT_EQ(unit("DT_LEI", "03").toDate(), QDate(2009, 3, 12));

    // Emptied, the date is no date.
    typeDate("");
    form->confirmarClick();
    EXPECT_FALSE(form->editing());
    EXPECT_TRUE(unit("DT_LEI", "03").isNull());
    EXPECT_EQ(unit("LEI_NUMERO", "03").toInt(), 1187);
}

TEST_F(BudgetUnitRegisterTest, ARefusedApplyShowsTheErrorAndReloadsTheList)
{
    // The check allows law numbers below 100000 only, so the database refuses the 999999 typed
    // below.
    exec("ALTER TABLE TABUNIDADE ADD CONSTRAINT CK_LEI CHECK (LEI_NUMERO IS NULL OR LEI_NUMERO < 100000)");
    selectUnit("SECRETARIA DA CÂMARA");
    form->alterarClick();
    form->editLei()->setText("999999");
    form->confirmarClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, "Erro ao Gravar os Dados!!!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    EXPECT_TRUE(form->editing());
    // After the refusal the data is read again, so no pending change is left.
    EXPECT_EQ(form->cds().changeCount(), 0);  // read again: the typed value is gone
    EXPECT_FALSE(conn().inTransaction());
    // Cancel returns to browse state; a second press closes the form.
    form->fecharClick();
    EXPECT_FALSE(form->editing());
    form->fecharClick();
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(BudgetUnitRegisterTest, AlterarOnAnEmptyListOnlyWarns)
{
    // Only units of power 99 remain, and those are not listed, so once reloaded the list is empty.
    exec("DELETE FROM TABUNIDADE WHERE PODER <> '99'");
    form->formShow();
    form->alterarClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, "Não há registros para Alterar!!!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Atenção");
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
    EXPECT_FALSE(form->editing());
}

// "&Alterar" sits above the edits and the grid, "&Confirmar" and the close
// button below it; the close button stays enabled in both states although the
// form routines switch it off; Enter in "Lei Nº" goes on to the law's date.
TEST_F(BudgetUnitRegisterTest, ButtonsAroundTheGridAndTheCloseButtonAlwaysEnabled)
{
    // top gives a widget's vertical position in the form's own coordinates, so widgets in
    // different containers can be compared.
    auto top = [&](QWidget* w) { return w->mapTo(form.get(), QPoint()).y(); };
    EXPECT_LT(top(form->btnAlterar()), top(form->editLei()));
    EXPECT_LT(top(form->editLei()), top(&form->grid()));
    EXPECT_LT(top(&form->grid()), top(form->btnConfirmar()));
    EXPECT_EQ(top(form->btnConfirmar()), top(form->btnFechar()));
    EXPECT_EQ(form->btnAlterar()->text(), "&Alterar");
    EXPECT_EQ(form->btnConfirmar()->text(), "&Confirmar");

    EXPECT_TRUE(form->btnFechar()->isEnabled());
    EXPECT_TRUE(form->btnAlterar()->isEnabled());
    EXPECT_TRUE(form->grid().isEnabled());
    EXPECT_FALSE(form->editLei()->isEnabled());

    selectUnit("SECRETARIA DA CÂMARA");
    form->alterarClick();
    EXPECT_TRUE(form->btnFechar()->isEnabled());
    EXPECT_FALSE(form->btnAlterar()->isEnabled());
    EXPECT_TRUE(form->btnConfirmar()->isEnabled());
    ASSERT_TRUE(form->editLei()->hasFocus());
    QTest::keyClick(form->editLei(), Qt::Key_Return);
    // Focus may land on a child inside the date edit rather than on the edit itself, so either is
    // accepted.
    EXPECT_TRUE(form->editDataLei()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == form->editDataLei());

    form->fecharClick();
    EXPECT_TRUE(form->btnFechar()->isEnabled());
    EXPECT_EQ(form->btnFechar()->text(), "Fecha&r");
    EXPECT_FALSE(form->btnConfirmar()->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

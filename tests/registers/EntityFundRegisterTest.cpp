/*
 * Drives the entity and fund register dialogs against the test database through their button
 * handlers and real input events. Each test checks what reached the tables, which message boxes
 * appeared and whether the form is in edit or browse state afterwards. The entity fixture locks
 * the exercise before the form opens, so every save has to get past that lock. Each save path,
 * whether it succeeds, is refused by the database or raises, is checked to leave the lock trigger
 * active and no transaction open. The last fixture shows either register as an active window and
 * checks the discard question asked before typed codes are dropped.
 */
#include "RegistersTestBase.h"

#include "platform/forms/BaseForm.h"
#include "registers/Entidade.h"
#include "registers/UFundos.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;

namespace {
// Rows are found by these stored names instead of fixed indexes, so the tests do not depend on the
// order the grid loads the rows in.
const QString kCamara = QStringLiteral("CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
const QString kPrefeitura = QStringLiteral("PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
} // namespace

// Each test starts with the exercise locked and the entity form already shown on the three seeded
// rows.
class EntityRegisterTest : public RegistersDbTest {
protected:
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        // The lock goes on before the form exists, so a successful save proves the form gets past
        // it, not that no lock was there.
        lockExercise();
        form = std::make_unique<TFrmEntidade>(conn());
        form->formShow();
        // Tests that add rows call formShow() again and then expect the new count, for example
        // five after two inserts.
        ASSERT_EQ(form->grid().model().rowCount(), 3);
    }

    // Reads straight from the table, bypassing the form's dataset, so it shows only what was
    // committed. The column name is spliced into the SQL text and is only ever a literal from
    // these tests.
    QString stored(int empresa, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM TABEMPRESA WHERE EMPRESA = ?").arg(QLatin1String(column)),
                      {empresa})
            .toString();
    }

    DataSetTableModel& model() { return form->grid().model(); }

    std::unique_ptr<TFrmEntidade> form;
};

TEST_F(EntityRegisterTest, ConfirmSavesTheEditsPastTheLockAndReturnsToBrowseState)
{
    // The lock is real: outside the register the row cannot change.
    EXPECT_THROW(exec(QStringLiteral("UPDATE TABEMPRESA SET COD_VUK = 'X' WHERE EMPRESA = 2")), std::exception);

    // Confirm stays disabled in browse state; it is enabled only once "&Alterar" switches to edit
    // state.
    EXPECT_FALSE(form->btnConfirmar()->isEnabled());
    form->alterarClick();
    EXPECT_TRUE(form->editing());
    // In edit state the close button turns into a cancel button, which is why its text changes.
    EXPECT_EQ(form->btnFechar()->text(), "Cancela&r");
    EXPECT_FALSE(form->btnAlterar()->isEnabled());

    const int camara = rowWhere(model(), QStringLiteral("NOME"), kCamara);
    ASSERT_GE(camara, 0);
    // The name is shown read-only; the codes and CPFs are edited in place.
    EXPECT_FALSE(model().flags(model().index(camara, model().columnOf(QStringLiteral("NOME")))) & Qt::ItemIsEditable);
    ASSERT_TRUE(setCell(model(), camara, QStringLiteral("COD_VUK"), QStringLiteral("C900")));
    ASSERT_TRUE(setCell(model(), camara, QStringLiteral("CODAUDESP"), QStringLiteral("777")));
    ASSERT_TRUE(setCell(model(), camara, QStringLiteral("CPF_ADMIN2"), QStringLiteral("390.533.447-05")));
    // setCell changes only the cached dataset, so the table still holds the seeded value until
    // confirm applies it.
    EXPECT_EQ(stored(2, "COD_VUK"), "10020");  // nothing written before the confirm

    form->confirmarClick();
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].request.text, "Alteração efetuada com Sucesso!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Atenção");
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Information);
    // `reported` collects errors that were raised rather than reconciled; it must stay empty on a
    // clean save.
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
    EXPECT_EQ(stored(2, "COD_VUK"), "C900");
    EXPECT_EQ(stored(2, "CODAUDESP"), "777");
    EXPECT_EQ(stored(2, "CPF_ADMIN2"), "390.533.447-05");
    // Row 1 was not edited and keeps its seeded code, so the apply touched only the changed row.
    EXPECT_EQ(stored(1, "COD_VUK"), "10010");
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(form->btnFechar()->text(), "Fecha&r");
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(lockTriggerActive());
    // The same outside update that failed at the start fails again, proving the lock was put back
    // after the save.
    EXPECT_THROW(exec(QStringLiteral("UPDATE TABEMPRESA SET COD_VUK = 'X' WHERE EMPRESA = 2")), std::exception);
}

TEST_F(EntityRegisterTest, CancelReloadsTheStoredValuesAndASecondCloseClosesTheForm)
{
    form->alterarClick();
    const int camara = rowWhere(model(), QStringLiteral("NOME"), kCamara);
    ASSERT_TRUE(setCell(model(), camara, QStringLiteral("COD_VUK"), QStringLiteral("C900")));
    // In edit state the first close acts as cancel: the form stays open, so result() is still 0,
    // and no question is asked because the edited cell was already committed to the dataset.
    form->fecharClick();
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(stored(2, "COD_VUK"), "10020");
    EXPECT_EQ(model().data(model().index(rowWhere(model(), QStringLiteral("NOME"), kCamara),
                                         model().columnOf(QStringLiteral("COD_VUK"))))
                  .toString(),
              "10020");
    // Cancel empties the change log, so a later confirm has nothing left over to apply.
    EXPECT_EQ(form->cds().changeCount(), 0);
    EXPECT_TRUE(lockTriggerActive());

    // Now in browse state, the same button closes the dialog as rejected.
    form->fecharClick();
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(EntityRegisterTest, RefusedApplyRollsBackKeepsTheEditAndLeavesTheLockActive)
{
    // This constraint lets the database refuse only the camara's 'X' code, while the prefeitura's
    // code is valid, so the test can show that both rows are applied in one transaction.
    exec(QStringLiteral("ALTER TABLE TABEMPRESA ADD CONSTRAINT CK_COD_VUK CHECK (COD_VUK NOT STARTING WITH 'X')"));
    form->alterarClick();
    const int prefeitura = rowWhere(model(), QStringLiteral("NOME"), kPrefeitura);
    const int camara = rowWhere(model(), QStringLiteral("NOME"), kCamara);
    ASSERT_TRUE(setCell(model(), prefeitura, QStringLiteral("COD_VUK"), QStringLiteral("P900")));
    ASSERT_TRUE(setCell(model(), camara, QStringLiteral("COD_VUK"), QStringLiteral("X900")));

    form->confirmarClick();
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].request.text, "Erro ao Alterar a Entidade!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);
    // `explained` receives the database error that was handed to the explanation path; it names
    // the constraint that refused the row.
    ASSERT_EQ(explained.size(), 1);
    EXPECT_TRUE(explained[0].contains("CK_COD_VUK")) << explained[0].toStdString();

    // Rolled back as a whole: the good row is not saved either.
    EXPECT_EQ(stored(1, "COD_VUK"), "10010");
    EXPECT_EQ(stored(2, "COD_VUK"), "10020");
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(lockTriggerActive());
    // The form stays in edit state with the user's values.
    EXPECT_TRUE(form->editing());
    EXPECT_EQ(form->btnFechar()->text(), "Cancela&r");
    EXPECT_EQ(model().data(model().index(camara, model().columnOf(QStringLiteral("COD_VUK")))).toString(), "X900");
    // Both edits stay pending, the refused one and the valid one, so a later confirm sends them
    // together again.
    EXPECT_EQ(form->cds().changeCount(), 2);

    // Corrected and confirmed again, it saves.
    dialogs.clear();
    // Only the camara is corrected; the prefeitura's P900 is still in the change log and is saved
    // by the same confirm.
    ASSERT_TRUE(setCell(model(), camara, QStringLiteral("COD_VUK"), QStringLiteral("C900")));
    form->confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Alteração efetuada com Sucesso!"});
    EXPECT_EQ(stored(1, "COD_VUK"), "P900");
    EXPECT_EQ(stored(2, "COD_VUK"), "C900");
}

TEST_F(EntityRegisterTest, AnApplyThatRaisesStillReactivatesTheLockAndShowsNoSuccess)
{
    form->alterarClick();
    ASSERT_TRUE(setCell(model(), 0, QStringLiteral("COD_VUK"), QStringLiteral("P900")));
    // A table name the resolver refuses makes the apply raise instead of reconciling a row, which
    // exercises the exception path.
    form->cds().setUpdateTableName(QStringLiteral("TABEMPRESA; DROP"));  // the resolver refuses this name
    form->confirmarClick();
    // A raised error goes to `reported`, and no box is shown, neither the success box nor the
    // refusal box.
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(lockTriggerActive());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(form->editing());
}

TEST_F(EntityRegisterTest, ConfirmWithoutChangesStillTogglesTheLockAndSucceeds)
{
    form->alterarClick();
    // With an empty change log, confirm still runs the whole sequence: the lock is lifted and
    // restored, success is shown and the form returns to browse state.
    form->confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Alteração efetuada com Sucesso!"});
    EXPECT_TRUE(lockTriggerActive());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_FALSE(form->editing());
}

TEST_F(EntityRegisterTest, EntitiesAlikeInEveryShownColumnKeepTheirOwnCodes)
{
    // The two rows are equal in every visible column, so a save can reach the right rows only
    // through the hidden EMPRESA key.
    exec(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (4, 'FUNDACAO CULTURAL')"));
    exec(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (5, 'FUNDACAO CULTURAL')"));
    form->formShow();
    ASSERT_EQ(model().rowCount(), 5);
    form->alterarClick();
    QList<int> rows;
    for (int r = 0; r < model().rowCount(); ++r)
        if (model().data(model().index(r, model().columnOf(QStringLiteral("NOME")))).toString() == "FUNDACAO CULTURAL")
            rows << r;
    ASSERT_EQ(rows.size(), 2);
    // Which entity each grid row is, by its hidden key.
    QList<int> keys;
    for (int r : rows) {
        // Moves the dataset cursor to this grid row so that fieldByName reads that row's key.
        model().moveTo(r);
        keys << form->cds().fieldByName(QStringLiteral("EMPRESA")).asInteger();
    }
    ASSERT_TRUE(setCell(model(), rows[0], QStringLiteral("COD_VUK"), QStringLiteral("F100")));
    ASSERT_TRUE(setCell(model(), rows[1], QStringLiteral("COD_VUK"), QStringLiteral("F200")));
    form->confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Alteração efetuada com Sucesso!"});
    // Each code lands on the key read from its own grid row, whichever of 4 and 5 each row turned
    // out to be.
    EXPECT_EQ(stored(keys[0], "COD_VUK"), "F100");
    EXPECT_EQ(stored(keys[1], "COD_VUK"), "F200");
}

// Fund tests need no lock or shared form; each test builds its own TFrmFundos.
class FundRegisterTest : public RegistersDbTest {};

TEST_F(FundRegisterTest, ConfirmSavesTheCodeOfAFundWhoseKeyIsText)
{
    TFrmFundos form(conn());
    form.formShow();
    auto& m = form.grid().model();
    ASSERT_EQ(m.rowCount(), 3);
    // FUNDO is a text key such as '003', which the update has to quote as a string when it matches
    // the row.
    const int fmas = rowWhere(m, QStringLiteral("FUNDO"), QStringLiteral("003"));
    ASSERT_GE(fmas, 0);
    // The key column is read-only in the grid, as NOME is for entities.
    EXPECT_FALSE(m.flags(m.index(fmas, m.columnOf(QStringLiteral("FUNDO")))) & Qt::ItemIsEditable);
    form.alterarClick();
    ASSERT_TRUE(setCell(m, fmas, QStringLiteral("COD_VUK"), QStringLiteral("10013")));
    form.confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Alteração efetuada com Sucesso!"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COD_VUK FROM CADFUNDO WHERE FUNDO = '003'")).toString(), "10013");
    EXPECT_FALSE(form.editing());
}

TEST_F(FundRegisterTest, ARowChangedBehindTheRegisterFailsAndIsReportedNeverAsSuccess)
{
    TFrmFundos form(conn());
    form.formShow();
    auto& m = form.grid().model();
    // The row is changed by another statement after the form loaded it. The confirm then fails
    // with the error box, and the stored code stays at its seeded value.
    exec(QStringLiteral("UPDATE CADFUNDO SET NOMEFUNDO = 'OUTRO NOME' WHERE FUNDO = '002'"));
    form.alterarClick();
    ASSERT_TRUE(setCell(m, rowWhere(m, QStringLiteral("FUNDO"), QStringLiteral("002")), QStringLiteral("COD_VUK"),
                        QStringLiteral("99999")));
    form.confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Erro ao Alterar a Entidade!"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COD_VUK FROM CADFUNDO WHERE FUNDO = '002'")).toString(), "10012");
    EXPECT_TRUE(form.editing());
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(EntityRegisterTest, ShowingTheFormReloadsAndDrawsTheList)
{
    // Registers are plain dialogs: showing one is no usage-analytics page view.
    struct RecordingSink : PageViewSink {
        RecordingSink() { setInstance(this); }
        ~RecordingSink() override { setInstance(nullptr); }
        void pageView(const QString& name) override { views << name; }
        QStringList views;
    } pageViews;

    exec(QStringLiteral("UPDATE CADCLI SET TRAVA = NULL"));
    // The change is made after SetUp loaded the grid, so finding NOVO below proves that show()
    // reloaded the data.
    exec(QStringLiteral("UPDATE TABEMPRESA SET COD_VUK = 'NOVO' WHERE EMPRESA = 3"));
    form->show();
    QApplication::processEvents();
    // Grabbing forces the widget to render; a non-null image means the form painted.
    const QImage image = form->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_GE(rowWhere(model(), QStringLiteral("COD_VUK"), QStringLiteral("NOVO")), 0);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(pageViews.views.isEmpty());
    form->hide();
}

// Entities and funds: leaving edit state by Esc or by the title bar's close
// while a typed code is not confirmed asks first; "Não" keeps the code and the
// edit state, "Sim" drops it (Esc returns to browse state as "Cancela&r" does,
// the title bar closes the form). Nothing is saved either way.
class CloseWhileEditingTest : public RegistersDbTest {
protected:
    void TearDown() override
    {
        // The form was built on conn(), so it is destroyed before the base class tears the
        // database down.
        form.reset();
        RegistersDbTest::TearDown();
    }

    // Replaces any form opened before, which lets a test loop over both registers. The window is
    // shown and activated because Esc, F2 and typed keys reach the grid only when it has focus in
    // an active window.
    ButtonDrivenRegister& open(bool entities)
    {
        if (entities)
            form = std::make_unique<TFrmEntidade>(conn());
        else
            form = std::make_unique<TFrmFundos>(conn());
        form->show();
        // EXPECT rather than ASSERT because the helper must still return the form reference.
        EXPECT_TRUE(test::activateAndWait(form.get()));
        return *form;
    }

    QString storedCodes(bool entities)
    {
        // The LIST aggregate joins every code in key order into one string, with '-' for null, so
        // a single comparison shows that no row changed.
        return scalar(entities ? QStringLiteral("SELECT LIST(COALESCE(COD_VUK, '-'), ',') FROM "
                                                "(SELECT COD_VUK FROM TABEMPRESA ORDER BY EMPRESA)")
                               : QStringLiteral("SELECT LIST(COALESCE(COD_VUK, '-'), ',') FROM "
                                                "(SELECT COD_VUK FROM CADFUNDO ORDER BY FUNDO)"))
            .toString();
    }

    // "&Alterar", then "C900" typed into the first row's code cell; with
    // `commit` the cell is left with Enter, otherwise it stays open.
    void typeCode(ButtonDrivenRegister& f, bool commit)
    {
        // A real click, so that the button's own signal path is used, not the handler called
        // directly.
        QTest::mouseClick(f.btnAlterar(), Qt::LeftButton);
        ASSERT_TRUE(f.editing());
        auto& m = f.grid().model();
        // With the code cell of row 0 made current, F2 opens its editor, which then holds the
        // focus.
        f.grid().setCurrentIndex(m.index(0, m.columnOf(QStringLiteral("COD_VUK"))));
        QTest::keyClick(&f.grid(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        // Selecting all the text first makes the typing replace the stored code instead of
        // appending to it.
        static_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, QStringLiteral("C900"));
        if (commit) {
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();  // the grid takes the cell's text queued
        }
    }

    // Reads what the grid shows for row 0, which may differ from the stored value while editing.
    QString shownCode()
    {
        auto& m = form->grid().model();
        return m.data(m.index(0, m.columnOf(QStringLiteral("COD_VUK")))).toString();
    }

    const QString question = QStringLiteral("Existem alterações não confirmadas, que serão perdidas. Deseja descartá-las?");
    std::unique_ptr<ButtonDrivenRegister> form;
};

TEST_F(CloseWhileEditingTest, EscapeAsksBeforeDroppingTypedValues)
{
    for (bool entities : {true, false}) {
        SCOPED_TRACE(entities ? "Entidades" : "Fundos");
        ButtonDrivenRegister& f = open(entities);
        const QString before = storedCodes(entities);
        typeCode(f, true);
        ASSERT_EQ(shownCode(), "C900");

        dialogs.clear();
        // Queues the answer for the next question box; No keeps the typed value and the edit
        // state.
        dialogs.answerNext(No);
        QTest::keyClick(&f.grid(), Qt::Key_Escape);
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_TRUE(f.editing());
        EXPECT_EQ(shownCode(), "C900");

        dialogs.clear();
        dialogs.answerNext(Yes);
        QTest::keyClick(&f.grid(), Qt::Key_Escape);
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_FALSE(f.editing());
        EXPECT_TRUE(f.isVisible());
        // Compared with NE because the reload restores whatever code was stored, which differs by
        // register.
        EXPECT_NE(shownCode(), "C900");
        EXPECT_EQ(storedCodes(entities), before);

        // Nothing typed: Esc leaves edit state without a question; in browse
        // state it closes the form.
        dialogs.clear();
        // Edit state entered again but nothing typed this time: Esc leaves it without asking.
        QTest::mouseClick(f.btnAlterar(), Qt::LeftButton);
        QTest::keyClick(&f.grid(), Qt::Key_Escape);
        EXPECT_FALSE(f.editing());
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(&f.grid(), Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(dialogs.shown().isEmpty());
        EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
    }
}

TEST_F(CloseWhileEditingTest, TitleBarCloseAsksBeforeDroppingTypedValues)
{
    for (bool entities : {true, false}) {
        SCOPED_TRACE(entities ? "Entidades" : "Fundos");
        ButtonDrivenRegister& f = open(entities);
        const QString before = storedCodes(entities);
        // The cell is still open: what it holds counts as typed.
        typeCode(f, false);

        dialogs.clear();
        dialogs.answerNext(No);
        // close() goes through the close event and returns false when the question's answer
        // refuses it.
        EXPECT_FALSE(f.close());
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.editing());
        EXPECT_EQ(shownCode(), "C900");

        dialogs.clear();
        dialogs.answerNext(Yes);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_FALSE(f.isVisible());
        // A title-bar close after Yes closes the dialog as rejected, as a second "Fecha&r" does.
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(storedCodes(entities), before);
        EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
    }
}

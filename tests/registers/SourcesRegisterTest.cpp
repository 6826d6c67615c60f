// The sources-of-funds register on the demo database.
#include "RegistersTestBase.h"

#include "registers/ufonte.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;

class SourcesRegisterTest : public RegistersDbTest {
protected:
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        // Built only after the base SetUp, so the form is created with the services already
        // pointed at the fixture database.
        form = std::make_unique<Tfrmfonte>(conn());
        form->formShow();
    }
    QString vukOf(const char* foncodigo)
    {
        // Reads straight from the table, bypassing the form, so tests see what was actually
        // stored; a missing row gives an empty string.
        return scalar(QStringLiteral("SELECT FONCODIGOVUK FROM FONCODIGO WHERE FONCODIGO = ?"),
                      {QString::fromLatin1(foncodigo)})
            .toString();
    }
    std::unique_ptr<Tfrmfonte> form;
};

TEST_F(SourcesRegisterTest, CodeCellsTakeDigitsOnly)
{
    // Both pages are checked: the code-column editor must drop non-digits, so typing "a1b.2"
    // leaves "12".
    for (MappingPage* page : {&form->grupos(), &form->codigos()}) {
        RegisterGrid& grid = page->grid();
        const int col = grid.model().columnOf(page->spec().codeField);
        ASSERT_GE(col, 0);
        QStyleOptionViewItem opt;
        // The editor comes straight from the delegate for row 0 and no view takes it over, so
        // unique_ptr deletes it.
        std::unique_ptr<QWidget> editor(grid.delegate().createEditor(&grid, opt, grid.model().index(0, col)));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_TRUE(line);
        QTest::keyClicks(line, QStringLiteral("a1b.2"));
        EXPECT_EQ(line->text(), "12") << page->spec().listName.toStdString();
        // The descriptions are not edited.
        EXPECT_FALSE(grid.model().flags(grid.model().index(0, grid.model().columnOf(
                                                               page == &form->grupos() ? "FONGRUPODESC"
                                                                                       : "FONCODIGODESC")))
                     & Qt::ItemIsEditable);
    }
}

TEST_F(SourcesRegisterTest, AShortSourceCodeIsSavedAfterItsWarning)
{
    auto& m = form->codigos().grid().model();
    // Two digits are short of three, so exactly one warning is shown, yet setData succeeds and
    // "01" is stored.
    ASSERT_TRUE(setCell(m, rowWhere(m, "FONCODIGO", "100"), "FONCODIGOVUK", "01"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, "O código de ter 3 digitos conforme tabela ao lado!");
    EXPECT_EQ(vukOf("100"), "01");

    // A full code: saved without a word, only that row changed.
    dialogs.clear();
    // A three-digit code shows no dialog; row "000" keeping "000" shows that only the edited row
    // was written.
    ASSERT_TRUE(setCell(m, rowWhere(m, "FONCODIGO", "101"), "FONCODIGOVUK", "093"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(vukOf("101"), "093");
    EXPECT_EQ(vukOf("000"), "000");

    auto& g = form->grupos().grid().model();
    // Group codes go through the group page's own model and are stored in FONGRUPO.
    ASSERT_TRUE(setCell(g, rowWhere(g, "FONGRUPO", "2"), "FONGRUPOVUK", "3"));
    EXPECT_EQ(scalar("SELECT FONGRUPOVUK FROM FONGRUPO WHERE FONGRUPO = '2'").toString(), "3");
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

TEST_F(SourcesRegisterTest, ClosingWhileACellIsEditedSavesIt)
{
    // The edit is made on the dataset itself, with no grid editor. Closing then has to post the
    // pending change: the dialog result is Rejected, yet "079" is stored.
    ClientDataSet& c = form->codigos().cds();
    ASSERT_TRUE(c.locate("FONCODIGO", "100"));
    c.edit();
    c.fieldByName("FONCODIGOVUK").setAsString("079");
    form->btnFechar()->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(vukOf("100"), "079");
}

TEST_F(SourcesRegisterTest, ARefusedRowIsExplainedAndStaysAsTyped)
{
    // The constraint makes the database refuse "999". The refusal must reach trataErroBanco naming
    // the constraint, the stored value stays empty, and changeCount 1 shows the typed change kept
    // pending in the dataset.
    exec(QStringLiteral("ALTER TABLE FONCODIGO ADD CONSTRAINT CK_FONVUK CHECK (FONCODIGOVUK <> '999')"));
    auto& m = form->codigos().grid().model();
    ASSERT_TRUE(setCell(m, rowWhere(m, "FONCODIGO", "100"), "FONCODIGOVUK", "999"));
    ASSERT_EQ(explained.size(), 1);
    EXPECT_TRUE(explained[0].contains("CK_FONVUK")) << explained[0].toStdString();
    EXPECT_EQ(vukOf("100"), "");
    EXPECT_EQ(form->codigos().cds().changeCount(), 1);
}

TEST(SourcesReference, TheCourtTablesBesideTheGrids)
{
    // A plain TEST: the reference texts are static, so no database or form is needed.
    const QString groups = Tfrmfonte::groupReferenceText();
    EXPECT_TRUE(groups.startsWith("Utilizar a classificação abaixo para relacionar na tabela ao lado esquerdo\n\n"));
    EXPECT_TRUE(groups.contains("9           Recursos Condicionados"));
    const QString codes = Tfrmfonte::codeReferenceText();
    int count = 0;
    for (const QString& line : codes.split('\n'))
        count += line.size() > 3 && line.left(3).toInt() >= 0 && line[0].isDigit();
    EXPECT_EQ(count, 62);
    for (const char* line : {"000   Recursos Ordinários", "018   Transferências do FUNDEB 60%",
                             "050   Recursos do Regime Próprio de Previdência (RPPS)", "122   Multas de Trânsito"})
        EXPECT_TRUE(codes.contains(QString::fromUtf8(line))) << line;
}

// The short-code warning is shown while the row is still being edited: the
// grid drawn under it keeps every other row's texts (before, they were drawn
// blank and stayed so until scrolled).
TEST_F(SourcesRegisterTest, TheGridKeepsItsRowsWhileTheShortCodeWarningIsUp)
{
    // The form must be shown so the grid paints, and processEvents lets it lay out before any
    // pixels are grabbed.
    form->show();
    QApplication::processEvents();
    RegisterGrid& grid = form->codigos().grid();
    auto& m = grid.model();
    const int edited = rowWhere(m, "FONCODIGO", "100");
    ASSERT_GE(edited, 0);
    const int desc = m.columnOf("FONCODIGODESC");
    QStringList expected;
    for (int r = 0; r < m.rowCount(); ++r)
        expected << m.data(m.index(r, desc)).toString();
    // Compares a row other than the edited one: row 1 when the edited row is 0, otherwise row 0.
    const int other = edited == 0 ? 1 : 0;
    // A non-empty description is needed, since a blank one could not tell a blank drawing from a
    // correct one.
    ASSERT_FALSE(expected[other].isEmpty());

    // What the grid holds and draws while the warning is up.
    struct Watching : ScriptedDialogService {
        std::function<void()> onMessage;
        DialogButton message(const MessageRequest& request) override
        {
            if (onMessage)
                onMessage();
            return ScriptedDialogService::message(request);
        }
    } watching;
    QStringList during;
    int darkInOtherRow = 0;
    // Runs inside the message call, while the row is still being edited. It records every
    // description the model gives and the dark pixels of the other row's cell.
    watching.onMessage = [&] {
        for (int r = 0; r < m.rowCount(); ++r)
            during << m.data(m.index(r, desc)).toString();
        darkInOtherRow = darkPixels(grid, m.index(other, desc));
    };
    ASSERT_TRUE(setCell(m, edited, "FONCODIGOVUK", "01"));
    // The warning reached this local service, which proves the snapshot was taken while it was up.
    ASSERT_EQ(watching.texts(), QStringList{Tfrmfonte::shortCodeWarning()});
    EXPECT_EQ(during, expected);
    // Any dark pixel means text was drawn in the other row; a row drawn blank would give 0.
    EXPECT_GT(darkInOtherRow, 0);
    EXPECT_EQ(vukOf("100"), "01");
    form->hide();
}

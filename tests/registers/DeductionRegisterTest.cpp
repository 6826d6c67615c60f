// The deduction register: which list it edits, the court lookup and the
// confirmed saving of rows that carry floating-point amounts.
#include "RegistersTestBase.h"

#include "fixtures/DemoExercise.h"
#include "registers/PesVUK.h"
#include "registers/RegisterLookup.h"
#include "registers/UDeducao.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qolt;
using namespace qolt::registers;

// The fixture builds on the database test base, adds a revenue code list under the test folder and
// lets each test add the group 97 revenue sheets on demand.
class DeductionRegisterTest : public RegistersDbTest {
protected:
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        // The base setup runs first; the code list then goes into a TABDEF folder under the test
        // folder, and mkpath creates that folder when it is missing.
        const QString tables = folder.path() + QStringLiteral("/TABDEF/");
        QDir().mkpath(tables);
        fixtures::DemoExercise::writeRevenueCodeList(tables);
    }
    void TearDown() override
    {
        // The modal runner is cleared before the base teardown, so a runner one test installs does
        // not carry over into later tests.
        setModalRunner(nullptr);
        RegistersDbTest::TearDown();
    }
    // Group 97: revenue sheets whose code begins with 97, with an amount in floating point.
    void addGroup97Sheets()
    {
        // Sheet 70's code also gets a RECTAB row below, while sheet 71 has none. Both amounts have
        // fractional parts, as do 1234567.891 and 0.1.
        exec("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, NOMRE, VINGRUPO, VINCODIGO, TOTOR) VALUES "
             "(70, 1, '9717240100', 'Dedução FUNDEB', '001', '018', 1234567.891)");
        exec("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, NOMRE, VINGRUPO, VINCODIGO, TOTOR) VALUES "
             "(71, 1, '9717220101', 'Dedução FPM', '001', '001', 0.1)");
        exec("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('9717240100', 'Dedução da Receita do FUNDEB')");
    }
    DataSetTableModel& model(TFrmDeducao& f) { return f.grid().model(); }
};

// The group comes from the deduction row with the lowest CODRE. Only 95 and 97 open a list; any
// other group, or no rows at all, shows the message and rejects the form.
TEST_F(DeductionRegisterTest, TheFirstDeductionByCodeDecidesTheList)
{
    struct Case {
        const char* name;
        QStringList refs;  // CODRE_REF of the rows, by ascending CODRE
        const char* group;
        const char* label;
        int rows;  // rows listed; -1: the form closes
    } cases[] = {
        {"97 first, 95 after", {"9717240100", "9517220101"}, "97", "Configurando Receitas 97xx", 2},
        {"95", {"9517240100", "9717220101"}, "95", "Configurando Receitas 95xx", 2},
        {"96", {"9617240100"}, "96", "", -1},
        {"no rows", {}, "", "", -1},
    };
    addGroup97Sheets();
    for (const Case& c : cases) {
        exec("DELETE FROM RECORC_DEDUCOES");
        // CODRE is built as "9.0", "9.1", …, so ascending CODRE follows the order of refs. In the
        // first case "9.0" carries the 97 reference and decides the group.
        for (int i = 0; i < c.refs.size(); ++i)
            exec("INSERT INTO RECORC_DEDUCOES (CODRE, CODRE_REF, VINGRUPO, VINCODIGO, VALOR) VALUES (?, ?, '001', "
                 "'001', 0.3)",
                 {QStringLiteral("9.%1").arg(i), c.refs[i]});
        // Clearing the dialogs for each case means shown() holds only the messages from this
        // case's form.
        dialogs.clear();
        TFrmDeducao form(conn());
        form.formShow();
        EXPECT_EQ(form.grupo(), c.group) << c.name;
        if (c.rows < 0) {
            ASSERT_EQ(dialogs.shown().size(), 1) << c.name;
            EXPECT_EQ(dialogs.shown()[0].request.text, "Receitas de Dedução não configurada no Orçamento.");
            EXPECT_EQ(form.result(), QDialog::Rejected) << c.name;
            EXPECT_EQ(model(form).rowCount(), 0) << c.name;
            continue;
        }
        EXPECT_TRUE(dialogs.shown().isEmpty()) << c.name;
        EXPECT_EQ(form.labelGrupo()->text(), c.label) << c.name;
        EXPECT_EQ(model(form).rowCount(), c.rows) << c.name;
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

TEST_F(DeductionRegisterTest, Group95ConfirmWritesByCodeDespiteTheFloatingAmount)
{
    TFrmDeducao form(conn());
    form.formShow();
    ASSERT_EQ(form.grupo(), "95");
    // The search button is enabled only while the form is editing, and it is disabled again after
    // a successful confirm.
    EXPECT_FALSE(form.btnPesquisar()->isEnabled());
    form.alterarClick();
    EXPECT_TRUE(form.btnPesquisar()->isEnabled());
    auto& m = model(form);
    const int row = rowWhere(m, "CODRE", "9.1.7.2.4.01");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(setCell(m, row, "COD_VUK", "9.1.7.2.4.01.00"));
    form.confirmarClick();
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].request.text, "Alteração efetuada com sucesso!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "OK");
    EXPECT_EQ(scalar("SELECT COD_VUK FROM RECORC_DEDUCOES WHERE CODRE = '9.1.7.2.4.01'").toString(),
              "9.1.7.2.4.01.00");
    // The amount is left out of the edit and must come back unchanged after the save. It is
    // compared as a double because it is stored in floating point.
    EXPECT_DOUBLE_EQ(scalar("SELECT VALOR FROM RECORC_DEDUCOES WHERE CODRE = '9.1.7.2.4.01'").toDouble(), 620000.1);
    EXPECT_FALSE(form.editing());
    EXPECT_FALSE(form.btnPesquisar()->isEnabled());
}

TEST_F(DeductionRegisterTest, Group97ConfirmUpdatesTheSheetByItsNumberOnly)
{
    addGroup97Sheets();
    // Replaces the first two characters of every reference with 97 and keeps the rest, so
    // '9517240100' becomes '9717240100'. The demo rows, group 95 by default, then fall in group
    // 97.
    exec("UPDATE RECORC_DEDUCOES SET CODRE_REF = '97' || SUBSTRING(CODRE_REF FROM 3)");
    TFrmDeducao form(conn());
    form.formShow();
    ASSERT_EQ(form.grupo(), "97");
    auto& m = model(form);
    // There are two rows, matching the two sheets that addGroup97Sheets inserted.
    ASSERT_EQ(m.rowCount(), 2);
    const int row = rowWhere(m, "CODRE", "9717240100");
    // The name shown comes from RECTAB, not from the sheet's own NOMRE 'Dedução FUNDEB'.
    EXPECT_EQ(m.data(m.index(row, m.columnOf("NOMRE"))).toString(), QString::fromUtf8("Dedução da Receita do FUNDEB"));
    form.alterarClick();
    ASSERT_TRUE(setCell(m, row, "COD_VUK", "9.1.7.2.4.01.00"));
    form.confirmarClick();
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].request.text, "Alteração efetuada com sucesso!");
    // Only the sheet numbered 70 takes the new code, and its CODRE stays as it was.
    EXPECT_EQ(scalar("SELECT COD_VUK FROM RECDIS WHERE FICHA = 70").toString(), "9.1.7.2.4.01.00");
    EXPECT_EQ(scalar("SELECT CODRE FROM RECDIS WHERE FICHA = 70").toString(), "9717240100");
}

TEST_F(DeductionRegisterTest, ARefusedConfirmIsExplainedAndKeepsTheEdit)
{
    // The check rejects any code not starting with '9', so the confirm below fails inside the
    // database.
    exec("ALTER TABLE RECORC_DEDUCOES ADD CONSTRAINT CK_DED_VUK CHECK (COD_VUK IS NULL OR COD_VUK STARTING WITH '9')");
    TFrmDeducao form(conn());
    form.formShow();
    form.alterarClick();
    auto& m = model(form);
    ASSERT_TRUE(setCell(m, rowWhere(m, "CODRE", "9.1.7.2.4.01"), "COD_VUK", "1234"));
    form.confirmarClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, "Erro ao efetuar a Alteração!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    ASSERT_EQ(explained.size(), 1);
    EXPECT_TRUE(explained[0].contains("CK_DED_VUK")) << explained[0].toStdString();
    EXPECT_TRUE(form.editing());
    // After the failure no transaction is left open, the stored code stays empty and the form
    // stays in edit mode for another try.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(scalar("SELECT COD_VUK FROM RECORC_DEDUCOES WHERE CODRE = '9.1.7.2.4.01'").toString(), "");
}

TEST_F(DeductionRegisterTest, TheLookupOffersTheCourtDeductionCodesAndCopiesOnlyOnConfirm)
{
    TFrmDeducao form(conn());
    form.formShow();
    form.alterarClick();
    auto& m = model(form);
    const int row = rowWhere(m, "CODRE", "9.1.7.2.4.01");
    form.grid().setCurrentIndex(m.index(row, 0));

    QStringList offered;
    // The runner replaces the lookup's modal run. This first run collects every offered code and
    // then rejects, so the cell must stay empty.
    setModalRunner([&](QDialog* d) {
        auto* lookup = qobject_cast<TFrmPesVUK*>(d);
        EXPECT_TRUE(lookup);
        EXPECT_EQ(lookup->windowTitle(), "  Tabela de Receitas do VUK/QX");
        ClientDataSet& l = lookup->list();
        for (l.first(); !l.eof(); l.next())
            offered << l.fieldByName("CODIGO").asString();
        return int(QDialog::Rejected);
    });
    form.pesquisarClick();
    EXPECT_EQ(offered, QStringList{"9.1.7.2.4.01.00"});
    EXPECT_EQ(m.data(m.index(row, m.columnOf("COD_VUK"))).toString(), "");

    // The second run searches by description and accepts. The input mask is cleared first so free
    // text can be typed, and accepting copies the chosen code into the current row.
    setModalRunner([](QDialog* d) {
        auto* lookup = qobject_cast<TFrmPesVUK*>(d);
        lookup->optionDescription()->setChecked(true);
        lookup->searchBox()->setInputMask(QString());
        lookup->searchBox()->setText("dedução de");
        lookup->search();
        return int(QDialog::Accepted);
    });
    form.pesquisarClick();
    EXPECT_EQ(m.data(m.index(row, m.columnOf("COD_VUK"))).toString(), "9.1.7.2.4.01.00");
}

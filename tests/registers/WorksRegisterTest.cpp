// The public-works registers: one form over four tables, its required fields,
// the parent's code checked when left and again on confirm, codes given by the
// database, deletes refused by the database and the lookups.
#include "RegistersTestBase.h"

#include "app/controls/EDBDate.h"
#include "registers/RegisterLookup.h"
#include "platform/dataset/TypedAmount.h"
#include "registers/WorksRegister.h"
#include "support/CalendarForms.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QRegularExpression>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qolt;
using namespace qolt::registers;

class WorksRegisterTest : public RegistersDbTest {
protected:
    WorksRegisterTest() = default;
    explicit WorksRegisterTest(const qolt::fixtures::FixtureDatabase::Options& options) : RegistersDbTest(options) {}

    void TearDown() override
    {
        setModalRunner(nullptr);
        form.reset();
        RegistersDbTest::TearDown();
    }

    WorksRegister& open(const char* formName)
    {
        form = std::make_unique<WorksRegister>(conn(), worksRegisterSpec(QString::fromLatin1(formName)));
        form->show();
        EXPECT_TRUE(test::activateAndWait(form.get()));
        return *form;
    }

    int rows(const char* table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

    void typeDate(TEvDBDateEdit* d, const QString& digits)
    {
        d->setFocus();
        QApplication::processEvents();
        d->selectAll();
        QTest::keyClick(d, Qt::Key_Backspace);
        QTest::keyClicks(d, digits);
        ASSERT_TRUE(d->commitText());
    }

    // A valid value typed into the edit of `field`.
    void fill(const char* field)
    {
        const QString name = QString::fromLatin1(field);
        if (TEvDBDateEdit* d = form->dateEdit(name)) {
            typeDate(d, QStringLiteral("10062016"));
            return;
        }
        QLineEdit* e = form->lineEdit(name);
        ASSERT_NE(e, nullptr) << field;
        if (name == QLatin1String(form->spec().keyField))
            e->setText(QStringLiteral("1"));
        else if (name == QLatin1String("MES"))
            e->setText(QStringLiteral("3"));
        else if (name == QLatin1String("ANO"))
            e->setText(QStringLiteral("2016"));
        else
            e->setText(QStringLiteral("TEXTO ") + name);
    }

    QStringList codes()
    {
        QStringList out;
        auto& m = form->grid().model();
        const int col = m.columnOf(QStringLiteral("CODIGO"));
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, col)).toString();
        return out;
    }

    // Every stored row of `table` as text (code and the columns the grid shows),
    // in code order: what a delete must leave alone.
    QStringList storedRows(const char* table)
    {
        QStringList out;
        sql::Transaction tr(conn());
        fb::Statement st(conn(), QStringLiteral("SELECT * FROM %1 ORDER BY CODIGO").arg(QLatin1String(table)));
        st.execute({});
        while (st.fetch()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c).toString();
            out << row.join(QLatin1Char('|'));
        }
        st.close();
        tr.commit();
        return out;
    }

    // The database's own tables and their columns, indices, triggers (with
    // their state and position) and generators (with their values): what no
    // register may change.
    QStringList schema()
    {
        QStringList out;
        QStringList generators;
        sql::Transaction tr(conn());
        const auto read = [&](const char* what, const QString& sql, QStringList* names = nullptr) {
            fb::Statement st(conn(), sql);
            st.execute({});
            while (st.fetch()) {
                out << QLatin1String(what) + QLatin1Char(' ') + st.value(0).toString();
                if (names)
                    *names << st.value(1).toString();
            }
            st.close();
        };
        read("table", "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        read("column", "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        read("index", "SELECT TRIM(RDB$INDEX_NAME) || ' ' || COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES "
                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        read("trigger", "SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(TRIM(RDB$RELATION_NAME), '') || ' ' || "
                        "RDB$TRIGGER_TYPE || ' ' || COALESCE(RDB$TRIGGER_SEQUENCE, 0) || ' ' || "
                        "COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        read("generator", "SELECT TRIM(RDB$GENERATOR_NAME), TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", &generators);
        for (const QString& g : std::as_const(generators)) {
            fb::Statement st(conn(), QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(g));
            st.execute({});
            if (st.fetch())
                out << QStringLiteral("value of ") + g + QLatin1Char(' ') + st.value(0).toString();
            st.close();
        }
        tr.commit();
        out.sort();
        return out;
    }

    void click(QAbstractButton* b)
    {
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<WorksRegister> form;
};

// Each register: its required fields in order, each with its message and the
// focus on its edit, nothing saved; then the row saved with the code the
// database gives it, which the list shows.
TEST_F(WorksRegisterTest, RequiredFieldsInOrderThenTheNewRowTakesTheDatabasesCode)
{
    for (const WorksRegisterSpec* spec : worksRegisterSpecs()) {
        SCOPED_TRACE(spec->formName);
        WorksRegister& f = open(spec->formName);
        const int before = rows(spec->table);
        dialogs.clear();
        f.incluirClick();
        EXPECT_TRUE(f.editing());
        EXPECT_EQ(f.cds().fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("0"));
        EXPECT_EQ(QApplication::focusWidget(), f.lineEdit(QString::fromLatin1(spec->keyField)));
        for (const WorksRequired& r : spec->required) {
            dialogs.clear();
            f.confirmarClick();
            ASSERT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(r.message)})
                << r.field << " " << dialogs.texts().join(QLatin1Char('|')).toStdString() << reported.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Warning);
            EXPECT_EQ(QApplication::focusWidget(), f.editor(QString::fromLatin1(r.field))) << r.field;
            EXPECT_TRUE(f.editing());
            EXPECT_EQ(rows(spec->table), before);
            fill(r.field);
        }
        dialogs.clear();
        f.confirmarClick();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registro Gravado com Sucesso!!!")});
        EXPECT_FALSE(f.editing());
        EXPECT_EQ(rows(spec->table), before + 1);
        // The generator stands after the demo's codes: the new row is 11, shown first.
        EXPECT_EQ(codes().first(), QStringLiteral("11"));
        EXPECT_FALSE(codes().contains(QStringLiteral("0")));
        if (QLatin1String(spec->table) == QLatin1String("VUKQX_ACOMPOBRA")) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT SITOBRA FROM VUKQX_ACOMPOBRA WHERE CODIGO = 11")).toString(),
                      QStringLiteral("1"));
        }
    }
    // The month as typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MES FROM VUKQX_OBRA WHERE CODIGO = 11")).toString(), QStringLiteral("3"));
}

TEST_F(WorksRegisterTest, TwoNewRowsBeforeConfirmingBothGetCodes)
{
    WorksRegister& f = open("TFrmAditObra");
    f.incluirClick();
    fill("CODCONTOBRA");
    // The first row must be complete before the second is begun.
    f.incluirClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Campo Número do Aditivo Obrigatório!!!")});
    f.lineEdit("NUMEROADITIVO")->setText(QStringLiteral("A-1"));
    f.incluirClick();
    EXPECT_EQ(f.lineEdit("NUMEROADITIVO")->text(), QString());
    f.lineEdit("CODCONTOBRA")->setText(QStringLiteral("2"));
    f.lineEdit("NUMEROADITIVO")->setText(QStringLiteral("A-2"));
    f.confirmarClick();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Registro Gravado com Sucesso!!!"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(CODIGO || ':' || CODCONTOBRA || ':' || NUMEROADITIVO, ' ') FROM "
                                    "(SELECT * FROM VUKQX_ADITOBRA WHERE CODIGO > 10 ORDER BY CODIGO)"))
                  .toString(),
              QStringLiteral("11:1:A-1 12:2:A-2"));
}

// A parent code that does not exist opens the lookup when the key edit is
// left; cancelled, the code stays typed but the confirm refuses it.
TEST_F(WorksRegisterTest, ParentCodeCheckedWhenLeftAndAgainOnConfirm)
{
    WorksRegister& f = open("TFrmContratoObra");
    int lookups = 0;
    setModalRunner([&](QDialog*) {
        ++lookups;
        return int(QDialog::Rejected);
    });
    f.incluirClick();
    for (const char* typed : {"999", "1' OR '1'='1", "abc"}) {
        SCOPED_TRACE(typed);
        lookups = 0;
        f.lineEdit("CODOBRA")->setText(QString::fromLatin1(typed));
        f.keyEditLeft();
        EXPECT_EQ(lookups, 1);
        EXPECT_EQ(f.lineEdit("CODOBRA")->text(), QString::fromLatin1(typed));
        fill("MES");
        fill("ANO");
        dialogs.clear();
        f.confirmarClick();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Obra não cadastrada!!!")});
        EXPECT_EQ(QApplication::focusWidget(), f.lineEdit("CODOBRA"));
    }
    EXPECT_EQ(rows("VUKQX_CONTOBRA"), 4);
    // An existing work opens nothing.
    lookups = 0;
    f.lineEdit("CODOBRA")->setText(QStringLiteral("2"));
    f.keyEditLeft();
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
}

TEST_F(WorksRegisterTest, LookupChosenFillsTheKeyCancelledLeavesIt)
{
    WorksRegister& f = open("TFrmCadObra");
    f.incluirClick();
    QStringList offered;
    setModalRunner([&](QDialog* d) {
        auto* lookup = qobject_cast<WorksLookup*>(d);
        EXPECT_TRUE(lookup);
        EXPECT_EQ(lookup->windowTitle(), QStringLiteral("Pesquisa Entidades"));
        ClientDataSet& l = lookup->list();
        for (l.first(); !l.eof(); l.next())
            offered << l.fieldByName("EMPRESA").asString();
        lookup->grid().setCurrentIndex(lookup->grid().model().index(1, 0));
        return int(QDialog::Accepted);
    });
    f.lineEdit("EMPRESA")->setText(QStringLiteral("77"));
    f.keyEditLeft();
    EXPECT_EQ(offered, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(f.lineEdit("EMPRESA")->text(), QStringLiteral("2"));

    setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
    f.lineEdit("EMPRESA")->setText(QStringLiteral("78"));
    f.localizaClick();
    EXPECT_EQ(f.lineEdit("EMPRESA")->text(), QStringLiteral("78"));
}

TEST_F(WorksRegisterTest, DeleteRefusedByTheDatabaseRollsBackAndSaysSo)
{
    WorksRegister& f = open("TFrmCadObra");
    auto& m = f.grid().model();
    // Work 1 has contracts.
    f.grid().setCurrentIndex(m.index(rowWhere(m, "CODIGO", "1"), 0));
    dialogs.answerNext(Yes);
    f.excluirClick();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja realmente Excluir o Registro?", "Erro ao Excluir o Regitro!!!"}));
    EXPECT_EQ(rows("VUKQX_OBRA"), 5);
    EXPECT_NE(rowWhere(m, "CODIGO", "1"), -1);
    // Work 4 has none; No first changes nothing.
    f.grid().setCurrentIndex(m.index(rowWhere(m, "CODIGO", "4"), 0));
    dialogs.clear();
    dialogs.answerNext(No);
    f.excluirClick();
    EXPECT_EQ(rows("VUKQX_OBRA"), 5);
    f.grid().setCurrentIndex(m.index(rowWhere(m, "CODIGO", "4"), 0));
    dialogs.clear();
    dialogs.answerNext(Yes);
    f.excluirClick();
    EXPECT_EQ(dialogs.texts().last(), QString::fromUtf8("Registro Excluído com Sucesso!!!"));
    EXPECT_EQ(rows("VUKQX_OBRA"), 4);
    EXPECT_EQ(rowWhere(m, "CODIGO", "4"), -1);
}

TEST_F(WorksRegisterTest, CloseInEditStateDiscardsAndReloads)
{
    WorksRegister& f = open("TFrmCadObra");
    auto& m = f.grid().model();
    f.grid().setCurrentIndex(m.index(rowWhere(m, "CODIGO", "2"), 0));
    f.alterarClick();
    EXPECT_EQ(f.btnFechar()->text(), QStringLiteral("Cancela&r"));
    f.lineEdit("OBJETIVO")->setText(QStringLiteral("OUTRO"));
    f.incluirClick();
    f.fecharClick();
    EXPECT_FALSE(f.editing());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.btnFechar()->text(), QStringLiteral("Fecha&r"));
    EXPECT_FALSE(f.btnConfirmar()->isEnabled());
    EXPECT_EQ(codes(), (QStringList{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT OBJETIVO FROM VUKQX_OBRA WHERE CODIGO = 2")).toString(),
              QStringLiteral("ACESSIBILIDADE"));
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    f.fecharClick();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(WorksRegisterTest, AlterOnAnEmptyListSaysSo)
{
    exec(QStringLiteral("DELETE FROM VUKQX_ADITOBRA"));
    WorksRegister& f = open("TFrmAditObra");
    f.alterarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não existem registros para alterar!!!")});
    EXPECT_FALSE(f.editing());
}

// Opening a register, leaving it and saving a change to a stored row change
// nothing of the database's schema: the code generators and insert triggers
// of the works tables belong to the accounting system.
TEST_F(WorksRegisterTest, OpeningAndSavingLeaveTheSchemaAsItIs)
{
    const QStringList before = schema();
    ASSERT_TRUE(before.contains("trigger TBI_VUKQX_OBRA VUKQX_OBRA 1 0 0")) << before.join('\n').toStdString();
    ASSERT_TRUE(before.contains("value of GEN_VUKQX_ADITOBRA 10")) << before.join('\n').toStdString();
    for (const WorksRegisterSpec* spec : worksRegisterSpecs()) {
        SCOPED_TRACE(spec->formName);
        WorksRegister& f = open(spec->formName);
        EXPECT_EQ(schema(), before);
        click(f.btnAlterar());
        f.confirmarClick();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Registro Gravado com Sucesso!!!"));
        f.close();
        EXPECT_EQ(schema(), before);
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

// A table that already holds a row with code 0 (stored before the table had
// its code generator, or typed into it by hand): a new row still takes the
// database's code and is saved, and the row with code 0 stays as it was.
TEST_F(WorksRegisterTest, ARowStoredWithCodeZeroLeavesNewRowsToBeSaved)
{
    exec(QStringLiteral("UPDATE VUKQX_ADITOBRA SET CODIGO = 0 WHERE CODIGO = 3"));
    const QStringList stored = storedRows("VUKQX_ADITOBRA");
    ASSERT_TRUE(stored.first().startsWith(QStringLiteral("0|"))) << stored.first().toStdString();

    WorksRegister& f = open("TFrmAditObra");
    EXPECT_TRUE(codes().contains(QStringLiteral("0")));
    click(f.btnIncluir());
    for (const WorksRequired& r : f.spec().required)
        fill(r.field);
    dialogs.clear();
    f.confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registro Gravado com Sucesso!!!")});
    EXPECT_FALSE(f.editing());
    EXPECT_EQ(codes().first(), QStringLiteral("11"));
    EXPECT_EQ(storedRows("VUKQX_ADITOBRA").mid(0, stored.size()), stored);
    EXPECT_EQ(rows("VUKQX_ADITOBRA"), stored.size() + 1);
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

// A database whose works tables lack the code generator and insert trigger
// that the accounting system installs.
class WorksRegisterWithoutCodeGeneratorsTest : public WorksRegisterTest {
protected:
    WorksRegisterWithoutCodeGeneratorsTest() : WorksRegisterTest(withoutCodeGenerators()) {}

    static qolt::fixtures::FixtureDatabase::Options withoutCodeGenerators()
    {
        qolt::fixtures::FixtureDatabase::Options o = demo();
        o.schema.worksCodeGenerators = false;
        return o;
    }
};

// There the register gives no table a generator or a trigger of its own: a
// save that the database leaves with code 0 is rolled back as a whole (a row
// changed in the same confirm included) and the message says what the
// database lacks; the form stays in edit state with what was typed.
TEST_F(WorksRegisterWithoutCodeGeneratorsTest, ASaveLeftWithCodeZeroIsRefusedWhole)
{
    const QStringList before = schema();
    ASSERT_FALSE(before.join(' ').contains("TBI_VUKQX")) << before.join('\n').toStdString();
    ASSERT_FALSE(before.join(' ').contains("GEN_VUKQX")) << before.join('\n').toStdString();
    enum class Typed { OneNewRow, AChangedRowThenANewOne, TwoNewRows };
    for (const WorksRegisterSpec* spec : worksRegisterSpecs()) {
        for (const Typed typed : {Typed::OneNewRow, Typed::AChangedRowThenANewOne, Typed::TwoNewRows}) {
            SCOPED_TRACE(std::string(spec->formName) + " case " + std::to_string(int(typed)));
            WorksRegister& f = open(spec->formName);
            EXPECT_EQ(schema(), before);
            const QStringList stored = storedRows(spec->table);
            ASSERT_FALSE(stored.isEmpty());
            const auto typeRow = [&] {
                for (const WorksRequired& r : spec->required)
                    fill(r.field);
            };
            if (typed == Typed::AChangedRowThenANewOne) {
                click(f.btnAlterar());
                typeRow();  // the first row in the list takes other values
            }
            click(f.btnIncluir());
            typeRow();
            if (typed == Typed::TwoNewRows) {
                click(f.btnIncluir());
                typeRow();
            }
            dialogs.clear();
            f.confirmarClick();
            ASSERT_EQ(dialogs.texts(), QStringList{missingCodeGeneratorMessage(QLatin1String(spec->table))});
            EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("Erro"));
            EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Error);
            EXPECT_TRUE(f.editing());
            EXPECT_EQ(storedRows(spec->table), stored);
            EXPECT_EQ(rows(spec->table), stored.size());
            EXPECT_EQ(schema(), before);
            // A second confirm is refused the same way; "Cancela&r" drops the
            // rows and shows the list as stored.
            dialogs.clear();
            f.confirmarClick();
            EXPECT_EQ(dialogs.texts(), QStringList{missingCodeGeneratorMessage(QLatin1String(spec->table))});
            EXPECT_EQ(storedRows(spec->table), stored);
            click(f.btnFechar());
            EXPECT_FALSE(f.editing());
            EXPECT_FALSE(codes().contains(QStringLiteral("0")));
            EXPECT_EQ(codes().size(), stored.size());
            EXPECT_FALSE(db.connection().inTransaction());
            f.close();
        }
    }
    // The message names the table and who must install what it lacks.
    const QString message = missingCodeGeneratorMessage(QStringLiteral("VUKQX_OBRA"));
    EXPECT_TRUE(message.contains(QStringLiteral("VUKQX_OBRA")));
    EXPECT_TRUE(message.contains(QStringLiteral("não foi gravado")));
    EXPECT_TRUE(message.contains(QStringLiteral("responsável pelo sistema de contabilidade")));
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

// Changing a stored row needs no code: it is saved as in any database.
TEST_F(WorksRegisterWithoutCodeGeneratorsTest, ChangesToStoredRowsAreSaved)
{
    WorksRegister& f = open("TFrmAditObra");
    auto& m = f.grid().model();
    f.grid().setCurrentIndex(m.index(rowWhere(m, "CODIGO", "2"), 0));
    click(f.btnAlterar());
    f.lineEdit("PRAZO")->setText(QStringLiteral("OUTRO PRAZO"));
    dialogs.clear();
    f.confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registro Gravado com Sucesso!!!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT PRAZO FROM VUKQX_ADITOBRA WHERE CODIGO = 2")).toString(),
              QStringLiteral("OUTRO PRAZO"));
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

// "Incluir", "Excluir" and "Alterar" stay enabled in edit state, "Confirmar"
// is enabled only there; "Alterar" sits above the grid, "Confirmar" and the
// close button below it; Up in the key edit goes back to "Alterar".
TEST_F(WorksRegisterTest, ButtonStatesAndPlacesInBothStates)
{
    WorksRegister& f = open("TFrmContratoObra");
    auto enabled = [&] {
        QList<bool> out;
        for (QPushButton* b : {f.btnIncluir(), f.btnExcluir(), f.btnAlterar(), f.btnConfirmar(), f.btnFechar()})
            out << b->isEnabled();
        return out;
    };
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, false, true}));
    EXPECT_EQ(f.btnAlterar()->text(), QStringLiteral("Alterar"));
    EXPECT_EQ(f.btnConfirmar()->text(), QStringLiteral("Confirmar"));
    auto top = [&](QWidget* w) { return w->mapTo(&f, QPoint()).y(); };
    EXPECT_EQ(top(f.btnIncluir()), top(f.btnAlterar()));
    EXPECT_LT(top(f.btnAlterar()), top(&f.grid()));
    EXPECT_LT(top(&f.grid()), top(f.btnConfirmar()));
    EXPECT_EQ(top(f.btnConfirmar()), top(f.btnFechar()));
    EXPECT_LT(f.btnIncluir()->mapTo(&f, QPoint()).x(), f.btnAlterar()->mapTo(&f, QPoint()).x());

    f.alterarClick();
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true, true}));
    EXPECT_FALSE(f.grid().isEnabled());
    QLineEdit* key = f.lineEdit("CODOBRA");
    ASSERT_EQ(QApplication::focusWidget(), key);
    QTest::keyClick(key, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), f.btnAlterar());

    f.fecharClick();
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, false, true}));
    EXPECT_TRUE(f.grid().isEnabled());
    EXPECT_TRUE(f.isVisible());
}

// "Incluir" then "Excluir" → "Sim" in each register: the new row is dropped
// and nothing stored is deleted (before, the saved row that became current
// went, with "Registro Excluído com Sucesso!!!"). "Não" keeps the new row.
TEST_F(WorksRegisterTest, DeleteWhileInsertingDiscardsTheInsertAndDeletesNothingStored)
{
    for (const WorksRegisterSpec* spec : worksRegisterSpecs()) {
        SCOPED_TRACE(spec->formName);
        WorksRegister& f = open(spec->formName);
        const QStringList before = storedRows(spec->table);
        ASSERT_FALSE(before.isEmpty());
        const int shown = f.grid().model().rowCount();

        click(f.btnIncluir());
        fill(spec->keyField);
        dialogs.clear();
        dialogs.answerNext(No);
        click(f.btnExcluir());
        EXPECT_EQ(dialogs.texts(), QStringList{"Deseja realmente Excluir o Registro?"});
        EXPECT_TRUE(f.editing());
        EXPECT_EQ(f.cds().state(), ClientDataSet::State::Insert);
        EXPECT_EQ(f.lineEdit(QString::fromLatin1(spec->keyField))->text(), "1");

        dialogs.clear();
        dialogs.answerNext(Yes);
        click(f.btnExcluir());
        EXPECT_EQ(dialogs.texts(), QStringList{"Deseja realmente Excluir o Registro?"});
        EXPECT_FALSE(f.editing());
        EXPECT_FALSE(f.btnConfirmar()->isEnabled());
        EXPECT_EQ(storedRows(spec->table), before);
        EXPECT_EQ(f.grid().model().rowCount(), shown);
        EXPECT_EQ(f.cds().changeCount(), 0);
        EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
    }
}

// "Alterar" on a row, then "Excluir" → "Sim": that row is deleted, not the one
// the reloaded list would make current.
TEST_F(WorksRegisterTest, DeleteWhileChangingARowDeletesThatRow)
{
    WorksRegister& f = open("TFrmAditObra");
    auto& m = f.grid().model();
    const QStringList before = codes();
    ASSERT_GE(before.size(), 3);
    const QString chosen = before[2];
    const int row = rowWhere(m, "CODIGO", chosen);
    QTest::mouseClick(f.grid().viewport(), Qt::LeftButton, {}, f.grid().visualRect(m.index(row, 1)).center());
    ASSERT_EQ(f.cds().fieldByName("CODIGO").asString(), chosen);
    click(f.btnAlterar());
    f.lineEdit("PRAZO")->setText("OUTRO PRAZO");
    dialogs.answerNext(Yes);
    click(f.btnExcluir());
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Deseja realmente Excluir o Registro?", QString::fromUtf8("Registro Excluído com Sucesso!!!")}));
    QStringList expected = before;
    expected.removeAll(chosen);
    EXPECT_EQ(codes(), expected);
    EXPECT_EQ(rows("VUKQX_ADITOBRA"), before.size() - 1);
    EXPECT_FALSE(f.editing());
}

// Amounts typed and shown in the Brazilian form: what is stored for each text,
// or the warning naming the field (the row is then not saved and the focus is
// on the amount).
TEST_F(WorksRegisterTest, AmountsAreTypedAndShownInTheBrazilianForm)
{
    WorksRegister& f = open("TFrmCadObra");
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
        const char* shown;
    } cases[] = {
        {"1.500", "1500.00", "1.500,00"},
        {"1.234,56", "1234.56", "1.234,56"},
        {"1234,56", "1234.56", "1.234,56"},
        {"45000", "45000.00", "45.000,00"},
        {"abc", nullptr, nullptr},
        {"1234.56", nullptr, nullptr},
        {"1,234", nullptr, nullptr},  // a decimal the column would round away
    };
    QLineEdit* amount = f.lineEdit("VLR_FONTE1");
    ASSERT_NE(amount, nullptr);
    // The grid's columns under the edits' labels.
    {
        auto& m = f.grid().model();
        EXPECT_EQ(m.headerData(m.columnOf("CODIGO"), Qt::Horizontal).toString(), QStringLiteral("Código"));
        EXPECT_EQ(m.headerData(m.columnOf("VLR_FONTE1"), Qt::Horizontal).toString(), QStringLiteral("Valor Fonte1"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = rows("VUKQX_OBRA");
        click(f.btnIncluir());
        for (const WorksRequired& r : f.spec().required)
            fill(r.field);
        amount->setFocus();
        QTest::keyClicks(amount, QString::fromUtf8(c.typed));
        dialogs.clear();
        click(f.btnConfirmar());
        if (!c.stored) {
            EXPECT_EQ(dialogs.texts(), QStringList{invalidAmountMessage("Valor Fonte1", QString::fromUtf8(c.typed))});
            EXPECT_TRUE(dialogs.texts().value(0).contains("Valor Fonte1"));
            EXPECT_EQ(QApplication::focusWidget(), amount);
            EXPECT_TRUE(f.editing());
            EXPECT_EQ(rows("VUKQX_OBRA"), before);
            click(f.btnFechar());  // "Cancela&r"
            continue;
        }
        EXPECT_EQ(dialogs.texts(), QStringList{"Registro Gravado com Sucesso!!!"});
        EXPECT_EQ(rows("VUKQX_OBRA"), before + 1);
        EXPECT_EQ(scalar("SELECT CAST(VLR_FONTE1 AS VARCHAR(30)) FROM VUKQX_OBRA "
                         "WHERE CODIGO = (SELECT MAX(CODIGO) FROM VUKQX_OBRA)")
                      .toString(),
                  c.stored);
        // The new row comes first in the list, its amount in the grid and in the edit.
        auto& m = f.grid().model();
        EXPECT_EQ(m.data(m.index(0, m.columnOf("VLR_FONTE1"))).toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(amount->text(), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
}

// While a row is being changed or added, the grid still shows every other row
// (its model gives their texts and the view draws them), amounts as 45.000,00.
TEST_F(WorksRegisterTest, TheGridShowsEveryRowWhileOneIsEdited)
{
    WorksRegister& f = open("TFrmContratoObra");
    auto& m = f.grid().model();
    const QStringList stored = codes();
    ASSERT_GE(stored.size(), 2);
    const int valor = m.columnOf("VALORCONTRATO");
    const QRegularExpression brazilian(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        EXPECT_EQ(codes(), stored);
        for (int r = 0; r < m.rowCount(); ++r) {
            const QString text = m.data(m.index(r, valor)).toString();
            EXPECT_TRUE(brazilian.match(text).hasMatch()) << r << " " << text.toStdString();
        }
        // The last row is drawn with its texts: dark pixels in its code cell.
        EXPECT_GT(darkPixels(f.grid(), m.index(m.rowCount() - 1, 0)), 0);
    };
    check("browse");
    click(f.btnAlterar());
    f.lineEdit("SERVICO")->setText("OUTRO");
    check("changing the first row");
    click(f.btnFechar());
    click(f.btnIncluir());
    check("adding a row");
}

// A contract's dates the way a user gives them, on the window system the test
// runs on: a day picked in the calendar (a double click, Enter), the focus
// coming back to the edit as the calendar closes; digits typed into an emptied
// date after a click in the middle of the edit. "Confirmar" saves what the
// edit shows.
TEST_F(WorksRegisterTest, APickedDateAndDigitsTypedAfterAClickInTheMiddleAreSaved)
{
    const test::CalendarFormsFreed calendars;
    WorksRegister& f = open("TFrmContratoObra");
    auto& m = f.grid().model();
    ASSERT_GT(m.rowCount(), 0);
    const QString code = m.data(m.index(0, m.columnOf("CODIGO"))).toString();
    auto stored = [&](const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM VUKQX_CONTOBRA WHERE CODIGO = ?").arg(QLatin1String(field)),
                      {code})
            .toDate();
    };
    QLineEdit* elsewhere = f.lineEdit("EMPRESA");
    ASSERT_NE(elsewhere, nullptr);

    enum class Pick { DoubleClick, Enter };
    for (Pick pick : {Pick::DoubleClick, Pick::Enter}) {
        SCOPED_TRACE(pick == Pick::DoubleClick ? "double click" : "Enter");
        f.grid().setCurrentIndex(m.index(0, 0));
        click(f.btnAlterar());
        TEvDBDateEdit* start = f.dateEdit("INICIOCONTRATO");
        ASSERT_NE(start, nullptr);
        const QDate before = stored("INICIOCONTRATO");
        start->setFocus();
        QTest::mouseClick(start->button(), Qt::LeftButton);
        TFrmDateEdCal* cal = start->calendar();
        ASSERT_TRUE(cal && cal->isVisible());
        ASSERT_TRUE(test::activateAndWait(cal));
        // A day of the second week, of another month than the stored date's.
        cal->moveMonth(1, Qt::NoModifier);
        const QDate picked = cal->cellDate(pick == Pick::DoubleClick ? 3 : 5, 2);
        ASSERT_NE(picked, before);
        if (pick == Pick::DoubleClick) {
            QTest::mouseDClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, CalendarGrid::cellRect(3, 2).center());
        } else {
            QTest::mouseClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, CalendarGrid::cellRect(5, 2).center());
            QTest::keyClick(cal->StrGrid, Qt::Key_Return);
        }
        EXPECT_FALSE(cal->isVisible());
        ASSERT_TRUE(test::waitForFocusWindow(&f));
        EXPECT_TRUE(start->hasFocus());
        EXPECT_EQ(start->text(), picked.toString("dd/MM/yyyy"));
        dialogs.clear();
        click(f.btnConfirmar());
        EXPECT_EQ(dialogs.texts(), QStringList{"Registro Gravado com Sucesso!!!"});
        EXPECT_EQ(stored("INICIOCONTRATO"), picked);
    }

    // The end date emptied and saved, then typed again after a click in the
    // middle of the empty edit.
    f.grid().setCurrentIndex(m.index(0, 0));
    click(f.btnAlterar());
    TEvDBDateEdit* end = f.dateEdit("FIMCONTRATO");
    ASSERT_NE(end, nullptr);
    typeDate(end, QString());
    dialogs.clear();
    click(f.btnConfirmar());
    ASSERT_EQ(stored("FIMCONTRATO"), QDate());
    f.grid().setCurrentIndex(m.index(0, 0));
    click(f.btnAlterar());
    elsewhere->setFocus();
    QTest::mouseClick(end, Qt::LeftButton, Qt::NoModifier, QPoint(end->width() / 3, end->height() / 2));
    QTest::mouseClick(end, Qt::LeftButton, Qt::NoModifier, QPoint(end->width() / 2, end->height() / 2));
    ASSERT_TRUE(end->hasFocus());
    ASSERT_GT(end->cursorPosition(), 0);
    QTest::keyClicks(end, QStringLiteral("31122016"));
    EXPECT_EQ(end->displayText(), QStringLiteral("31/12/2016"));
    dialogs.clear();
    click(f.btnConfirmar());
    EXPECT_EQ(dialogs.texts(), QStringList{"Registro Gravado com Sucesso!!!"});
    EXPECT_EQ(stored("FIMCONTRATO"), QDate(2016, 12, 31));
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
}

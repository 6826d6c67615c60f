// The public-works registers: one form over four tables, its required fields,
// the parent's code checked when left and again on confirm, codes given by the
// database, deletes refused by the database and the lookups.
#include "RegistersTestBase.h"

#include "app/controls/EDBDate.h"
#include "registers/RegisterLookup.h"
#include "registers/WorksRegister.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;

class WorksRegisterTest : public RegistersDbTest {
protected:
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
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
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

// A database whose works table lacks the generator and the trigger gets them
// when the register opens, starting after the codes it holds.
TEST_F(WorksRegisterTest, MissingCodeGeneratorIsCreated)
{
    exec(QStringLiteral("DROP TRIGGER TBI_VUKQX_ADITOBRA"));
    exec(QStringLiteral("DROP SEQUENCE GEN_VUKQX_ADITOBRA"));
    WorksRegister& f = open("TFrmAditObra");
    f.incluirClick();
    fill("CODCONTOBRA");
    fill("NUMEROADITIVO");
    f.confirmarClick();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Registro Gravado com Sucesso!!!"));
    EXPECT_EQ(codes().first(), QStringLiteral("5"));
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

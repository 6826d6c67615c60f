/*
 * Tests CPF and CNPJ check-digit validation, and the exit guard that a CPF validator puts on an
 * associated line edit. A table runs each text through both components and the free `isValidCpf`,
 * and the stored-number tests show when `Valid()` follows the stored text. The fixture shows a
 * form with two edits, waits until it is active, then associates the validator with the first
 * edit. Its `leaveEdit` moves the focus out of that edit so each test can see whether the guard
 * beeped, kept the focus, or let the edit's own exit run.
 */
#include "app/controls/EChkCNPJ.h"
#include "app/controls/EChkCPF.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qolt;

TEST(CheckDigits, CpfAndCnpjTable)
{
    // Empty, blank and mask-only texts pass both checks. A number valid for one kind fails the
    // other, and all-same digits are refused.
    const struct {
        const char* text;
        bool cpf;
        bool cnpj;
    } cases[] = {
        {"", true, true},
        {"   ", true, true},
        {"___.___.___-__", true, true},
        {"__.___.___/____-__", true, true},
        {"529.982.247-25", true, false},
        {"52998224725", true, false},
        {"529.982.247-24", false, false},
        {"529.982.247-35", false, false},
        {"111.111.111-11", false, false},
        {"00000000000000", false, false},
        {"11.222.333/0001-81", false, true},
        {"11222333000181", false, true},
        {"11.222.333/0001-80", false, false},
        {"11.222.333/0001-71", false, false},
        {"1122233300018", false, false},
        {"123.456.789-0A", false, false},
        {"529,982,247-25", false, false},
        {"5299822472", false, false},
    };
    TEvCheckCPF cpf;
    TEvCheckCNPJ cnpj;
    for (const auto& c : cases) {
        EXPECT_EQ(cpf.IsValid(c.text), c.cpf) << "CPF " << c.text;
        EXPECT_EQ(cnpj.IsValid(c.text), c.cnpj) << "CNPJ " << c.text;
        // The free function must agree with the component on every row.
        EXPECT_EQ(isValidCpf(c.text), c.cpf) << c.text;
    }
    // A superscript two is not accepted as the last digit.
    EXPECT_FALSE(cpf.IsValid(QStringLiteral("529.982.247-2\u00B2")));
}

TEST(CheckDigits, ValidFollowsTheStoredNumberOnlyWhenItChanges)
{
    TEvCheckCNPJ cnpj;
    EXPECT_FALSE(cnpj.Valid()) << "a new component reports false until a text is assigned";
    cnpj.setValid(true);
    EXPECT_TRUE(cnpj.Valid()) << "assigning Valid recomputes it for the empty text";

    cnpj.setCNPJ("11.222.333/0001-81");
    EXPECT_TRUE(cnpj.Valid());
    cnpj.setValid(false);
    EXPECT_TRUE(cnpj.Valid()) << "the assigned value is ignored";

    TEvCheckCPF cpf;
    cpf.setCPF("529.982.247-24");
    EXPECT_FALSE(cpf.Valid());
    cpf.setCPF("529.982.247-25");
    EXPECT_TRUE(cpf.Valid());
    EXPECT_EQ(cpf.CPF(), "529.982.247-25");
}

namespace {

// Counts beeps instead of sounding them, so a test can tell whether an invalid exit was signalled.
class CountingCpf : public TEvCheckCPF {
public:
    using TEvCheckCPF::TEvCheckCPF;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

class ExitGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* lay = new QVBoxLayout(&form);
        lay->addWidget(edit);
        lay->addWidget(other);
        form.show();
        // Focus changes are only delivered to an active window, so the tests below need this.
        ASSERT_TRUE(test::activateAndWait(&form));
        validator.setAssociate(edit);
        // Counts the edit's own `editingFinished`, which the guard must hold back while the text
        // is invalid.
        QObject::connect(edit, &QLineEdit::editingFinished, [this] { ++ownExits; });
    }
    void leaveEdit(const QString& text)
    {
        edit->setText(text);
        edit->setFocus();
        // The first pass settles the focus in the edit. After the move, the extra pass lets the
        // guard's reaction to the focus-out run before the checks.
        QApplication::processEvents();
        other->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // The form is declared first, so it is destroyed last and deletes the edits the layout gave
    // it. The validator is destroyed before them.
    QWidget form;
    QLineEdit* edit = new QLineEdit;
    QLineEdit* other = new QLineEdit;
    CountingCpf validator;
    int ownExits = 0;
};

} // namespace

TEST_F(ExitGuardTest, InvalidNumberBeepsSelectsAndKeepsTheFocus)
{
    leaveEdit("529.982.247-24");
    EXPECT_EQ(validator.beeps, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "529.982.247-24");
    EXPECT_EQ(ownExits, 0) << "the edit's own exit must not run";
    EXPECT_EQ(validator.CPF(), "") << "the exit check stores nothing";
}

TEST_F(ExitGuardTest, ValidNumberLeavesAndRunsTheEditsOwnExit)
{
    leaveEdit("529.982.247-25");
    EXPECT_EQ(validator.beeps, 0);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(ownExits, 1);
}

TEST_F(ExitGuardTest, OnErrorReplacesTheBeepAndDestroyedEditIsForgotten)
{
    QObject* reported = nullptr;
    validator.OnError = [&](QObject* sender) { reported = sender; };
    // Three digits are too few, so the exit fails. `OnError` gets the validator as sender and no
    // beep sounds.
    leaveEdit("123");
    EXPECT_EQ(reported, &validator);
    EXPECT_EQ(validator.beeps, 0);

    // Destroying the edit must clear the association rather than leave it dangling.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(validator.Associate(), nullptr);
}

// The focused edit, holding an invalid number, destroyed: its focus leaves while
// it is no longer a QLineEdit; that exit is not checked (nor reported).
TEST_F(ExitGuardTest, AnEditDestroyedWhileFocusedIsNotChecked)
{
    edit->setText("123");
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    int reports = 0;
    validator.OnError = [&](QObject*) { ++reports; };
    delete edit;
    edit = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(validator.beeps, 0);
    EXPECT_EQ(validator.Associate(), nullptr);
}

#include "app/controls/EDBDate.h"
#include "app/controls/EDateEd.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qolt;

namespace {
const QDate kToday(2026, 3, 30);
}

TEST(DateText, NormalisesValidatesAndCompletesTypedText)
{
    struct Case {
        const char* typed;
        int overCentury;
        const char* normalized;
        bool empty;
        bool valid;
        const char* completed;  // display of the completion ("" when empty)
    } cases[] = {
        {"12/12/16", 0, "12/12/2016", false, true, "12/12/2016"},
        {"1/2/6", 0, "01/02/2026", false, true, "01/02/2026"},
        {"12.12.2016", 0, "16/00/0000", false, false, "16/03/2026"},  // the key turns "." into "/", not the text
        {"60", 50, "60/00/0000", false, false, "31/03/2026"},
        {"01/01/60", 50, "01/01/1960", false, true, "01/01/1960"},
        {"01/01/40", 50, "01/01/2040", false, true, "01/01/2040"},
        {"31/04/2016", 0, "31/04/2016", false, false, "30/04/2016"},
        {"29/02/2016", 0, "29/02/2016", false, true, "29/02/2016"},
        {"29/02/2100", 0, "29/02/2100", false, false, "28/02/2100"},
        {"29/02/2000", 0, "29/02/2000", false, true, "29/02/2000"},
        {"00/02/2016", 0, "00/02/2016", false, false, "29/02/2016"},  // today's day, within February
        {"15/13/2016", 0, "15/13/2016", false, false, "15/12/2016"},
        {"00/00/0000", 0, "00/00/0000", true, false, ""},
        {"__/__/____", 0, "00/00/0000", true, false, ""},
        {"", 0, "00/00/0000", true, false, ""},
    };
    for (const Case& c : cases) {
        const QString n = datetext::normalize(QString::fromLatin1(c.typed), c.overCentury, kToday);
        EXPECT_EQ(n, c.normalized) << c.typed;
        EXPECT_EQ(datetext::isEmpty(n), c.empty) << c.typed;
        EXPECT_EQ(datetext::isValid(n), c.valid) << c.typed;
        EXPECT_EQ(datetext::dateOf(n).isNull(), c.empty || !c.valid) << c.typed;
        if (!c.empty) {
            EXPECT_EQ(datetext::display(datetext::complete(n, kToday)), c.completed) << c.typed;
        }
    }
}

class DateEditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateEditBase::setToday(kToday);
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { DateEditBase::setToday(QDate()); }

    // Types `text` into `edit` and moves the focus away; true when it left.
    bool typeAndLeave(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        other->setFocus();
        QApplication::processEvents();
        return !edit->hasFocus();
    }

    QWidget window;
    QVBoxLayout* layout;
    QLineEdit* other;
};

TEST_F(DateEditWidgetTest, TypedDigitsBecomeTheDateAndAnImpossibleDateIsRefusedOrCompleted)
{
    auto* edit = new TEvDateEdit(&window);
    layout->addWidget(edit);
    EXPECT_TRUE(edit->DateEmpty());
    EXPECT_EQ(edit->DateText(), "00/00/0000");

    EXPECT_TRUE(typeAndLeave(edit, "121216"));
    EXPECT_EQ(edit->DateValue(), QDate(2016, 12, 12));
    EXPECT_EQ(edit->text(), "12/12/2016");

    // Refused: the error event runs, the focus stays, the date is not taken.
    edit->setAssumeDefault(false);
    int errors = 0;
    edit->OnDateError = [&] { ++errors; };
    EXPECT_FALSE(typeAndLeave(edit, "31042016"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->DateValue(), QDate(2016, 12, 12));

    // Completed when AssumeDefault is on.
    edit->setAssumeDefault(true);
    EXPECT_TRUE(typeAndLeave(edit, "31042016"));
    EXPECT_EQ(edit->DateValue(), QDate(2016, 4, 30));

    // An empty mask leaves no date.
    EXPECT_TRUE(typeAndLeave(edit, ""));
    EXPECT_TRUE(edit->DateEmpty());
    EXPECT_EQ(edit->DateText(), "00/00/0000");

    edit->setDateText("1/2/16");
    EXPECT_EQ(edit->DateValue(), QDate(2016, 2, 1));
}

TEST_F(DateEditWidgetTest, TheDataAwareEditWritesItsFieldOnlyWhileTheRowIsEdited)
{
    ClientDataSet cds;
    cds.addField("DT_LEI", sql::FieldKind::Date);
    cds.createDataSet();
    cds.append();
    cds.fieldByName("DT_LEI").setAsDate(QDate(2009, 3, 12));
    cds.post();
    auto* edit = new TEvDBDateEdit(&window);
    layout->addWidget(edit);
    edit->setDataField(&cds, "DT_LEI");
    EXPECT_EQ(edit->text(), "12/03/2009");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->property("dataField").toString(), "DT_LEI");

    cds.edit();
    edit->refresh();
    EXPECT_FALSE(edit->isReadOnly());
    edit->setAssumeDefault(false);
    EXPECT_FALSE(typeAndLeave(edit, "30022016"));  // refused: nothing written
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2009, 3, 12));
    EXPECT_TRUE(typeAndLeave(edit, "29022016"));
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2016, 2, 29));
    EXPECT_TRUE(typeAndLeave(edit, ""));
    EXPECT_TRUE(cds.fieldByName("DT_LEI").isNull());
}

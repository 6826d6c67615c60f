// The court's own codes as the court database export writes and finds them:
// the forms in which earlier versions stored a code of the court's lists, and
// the rows the writer's update and delete keys select, on a real SQLite court
// database.
#include "court_db_export/CourtCodeList.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtWriter.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "platform/money/Decimal.h"
#include "platform/sql/Transaction.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace qolt;
using namespace qolt::courtdb;

namespace {

const QChar kTab(u'\t');
const QChar kDel(u'\x7f');
const QChar kSoh(u'\x01');   // a control below the blank
const QChar kStx(u'\x02');
const QChar kC1(u'\x81');    // the C1 control CP1252's undefined byte 0x81 reads back as
const QChar kNel(u'\x85');   // a C1 control that Qt also counts as a blank around a text

QString code(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString& p : parts)
        out += p;
    return out;
}

TEST(CourtCodeList, EachFormerFormIsOneCodesAlone)
{
    const QString tabbed = code({"1", kTab, "2"});
    const QString soh = code({"1", kSoh});
    const struct {
        const char* name;
        QStringList list;
        QList<QStringList> formerForms;  // of each code of the list, in its order
    } cases[] = {
        {"a code nothing changes", {"117"}, {{}}},
        {"a tab inside: made a blank", {tabbed}, {{"1 2"}}},
        {"DEL at the end: made a blank, not trimmed", {code({"3", kDel})}, {{"3 "}}},
        {"a C1 control inside", {code({"4", kC1, "5"})}, {{"4 5"}}},
        {"a tab before: trimmed", {code({kTab, "7"})}, {{"7"}}},
        {"blanks around: trimmed", {" 117 "}, {{"117"}}},
        {"a tab before and a control after: trimmed, then blanked",
         {code({kTab, "6", kSoh})}, {{code({"6", kSoh}), "6 "}}},
        {"NEL at the end, a blank to the trimming", {code({"5", kNel})}, {{"5"}}},
        {"U+0001 after 1 beside 1: each its own", {"1", soh}, {{}, {"1 "}}},
        {"a tab after 1 beside 1: the trimmed form is 1's", {"1", code({"1", kTab})}, {{}, {}}},
        {"the code after: the same", {code({"1", kTab}), "1"}, {{}, {}}},
        {"a form two codes share is neither's", {soh, code({"1", kStx}), "9"}, {{}, {}, {}}},
        {"a form that is another code but for the case of a letter", {code({"a", kSoh}), "A "}, {{}, {"A"}}},
        {"a code met again is one code", {soh, "2", soh}, {{"1 "}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CourtCodeList list(c.list);
        ASSERT_EQ(list.size(), c.formerForms.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list.codes().at(i).code(), c.list.at(i));
            EXPECT_EQ(list.codes().at(i).formerForms(), c.formerForms.at(i)) << "code " << i;
        }
    }
}

// A court database with tabanexo03movimento rows of one bimester and month,
// each row's field code as `stored` gives it and its value the row's number.
class CourtWriterKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    void prepare(const QStringList& stored)
    {
        path = tmp.filePath(QStringLiteral("karu%1.db").arg(++databases));
        fixtures::CourtDatabaseBuilder::create(path, false);
        CourtDatabase db(path);
        for (qsizetype i = 0; i < stored.size(); ++i)
            db.execute(QStringLiteral("INSERT INTO tabanexo03movimento (campo, bimreferencia, anomes, valor) "
                                      "VALUES (?, '201603', '012016', ?)"),
                       {stored.at(i), QVariant::fromValue(Decimal(static_cast<qint64>(i + 1)))});
    }

    // Field code -> value ("2.00") of every row, a code met twice keyed again with "#".
    QMap<QString, QString> rows()
    {
        CourtDatabase check(path);
        const CourtRows r = check.selectRows(QStringLiteral("SELECT campo, valor FROM tabanexo03movimento"));
        QMap<QString, QString> out;
        for (int i = 0; i < r.size(); ++i) {
            QString k = r.value(i, 0).toString();
            while (out.contains(k))
                k += QLatin1Char('#');
            out.insert(k, r.value(i, 1).value<Decimal>().toString(2));
        }
        return out;
    }

    QTemporaryDir tmp;
    QString path;
    int databases = 0;
};

// The key of a case: a code of a court list, a value of the program, or a
// value the court holds.
enum class KeyKind { ListCode, ProgramText, HeldValue };

TEST_F(CourtWriterKeys, UpdateAndRemoveSelectTheRowsOfTheirKeyAlone)
{
    const QString tabbed = code({"1", kTab, "2"});
    const QString soh = code({"1", kSoh});
    const QString del = code({"3", kDel});
    const struct {
        const char* name;
        QStringList list;      // the court's list (ListCode keys)
        KeyKind kind;
        QString key;
        QStringList stored;    // the rows' field codes
        QStringList selected;  // those of the rows the key selects
    } cases[] = {
        {"a code stored as it is", {"1", "11"}, KeyKind::ListCode, "1", {"1", "11", "1 "}, {"1"}},
        {"a tab inside, stored blanked", {tabbed}, KeyKind::ListCode, tabbed, {"1 2", "12", "1"}, {"1 2"}},
        {"a tab inside, stored as it is and blanked", {tabbed}, KeyKind::ListCode, tabbed, {tabbed, "1 2"},
         {tabbed, "1 2"}},
        {"DEL, stored blanked", {del, "3"}, KeyKind::ListCode, del, {"3 ", "3"}, {"3 "}},
        {"a tab before, stored trimmed", {code({kTab, "7"})}, KeyKind::ListCode, code({kTab, "7"}), {"7", " 7"},
         {"7"}},
        {"U+0001 after 1, stored blanked, beside 1", {"1", soh}, KeyKind::ListCode, soh, {"1", "1 "}, {"1 "}},
        {"1 beside U+0001 after 1", {"1", soh}, KeyKind::ListCode, "1", {"1", "1 "}, {"1"}},
        {"a tab after 1 beside 1: 1's rows stay 1's", {"1", code({"1", kTab})}, KeyKind::ListCode,
         code({"1", kTab}), {"1"}, {}},
        {"a form two codes share: its rows stay", {soh, code({"1", kStx})}, KeyKind::ListCode, soh, {"1 "}, {}},
        {"the program's text finds the row written readable", {}, KeyKind::ProgramText, tabbed, {"1 2", tabbed},
         {"1 2"}},
        {"a value the court holds finds its own row alone", {}, KeyKind::HeldValue, tabbed, {"1 2", tabbed},
         {tabbed}},
    };
    const auto keysOf = [](const auto& c) {
        QList<ColumnValue> keys;
        switch (c.kind) {
        case KeyKind::ListCode: {
            const CourtCodeList list(c.list);
            for (const CourtCode& listed : list.codes())
                if (listed.code() == c.key)
                    keys << ColumnValue(QStringLiteral("campo"), listed);
            break;
        }
        case KeyKind::ProgramText: keys << ColumnValue(QStringLiteral("campo"), Readable{c.key}); break;
        case KeyKind::HeldValue: keys << ColumnValue(QStringLiteral("campo"), AsHeld{c.key}); break;
        }
        keys << ColumnValue(QStringLiteral("anomes"), AsHeld{QStringLiteral("012016")});
        return keys;
    };
    const Readable changed{QVariant::fromValue(Decimal::parse(QStringLiteral("99.00")))};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ColumnValue> keys = keysOf(c);
        ASSERT_EQ(keys.size(), 2);

        // Update: the selected rows take the value and, found by a list's code, the code as held.
        prepare(c.stored);
        QMap<QString, QString> expected = rows();
        for (const QString& s : c.selected)
            expected.remove(s);
        for (const QString& s : c.selected) {
            QString k = c.kind == KeyKind::ListCode ? c.key : s;
            while (expected.contains(k))
                k += QLatin1Char('#');
            expected.insert(k, QStringLiteral("99.00"));
        }
        {
            CourtDatabase db(path);
            sql::Transaction tx(db);
            EXPECT_EQ(CourtWriter(db).update(QStringLiteral("tabanexo03movimento"), {{QStringLiteral("valor"), changed}},
                                             keys),
                      c.selected.size());
            tx.commit();
        }
        EXPECT_EQ(rows(), expected) << "after the update";

        // Remove: the selected rows go, the others stay as they were.
        prepare(c.stored);
        expected = rows();
        for (const QString& s : c.selected)
            expected.remove(s);
        {
            CourtDatabase db(path);
            sql::Transaction tx(db);
            EXPECT_EQ(CourtWriter(db).remove(QStringLiteral("tabanexo03movimento"), keys), c.selected.size());
            tx.commit();
        }
        EXPECT_EQ(rows(), expected) << "after the removal";
    }
}

// An update or a removal without a key would reach every row of the table: it
// is refused, and the rows stay.
TEST_F(CourtWriterKeys, NoKeyIsRefusedAndChangesNothing)
{
    prepare({QStringLiteral("1"), QStringLiteral("2")});
    const QMap<QString, QString> before = rows();
    {
        CourtDatabase db(path);
        CourtWriter writer(db);
        const QString table = QStringLiteral("tabanexo03movimento");
        EXPECT_THROW(writer.update(table, {{QStringLiteral("valor"), Readable{QStringLiteral("9.00")}}}, {}),
                     std::invalid_argument);
        EXPECT_THROW(writer.remove(table, QList<ColumnValue>{}), std::invalid_argument);
    }
    EXPECT_EQ(rows(), before);
}

// Written, a value of the program is made readable; a value the court holds
// and a code of its list are written byte for byte.
TEST_F(CourtWriterKeys, InsertWritesEachKindAsItSays)
{
    const QString tabbed = code({"1", kTab, "2"});
    const struct {
        const char* name;
        ColumnValue value;
        QString written;
    } cases[] = {
        {"the program's text", ColumnValue(QStringLiteral("campo"), Readable{tabbed}), "1 2"},
        {"a value the court holds", ColumnValue(QStringLiteral("campo"), AsHeld{tabbed}), tabbed},
        {"a code of the court's list", ColumnValue(QStringLiteral("campo"), CourtCodeList({tabbed}).codes().first()),
         tabbed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare({});
        {
            CourtDatabase db(path);
            CourtWriter(db).insert(QStringLiteral("tabanexo03movimento"),
                                   {c.value, {QStringLiteral("anomes"), Readable{QStringLiteral("012016")}}});
        }
        EXPECT_EQ(rows().keys(), QStringList{c.written});
    }
}

} // namespace

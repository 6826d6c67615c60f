/*
 * Exercises ClientDataSet as an in-memory table. Fields are declared with addField,
 * addDecimalField or addFieldDef, and createDataSet opens the table. Each change goes through
 * append, insert or edit, then the field setters, then post or cancel. The Cadastro fixture builds
 * a four-field dataset named cdsCad, adds rows in that order and reads NOME by walking first, eof
 * and next, which moves the shared cursor. errorOf turns a thrown DatabaseError into its message
 * so the tests can compare exact texts, and the tests without the fixture build their own dataset
 * for float, calculated and date fields.
 */
#include "platform/dataset/ClientDataSet.h"
#include "QtPrinters.h"
#include <gtest/gtest.h>

using namespace qolt;
using sql::FieldKind;

namespace {

// CODIGO integer required, NOME text 20 required, VALOR decimal(15,2), OBS text 10.
struct Cadastro : ::testing::Test {
    // The name given here prefixes the dataset's own errors, as in "cdsCad: Record not found";
    // field-level errors such as "Field 'NOME' must have a value" carry no prefix.
    ClientDataSet ds{QStringLiteral("cdsCad")};
    void SetUp() override
    {
        // The fourth argument marks the field required: post refuses the row while the field is
        // NULL, though an empty text passes, as PostChecksRequiredFieldsAndStaysInInsert shows.
        ds.addField("CODIGO", FieldKind::Integer, 0, true);
        ds.addField("NOME", FieldKind::String, 20, true);
        // Precision 15 and scale 2: values are kept rounded to two decimals, so the text
        // "1234,565" reads back as 1234.57 and 0.3 prints as "0.30".
        ds.addDecimalField("VALOR", 15, 2);
        ds.addField("OBS", FieldKind::String, 10);
        // Called once every field is declared; each test then starts from an open, empty dataset
        // where bof and eof are both true and recNo is 0.
        ds.createDataSet();
    }
    // Appends one row and logs one change when it posts. Field names are looked up without regard
    // to case, so "codigo" reaches CODIGO. VALOR is set only when a text is given; otherwise it
    // stays NULL.
    void add(int codigo, const QString& nome, const QString& valor = {})
    {
        ds.append();
        ds.fieldByName("codigo").setValue(codigo);
        ds.fieldByName("nome").setAsString(nome);
        if (!valor.isEmpty())
            ds.fieldByName("valor").setAsString(valor);
        ds.post();
    }
    // Follows the active index and filter, and leaves the cursor past the last row, so a caller
    // that reads a field afterwards must position the dataset first.
    QStringList names()
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName("NOME").asString();
        return out;
    }
    // Returns the message of a DatabaseError thrown by f, or "<no error>" when f returns normally;
    // other exception types pass through to the test.
    template <typename F>
    static QString errorOf(F f)
    {
        try {
            f();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

// After three appends the log holds three changes; mergeChangeLog empties it and makes those rows
// the baseline. An edit, a delete and an append then log three more. revertRecord undoes only the
// edit on the current row, leaving two changes, and cancelUpdates drops the rest, so the deleted
// row comes back and the appended one goes.
TEST_F(Cadastro, EditingKeepsAChangeLogThatCanBeCancelledRevertedOrMerged)
{
    add(1, "Ana");
    add(2, "Bruno");
    add(3, "Carla");
    EXPECT_EQ(ds.changeCount(), 3);
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);

    ASSERT_TRUE(ds.locate("CODIGO", 2));
    ds.edit();
    ds.fieldByName("NOME").setAsString("Beatriz");
    ds.post();
    ds.first();
    // With no index the rows keep insertion order, so first is the row with CODIGO 1.
    ds.remove();                       // Ana
    add(4, "Diana");
    EXPECT_EQ(ds.changeCount(), 3);
    EXPECT_EQ(names(), (QStringList{"Beatriz", "Carla", "Diana"}));

    // Reverting the current record only touches that record.
    ASSERT_TRUE(ds.locate("CODIGO", 2));
    ds.revertRecord();
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "Bruno");
    EXPECT_EQ(ds.changeCount(), 2);

    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(names(), (QStringList{"Ana", "Bruno", "Carla"}));
}

// insert places the new row before the current one: with A and C and the cursor on C at recNo 2, B
// posts at recNo 2 and C moves to 3. next past the last row and prior before the first stay on
// that row and set eof or bof, as recNo 3 and recNo 1 show.
TEST_F(Cadastro, NavigationRecNoAndInsertBeforeCurrent)
{
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);
    add(1, "A");
    add(3, "C");
    ds.first();
    ds.next();
    ds.insert();
    ds.fieldByName("CODIGO").setValue(2);
    ds.fieldByName("NOME").setValue("B");
    ds.post();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    // names() left the cursor past the end.
    EXPECT_TRUE(ds.eof());
    ds.last();
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    ds.first();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.recordCount(), 3);
    ds.setRecNo(2);
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "B");

    // Cancelling an insert leaves nothing behind.
    ds.append();
    ds.fieldByName("CODIGO").setValue(9);
    // cancel discards the appended row and puts the cursor back on the row that was current before
    // append.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "B");
}

// findField answers nullptr where fieldByName throws, and both ignore case and return the same
// Field object. Writing a field outside edit or insert, removing from an empty dataset and calling
// setRecNo beyond recordCount each raise; once the dataset is closed, navigation and field reads
// raise too.
TEST_F(Cadastro, PlatformErrorTexts)
{
    EXPECT_EQ(errorOf([&] { ds.fieldByName("NAOEXISTE"); }), "cdsCad: Field 'NAOEXISTE' not found");
    EXPECT_EQ(ds.findField("naoexiste"), nullptr);
    EXPECT_EQ(ds.findField("nome"), &ds.fieldByName("NOME"));
    EXPECT_EQ(errorOf([&] { ds.fieldByName("NOME").setValue("x"); }), "cdsCad: Dataset not in edit or insert mode");
    EXPECT_EQ(errorOf([&] { ds.remove(); }), "cdsCad: Cannot perform this operation on an empty dataset");
    EXPECT_EQ(errorOf([&] { ds.setRecNo(5); }), "cdsCad: Record not found");
    ds.close();
    EXPECT_EQ(errorOf([&] { ds.first(); }), "cdsCad: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(errorOf([&] { ds.fieldByName("NOME").asString(); }),
              "cdsCad: Cannot perform this operation on a closed dataset");
}

// A failed post leaves the row in Insert with its values, so the missing field can still be filled
// in and posted. An empty text counts as a value; clear sets NULL, and cancel on the edit restores
// the stored empty text.
TEST_F(Cadastro, PostChecksRequiredFieldsAndStaysInInsert)
{
    ds.append();
    ds.fieldByName("CODIGO").setValue(1);
    EXPECT_EQ(errorOf([&] { ds.post(); }), "Field 'NOME' must have a value");
    EXPECT_EQ(ds.state(), ClientDataSet::State::Insert);
    // Empty text is a value, not NULL.
    ds.fieldByName("NOME").setAsString("");
    ds.post();
    EXPECT_FALSE(ds.fieldByName("NOME").isNull());
    EXPECT_TRUE(ds.fieldByName("OBS").isNull());
    ds.edit();
    ds.fieldByName("NOME").clear();
    EXPECT_EQ(errorOf([&] { ds.post(); }), "Field 'NOME' must have a value");
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "");
}

// Text setters accept a comma as the decimal separator and round to the field's scale, and a
// Decimal sum of 0.1 and 0.2 is exactly 0.30. A string longer than its field's size is cut, so OBS
// keeps 10 characters. Integer text is trimmed of blanks, so " 42 " gives 42. Text that does not
// convert raises, and so does reading a field as a type it cannot give.
TEST_F(Cadastro, TypedAccessIsExactAndConvertsTexts)
{
    add(10, "Ação €", "1234,565");
    EXPECT_EQ(ds.fieldByName("VALOR").asDecimal().toString(), "1234.57");  // rounded to the field's 2 decimals
    ds.edit();
    ds.fieldByName("VALOR").setAsDecimal(Decimal::parse("0.1") + Decimal::parse("0.2"));
    ds.fieldByName("OBS").setAsString("texto longo demais");
    ds.post();
    EXPECT_EQ(ds.fieldByName("VALOR").asDecimal(), Decimal::parse("0.30"));
    EXPECT_EQ(ds.fieldByName("VALOR").asString(), "0.30");
    EXPECT_EQ(ds.fieldByName("OBS").asString(), "texto long");  // cut to the field's size
    EXPECT_EQ(ds.fieldByName("CODIGO").asString(), "10");
    EXPECT_EQ(ds.fieldByName("NOME").asString(), QString::fromUtf8("Ação €"));

    ds.edit();
    EXPECT_EQ(errorOf([&] { ds.fieldByName("CODIGO").setAsString("12a"); }),
              "'12a' is not a valid integer value for field 'CODIGO'");
    EXPECT_EQ(errorOf([&] { ds.fieldByName("VALOR").setAsString("1,2,3"); }),
              "'1,2,3' is not a valid floating point value for field 'VALOR'");
    EXPECT_EQ(errorOf([&] { ds.fieldByName("CODIGO").asDate(); }), "Cannot access field 'CODIGO' as type TDateTime");
    ds.fieldByName("CODIGO").setAsString(" 42 ");
    EXPECT_EQ(ds.fieldByName("CODIGO").asInteger(), 42);
    ds.fieldByName("NOME").setAsString("abc");
    EXPECT_THROW(ds.fieldByName("NOME").asInteger(), ConvertError);
    ds.cancel();
}

// A floating-point column read as an amount: the exact decimal its shortest
// text shows, never in exponent notation (15000000.0 is not "1.5e+07").
TEST(ClientDataSetFloat, AmountsOfAFloatFieldAreExactDecimals)
{
    // A Float field reads back through asDecimal and asString as the shortest text that
    // round-trips the double, so 0.1 + 0.2 keeps its trailing 4 and 1e-7 is written with all its
    // zeros.
    ClientDataSet ds;
    ds.addField("VALOR", FieldKind::Float);
    ds.createDataSet();
    const struct {
        double value;
        const char* decimal;
        const char* text;
    } cases[] = {
        {15000000.0, "15000000", "15000000"},
        {1e11, "100000000000", "100000000000"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {-1234.5, "-1234.5", "-1234.5"},
        {1e-7, "0.0000001", "0.0000001"},
    };
    // Each case appends and posts a row, leaving it current for the reads that follow.
    for (const auto& c : cases) {
        ds.append();
        ds.fieldByName("VALOR").setValue(c.value);
        ds.post();
        EXPECT_EQ(ds.fieldByName("VALOR").asDecimal(), Decimal::parse(QLatin1String(c.decimal))) << c.decimal;
        EXPECT_EQ(ds.fieldByName("VALOR").asString(), QLatin1String(c.text)) << c.decimal;
    }
}

// The index orders by NOME, comparing case, then by CODIGO as an integer, so a2 comes before a10.
// findKey converts its texts to each key field's type, so "10" matches the integer 10 at recNo 3.
// A shorter key matches the first row it prefixes, and a text that does not convert answers false
// instead of raising.
TEST_F(Cadastro, IndexOnTwoFieldsWithFindKeyAndLocate)
{
    add(2, "b");
    add(1, "b");
    add(2, "a");
    add(1, "B");
    add(10, "a");
    ds.setIndexFieldNames("NOME;CODIGO");
    // Case-sensitive order: upper case before lower case.
    QStringList order;
    for (ds.first(); !ds.eof(); ds.next())
        order << ds.fieldByName("NOME").asString() + ds.fieldByName("CODIGO").asString();
    EXPECT_EQ(order, (QStringList{"B1", "a2", "a10", "b1", "b2"}));

    EXPECT_TRUE(ds.findKey({"a", "10"}));    // "10" is compared as the integer 10
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_TRUE(ds.findKey({"b"}));          // first row of the partial key
    EXPECT_EQ(ds.fieldByName("CODIGO").asInteger(), 1);
    EXPECT_FALSE(ds.findKey({"c"}));
    EXPECT_FALSE(ds.findKey({"a", "xx"}));

    struct Case {
        QString fields;
        QVariantList values;
        LocateOptions options;
        bool found;
        QString expected;  // NOME + CODIGO of the row found
    };
    // LocateOptions is {case-insensitive, partial key}, as these cases show. Each search starts at
    // first and finds the first match in index order, so NOME "b" finds b1 and CODIGO "1" finds
    // B1; text values are converted to the field's type.
    const Case cases[] = {
        {"NOME;CODIGO", {"b", 2}, {}, true, "b2"},
        {"nome", {"b"}, {}, true, "b1"},
        {"NOME", {"B"}, {}, true, "B1"},
        {"NOME", {"A"}, {}, false, ""},
        {"NOME", {"A"}, {true, false}, true, "a2"},
        {"NOME;CODIGO", {"B", "2"}, {true, false}, true, "b2"},
        {"CODIGO", {"1"}, {}, true, "B1"},
        {"CODIGO", {"x"}, {}, false, ""},
    };
    for (const Case& c : cases) {
        ds.first();
        EXPECT_EQ(ds.locate(c.fields, c.values, c.options), c.found) << c.fields.toStdString();
        if (c.found) {
            EXPECT_EQ(ds.fieldByName("NOME").asString() + ds.fieldByName("CODIGO").asString(), c.expected);
        }
    }

    // Editing a key moves the row to its place in the index and keeps it current.
    ASSERT_TRUE(ds.locate("NOME;CODIGO", {"B", 1}));
    // Renaming B1 to c moves the row from recNo 1 to the end of the index, recNo 5, and it stays
    // current. An empty index list returns to insertion order, where findKey has no key and
    // raises.
    ds.edit();
    ds.fieldByName("NOME").setValue("c");
    ds.post();
    EXPECT_EQ(ds.recNo(), 5);
    ds.setIndexFieldNames("");
    EXPECT_EQ(names(), (QStringList{"b", "b", "a", "c", "a"}));
    EXPECT_THROW(ds.findKey({"a"}), DatabaseError);
}

// A partial key matches a prefix of the field's text and compares case unless the first option is
// set: "MARI" finds only row 1, "Mari" only row 2, and "mario" needs both options.
TEST_F(Cadastro, PartialKeyLocate)
{
    add(1, "MARIA DA SILVA");
    add(2, "Mario");
    LocateOptions partial{false, true};
    EXPECT_TRUE(ds.locate("NOME", QVariant("MARI"), partial));
    EXPECT_EQ(ds.fieldByName("CODIGO").asInteger(), 1);
    EXPECT_TRUE(ds.locate("NOME", QVariant("Mari"), partial));
    EXPECT_EQ(ds.fieldByName("CODIGO").asInteger(), 2);
    EXPECT_FALSE(ds.locate("NOME", QVariant("MARI"), LocateOptions{}));
    EXPECT_FALSE(ds.locate("NOME", QVariant("mario"), partial));
    EXPECT_TRUE(ds.locate("NOME", QVariant("mario"), LocateOptions{true, true}));
    EXPECT_EQ(ds.fieldByName("CODIGO").asInteger(), 2);
}

// With a unique index, posting a second CODIGO 2 raises "Key violation." without the dataset
// prefix and leaves the row in insert, so cancel is needed. Editing a row without changing its key
// does not count as a duplicate of itself.
TEST_F(Cadastro, UniqueIndexRejectsDuplicateKey)
{
    ds.setIndexFieldNames("CODIGO");
    ds.setUniqueIndex(true);
    add(1, "A");
    add(2, "B");
    ds.append();
    ds.fieldByName("CODIGO").setValue(2);
    ds.fieldByName("NOME").setValue("dup");
    EXPECT_EQ(errorOf([&] { ds.post(); }), "Key violation.");
    ds.cancel();
    ASSERT_TRUE(ds.findKey({2}));
    ds.edit();
    ds.fieldByName("NOME").setValue("B2");  // same key on the same row is fine
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);
}

// setFilter only installs the predicate; rows are hidden once setFiltered(true) is called, and
// locate does not see hidden rows. Posts test the predicate again: CODIGO 2 changed to 9 leaves
// the view, and the new CODIGO 3 joins it in insertion order. Switching the filter off shows all
// seven rows.
TEST_F(Cadastro, FilterHidesRowsUntilSwitchedOff)
{
    for (int i = 1; i <= 6; ++i)
        add(i, QStringLiteral("N%1").arg(i));
    // The predicate reads the row under test through the dataset it is handed.
    ds.setFilter([](const ClientDataSet& d) {
        const int c = d.fieldByName("CODIGO").asInteger();
        return c >= 2 && c <= 4;
    });
    EXPECT_EQ(ds.recordCount(), 6);  // not yet filtered
    ds.setFiltered(true);
    EXPECT_EQ(names(), (QStringList{"N2", "N3", "N4"}));
    EXPECT_FALSE(ds.locate("CODIGO", 5));
    // A row edited out of the filter leaves the view; a new matching row joins it.
    ds.first();
    ds.edit();
    ds.fieldByName("CODIGO").setValue(9);
    ds.post();
    add(3, "novo");
    EXPECT_EQ(names(), (QStringList{"N3", "N4", "novo"}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 7);
}

// TOTAL is marked calculated and is filled only by the OnCalcFields handler, which already runs
// while the row is being edited: 3 times 10.10 gives 30.30 before post. Writing a calculated field
// from outside raises, and saveToBytes leaves it out of the packet.
TEST(ClientDataSetCalc, CalculatedFieldFollowsItsSources)
{
    ClientDataSet ds;
    ds.addField("QTD", FieldKind::Integer);
    ds.addDecimalField("PRECO", 12, 2);
    FieldDef total;
    total.name = "TOTAL";
    total.kind = FieldKind::Decimal;
    total.calculated = true;
    ds.addFieldDef(total);
    ds.setOnCalcFields([](ClientDataSet& d) {
        d.fieldByName("TOTAL").setAsDecimal(d.fieldByName("PRECO").asDecimal()
                                            * Decimal(d.fieldByName("QTD").asInteger()));
    });
    ds.createDataSet();
    ds.append();
    ds.fieldByName("QTD").setValue(3);
    ds.fieldByName("PRECO").setAsString("10.10");
    EXPECT_EQ(ds.fieldByName("TOTAL").asDecimal(), Decimal::parse("30.30"));  // already while editing
    ds.post();
    EXPECT_EQ(ds.fieldByName("TOTAL").asString(), "30.30");
    ds.edit();
    EXPECT_THROW(ds.fieldByName("TOTAL").setValue(1), DatabaseError);
    ds.cancel();
    // Not stored in the packet.
    EXPECT_FALSE(ds.saveToBytes().contains("TOTAL"));
}

} // namespace

// A date that does not exist, typed into a date field, is refused in Portuguese
// (the error handler shows the text after "O seguinte Erro Ocorreu:").
TEST(ClientDataSetDates, AnImpossibleDateIsRefusedInPortuguese)
{
    // A Date field reads its text as day/month/year. February 31 does not exist, so setAsString
    // raises ConvertError with the Portuguese message.
    ClientDataSet ds;
    ds.addField("D", FieldKind::Date);
    ds.createDataSet();
    ds.append();
    try {
        ds.fieldByName("D").setAsString("31/02/2016");
        ADD_FAILURE() << "accepted";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("'31/02/2016' não é uma data válida"));
    }
}

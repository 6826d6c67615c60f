/*
 * Stores values of each column kind in a WIN1252 database and checks what comes back. It covers
 * text and its stored bytes, NULL against empty, CHAR padding, exact NUMERIC as Decimal, integers
 * and column descriptions, dates and times, blobs, a character outside the set, a UTF8 connection,
 * and valueInto with reused variants. The fixture adds one wide table T with a column per kind.
 * Most tests write with run() and read with scalar(), each in a transaction of its own, so every
 * read sees committed data.
 */
#include "FbTestBase.h"
#include "platform/money/Decimal.h"

#include <QDateTime>
#include <QRandomGenerator>

using namespace qolt::fb;
using qolt::sql::Transaction;
using qolt::Decimal;
using qolt::sql::FieldKind;

class FbValues : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        conn.executeImmediate(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), SIGLA CHAR(4),"
            " V2 NUMERIC(15,2), V4 NUMERIC(18,4), V9 NUMERIC(9,2), SM SMALLINT, BI BIGINT,"
            " DT DATE, HR TIME, TS TIMESTAMP, BIN BLOB SUB_TYPE 0, TXT BLOB SUB_TYPE 1, OK BOOLEAN)"));
    }
};

TEST_F(FbValues, TextRoundTripsThroughWin1252AndParametersKeepTheirMeaning)
{
    // Accented letters and the euro sign, all within WIN1252; SQL-like text that must be stored as
    // plain data; characters that look like parameter markers; and a null QString.
    const QStringList texts = {QStringLiteral("ação"), QStringLiteral("€"), QStringLiteral("D'ÁVILA'; DELETE FROM T; --"),
                               QStringLiteral("São João d'El-Rei :NOME ? \"x\""), QString()};
    for (int i = 0; i < texts.size(); ++i)
        run(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)"), {i, texts.at(i)});

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const QVariant v = scalar(QStringLiteral("SELECT NOME FROM T WHERE ID = ?"), {i});
        ASSERT_TRUE(v.isValid()) << i;
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        // A null QString is stored and read back as empty text, a valid QString. A real NULL needs
        // an invalid QVariant, as the next test shows.
        EXPECT_EQ(v.toString(), texts.at(i).isNull() ? QString("") : texts.at(i));
    }
    // Stored in the database's single-byte set, not as UTF-8.
    EXPECT_EQ(scalar(QStringLiteral("SELECT OCTET_LENGTH(NOME) FROM T WHERE ID = 0")).toInt(), 4);
    // 'ação' takes 4 bytes here against 6 in UTF-8, and '€' one byte against three.
    EXPECT_EQ(scalar(QStringLiteral("SELECT OCTET_LENGTH(NOME) FROM T WHERE ID = 1")).toInt(), 1);
    // The same text found through a parameter in a WHERE clause.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM T WHERE NOME = ?"), {texts.at(2)}).toInt(), 2);
}

TEST_F(FbValues, NullStaysApartFromEmptyText)
{
    // NOME gets NULL from an invalid QVariant, while SIGLA gets an empty string, which CHAR(4)
    // pads to four blanks.
    run(QStringLiteral("INSERT INTO T (ID, NOME, SIGLA) VALUES (1, ?, ?)"), {QVariant(), QString("")});
    Transaction tr(conn);
    Statement st(conn, QStringLiteral("SELECT NOME, SIGLA, NOME IS NULL, SIGLA IS NULL FROM T"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    // NULL reads as an invalid QVariant, and isNull agrees.
    EXPECT_FALSE(st.value(0).isValid());
    EXPECT_TRUE(st.isNull(0));
    EXPECT_TRUE(st.value(1).isValid());
    EXPECT_EQ(st.value(1).toString(), QString()); // CHAR comes without its padding
    EXPECT_TRUE(st.value(2).toBool());
    // SIGLA IS NULL is false: the empty string stayed a value.
    EXPECT_FALSE(st.value(3).toBool());
    EXPECT_FALSE(st.fetch());
}

TEST_F(FbValues, CharKeepsLeadingBlanksAndDropsPadding)
{
    // ' é' is two characters in CHAR(4). The two blanks of padding are dropped on reading, while
    // the leading blank stays.
    run(QStringLiteral("INSERT INTO T (ID, SIGLA) VALUES (1, ?)"), {QStringLiteral(" é")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT SIGLA FROM T")).toString(), QStringLiteral(" é"));
}

TEST_F(FbValues, NumericsComeBackExact)
{
    // in is bound to the column, and out is the value read back as text, always at the column's
    // scale (2 for V2 and V9, 4 for V4). An int gains the scale (7 gives 7.00), and text with a
    // decimal comma is accepted ('1234,5' gives 1234.50).
    struct Case { const char* column; QVariant in; const char* out; } cases[] = {
        {"V2", QVariant::fromValue(Decimal::parse("-142795.70")), "-142795.70"},
        {"V2", QVariant::fromValue(Decimal::parse("12345678901234.56")), "12345678901234.56"},
        {"V2", QVariant::fromValue(Decimal::parse("0.1")), "0.10"},
        {"V2", QVariant::fromValue(Decimal::parse("1.005")), "1.01"},   // rounded half up to the column's scale
        {"V2", QVariant::fromValue(Decimal::parse("-1.005")), "-1.01"},
        {"V2", QVariant(7), "7.00"},
        {"V2", QVariant(QStringLiteral("1234,5")), "1234.50"},
        {"V4", QVariant::fromValue(Decimal::parse("99999999999999.9999")), "99999999999999.9999"},
        {"V4", QVariant::fromValue(Decimal::parse("-0.0001")), "-0.0001"},
        {"V9", QVariant::fromValue(Decimal::parse("9999999.99")), "9999999.99"},
    };
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        // Each case gets its own ID, so earlier rows stay and no key repeats.
        run(QStringLiteral("INSERT INTO T (ID, %1) VALUES (?, ?)").arg(c.column), {id, c.in});
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM T WHERE ID = ?").arg(c.column), {id});
        // NUMERIC columns read back as Decimal whatever type was bound.
        ASSERT_EQ(v.typeId(), qMetaTypeId<Decimal>()) << c.out;
        EXPECT_EQ(v.value<Decimal>().toString(), c.out);
    }
    // Sums stay exact too.
    run(QStringLiteral("DELETE FROM T"));
    for (int i = 1; i <= 10; ++i)
        run(QStringLiteral("INSERT INTO T (ID, V2) VALUES (?, ?)"), {i, QVariant::fromValue(Decimal::parse("0.10"))});
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(V2) FROM T")).value<Decimal>().toString(), "1.00");

    // A value the column cannot hold is refused, not wrapped around (NUMERIC(9,2) is
    // stored in 32 bits; NUMERIC(15,2) in 64).
    const std::pair<const char*, const char*> tooLarge[] = {{"V9", "30000000.00"}, {"V2", "100000000000000000.00"}};
    // Scaled by 100, 30000000.00 is 3000000000, above the 32-bit limit of 2147483647.
    // 100000000000000000.00 becomes 10^19, above the 64-bit limit of about 9.22·10^18. Both must
    // raise the arithmetic exception code.
    for (const auto& [column, value] : tooLarge) {
        try {
            run(QStringLiteral("INSERT INTO T (ID, %1) VALUES (99, ?)").arg(column),
                {QVariant::fromValue(Decimal::parse(value))});
            ADD_FAILURE() << "no error for " << value;
        } catch (const FbError& e) {
            EXPECT_TRUE(e.hasCode(gds::ArithmeticException)) << e.message().toStdString();
        }
    }
}

TEST_F(FbValues, IntegersAndColumnDescriptions)
{
    // 9000000000 exceeds 32 bits, so BI must come back as LongLong.
    run(QStringLiteral("INSERT INTO T (ID, SM, BI, V2, NOME, OK) VALUES (?, ?, ?, ?, ?, ?)"),
        {1, -5, Q_INT64_C(9000000000), QVariant::fromValue(Decimal::parse("1.50")), "x", true});
    Transaction tr(conn);
    // NOME is renamed APELIDO, and COUNT(*) OVER () adds N, which is 1 for the single row.
    Statement st(conn, QStringLiteral("SELECT ID, SM, BI, V2, NOME AS APELIDO, OK, COUNT(*) OVER () AS N FROM T"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).typeId(), QMetaType::Int);
    EXPECT_EQ(st.value(1), QVariant(-5));
    EXPECT_EQ(st.value(2).typeId(), QMetaType::LongLong);
    EXPECT_EQ(st.value(2).toLongLong(), Q_INT64_C(9000000000));
    EXPECT_EQ(st.value(QStringLiteral("apelido")).toString(), "x");
    EXPECT_EQ(st.value(QStringLiteral("ok")), QVariant(true));
    EXPECT_EQ(st.value(QStringLiteral("N")).toLongLong(), 1);
    // Once aliased, the column is found only by its alias; the base name NOME throws.
    EXPECT_THROW(st.value(QStringLiteral("NOME")), FbError);

    const auto& cols = st.columns();
    // ID is NOT NULL, so it is not nullable, and its table is T. V2 is Decimal with scale 2.
    // APELIDO reports its alias as name and size 60 from VARCHAR(60).
    ASSERT_EQ(cols.size(), 7);
    EXPECT_EQ(cols[0].kind, FieldKind::Integer);
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_EQ(cols[0].table, "T");
    EXPECT_EQ(cols[2].kind, FieldKind::LargeInt);
    EXPECT_EQ(cols[3].kind, FieldKind::Decimal);
    EXPECT_EQ(cols[3].scale, 2);
    EXPECT_EQ(cols[4].kind, FieldKind::String);
    EXPECT_EQ(cols[4].name, "APELIDO");
    EXPECT_EQ(cols[4].size, 60);
    EXPECT_EQ(cols[5].kind, FieldKind::Boolean);
}

TEST_F(FbValues, DatesAndTimes)
{
    // A leap day, 1858-11-17, a date before it, and a late date.
    const QDate dates[] = {QDate(2016, 2, 29), QDate(1858, 11, 17), QDate(1800, 1, 1), QDate(2099, 12, 31)};
    int id = 0;
    for (const QDate& d : dates) {
        ++id;
        // The 123 milliseconds must come back unchanged.
        const QTime t(23, 59, 58, 123);
        const QDateTime ts(d, QTime(0, 0));
        run(QStringLiteral("INSERT INTO T (ID, DT, HR, TS) VALUES (?, ?, ?, ?)"), {id, d, t, ts});
        Transaction tr(conn);
        Statement st(conn, QStringLiteral("SELECT DT, HR, TS, EXTRACT(DAY FROM DT) FROM T WHERE ID = ?"));
        st.execute({id});
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(0), QVariant(d));
        EXPECT_EQ(st.value(1).toTime(), t);
        EXPECT_EQ(st.value(2).toDateTime().date(), d);
        EXPECT_EQ(st.value(2).toDateTime().time(), QTime(0, 0));
        // EXTRACT runs on the server, so the stored day itself must match, not only the value read
        // back.
        EXPECT_EQ(st.value(3).toInt(), d.day());
    }
    // Text and timestamps are accepted for dates; an invalid date is NULL.
    run(QStringLiteral("INSERT INTO T (ID, DT, TS) VALUES (?, ?, ?)"), {50, QStringLiteral("2016-12-31"), QDate(2016, 1, 2)});
    // The text '2016-12-31' bound to DT reads back as that date, and the QDate bound to TS becomes
    // midnight of that day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DT FROM T WHERE ID = 50")), QVariant(QDate(2016, 12, 31)));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TS FROM T WHERE ID = 50")).toDateTime(), QDateTime(QDate(2016, 1, 2), QTime(0, 0)));
    // An invalid QDate is stored as NULL and read back as an invalid QVariant.
    run(QStringLiteral("INSERT INTO T (ID, DT) VALUES (?, ?)"), {51, QDate()});
    EXPECT_FALSE(scalar(QStringLiteral("SELECT DT FROM T WHERE ID = 51")).isValid());
    // Of rows 1 to 4, 50 and 51, only 2016-02-29 (row 1) and 2016-12-31 (row 50) fall in 2016,
    // hence 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE DT BETWEEN ? AND ?"),
                     {QDate(2016, 1, 1), QDate(2016, 12, 31)}).toInt(), 2);
}

TEST_F(FbValues, BlobsOfAnySize)
{
    // 300 KiB of random bytes; the first is set to zero, and that byte must survive the round
    // trip.
    QByteArray bin(300 * 1024, Qt::Uninitialized);
    for (auto& b : bin)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    bin[0] = '\0';
    QString text;
    // Lines of accented text with the euro sign, appended until the text reaches 100 * 1024
    // characters.
    while (text.size() < 100 * 1024)
        text += QStringLiteral("Empenho nº %1 — ação orçamentária €\n").arg(text.size());

    run(QStringLiteral("INSERT INTO T (ID, BIN, TXT) VALUES (1, ?, ?)"), {bin, text});
    // Row 2 holds an empty byte array in BIN and NULL in TXT.
    run(QStringLiteral("INSERT INTO T (ID, BIN, TXT) VALUES (2, ?, ?)"), {QByteArray(), QVariant()});
    Transaction tr(conn);
    Statement st(conn, QStringLiteral("SELECT BIN, TXT FROM T ORDER BY ID"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(st.value(0).toByteArray() == bin);
    EXPECT_EQ(st.value(1).typeId(), QMetaType::QString);
    EXPECT_TRUE(st.value(1).toString() == text);
    // BLOB SUB_TYPE 0 is described as Blob and reads as QByteArray; SUB_TYPE 1 is Memo and reads
    // as QString.
    EXPECT_EQ(st.columns()[0].kind, FieldKind::Blob);
    EXPECT_EQ(st.columns()[1].kind, FieldKind::Memo);
    ASSERT_TRUE(st.fetch());
    // The empty byte array comes back as a valid empty value, while the NULL text comes back
    // invalid.
    EXPECT_TRUE(st.value(0).isValid());
    EXPECT_TRUE(st.value(0).toByteArray().isEmpty());
    EXPECT_FALSE(st.value(1).isValid());
}

TEST_F(FbValues, UnrepresentableCharacterIsRefusedNotReplaced)
{
    try {
        // '中' has no WIN1252 code, so the insert must fail with TransliterationFailed as its first
        // code.
        run(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (1, ?)"), {QStringLiteral("中")});
        FAIL() << "no error";
    } catch (const FbError& e) {
        EXPECT_EQ(e.gdsCode(), gds::TransliterationFailed);
    }
    // No rows: run's scope rolled back the failed insert.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
}

TEST_F(FbValues, Utf8ConnectionReadsWin1252Database)
{
    run(QStringLiteral("INSERT INTO T (ID, NOME, TXT) VALUES (1, ?, ?)"), {QStringLiteral("ação €"), QStringLiteral("órgão")});
    ConnectionParams p = params;
    // A second attachment to the same file, with UTF8 as its connection character set; text must
    // still match in both directions.
    p.charset = QStringLiteral("UTF8");
    Connection other;
    other.open(p);
    Transaction tr(other);
    Statement st(other, QStringLiteral("SELECT NOME, TXT FROM T"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toString(), QStringLiteral("ação €"));
    EXPECT_EQ(st.value(1).toString(), QStringLiteral("órgão"));
    st.close();
    // And text written through it lands in the database's set.
    Statement ins(other, QStringLiteral("INSERT INTO T (ID, NOME, TXT) VALUES (2, ?, ?)"));
    ins.execute({QStringLiteral("Conceição €"), QStringLiteral("Licitação nº 7 — Ênio")});
    tr.commit();
    // Read back through the fixture's WIN1252 connection, the text written over UTF8 is unchanged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM T WHERE ID = 2")).toString(), QStringLiteral("Conceição €"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TXT FROM T WHERE ID = 2")).toString(), QStringLiteral("Licitação nº 7 — Ênio"));
}

// Rows read one after another into the same variants give what value() gives
// for each row, whatever the variant held before: a longer or shorter text, a
// NULL, another type. A text read earlier and kept by the caller stays as it was.
TEST_F(FbValues, ValuesReadIntoReusedVariantsMatchTheRowsValues)
{
    // Each column's value changes kind from row to row: long text to short, text to NULL, NULL to
    // empty, empty to text again, and the same for Decimal, integer and date. The last column
    // casts ID to text.
    const QVariantList rows[] = {
        {1, QStringLiteral("Aquisição de material de expediente"), QStringLiteral("AB"),
         QVariant::fromValue(Decimal::parse("1234.56")), 7, qint64(1) << 40, QDate(2016, 6, 28), QStringLiteral("ação")},
        {2, QStringLiteral("é"), QStringLiteral(" x"), QVariant::fromValue(Decimal::parse("-0.05")), -3, qint64(-9),
         QDate(2016, 5, 1), QStringLiteral("curto")},
        {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {4, QString(""), QString(""), QVariant::fromValue(Decimal::parse("0.00")), 0, qint64(0), QDate(1900, 1, 1),
         QString("")},
        {5, QStringLiteral("€ depois do vazio"), QStringLiteral("ABCD"), QVariant::fromValue(Decimal::parse("99.90")), 1,
         qint64(2), QDate(2024, 2, 29), QStringLiteral("texto longo de um blob")},
    };
    for (const QVariantList& row : rows)
        run(QStringLiteral("INSERT INTO T (ID, NOME, SIGLA, V2, SM, BI, DT, TXT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), row);
    Transaction tr(conn);
    Statement st(conn, QStringLiteral("SELECT ID, NOME, SIGLA, V2, SM, BI, DT, TXT, CAST(ID AS VARCHAR(5)) FROM T "
                                      "ORDER BY ID"));
    st.execute();
    // One variant per column, reused across all rows.
    std::vector<QVariant> into(size_t(st.columnCount()));
    QString keptName;
    int read = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c) {
            // valueInto fills the existing variant, and value(c) reads the same cell afresh for
            // comparison.
            st.valueInto(c, into[size_t(c)]);
            const QVariant want = st.value(c);
            EXPECT_EQ(into[size_t(c)].isValid(), want.isValid()) << "row " << read << " column " << c;
            // Validity and type are checked on their own, so a leftover NULL or type from the
            // previous row shows directly.
            EXPECT_EQ(into[size_t(c)].metaType(), want.metaType()) << "row " << read << " column " << c;
            EXPECT_EQ(into[size_t(c)], want) << "row " << read << " column " << c;
        }
        if (read == 0) {
            // keptName copies the first row's text, and it must stay unchanged after four more
            // rows are read into into[1].
            keptName = into[1].toString();
            EXPECT_EQ(keptName, QStringLiteral("Aquisição de material de expediente"));
        }
        ++read;
    }
    EXPECT_EQ(read, 5);
    EXPECT_EQ(keptName, QStringLiteral("Aquisição de material de expediente"));
}

/*
 * Checks that every annex file's fixed-width records add up to the lengths the court's layout
 * gives, and pins the rules by which each field pads, cuts, cleans and logs its value. The
 * file-level tests walk a table of file kinds, each a file name with its record layouts and their
 * expected lengths. Each kind is written as one record per layout through an AnnexFileWriter into
 * a temporary folder, and the .TXT file and its log_erro_ file are then read back as CP1252 and
 * split on CRLF. A writer needs its output folder and a file opened with CRIAR_ARQ before records
 * are written, and FECHA_ARQ before the file is read back. The RecordFields tests drive small
 * one-off layouts, or formatField alone, to fix each rule case by case.
 */
#include "annex_text/AnnexFileWriter.h"
#include "annex_text/AnnexHeader.h"
#include "annex_text/TextFormatters.h"
#include "platform/system/Clock.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "annex_text/layout/Anexo02Layout.h"
#include "annex_text/layout/Anexo13Layout.h"
#include "annex_text/layout/Anexo14Layout.h"
#include "annex_text/layout/Anexo21Layout.h"
#include "annex_text/layout/Anexo25Layout.h"
#include "annex_text/layout/Anexo42Layout.h"
#include "annex_text/layout/AnexoLdoLayout.h"
#include "annex_text/layout/ObrasLayout.h"
#include "annex_text/layout/PessoasLayout.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qolt;
using namespace qolt::layout;

namespace {

// One file kind: records and lengths are matched by index, so the nth layout must total the nth
// length, and both vectors must be the same size, as the first test asserts.
struct FileKind {
    const char* name;
    std::vector<const RecordLayout*> records;
    std::vector<int> lengths; // as the court's layout gives them
};

// Headers whose organ code is written as stored: built for a four-character code.
const RecordLayout& anexo42Header()
{
    // A function-local static, so the address kept in FileKind::records stays valid after
    // fileKinds() returns; a temporary layout would leave the pointer dangling.
    static const RecordLayout r = anexo42::header(4);
    return r;
}
// Both orderings live in their own static, so each call hands back the same address for the same
// flag.
const RecordLayout& ldoHeader(bool dateFirst)
{
    static const RecordLayout timeFirst = anexoldo::header(false, 4);
    static const RecordLayout dateFirstHeader = anexoldo::header(true, 4);
    return dateFirst ? dateFirstHeader : timeFirst;
}

// Annexes 31 and 35 take the date-first header and the rest the time-first one; header and trailer
// are always 160 wide while the detail width is passed in, e.g. 252 for ANEXO35.
FileKind ldoFile(const char* name, int annex, int detailLength)
{
    return {name,
            {&ldoHeader(annex == 31 || annex == 35), &anexoldo::detail(annex), &anexoldo::trailer()},
            {160, detailLength, 160}};
}

// Whether the record ends with the file's line counter (Anexo 42's do not, nor
// the works file's records between its header and trailer).
bool numbered(const RecordLayout& layout)
{
    // Scans every field of the record, so a LineNumber field anywhere makes it count as numbered;
    // a record without one returns false.
    for (int i = 0; i < layout.size(); ++i)
        if (layout.at(i).kind == FieldKind::LineNumber)
            return true;
    return false;
}

// Built afresh on each call; it holds only pointers, so each layout it points at must outlive the
// returned vector. Note that the A42316 trailer is one character long and that the LDO files run
// 29 to 37 without 34.
std::vector<FileKind> fileKinds()
{
    return {
        {"A1R_201603",
         {&anexo01::header(), &anexo01::receitaFonte(), &anexo01::receita(), &anexo01::trailer()},
         {419, 419, 418, 419}},
        {"A1D_201603",
         {&anexo01::header(), &anexo01::programa(), &anexo01::projetoAtividade(), &anexo01::unidade(),
          &anexo01::despesa(), &anexo01::trailer()},
         {419, 419, 419, 419, 419, 419}},
        {"A02_201603", {&anexo02::header(), &anexo02::detalhe(), &anexo02::trailer()}, {160, 160, 160}},
        {"A21_201603",
         {&anexo21::header(), &anexo21::convenio(), &anexo21::repasse(), &anexo21::aditivo(), &anexo21::trailer()},
         {250, 435, 165, 265, 250}},
        {"A25_201603",
         {&anexo25::header(), &anexo25::adiantamento(), &anexo25::devolucao(), &anexo25::trailer()},
         {240, 301, 240, 240}},
        {"A42316",
         {&anexo42Header(), &anexo42::entidade(), &anexo42::responsavel(), &anexo42::unidade(),
          &anexo42::ordenador(), &anexo42::trailer()},
         {160, 382, 370, 388, 370, 1}},
        {"OBRAS",
         {&obras::header(), &obras::obra(), &obras::contrato(), &obras::acompanhamento(), &obras::aditivo(),
          &obras::trailer()},
         {160, 694, 795, 530, 562, 160}},
        {"PESSOAS_201603", {&pessoas::header(), &pessoas::pessoa(), &pessoas::trailer()}, {418, 418, 418}},
        ldoFile("ANEXO29", 29, 200),
        ldoFile("ANEXO30", 30, 200),
        ldoFile("ANEXO31", 31, 210),
        ldoFile("ANEXO32", 32, 200),
        ldoFile("ANEXO33", 33, 200),
        ldoFile("ANEXO35", 35, 252),
        ldoFile("ANEXO36", 36, 200),
        ldoFile("ANEXO37", 37, 200),
        {"A13_201603",
         {&anexo13::header(), &anexo13::contrato(), &anexo13::aditivo(), &anexo13::trailer()},
         {279, 291, 311, 291}},
        {"A14_201603",
         {&anexo14::header(), &anexo14::empenho(), &anexo14::liquidacao(), &anexo14::pagamento(),
          &anexo14::anulacaoEmpenho(), &anexo14::anulacaoLiquidacao(), &anexo14::anulacaoPagamento(),
          &anexo14::trailer()},
         {417, 459, 459, 459, 459, 459, 311, 419}},
    };
}

// An unreadable or missing file reads as an empty string, which the callers' split turns into an
// empty list, so "nothing was logged" and "no log file" compare the same.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? cp1252::decode(f.readAll()) : QString();
}

// Shares one writer and one temporary folder across all the kinds a test walks; writeFile
// overwrites lines and log on each call.
class RecordLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before the writer is pointed at a folder that could not
        // be made.
        ASSERT_TRUE(dir.isValid());
        writer.setOutputFolder(dir.path());
    }
    // Writes one record of each kind of `kind`, each field given by `value`,
    // and returns the file's lines and its log's lines.
    void writeFile(const FileKind& kind, const std::function<void(RecordWriter&, const FieldSpec&)>& value)
    {
        // The writer takes the bare name; the path read back below adds ".TXT", and the log path
        // adds "log_erro_" and ".dat".
        writer.CRIAR_ARQ(QString::fromLatin1(kind.name));
        for (const RecordLayout* layout : kind.records) {
            // One RecordWriter per layout, each writing exactly one record, so record i of the
            // file is line i; fields that take no value (such as literals and the line counter)
            // never reach the callback.
            RecordWriter r(writer, *layout);
            for (int i = 0; i < layout->size(); ++i)
                if (layout->at(i).takesValue())
                    value(r, layout->at(i));
            r.write();
        }
        // Closing before reading makes the file complete on disk; split skips empty parts so the
        // final CRLF adds no empty line.
        writer.FECHA_ARQ();
        lines = readText(QDir(dir.path()).filePath(QString::fromLatin1(kind.name) + ".TXT"))
                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A kind that logged nothing has no log file, and readText turns that into an empty list.
        log = readText(QDir(dir.path()).filePath("log_erro_" + QString::fromLatin1(kind.name) + ".dat"))
                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Removed with the fixture, so each test starts with an empty folder.
    QTemporaryDir dir;
    // Declared before the writer, so it is built first and lasts for the writer's whole life; it
    // holds the clock at one instant so any date or time a header takes comes out the same on
    // every run.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    AnnexFileWriter writer;
    QStringList lines;
    QStringList log;
};

// Compares each layout's own length() with the table; a mismatch names the file and the record
// kind.
TEST_F(RecordLayoutTest, TablesAddUpToTheLayoutsLengths)
{
    for (const FileKind& kind : fileKinds()) {
        ASSERT_EQ(kind.records.size(), kind.lengths.size());
        for (size_t i = 0; i < kind.records.size(); ++i)
            EXPECT_EQ(kind.records[i]->length(), kind.lengths[i]) << kind.name << " record " << kind.records[i]->kind();
    }
}

// Every value field gets a text three characters longer than its width, and every amount field
// gets 123456789012345.67. A field kept whole writes all of it, so its record grows by 3, while a
// cut field keeps its width. The expected log is built in the same field order as the writer
// walks, one line per field whose lengthLogged is set.
TEST_F(RecordLayoutTest, OverlongValueInEveryFieldKeepsEveryRecordsLengthAndLogsEachCut)
{
    for (const FileKind& kind : fileKinds()) {
        SCOPED_TRACE(kind.name);
        QList<int> grown; // what fields kept whole add to their record
        QStringList expectedLog;
        // The log's sequence is the record's 1-based position in the file, which holds because
        // writeFile writes exactly one record per layout in order.
        int line = 1;
        for (const RecordLayout* layout : kind.records) {
            int extra = 0;
            for (int i = 0; i < layout->size(); ++i) {
                const FieldSpec& f = layout->at(i);
                if (!f.takesValue())
                    continue;
                // For a field 8 wide the value is eleven '7's; amounts get an empty text here,
                // since the log quotes the decimal's own text instead.
                const QString value = f.kind == FieldKind::Amount ? QString() : QString(f.width + 3, QLatin1Char('7'));
                // Counted before the lengthLogged skip below, so a kept-whole field that is not
                // logged still grows its record; e.g. two such fields make extra 6.
                if (f.overflow == Overflow::KeepWhole)
                    extra += 3;
                if (!f.lengthLogged)
                    continue; // the organ code of a header, the revenue code
                // %3 is the field's name and %4 the value as it was given, before any cut, so the
                // log shows what was lost.
                expectedLog << QStringLiteral("Registro:%1 Sequência:%2 Erro:4 Descrição do Erro: Informação do "
                                              "Registro Inválida(Campo:%3 %4)")
                                   .arg(QLatin1String(layout->kind()))
                                   .arg(line)
                                   .arg(QLatin1String(f.name),
                                        f.kind == FieldKind::Amount ? QStringLiteral("123456789012345.67") : value);
            }
            // grown[i] lines up with lines[i] because both follow the order of kind.records.
            grown << extra;
            ++line;
        }
        // Must set the same values the expectation loop above assumed, or the lengths and log
        // lines no longer match.
        writeFile(kind, [](RecordWriter& r, const FieldSpec& f) {
            if (f.kind == FieldKind::Amount)
                r.set(f.name, Decimal::parse("123456789012345.67"));
            else
                r.set(f.name, QString(f.width + 3, QLatin1Char('7')));
        });
        // One line per record; a record split or merged by a stray CRLF would change this count.
        ASSERT_EQ(lines.size(), int(kind.records.size()));
        for (int i = 0; i < lines.size(); ++i) {
            // The table's length plus what kept-whole fields added, e.g. a record of 418 with one
            // such field must be 421.
            EXPECT_EQ(lines[i].size(), kind.lengths[size_t(i)] + grown[i]) << "record " << kind.records[size_t(i)]->kind();
            if (numbered(*kind.records[size_t(i)])) {
                // The counter is the last ten characters zero-filled, so the third line ends
                // "0000000003"; it still ends the line when an earlier field grew.
                EXPECT_EQ(lines[i].right(10), QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')));
            }
        }
        // Order matters: log lines must follow record order, then field order within each record.
        EXPECT_EQ(log, expectedLog);
    }
}

// Puts control characters inside values of every text field and checks that none reaches the file
// and that each field logs one line.
TEST_F(RecordLayoutTest, ControlCharactersInsideValuesBecomeBlanksAndAreLogged)
{
    // Holds a form feed, CR, LF, NUL and tab between letters, so any cut of three characters or
    // more keeps one of them inside.
    const QString dirty = QStringLiteral("A\fB\r\nC") + QChar(u'\0') + QStringLiteral("D\tE");
    for (const FileKind& kind : fileKinds()) {
        SCOPED_TRACE(kind.name);
        // Counts the non-amount value fields, only to prove the kind has some.
        int fields = 0;
        for (const RecordLayout* layout : kind.records)
            for (int i = 0; i < layout->size(); ++i)
                fields += layout->at(i).takesValue() && layout->at(i).kind != FieldKind::Amount ? 1 : 0;
        // Text fields take dirty cut to their width: width 5 gives "A\fB\r\n", which trims to
        // "A\fB" with the form feed still inside.
        writeFile(kind, [&](RecordWriter& r, const FieldSpec& f) {
            if (f.kind == FieldKind::Amount)
                r.set(f.name, Decimal::parse("1.5"));
            else if (f.kind == FieldKind::AsGiven) {
                // Written as long as it is once trimmed: the control character
                // sits inside, so the value keeps its length.
                QString v(f.width, QLatin1Char('X'));
                // Width 4 gives "X\fXX"; at width 1 or 2 no form feed is put in, so the field logs
                // nothing.
                if (f.width >= 3)
                    v[1] = QLatin1Char('\f');
                r.set(f.name, v);
            } else
                r.set(f.name, dirty.left(f.width));
        });
        // Every record still gives exactly one line, so no CR or LF from a value broke a line.
        ASSERT_EQ(lines.size(), int(kind.records.size()));
        for (int i = 0; i < lines.size(); ++i) {
            // Each control character becomes one blank and no value exceeds its width, so every
            // record keeps the table's length exactly.
            EXPECT_EQ(lines[i].size(), kind.lengths[size_t(i)]);
            // Every character of the line must be at or above 0x20, so no control character, tab
            // included, is written.
            for (QChar c : lines[i])
                EXPECT_TRUE(c.unicode() >= 0x20) << "record " << i << " char " << int(c.unicode());
        }
        // One line per field whose value held a control character inside (a
        // field of one or two characters holds "A" or "A\f", which the trim cleans).
        int mended = 0;
        // Counts only the control-character lines; any other log line the values cause is left out
        // of this check.
        for (const QString& l : log)
            mended += l.contains(QStringLiteral(" COM CARACTERE DE CONTROLE)")) ? 1 : 0;
        int expected = 0;
        for (const RecordLayout* layout : kind.records)
            for (int i = 0; i < layout->size(); ++i) {
                const FieldSpec& f = layout->at(i);
                // Mirrors the callbacks: each non-amount value field of width 3 or more held one
                // control character after trimming, AsGiven ones included, and must log exactly
                // once.
                expected += f.takesValue() && f.kind != FieldKind::Amount && f.width >= 3 ? 1 : 0;
            }
        // Without this a kind with no text fields would pass with both counts at zero.
        EXPECT_GT(fields, 0);
        EXPECT_EQ(mended, expected);
    }
}

// formatField returns the text a field writes without any writer. Text cuts from the end and keeps
// its first characters, while zero-filled fields drop points and commas, keep a leading minus and
// keep their last characters, e.g. "1.2,3" gives "123" and then "000123". Fields kept whole or
// growing only pad, and an AsGiven code is only trimmed.
TEST(RecordFields, ShorterValuesArePaddedAsTheKindSays)
{
    const struct {
        const char* name;
        FieldSpec spec;
        QString value;
        QString expected;
    } cases[] = {
        {"text on the left, apostrophe made blank", text("T", 8), " D'AVILA ", "D AVILA "},
        {"text right", textRight("T", 5), "12", "   12"},
        {"text right keeps apostrophes", textRight("T", 4), "D'A", " D'A"},
        {"zeros without points and commas", zeros("T", 6), "1.2,3", "000123"},
        {"zeros after a minus", zeros("T", 6), "-12", "-00012"},
        {"zeros of nothing", zeros("T", 4), "", "0000"},
        {"text keeps its first characters", text("T", 3), "ABCDE", "ABC"},
        {"zeros keep the last characters", zeros("T", 3), "12345", "345"},
        {"whole text stays whole", textWhole("T", 3), "ABCDE", "ABCDE"},
        {"growing text is padded", textGrowing("T", 9), "1234567", "1234567  "},
        {"growing text stays whole", textGrowing("T", 9), "1234567890", "1234567890"},
        {"code as given is not padded", asGiven("T", 4), " 123 ", "123"},
        {"code as given is not cut", asGiven("T", 2), "12345", "12345"},
        {"tab inside becomes a blank", text("T", 5), "A\tB", "A B  "},
        {"blank date", date("T"), "", "          "},
    };
    // SCOPED_TRACE names the failing case, since the cases share one EXPECT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatField(c.spec, c.value), c.expected);
    }
    // A control character in the part that is cut off is still reported, and
    // the cut counts the characters of the trimmed value.
    for (const FieldSpec& spec : {text("T", 3), textRight("T", 3)}) {
        // Both flags start false here; the call must set them.
        bool mended = false;
        bool overflow = false;
        // The value trims to "ABCD\x01E", six characters, so it is cut to "ABC" and flagged as
        // overflowing, and the \x01 in the cut-off part still sets mended.
        EXPECT_EQ(formatField(spec, QStringLiteral("  ABCD") + QChar(u'\x01') + QStringLiteral("E\r\n"), &mended,
                              &overflow),
                  QStringLiteral("ABC"));
        EXPECT_TRUE(mended);
        EXPECT_TRUE(overflow);
        // "\tAB " trims to "AB", which fits and is clean, so both flags must be reset to false
        // although the previous call left them true.
        EXPECT_EQ(formatField(spec, QStringLiteral("\tAB "), &mended, &overflow).trimmed(), QStringLiteral("AB"));
        EXPECT_FALSE(mended);
        EXPECT_FALSE(overflow);
    }
    // dateText writes day/month/year with a four-digit, zero-padded year; an invalid QDate gives
    // an empty string, while the date field above pads it to ten blanks.
    EXPECT_EQ(dateText(QDate(2016, 5, 2)), QStringLiteral("02/05/2016"));
    EXPECT_EQ(dateText(QDate(987, 12, 31)), QStringLiteral("31/12/0987"));
    EXPECT_EQ(dateText(QDate()), QString());
}

// Record 1: A (width 2) is cut from "XYZ" to "XY", B (growing, 3) writes "12345" whole, C (as
// given, 4) writes "123" short, so the line is 2+5+3+10 = 20 characters and all three fields are
// logged. Record 2 has values of the usual widths, so it is 19 characters and logs nothing.
TEST(RecordFields, AFieldThatMovesTheRecordIsLoggedEvenWhenKeptWhole)
{
    // A code the court's layout writes whole (the revenue code) or as the
    // database gives it (a programme code) keeps its own length, so the record's
    // length changes: each such value is logged like a cut one. A value of the
    // usual width logs nothing.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    // The layout's first argument, "1", is the record kind the log quotes after "Registro:".
    const RecordLayout layout("1", {text("A", 2), textGrowing("B", 3), asGiven("C", 4), lineNumber()});
    RecordWriter r(writer, layout);
    r.set("A", QStringLiteral("XYZ")).set("B", QStringLiteral("12345")).set("C", QStringLiteral("123"));
    r.write();
    r.set("A", QStringLiteral("XY")).set("B", QStringLiteral("123")).set("C", QStringLiteral("1234"));
    r.write();
    writer.FECHA_ARQ();
    // The second line is one shorter than the first, as C wrote four characters instead of three
    // and B three instead of five.
    EXPECT_EQ(readText(dir.filePath("X.TXT")),
              QStringLiteral("XY123451230000000001\r\nXY12312340000000002\r\n"));
    const QString line = QString::fromUtf8("Registro:1 Sequência:1 Erro:4 Descrição do Erro: Informação do Registro "
                                           "Inválida(Campo:%1)\r\n");
    EXPECT_EQ(readText(dir.filePath("log_erro_X.dat")),
              line.arg(QStringLiteral("A XYZ")) + line.arg(QStringLiteral("B 12345")) + line.arg(QStringLiteral("C 123")));
}

// Record 1 is "1" + "XY " + filler + date + "   7" + counter. In record 2, A grows to six
// characters, the empty date becomes ten blanks and the empty B four blanks. In record 3, B keeps
// the first four of "12345".
TEST(RecordFields, EachRecordTakesTheLastValueOfEachFieldSetInAnyOrder)
{
    // Records of one kind are written one after the other through one writer:
    // a value set again replaces the earlier one whether either is longer than
    // its field, the order of the calls does not matter, and nothing of one
    // record is left in the next.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    // TIPO, the filler and the counter are never set, which shows that fields of those kinds need
    // no value before write.
    const RecordLayout layout("1", {literal("TIPO", "1", 1), textGrowing("A", 3), filler(1), date("D"),
                                    textRight("B", 4), lineNumber()});
    RecordWriter r(writer, layout);
    // Set out of field order; the line is still assembled in layout order.
    r.set("B", QStringLiteral("7")).set("D", QDate(2016, 5, 2)).set("A", QStringLiteral("ABCDEF"));
    r.set("A", QStringLiteral("XY"));          // a longer value replaced by one that fits
    r.write();
    // A is set twice within one record; only "LONGER" counts, and the date and B set empty
    // overwrite the first record's values.
    r.set("A", QStringLiteral("Q")).set("A", QStringLiteral("LONGER")).set("D", QDate()).set("B", QString());
    r.write();                                 // one that fits replaced by a longer one
    // setDate takes a QVariant; a QDateTime is written as its date alone, the time dropped.
    r.setDate("D", QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59)))).set("B", QStringLiteral("12345"));
    r.set("A", QStringLiteral("Z"));
    r.write();
    writer.FECHA_ARQ();
    EXPECT_EQ(readText(dir.filePath("X.TXT")), QStringLiteral("1XY  02/05/2016   70000000001\r\n"
                                                              "1LONGER               0000000002\r\n"
                                                              "1Z   31/12/199912340000000003\r\n"));
}

// The second record's A is one character padded to eight; B's three characters, each with a byte
// or a blank, are written whole past its width of two.
TEST(RecordFields, RecordsAreWrittenInCp1252)
{
    // Accented letters and the euro sign have their byte; a character the code
    // page lacks becomes a blank, in a field of its width and in one kept whole.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    // The literal "|" ends each line, so trailing blanks of the fields stay visible in the bytes
    // compared.
    const RecordLayout layout("1", {text("A", 8), textGrowing("B", 2), literal("FIM", "|", 1)});
    RecordWriter r(writer, layout);
    // "AÇÃO €→" is seven characters; the arrow has no byte and becomes one blank, and the field
    // pads to eight.
    r.set("A", QString::fromUtf8("AÇÃO €→")).set("B", QString::fromUtf8("é")).write();
    r.set("A", QString::fromUtf8("ç")).set("B", QString::fromUtf8("Ü€→")).write();
    writer.FECHA_ARQ();
    QFile f(dir.filePath("X.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xC7\xC3O \x80  \xE9 |\r\n"
                                      "\xE7       \xDC\x80 |\r\n"));
}

// An amount is written in centavos, rounded half away from zero ("1.005" gives 101, "-1.005" gives
// -101), and zero-filled with the minus first. A result that rounds to zero loses its sign. When
// the digits and sign exceed the width the last characters are kept, so "-1000.00" (-100000, seven
// characters) loses only its minus. The two overlong cases are records 11 and 12, and only they
// are logged.
TEST(RecordFields, AmountsAreCentavosZeroFilledWithTheSignFirst)
{
    const struct {
        const char* value;
        const char* expected; // a field of six
    } cases[] = {
        {"0", "000000"},       {"0.05", "000005"},   {"-0.05", "-00005"},  {"12.3", "001230"},
        {"-12.3", "-01230"},   {"1.005", "000101"},  {"-1.005", "-00101"}, {"9999.99", "999999"},
        {"-999.99", "-99999"}, {"-0.001", "000000"}, // rounds to nothing: no sign
        {"10000.00", "000000"},                       // too long: its last digits, and logged
        {"-1000.00", "100000"},                       // the sign is what is cut off
    };
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    // One amount six wide, then "|" so each line can be compared whole.
    const RecordLayout layout("1", {amount("V", 6), literal("FIM", "|", 1)});
    RecordWriter r(writer, layout);
    QString expected;
    for (const auto& c : cases) {
        // Each case writes one record, so its sequence in the log is its position among the cases.
        r.set("V", Decimal::parse(QString::fromLatin1(c.value))).write();
        expected += QString::fromLatin1(c.expected) + QStringLiteral("|\r\n");
        // The same text as the field makes of the amount's text.
        EXPECT_EQ(formatField(layout.at(0), Decimal::parse(QString::fromLatin1(c.value)).toString(2)),
                  QString::fromLatin1(c.expected))
            << c.value;
    }
    writer.FECHA_ARQ();
    EXPECT_EQ(readText(dir.filePath("X.TXT")), expected);
    const QString line = QString::fromUtf8("Registro:1 Sequência:%1 Erro:4 Descrição do Erro: Informação do Registro "
                                           "Inválida(Campo:V %2)\r\n");
    // The log quotes the amount's own text, not the cut field.
    EXPECT_EQ(readText(dir.filePath("log_erro_X.dat")),
              line.arg(11).arg(QStringLiteral("10000.00")) + line.arg(12).arg(QStringLiteral("-1000.00")));
}

// digitsOf keeps only the digits and then pads or cuts as the wrapped kind does: zeros keep the
// last digits, text keeps the first and pads with blanks on the right, textRightWhole pads on the
// left and never cuts. number zero-fills, drops leading zeros only as far as the width allows, and
// keeps a longer number whole.
TEST(RecordFields, NumberLikeFieldsTakeOnlyTheDigitsThenPadOrCutAsTheirKindSays)
{
    const struct {
        const char* name;
        FieldSpec spec;
        QString value;
        QString expected;
        bool control; // a control character was found inside
    } cases[] = {
        {"document zero-filled", digitsOf(zeros("T", 14)), QStringLiteral("555666\x01" "000144"), "00555666000144", true},
        {"CNPJ keeps all its digits", digitsOf(zeros("T", 14)), QStringLiteral("11222333\x01" "000181"),
         "11222333000181", true},
        {"masked CNPJ", digitsOf(zeros("T", 14)), "11.222.333/0001-81", "11222333000181", false},
        {"longer number keeps its last digits", digitsOf(zeros("T", 3)), "12345", "345", false},
        {"CPF padded with blanks", digitsOf(text("T", 11)), QStringLiteral("111.444\x1f" "777-35"), "11144477735", true},
        {"CPF that stays short", digitsOf(text("T", 11)), QStringLiteral("111444\x01" "7773"), "1114447773 ", true},
        {"CNPJ cut to a CPF field keeps its first digits", digitsOf(text("T", 11)), "11.222.333/0001-81",
         "11222333000", false},
        {"document on the right", digitsOf(textRightWhole("T", 14)), "111.444.777-35", "   11144477735", false},
        {"longer document whole", digitsOf(textRightWhole("T", 14)), "011.222.333/0001-81", "011222333000181",
         false},
        {"ledger code", digitsOf(zeros("T", 14)), QStringLiteral("00000000111\x02" "11"), "00000000011111", true},
        {"no digits at all", digitsOf(zeros("T", 4)), "ABC", "0000", false},
        {"whole number", number("T", 3), "7", "007", false},
        {"whole number without its leading zeros", number("T", 4), "0001234", "1234", false},
        {"whole number longer than the field", number("T", 4), "123456", "123456", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at the opposite of the expected value, so the call must set the flag either way
        // rather than leave it.
        bool control = !c.control;
        EXPECT_EQ(formatField(c.spec, c.value, &control), c.expected);
        EXPECT_EQ(control, c.control);
    }
}

// Record 1: DOC holds a control character, logged without its value; CPF's dots and dash go
// silently. Record 2: the X in CPF is dropped but logged with the value as given, and COD "1-2"
// gives "012" and is logged. Record 3: DOC's fifteen digits keep their last fourteen and log as a
// cut; an empty CPF is eleven blanks and logs nothing.
TEST(RecordFields, ANumberLikeValueIsLoggedOnceAsItWasFound)
{
    // Punctuation a document is typed with goes silently; a control character
    // or another stray character is logged once (never as a blank that cuts a
    // digit off); a whole number takes no punctuation; a cut is logged apart.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    const RecordLayout layout("1", {digitsOf(zeros("DOC", 14)), digitsOf(text("CPF", 11)), number("COD", 3),
                                    literal("FIM", "|", 1)});
    RecordWriter r(writer, layout);
    r.set("DOC", QStringLiteral("555.666\x01" "000144")).set("CPF", "111.444.777-35").set("COD", "7").write();
    r.set("DOC", "11.222.333/0001-81").set("CPF", "111444777X35").set("COD", "1-2").write();
    r.set("DOC", "123456789012345").set("CPF", "").set("COD", "12").write();
    writer.FECHA_ARQ();
    // Each line is 14 + 11 + 3 + 1 characters before the CRLF.
    EXPECT_EQ(readText(dir.filePath("X.TXT")), QStringLiteral("00555666000144" "11144477735" "007|\r\n"
                                                              "11222333000181" "11144477735" "012|\r\n"
                                                              "23456789012345" "           " "012|\r\n"));
    const QString line = QString::fromUtf8("Registro:1 Sequência:%1 Erro:4 Descrição do Erro: Informação do Registro "
                                           "Inválida(Campo:%2)\r\n");
    // Record 2 logs two lines, one per field, in field order; each field of a record logs at most
    // once.
    EXPECT_EQ(readText(dir.filePath("log_erro_X.dat")),
              line.arg(1).arg(QStringLiteral("DOC COM CARACTERE DE CONTROLE"))
                  + line.arg(2).arg(QStringLiteral("CPF 111444777X35")) + line.arg(2).arg(QStringLiteral("COD 1-2"))
                  + line.arg(3).arg(QStringLiteral("DOC 123456789012345")));
}

TEST(RecordFields, ACharacterTheCodePageLacksBecomesABlankAndIsLoggedOncePerField)
{
    // A tab, a byte CP1252 leaves undefined (read back as its C1 control), an
    // emoji (one character in two UTF-16 units), a CJK name and DEL: each
    // becomes one blank, in every kind of field that writes text, straight into
    // the line or kept whole, and each field is logged once, whatever it held.
    const QChar undefined(0x81);
    // Each case runs in a folder and writer of its own, so one case's log cannot leak into the
    // next.
    const struct {
        const char* name;
        FieldSpec spec;
        QString value;
        QByteArray written;
        const char* logged; // the field's log text, or nullptr
    } cases[] = {
        {"plain text", text("T", 6), QString::fromUtf8("AÇÃO"), "A\xC7\xC3O  ", nullptr},
        {"tab", text("T", 6), QStringLiteral("A\tB"), "A B   ", "T COM CARACTERE DE CONTROLE"},
        {"DEL", text("T", 4), QStringLiteral("A\x7F" "B"), "A B ", "T COM CARACTERE DE CONTROLE"},
        {"undefined byte", text("T", 6), QStringLiteral("A") + undefined + QStringLiteral("B"), "A B   ",
         "T COM CARACTERE INVÁLIDO"},
        {"emoji", text("T", 6), QString::fromUtf8("A😀B"), "A B   ", "T COM CARACTERE INVÁLIDO"},
        {"emoji on the right", textRight("T", 6), QString::fromUtf8("A😀B"), "   A B", "T COM CARACTERE INVÁLIDO"},
        {"emoji cut off", lengthUnlogged(text("T", 2)), QString::fromUtf8("AB😀"), "AB", "T COM CARACTERE INVÁLIDO"},
        {"CJK name kept whole", textGrowing("T", 3), QString::fromUtf8("张伟明"), "   ", "T COM CARACTERE INVÁLIDO"},
        {"code as given", asGiven("T", 3), QStringLiteral("1") + undefined + QStringLiteral("3"), "1 3",
         "T COM CARACTERE INVÁLIDO"},
        {"tab and undefined byte: one line", text("T", 5), QStringLiteral("A\t") + undefined + QStringLiteral("B"),
         "A  B ", "T COM CARACTERE INVÁLIDO"},
    };
    // The emoji counts as one character: "A😀B" becomes "A B", three characters padded to six. In
    // "tab and undefined byte" both faults fall in one field, which logs a single line under the
    // invalid-character text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so an absent log means this case logged nothing.
        QTemporaryDir dir;
        AnnexFileWriter writer;
        writer.setOutputFolder(dir.path());
        writer.beginRun();
        writer.CRIAR_ARQ("X");
        const RecordLayout layout("1", {c.spec, literal("FIM", "|", 1)});
        RecordWriter r(writer, layout);
        r.set("T", c.value).write();
        writer.FECHA_ARQ();
        QFile file(dir.filePath("X.TXT"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Bytes are compared raw, not decoded, so each blank and each single byte is checked
        // exactly.
        EXPECT_EQ(file.readAll(), c.written + "|\r\n");
        bool mended = false;
        // formatField's mended flag must match whether the writer logged the field.
        formatField(c.spec, c.value, &mended);
        EXPECT_EQ(mended, c.logged != nullptr);
        const QString log = readText(dir.filePath("log_erro_X.dat"));
        if (!c.logged) {
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
            continue;
        }
        // The "emoji cut off" case wraps its field in lengthUnlogged, so the cut itself logs no
        // line and only the invalid character does.
        EXPECT_EQ(log, QString::fromUtf8("Registro:1 Sequência:1 Erro:4 Descrição do Erro: Informação do Registro "
                                         "Inválida(Campo:%1)\r\n")
                           .arg(QString::fromUtf8(c.logged)));
    }
}

TEST(AnnexFileWriter, ALogLineHoldsNeitherATabNorACharacterTheCodePageLacks)
{
    // A value quoted in a log line (a name) becomes one line in CP1252: each
    // control character, tab included, and each character without a byte is one blank.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    // The quoted value holds a tab, an undefined byte, an emoji, a CJK character and CRLF; each is
    // one blank, so "D张\r\nE" becomes "D   E" with three blanks.
    writer.logErro(QStringLiteral("1"), InformacaoInvalida,
                   QStringLiteral("NOME A\tB") + QChar(0x81) + QString::fromUtf8("C😀D张\r\nE"));
    // writeLine cleans a line the same way: tab, the undefined byte and the emoji each become one
    // blank.
    writer.writeLine(QStringLiteral("1A\tB") + QChar(0x8D) + QString::fromUtf8("C😀"));
    writer.FECHA_ARQ();
    QFile log(dir.filePath("log_erro_X.dat"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log line stays one line: the CRLF inside the value became two blanks, so only the final
    // CRLF ends it.
    EXPECT_EQ(log.readAll(), QByteArray("Registro:1 Sequ\xEAncia:1 Erro:4 Descri\xE7\xE3o do Erro: Informa\xE7\xE3o do "
                                        "Registro Inv\xE1lida(Campo:NOME A B C D   E)\r\n"));
    QFile file(dir.filePath("X.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("1A B C \r\n"));
}

// A writer with the file "X" started in a folder of its own.
struct StartedFile {
    // Declared before the writer, so the writer is destroyed before its folder is removed.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    // Opens file "X" at construction, so a test can write records at once and must close it itself
    // with FECHA_ARQ.
    StartedFile()
    {
        writer.setOutputFolder(dir.path());
        writer.beginRun();
        writer.CRIAR_ARQ("X");
    }
};

TEST(RecordFields, AValueWrittenStraightIntoTheLineIsWhatTheFieldFormats)
{
    // The record writer writes the common values of zero-filled and document
    // fields straight into the line; whatever the value, the line holds what
    // formatField gives, record after record in the same writer.
    const FieldSpec specs[] = {zeros("Z", 6), digitsOf(zeros("D", 8)), digitsOf(text("T", 8)),
                               digitsOf(textRight("R", 8)), digitsOf(textRightWhole("W", 8))};
    // Covers empty, blank, punctuation-only, minus-only, overlong, tab, undefined-byte and
    // stray-letter values, written one after the other, so a value left over from the previous
    // record would show.
    const QString values[] = {
        "1.234,56", "-12", ".-5", "-", "", "  12  ", "1.2,3", "12345678", "123456789", "1-2", "11.222/33-4",
        "A12", "1\t2", QStringLiteral("1") + QChar(0x81) + "2", "-1.234.567,89", "  ", "5 6"};
    for (const FieldSpec& spec : specs) {
        // A fresh folder and writer per spec, so each file holds one spec's records only.
        StartedFile x;
        AnnexFileWriter& writer = x.writer;
        const QTemporaryDir& dir = x.dir;
        const RecordLayout layout("1", {spec, literal("FIM", "|", 1)});
        RecordWriter r(writer, layout);
        QString expected;
        for (const QString& v : values) {
            // The writer's straight path and formatField must give the same text for every value.
            r.set(spec.name, v).write();
            expected += formatField(spec, v) + QStringLiteral("|\r\n");
        }
        writer.FECHA_ARQ();
        EXPECT_EQ(readText(dir.filePath("X.TXT")), expected) << spec.name;
    }
}

// Only the whole sequence "#$D#$A" is removed, anywhere and any number of times; a value that
// still fits afterwards is padded as usual.
TEST(RecordFields, TheSavedLineBreakTextIsNeverWritten)
{
    // "#$D#$A" is how an earlier version of the accounting system saved a line
    // break inside a text: it is removed before the text is fitted to its field.
    const struct {
        FieldSpec spec;
        const char* value;
        const char* expected;
    } cases[] = {
        {text("T", 12), "K15#$D#$A/2016", "K15/2016    "},
        {text("T", 8), "#$D#$A#$D#$AABC #$D#$A", "ABC     "},
        {textRight("T", 10), "K15#$D#$A/2016", "  K15/2016"},
        {textWhole("T", 4), "AB#$D#$ACDEF", "ABCDEF"},
        {text("T", 6), "#$D#$", "#$D#$ "}, // not the whole text: it stays
    };
    // E.g. "K15#$D#$A/2016" loses six characters and becomes "K15/2016", padded to twelve.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatField(c.spec, QString::fromLatin1(c.value)), QString::fromLatin1(c.expected));
    }
    // TamString pads on the right and TamStringEsquerda on the left, both after the sequence is
    // removed.
    EXPECT_EQ(TamString(QStringLiteral("K15#$D#$A/2016"), 10), QStringLiteral("K15/2016  "));
    EXPECT_EQ(TamStringEsquerda(QStringLiteral("K15#$D#$A/2016"), 10), QStringLiteral("  K15/2016"));

    // In a record, written straight into the line or kept whole.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    const RecordLayout layout("1", {text("CONTRATO", 10), textGrowing("OBJ", 3), literal("FIM", "|", 1)});
    RecordWriter r(writer, layout);
    // CONTRATO becomes "K15/2016" padded to ten; OBJ becomes "AB", which fits its three and is
    // padded, so nothing is cut.
    r.set("CONTRATO", QStringLiteral("K15#$D#$A/2016")).set("OBJ", QStringLiteral("A#$D#$AB")).write();
    writer.FECHA_ARQ();
    EXPECT_EQ(readText(dir.filePath("X.TXT")), QStringLiteral("K15/2016  AB |\r\n"));
    // No value was cut or cleaned, so no log file is made at all.
    EXPECT_FALSE(QFile::exists(dir.filePath("log_erro_X.dat")));
}

// An amount field with 11 significant digits keeps only the first eleven digits and rounds the
// rest away: "1234567890.15" has twelve digits, so the last centavo digit rounds up, giving
// 12345678902 and a trailing zero. A value of eleven digits or fewer is written as the full field
// writes it.
TEST(RecordFields, AmountsOfElevenSignificantDigitsLoseTheCentsBeyondThem)
{
    const struct {
        const char* value;
        const char* eleven;
        const char* all;
    } cases[] = {
        {"12345678901.23", "01234567890100", "01234567890123"},
        {"-12345678901.50", "-1234567890200", "-1234567890150"},
        {"1234567890.15", "00123456789020", "00123456789015"},
        {"1234567890.14", "00123456789010", "00123456789014"},
        {"123456789.99", "00012345678999", "00012345678999"},
        {"0.05", "00000000000005", "00000000000005"},
    };
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    writer.CRIAR_ARQ("X");
    // Both fields are fourteen characters wide, so each line sets the eleven-digit rule beside the
    // full one for the same value.
    const RecordLayout layout("1", {amount11("ONZE"), amount("TODOS"), literal("FIM", "|", 1)});
    RecordWriter r(writer, layout);
    QString expected;
    for (const auto& c : cases) {
        const Decimal v = Decimal::parse(QString::fromLatin1(c.value));
        // The same Decimal goes to both fields of one record.
        r.set("ONZE", v).set("TODOS", v).write();
        expected += QString::fromLatin1(c.eleven) + QString::fromLatin1(c.all) + QStringLiteral("|\r\n");
    }
    writer.FECHA_ARQ();
    EXPECT_EQ(readText(dir.filePath("X.TXT")), expected);
}

// Each listed record must have at least one amount field, and every amount field must carry
// significant 11.
TEST(RecordFields, EveryFileThatUsesTheElevenDigitFormatterTakesItsRule)
{
    // The budget execution files, the agreements, the advances' returns and
    // the works: every amount field of these records.
    const RecordLayout* eleven[] = {&anexo01::receita(), &anexo01::despesa(), &anexo02::detalhe(),
                                    &anexo21::convenio(), &anexo21::repasse(), &anexo21::aditivo(),
                                    &anexo25::devolucao(), &obras::obra(), &obras::contrato(), &obras::aditivo()};
    for (const RecordLayout* layout : eleven) {
        int amounts = 0;
        for (int i = 0; i < layout->size(); ++i) {
            if (layout->at(i).kind != FieldKind::Amount)
                continue;
            ++amounts;
            EXPECT_EQ(layout->at(i).significant, 11) << layout->at(i).name;
        }
        // Guards against a record with no amount field passing the check by default.
        EXPECT_GT(amounts, 0);
    }
    // The advance itself, the contracts and the commitments keep every digit.
    for (const RecordLayout* layout : {&anexo25::adiantamento(), &anexo13::contrato(), &anexo14::empenho()})
        for (int i = 0; i < layout->size(); ++i)
            EXPECT_EQ(layout->at(i).significant, 0) << layout->at(i).name;
}

// A five-character organ code makes each header one character longer than in the table (280
// against 279), except Anexo 14's, which cuts it to four and keeps 417. The character after the
// code is compared too, so a shifted or padded code fails; no log file may appear.
TEST(RecordFields, OrganCodeOfAnyLengthIsWrittenAsTheHeaderSaysWithoutALogLine)
{
    // A five-character organ code: as stored where the header takes it so, cut
    // to four in Anexo 14's; no file of the run logs it.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    // The run's values a header reads; only the organ code is out of the usual width.
    RunFields f;
    f.ANO = QStringLiteral("2016");
    f.bim = QStringLiteral("03");
    f.tipo = QStringLiteral("O");
    f.codorgao = QStringLiteral("01011");
    f.nomeorgao = QStringLiteral("PREFEITURA");
    f.desenvolvedora = QStringLiteral("QOLT");
    const struct {
        const char* name;
        const RecordLayout* header;
        int length;     // with the five characters
        int at;         // where the code stands
        const char* written;
    } cases[] = {
        {"A13", &anexo13::header(), 280, 36, "01011"},   {"A14", &anexo14::header(), 417, 36, "0101"},
        {"A1R", &anexo01::header(), 420, 36, "01011"},   {"A02", &anexo02::header(), 161, 36, "01011"},
        {"A21", &anexo21::header(), 251, 36, "01011"},   {"A25", &anexo25::header(), 241, 36, "01011"},
        {"OBRAS", &obras::header(), 161, 36, "01011"},   {"PES", &pessoas::header(), 419, 30, "01011"},
    };
    // One writer and one run for all eight headers, each in its own file.
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.beginRun();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writer.CRIAR_ARQ(QString::fromLatin1(c.name));
        writeAnnexHeader(writer, *c.header, QString::fromLatin1(c.name), f);
        writer.FECHA_ARQ();
        // Only the first line, the header, is checked.
        const QString line = readText(dir.filePath(QString::fromLatin1(c.name) + ".TXT")).section(QStringLiteral("\r\n"), 0, 0);
        EXPECT_EQ(line.size(), c.length);
        EXPECT_EQ(line.mid(c.at, int(strlen(c.written)) + 1), QString::fromLatin1(c.written) + QStringLiteral("P"));
        EXPECT_FALSE(QFile::exists(dir.filePath("log_erro_" + QString::fromLatin1(c.name) + ".dat")));
    }
    // error2() must return 0 after all eight files.
    EXPECT_EQ(writer.error2(), 0);
}

// Every text field gets one character too many and every amount an empty Decimal, so at least one
// field logs and each log line's record number can be checked.
TEST(RecordFields, BudgetExecutionAndManagingUnitFilesLogEveryRecordAsRecordOne)
{
    const struct {
        const RecordLayout* layout;
        const char* logged;
    } cases[] = {
        {&anexo01::receitaFonte(), "1"}, {&anexo01::receita(), "1"},    {&anexo01::programa(), "1"},
        {&anexo01::projetoAtividade(), "1"}, {&anexo01::unidade(), "1"}, {&anexo01::despesa(), "1"},
        {&anexo42::entidade(), "1"},     {&anexo42::responsavel(), "1"}, {&anexo42::unidade(), "1"},
        {&anexo42::ordenador(), "1"},
        // The other files log each record under its own kind.
        {&anexo13::aditivo(), "4"},      {&anexo14::pagamento(), "3"},   {&anexo25::devolucao(), "2"},
    };
    // A fresh folder per layout, so the log read back holds only this layout's lines.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        AnnexFileWriter writer;
        writer.setOutputFolder(dir.path());
        writer.beginRun();
        writer.CRIAR_ARQ("X");
        RecordWriter r(writer, *c.layout);
        for (int i = 0; i < c.layout->size(); ++i) {
            const FieldSpec& spec = c.layout->at(i);
            // An amount takes a Decimal, never a text, as the last test shows, so amounts are set
            // apart.
            if (spec.kind == FieldKind::Amount)
                r.set(spec.name, Decimal());
            else if (spec.takesValue())
                r.set(spec.name, QString(spec.width + 1, QLatin1Char('7')));
        }
        r.write();
        writer.FECHA_ARQ();
        const QStringList log = readText(dir.filePath("log_erro_X.dat")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Without this, an empty log would pass the loop below without checking anything.
        EXPECT_FALSE(log.isEmpty());
        for (const QString& l : log)
            EXPECT_TRUE(l.startsWith(QStringLiteral("Registro:%1 ").arg(QLatin1String(c.logged)))) << l.toStdString();
    }
}

// Setting a field the layout lacks, setting an amount with a text, and writing while fields are
// still unset each throw std::logic_error.
TEST(RecordFields, AFieldLeftUnsetOrUnknownIsAProgrammingError)
{
    QTemporaryDir dir;
    AnnexFileWriter writer;
    writer.setOutputFolder(dir.path());
    writer.CRIAR_ARQ("X");
    RecordWriter r(writer, anexo13::aditivo());
    EXPECT_THROW(r.set("NO_SUCH_FIELD", QString()), std::logic_error);
    EXPECT_THROW(r.set("VALOR", QStringLiteral("1")), std::logic_error); // an amount takes a Decimal
    r.set("ANO", QStringLiteral("2016"));
    // Only ANO was set, so write throws before anything reaches the file.
    EXPECT_THROW(r.write(), std::logic_error);
    // abandon() leaves no file behind, neither the .TXT nor a log, as the folder's listing shows.
    writer.abandon();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

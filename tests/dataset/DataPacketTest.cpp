/*
 * Tests the XML data packet that ClientDataSet saves and loads: the markup and value forms it
 * writes, the round trip of each field kind, the single-byte and UTF-8 texts it reads and the
 * errors it raises. Helpers build the inputs: cp1252 turns text into windows-1252 bytes,
 * fillAllKinds fills one field of each kind over two rows, and packetOfSize builds a packet of an
 * exact byte count. File tests write their packets into a QTemporaryDir, and some run the load
 * under test support that refuses opens or cuts reads short. Each refused load is expected to
 * raise DatabaseError and leave the dataset closed.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataErrors.h"
#include "support/CutReads.h"
#include "support/RefusingSystem.h"
#include "support/SmallDisk.h"
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include "QtPrinters.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

using namespace qolt;
using sql::FieldKind;

namespace {

// Gives the single-byte bytes of a text, the form in which packets from other modules arrive, so
// the loader's encoding detection can be tested.
QByteArray cp1252(const QString& s)
{
    QStringEncoder enc("windows-1252");
    return enc.encode(s);
}

// One field of every kind; row 1 full, row 2 with NULLs and empty texts.
void fillAllKinds(ClientDataSet& ds)
{
    // CODIGO is required, so row 2 must set it; it gets an empty text there, which has to survive
    // as text and not as NULL.
    ds.addField("CODIGO", FieldKind::String, 25, true);
    ds.addField("QTD", FieldKind::Integer);
    ds.addField("GRANDE", FieldKind::LargeInt);
    ds.addDecimalField("VALOR", 18, 4);
    ds.addField("TAXA", FieldKind::Float);
    ds.addField("DATA", FieldKind::Date);
    ds.addField("MOMENTO", FieldKind::DateTime);
    ds.addField("HORA", FieldKind::Time);
    ds.addField("ATIVO", FieldKind::Boolean);
    ds.addField("OBS", FieldKind::Memo);
    ds.addField("FOTO", FieldKind::Blob);
    // A name with a blank and accents cannot be an XML attribute name, so the saved packet has to
    // name it some other way and still load it back.
    ds.addField("Descrição livre", FieldKind::String, 40);  // not an XML name
    ds.createDataSet();
    ds.append();
    // Double quotes, an apostrophe, '<', '&' and '>' must be escaped in the attribute value and
    // come back unchanged.
    ds.fieldByName("CODIGO").setAsString(QString::fromUtf8("ação € \"<&>\" 'x'"));
    ds.fieldByName("QTD").setValue(-7);
    ds.fieldByName("GRANDE").setValue(Q_INT64_C(9007199254740993));
    ds.fieldByName("VALOR").setAsString("-1234567.8901");
    ds.fieldByName("TAXA").setValue(0.1);
    ds.fieldByName("DATA").setAsDate(QDate(2016, 2, 29));
    ds.fieldByName("MOMENTO").setValue(QDateTime(QDate(2016, 12, 31), QTime(23, 59, 58, 123)));
    ds.fieldByName("HORA").setValue(QTime(7, 5, 3));
    ds.fieldByName("ATIVO").setAsBoolean(true);
    ds.fieldByName("OBS").setAsString(QString::fromUtf8("linha 1\r\nlinha 2 – ação"));
    // Binary bytes including a zero, passed with an explicit length so the zero is not taken as
    // the end.
    ds.fieldByName("FOTO").setValue(QByteArray("\x00\x01\xFF\x80", 4));
    // Differs from the declared name only in the case of its first letter, which lookups ignore.
    ds.fieldByName(QString::fromUtf8("descrição livre")).setAsString(QString::fromUtf8("coração"));
    ds.post();
    // Row 2 sets only CODIGO, OBS and ATIVO; every other field stays NULL.
    ds.append();
    ds.fieldByName("CODIGO").setAsString("");
    ds.fieldByName("OBS").setAsString("");
    ds.fieldByName("ATIVO").setAsBoolean(false);
    ds.post();
}

// Checks exact pieces of the written packet. Dates are written as yyyymmdd, and date-times as
// yyyymmdd, 'T', the time and then the milliseconds with no separator before them. Decimals are
// plain text and texts are UTF-8. Loading must then give the same field definitions, the same
// values and nullness, and an empty change log.
TEST(DataPacket, SaveAndLoadKeepFieldsTypesNullsAndText)
{
    ClientDataSet src;
    fillAllKinds(src);
    const QByteArray bytes = src.saveToBytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
        << bytes.left(80).toStdString();
    EXPECT_TRUE(bytes.contains("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"VALOR\" fieldtype=\"fixed\" DECIMALS=\"4\" WIDTH=\"18\"/>"));
    EXPECT_TRUE(bytes.contains("DATA=\"20160229\""));
    EXPECT_TRUE(bytes.contains("MOMENTO=\"20161231T23:59:58123\""));
    EXPECT_TRUE(bytes.contains("VALOR=\"-1234567.8901\""));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("ação €").toUtf8()));

    ClientDataSet dst;
    dst.loadFromBytes(bytes);
    ASSERT_EQ(dst.fieldCount(), src.fieldCount());
    for (int i = 0; i < src.fieldCount(); ++i) {
        const FieldDef& a = src.fieldDefs()[i];
        const FieldDef& b = dst.fieldDefs()[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(int(a.kind), int(b.kind)) << a.name.toStdString();
        EXPECT_EQ(a.size, b.size) << a.name.toStdString();
        EXPECT_EQ(a.scale, b.scale) << a.name.toStdString();
        EXPECT_EQ(a.required, b.required) << a.name.toStdString();
    }
    ASSERT_EQ(dst.recordCount(), 2);
    EXPECT_EQ(dst.changeCount(), 0);
    // The loop advances dst without calling first, relying on loadFromBytes to leave the first row
    // current.
    src.first();
    for (int row = 0; row < 2; ++row, src.next(), dst.next())
        for (int i = 0; i < src.fieldCount(); ++i) {
            EXPECT_EQ(src.field(i).isNull(), dst.field(i).isNull()) << row << " " << i;
            EXPECT_EQ(src.field(i).value(), dst.field(i).value()) << row << " " << i;
        }
    dst.first();
    EXPECT_EQ(dst.fieldByName("VALOR").asDecimal(), Decimal::parse("-1234567.8901"));
    // TAXA was set to the double 0.1 and reads back as the exact decimal 0.1.
    EXPECT_EQ(dst.fieldByName("TAXA").asDecimal(), Decimal::parse("0.1"));
    dst.next();
    EXPECT_FALSE(dst.fieldByName("CODIGO").isNull());  // empty text stays text
    EXPECT_EQ(dst.fieldByName("CODIGO").asString(), "");
    EXPECT_FALSE(dst.fieldByName("OBS").isNull());
    EXPECT_TRUE(dst.fieldByName("QTD").isNull());
    EXPECT_TRUE(dst.fieldByName("VALOR").isNull());
}

// ✓ and Ω have no windows-1252 byte, yet the memo must still round-trip through a saved packet.
TEST(DataPacket, MemoOutsideTheCodePageIsKept)
{
    ClientDataSet ds;
    ds.addField("OBS", FieldKind::Memo);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("OBS").setAsString(QString::fromUtf8("ação ✓ Ω"));
    ds.post();
    ClientDataSet back;
    back.loadFromBytes(ds.saveToBytes());
    EXPECT_EQ(back.fieldByName("OBS").asString(), QString::fromUtf8("ação ✓ Ω"));
}

// The row removed before saving is not in the file, because unsaved changes are written as plain
// data. The loaded dataset therefore has two rows, no change log, and the row with ORDEM 2 first.
TEST(DataPacket, FileRoundTripAndUnsavedChangesAreSavedAsData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VUKQX_QUADRO7_2016.XML");
    ClientDataSet ds;
    ds.addField("ORDEM", FieldKind::Integer, 0, true);
    ds.addField("CATEC", FieldKind::String, 12);
    ds.createDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.append();
        ds.fieldByName("ORDEM").setValue(i);
        ds.fieldByName("CATEC").setValue(QStringLiteral("3.1.90.%1").arg(i));
        ds.post();
    }
    ds.first();
    ds.remove();
    ds.saveToFile(path);
    ClientDataSet back;
    back.loadFromFile(path);
    EXPECT_EQ(back.recordCount(), 2);
    EXPECT_EQ(back.changeCount(), 0);
    EXPECT_EQ(back.fieldByName("CATEC").asString(), "3.1.90.2");
    // A missing file raises DatabaseError whose message begins with the Portuguese open-failure
    // text.
    try {
        back.loadFromFile(dir.filePath("NAO_EXISTE.XML"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível abrir o arquivo"))) << e.message().toStdString();
    }
}

// A packet file that cannot be read is told in Portuguese, naming it and why:
// missing, a folder or a symbolic link to nothing in its place, a path that
// cannot be followed (a folder this user may not enter, a file where a folder
// should be, links in a cycle), not readable by this user, a read the disk
// refused, too many files open in the program or in the system.
TEST(DataPacket, AFileThatCannotBeReadIsToldInPortugueseWithItsReason)
{
    // Builds one path for each reason before any case runs, inside a temporary folder that the
    // last line must leave removable.
    QTemporaryDir dir;
    const auto writePacket = [](const QString& path) {
        ClientDataSet ds;
        ds.addField("ORDEM", FieldKind::Integer);
        ds.createDataSet();
        ds.saveToFile(path);
    };
    const QString unreadable = dir.filePath("RREO_ANEXO05.XML");
    writePacket(unreadable);
    // Leaves the owner with write permission only, so the file exists but cannot be read.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFile::WriteOwner));
    const QString folder = dir.filePath("PASTA.XML");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder that may be read but not entered.
    const QString closed = dir.filePath("FECHADA");
    ASSERT_TRUE(QDir().mkpath(closed));
    writePacket(closed + "/RREO_ANEXO06.XML");
    // Without execute permission the folder's names can be listed but the file inside cannot be
    // reached.
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner));
    const QString aFile = dir.filePath("DADOS.ZIP");
    writePacket(aFile);
    const QString nowhere = dir.filePath("COMPARTILHADA/RREO_ANEXO08.XML");
    const QString dangling = dir.filePath("RREO_ANEXO08.XML");
    // QFile::link takes the target first: RREO_ANEXO08.XML points into COMPARTILHADA, which is
    // never created.
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    // CICLO_A and CICLO_B point at each other, so resolving either one never ends at a file.
    ASSERT_TRUE(QFile::link(dir.filePath("CICLO_B.XML"), dir.filePath("CICLO_A.XML")));
    ASSERT_TRUE(QFile::link(dir.filePath("CICLO_A.XML"), dir.filePath("CICLO_B.XML")));
    const QString healthy = dir.filePath("RGF_ANEXO02.XML");
    writePacket(healthy);

    using Work = std::function<QString()>;
    // here runs the load directly, and openRefusedWith runs it with opens refused with the given
    // errno. An empty optional means the refusal could not be arranged, and that case is then
    // reported and skipped.
    const auto here = [](const Work& work) { return std::optional<QString>(work()); };
    const auto openRefusedWith = [](int errorNumber) {
        return [errorNumber](const Work& work) {
            return test::inRefusingSystem(test::Refused::Opens, errorNumber, work);
        };
    };
    const struct {
        const char* name;
        QString path;
        QString reason;
        std::function<std::optional<QString>(const Work&)> in;
    } cases[] = {
        {"missing", dir.filePath("NAO_EXISTE.XML"), QStringLiteral("o arquivo não existe"), here},
        {"a folder in its place", folder, QStringLiteral("é uma pasta, não um arquivo"), here},
        {"a symbolic link to nothing in its place", dangling,
         QStringLiteral("é um link simbólico para \"%1\", que não foi encontrado").arg(nowhere), here},
        {"symbolic links in a cycle", dir.filePath("CICLO_A.XML"),
         QStringLiteral("o caminho passa por links simbólicos em ciclo"), here},
        {"a folder of its path this user may not enter", closed + "/RREO_ANEXO06.XML",
         QStringLiteral("não há permissão para abrir a pasta do arquivo"), here},
        {"a file where a folder of its path should be", aFile + "/2016/RREO_ANEXO05.XML",
         QStringLiteral("\"%1\" é um arquivo, não uma pasta").arg(aFile), here},
        {"not readable by this user", unreadable, QStringLiteral("não há permissão para ler o arquivo"), here},
        // Reading the program's own memory where nothing is mapped: the
        // system refuses the read with EIO, as a disk with a bad block does.
        {"a read the disk refuses", QStringLiteral("/proc/self/mem"), QStringLiteral("erro de leitura do disco"),
         here},
        {"the program's own limit of open files reached", healthy,
         QStringLiteral("arquivos abertos demais neste programa"), test::withNoFileToSpare},
        {"too many files open in the system", healthy, QStringLiteral("arquivos abertos demais no sistema"),
         openRefusedWith(ENFILE)},
    };
    // The permission cases depend on file modes being enforced, so the test is skipped when
    // modes.active() is false.
    test::HonouringFileModes modes;
    if (!modes.active())
        GTEST_SKIP() << "file modes cannot be made to apply here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> told = c.in([&c] {
            ClientDataSet back;
            try {
                back.loadFromFile(c.path);
                return QStringLiteral("(loaded)");
            } catch (const DatabaseError& e) {
                // A load that raises but leaves the dataset open is marked "(left active)", so it
                // cannot match the expected text.
                return back.isActive() ? QStringLiteral("(left active) ") + e.message() : e.message();
            }
        });
        if (!told) {
            ADD_FAILURE() << "the refusal cannot be set up here (seccomp, a limit of open files)";
            continue;
        }
        // Each reason follows the file's quoted path after a colon, as in: Não foi possível abrir
        // o arquivo "…/PASTA.XML": é uma pasta, não um arquivo.
        EXPECT_EQ(*told, QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                             .arg(c.path, c.reason));
    }
    // Gives the folder back its execute permission so that QTemporaryDir can delete what is inside
    // it.
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A packet of exactly `size` bytes (some hundreds at least): rows of a number,
// the last with a text that fills it up; `rows` is how many it holds.
QByteArray packetOfSize(qint64 size, int* rows)
{
    // Two fields: N, an integer, and T, a text of WIDTH 250 that only the last row fills.
    const QByteArray head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                            "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"250\"/></FIELDS><PARAMS/></METADATA>"
                            "<ROWDATA>";
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    const QByteArray lastOpen = "<ROW N=\"0\" T=\"", lastClose = "\"/>";
    QByteArray body;
    *rows = 0;
    // Adds numbered rows while more than 250 bytes would remain, so the last row gets at most 250
    // bytes. Less the 17 bytes of lastOpen and lastClose, its text is at most 233 characters,
    // within T's width. size must leave room for head, tail and those 17 bytes, or the filler
    // length would be negative.
    while (head.size() + body.size() + tail.size() + 250 < size)
        body += "<ROW N=\"" + QByteArray::number(++*rows) + "\"/>";
    // The filler brings the total to exactly size bytes.
    body += lastOpen + QByteArray(size - head.size() - body.size() - tail.size() - lastOpen.size() - lastClose.size(), 'x')
          + lastClose;
    // Counts the filler row too, so *rows is the record count that a full load must give.
    ++*rows;
    return head + body + tail;
}

// A packet file whose reads the disk cuts short (a bad block further in, a
// share that drops, the file cut while it is read), in its first piece or a
// later one, is told as a file that could not be read, naming it, and the
// dataset stays closed; a packet read to its last byte loads, whatever a read
// past its end would do.
TEST(DataPacket, AFileTheDiskCutsShortIsToldAsAFileThatCannotBeRead)
{
    using test::CutEnd;
    // Each case writes a packet of size bytes whose reads stop at byte at, either with a read
    // error or as if the file ended there. When at equals size the whole packet was read, and it
    // must load whatever a later read would do. A shorter read is refused with the read error or
    // with a count of the bytes read, written with '.' between thousands, as in "4.999 de 5.000".
    const QString readError = QStringLiteral("erro de leitura do disco");
    const auto lidos = [](const char* read, const char* size) {
        return QStringLiteral("a leitura terminou antes do fim do arquivo (%1 de %2 bytes lidos)")
            .arg(QString::fromLatin1(read), QString::fromLatin1(size));
    };
    const struct {
        const char* name;
        qint64 size;
        qint64 at;
        CutEnd end;
        QString reason; // empty: loads
    } cases[] = {
        {"EIO_100.XML", 5000, 100, CutEnd::ReadError, readError},
        {"EIO_4999.XML", 5000, 4999, CutEnd::ReadError, readError},
        {"FIM_100.XML", 5000, 100, CutEnd::FileEnd, lidos("100", "5.000")},
        {"FIM_4999.XML", 5000, 4999, CutEnd::FileEnd, lidos("4.999", "5.000")},
        {"EIO_5000.XML", 5000, 5000, CutEnd::ReadError, {}},
        {"FIM_5000.XML", 5000, 5000, CutEnd::FileEnd, {}},
        {"GRANDE_EIO.XML", 3000000, 2000000, CutEnd::ReadError, readError},
        {"GRANDE_FIM.XML", 3000000, 2000000, CutEnd::FileEnd, lidos("2.000.000", "3.000.000")},
        {"GRANDE_TODO.XML", 3000000, 3000000, CutEnd::ReadError, {}},
    };
    if (test::handedToChildWithCutReads(cases))
        return;
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        int rows = 0;
        const QByteArray packet = packetOfSize(c.size, &rows);
        // packetOfSize must hit the exact size, or the cut offsets would not fall where each
        // case's name places them.
        ASSERT_EQ(packet.size(), c.size);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(packet), packet.size());
        }
        ClientDataSet back;
        if (c.reason.isEmpty()) {
            EXPECT_NO_THROW(back.loadFromFile(path));
            // A closed dataset counts as -1, which never equals rows, so a load that left the
            // dataset closed fails here.
            EXPECT_EQ(back.isActive() ? back.recordCount() : -1, rows);
            continue;
        }
        try {
            back.loadFromFile(path);
            ADD_FAILURE() << "a packet the disk cut short was loaded";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(path, c.reason));
        }
        // A refused load must leave the dataset closed.
        EXPECT_FALSE(back.isActive());
    }
}

// Packets as the other modules write them: single-byte text, with or without a declaration.
TEST(DataPacket, LoadsSingleByteEncodings)
{
    // The field names are lower case and are looked up below in other cases. The text holds '–',
    // 'º' and '€', which windows-1252 has. Each case is built from this same body, either as
    // windows-1252 bytes or as UTF-8.
    const QString body = QString::fromUtf8(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"codigo\" fieldtype=\"string\" WIDTH=\"250\"/>"
        "<FIELD attrname=\"descricao\" fieldtype=\"string\" WIDTH=\"250\"/>"
        "<FIELD attrname=\"ACUMULADO\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"LINHA\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW codigo=\"1.1.1\" descricao=\"Receita de ação – 1º € são\" ACUMULADO=\"1500.25\" LINHA=\"10\"/>"
        "<ROW codigo=\"1.1.2\" LINHA=\"2\"/>"
        "</ROWDATA></DATAPACKET>");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Two cases hold windows-1252 bytes with no declaration or with a declaration that names no
    // encoding, and one declares ISO-8859-1 over windows-1252 bytes. Each must still read '–' and
    // '€' back, so all three are decoded as windows-1252.
    const Case cases[] = {
        {"windows-1252 without declaration", cp1252(body)},
        {"declaration without encoding", "<?xml version=\"1.0\" standalone=\"yes\"?>  " + cp1252(body)},
        {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + cp1252(body)},
        {"UTF-8 without declaration", body.toUtf8()},
        {"UTF-8 with BOM and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        ds.loadFromBytes(c.bytes);
        ASSERT_EQ(ds.recordCount(), 2);
        ds.setIndexFieldNames("LINHA");
        // LINHA is i4, so the key text "10" is converted to the integer 10.
        ASSERT_TRUE(ds.findKey({"10"}));
        EXPECT_EQ(ds.fieldByName("DESCRICAO").asString(), QString::fromUtf8("Receita de ação – 1º € são"));
        EXPECT_EQ(ds.fieldByName("acumulado").asDecimal(), Decimal::parse("1500.25"));
        ASSERT_TRUE(ds.locate("CODIGO", QVariant("1.1.2")));
        // The second row has no descricao attribute, so its field is NULL.
        EXPECT_TRUE(ds.fieldByName("DESCRICAO").isNull());
    }
}

// A packet larger than the pieces it is read in: a single-byte character far
// into an undeclared packet still makes it windows-1252 from its start, the
// same from bytes and from a file, and a packet cut short still raises.
TEST(DataPacket, LargePacketsAreReadInPiecesWithTheSameResult)
{
    // Rows 1 and 60000 hold 'ação nº' and every other row holds 'conta' with i mod 7, so many rows
    // share a text.
    QString body = QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                  "<FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                                  "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"40\"/>"
                                  "</FIELDS><PARAMS/></METADATA><ROWDATA>");
    const int rows = 60000;
    for (int i = 1; i <= rows; ++i) {
        const QString text = i == 1 || i == rows ? QStringLiteral("ação nº %1").arg(i) : QStringLiteral("conta %1").arg(i % 7);
        body += QStringLiteral("<ROW N=\"%1\" T=\"%2\"/>").arg(i).arg(text);
    }
    body += QStringLiteral("</ROWDATA></DATAPACKET>");
    const QByteArray packet = cp1252(body);
    // The packet must pass 1 MiB.
    ASSERT_GT(packet.size(), 1 << 20);  // more than one piece

    QTemporaryDir dir;
    const QString path = dir.filePath("GRANDE.XML");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(packet);
    }
    ClientDataSet fromBytes;
    fromBytes.loadFromBytes(packet);
    ClientDataSet fromFile;
    fromFile.loadFromFile(path);
    // The packet loaded from bytes and the one loaded from a file must agree, and after loading
    // the first row is current.
    for (ClientDataSet* ds : {&fromBytes, &fromFile}) {
        ASSERT_EQ(ds->recordCount(), rows);
        EXPECT_EQ(ds->fieldByName("T").asString(), QString::fromUtf8("ação nº 1"));
        ds->last();
        EXPECT_EQ(ds->fieldByName("N").asInteger(), rows);
        EXPECT_EQ(ds->fieldByName("T").asString(), QString::fromUtf8("ação nº %1").arg(rows));
        // Rows holding the same text are still rows of their own.
        ds->setRecNo(8);
        ASSERT_EQ(ds->fieldByName("T").asString(), QStringLiteral("conta 1"));
        ds->edit();
        ds->fieldByName("T").setAsString("mudada");
        ds->post();
        ds->setRecNo(15);
        EXPECT_EQ(ds->fieldByName("T").asString(), QStringLiteral("conta 1"));
    }

    ClientDataSet cut;
    // Dropping the last 100 bytes cuts off the closing tags, so the load must raise and leave the
    // dataset closed.
    EXPECT_THROW(cut.loadFromBytes(packet.left(packet.size() - 100)), DatabaseError);
    EXPECT_FALSE(cut.isActive());
}

// Fields declared before loading take their columns from the packet by name, without regard to
// case. The packet's NOME and EXTRA are ignored, so two fields remain. ACUMULADO, saved as r8,
// takes the declared scale of 4 and gives 1234.5600. A declared field that the packet lacks makes
// the load raise and leaves the dataset closed.
TEST(DataPacket, DeclaredFieldsTakeTheirValuesByName)
{
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"SEQ\" fieldtype=\"i4\"/><FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"80\"/>"
        "<FIELD attrname=\"ACUMULADO\" fieldtype=\"r8\" SUBTYPE=\"Money\"/><FIELD attrname=\"EXTRA\" fieldtype=\"i2\"/>"
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" LCID=\"1046\"/></METADATA><ROWDATA>"
        "<ROW SEQ=\"1\" NOME=\"a\" ACUMULADO=\"1234.56\" EXTRA=\"5\"/></ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    ds.addField("seq", FieldKind::Integer);
    ds.addDecimalField("Acumulado", 18, 4);
    ds.loadFromBytes(packet);
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.fieldByName("ACUMULADO").asDecimal().toString(), "1234.5600");

    ClientDataSet missing;
    missing.addField("NAO_HA", FieldKind::Integer);
    EXPECT_THROW(missing.loadFromBytes(packet), DatabaseError);
    EXPECT_FALSE(missing.isActive());
}

// The rows carry RowState attributes and PARAMS carries CHANGE_LOG, and loading must rebuild the
// log from them. The test expects three visible rows and three changes: ID 2 shows the value of
// the row after it, ID 3 counts as added and ID 4 as deleted. cancelUpdates then restores ID 2's
// first value and the deleted row, and drops the added one.
TEST(DataPacket, RowStateRebuildsTheChangeLog)
{
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"2 1 8 3 0 4 4 0 2\"/></METADATA><ROWDATA>"
        "<ROW ID=\"1\" NOME=\"mantido\"/>"
        "<ROW RowState=\"1\" ID=\"2\" NOME=\"antes\"/><ROW RowState=\"8\" NOME=\"depois\"/>"
        "<ROW RowState=\"4\" ID=\"3\" NOME=\"novo\"/>"
        "<ROW RowState=\"2\" ID=\"4\" NOME=\"apagado\"/>"
        "</ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    ds.loadFromBytes(packet);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.changeCount(), 3);
    ASSERT_TRUE(ds.locate("ID", 2));
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "depois");
    ds.cancelUpdates();
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.fieldByName("NOME").asString();
    EXPECT_EQ(names, (QStringList{"mantido", "antes", "apagado"}));
}

// The reader takes the packet's markup as any XML reader would: references,
// quotes, comments and blanks in values; what is not well formed is refused.
TEST(DataPacket, MarkupIsReadAsXmlReadsIt)
{
    // Builds a packet around one row's markup, with optional markup placed between the declaration
    // and the root.
    const auto packet = [](const QByteArray& row, const QByteArray& around = "") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + around
               + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                 "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"60\"/>"
                 "<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
                 "</FIELDS><PARAMS/></METADATA><ROWDATA>"
               + row + "</ROWDATA></DATAPACKET>";
    };
    // A character reference keeps a line break or tab, while one written literally inside a value
    // becomes a blank, with a CR LF pair counting as one: "um\r\ndois" reads as "um dois".
    // Comments, processing instructions and CDATA are skipped, so the ROW inside the CDATA is not
    // a row. Among what is refused are a document type, an unknown entity and a reference to
    // character zero.
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;  // the value of T, or empty when the packet is refused
    } cases[] = {
        {"references", packet("<ROW T=\"a&lt;b&gt;c&amp;d&quot;e&apos;f&#233;&#xE9;&#8364;\" V=\"1.00\"/>"),
         QString::fromUtf8("a<b>c&d\"e'féé€")},
        {"single quotes", packet("<ROW T='x \"y\"' V='2.5'/>"), QString::fromUtf8("x \"y\"")},
        {"line breaks as references are kept", packet("<ROW T=\"um&#13;&#10;dois&#9;três\"/>"),
         QString::fromUtf8("um\r\ndois\ttrês")},
        {"written line breaks and tabs are blanks", packet("<ROW T=\"um\r\ndois\rtrês\nquatro\tcinco\"/>"),
         QString::fromUtf8("um dois três quatro cinco")},
        {"blanks around the equals sign", packet("<ROW T = \"x\"\r\n V=\"1\" />"), QStringLiteral("x")},
        {"comments, instructions and CDATA", packet("<!-- c --><ROW T=\"x\"/><![CDATA[<ROW T=\"y\"/>]]><?pi x?>",
                                                    "<!-- antes -->\r\n"),
         QStringLiteral("x")},
        {"an unknown entity", packet("<ROW T=\"a&nbsp;b\"/>"), {}},
        {"a reference without its end", packet("<ROW T=\"a&amp b\"/>"), {}},
        {"a reference to character zero", packet("<ROW T=\"a&#0;\"/>"), {}},
        {"'<' inside a value", packet("<ROW T=\"a<b\"/>"), {}},
        {"a value without quotes", packet("<ROW T=x/>"), {}},
        {"an attribute twice", packet("<ROW T=\"a\" T=\"b\"/>"), {}},
        {"a control character", packet("<ROW T=\"a\x01b\"/>"), {}},
        {"an end tag of another element", packet("<ROW T=\"a\"></ROWS>"), {}},
        {"content after the root", packet("<ROW T=\"a\"/>") + "<DATAPACKET/>", {}},
        {"text after the root", packet("<ROW T=\"a\"/>") + "x", {}},
        {"a document type", packet("<ROW T=\"a\"/>", "<!DOCTYPE d [<!ENTITY e \"x\">]>"), {}},
        {"an unclosed element", packet("<ROW T=\"a\">"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        // Refused cases are told apart by isNull, and {} builds a null QString; a case expecting
        // an empty but non-null text would still be loaded and compared.
        if (c.text.isNull()) {
            EXPECT_THROW(ds.loadFromBytes(c.bytes), DatabaseError);
            EXPECT_FALSE(ds.isActive());
            continue;
        }
        ASSERT_NO_THROW(ds.loadFromBytes(c.bytes));
        ASSERT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.fieldByName("T").asString(), c.text);
    }
}

// Amounts, integers and dates in their common form and in the other forms the
// reader takes ("+5", "1234,5", ".5", blanks around) give the same values.
TEST(DataPacket, ValuesInEveryFormGiveTheSameValue)
{
    // The head has no declaration and no Version attribute, and it still loads.
    const QByteArray head = "<DATAPACKET><METADATA><FIELDS>"
                            "<FIELD attrname=\"I\" fieldtype=\"i4\"/><FIELD attrname=\"G\" fieldtype=\"i8\"/>"
                            "<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
                            "<FIELD attrname=\"D\" fieldtype=\"date\"/></FIELDS></METADATA><ROWDATA>";
    // Each row gives the same kinds of values in other forms: blanks and a plus sign around an
    // integer, "-0" read as 0, a comma or a leading point in an amount, and dates as yyyymmdd,
    // dd/mm/yyyy or yyyy-mm-dd. Amounts are rounded to the field's two decimals, so "0.005" gives
    // "0.01".
    const struct {
        QByteArray row;
        int i;
        qint64 g;
        const char* v;
        QDate d;
    } cases[] = {
        {"I=\"-7\" G=\"9007199254740993\" V=\"-1234.5\" D=\"20160229\"", -7, Q_INT64_C(9007199254740993), "-1234.50",
         QDate(2016, 2, 29)},
        {"I=\" +7 \" G=\"-0\" V=\" 1234,5 \" D=\"29/02/2016\"", 7, 0, "1234.50", QDate(2016, 2, 29)},
        {"I=\"0\" G=\"1\" V=\".5\" D=\"2016-02-29\"", 0, 1, "0.50", QDate(2016, 2, 29)},
        {"I=\"12\" G=\"2\" V=\"0.005\" D=\"20161231\"", 12, 2, "0.01", QDate(2016, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        ClientDataSet ds;
        ASSERT_NO_THROW(ds.loadFromBytes(head + "<ROW " + c.row + "/></ROWDATA></DATAPACKET>"));
        EXPECT_EQ(ds.fieldByName("I").asInteger(), c.i);
        EXPECT_EQ(ds.fieldByName("G").asLargeInt(), c.g);
        EXPECT_EQ(ds.fieldByName("V").asDecimal().toString(), c.v);
        EXPECT_EQ(ds.fieldByName("D").asDate(), c.d);
    }
    ClientDataSet bad;
    // 20160230 is not a real date, so the load raises.
    EXPECT_THROW(bad.loadFromBytes(head + "<ROW D=\"20160230\"/></ROWDATA></DATAPACKET>"), DatabaseError);
}

TEST(DataPacket, BrokenPacketsRaiseAndLeaveTheDataSetClosed)
{
    // An empty input, a packet cut after FIELDS, a root other than DATAPACKET, and an i4 value
    // that is not a number.
    const QByteArray bad[] = {
        "",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>",
        "<OUTRO/>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW N=\"dez\"/></ROWDATA></DATAPACKET>",
    };
    for (const QByteArray& b : bad) {
        ClientDataSet ds;
        EXPECT_THROW(ds.loadFromBytes(b), DatabaseError) << b.toStdString();
        EXPECT_FALSE(ds.isActive());
    }
}

} // namespace

// Packets the reader must refuse: each raises the datapacket error (never an
// internal one) naming the file, and nothing passes for a field.
TEST(DataPacket, FaultyPacketsAreRefusedNamingTheFile)
{
    // Builds a complete packet around the given FIELD markup and row markup.
    const auto packet = [](const char* fields, const char* row = "") {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                          "<METADATA><FIELDS>")
               + fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + row + "</ROWDATA></DATAPACKET>";
    };
    // DECIMALS of 19, -1 or a non-number, a fixed field with no WIDTH or a zero WIDTH, a FIELD
    // with no attrname or an empty one, bytes that are not a packet, and a packet cut at 120 bytes
    // must all give the same datapacket error.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"DECIMALS above 18", packet("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"19\" WIDTH=\"30\"/>",
                                     "<ROW V=\"1.5\"/>")},
        {"DECIMALS below 0", packet("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"-1\" WIDTH=\"10\"/>")},
        {"DECIMALS not a number", packet("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"x\" WIDTH=\"10\"/>")},
        {"fixed without WIDTH", packet("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\"/>")},
        {"WIDTH zero", packet("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"0\"/>")},
        {"FIELD without attrname", packet("<FIELD fieldtype=\"i4\"/>", "<ROW/>")},
        {"FIELD with an empty attrname", packet("<FIELD attrname=\"\" fieldtype=\"i4\"/>")},
        {"no datapacket at all", QByteArray("not a datapacket")},
        {"a cut packet", packet("<FIELD attrname=\"A\" fieldtype=\"i4\"/>").left(120)},
    };
    QTemporaryDir tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the same path and truncates it, so no bytes from the previous case
        // remain.
        const QString path = tmp.filePath(QStringLiteral("RREO_ANEXO05.XML"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        ClientDataSet ds;
        try {
            ds.loadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Datapacket XML inválido"))) << e.message().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not the datapacket error: " << e.what();
        }
        EXPECT_FALSE(ds.isActive());
    }
}

// Made-up attribute names of fields that have no XML name never collide with a
// real field's name: what is saved loads again, field for field.
TEST(DataPacket, EverySavedPacketLoadsAgain)
{
    // "Valor (R$)" and "2 linhas" cannot be XML names, while F2 and f2_2 are real names that a
    // made-up one could collide with. Loading must still give five distinct fields.
    ClientDataSet src;
    src.addField("A", FieldKind::Integer);
    src.addField("Valor (R$)", FieldKind::String, 10); // the 2nd field: made-up name F2
    src.addField("F2", FieldKind::String, 10);
    src.addField("f2_2", FieldKind::String, 10);
    src.addField("2 linhas", FieldKind::String, 10);
    src.createDataSet();
    src.append();
    src.fieldByName("A").setValue(1);
    src.fieldByName("Valor (R$)").setAsString("made-up");
    src.fieldByName("F2").setAsString("real");
    src.fieldByName("f2_2").setAsString("real too");
    src.fieldByName("2 linhas").setAsString("fifth");
    src.post();

    ClientDataSet dst;
    // The saved bytes are printed on failure so that the made-up names can be seen.
    ASSERT_NO_THROW(dst.loadFromBytes(src.saveToBytes())) << src.saveToBytes().toStdString();
    ASSERT_EQ(dst.fieldCount(), 5);
    // Each value must come back under its own name.
    for (const char* name : {"A", "Valor (R$)", "F2", "f2_2", "2 linhas"})
        EXPECT_EQ(dst.fieldByName(name).asString(), src.fieldByName(name).asString()) << name;
}

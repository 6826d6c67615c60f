// The configuration file: read failures are errors for readers and writers, values
// cannot add lines, a byte-order mark is skipped, UTF-16 is refused (with or
// without its mark), a line of a UTF-8 file that is no UTF-8 is read in its own
// encoding, and the file is read once per state on disk. Writes keep what it
// holds: its encoding (one for the whole file) and
// byte-order mark, every line they do not touch byte for byte, and nothing at
// all when a value or a name cannot be written; the in-place rewrite never
// leaves the file cut; a pipe in the file's place is refused, not waited on.
#include "support/CutReads.h"
#include "support/SmallDisk.h"

#include "platform/files/WholeFile.h"
#include "platform/ini/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace qolt;

namespace {

const QByteArray kSettings = "[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=/srv/qolt/\r\nServidor=\r\n";

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void setModifiedAnHourAgo(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString u(const char* s) { return QString::fromUtf8(s); }

// The message of the IniFileError that `write` raises; "<no error>" when none.
template<class F>
QString errorOf(F write)
{
    try {
        write();
    } catch (const IniFileError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(IniFile, AFileThatCannotBeReadIsAnErrorAndIsNeverRewritten)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    writeRaw(path, kSettings);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0); // write-only
    {
        test::HonouringFileModes modes;
        if (!modes.active())
            GTEST_SKIP() << "file modes cannot be made to apply here";
        IniFile ini(path);
        EXPECT_THROW(ini.readString("QOLT", "Ano"), IniFileError);
        EXPECT_THROW(ini.sections(), IniFileError);
        EXPECT_THROW(ini.writeString("KARU2016 X", "Caminho", "/srv/karu.db"), IniFileError);
        EXPECT_THROW(ini.deleteKey("QOLT", "Ano"), IniFileError);
        try {
            ini.readString("QOLT", "Ano");
        } catch (const IniFileError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(readAll(path), kSettings);

    // A folder in the file's place is no empty file either.
    const QString folder = tmp.path() + "/PASTA.INI";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(IniFile(folder).readString("QOLT", "Ano"), IniFileError);

    // A missing file still reads as empty and is created by a write.
    IniFile fresh(tmp.path() + "/NOVO.INI");
    EXPECT_EQ(fresh.readString("QOLT", "Ano", "x"), "x");
    fresh.writeString("QOLT", "Ano", "2016");
    EXPECT_EQ(IniFile(tmp.path() + "/NOVO.INI").readString("QOLT", "Ano"), "2016");
}

// A file whose reads the disk cuts short (a bad block further in, a share
// that drops, the file cut while it is read) is told naming it, to a reader
// and a writer alike, and is never rewritten: a write starts from the lines
// read, and would drop those the cut read never gave. A file read to its
// last byte is read and written as ever, whatever a read past its end would
// do; so is one whose reads stop short once and then go on, each byte in its
// place.
TEST(IniFile, AFileTheDiskCutsShortIsToldAndNeverRewritten)
{
    using test::CutEnd;
    const QByteArray settings = kSettings + "\r\n[KARU2016 12345]\r\nCaminho=/srv/karu.db\r\n";
    const qint64 size = settings.size();
    const auto lidos = [size](qint64 read) {
        return u("a leitura terminou antes do fim do arquivo (%1 de %2 bytes lidos)").arg(read).arg(size);
    };
    const struct {
        const char* name;
        qint64 at;
        CutEnd end;
        QString reason; // empty: read whole
    } cases[] = {
        {"EIO_20.INI", 20, CutEnd::ReadError, u("erro de leitura do disco")},
        {"EIO_ULTIMO.INI", size - 1, CutEnd::ReadError, u("erro de leitura do disco")},
        {"FIM_20.INI", 20, CutEnd::FileEnd, lidos(20)},
        {"FIM_ULTIMO.INI", size - 1, CutEnd::FileEnd, lidos(size - 1)},
        {"EIO_DEPOIS.INI", size, CutEnd::ReadError, {}},
        {"FIM_DEPOIS.INI", size, CutEnd::FileEnd, {}},
        {"PAUSA_20.INI", 20, CutEnd::Pause, {}},
    };
    ASSERT_LT(size, 1000); // the counts above need no thousands mark
    if (test::handedToChildWithCutReads(cases))
        return;
    QTemporaryDir tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.filePath(QString::fromLatin1(c.name));
        writeRaw(path, settings);
        QByteArray after = settings;
        if (!c.reason.isEmpty()) {
            const QString told = u("Não foi possível ler o arquivo de configuração \"%1\": %2").arg(path, c.reason);
            EXPECT_EQ(errorOf([&] { IniFile(path).readString("KARU2016 12345", "Caminho"); }), told);
            EXPECT_EQ(errorOf([&] { IniFile(path).writeString("QOLT", "Ano", "2017"); }), told);
            EXPECT_EQ(errorOf([&] { IniFile(path).deleteKey("QOLT", "Servidor"); }), told);
        } else {
            EXPECT_EQ(IniFile(path).readString("KARU2016 12345", "Caminho"), u("/srv/karu.db"));
            EXPECT_EQ(errorOf([&] { IniFile(path).writeString("QOLT", "Ano", "2017"); }), u("<no error>"));
            after.replace("Ano=2016", "Ano=2017");
        }
        // Read under another name, which no cut names.
        ASSERT_TRUE(QFile::rename(path, path + ".lido"));
        EXPECT_EQ(readAll(path + ".lido"), after);
    }
}

// A file whose folder this user may not enter is told in Portuguese, naming
// the file, when it is read and when a key is saved.
TEST(IniFile, AFileInAFolderThatCannotBeEnteredIsToldInPortuguese)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/QOLT_8";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/QOLT.INI";
    writeRaw(path, kSettings);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0600), 0); // readable, not enterable
    {
        test::HonouringFileModes modes;
        if (!modes.active())
            GTEST_SKIP() << "file modes cannot be made to apply here";
        const QString told = u("Não foi possível ler o arquivo de configuração \"") + path
            + u("\": não há permissão para abrir a pasta do arquivo");
        EXPECT_EQ(errorOf([&] { IniFile(path).readString("QOLT", "Ano"); }), told);
        EXPECT_EQ(errorOf([&] { IniFile(path).writeString("QOLT", "Ano", "2017"); }), told);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(readAll(path), kSettings);
}

TEST(IniFile, ALineBreakCannotAddLinesOrSections)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    writeRaw(path, kSettings);
    IniFile ini(path);
    const QString attempts[][3] = {
        {"KARU2016 X", "Caminho", "/srv/karu.db\r\n[QOLT]\r\nAno=1999"},
        {"KARU2016 X", "Caminho", "a\nServidor=evil"},
        {"KARU2016 X", "Caminho", "a\rb"},
        {"KARU2016 X", "Cami\nnho", "a"},
        {"KARU\r\n[QOLT]", "Caminho", "a"},
    };
    for (const auto& a : attempts) {
        EXPECT_THROW(ini.writeString(a[0], a[1], a[2]), IniFileError) << a[2].toStdString();
        EXPECT_EQ(readAll(path), kSettings);
    }
    EXPECT_EQ(ini.readString("QOLT", "Ano"), "2016");
    EXPECT_EQ(ini.sections(), QStringList{"QOLT"});
}

TEST(IniFile, EncodingsOfTheFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";

    // A UTF-8 byte-order mark: the first section is seen, the text read as UTF-8.
    writeRaw(path, "\xEF\xBB\xBF[QOLT]\r\nAno=2016\r\nNome=S\xC3\xA3o Tom\xC3\xA9\r\n");
    EXPECT_EQ(IniFile(path).readString("QOLT", "Ano"), "2016");
    EXPECT_EQ(IniFile(path).readString("QOLT", "Nome"), QString::fromUtf8("São Tomé"));
    EXPECT_EQ(IniFile(path).sections(), QStringList{"QOLT"});

    // UTF-16 (either byte order) is refused with a message naming the file.
    for (const QByteArray& bom : {QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        QByteArray bytes = bom;
        const QString text = "[QOLT]\r\nAno=2016\r\n";
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes += bom.startsWith('\xFF') ? QByteArray{} + lo + hi : QByteArray{} + hi + lo;
        }
        writeRaw(path, bytes);
        try {
            IniFile(path).readString("QOLT", "Ano");
            ADD_FAILURE() << "a UTF-16 file was read";
        } catch (const IniFileError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_TRUE(e.message().contains("UTF-16")) << e.what();
        }
        EXPECT_THROW(IniFile(path).writeString("QOLT", "Ano", "2017"), IniFileError);
        EXPECT_EQ(readAll(path), bytes);
    }
}

// UTF-16 without a byte-order mark (either byte order, an accent among the
// letters) is refused as one with the mark is, and left as it is; a NUL inside
// a value of an 8-bit file, or a file of NULs alone, is no UTF-16.
TEST(IniFile, Utf16WithoutAByteOrderMarkIsRefusedAndLeftUntouched)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const QString text = u("[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=/dados/São Tomé/\r\n");
    for (const bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        QByteArray bytes;
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes += littleEndian ? QByteArray{} + lo + hi : QByteArray{} + hi + lo;
        }
        writeRaw(path, bytes);
        const QString message = errorOf([&] { IniFile(path).readString("QOLT", "Caminho_Base_Dados"); });
        EXPECT_EQ(message, u("O arquivo de configuração \"") + path
                               + u("\" está gravado em UTF-16; grave-o em ANSI (Windows-1252) ou UTF-8."));
        EXPECT_NE(errorOf([&] { IniFile(path).writeString("QOLT", "Ano", "2017"); }), "<no error>");
        EXPECT_NE(errorOf([&] { IniFile(path).writeString("KARU2016 1", "Caminho", "/k.db"); }), "<no error>");
        EXPECT_EQ(readAll(path), bytes);
    }

    writeRaw(path, QByteArray("[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=/dados/") + '\0' + "/\r\n");
    EXPECT_EQ(IniFile(path).readString("QOLT", "Caminho_Base_Dados"), QString::fromUtf16(u"/dados/\0/", 9));
    writeRaw(path, QByteArray(64, '\0'));
    EXPECT_EQ(errorOf([&] { IniFile(path).readString("QOLT", "Ano"); }), "<no error>");
}

// Without a byte-order mark the bytes decide: valid UTF-8 holding a character
// beyond ASCII (a Linux editor's file) is UTF-8; anything else is CP1252.
TEST(IniFile, AFileWithoutAByteOrderMarkIsUtf8WhenItsBytesAreUtf8)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const struct {
        const char* name;
        QByteArray path; // the bytes of the value of Caminho_Base_Dados
        const char* read;
    } cases[] = {
        {"UTF-8, two-byte characters", "/dados/S\xC3\xA3o Tom\xC3\xA9/QOLT_8/", "/dados/São Tomé/QOLT_8/"},
        {"UTF-8, three-byte character", "/dados/\xE2\x82\xAC/", "/dados/€/"},
        {"UTF-8 at the very end", "/dados/Tom\xC3\xA9", "/dados/Tomé"},
        {"Windows-1252 accents", "/dados/S\xE3o Tom\xE9/QOLT_8/", "/dados/São Tomé/QOLT_8/"},
        {"Windows-1252 pair of accents", "/dados/\xC3\xC9/", "/dados/ÃÉ/"},
        {"a UTF-8 sequence cut at the end", "/dados/Tom\xC3", "/dados/TomÃ"},
        {"an overlong form of '/'", "/dados/\xC0\xAF/", "/dados/À¯/"},
        {"an encoded surrogate", "/dados/\xED\xA0\x80/", "/dados/í\xC2\xA0€/"},
        {"ASCII only", "/dados/Sao Tome/", "/dados/Sao Tome/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(path, "[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=" + c.path + "\r\n");
        EXPECT_EQ(IniFile(path).readString("QOLT", "Caminho_Base_Dados"), u(c.read));
    }

    // Written back in UTF-8, without a byte-order mark, every other byte kept;
    // a character Windows-1252 lacks is no longer refused.
    const QByteArray original = "[QOLT]\nCaminho_Base_Dados=/dados/S\xC3\xA3o Tom\xC3\xA9/QOLT_8/\nAno=2015\n";
    writeRaw(path, original);
    IniFile ini(path);
    ini.writeString("QOLT", "Ano", "2016");
    ini.writeString("QOLT", "Cidade", u("Łomża"));
    EXPECT_EQ(readAll(path), "[QOLT]\nCaminho_Base_Dados=/dados/S\xC3\xA3o Tom\xC3\xA9/QOLT_8/\nAno=2016\n"
                             "Cidade=\xC5\x81om\xC5\xBC" "a\n");
    EXPECT_EQ(IniFile(path).readString("QOLT", "Caminho_Base_Dados"), u("/dados/São Tomé/QOLT_8/"));

    // A Windows-1252 file that ends in an accented letter (no line end): the
    // last byte is no UTF-8 character cut short, whichever letter it is.
    const struct {
        const char* name;
        QByteArray last;
        const char* read;
    } lastLetters[] = {
        {"é, as a three-byte UTF-8 lead", "\xE9", "é"},
        {"Ó, as a two-byte UTF-8 lead", "\xD3", "Ó"},
        {"ô, as a four-byte UTF-8 lead", "\xF4", "ô"},
    };
    for (const auto& c : lastLetters) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = "[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=/dados/Tom" + c.last;
        writeRaw(path, bytes);
        EXPECT_EQ(IniFile(path).readString("QOLT", "Caminho_Base_Dados"), u("/dados/Tom") + u(c.read));
        IniFile(path).writeString("QOLT", "Ano", "2017");
        EXPECT_EQ(readAll(path), "[QOLT]\r\nAno=2017\r\nCaminho_Base_Dados=/dados/Tom" + c.last);
    }

    // An ASCII file stays Windows-1252: an accent is written in one byte.
    writeRaw(path, "[QOLT]\r\nAno=2016\r\n");
    IniFile(path).writeString("QOLT", "Cidade", u("São Tomé"));
    EXPECT_EQ(readAll(path), "[QOLT]\r\nAno=2016\r\nCidade=S\xE3o Tom\xE9\r\n");
}

// A UTF-8 file of which one line is no UTF-8 (a Windows-1252 byte in a
// comment or a value, a character the end of the file cuts short, with or
// without the byte-order mark): every other line is read as UTF-8, that line
// as Windows-1252 (or as UTF-8 with U+FFFD for the cut character).
TEST(IniFile, AUtf8FileWithOneLineInAnotherEncodingIsReadRight)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const QByteArray head = "[QOLT]\r\nCaminho_Base_Dados=/dados/S\xC3\xA3o Tom\xC3\xA9/QOLT_8/\r\nAno=2015\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* key; // the key of the line in the other encoding, and its value
        const char* value;
    } cases[] = {
        {"a Windows-1252 byte in a comment", head + "; revisto em mar\xE7o\r\n", nullptr, nullptr},
        {"a Windows-1252 value", head + "Cidade=S\xE3o Tom\xE9\r\n", "Cidade", "São Tomé"},
        {"a character cut at the end of the file", head + "Obs=Jo\xC3", "Obs", "Jo\xEF\xBF\xBD"},
        {"a Windows-1252 line in a file with the byte-order mark, its accent before the line end",
         "\xEF\xBB\xBF" + head + "Prefeito=Jos\xE9\r\n", "Prefeito", "José"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(path, c.bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.readString("QOLT", "Caminho_Base_Dados"), u("/dados/São Tomé/QOLT_8/"));
        EXPECT_EQ(ini.readString("QOLT", "Ano"), "2015");
        if (c.key) {
            EXPECT_EQ(ini.readString("QOLT", c.key), u(c.value));
        }
    }
}

namespace {

// Every key of every section with its value, as the file reads, but `key` of `section`.
QStringList everyValueBut(const QString& path, const QString& exceptSection, const QString& exceptKey)
{
    QStringList out;
    const IniFile ini(path);
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            if (section != exceptSection || key != exceptKey)
                out << '[' + section + "] " + key + '=' + ini.readString(section, key);
    return out;
}

} // namespace

// A save writes the line of its key and nothing else: every other line keeps
// its bytes and its line end, whatever the encodings of the file's lines. The
// line written is in the encoding it was in (a Windows-1252 line of a file
// taken as UTF-8 stays Windows-1252, as the other modules of the system read
// it); a new line is in the file's encoding. The file then reads back the
// value saved, and every other key as before.
TEST(IniFileWrite, ASaveChangesOnlyTheLineItWrites)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    // Windows-1252 lines but one a Linux editor added in UTF-8 (the file is taken as UTF-8).
    const QByteArray mixedHead = "[QOLT]\r\nAno=2015\r\nCaminho_Base_Dados=/dados/S\xE3o Tom\xE9/QOLT_8/\r\n"
                                 "; revisto em mar\xC3\xA7o\n"
                                 "Cidade=Bel\xE9m\r\n";
    const QByteArray mixedKaru = "\r\n[KARU2016 1]\r\nCaminho=/karu/Jos\xE9.db"; // no line end at the end
    const QByteArray mixed = mixedHead + mixedKaru;
    const QByteArray cp1252 = "[QOLT]\r\nAno=2015\r\nCaminho_Base_Dados=/dados/S\xE3o Tom\xE9/QOLT_8/\r\n"
                              "Cidade=Bel\xE9m\n";
    const QByteArray bomHead = "\xEF\xBB\xBF[QOLT]\r\nAno=2015\r\n";
    const QByteArray bomTail = "Caminho_Base_Dados=/dados/S\xC3\xA3o Tom\xC3\xA9/QOLT_8/\r\n";
    const QByteArray bom = bomHead + "Prefeito=Jos\xE9\r\n" + bomTail;
    const QByteArray cutHead = "[QOLT]\nCaminho_Base_Dados=/dados/S\xC3\xA3o Tom\xC3\xA9/QOLT_8/\n";
    const QByteArray cut = cutHead + "Ano=2015\nObs=Jo\xC3";
    // Sections that end in lines holding nothing or only blanks.
    const QByteArray blankEnd = "[QOLT]\r\nAno=2015\r\n\r\n";
    const QByteArray blanksEnd = "[QOLT]\r\nAno=2015\r\n \t ";        // no line end at the end
    const QByteArray blanksHead = "[QOLT]\r\nAno=2015\r\n";
    const QByteArray blanksTail = "\r\n \t \r\n[KARU2016 1]\r\nCaminho=/karu/k.db\r\n"; // an empty line, then blanks
    const QByteArray karu = "\r\n[KARU2016 1]\r\nCaminho=/karu/k.db\r\n";
    const struct {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    } cases[] = {
        {"mixed: an ASCII line", mixed, "QOLT", "Ano", "2016",
         QByteArray(mixed).replace("Ano=2015", "Ano=2016")},
        {"mixed: an ASCII line takes what Windows-1252 lacks, in UTF-8", mixed, "QOLT", "Ano", "Łódź",
         QByteArray(mixed).replace("Ano=2015", "Ano=\xC5\x81\xC3\xB3" "d\xC5\xBA")},
        {"mixed: a Windows-1252 line stays Windows-1252", mixed, "QOLT", "Caminho_Base_Dados", "/dados/Belém/",
         QByteArray(mixed).replace("/dados/S\xE3o Tom\xE9/QOLT_8/", "/dados/Bel\xE9m/")},
        {"mixed: the last line, without a line end", mixed, "KARU2016 1", "Caminho", "/karu/João.db",
         mixedHead + "\r\n[KARU2016 1]\r\nCaminho=/karu/Jo\xE3o.db"},
        {"mixed: a new key, in UTF-8 before the blank line", mixed, "QOLT", "Estado", "Pará",
         mixedHead + "Estado=Par\xC3\xA1\r\n" + mixedKaru},
        {"mixed: a new section, after the last line now ended", mixed, "analytics", "cidade", "Belém",
         mixed + "\r\n\r\n[analytics]\r\ncidade=Bel\xC3\xA9m\r\n"},
        {"Windows-1252: a line ended by LF alone", cp1252, "QOLT", "Cidade", "São Tomé",
         QByteArray(cp1252).replace("Bel\xE9m\n", "S\xE3o Tom\xE9\n")},
        {"Windows-1252: a new key", cp1252, "QOLT", "Estado", "Pará", cp1252 + "Estado=Par\xE1\r\n"},
        {"byte-order mark: an ASCII line", bom, "QOLT", "Ano", "2016",
         QByteArray(bom).replace("Ano=2015", "Ano=2016")},
        {"byte-order mark: the Windows-1252 line stays Windows-1252", bom, "QOLT", "Prefeito", "João",
         bomHead + "Prefeito=Jo\xE3o\r\n" + bomTail},
        {"byte-order mark: a new key, in UTF-8", bom, "QOLT", "Estado", "Pará",
         bom + "Estado=Par\xC3\xA1\r\n"},
        {"a character cut at the end: another line", cut, "QOLT", "Ano", "2016",
         QByteArray(cut).replace("Ano=2015", "Ano=2016")},
        {"a character cut at the end: its own line, in UTF-8", cut, "QOLT", "Obs", "João",
         cutHead + "Ano=2015\nObs=Jo\xC3\xA3o"},
        {"a new section after a last line that is empty: no second blank line", blankEnd, "analytics", "cidade",
         "Belém", blankEnd + "[analytics]\r\ncidade=Bel\xE9m\r\n"},
        {"a new section after a last line of blanks alone: no second blank line", blanksEnd, "analytics", "cidade",
         "Belém", blanksEnd + "\r\n[analytics]\r\ncidade=Bel\xE9m\r\n"},
        {"a new key before the section's closing lines of blanks", blanksHead + blanksTail, "QOLT", "Estado", "Pará",
         blanksHead + "Estado=Par\xE1\r\n" + blanksTail},
        {"a new key after the section's last line that holds a comment", blanksHead + "; fim\r\n" + karu, "QOLT",
         "Estado", "Pará", blanksHead + "; fim\r\nEstado=Par\xE1\r\n" + karu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(path, c.before);
        const QStringList others = everyValueBut(path, c.section, c.key);
        IniFile(path).writeString(c.section, c.key, u(c.value));
        EXPECT_EQ(readAll(path), c.after);
        EXPECT_EQ(IniFile(path).readString(c.section, c.key), u(c.value));
        EXPECT_EQ(everyValueBut(path, c.section, c.key), others);
    }

    // A line added after a character cut at the end: the cut line keeps its
    // bytes and gets a line end, and, no longer cut by the file's end, it is
    // read as Windows-1252, as the other modules of the system read it.
    writeRaw(path, cut);
    IniFile(path).writeString("QOLT", "Estado", u("Pará"));
    EXPECT_EQ(readAll(path), cut + "\nEstado=Par\xC3\xA1\n");
    EXPECT_EQ(IniFile(path).readString("QOLT", "Obs"), u("JoÃ"));
    EXPECT_EQ(IniFile(path).readString("QOLT", "Caminho_Base_Dados"), u("/dados/São Tomé/QOLT_8/"));

    // A character the line's own encoding lacks is refused, and nothing is written.
    const struct {
        const char* name;
        QByteArray before;
        const char* key;
        const char* where;
    } refused[] = {
        {"a Windows-1252 line of a file taken as UTF-8", mixed, "Caminho_Base_Dados",
         "a linha dessa chave no arquivo de configuração \"%1\", gravada em ANSI (Windows-1252),"},
        {"a Windows-1252 file", cp1252, "Ano", "o arquivo de configuração \"%1\", gravado em ANSI (Windows-1252),"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        writeRaw(path, r.before);
        EXPECT_EQ(errorOf([&] { IniFile(path).writeString("QOLT", r.key, u("/dados/Łódź/")); }),
                  u("O valor de \"") + r.key + u("\" da seção [QOLT] contém caracteres que ") + u(r.where).arg(path)
                      + u(" não comporta: \"/dados/Łódź/\". Nada foi gravado."));
        EXPECT_EQ(readAll(path), r.before);
    }
}

TEST(IniFile, ReadOncePerStateOfTheFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    // A 10 MB line: decoding it for every key made the start-up take most of a minute.
    QByteArray bytes = kSettings + "Lixo=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n";
    writeRaw(path, bytes);
    setModifiedAnHourAgo(path); // as a configuration file at start-up is
    const qint64 decodesBefore = IniFile::decodeCount();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(IniFile(path).readString("QOLT", "Ano"), "2016");
    EXPECT_EQ(IniFile::decodeCount() - decodesBefore, 1) << "each read decodes the file again";

    // A change on disk is seen at the next read, even one keeping the size, and
    // even two changes within the same tick of the file's clock.
    bytes.replace("Ano=2016", "Ano=2017");
    writeRaw(path, bytes);
    EXPECT_EQ(IniFile(path).readString("QOLT", "Ano"), "2017");
    bytes.replace("Ano=2017", "Ano=2019");
    writeRaw(path, bytes);
    EXPECT_EQ(IniFile(path).readString("QOLT", "Ano"), "2019");
    // And a write is seen by every other reader of the file.
    IniFile(path).writeString("QOLT", "Ano", "2018");
    EXPECT_EQ(IniFile(path).readString("QOLT", "Ano"), "2018");
}

// A UTF-8 file with its byte-order mark, lines ended by CR LF and by LF alone,
// a comment, blanks and characters outside CP1252: a write changes its one
// line and appends a new section in UTF-8; every other byte stays.
TEST(IniFileWrite, AUtf8FileStaysUtf8AndKeepsItsUntouchedLines)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const QByteArray head = "\xEF\xBB\xBF[QOLT]\r\n"
                            "; pasta em \xC5\x81\xC3\xB3" "d\xC5\xBA\n"            // "; pasta em Łódź" LF only
                            "Caminho_Base_Dados=/dados/\xC5\x81\xC3\xB3" "d\xC5\xBA/\r\n"
                            "  Servidor =  \r\n";
    const QByteArray tail = "SO_Servidor=LINUX\r\n"
                            "\r\n"
                            "[analytics]\n"
                            "cidade=S\xC3\xA3o Tom\xC3\xA9\n";
    writeRaw(path, head + "Ano=2015\r\n" + tail);

    IniFile ini(path);
    EXPECT_EQ(ini.readString("QOLT", "Caminho_Base_Dados"), u("/dados/Łódź/"));
    ini.writeString("QOLT", "Ano", "2016");
    EXPECT_EQ(readAll(path), head + "Ano=2016\r\n" + tail);

    // A new section: UTF-8 bytes, the file's own line end (its first one).
    ini.writeString(u("KARU2016 12.345.678/0001-95"), "Caminho", u("/dados/Łódź/KARU.db"));
    EXPECT_EQ(readAll(path), head + "Ano=2016\r\n" + tail
                                 + "\r\n[KARU2016 12.345.678/0001-95]\r\nCaminho=/dados/\xC5\x81\xC3\xB3" "d\xC5\xBA/KARU.db\r\n");
    EXPECT_EQ(IniFile(path).readString(u("KARU2016 12.345.678/0001-95"), "Caminho"), u("/dados/Łódź/KARU.db"));

    // A changed line keeps its own line end; a deleted key takes only its line.
    ini.writeString("analytics", "cidade", u("Łomża"));
    ini.deleteKey("QOLT", "SO_Servidor");
    const QByteArray expected = head + "Ano=2016\r\n"
                                       "\r\n"
                                       "[analytics]\n"
                                       "cidade=\xC5\x81omża\n"
                                       "\r\n[KARU2016 12.345.678/0001-95]\r\nCaminho=/dados/\xC5\x81\xC3\xB3" "d\xC5\xBA/KARU.db\r\n";
    EXPECT_EQ(readAll(path), expected);
}

// A CP1252 file (no byte-order mark): its bytes, those CP1252 leaves undefined
// included, stay as they were; a value it cannot hold is refused and nothing
// is written.
TEST(IniFileWrite, ACp1252FileRefusesWhatItCannotHold)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const QByteArray original = "[QOLT]\r\n"
                                "Nome=S\xE3o Tom\xE9 \x81\x8D\r\n"   // two bytes CP1252 has no character for
                                "Ano=2016\r"                        // a lone CR ends this line
                                "Caminho_Base_Dados=/dados/QOLT_8/";  // no line end at the end
    writeRaw(path, original);
    IniFile ini(path);

    const QString message = errorOf([&] { ini.writeString("QOLT", "Caminho_Base_Dados", u("/dados/Łódź/")); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains("Windows-1252")) << message.toStdString();
    EXPECT_EQ(readAll(path), original);
    EXPECT_NE(errorOf([&] { ini.writeString(u("KARU2016 Ł"), "Caminho", "x"); }), "<no error>");
    EXPECT_EQ(readAll(path), original);

    // What CP1252 holds is written in CP1252; the last line gets its line end.
    ini.writeString("QOLT", "Servidor", u("São"));
    EXPECT_EQ(readAll(path), original + "\r\nServidor=S\xE3o\r\n");
    ini.writeString("QOLT", "Ano", "2017");
    EXPECT_EQ(readAll(path), QByteArray("[QOLT]\r\nNome=S\xE3o Tom\xE9 \x81\x8D\r\nAno=2017\r"
                                        "Caminho_Base_Dados=/dados/QOLT_8/\r\nServidor=S\xE3o\r\n"));
}

// A value reads back as it was saved, here and in the other modules of the
// system (Windows' profile functions drop the blanks around a value and one
// pair of quotes around it): a value they would cut is written in one pair of
// double quotes; a ';', a '#', an '=' or brackets inside a value are plain
// characters. A value that still would not read back whole is refused, and
// nothing is written.
TEST(IniFileWrite, AValueReadsBackAsItWasSaved)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const struct {
        const char* value;
        QByteArray written; // after "Caminho=" (Windows-1252)
    } cases[] = {
        {"/srv/karu.db", "/srv/karu.db"},
        {" /srv/karu.db", "\" /srv/karu.db\""},
        {"/srv/karu.db ", "\"/srv/karu.db \""},
        {"\t/srv/karu.db\t", "\"\t/srv/karu.db\t\""},
        {"/srv/karu.db\xC2\xA0", "\"/srv/karu.db\xA0\""}, // a no-break space at the end
        {"   ", "\"   \""},
        {"", ""},
        {"\"/srv/karu.db\"", "\"\"/srv/karu.db\"\""},
        {"'/srv/karu.db'", "\"'/srv/karu.db'\""},
        {"\"C:\\KARU\" e \"D:\\KARU\"", "\"\"C:\\KARU\" e \"D:\\KARU\"\""},
        {"\"", "\""},
        {"\"\"", "\"\"\"\""},
        {"'/srv/karu.db\"", "'/srv/karu.db\""}, // two different quotes are no pair
        {"\"/srv/karu.db", "\"/srv/karu.db"},
        {";/srv/karu.db", ";/srv/karu.db"},
        {"/srv/karu.db ; revisão", "/srv/karu.db ; revis\xE3o"},
        {"#1", "#1"},
        {"a=b", "a=b"},
        {"[KARU2016 1]", "[KARU2016 1]"},
        {"C:\\KARU 2016\\", "C:\\KARU 2016\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeRaw(path, kSettings);
        const QString value = u(c.value);
        IniFile(path).writeString("KARU2016 1", "Caminho", value); // a new line
        EXPECT_EQ(readAll(path), kSettings + "\r\n[KARU2016 1]\r\nCaminho=" + c.written + "\r\n");
        EXPECT_EQ(IniFile(path).readString("KARU2016 1", "Caminho"), value);
        IniFile(path).writeString("KARU2016 1", "Caminho", "/antes.db");
        IniFile(path).writeString("KARU2016 1", "Caminho", value); // the line rewritten
        EXPECT_EQ(readAll(path), kSettings + "\r\n[KARU2016 1]\r\nCaminho=" + c.written + "\r\n");
        EXPECT_EQ(IniFile(path).readString("KARU2016 1", "Caminho"), value);
    }

    const QString nul = u("/srv/") + QChar(u'\0') + u("karu.db");
    const QString surrogate = u("/srv/") + QChar(0xD800) + u("karu.db"); // half a character
    const QByteArray utf8 = "[QOLT]\r\nCaminho_Base_Dados=/dados/S\xC3\xA3o Tom\xC3\xA9/\r\n";
    const struct {
        const char* name;
        QByteArray file;
        QString section, key, value;
        QString message; // after the file's name
    } refused[] = {
        {"a NUL in the value", kSettings, "QOLT", "Servidor", nul,
         u("O valor de \"Servidor\" da seção [QOLT] contém um caractere nulo (byte 0) e não pode ser gravado em \"%1\": "
           "os outros módulos do sistema o leriam só até ali.")},
        {"a NUL in the key", kSettings, "QOLT", u("Servi") + QChar(u'\0') + u("dor"), "x",
         u("O valor de \"Servi␀dor\" da seção [QOLT] contém um caractere nulo (byte 0) e não pode ser gravado em "
           "\"%1\": os outros módulos do sistema o leriam só até ali.")},
        {"a line break", kSettings, "QOLT", "Servidor", "a\r\nb",
         u("O valor de \"Servidor\" da seção [QOLT] contém uma quebra de linha e não pode ser gravado em \"%1\".")},
        {"Windows-1252 bytes that read as UTF-8", kSettings, "QOLT", "Servidor", u("SÃ©rgio"),
         u("O valor \"SÃ©rgio\" de \"Servidor\" da seção [QOLT] não pode ser gravado em \"%1\": seria lido de volta como "
           "\"Sérgio\". Nada foi gravado.")},
        {"half a character, in a UTF-8 file", utf8, "QOLT", "Servidor", surrogate,
         u("O valor \"/srv/?karu.db\" de \"Servidor\" da seção [QOLT] não pode ser gravado em \"%1\": seria lido de "
           "volta como \"/srv/?karu.db\". Nada foi gravado.")}, // the message, too, has '?' for the half
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        writeRaw(path, r.file);
        EXPECT_EQ(errorOf([&] { IniFile(path).writeString(r.section, r.key, r.value); }), r.message.arg(path));
        EXPECT_EQ(readAll(path), r.file);
    }
}

// A save the system refuses is told in Portuguese, naming the file and why: no
// permission to write the file (its folder writable or not, or the file
// immutable, which the system refuses to root too), a folder that
// takes no file while the file is missing, a read-only disk. Root may
// write anything: the file modes are made to apply to the test's thread by
// taking root's right to override them out of its effective set, or, where
// the save asks with the real ids too (a read-only file in a writable
// folder), by making the thread an ordinary user.
TEST(IniFileWrite, ASaveTheSystemRefusesIsToldInPortuguese)
{
    QTemporaryDir tmp;
    // An ordinary user may enter the temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString folder = tmp.path() + "/conf";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/QOLT.INI";
    const QByteArray folderName = QFile::encodeName(folder);
    const struct {
        const char* name;
        bool fileThere;
        mode_t fileMode;
        mode_t folderMode;
        bool ordinaryUser; // else root without its override of file modes
        const char* reason;
        bool immutable;
    } cases[] = {
        {"neither the file nor its folder writable", true, 0444, 0555, false,
         "não há permissão para gravar no arquivo nem na pasta \"%1\": permita a este usuário gravar no arquivo e "
         "tente de novo.",
         false},
        {"the file read-only, its folder writable", true, 0444, 0777, true,
         "não há permissão para gravar no arquivo: permita a este usuário gravar no arquivo e tente de novo.", false},
        {"a folder that takes no file, the file missing", false, 0, 0555, false,
         "não há permissão para gravar na pasta \"%1\": permita a este usuário gravar nela e tente de novo.", false},
        {"the file immutable, its folder writable", true, 0644, 0755, false,
         "não há permissão para gravar no arquivo: permita a este usuário gravar no arquivo e tente de novo.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(folderName.constData(), 0755);
        QFile::remove(path);
        if (c.fileThere) {
            writeRaw(path, kSettings);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.fileMode), 0);
        }
        ASSERT_EQ(::chmod(folderName.constData(), c.folderMode), 0);
        // The immutable file stands on a disk of its own (its modes as the
        // row's), so that a test killed meanwhile leaves none behind.
        std::optional<test::ImmutableFile> immutable;
        if (c.immutable && !immutable.emplace(QStringLiteral("QOLT.INI"), kSettings).active()) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << immutable->whyNot().toStdString() << "\n";
            continue;
        }
        const QString file = immutable ? immutable->path() : path;
        std::optional<test::HonouringFileModes> modes;
        std::optional<test::AsAnOrdinaryUser> user;
        if (c.ordinaryUser ? !user.emplace().active() : !modes.emplace().active())
            GTEST_SKIP() << "file modes cannot be made to apply here";
        const QString reason = u(c.reason).contains(u("%1")) ? u(c.reason).arg(folder) : u(c.reason);
        EXPECT_EQ(errorOf([&] { IniFile(file).writeString("QOLT", "Ano", "2017"); }),
                  u("Não foi possível gravar o arquivo de configuração \"%1\": ").arg(file) + reason);
        EXPECT_EQ(QFile::exists(file), c.fileThere);
        if (c.fileThere) {
            EXPECT_EQ(readAll(file), kSettings);
        }
    }
    ::chmod(folderName.constData(), 0755);

    test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    writeRaw(disk.path("QOLT.INI"), kSettings);
    ASSERT_TRUE(disk.makeReadOnly());
    const QString onDisk = QFileInfo(disk.path("QOLT.INI")).absoluteFilePath();
    EXPECT_EQ(errorOf([&] { IniFile(onDisk).writeString("QOLT", "Ano", "2017"); }),
              u("Não foi possível gravar o arquivo de configuração \"%1\": a pasta \"%2\" está num disco somente para "
                "leitura: permita a gravação no disco (ou na pasta compartilhada) e tente de novo.")
                  .arg(onDisk, QFileInfo(onDisk).absolutePath()));
    EXPECT_EQ(readAll(onDisk), kSettings);
}

// A section or key the file would not give back as written would be appended
// again at every save: such names are refused with a message and nothing is written.
TEST(IniFileWrite, NamesThatCannotBeReadBackAreRefused)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    const QByteArray original = "[QOLT]\r\nAno=2016\r\n";
    writeRaw(path, original);
    IniFile ini(path);
    const struct {
        const char* section;
        const char* key;
    } refused[] = {
        {"KARU2016 ", "Caminho"},       // an empty CNPJ
        {"KARU2016 12]345", "Caminho"}, // a CNPJ holding "]"
        {"", "Caminho"},
        {"   ", "Caminho"},
        {" KARU2016 1", "Caminho"},
        {"KARU2016 1", "Cami=nho"},
        {"KARU2016 1", ""},
        {"KARU2016 1", "Caminho "},
        {"KARU2016 1", ";Caminho"},  // the line would be a comment
        {"KARU2016 1", "[Caminho]"}, // the line would be a section
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string("[") + r.section + "] " + r.key);
        const QString message = errorOf([&] { ini.writeString(r.section, r.key, "/srv/karu.db"); });
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_EQ(readAll(path), original);
    }
    EXPECT_EQ(errorOf([&] { ini.writeString("KARU2016 1", ";Caminho", "/srv/karu.db"); }),
              u("A chave \";Caminho\" da seção [KARU2016 1] não pode ser gravada em \"") + path
                  + u("\": o arquivo, lido de volta, não a traria. Nada foi gravado."));
    // The same write with a sound name is done once, and the next one replaces it.
    ini.writeString("KARU2016 12345", "Caminho", "/a.db");
    ini.writeString("KARU2016 12345", "Caminho", "/b.db");
    EXPECT_EQ(readAll(path), original + "\r\n[KARU2016 12345]\r\nCaminho=/b.db\r\n");
}

// A pipe named QOLT.INI would block the first reader for ever (no window at
// start-up): it is refused at once. A helper releases any reader blocked on
// it, so a broken check fails this test instead of hanging it.
TEST(IniFileWrite, APipeInTheFilesPlaceIsRefusedNotWaitedOn)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        GTEST_SKIP() << "cannot make a named pipe here";
    std::atomic<bool> done{false};
    std::thread release([&] {
        while (!done) {
            // Opens only while a reader waits on the pipe; closing ends its wait.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const QString read = errorOf([&] { IniFile(path).readString("QOLT", "Ano"); });
    const QString write = errorOf([&] { IniFile(path).writeString("QOLT", "Ano", "2016"); });
    const QString exists = errorOf([&] { IniFile(path).exists(); });
    done = true;
    release.join();
    for (const QString& message : {read, write, exists}) {
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(u("não é um arquivo comum"))) << message.toStdString();
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
}

// The in-place rewrite (a folder that takes no new file): longer content that
// does not fit on the disk leaves the old bytes; shorter content and content
// that fits are written whole.
TEST(IniFileWrite, InPlaceRewriteWritesOnlyWhatFits)
{
    test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const QString path = disk.path("QOLT.INI");
    const QByteArray original = "[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=/srv/qolt/\r\n";

    // Directly: shorter, longer with room, longer on the full disk.
    writeRaw(path, original);
    QString reason;
    EXPECT_TRUE(WholeFile::rewriteInPlace(path, "[QOLT]\r\n", &reason)) << reason.toStdString();
    EXPECT_EQ(readAll(path), "[QOLT]\r\n");
    EXPECT_TRUE(WholeFile::rewriteInPlace(path, original, &reason)) << reason.toStdString();
    EXPECT_EQ(readAll(path), original);
    disk.fill();
    const QByteArray longer = original + "Lixo=" + QByteArray(20000, 'x') + "\r\n";
    EXPECT_FALSE(WholeFile::rewriteInPlace(path, longer, &reason));
    EXPECT_EQ(reason, "disco cheio");
    EXPECT_EQ(readAll(path), original);

    // Through the configuration file, in a folder where no new file may be made.
    ASSERT_EQ(::chmod(QFile::encodeName(disk.path(".")).constData(), 0555), 0);
    {
        test::HonouringFileModes modes;
        if (!modes.active())
            GTEST_SKIP() << "file modes cannot be made to apply here";
        IniFile ini(path);
        const QString message =
            errorOf([&] { ini.writeString("KARU2016 1", "Caminho", QString(20000, QLatin1Char('x'))); });
        EXPECT_TRUE(message.contains("disco cheio")) << message.toStdString();
        EXPECT_EQ(readAll(path), original);
        ini.writeString("QOLT", "Ano", "2017"); // the same length: fits
        EXPECT_EQ(readAll(path), "[QOLT]\r\nAno=2017\r\nCaminho_Base_Dados=/srv/qolt/\r\n");
        ini.deleteKey("QOLT", "Caminho_Base_Dados");
        EXPECT_EQ(readAll(path), "[QOLT]\r\nAno=2017\r\n");
    }
    ::chmod(QFile::encodeName(disk.path(".")).constData(), 0755);
}

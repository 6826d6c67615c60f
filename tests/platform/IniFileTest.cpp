// The configuration file: read failures are errors for readers and writers, values
// cannot add lines, a byte-order mark is skipped, UTF-16 is refused, and the file
// is read once per state on disk.
#include "support/SmallDisk.h"

#include "platform/ini/IniFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

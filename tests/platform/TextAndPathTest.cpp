#include "platform/files/LocalPath.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

using namespace qolt;

TEST(Cp1252, RoundTripsTheCodePage)
{
    const QString text = QString::fromUtf8("ação € “x” Ž ÿ");
    const QByteArray bytes = cp1252::encode(text);
    EXPECT_EQ(bytes, QByteArray("a\xE7\xE3o \x80 \x93x\x94 \x8E \xFF"));
    EXPECT_EQ(cp1252::decode(bytes), text);
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("Ω")), QByteArray("?"));
    EXPECT_FALSE(cp1252::canEncode(QString::fromUtf8("Ω")));
}

TEST(Cp1252, TheTableAtTheEdgesOfItsUpperControlBlock)
{
    // Each byte from the last ASCII one to the first Latin-1 one that the
    // code page defines, with the five it leaves undefined and their
    // neighbours: what it decodes to, what that character encodes back to,
    // and whether a text file the court reads may hold it as it stands.
    struct Case {
        unsigned char byte;
        char16_t decoded;
        char encodedBack; // the byte the decoded character encodes to
        unsigned fault;
    };
    const Case cases[] = {
        {0x7E, u'~', '\x7E', cp1252::NoFault},
        {0x7F, 0x007F, '\x7F', cp1252::Control},       // DEL: a control character
        {0x80, 0x20AC, '\x80', cp1252::NoFault},       // the euro sign, first of the block
        {0x81, 0x0081, '?', cp1252::NotInCodePage},    // undefined
        {0x82, 0x201A, '\x82', cp1252::NoFault},
        {0x8C, 0x0152, '\x8C', cp1252::NoFault},
        {0x8D, 0x008D, '?', cp1252::NotInCodePage},    // undefined
        {0x8E, 0x017D, '\x8E', cp1252::NoFault},
        {0x8F, 0x008F, '?', cp1252::NotInCodePage},    // undefined
        {0x90, 0x0090, '?', cp1252::NotInCodePage},    // undefined
        {0x91, 0x2018, '\x91', cp1252::NoFault},
        {0x9C, 0x0153, '\x9C', cp1252::NoFault},
        {0x9D, 0x009D, '?', cp1252::NotInCodePage},    // undefined
        {0x9E, 0x017E, '\x9E', cp1252::NoFault},
        {0x9F, 0x0178, '\x9F', cp1252::NoFault},       // last of the block
        {0xA0, 0x00A0, '\xA0', cp1252::NoFault},       // first Latin-1 byte: the no-break space
        {0xA1, 0x00A1, '\xA1', cp1252::NoFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QString decoded = cp1252::decode(QByteArray(1, char(c.byte)));
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.at(0).unicode(), c.decoded);
        EXPECT_EQ(cp1252::encode(decoded), QByteArray(1, c.encodedBack));
        EXPECT_EQ(cp1252::canEncode(decoded), c.encodedBack != '?');
        EXPECT_EQ(cp1252::faultOf(c.decoded), c.fault);
        // A database orders the undefined bytes by their own number.
        EXPECT_EQ(cp1252::storedByte(c.decoded), int(c.byte));
    }
    // The control characters below the blank, the tab and the line ends among them.
    for (char16_t c : {u'\0', u'\t', u'\n', u'\r', char16_t(0x1F)})
        EXPECT_EQ(cp1252::faultOf(c), cp1252::Control) << int(c);
    EXPECT_EQ(cp1252::faultOf(u' '), cp1252::NoFault);
    // Characters without a byte: a CJK letter, both halves of an emoji, the replacement character.
    for (char16_t c : {char16_t(0x5F20), char16_t(0xD83D), char16_t(0xDE00), char16_t(0xFFFD)})
        EXPECT_EQ(cp1252::faultOf(c), cp1252::NotInCodePage) << int(c);
}

TEST(Cp1252, PrintableMakesEachCharacterTheFileCannotHoldOneBlank)
{
    const struct {
        const char* name;
        QString in;
        QString out;
        unsigned faults;
    } cases[] = {
        {"plain text is kept", QString::fromUtf8("AÇÃO € “x”"), QString::fromUtf8("AÇÃO € “x”"), cp1252::NoFault},
        {"a tab", QStringLiteral("A\tB"), QStringLiteral("A B"), cp1252::Control},
        {"an undefined byte", QStringLiteral("A") + QChar(0x81) + QStringLiteral("B"), QStringLiteral("A B"),
         cp1252::NotInCodePage},
        {"an emoji is one character", QString::fromUtf8("A😀B"), QStringLiteral("A B"), cp1252::NotInCodePage},
        {"a lone half of a pair", QStringLiteral("A") + QChar(0xD83D), QStringLiteral("A "), cp1252::NotInCodePage},
        {"a CJK name", QString::fromUtf8("张伟"), QStringLiteral("  "), cp1252::NotInCodePage},
        {"both kinds", QString::fromUtf8("\x01张"), QStringLiteral("  "), cp1252::Control | cp1252::NotInCodePage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned faults = 99;
        EXPECT_EQ(cp1252::printable(c.in, QLatin1Char(' '), &faults), c.out);
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(cp1252::faultsOf(c.in), c.faults);
    }
    EXPECT_EQ(cp1252::printable(QString::fromUtf8("A😀\tB"), QLatin1Char('?')), QStringLiteral("A??B"));
}

TEST(LocalPath, FindsNamesWithoutRegardToCase)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("Dados/2016");
    QFile f(tmp.path() + "/Dados/2016/Qolt.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const QString winStyle = tmp.path() + "\\DADOS\\2016\\QOLT.INI";
    EXPECT_EQ(LocalPath::resolve(winStyle), tmp.path() + "/Dados/2016/Qolt.ini");
    EXPECT_TRUE(LocalPath::fileExists(tmp.path() + "\\dados\\2016\\qolt.ini"));
    EXPECT_TRUE(LocalPath::dirExists(tmp.path() + "\\DADOS\\"));
    // A missing part is kept as written and the trailing separator stays.
    EXPECT_EQ(LocalPath::resolve(tmp.path() + "\\DADOS\\Novo\\"), tmp.path() + "/Dados/Novo/");
    EXPECT_FALSE(LocalPath::fileExists(tmp.path() + "\\DADOS\\2016\\outro.ini"));
}

TEST(LocalPath, ReplaceFileTakesTheNameOfAnExistingFileOrChangesNothing)
{
    QTemporaryDir tmp;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto read = [&](const QString& name) {
        QFile f(tmp.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const auto files = [&] { return QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); };
    write(QStringLiteral("X.XML"), "new");
    write(QStringLiteral("_importado_x.xml"), "old");

    // The existing name is found without regard to case and takes the new content.
    QString why;
    EXPECT_TRUE(LocalPath::replaceFile(tmp.path() + "\\X.XML", tmp.path() + "\\_IMPORTADO_X.XML", &why));
    EXPECT_EQ(files(), QStringList{QStringLiteral("_importado_x.xml")});
    EXPECT_EQ(read(QStringLiteral("_importado_x.xml")), QByteArray("new"));

    // Without a file of the new name it is a plain rename.
    write(QStringLiteral("Y.XML"), "y");
    EXPECT_TRUE(LocalPath::replaceFile(tmp.filePath(QStringLiteral("Y.XML")), tmp.filePath(QStringLiteral("Z.XML"))));
    EXPECT_EQ(read(QStringLiteral("Z.XML")), QByteArray("y"));

    // A folder of the new name, or no file to rename: nothing changes, and the reason is given.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("_IMPORTADO_W.XML")));
    write(QStringLiteral("W.XML"), "w");
    why.clear();
    EXPECT_FALSE(LocalPath::replaceFile(tmp.filePath(QStringLiteral("W.XML")),
                                        tmp.filePath(QStringLiteral("_IMPORTADO_W.XML")), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(read(QStringLiteral("W.XML")), QByteArray("w"));
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("_IMPORTADO_W.XML"))).isDir());
    why.clear();
    EXPECT_FALSE(LocalPath::replaceFile(tmp.filePath(QStringLiteral("NADA.XML")), tmp.filePath(QStringLiteral("Z.XML")),
                                        &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(read(QStringLiteral("Z.XML")), QByteArray("y"));
}

// A rename the system refuses for want of permission, whether it says so as
// "permission denied" (EACCES: a folder the user may not write) or as "not
// permitted" (EPERM: a file the system keeps as it is), is told as such; a
// folder standing at the new name is told as itself.
TEST(LocalPath, ReplaceFileRefusedForWantOfPermissionSaysSo)
{
    const QString noPermission = QStringLiteral("sem permissão na pasta ou arquivo em uso");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto write = [&](const QString& name) {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };

    {
        SCOPED_TRACE("a file the system keeps as it is (EPERM)");
        // On a disk of its own, renamed within it, so that a test killed
        // meanwhile leaves no immutable file behind.
        const test::ImmutableFile fixo(QStringLiteral("FIXO.XML"), "x");
        if (fixo.active()) {
            QString why;
            EXPECT_FALSE(LocalPath::replaceFile(
                fixo.path(), QFileInfo(fixo.path()).dir().filePath(QStringLiteral("_IMPORTADO_FIXO.XML")), &why));
            EXPECT_EQ(why, noPermission);
        } else {
            std::cout << "[  SKIPPED ] the immutable attribute cannot be set here: " << fixo.whyNot().toStdString()
                      << "\n";
        }
    }
    {
        SCOPED_TRACE("a folder the user may not write (EACCES)");
        QTemporaryDir closed;
        ASSERT_TRUE(closed.isValid());
        const QString from = QDir(closed.path()).filePath(QStringLiteral("X.XML"));
        {
            QFile f(from);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            // Root writes where the modes say no: the modes apply to this thread here.
            test::HonouringFileModes modes;
            if (modes.active()) {
                QString why;
                EXPECT_FALSE(LocalPath::replaceFile(from, QDir(closed.path()).filePath(QStringLiteral("Y.XML")), &why));
                EXPECT_EQ(why, noPermission);
            } else {
                std::cout << "[  SKIPPED ] file modes cannot be made to apply here\n";
            }
        }
        QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        SCOPED_TRACE("a folder at the new name");
        write(QStringLiteral("W.XML"));
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("PASTA.XML")));
        QString why;
        EXPECT_FALSE(LocalPath::replaceFile(tmp.filePath(QStringLiteral("W.XML")), tmp.filePath(QStringLiteral("PASTA.XML")),
                                            &why));
        EXPECT_EQ(why, QStringLiteral("o novo nome é o de uma pasta"));
    }
}

TEST(LocalPath, MapsDriveLetters)
{
    qputenv("QOLT_DRIVE_Q", "/srv/qolt");
    EXPECT_EQ(LocalPath::resolve("q:\\QOLT_8\\DADOS\\"), "/srv/qolt/QOLT_8/DADOS/");
    qunsetenv("QOLT_DRIVE_Q");
    EXPECT_EQ(LocalPath::resolve("Q:\\nao_existe\\x.fdb"), "/nao_existe/x.fdb");
    EXPECT_EQ(LocalPath::fileName("C:\\A\\rreo_anexo05.xml"), "rreo_anexo05.xml");
    EXPECT_EQ(LocalPath::folder("C:\\A\\rreo_anexo05.xml"), "C:\\A\\");
    EXPECT_EQ(LocalPath::withTrailingSeparator("C:\\A"), "C:\\A\\");
    EXPECT_EQ(LocalPath::withTrailingSeparator("/tmp/a/"), "/tmp/a/");
    // A local path written with '/' takes '/'; a Windows text or a bare name '\\'.
    EXPECT_EQ(LocalPath::withTrailingSeparator("/tmp/a"), "/tmp/a/");
    EXPECT_EQ(LocalPath::withTrailingSeparator("C:\\A/b"), "C:\\A/b\\");
    EXPECT_EQ(LocalPath::withTrailingSeparator("SAIDA"), "SAIDA\\");
    EXPECT_EQ(LocalPath::withTrailingSeparator("C:\\A\\"), "C:\\A\\");
    EXPECT_EQ(LocalPath::pickedFolder("/home/contab/out3"), "/home/contab/out3/");
    EXPECT_EQ(LocalPath::pickedFolder(""), "");
    EXPECT_EQ(LocalPath::withTrailingSeparator(""), "");
}

TEST(IniFile, KeepsWindowsSemantics)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/QOLT.INI";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; comentario\r\n[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados = C:\\QOLT_8\\DADOS\\ \r\n"
                "Nome=\"S\xE3o Jos\xE9\"\r\n\r\n[Outra]\r\nx=1\r\n");
    }
    IniFile ini(tmp.path() + "\\qolt.ini");
    EXPECT_EQ(ini.readString("qolt", "ANO"), "2016");
    EXPECT_EQ(ini.readString("QOLT", "caminho_base_dados"), "C:\\QOLT_8\\DADOS\\");
    EXPECT_EQ(ini.readString("QOLT", "Nome"), QString::fromUtf8("São José"));
    EXPECT_EQ(ini.readString("QOLT", "Falta", "padrao"), "padrao");

    const QString karu = "KARU2016 12.345.678/0001-90";
    ini.writeString(karu, "Caminho", "C:\\QOLT_8\\DADOS\\");
    ini.writeString("QOLT", "Ano", "2017");
    ini.writeString("outra", "y", QString::fromUtf8("ação"));

    IniFile again(path);
    EXPECT_EQ(again.readString("karu2016 12.345.678/0001-90", "CAMINHO"), "C:\\QOLT_8\\DADOS\\");
    EXPECT_EQ(again.readString("QOLT", "Ano"), "2017");
    EXPECT_EQ(again.sections(), (QStringList{"QOLT", "Outra", karu}));
    EXPECT_EQ(again.keys("Outra"), (QStringList{"x", "y"}));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("; comentario\r\n[QOLT]\r\nAno=2017\r\n"));
    EXPECT_TRUE(bytes.contains("y=a\xE7\xE3o\r\n"));
    EXPECT_TRUE(bytes.contains("[KARU2016 12.345.678/0001-90]\r\nCaminho=C:\\QOLT_8\\DADOS\\\r\n"));
}

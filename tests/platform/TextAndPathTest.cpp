#include "platform/files/LocalPath.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

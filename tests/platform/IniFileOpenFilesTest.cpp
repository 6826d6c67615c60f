// The configuration file named in another case than the one on disk
// ("Qolt.ini" for "QOLT.INI", as the program names it in places) is found by
// listing its folder. A folder that cannot be listed for want of open files
// is told as that, naming the file; it is never taken for a folder without the
// file, which read as an empty configuration. The error says whether it was a
// want of open files (IniFileError::wantOfOpenFiles), the file's own open
// refused or its folder's listing, and no other refusal is taken for one.
#include "support/RefusingSystem.h"

#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

using namespace qolt;

TEST(IniFileOpenFiles, AFolderThatCannotBeListedForWantOfOpenFilesIsNoMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath(QStringLiteral("QOLT.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write("[QOLT]\r\nAno=2016\r\n"), 0);
    }
    using Work = std::function<QString()>;
    using Place = std::function<std::optional<QString>(const Work&)>;
    const Place asItIs = [](const Work& work) { return std::optional<QString>(work()); };
    const Place systemFull = [](const Work& work) { return test::inRefusingSystem(test::Refused::Opens, ENFILE, work); };
    const Place diskFull = [](const Work& work) { return test::inRefusingSystem(test::Refused::Opens, ENOSPC, work); };
    const QString unread = QString::fromUtf8("Não foi possível ler o arquivo de configuração \"%1\": %2");
    const QString programsLimit = QString::fromUtf8("arquivos abertos demais neste programa");
    const struct {
        const char* name;
        const char* file;
        Place in;
        QString read; // the year read, or the error's text
        bool want;    // the error is a want of open files
    } cases[] = {
        // First: nothing has read the file in this process yet, so the child
        // opens it (what was read of it is kept, and trusted a second after
        // the file's last change).
        {"as on disk, at the program's own limit", "QOLT.INI", test::withNoFileToSpare,
         unread.arg(dir.filePath(QStringLiteral("QOLT.INI")), programsLimit), true},
        {"as on disk, with the system's table full", "QOLT.INI", systemFull,
         unread.arg(dir.filePath(QStringLiteral("QOLT.INI")), QString::fromUtf8("arquivos abertos demais no sistema")),
         true},
        {"as on disk, refused for want of room", "QOLT.INI", diskFull,
         unread.arg(dir.filePath(QStringLiteral("QOLT.INI")), QString::fromUtf8("disco cheio")), false},
        {"in another case, with files to spare", "Qolt.ini", asItIs, QStringLiteral("2016"), false},
        {"in another case, at the program's own limit", "Qolt.ini", test::withNoFileToSpare,
         unread.arg(dir.filePath(QStringLiteral("Qolt.ini")), programsLimit), true},
        {"in another case, with the system's table full", "Qolt.ini", systemFull,
         unread.arg(dir.filePath(QStringLiteral("Qolt.ini")), QString::fromUtf8("arquivos abertos demais no sistema")),
         true},
        {"a file that is not there, with files to spare", "OUTRO.INI", asItIs, QString(), false},
        // Without a look into the folder no name can be said to be missing.
        {"a file that is not there, at the program's own limit", "OUTRO.INI", test::withNoFileToSpare,
         unread.arg(dir.filePath(QStringLiteral("OUTRO.INI")), programsLimit), true},
    };
    const QString wanting = QStringLiteral(" (want of open files)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        const std::optional<QString> read = c.in([&path, &wanting] {
            try {
                return IniFile(path).readString(QStringLiteral("QOLT"), QStringLiteral("Ano"));
            } catch (const IniFileError& e) {
                return e.message() + (e.wantOfOpenFiles() ? wanting : QString());
            }
        });
        if (!read)
            GTEST_SKIP() << "the system's calls cannot be refused here (seccomp, a limit of open files)";
        EXPECT_EQ(*read, c.read + (c.want ? wanting : QString()));
    }
}

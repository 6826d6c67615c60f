// Opening a file with the desktop's program: a launcher that finds no program
// for the file ends with a failure, and that failure is what the caller hears.
#include "platform/forms/DesktopLauncher.h"

#include "annex_text/AnnexFileWriter.h"
#include "app/GeneratedFilesList.h"
#include "platform/dialogs/DialogService.h"
#include "platform/forms/WidgetDialogService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qolt;
using namespace std::chrono_literals;

namespace {

// A folder put alone on the PATH for the test's length, holding the
// launcher "xdg-open" as the test writes it (or none).
class LauncherOnPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        ASSERT_TRUE(work.isValid());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        document = QDir(work.path()).filePath(QStringLiteral("log_erro_A13_20163.dat"));
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Registro:1 Sequência:2 Erro:1\r\n");
    }
    void TearDown() override { qputenv("PATH", m_path); }

    // The launcher: notes the file it was given, then runs `body`.
    void writeLauncher(const QByteArray& body)
    {
        const QString path = QDir(bin.path()).filePath(QStringLiteral("xdg-open"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(given()) + "'\n" + body + "\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString given() const { return QDir(work.path()).filePath(QStringLiteral("given")); }
    QByteArray givenFile() const
    {
        QFile f(given());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir bin;
    QTemporaryDir work;
    QString document;

private:
    QByteArray m_path;
};

// The dialog service of the tests, opening documents as the program's desktop
// service does.
class OpeningOnTheDesktop : public ScriptedDialogService {
public:
    bool openDocument(const QString& localPath) override
    {
        ScriptedDialogService::openDocument(localPath);
        return m_desktop.openDocument(localPath);
    }

private:
    WidgetDialogService m_desktop;
};

} // namespace

TEST_F(LauncherOnPath, TheLaunchersExitStatusSaysWhetherTheFileWasOpened)
{
    const struct {
        const char* name;
        QByteArray body;
        bool opened;
    } cases[] = {
        {"a program took it", "exit 0", true},
        {"no program for the type", "exit 3", false},
        {"the launcher failed", "exit 1", false},
        {"the launcher was killed", "kill -9 $$", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(given());
        writeLauncher(c.body);
        EXPECT_EQ(openWithDesktop(document, 20s), c.opened);
        EXPECT_EQ(givenFile(), QFile::encodeName(document));
    }
}

TEST_F(LauncherOnPath, WithoutALauncherNothingIsOpened)
{
    EXPECT_FALSE(openWithDesktop(document, 20s));
}

// A launcher that runs the program itself waits for it: once the patience is
// over the file counts as opened, and the window's events went on meanwhile.
TEST_F(LauncherOnPath, ALauncherStillRunningAfterThePatienceHasOpenedTheFile)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"), {QStringLiteral("/usr/bin"),
                                                                                   QStringLiteral("/bin")});
    ASSERT_FALSE(sleep.isEmpty());
    writeLauncher("exec '" + QFile::encodeName(sleep) + "' 60");
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(openWithDesktop(document, 500ms));
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_GT(ticks, 0);
}

// A double click on a file written with errors, on a desktop without a
// program for text files: the user is told where the log is.
TEST_F(LauncherOnPath, ALogNoProgramOpenedIsNamedWithItsPlace)
{
    OpeningOnTheDesktop dialogs;
    GeneratedFilesList list;
    AnnexFileWriter writer(&list);
    writer.setOutputFolder(work.path() + QLatin1Char('/'));
    writer.CRIAR_ARQ(QStringLiteral("A13_20163"));
    writer.logErro(QStringLiteral("1"), CampoVazio, QStringLiteral("CONTRATO"));
    writer.FECHA_ARQ();
    list.lstArqs()->selectionModel()->setCurrentIndex(list.model()->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect
                                                          | QItemSelectionModel::Rows);
    const QString log = QDir::toNativeSeparators(document);

    const struct {
        const char* name;
        QByteArray body;
        bool told;
    } cases[] = {{"no program for text files", "exit 3", true}, {"an editor took it", "exit 0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        writeLauncher(c.body);
        list.lstArqsDblClick();
        EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});
        if (!c.told) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.text,
                  QStringLiteral("Não foi possível abrir o arquivo de log. Ele está em:\n") + log);
    }
}

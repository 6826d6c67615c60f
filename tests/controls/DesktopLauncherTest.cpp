// Opening a file with the desktop's program: a launcher that finds no program
// for the file ends with a failure, and that failure is what the caller hears.
#include "platform/forms/DesktopLauncher.h"

#include "annex_text/AnnexFileWriter.h"
#include "app/GeneratedFilesList.h"
#include "platform/dialogs/DialogService.h"
#include "platform/forms/WidgetDialogService.h"

#include "support/WindowFocus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <sys/stat.h>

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
    // The launcher's body that waits for the test: it reads its exit status
    // from a fifo, once the test has written it there (release()).
    QByteArray waitingForRelease()
    {
        const QString fifo = QDir(work.path()).filePath(QStringLiteral("release"));
        if (!QFile::exists(fifo)) {
            EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        }
        return "read code < '" + QFile::encodeName(fifo) + "'\nexit \"$code\"";
    }
    // Lets the launcher waiting in waitingForRelease() end with `exitCode`
    // (the fifo's opening waits for the launcher to open it).
    void release(int exitCode)
    {
        QFile fifo(QDir(work.path()).filePath(QStringLiteral("release")));
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write(QByteArray::number(exitCode) + '\n');
    }
    // The launchers running on the document (children of the application).
    QList<QProcess*> launchersOfDocument() const
    {
        QList<QProcess*> running;
        for (QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
            if (p->state() != QProcess::NotRunning && p->arguments() == QStringList{document})
                running << p;
        return running;
    }
    // Waits until `launcher` has ended and its end has been heard (those who
    // heard it were connected before the wait); bounded for a machine that
    // stalls, not a time waited.
    static void awaitEnd(const QPointer<QProcess>& launcher)
    {
        if (!launcher || launcher->state() == QProcess::NotRunning)
            return;
        QSignalSpy ended(launcher.data(), &QProcess::finished);
        ASSERT_TRUE(ended.wait(60000));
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
    void startOpeningDocument(const QString& localPath, QObject* context,
                              std::function<void(bool opened)> done) override
    {
        ScriptedDialogService::openDocument(localPath);
        m_desktop.startOpeningDocument(localPath, context, std::move(done));
    }

private:
    WidgetDialogService m_desktop;
};

// A user's double click at `pos` of `widget`: press, release, the second
// press (a double click) and its release.
void doubleClick(QWidget* widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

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

// A double click on a row, the desktop's launcher answering as it does: the
// user is told where the log of a file written with errors is when no program
// opened it, and a clean file whose log is empty is not opened at all.
TEST_F(LauncherOnPath, ALogNoProgramOpenedIsNamedWithItsPlace)
{
    OpeningOnTheDesktop dialogs;
    GeneratedFilesList list;
    AnnexFileWriter writer(&list);
    writer.setOutputFolder(work.path() + QLatin1Char('/'));
    writer.CRIAR_ARQ(QStringLiteral("A13_20163"));
    writer.logErro(QStringLiteral("1"), CampoVazio, QStringLiteral("CONTRATO"));
    writer.FECHA_ARQ();
    writer.CRIAR_ARQ(QStringLiteral("DPF1216S"));
    writer.FECHA_ARQ();
    // An empty log beside the clean file, as an older run may leave one.
    const QString emptyLog = QDir(work.path()).filePath(QStringLiteral("log_erro_DPF1216S.dat"));
    ASSERT_TRUE(QFile(emptyLog).open(QIODevice::WriteOnly));
    const QString log = QDir::toNativeSeparators(document);

    const struct {
        const char* name;
        int row;
        QByteArray body;
        QStringList opened;
        QString told; // empty: nothing
    } cases[] = {
        {"no program for text files", 0, "exit 3", {document},
         QStringLiteral("Não foi possível abrir o arquivo de log. Ele está em:\n") + log},
        {"an editor took it", 0, "exit 0", {document}, {}},
        {"a clean file whose log is empty", 1, "exit 3", {},
         QStringLiteral("O arquivo DPF1216S.TXT foi gerado sem problemas: o seu log não tem nenhuma ocorrência.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        writeLauncher(c.body);
        list.lstArqs()->selectionModel()->setCurrentIndex(list.model()->index(c.row, 0),
                                                          QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
        list.lstArqsDblClick();
        for (QProcess* launcher : launchersOfDocument())
            awaitEnd(launcher);
        EXPECT_EQ(dialogs.openedDocuments(), c.opened);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.text, c.told);
    }
}

// While the launcher runs the window takes the user's clicks: a second double
// click on the same log starts no second launcher, and the launcher's failure,
// when it comes, names the log's full path once. Once it has ended, a double
// click starts it again.
TEST_F(LauncherOnPath, TheWindowGoesOnWhileTheLauncherRuns)
{
    OpeningOnTheDesktop dialogs;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new GeneratedFilesList(&window);
    layout->addWidget(list);
    AnnexFileWriter writer(list);
    writer.setOutputFolder(work.path() + QLatin1Char('/'));
    writer.CRIAR_ARQ(QStringLiteral("A13_20163"));
    writer.logErro(QStringLiteral("1"), CampoVazio, QStringLiteral("CONTRATO"));
    writer.FECHA_ARQ();
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWindowSystemWaitMs));
    QTreeView* view = list->lstArqs();
    const QPoint onRow = view->visualRect(list->model()->index(0, 0)).center();
    writeLauncher(waitingForRelease());

    doubleClick(view->viewport(), onRow);
    const QList<QProcess*> running = launchersOfDocument();
    ASSERT_EQ(running.size(), 1);
    const QPointer<QProcess> launcher = running[0];
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});

    doubleClick(view->viewport(), onRow);
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});
    EXPECT_EQ(launchersOfDocument().size(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    release(3);
    awaitEnd(launcher);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Erro"));
    EXPECT_EQ(dialogs.shown()[0].request.text,
              QStringLiteral("Não foi possível abrir o arquivo de log. Ele está em:\n")
                  + QDir::toNativeSeparators(document));

    dialogs.clear();
    doubleClick(view->viewport(), onRow);
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{document});
    const QList<QProcess*> again = launchersOfDocument();
    ASSERT_EQ(again.size(), 1);
    release(0);
    awaitEnd(again[0]);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The window closed while the launcher runs: the launcher ends on its own,
// and its failure is not told to a list that is gone.
TEST_F(LauncherOnPath, ClosingTheWindowWhileTheLauncherRuns)
{
    OpeningOnTheDesktop dialogs;
    auto* list = new GeneratedFilesList;
    {
        AnnexFileWriter writer(list);
        writer.setOutputFolder(work.path() + QLatin1Char('/'));
        writer.CRIAR_ARQ(QStringLiteral("A13_20163"));
        writer.logErro(QStringLiteral("1"), CampoVazio, QStringLiteral("CONTRATO"));
        writer.FECHA_ARQ();
    }
    writeLauncher(waitingForRelease());
    list->openLogOf(0);
    const QList<QProcess*> running = launchersOfDocument();
    ASSERT_EQ(running.size(), 1);
    const QPointer<QProcess> launcher = running[0];

    delete list;
    release(3);
    awaitEnd(launcher);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(givenFile(), QFile::encodeName(document));
}

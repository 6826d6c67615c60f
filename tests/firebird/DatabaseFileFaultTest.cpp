// Attachment errors the user can mend outside the program, read from the
// engine's codes on real files: each is told in Portuguese, naming the file.
#include "FbTestBase.h"
#include "platform/firebird/DatabaseFileError.h"
#include "support/HeldDatabases.h"
#include "support/NoiseBytes.h"
#include "support/RefusingSystem.h"
#include "support/ChildTest.h"
#include "support/EngineLockFolder.h"
#include "support/SanitizerFiles.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace qolt::fb;

namespace {

constexpr const char* kFewFilesDatabaseVariable = "QOLT_FB_FEW_FILES_DATABASE";
constexpr const char* kLockFoldersVariable = "QOLT_FB_LOCK_FOLDERS";

class DatabaseFileFaults : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        conn.close();
        QFile f(params.database);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
        ASSERT_GT(whole.size(), 4 * 8192);
    }

    // Attaches `path`; the error the engine gave (code 0 when it attached).
    FbError attach(const QString& path)
    {
        ConnectionParams p = params;
        p.database = path;
        Connection c;
        try {
            c.open(p);
        } catch (const FbError& e) {
            return e;
        }
        return FbError(QStringLiteral("attached"));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return path;
    }

    QByteArray whole;
};

} // namespace

TEST_F(DatabaseFileFaults, EachFaultOfTheFileIsReadFromTheEnginesCodes)
{
    qolt::test::SmallDisk disk(8192);
    const struct {
        const char* name;
        // Makes the file and returns its path; empty when it cannot be made here.
        std::function<QString()> make;
        DatabaseFileFault fault;
        const char* userSees;
    } cases[] = {
        {"random bytes", [&] { return write("RANDOM.FDB", qolt::test::noiseBytes(64 * 1024)); },
         DatabaseFileFault::NotADatabase, "não é um banco de dados do QOLT"},
        {"the database cut to its first pages", [&] { return write("CUT.FDB", whole.left(3 * 8192)); },
         DatabaseFileFault::Damaged, "está danificado: o arquivo não pôde ser lido por inteiro"},
        {"a database on a read-only disk",
         [&] {
             if (!disk.mounted())
                 return QString();
             const QString path = disk.path(QStringLiteral("READONLY.FDB"));
             if (!QFile::copy(params.database, path) || !disk.makeReadOnly())
                 return QString();
             return path;
         },
         DatabaseFileFault::ReadOnly, "está somente para leitura, e o programa precisa gravar nele"},
        {"a missing file", [&] { return m_dir.filePath(QStringLiteral("NONE.FDB")); }, DatabaseFileFault::None, ""},
        // The engine opens no file at all for it, as for its temporary file
        // in a lock folder that wants descriptors.
        {"a name of blanks", [&] { return QStringLiteral(" "); }, DatabaseFileFault::None, ""},
        {"a sound database", [&] { return params.database; }, DatabaseFileFault::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        if (path.isEmpty()) {
            std::cout << "[  SKIPPED ] " << c.name << ": a file system cannot be mounted here (needs root)\n";
            continue;
        }
        const FbError e = attach(path);
        EXPECT_EQ(databaseFileFault(e, path), c.fault) << e.message().toStdString();
        const QString told = databaseFileMessage(c.fault, path);
        if (c.fault == DatabaseFileFault::None) {
            EXPECT_TRUE(told.isEmpty());
            continue;
        }
        EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(path))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.userSees))) << told.toStdString();
        const DatabaseFileError error(e, c.fault, path);
        EXPECT_EQ(error.message(), told);
        EXPECT_EQ(error.engineText(), e.message());
        EXPECT_EQ(error.gdsCodes(), e.gdsCodes());
    }
}

// A second copy of the program on the same installation: another process's
// embedded engine holds the file.
TEST_F(DatabaseFileFaults, AFileAnotherProcessHoldsIsInUseByAnotherCopy)
{
    qolt::test::HeldDatabases other({params.database});
    ASSERT_TRUE(other.holding()) << other.output().toStdString();
    const FbError e = attach(params.database);
    EXPECT_TRUE(e.hasCode(gds::AlreadyOpened)) << e.message().toStdString();
    EXPECT_EQ(databaseFileFault(e, params.database), DatabaseFileFault::InUseByAnotherCopy) << e.message().toStdString();
    const QString told = databaseFileMessage(DatabaseFileFault::InUseByAnotherCopy, params.database);
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\" já está aberto por outra cópia deste programa nesta instalação")
                                  .arg(params.database)))
        << told.toStdString();
}

// The engine's codes decide, not its texts; a refused read-write access of
// another kind, or an I/O error of another operation, is none of these faults.
TEST(DatabaseFileFault, CodesAndTheirArgumentsDecide)
{
    const auto error = [](QList<long> codes, QHash<long, QStringList> arguments, int os) {
        FbError e(QStringLiteral("engine text"), codes.value(0), codes);
        e.setDetail(arguments, os);
        return e;
    };
    const struct {
        const char* name;
        FbError e;
        DatabaseFileFault fault;
        const char* database = "/srv/qolt/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB";
    } cases[] = {
        {"opened by another engine instance", error({gds::IoError, gds::AlreadyOpened}, {{gds::IoError, {"lock"}}}, 0),
         DatabaseFileFault::InUseByAnotherCopy},
        {"not a valid database", error({gds::BadDbFormat}, {}, 0), DatabaseFileFault::NotADatabase},
        {"corrupt", error({gds::DbCorrupt}, {}, 0), DatabaseFileFault::Damaged},
        {"a read cut short", error({gds::IoError, 335544382}, {{gds::IoError, {"read"}}}, 0), DatabaseFileFault::Damaged},
        {"read-write access refused", error({gds::NoPrivilege}, {{gds::NoPrivilege, {"read-write"}}}, 0),
         DatabaseFileFault::ReadOnly},
        {"another access refused", error({gds::NoPrivilege}, {{gds::NoPrivilege, {"CONNECT"}}}, 0),
         DatabaseFileFault::None},
        {"open on a read-only disk", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, EROFS),
         DatabaseFileFault::ReadOnly},
        {"open refused", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, EACCES), DatabaseFileFault::NoAccess},
        {"open not permitted", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, EPERM),
         DatabaseFileFault::NoAccess},
        {"open of a missing file", error({gds::IoError, 335544734}, {{gds::IoError, {"open", "/x/NONE.FDB"}}}, ENOENT),
         DatabaseFileFault::None},
        {"open of a missing file, its name not given", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, ENOENT),
         DatabaseFileFault::None},
        // The engine's temporary file in its lock folder, whose name it could
        // not make for want of a descriptor.
        {"open of no file at all", error({gds::IoError, 335544734}, {{gds::IoError, {"open", ""}}}, ENOENT),
         DatabaseFileFault::TooManyOpenFilesInProgram},
        {"open of no file at all, for a database named by blanks",
         error({gds::IoError, 335544734}, {{gds::IoError, {"open", ""}}}, ENOENT), DatabaseFileFault::None, " "},
        {"open with the program's open files used up", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, EMFILE),
         DatabaseFileFault::TooManyOpenFilesInProgram},
        {"open with the system's open files used up", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, ENFILE),
         DatabaseFileFault::TooManyOpenFilesInSystem},
        {"open refused for a full disk", error({gds::IoError, 335544734}, {{gds::IoError, {"open"}}}, ENOSPC),
         DatabaseFileFault::None},
        {"a refused login", error({gds::LoginRefused}, {}, 0), DatabaseFileFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(databaseFileFault(c.e, QString::fromUtf8(c.database)), c.fault);
    }
}

// A want of open files is told with the words every file refusal uses,
// naming the database, and never as a fault of the file.
TEST(DatabaseFileFault, AWantOfOpenFilesIsToldAsSuch)
{
    const QString path = QStringLiteral("/srv/qolt/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
    const struct {
        DatabaseFileFault fault;
        const char* reason;
    } cases[] = {
        {DatabaseFileFault::TooManyOpenFilesInProgram, "arquivos abertos demais neste programa"},
        {DatabaseFileFault::TooManyOpenFilesInSystem, "arquivos abertos demais no sistema"},
    };
    for (const auto& c : cases) {
        const QString told = databaseFileMessage(c.fault, path);
        EXPECT_TRUE(told.startsWith(QString::fromUtf8("O banco de dados \"%1\" não pôde ser aberto: %2. ")
                                        .arg(path, QString::fromUtf8(c.reason))))
            << told.toStdString();
        EXPECT_TRUE(isWantOfOpenFiles(c.fault));
    }
    for (const DatabaseFileFault other : {DatabaseFileFault::None, DatabaseFileFault::InUseByAnotherCopy,
                                          DatabaseFileFault::Damaged, DatabaseFileFault::NoAccess})
        EXPECT_FALSE(isWantOfOpenFiles(other));
}

// The first attachment of a process, made with a few descriptors left to it,
// fails at whichever of the engine's steps wants one more file: opening the
// database, its lock table or another shared file of its lock folder, or the
// temporary file it makes there for its trace configuration when it is the
// first process of that folder. Each such failure the engine tells as an I/O
// error is a want of open files, never a fault of the database (nor a missing
// file), in the engine's usual lock folder as in one named by FIREBIRD_LOCK,
// where this process is the first. Each count of free descriptors, from none
// up to the count that attaches, is tried as the first attachment of a process
// of its own: one child per lock folder walks the counts, each in a copy of
// itself (see the child below).
TEST_F(DatabaseFileFaults, AWantOfOpenFilesAtEachStepOfTheFirstAttachmentIsTold)
{
    if (qolt::test::typeChecksNeedSpareFiles())
        GTEST_SKIP() << "UBSan's type check needs descriptors of its own: a process at its limit of open files "
                        "cannot run under it";
    const QString database = m_dir.filePath(QStringLiteral("FEW.FDB"));
    ASSERT_TRUE(QFile::copy(params.database, database));
    const QRegularExpression countLine(QStringLiteral("^LEFT (\\d+) (ATTACHED|OTHER ERROR|FAULT (\\d+) IO (\\d+))$"),
                                       QRegularExpression::MultilineOption);
    for (const auto& folder : qolt::test::kEngineLockFolders) {
        SCOPED_TRACE(folder.name);
        QTemporaryDir lockFolders;
        ASSERT_TRUE(lockFolders.isValid());
        QProcessEnvironment env = childTestEnvironment();
        env.insert(QString::fromLatin1(kFewFilesDatabaseVariable), database);
        // The child gives each attempt its lock folder itself.
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        if (folder.own)
            env.insert(QString::fromLatin1(kLockFoldersVariable), lockFolders.path());
        const ChildResult r =
            runChildTest(QStringLiteral("DatabaseFileFaultChild.DISABLED_AttachesWithEachCountOfFilesLeft"), env);
        ASSERT_TRUE(r.ended && r.status == QProcess::NormalExit && r.code == 0) << r.output.toStdString();
        int ioErrors = 0;
        bool attached = false;
        QStringList seen;
        for (auto it = countLine.globalMatch(r.output); it.hasNext();) {
            const QRegularExpressionMatch line = it.next();
            const int left = line.captured(1).toInt();
            SCOPED_TRACE(testing::Message() << left << " descriptors left");
            // Every count from none up, each once, and none after the one that attached.
            ASSERT_FALSE(attached) << r.output.toStdString();
            ASSERT_EQ(left, seen.size()) << r.output.toStdString();
            attached = line.captured(2) == QLatin1String("ATTACHED");
            if (line.captured(3).isEmpty()) {
                seen << QStringLiteral("%1 %2").arg(left).arg(attached ? "attached" : "other error");
                continue;
            }
            ++ioErrors;
            seen << QStringLiteral("%1 I/O error %2").arg(left).arg(line.captured(4));
            EXPECT_EQ(DatabaseFileFault(line.captured(3).toInt()), DatabaseFileFault::TooManyOpenFilesInProgram)
                << r.output.toStdString();
        }
        std::cout << folder.name << ": " << seen.join(", ").toStdString() << std::endl;
        EXPECT_TRUE(attached) << r.output.toStdString();
        EXPECT_GT(ioErrors, 0);
        // Each count in a lock folder of its own had its folder to itself:
        // the engine made its shared files in the one that attached.
        if (folder.own && attached) {
            const QDir last(lockFolders.filePath(QString::number(seen.size() - 1)));
            EXPECT_FALSE(last.entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing in " << last.path().toStdString();
        }
    }
}

namespace {

// Run in a copy of the child below: attaches `database` with every
// descriptor under a low limit taken but `left`, and says how that went:
// "ATTACHED", the fault an I/O error was read as with the system's error
// number, or another error, each with the engine's text; or that the limit
// cannot be lowered.
QString attachWithFilesLeft(const QString& database, int left)
{
    ConnectionParams p;
    p.user = QStringLiteral("SYSDBA");
    p.database = database;
    Connection c;
    // Every descriptor under a low limit taken, then `left` of them given back.
    const rlimit files{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
        return QStringLiteral("the limit of open files cannot be lowered: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    for (int i = 0; i < left && !taken.empty(); ++i) {
        ::close(taken.back());
        taken.pop_back();
    }
    QString told;
    try {
        c.open(p);
        told = QStringLiteral("ATTACHED");
    } catch (const FbError& e) {
        told = e.hasCode(gds::IoError)
            ? QStringLiteral("FAULT %1 IO %2\n").arg(int(databaseFileFault(e, database))).arg(e.osError()) + e.message()
            : QStringLiteral("OTHER ERROR\n") + e.message();
    }
    for (const int fd : taken)
        ::close(fd);
    return told;
}

} // namespace

// Run only as the child above: attaches the database it is given with each
// number of free descriptors from none up to the one that attaches (32 at
// most), saying how each went (attachWithFilesLeft). Each attempt is the first
// attachment of a process: a copy of this one (fork), made with the client
// library loaded and nothing attached, as a process of its own is when it
// first attaches, in the lock folder it is given (FIREBIRD_LOCK: a new folder
// under the one named, each count its own) or the engine's usual one.
TEST(DatabaseFileFaultChild, DISABLED_AttachesWithEachCountOfFilesLeft)
{
    const QString database = qEnvironmentVariable(kFewFilesDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by DatabaseFileFaults.AWantOfOpenFilesAtEachStepOfTheFirstAttachmentIsTold";
    const QString lockFolders = qEnvironmentVariable(kLockFoldersVariable);
    ASSERT_TRUE(ClientLibrary::load());
    bool attached = false;
    for (int left = 0; left <= 32 && !attached; ++left) {
        SCOPED_TRACE(testing::Message() << left << " descriptors left");
        const QByteArray lockFolder =
            lockFolders.isEmpty() ? QByteArray() : QFile::encodeName(lockFolders + QLatin1Char('/') + QString::number(left));
        if (!lockFolder.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(QFile::decodeName(lockFolder)));
        }
        const std::optional<QString> told = qolt::test::inChildProcess([&] {
            if (!lockFolder.isEmpty())
                ::setenv("FIREBIRD_LOCK", lockFolder.constData(), 1);
            const QString said = attachWithFilesLeft(database, left);
            // Detached (above), the engine shut down as a test program ends.
            ClientLibrary::shutDown();
            return said;
        });
        ASSERT_TRUE(told.has_value()) << "no copy of this process could be made";
        std::cout << "\nLEFT " << left << ' ' << told->toStdString() << std::endl;
        ASSERT_TRUE(told->startsWith(QLatin1String("ATTACHED")) || told->startsWith(QLatin1String("FAULT "))
                    || told->startsWith(QLatin1String("OTHER ERROR")))
            << "the attempt: " << told->toStdString();
        attached = *told == QLatin1String("ATTACHED");
    }
}

// Attachment errors the user can mend outside the program, read from the
// engine's codes on real files: each is told in Portuguese, naming the file.
#include "FbTestBase.h"
#include "platform/firebird/DatabaseFileError.h"
#include "support/HeldDatabases.h"
#include "support/NoiseBytes.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <cerrno>
#include <functional>
#include <iostream>

using namespace qolt::fb;

namespace {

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
        EXPECT_EQ(databaseFileFault(e), c.fault) << e.message().toStdString();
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
    EXPECT_EQ(databaseFileFault(e), DatabaseFileFault::InUseByAnotherCopy) << e.message().toStdString();
    const QString told = databaseFileMessage(DatabaseFileFault::InUseByAnotherCopy, params.database);
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\" já está aberto por outra cópia deste programa nesta instalação")
                                  .arg(params.database)))
        << told.toStdString();
}

// The engine's codes decide, not its texts; a refused read-write access of
// another kind, or an I/O error of another operation, is none of these faults.
TEST(DatabaseFileFault, CodesAndTheirArgumentsDecide)
{
    const auto error = [](QList<long> codes, QHash<long, QString> arguments, int os) {
        FbError e(QStringLiteral("engine text"), codes.value(0), codes);
        e.setDetail(arguments, os);
        return e;
    };
    const struct {
        const char* name;
        FbError e;
        DatabaseFileFault fault;
    } cases[] = {
        {"opened by another engine instance", error({gds::IoError, gds::AlreadyOpened}, {{gds::IoError, "lock"}}, 0),
         DatabaseFileFault::InUseByAnotherCopy},
        {"not a valid database", error({gds::BadDbFormat}, {}, 0), DatabaseFileFault::NotADatabase},
        {"corrupt", error({gds::DbCorrupt}, {}, 0), DatabaseFileFault::Damaged},
        {"a read cut short", error({gds::IoError, 335544382}, {{gds::IoError, "read"}}, 0), DatabaseFileFault::Damaged},
        {"read-write access refused", error({gds::NoPrivilege}, {{gds::NoPrivilege, "read-write"}}, 0),
         DatabaseFileFault::ReadOnly},
        {"another access refused", error({gds::NoPrivilege}, {{gds::NoPrivilege, "CONNECT"}}, 0),
         DatabaseFileFault::None},
        {"open on a read-only disk", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, EROFS),
         DatabaseFileFault::ReadOnly},
        {"open refused", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, EACCES), DatabaseFileFault::NoAccess},
        {"open not permitted", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, EPERM),
         DatabaseFileFault::NoAccess},
        {"open of a missing file", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, ENOENT),
         DatabaseFileFault::None},
        {"open with the program's open files used up", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, EMFILE),
         DatabaseFileFault::TooManyOpenFilesInProgram},
        {"open with the system's open files used up", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, ENFILE),
         DatabaseFileFault::TooManyOpenFilesInSystem},
        {"open refused for a full disk", error({gds::IoError, 335544734}, {{gds::IoError, "open"}}, ENOSPC),
         DatabaseFileFault::None},
        {"a refused login", error({gds::LoginRefused}, {}, 0), DatabaseFileFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(databaseFileFault(c.e), c.fault);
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

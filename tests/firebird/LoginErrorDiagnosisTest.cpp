// The embedded engine's login error names no cause: databaseFileFault() reads
// it as a want of open files only when this process can open no more files as
// it reads it, by opening one more (a spare, closed again). Each state of the
// process is made in a child of its own, where the error is read many times.
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbError.h"
#include "support/RefusingSystem.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <unistd.h>

using namespace qolt;
using namespace qolt::fb;

namespace {

// The descriptors this process holds, found without opening one.
std::set<int> heldDescriptors()
{
    std::set<int> held;
    for (int fd = 0; fd < 65536; ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
            held.insert(fd);
    return held;
}

// The descriptors, the first eight of a longer list named with the count.
QString listed(const std::set<int>& descriptors)
{
    QStringList names;
    for (const int fd : descriptors)
        if (names.size() < 8)
            names << QString::number(fd);
    if (descriptors.size() > 8)
        names << QStringLiteral("... (%1 in all)").arg(descriptors.size());
    return names.join(QLatin1Char(' '));
}

QString nameOf(DatabaseFileFault fault)
{
    switch (fault) {
    case DatabaseFileFault::None: return QStringLiteral("none");
    case DatabaseFileFault::InUseByAnotherCopy: return QStringLiteral("in use by another copy");
    case DatabaseFileFault::NotADatabase: return QStringLiteral("not a database");
    case DatabaseFileFault::Damaged: return QStringLiteral("damaged");
    case DatabaseFileFault::ReadOnly: return QStringLiteral("read-only");
    case DatabaseFileFault::NoAccess: return QStringLiteral("no access");
    case DatabaseFileFault::TooManyOpenFilesInProgram: return QStringLiteral("too many open files in the program");
    case DatabaseFileFault::TooManyOpenFilesInSystem: return QStringLiteral("too many open files in the system");
    }
    return QStringLiteral("fault %1").arg(int(fault));
}

// Reads the login error of the database `database` 100 times, each time with
// errno left at EMFILE by an earlier refusal, and says the faults it was read
// as (each once, in their order) and the descriptors that were open after but
// not before, and before but not after.
QString diagnoseLoginError(const QString& database)
{
    const FbError loginError(QStringLiteral("Your user name and password are not defined."), gds::LoginError,
                             {gds::LoginError});
    const std::set<int> before = heldDescriptors();
    QStringList faults;
    for (int i = 0; i < 100; ++i) {
        errno = EMFILE;
        const QString fault = nameOf(databaseFileFault(loginError, database));
        if (!faults.contains(fault))
            faults << fault;
    }
    const std::set<int> after = heldDescriptors();
    std::set<int> opened;
    std::set<int> closed;
    for (const int fd : after)
        if (!before.count(fd))
            opened.insert(fd);
    for (const int fd : before)
        if (!after.count(fd))
            closed.insert(fd);
    return QStringLiteral("read as: %1; left open: [%2]; closed: [%3]")
        .arg(faults.join(QStringLiteral(", ")), listed(opened), listed(closed));
}

QString expected(DatabaseFileFault fault)
{
    return QStringLiteral("read as: %1; left open: []; closed: []").arg(nameOf(fault));
}

} // namespace

// Each state of the process beside the fault its login error is read as: a
// want of open files only when the spare open is refused for one (the
// program's limit, the system's table), and never for a database on a
// server, whose login error is the server's.
TEST(LoginErrorDiagnosis, AWantOfOpenFilesOnlyWhenNoFileCanBeOpenedAsItIsRead)
{
    using Work = std::function<QString()>;
    using Place = std::function<std::optional<QString>(const Work&)>;
    const auto refusing = [](int errorNumber) -> Place {
        return [errorNumber](const Work& work) {
            return test::inRefusingSystem(test::Refused::Opens, errorNumber, work);
        };
    };
    const Place spare = test::inChildProcess;
    const Place stdinClosed = [](const Work& work) {
        return test::inChildProcess([&work] {
            // The spare open gets descriptor 0: a success, closed again.
            ::close(STDIN_FILENO);
            return work();
        });
    };
    const struct {
        const char* name;
        Place place;
        DatabaseFileFault fault;
    } cases[] = {
        {"descriptors to spare", spare, DatabaseFileFault::None},
        {"standard input closed, its descriptor the one to spare", stdinClosed, DatabaseFileFault::None},
        {"none left to the program (its limit reached)", test::withNoFileToSpare,
         DatabaseFileFault::TooManyOpenFilesInProgram},
        {"none left in the system's table", refusing(ENFILE), DatabaseFileFault::TooManyOpenFilesInSystem},
        {"the spare refused for want of permission", refusing(EACCES), DatabaseFileFault::None},
        {"the spare refused as not permitted", refusing(EPERM), DatabaseFileFault::None},
        {"no /dev/null to open", refusing(ENOENT), DatabaseFileFault::None},
    };
    const QString local = QStringLiteral("/srv/qolt/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
    const QString onServer = QStringLiteral("servidor:/srv/qolt/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> read = c.place([&] {
            return QStringLiteral("local: %1\non a server: %2").arg(diagnoseLoginError(local), diagnoseLoginError(onServer));
        });
        if (!read) {
            std::cout << "[  SKIPPED ] " << c.name << ": this state cannot be made here\n";
            continue;
        }
        const QString wanted =
            QStringLiteral("local: %1\non a server: %2").arg(expected(c.fault), expected(DatabaseFileFault::None));
        EXPECT_EQ(*read, wanted);
    }
}

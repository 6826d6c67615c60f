// Whole-file writers on a full disk: the XML documents, the configuration file
// and the datapackets report the failure and leave the old file byte for byte.
#include "support/SmallDisk.h"

#include "xml_export/SalvarXML.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataErrors.h"
#include "platform/files/FileWrite.h"
#include "platform/files/WholeFile.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qolt;

namespace {

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// What the system refuses in inRefusingSystem().
enum class Refused {
    Writes,    // every write to a file
    Creations, // every creation of a file, named or not
};

// Runs `work` in a child process whose system refuses, with `errorNumber`,
// what `what` names, as a disk or a quota that has no room left would, and
// returns what `work` returned; nothing when the refusal cannot be set up here
// (the system's calls cannot be filtered).
constexpr int kCannotRefuse = 77;

std::optional<QString> inRefusingSystem(Refused what, int errorNumber, const std::function<QString()>& work)
{
    int answer[2];
    if (::pipe(answer) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(answer[0]);
        // The low word of a call's argument, which holds a descriptor or the
        // flags of an open.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        const auto low = [](int n) { return __u32(offsetof(seccomp_data, args) + n * sizeof(__u64)); };
#else
        const auto low = [](int n) { return __u32(offsetof(seccomp_data, args) + n * sizeof(__u64) + 4); };
#endif
        const __u32 refuse = SECCOMP_RET_ERRNO | (__u32(errorNumber) & SECCOMP_RET_DATA);
        const __u32 creates = O_CREAT | (O_TMPFILE & ~O_DIRECTORY);
        std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        if (what == Refused::Writes) {
            // A write of any kind to a descriptor past the standard three,
            // the answer's excepted.
            const int calls[] = {__NR_write, __NR_pwrite64, __NR_writev, __NR_pwritev};
            const int count = int(std::size(calls));
            for (int i = 0; i < count; ++i)
                filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(calls[i]), __u8(count - i), 0));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low(0)));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(answer[1]), 1, 0));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 1, 0));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
        } else {
            // An open that creates a file.
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low(2)));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, creates, 1, 0));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
        }
        sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(kCannotRefuse);
        const QByteArray said = work().toUtf8();
        const bool sent = ::write(answer[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(answer[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        said.append(buffer, n);
    }
    ::close(answer[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotRefuse)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("(the child process ended with status %1)").arg(status);
    return QString::fromUtf8(said);
}

} // namespace

// A refusal of the file system is told as what it is: a full disk and an
// exhausted quota both as "disco cheio", when a file is written and when it is
// created; another refusal with the system's own text.
TEST(WholeFile, ADiskOrQuotaWithoutRoomIsToldAsAFullDisk)
{
    const QString full = QStringLiteral("disco cheio");
    const QString otherText = QString::fromLocal8Bit(std::strerror(EIO));
    EXPECT_EQ(writeFailureReason(ENOSPC), full);
    EXPECT_EQ(writeFailureReason(EDQUOT), full);
    EXPECT_EQ(writeFailureReason(EIO), otherText);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PPA.XML"));
    const struct {
        const char* name;
        Refused what;
        int errorNumber;
        QString reason;
    } cases[] = {
        {"a write on a full disk", Refused::Writes, ENOSPC, full},
        {"a write past the quota", Refused::Writes, EDQUOT, full},
        {"a creation on a full disk", Refused::Creations, ENOSPC, full},
        {"a creation past the quota", Refused::Creations, EDQUOT, full},
        {"a write the disk fails", Refused::Writes, EIO, otherText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> reason = inRefusingSystem(c.what, c.errorNumber, [&path] {
            QString error;
            return WholeFile::save(path, QByteArray(100, 'x'), &error) ? QStringLiteral("(saved)") : error;
        });
        if (!reason)
            GTEST_SKIP() << "the system's calls cannot be refused here (seccomp)";
        EXPECT_EQ(*reason, c.reason);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// Each writer first writes a good file, then the disk fills and the same writer
// is asked for a larger file (well under the 16 KB a file buffer holds, so only
// the flush can fail). The writer must fail and the good file stay.
TEST(WholeFile, AFullDiskLeavesTheOldFileAndReportsTheFailure)
{
    struct Case {
        const char* name;
        QByteArray original;
        std::function<void(const QString&)> writeLarger; // must throw or return false
    };
    const QByteArray bigText(6000, 'a');
    const Case cases[] = {
        {"WholeFile::save", QByteArray("old contents\r\n"),
         [&](const QString& path) {
             QString reason;
             if (WholeFile::save(path, bigText, &reason))
                 return;
             EXPECT_FALSE(reason.isEmpty());
             throw std::runtime_error("failed");
         }},
        {"SalvarXML", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<PPA/>\r\n"),
         [&](const QString& path) {
             SalvarXML(QStringList{"<?xml version=\"1.0\"?>", "<PPA>" + QString::fromLatin1(bigText) + "</PPA>"},
                       path);
         }},
        {"IniFile", QByteArray("[QOLT]\r\nAno=2016\r\nCaminho_Base_Dados=/srv/qolt/\r\n"),
         [&](const QString& path) { IniFile(path).writeString("KARU2016 X", "Caminho", QString::fromLatin1(bigText)); }},
        {"ClientDataSet::saveToFile", QByteArray(),
         [&](const QString& path) {
             ClientDataSet ds;
             ds.addField("TEXTO", sql::FieldKind::String, 8000);
             ds.createDataSet();
             ds.append();
             ds.fieldByName("TEXTO").setAsString(QString::fromLatin1(bigText));
             ds.post();
             ds.saveToFile(path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallDisk disk(64);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        const QString path = disk.path("OUT.XML");
        QByteArray original = c.original;
        if (original.isEmpty()) { // a datapacket written by the writer itself
            ClientDataSet ds;
            ds.addField("TEXTO", sql::FieldKind::String, 20);
            ds.createDataSet();
            ds.append();
            ds.fieldByName("TEXTO").setAsString("pequeno");
            ds.post();
            ds.saveToFile(path);
            original = readFileBytes(path);
            ASSERT_FALSE(original.isEmpty());
        } else {
            writeFileBytes(path, original);
        }
        disk.fill();
        bool failed = false;
        try {
            c.writeLarger(path);
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << "the write was reported as done";
        EXPECT_EQ(readFileBytes(path), original);
        EXPECT_EQ(QDir(disk.path(".")).entryList({"*OUT*"}, QDir::Files).size(), 1) << "a temporary file stays";
    }
}

// A program killed while it writes a whole file (an XML document, the
// configuration, a datapacket) leaves the old file as it was and no temporary
// file beside it for a later run to find: the new bytes go to a file without a
// name until they are complete.
TEST(WholeFile, AKilledWriteLeavesTheOldFileAndNothingBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PPA.XML"));
    const QByteArray old("<?xml version=\"1.0\"?>\r\n<PPA/>\r\n");
    writeFileBytes(path, old);
    const QByteArray big(256 * 1024 * 1024, 'x');

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WholeFile::save(path, big);
        ::_exit(0);
    }
    // Killed once it holds a new file in the folder open.
    const QString folder = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    bool caught = false;
    for (int i = 0; i < 20000 && !caught; ++i) {
        QDir fds(QStringLiteral("/proc/%1/fd").arg(child));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().startsWith(folder))
                caught = true;
        if (!caught)
            ::usleep(100);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(caught) << "the write ended before it could be caught";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"PPA.XML"});
    EXPECT_EQ(readFileBytes(path), old);
}

// A whole file (an XML document) whose folder takes no file: the reason names
// the folder in Portuguese, with none of the system's English.
TEST(WholeFile, AFolderThatTakesNoFileIsNamedInTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFolder = dir.filePath(QStringLiteral("PASTA"));
    const QString zip = dir.filePath(QStringLiteral("DADOS.ZIP"));
    for (const QString& file : {notAFolder, zip}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file");
    }
    test::SmallDisk disk(1024);
    const bool readOnly = disk.mounted() && disk.makeReadOnly();
    const struct {
        const char* name;
        QString path;
        QString reason;
        bool possible;
    } cases[] = {
        {"a file in place of the folder", notAFolder + QStringLiteral("/PPA.XML"),
         QStringLiteral("\"%1\" é um arquivo, não uma pasta: escolha outra pasta").arg(notAFolder), true},
        {"a folder two levels under a file", zip + QStringLiteral("/2016/BIM3/PPA.XML"),
         QStringLiteral("\"%1\" é um arquivo, não uma pasta: escolha outra pasta").arg(zip), true},
        {"a missing folder", dir.filePath(QStringLiteral("FALTA/PPA.XML")),
         QStringLiteral("a pasta \"%1\" não existe").arg(dir.filePath(QStringLiteral("FALTA"))), true},
        {"a read-only disk", disk.path(QStringLiteral("PPA.XML")),
         QStringLiteral("a pasta \"%1\" está num disco somente para leitura")
             .arg(QFileInfo(disk.path(QStringLiteral("PPA.XML"))).absolutePath()),
         readOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.possible)
            continue; // a file system cannot be mounted here (needs root)
        QString error;
        EXPECT_FALSE(WholeFile::save(c.path, "<PPA/>", &error));
        EXPECT_TRUE(error.startsWith(c.reason)) << error.toStdString();
    }
}

// A datapacket of the data folder whose folder takes no file: the reason names
// the data folder and what can be done there (the exercise's own folder cannot
// be swapped for another, as an output folder can); the same folder as an
// output folder keeps the output folder's remedy.
TEST(WholeFile, TheDataFolderIsToldWithWhatCanBeDoneInIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFolder = dir.filePath(QStringLiteral("ARQ2016"));
    writeFileBytes(notAFolder, "a file");
    const QString missing = dir.filePath(QStringLiteral("FALTA"));
    const QString closed = dir.filePath(QStringLiteral("FECHADA"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("FECHADA")));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    test::HonouringFileModes modes;
    test::SmallDisk disk(1024);
    const bool readOnly = disk.mounted() && disk.makeReadOnly();
    const QString readOnlyFolder = QFileInfo(disk.path(QStringLiteral("Q.XML"))).absolutePath();
    const struct {
        const char* name;
        QString path;
        QString data;
        QString output;
        bool possible;
    } cases[] = {
        {"a file in place of the folder", notAFolder + QStringLiteral("/Q.XML"),
         QStringLiteral("a pasta de dados \"%1\" não pode existir: \"%1\" é um arquivo, não uma pasta. Remova ou "
                        "renomeie o arquivo (ou confira o caminho dos dados em QOLT.INI) e tente de novo.")
             .arg(notAFolder),
         QStringLiteral("\"%1\" é um arquivo, não uma pasta: escolha outra pasta para os arquivos e gere de novo.")
             .arg(notAFolder),
         true},
        {"a file in place of a folder above it", notAFolder + QStringLiteral("/SUB/Q.XML"),
         QStringLiteral("a pasta de dados \"%1/SUB\" não pode existir: \"%1\" é um arquivo, não uma pasta. Remova ou "
                        "renomeie o arquivo (ou confira o caminho dos dados em QOLT.INI) e tente de novo.")
             .arg(notAFolder),
         QStringLiteral("\"%1\" é um arquivo, não uma pasta: escolha outra pasta para os arquivos e gere de novo.")
             .arg(notAFolder),
         true},
        {"a missing folder", missing + QStringLiteral("/Q.XML"),
         QStringLiteral("a pasta de dados \"%1\" não existe: crie a pasta (ou confira o caminho dos dados em "
                        "QOLT.INI) e tente de novo.")
             .arg(missing),
         QStringLiteral("a pasta \"%1\" não existe: escolha outra pasta para os arquivos e gere de novo.").arg(missing),
         true},
        {"a folder this user may not write", closed + QStringLiteral("/Q.XML"),
         QStringLiteral("não há permissão para gravar na pasta de dados \"%1\": permita a este usuário gravar nela e "
                        "tente de novo.")
             .arg(closed),
         QStringLiteral("não há permissão para gravar na pasta \"%1\": escolha outra pasta para os arquivos e gere de "
                        "novo.")
             .arg(closed),
         modes.active()},
        {"a read-only disk", disk.path(QStringLiteral("Q.XML")),
         QStringLiteral("a pasta de dados \"%1\" está num disco somente para leitura: permita a gravação no disco (ou "
                        "na pasta compartilhada) e tente de novo.")
             .arg(readOnlyFolder),
         QStringLiteral("a pasta \"%1\" está num disco somente para leitura: escolha outra pasta para os arquivos e "
                        "gere de novo.")
             .arg(readOnlyFolder),
         readOnly},
    };
    ClientDataSet cds;
    cds.addField(QStringLiteral("CODIGO"), sql::FieldKind::Integer);
    cds.createDataSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.possible)
            continue; // a file system cannot be mounted, or file modes do not bind (needs root)
        try {
            cds.saveToFile(c.path, FolderKind::Data);
            ADD_FAILURE() << "saved";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(c.path, c.data));
        }
        QString error;
        EXPECT_FALSE(WholeFile::save(c.path, "<Q/>", &error));
        EXPECT_EQ(error, c.output);
    }
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

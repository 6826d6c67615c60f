// Whole-file writers on a full disk: the XML documents, the configuration file
// and the datapackets report the failure and leave the old file byte for byte.
#include "support/RefusingSystem.h"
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
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>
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

} // namespace

// A refusal of the file system is told as what it is: a full disk and an
// exhausted quota both as "disco cheio", when a file is written and when it is
// created; too many open files, in the program or in the system, as such and
// never as a full disk; another refusal with the system's own text. A new
// configuration file refused so is told with the same reason (at the
// program's own limit its folder cannot be looked into first, which is told).
TEST(WholeFile, ADiskOrQuotaWithoutRoomIsToldAsAFullDisk)
{
    const QString full = QStringLiteral("disco cheio");
    const QString inProgram = QStringLiteral("arquivos abertos demais neste programa");
    const QString inSystem = QStringLiteral("arquivos abertos demais no sistema");
    const QString otherText = QString::fromLocal8Bit(std::strerror(EIO));
    EXPECT_EQ(writeFailureReason(ENOSPC), full);
    EXPECT_EQ(writeFailureReason(EDQUOT), full);
    EXPECT_EQ(writeFailureReason(EMFILE), inProgram);
    EXPECT_EQ(writeFailureReason(ENFILE), inSystem);
    EXPECT_EQ(writeFailureReason(EIO), otherText);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PPA.XML"));
    const QString ini = dir.filePath(QStringLiteral("QOLT.INI"));
    const auto unsaved = [&ini](const QString& reason) {
        return QString::fromUtf8("Não foi possível gravar o arquivo de configuração \"%1\": %2").arg(ini, reason);
    };
    const auto unread = [&ini](const QString& reason) {
        return QString::fromUtf8("Não foi possível ler o arquivo de configuração \"%1\": %2").arg(ini, reason);
    };
    using Work = std::function<QString()>;
    const auto refusing = [](test::Refused what, int errorNumber) {
        return [what, errorNumber](const Work& work) { return test::inRefusingSystem(what, errorNumber, work); };
    };
    const struct {
        const char* name;
        std::function<std::optional<QString>(const Work&)> in;
        QString reason;
        QString configuration; // what a save of a new QOLT.INI raises
    } cases[] = {
        {"a write on a full disk", refusing(test::Refused::Writes, ENOSPC), full, unsaved(full)},
        {"a write past the quota", refusing(test::Refused::Writes, EDQUOT), full, unsaved(full)},
        {"a creation on a full disk", refusing(test::Refused::Creations, ENOSPC), full, unsaved(full)},
        {"a creation past the quota", refusing(test::Refused::Creations, EDQUOT), full, unsaved(full)},
        {"a creation at the program's own limit of open files", test::withNoFileToSpare, inProgram,
         unread(inProgram)},
        {"a creation with too many files open in the system", refusing(test::Refused::Creations, ENFILE), inSystem,
         unsaved(inSystem)},
        {"a write the disk fails", refusing(test::Refused::Writes, EIO), otherText, unsaved(otherText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> reason = c.in([&path] {
            QString error;
            return WholeFile::save(path, QByteArray(100, 'x'), &error) ? QStringLiteral("(saved)") : error;
        });
        if (!reason)
            GTEST_SKIP() << "the system's calls cannot be refused here (seccomp, a limit of open files)";
        EXPECT_EQ(*reason, c.reason);
        EXPECT_FALSE(QFileInfo::exists(path));
        const std::optional<QString> told = c.in([&ini] {
            try {
                IniFile(ini).writeString(QStringLiteral("QOLT"), QStringLiteral("Ano"), QStringLiteral("2016"));
            } catch (const IniFileError& e) {
                return e.message();
            }
            return QStringLiteral("(saved)");
        });
        ASSERT_TRUE(told);
        EXPECT_EQ(*told, c.configuration);
        EXPECT_FALSE(QFileInfo::exists(ini));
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

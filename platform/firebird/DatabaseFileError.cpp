#include "platform/firebird/DatabaseFileError.h"
#include "platform/files/ResourceRefusal.h"
#include "platform/firebird/ServerProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qolt::fb {

namespace {

// The want of open files, when this process cannot open one more file now
// (EMFILE or ENFILE); None when it can, or for another refusal.
DatabaseFileFault wantOfOpenFilesNow()
{
    const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (spare >= 0) {
        ::close(spare);
        return DatabaseFileFault::None;
    }
    return errno == EMFILE ? DatabaseFileFault::TooManyOpenFilesInProgram
         : errno == ENFILE ? DatabaseFileFault::TooManyOpenFilesInSystem
                           : DatabaseFileFault::None;
}

} // namespace

DatabaseFileFault databaseFileFault(const FbError& e, const QString& database)
{
    if (e.hasCode(gds::AlreadyOpened))
        return DatabaseFileFault::InUseByAnotherCopy;
    if (e.hasCode(gds::BadDbFormat))
        return DatabaseFileFault::NotADatabase;
    if (e.hasCode(gds::DbCorrupt) || e.hasCode(gds::Corrupt) || e.hasCode(gds::BugCheck)
        || e.hasCode(gds::WrongPageType))
        return DatabaseFileFault::Damaged;
    // At attachment the engine refuses read-write access to a file it could
    // open for reading only.
    if (e.hasCode(gds::NoPrivilege) && e.firstArgument(gds::NoPrivilege) == QLatin1String("read-write"))
        return DatabaseFileFault::ReadOnly;
    if (e.hasCode(gds::IoError)) {
        switch (e.osError()) {
        case EROFS: return DatabaseFileFault::ReadOnly;
        case EACCES:
        case EPERM: return DatabaseFileFault::NoAccess;
        // Opening the file itself or a shared file of the engine's lock
        // folder (its lock table, its monitoring or trace files).
        case EMFILE: return DatabaseFileFault::TooManyOpenFilesInProgram;
        case ENFILE: return DatabaseFileFault::TooManyOpenFilesInSystem;
        default: break;
        }
        // An open of no file at all for a database that has a name: the
        // engine makes a temporary file in its lock folder (its trace
        // configuration, by the first process of that folder), and a name it
        // could not make there, the refusal dropped, is opened as an empty
        // one. The folder took the engine's other shared files just before,
        // so what it refused is one more descriptor: the program's (the whole
        // system's table is all but endless). A missing file is named; a
        // database named by blanks is opened as no file too, and stays a
        // missing one.
        const QStringList arguments = e.arguments(gds::IoError);
        if (e.osError() == ENOENT && arguments.value(0) == QLatin1String("open") && arguments.size() > 1
            && arguments.at(1).isEmpty() && !database.trimmed().isEmpty())
            return DatabaseFileFault::TooManyOpenFilesInProgram;
        // A read that found less than the database says it holds, or that the
        // disk refused.
        if (e.firstArgument(gds::IoError) == QLatin1String("read"))
            return DatabaseFileFault::Damaged;
    }
    // The embedded engine's login error names no cause: it could not open what
    // it checks a login with. When this process has no file left to open at
    // that moment, the cause was the want of open files (the attachment's own
    // files are closed again by then).
    if (e.hasCode(gds::LoginError) && !serverOf(database))
        return wantOfOpenFilesNow();
    return DatabaseFileFault::None;
}

bool isWantOfOpenFiles(DatabaseFileFault fault)
{
    return fault == DatabaseFileFault::TooManyOpenFilesInProgram || fault == DatabaseFileFault::TooManyOpenFilesInSystem;
}

QString databaseFileMessage(DatabaseFileFault fault, const QString& path)
{
    const QString unopened = QStringLiteral("O banco de dados \"%1\" não pôde ser aberto: ").arg(path);
    switch (fault) {
    case DatabaseFileFault::None: return {};
    case DatabaseFileFault::InUseByAnotherCopy:
        return QStringLiteral("O banco de dados \"%1\" já está aberto por outra cópia deste programa nesta instalação "
                              "(ou por outro módulo do QOLT aberto nela). Feche a outra cópia e abra o programa de "
                              "novo.")
            .arg(path);
    case DatabaseFileFault::NotADatabase:
        return QStringLiteral("O arquivo \"%1\" não é um banco de dados do QOLT: está danificado ou foi trocado por "
                              "outro arquivo. Ponha no lugar uma cópia de segurança do banco de dados (ou contate o "
                              "Suporte Técnico Qolt) e abra o programa de novo.")
            .arg(path);
    case DatabaseFileFault::Damaged:
        return QStringLiteral("O banco de dados \"%1\" está danificado: o arquivo não pôde ser lido por inteiro. "
                              "Ponha no lugar uma cópia de segurança dele (ou contate o Suporte Técnico Qolt) e abra "
                              "o programa de novo.")
            .arg(path);
    case DatabaseFileFault::ReadOnly:
        return QStringLiteral("O banco de dados \"%1\" está somente para leitura, e o programa precisa gravar nele. "
                              "Permita a gravação no arquivo e na sua pasta (o disco ou a pasta compartilhada pode "
                              "estar protegido contra gravação) e abra o programa de novo.")
            .arg(path);
    case DatabaseFileFault::NoAccess:
        return QStringLiteral("O sistema não permite abrir o banco de dados \"%1\". Permita a leitura e a gravação "
                              "no arquivo e na sua pasta e abra o programa de novo.")
            .arg(path);
    case DatabaseFileFault::TooManyOpenFilesInProgram:
        return unopened + resourceRefusalReason(EMFILE)
            + QStringLiteral(". Aumente o limite de arquivos abertos do programa (ulimit -n) e abra o programa de novo.");
    case DatabaseFileFault::TooManyOpenFilesInSystem:
        return unopened + resourceRefusalReason(ENFILE)
            + QStringLiteral(". Feche outros programas e abra este programa de novo.");
    }
    return {};
}

DatabaseFileError::DatabaseFileError(const FbError& cause, DatabaseFileFault fault, const QString& path)
    : FbError(databaseFileMessage(fault, path), cause.gdsCode(), cause.gdsCodes(), cause.sqlCode())
    , m_fault(fault)
    , m_path(path)
    , m_engineText(cause.message())
{
    setDetail(cause.allArguments(), cause.osError());
}

DatabaseFileError::DatabaseFileError(const DatabaseFileError& told, const QString& consequence)
    : FbError(told.message() + QLatin1Char(' ') + consequence, told.gdsCode(), told.gdsCodes(), told.sqlCode())
    , m_fault(told.m_fault)
    , m_path(told.m_path)
    , m_engineText(told.m_engineText)
{
    setDetail(told.allArguments(), told.osError());
}

} // namespace qolt::fb

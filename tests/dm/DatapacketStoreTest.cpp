// The datapacket store against an embedded database and a temporary data folder.
#include "app/MainWindow.h"
#include "app/ShellWiring.h"
#include "app/data/DataModule.h"
#include "app/data/DatapacketStore.h"
#include "app/errors/AppException.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"
#include "support/CutReads.h"
#include "support/ErrorTranslation.h"
#include "support/SmallDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include <sys/stat.h>

using namespace qolt;

namespace {

class Store : public ::testing::Test {
protected:
    // Rows of XMLFORFILES: name -> content.
    QMap<QString, QByteArray> rows()
    {
        QMap<QString, QByteArray> out;
        sql::Transaction tr(db.connection());
        fb::Statement st(db.connection(), QStringLiteral("select NOMEARQUIVO, ARQUIVO from XMLFORFILES"));
        st.execute();
        while (st.fetch())
            out.insert(st.value(0).toString(), st.value(1).toByteArray());
        st.close();
        tr.commit();
        return out;
    }

    static void codes(ClientDataSet& cds, const QStringList& codigos)
    {
        cds.close();
        cds.clearFieldDefs();
        cds.addField(QStringLiteral("codigo"), sql::FieldKind::String, 10);
        cds.addField(QStringLiteral("descricao"), sql::FieldKind::String, 60);
        cds.createDataSet();
        for (const QString& c : codigos) {
            cds.append();
            cds.fieldByName(QStringLiteral("codigo")).setAsString(c);
            cds.fieldByName(QStringLiteral("descricao")).setAsString(QStringLiteral("Descrição ") + c);
            cds.post();
        }
    }

    QString data(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(data(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    fixtures::FixtureDatabase db;
    QTemporaryDir dir;
    DatapacketStore store{db.connection()};
};

} // namespace

TEST_F(Store, FileOnDiskIsTakenInOnceUnderItsUpperCaseName)
{
    ClientDataSet source;
    codes(source, {QStringLiteral("1"), QStringLiteral("2")});
    const QByteArray packet = source.saveToBytes();
    writeFile(QStringLiteral("rreo_anexo05.xml"), packet);

    EXPECT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("rreo_anexo05.xml"))));
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("RREO_ANEXO05.XML")});
    EXPECT_EQ(rows().value(QStringLiteral("RREO_ANEXO05.XML")), packet);  // the file's bytes as they were
    EXPECT_EQ(files(), QStringList{QStringLiteral("_IMPORTADO_rreo_anexo05.xml")});

    // A second access finds the row without a file on disk, under any case.
    QFile::remove(data(QStringLiteral("_IMPORTADO_rreo_anexo05.xml")));
    EXPECT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("RREO_ANEXO05.XML"))));
    ClientDataSet loaded;
    store.LOAD_XML_DB(loaded, QStringLiteral("C:\\QOLT_8\\DADOS\\ARQ2016\\Rreo_Anexo05.Xml"));
    ASSERT_TRUE(loaded.isActive());
    EXPECT_EQ(loaded.recordCount(), 2);
    EXPECT_EQ(loaded.fieldByName(QStringLiteral("descricao")).asString(), QStringLiteral("Descrição 1"));
}

TEST_F(Store, EmptyDatasetIsStoredOnlyByTheEmptyForm)
{
    ClientDataSet empty;
    codes(empty, {});
    writeFile(QStringLiteral("VAZIO.XML"), QByteArray("old"));

    store.SAVE_XML_DB(empty, data(QStringLiteral("VAZIO.XML")));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(files(), QStringList{QStringLiteral("VAZIO.XML")});

    store.SAVE_XML_DB_VAZIO(empty, data(QStringLiteral("VAZIO.XML")));
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("VAZIO.XML")});
    EXPECT_EQ(files(), QStringList{QStringLiteral("_IMPORTADO_VAZIO.XML")});

    ClientDataSet loaded;
    store.LOAD_XML_DB(loaded, data(QStringLiteral("VAZIO.XML")));
    EXPECT_TRUE(loaded.isActive());
    EXPECT_EQ(loaded.recordCount(), 0);
    EXPECT_EQ(loaded.fieldCount(), 2);
}

TEST_F(Store, SavingTwiceKeepsOneRowWithTheLastContent)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    store.SAVE_XML_DB(cds, data(QStringLiteral("TAB.XML")));
    codes(cds, {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")});
    store.SAVE_XML_DB(cds, data(QStringLiteral("tab.xml")));

    ASSERT_EQ(rows().size(), 1);
    ClientDataSet loaded;
    store.LOAD_XML_DB(loaded, data(QStringLiteral("TAB.XML")));
    EXPECT_EQ(loaded.recordCount(), 3);
    EXPECT_EQ(loaded.fieldByName(QStringLiteral("codigo")).asString(), QStringLiteral("7"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(Store, AFileBesideItsImportedCopyIsTakenInOnceAndNeverOverWhatWasSavedSince)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    const QByteArray old = cds.saveToBytes();
    writeFile(QStringLiteral("RREO_ANEXO08.XML"), old);
    EXPECT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("RREO_ANEXO08.XML"))));
    // The figures typed and saved, then the old file put back beside its imported copy.
    codes(cds, {QStringLiteral("2"), QStringLiteral("3")});
    store.SAVE_XML_DB(cds, data(QStringLiteral("RREO_ANEXO08.XML")));
    writeFile(QStringLiteral("RREO_ANEXO08.XML"), old);
    ASSERT_EQ(files(), (QStringList{QStringLiteral("RREO_ANEXO08.XML"), QStringLiteral("_IMPORTADO_RREO_ANEXO08.XML")}));

    // The file on disk is taken in once, over the older copy...
    ClientDataSet loaded;
    store.LOAD_XML_DB(loaded, data(QStringLiteral("RREO_ANEXO08.XML")));
    EXPECT_EQ(loaded.recordCount(), 1);
    EXPECT_EQ(files(), QStringList{QStringLiteral("_IMPORTADO_RREO_ANEXO08.XML")});
    QFile copy(data(QStringLiteral("_IMPORTADO_RREO_ANEXO08.XML")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), old);
    // ... and what is saved after it stays at every later access.
    store.SAVE_XML_DB(cds, data(QStringLiteral("RREO_ANEXO08.XML")));
    for (int access = 0; access < 2; ++access) {
        EXPECT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("RREO_ANEXO08.XML"))));
        store.LOAD_XML_DB(loaded, data(QStringLiteral("RREO_ANEXO08.XML")));
        EXPECT_EQ(loaded.recordCount(), 2);
    }
}

// A file that cannot take its imported name stays where it is: every access
// goes on, the user is told once per folder, and the file is taken in again
// only when it changes, never over what was saved since, in this session or
// a later one.
TEST_F(Store, AFileThatCannotTakeItsImportedNameIsTakenInOnceAndSaidOnce)
{
    enum class Blocker { ReadOnlyFolder, FolderUnderTheImportedName };
    for (const Blocker blocker : {Blocker::ReadOnlyFolder, Blocker::FolderUnderTheImportedName}) {
        SCOPED_TRACE(blocker == Blocker::ReadOnlyFolder ? "read-only folder" : "folder under the imported name");
        QTemporaryDir here;
        fixtures::FixtureDatabase base;
        auto file = [&here](const char* name) { return here.path() + QLatin1Char('/') + QLatin1String(name); };
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        ClientDataSet cds;
        codes(cds, {QStringLiteral("1")});
        write(file("P.XML"), cds.saveToBytes());
        write(file("Q.XML"), cds.saveToBytes());
        if (blocker == Blocker::FolderUnderTheImportedName) {
            ASSERT_TRUE(QDir(here.path()).mkdir(QStringLiteral("_IMPORTADO_P.XML")));
            ASSERT_TRUE(QDir(here.path()).mkdir(QStringLiteral("_IMPORTADO_Q.XML")));
        }
        // Readable, not writable: the calling thread honours the folder's mode
        // even as root.
        ASSERT_TRUE(QFile::setPermissions(here.path(), blocker == Blocker::ReadOnlyFolder
                                                           ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                                 | QFile::ExeOther
                                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        test::HonouringFileModes modes;
        ASSERT_TRUE(modes.active());
        ScriptedDialogService dialogs;
        ClientDataSet loaded;
        {
            DatapacketStore session(base.connection());
            EXPECT_TRUE(session.XML_DB_EXISTE(file("P.XML")));
            ASSERT_EQ(dialogs.shown().size(), 1);
            const QString told = dialogs.shown().at(0).request.text;
            EXPECT_TRUE(told.startsWith(QStringLiteral("O arquivo \"P.XML\" da pasta \"") + here.path()
                                        + QStringLiteral("/\" foi importado para o banco de dados, mas não pôde ser "
                                                         "renomeado para \"_IMPORTADO_P.XML\" (")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("só importará de novo este arquivo"))) << told.toStdString();
            EXPECT_EQ(dialogs.shown().at(0).request.icon, DialogIcon::Warning);
            EXPECT_TRUE(QFile::exists(file("P.XML")));
            EXPECT_FALSE(base.connection().inTransaction());

            // The figures typed and saved stay at every later access.
            codes(cds, {QStringLiteral("2"), QStringLiteral("3")});
            session.SAVE_XML_DB(cds, file("P.XML"));
            for (int access = 0; access < 2; ++access) {
                session.LOAD_XML_DB(loaded, file("P.XML"));
                EXPECT_EQ(loaded.recordCount(), 2) << access;
            }
            // Another file of the folder: taken in, not told again.
            session.LOAD_XML_DB(loaded, file("q.xml"));
            EXPECT_EQ(loaded.recordCount(), 1);
            EXPECT_EQ(dialogs.shown().size(), 1);
        }
        {
            // A later session knows the files it must not take in again.
            DatapacketStore later(base.connection());
            later.LOAD_XML_DB(loaded, file("P.XML"));
            EXPECT_EQ(loaded.recordCount(), 2);
            EXPECT_EQ(dialogs.shown().size(), 1);

            // A new version of the file is taken in, and said once more.
            codes(cds, {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
            write(file("P.XML"), cds.saveToBytes());
            later.LOAD_XML_DB(loaded, file("P.XML"));
            EXPECT_EQ(loaded.recordCount(), 3);
            EXPECT_EQ(dialogs.shown().size(), 2);
            later.LOAD_XML_DB(loaded, file("Q.XML"));
            EXPECT_EQ(loaded.recordCount(), 1);
            EXPECT_EQ(dialogs.shown().size(), 2);
        }
        QFile::setPermissions(here.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A file left under its own name is told from the version kept by its bytes
// as well: other bytes under the same time and length (a copy that keeps
// times, an edit that keeps the length) are a new version, taken in by this
// session and by a later one alike; the file saved over is not taken in, nor
// is it when only its time is put back.
TEST_F(Store, AFileLeftUnderItsNameIsToldFromTheKeptVersionByItsBytesToo)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    const QByteArray first = cds.saveToBytes();
    codes(cds, {QStringLiteral("2")});
    const QByteArray other = cds.saveToBytes();
    ASSERT_EQ(first.size(), other.size());
    ClientDataSet saved;
    codes(saved, {QStringLiteral("7"), QStringLiteral("8")});

    const struct {
        const char* name;
        bool otherBytes;
        qint64 timeShift;   // milliseconds
        const char* loaded; // first code loaded: "7" the saved figures, "1"/"2" the file's
    } cases[] = {
        {"the same bytes, time and length", false, 0, "7"},
        {"other bytes, the same time and length", true, 0, "2"},
        {"the same bytes, another time", false, 2000, "1"},
        {"other bytes, another time", true, 2000, "2"},
    };
    ScriptedDialogService dialogs;
    int n = 0;
    for (const bool laterSession : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (laterSession ? ", a later session" : ", this session"));
            const QString name = QStringLiteral("K%1.XML").arg(++n);
            // The imported name is taken by a folder: the file cannot be renamed.
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("_IMPORTADO_") + name));
            writeFile(name, first);
            ASSERT_TRUE(store.XML_DB_EXISTE(data(name)));
            store.SAVE_XML_DB(saved, data(name));
            ASSERT_TRUE(rows().contains(QStringLiteral("_IMPORTADO_") + name));

            const QDateTime time = QFileInfo(data(name)).lastModified();
            {
                QFile f(data(name));
                ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
                f.write(c.otherBytes ? other : first);
                ASSERT_TRUE(f.flush());
                ASSERT_TRUE(f.setFileTime(time.addMSecs(c.timeShift), QFileDevice::FileModificationTime));
            }
            ASSERT_EQ(QFileInfo(data(name)).lastModified(), time.addMSecs(c.timeShift));

            DatapacketStore later(db.connection());
            DatapacketStore& reader = laterSession ? later : store;
            ClientDataSet loaded;
            reader.LOAD_XML_DB(loaded, data(name));
            ASSERT_TRUE(loaded.isActive());
            EXPECT_EQ(loaded.fieldByName(QStringLiteral("codigo")).asString(), QString::fromLatin1(c.loaded));
        }
    }
}

// A version kept before digests were kept ("time size") is compared by its
// time and size alone: the file it stands for is not taken in over what was
// saved since.
TEST_F(Store, AVersionKeptWithoutADigestIsComparedByTimeAndSize)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    writeFile(QStringLiteral("V.XML"), cds.saveToBytes());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("_IMPORTADO_V.XML")));
    const QFileInfo info(data(QStringLiteral("V.XML")));
    ClientDataSet saved;
    codes(saved, {QStringLiteral("7"), QStringLiteral("8")});
    {
        sql::Transaction tr(db.connection());
        for (const auto& [name, content] :
             {std::pair{QStringLiteral("V.XML"), saved.saveToBytes()},
              std::pair{QStringLiteral("_IMPORTADO_V.XML"),
                        QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' '
                            + QByteArray::number(info.size())}}) {
            fb::Statement st(db.connection(),
                             QStringLiteral("insert into XMLFORFILES (NOMEARQUIVO, ARQUIVO) values (:NOME, :ARQUIVO)"));
            st.bind(QStringLiteral("NOME"), name);
            st.bind(QStringLiteral("ARQUIVO"), content);
            st.execute();
        }
        tr.commit();
    }
    ClientDataSet loaded;
    store.LOAD_XML_DB(loaded, data(QStringLiteral("V.XML")));
    EXPECT_EQ(loaded.recordCount(), 2);
    EXPECT_EQ(loaded.fieldByName(QStringLiteral("codigo")).asString(), QStringLiteral("7"));
}

// A file left under its own name that can no longer be read (its mode
// changed, its time and size not) is the version kept, as before digests:
// every access goes on with what was saved since.
TEST_F(Store, AKeptFileThatCannotBeReadIsComparedByTimeAndSize)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    writeFile(QStringLiteral("U.XML"), cds.saveToBytes());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("_IMPORTADO_U.XML")));
    ScriptedDialogService dialogs;
    ASSERT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("U.XML"))));
    codes(cds, {QStringLiteral("7"), QStringLiteral("8")});
    store.SAVE_XML_DB(cds, data(QStringLiteral("U.XML")));
    ASSERT_TRUE(QFile::setPermissions(data(QStringLiteral("U.XML")), QFile::WriteOwner));
    test::HonouringFileModes modes;
    ASSERT_TRUE(modes.active());
    for (const bool laterSession : {false, true}) {
        SCOPED_TRACE(laterSession ? "a later session" : "this session");
        DatapacketStore later(db.connection());
        DatapacketStore& reader = laterSession ? later : store;
        ClientDataSet loaded;
        EXPECT_NO_THROW(reader.LOAD_XML_DB(loaded, data(QStringLiteral("U.XML"))));
        EXPECT_EQ(loaded.isActive() ? loaded.recordCount() : -1, 2);
    }
    QFile::setPermissions(data(QStringLiteral("U.XML")), QFile::ReadOwner | QFile::WriteOwner);
}

// Deleting a datapacket deletes the version kept of its file left under its
// own name: the file still on disk is taken in again at the next access, by
// this session and by a later one, and is then kept again.
TEST_F(Store, DeletingAPacketLetsItsFileStillOnDiskBeTakenInAgain)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1"), QStringLiteral("2")});
    writeFile(QStringLiteral("D.XML"), cds.saveToBytes());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("_IMPORTADO_D.XML")));
    ScriptedDialogService dialogs;
    const QStringList both{QStringLiteral("D.XML"), QStringLiteral("_IMPORTADO_D.XML")};
    ASSERT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("D.XML"))));
    ASSERT_EQ(rows().keys(), both);
    for (const bool laterSession : {false, true}) {
        SCOPED_TRACE(laterSession ? "a later session" : "this session");
        EXPECT_TRUE(store.XML_DB_DELETE(data(QStringLiteral("d.xml"))));
        EXPECT_TRUE(rows().isEmpty());
        DatapacketStore later(db.connection());
        DatapacketStore& reader = laterSession ? later : store;
        EXPECT_TRUE(reader.XML_DB_EXISTE(data(QStringLiteral("D.XML"))));
        ClientDataSet loaded;
        reader.LOAD_XML_DB(loaded, data(QStringLiteral("D.XML")));
        EXPECT_EQ(loaded.isActive() ? loaded.recordCount() : -1, 2);
        EXPECT_EQ(rows().keys(), both);
    }
    // A packet that never had a file kept: its delete leaves the others' rows.
    store.SAVE_XML_DB(cds, data(QStringLiteral("E.XML")));
    EXPECT_TRUE(store.XML_DB_DELETE(data(QStringLiteral("E.XML"))));
    EXPECT_EQ(rows().keys(), both);
}

TEST_F(Store, FailedWriteIsReportedAndKeepsTheFile)
{
    // The key column holds 100 characters: a longer name cannot be stored.
    const QString longName = QString(101, QLatin1Char('A')) + QStringLiteral(".XML");
    writeFile(longName, QByteArray("<DATAPACKET/>"));

    try {
        store.XML_DB_EXISTE(data(longName));
        FAIL() << "the failed write was swallowed";
    } catch (const DatapacketStoreError& e) {
        ScriptedDialogService dialogs;
        test::ErrorTranslationInstalled translation;
        const auto box = TfrmAppException::messageFor(e);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text.startsWith(QStringLiteral("O seguinte erro ocorreu...\rErro:"))) << box->text.toStdString();
        EXPECT_TRUE(box->text.contains(QStringLiteral("truncation"))) << box->text.toStdString();
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(files(), QStringList{longName});
    EXPECT_FALSE(db.connection().inTransaction());
}

TEST_F(Store, InsideTheCallersTransactionTheRowAndTheRenameWaitForItsCommit)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    writeFile(QStringLiteral("T.XML"), "old");
    for (const bool callerCommits : {false, true}) {
        {
            sql::Transaction caller(db.connection());
            store.SAVE_XML_DB(cds, data(QStringLiteral("T.XML")));
            EXPECT_TRUE(db.connection().inTransaction());
            EXPECT_EQ(files(), QStringList{QStringLiteral("T.XML")});  // not renamed before the row is saved
            if (callerCommits)
                caller.commit();
        }
        EXPECT_FALSE(db.connection().inTransaction());
        if (!callerCommits) {
            // Rolled back: no row, and the file stays to be taken in later.
            EXPECT_TRUE(rows().isEmpty());
            EXPECT_EQ(files(), QStringList{QStringLiteral("T.XML")});
        }
    }
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("T.XML")});
    EXPECT_EQ(files(), QStringList{QStringLiteral("_IMPORTADO_T.XML")});
}

// Whichever way a file on disk reaches the store (taken in by an access, or
// overwritten by a save), it takes its "_IMPORTADO_" name only once the
// transaction that stored it has committed. A caller's transaction that rolls
// back, or whose commit the database refuses, leaves the file under its own
// name with its bytes, and no later commit of other work renames it: the next
// access takes it in whole.
TEST_F(Store, AFileIsRenamedOnlyAfterTheCommitThatStoredIt)
{
    // A commit the database refuses: a commit trigger that fails when the
    // transaction asks it to.
    fixtures::execute(db.connection(), QStringLiteral("CREATE EXCEPTION E_COMMIT_REFUSED 'commit refused'"));
    fixtures::execute(db.connection(),
                      QStringLiteral("CREATE TRIGGER T_REFUSE_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                                     "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE_COMMIT') = '1') THEN "
                                     "EXCEPTION E_COMMIT_REFUSED; END"));
    enum class Way { Exists, Load, Save, SaveEmpty };
    enum class End { RolledBack, CommitRefused, Committed };
    int n = 0;
    for (const Way way : {Way::Exists, Way::Load, Way::Save, Way::SaveEmpty}) {
        for (const End end : {End::RolledBack, End::CommitRefused, End::Committed}) {
            const QString name = QStringLiteral("P%1.XML").arg(++n);
            SCOPED_TRACE(name.toStdString());
            ClientDataSet onDisk;
            codes(onDisk, {QStringLiteral("disco %1").arg(n)});
            const QByteArray fileBytes = onDisk.saveToBytes();
            writeFile(name, fileBytes);
            ClientDataSet saved;
            codes(saved, way == Way::SaveEmpty ? QStringList{} : QStringList{QStringLiteral("novo %1").arg(n)});
            const QByteArray savedBytes = saved.saveToBytes();
            {
                sql::Transaction caller(db.connection());
                switch (way) {
                case Way::Exists:
                    EXPECT_TRUE(store.XML_DB_EXISTE(data(name)));
                    break;
                case Way::Load: {
                    ClientDataSet loaded;
                    store.LOAD_XML_DB(loaded, data(name));
                    EXPECT_EQ(loaded.recordCount(), 1);
                    break;
                }
                case Way::Save:
                    store.SAVE_XML_DB(saved, data(name));
                    break;
                case Way::SaveEmpty:
                    store.SAVE_XML_DB_VAZIO(saved, data(name));
                    break;
                }
                // Stored in the caller's transaction, not yet committed.
                EXPECT_TRUE(db.connection().inTransaction());
                EXPECT_TRUE(files().contains(name));
                if (end == End::CommitRefused) {
                    fb::Statement refuse(db.connection(),
                                         QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', "
                                                        "'REFUSE_COMMIT', '1') FROM RDB$DATABASE"));
                    refuse.execute();
                    ASSERT_TRUE(refuse.fetch());
                    refuse.close();
                    EXPECT_ANY_THROW(caller.commit());
                } else if (end == End::Committed) {
                    caller.commit();
                }
            }
            EXPECT_FALSE(db.connection().inTransaction());
            QFile file(data(name));
            if (end == End::Committed) {
                EXPECT_FALSE(file.exists());
                EXPECT_TRUE(files().contains(DatapacketStore::importedName(name)));
                EXPECT_EQ(rows().value(DatapacketStore::keyOf(name)),
                          way == Way::Exists || way == Way::Load ? fileBytes : savedBytes);
                continue;
            }
            // Nothing stored, the file under its own name with its bytes...
            EXPECT_FALSE(rows().contains(DatapacketStore::keyOf(name)));
            EXPECT_FALSE(files().contains(DatapacketStore::importedName(name)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), fileBytes);
            file.close();
            // ... also after other work commits ...
            ClientDataSet other;
            codes(other, {QStringLiteral("outro")});
            store.SAVE_XML_DB(other, data(QStringLiteral("OUTRO.XML")));
            EXPECT_TRUE(files().contains(name));
            // ... and taken in whole at the next access.
            EXPECT_TRUE(store.XML_DB_EXISTE(data(name)));
            EXPECT_EQ(rows().value(DatapacketStore::keyOf(name)), fileBytes);
            EXPECT_FALSE(files().contains(name));
        }
    }
}

// The caller's transaction may outlive the store that wrote in it: its commit
// still renames the file.
TEST_F(Store, AStoreGoneBeforeTheCallersCommitStillRenamesTheFile)
{
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    writeFile(QStringLiteral("G.XML"), "old");
    {
        sql::Transaction caller(db.connection());
        {
            DatapacketStore shortLived(db.connection());
            shortLived.SAVE_XML_DB(cds, data(QStringLiteral("G.XML")));
        }
        EXPECT_EQ(files(), QStringList{QStringLiteral("G.XML")});
        caller.commit();
    }
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("G.XML")});
    EXPECT_EQ(files(), QStringList{QStringLiteral("_IMPORTADO_G.XML")});
}

TEST_F(Store, MissingNamesAndDeletion)
{
    ClientDataSet untouched;
    codes(untouched, {QStringLiteral("5")});
    EXPECT_FALSE(store.XML_DB_EXISTE(data(QStringLiteral("NADA.XML"))));
    store.LOAD_XML_DB(untouched, data(QStringLiteral("NADA.XML")));
    EXPECT_EQ(untouched.recordCount(), 1);
    EXPECT_EQ(untouched.fieldByName(QStringLiteral("codigo")).asString(), QStringLiteral("5"));

    EXPECT_TRUE(store.XML_DB_DELETE(data(QStringLiteral("NADA.XML"))));
    store.SAVE_XML_DB(untouched, data(QStringLiteral("X.XML")));
    EXPECT_TRUE(store.XML_DB_DELETE(data(QStringLiteral("x.xml"))));
    EXPECT_FALSE(store.XML_DB_EXISTE(data(QStringLiteral("X.XML"))));

    // A name with a quote is a name like any other.
    store.SAVE_XML_DB(untouched, data(QStringLiteral("D'X.XML")));
    EXPECT_TRUE(store.XML_DB_EXISTE(data(QStringLiteral("d'x.xml"))));

    fb::Connection closed;
    DatapacketStore broken(closed);
    EXPECT_FALSE(broken.XML_DB_DELETE(data(QStringLiteral("X.XML"))));
}

TEST_F(Store, MainWindowAndDataModuleWorkOnTheSessionsOneStore)
{
    app::TFrmPrincipalvukqx window;
    window.Conexao.beforeConnect = nullptr;
    window.Conexao.params() = db.params();
    ASSERT_TRUE(window.Conexao.open());
    app::createDataModule(window);
    ASSERT_NE(DM, nullptr);
    EXPECT_EQ(&DM->store(), &window.session().store());
    EXPECT_EQ(&window.session().datapackets(), &window.session().store());

    ClientDataSet source;
    codes(source, {QStringLiteral("7")});
    writeFile(QStringLiteral("rgf_anexo01.xml"), source.saveToBytes());
    EXPECT_TRUE(window.XML_DB_EXISTE(data(QStringLiteral("rgf_anexo01.xml"))));
    EXPECT_EQ(files(), QStringList{QStringLiteral("_IMPORTADO_rgf_anexo01.xml")});
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("RGF_ANEXO01.XML")});

    // What one side stores the other finds: there is one store.
    codes(source, {QStringLiteral("8"), QStringLiteral("9")});
    DM->SAVE_XML_DB(source, data(QStringLiteral("OUTRO.XML")));
    ClientDataSet loaded;
    window.LOAD_XML_DB(loaded, data(QStringLiteral("outro.xml")));
    ASSERT_TRUE(loaded.isActive());
    EXPECT_EQ(loaded.recordCount(), 2);
    EXPECT_FALSE(window.XML_DB_EXISTE(data(QStringLiteral("NADA.XML"))));
    // The engine's view of the store answers the same.
    EXPECT_TRUE(window.session().datapackets().XML_DB_EXISTE(data(QStringLiteral("Outro.xml"))));
}

// A packet on disk this user may not read: the store tells it in Portuguese,
// naming the file, and takes nothing in; the file stays as it was.
TEST_F(Store, AnUnreadablePacketIsToldInPortugueseNamingIt)
{
    ClientDataSet source;
    codes(source, {QStringLiteral("1")});
    writeFile(QStringLiteral("RREO_ANEXO05.XML"), source.saveToBytes());
    const QString file = data(QStringLiteral("RREO_ANEXO05.XML"));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner));
    {
        test::HonouringFileModes modes;
        if (!modes.active())
            GTEST_SKIP() << "file modes cannot be made to apply here";
        ScriptedDialogService dialogs;
        test::ErrorTranslationInstalled translation;
        try {
            store.XML_DB_EXISTE(file);
            ADD_FAILURE() << "an unreadable packet was taken in";
        } catch (const DatapacketStoreError& e) {
            const auto box = TfrmAppException::messageFor(e);
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->text.endsWith(
                QStringLiteral("Não foi possível abrir o arquivo \"%1\": não há permissão para ler o arquivo").arg(file)))
                << box->text.toStdString();
        }
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(files(), QStringList{QStringLiteral("RREO_ANEXO05.XML")});
    EXPECT_FALSE(db.connection().inTransaction());
}

// A datapacket's name taken by something that is no file (a folder, a
// symbolic link to nothing, as of a share that is not mounted, a channel) or
// whose folder cannot be looked at is told once, in Portuguese, naming the
// file, why, and what the store then uses; every access goes on as for a
// missing file: the version taken in before, when the store holds one, else
// none. A regular file and a name with nothing under it are not told.
TEST_F(Store, ANameTakenByNoFileIsToldOnceAndAccessesGoOnAsForAMissingFile)
{
    const QString name = QStringLiteral("RREO_ANEXO05.XML");
    const QString goesOnWithout = QStringLiteral("O sistema continua como se ele não existisse.");
    const QString keepsStored = QStringLiteral(
        "O sistema continua usando a versão dele importada antes para o banco de dados, que pode ser mais antiga.");
    // Puts what the case stands under `folder`/RREO_ANEXO05.XML and returns
    // the folder the store is asked in.
    using Place = std::function<QString(const QString& folder)>;
    const struct {
        const char* name;
        Place place;
        // The reason told, "%1" standing for the folder made; empty: not told.
        QString reason;
    } cases[] = {
        {"a folder",
         [&](const QString& folder) {
             EXPECT_TRUE(QDir(folder).mkdir(name));
             return folder;
         },
         QStringLiteral("é uma pasta, não um arquivo")},
        {"a symbolic link to a share that is not mounted",
         [&](const QString& folder) {
             EXPECT_TRUE(QFile::link(folder + QStringLiteral("/REDE/") + name, folder + QLatin1Char('/') + name));
             return folder;
         },
         QStringLiteral("é um link simbólico para \"%1/REDE/RREO_ANEXO05.XML\", que não foi encontrado")},
        {"a symbolic link to a folder",
         [&](const QString& folder) {
             EXPECT_TRUE(QDir(folder).mkdir(QStringLiteral("REDE")));
             EXPECT_TRUE(QFile::link(folder + QStringLiteral("/REDE"), folder + QLatin1Char('/') + name));
             return folder;
         },
         QStringLiteral("é uma pasta, não um arquivo")},
        {"a channel",
         [&](const QString& folder) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), 0600), 0);
             return folder;
         },
         QStringLiteral("não é um arquivo comum (é um dispositivo ou um canal)")},
        {"a data folder this user may not enter",
         [&](const QString& folder) {
             const QString closed = folder + QStringLiteral("/FECHADA");
             EXPECT_TRUE(QDir(folder).mkdir(QStringLiteral("FECHADA")));
             EXPECT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner));
             return closed;
         },
         QStringLiteral("não há permissão para abrir a pasta do arquivo")},
        {"a data folder that is a file",
         [&](const QString& folder) {
             QFile f(folder + QStringLiteral("/DADOS.ZIP"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return folder + QStringLiteral("/DADOS.ZIP");
         },
         QStringLiteral("\"%1/DADOS.ZIP\" é um arquivo, não uma pasta")},
        {"nothing", [](const QString& folder) { return folder; }, QString()},
    };
    ClientDataSet older;
    codes(older, {QStringLiteral("antigo")});
    test::HonouringFileModes modes;
    ASSERT_TRUE(modes.active());
    for (const auto& c : cases) {
        for (const bool stored : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stored ? ", an older version stored" : ", nothing stored"));
            QTemporaryDir here;
            const QString folder = c.place(here.path());
            const QString file = folder + QLatin1Char('/') + name;
            ASSERT_TRUE(store.XML_DB_DELETE(file));
            if (stored)
                store.SAVE_XML_DB(older, file);
            ScriptedDialogService dialogs;
            DatapacketStore session(db.connection());
            ClientDataSet loaded;
            EXPECT_EQ(session.XML_DB_EXISTE(file), stored);
            session.LOAD_XML_DB(loaded, file);
            EXPECT_EQ(session.XML_DB_EXISTE(file), stored);
            EXPECT_EQ(loaded.isActive(), stored);
            if (stored) {
                EXPECT_EQ(loaded.fieldByName(QStringLiteral("codigo")).asString(), QStringLiteral("antigo"));
            }
            QStringList told;
            if (!c.reason.isEmpty())
                told << QStringLiteral("O arquivo \"%1\" da pasta \"%2/\" não pôde ser lido: %3. ")
                                .arg(name, folder, QString(c.reason).replace(QStringLiteral("%1"), here.path()))
                            + (stored ? keepsStored : goesOnWithout);
            EXPECT_EQ(dialogs.texts(), told);
            for (const ScriptedDialogService::Shown& shown : dialogs.shown())
                EXPECT_EQ(shown.request.icon, DialogIcon::Warning);
            EXPECT_FALSE(db.connection().inTransaction());
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
}

// What stands under the name is told again when it changes, and again when
// it comes back after a file stood there, which is then taken in at once.
TEST_F(Store, ANameTakenByNoFileIsToldAgainOnlyWhenWhatStandsThereChanges)
{
    const QString file = data(QStringLiteral("RREO_ANEXO05.XML"));
    ScriptedDialogService dialogs;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("RREO_ANEXO05.XML")));
    EXPECT_FALSE(store.XML_DB_EXISTE(file));
    EXPECT_FALSE(store.XML_DB_EXISTE(file));
    EXPECT_EQ(dialogs.shown().size(), 1);

    // A link to the share in its place: told, once.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("RREO_ANEXO05.XML")));
    ASSERT_TRUE(QFile::link(data(QStringLiteral("REDE/RREO_ANEXO05.XML")), file));
    EXPECT_FALSE(store.XML_DB_EXISTE(file));
    EXPECT_FALSE(store.XML_DB_EXISTE(file));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.texts().at(1).contains(QStringLiteral("link simbólico"))) << dialogs.texts().at(1).toStdString();

    // The share mounted: the file is taken in, nothing told.
    ClientDataSet source;
    codes(source, {QStringLiteral("1")});
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("REDE")));
    writeFile(QStringLiteral("REDE/RREO_ANEXO05.XML"), source.saveToBytes());
    EXPECT_TRUE(store.XML_DB_EXISTE(file));
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(rows().keys(), QStringList{QStringLiteral("RREO_ANEXO05.XML")});

    // Unmounted again: told again, with the version taken in.
    ASSERT_TRUE(QFile::remove(data(QStringLiteral("REDE/RREO_ANEXO05.XML"))));
    ASSERT_TRUE(QFile::link(data(QStringLiteral("REDE/RREO_ANEXO05.XML")), file));
    EXPECT_TRUE(store.XML_DB_EXISTE(file));
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_TRUE(dialogs.texts().at(2).endsWith(QStringLiteral("importada antes para o banco de dados, que pode ser "
                                                              "mais antiga.")))
        << dialogs.texts().at(2).toStdString();
}

// A packet whose read the disk refuses part of the way is told, naming it,
// and nothing of it is taken in.
TEST_F(Store, APacketTheDiskRefusesToReadIsToldAndNothingIsTakenIn)
{
    // Reading the program's own memory where nothing is mapped: the system
    // refuses the read with EIO, as a disk with a bad block does.
    const QString file = QStringLiteral("/proc/self/mem");
    try {
        store.XML_DB_EXISTE(file);
        ADD_FAILURE() << "a packet the disk refused to read was taken in";
    } catch (const DatapacketStoreError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível abrir o arquivo \"/proc/self/mem\": erro de leitura do "
                                              "disco"));
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(db.connection().inTransaction());
}

// A packet of 5,000 bytes whose reads the disk cuts short (a bad block
// further in, a share that drops, the file cut while it is read): told
// naming the file, and nothing is taken in or renamed; a packet read to its
// last byte is taken in whole, whatever a read past its end would do.
TEST_F(Store, APacketTheDiskCutsShortIsToldAndNothingIsTakenIn)
{
    using test::CutEnd;
    const struct {
        const char* name;
        qint64 at;
        CutEnd end;
        const char* reason; // null: taken in whole
    } cases[] = {
        {"CORTE_100_EIO.XML", 100, CutEnd::ReadError, "erro de leitura do disco"},
        {"CORTE_4999_EIO.XML", 4999, CutEnd::ReadError, "erro de leitura do disco"},
        {"CORTE_100_FIM.XML", 100, CutEnd::FileEnd,
         "a leitura terminou antes do fim do arquivo (100 de 5.000 bytes lidos)"},
        {"CORTE_4999_FIM.XML", 4999, CutEnd::FileEnd,
         "a leitura terminou antes do fim do arquivo (4.999 de 5.000 bytes lidos)"},
        {"CORTE_5000_EIO.XML", 5000, CutEnd::ReadError, nullptr},
        {"CORTE_5000_FIM.XML", 5000, CutEnd::FileEnd, nullptr},
    };
    if (test::handedToChildWithCutReads(cases))
        return;
    ClientDataSet source;
    codes(source, {QStringLiteral("1"), QStringLiteral("2")});
    QByteArray packet = source.saveToBytes();
    ASSERT_LT(packet.size(), 5000);
    packet += QByteArray(5000 - packet.size(), ' '); // blanks after the packet's end, which XML allows
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        writeFile(name, packet);
        const QString file = data(name);
        if (c.reason) {
            try {
                store.XML_DB_EXISTE(file);
                ADD_FAILURE() << "a packet the disk cut short was taken in";
            } catch (const DatapacketStoreError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                           .arg(file, QString::fromUtf8(c.reason)));
            }
            EXPECT_FALSE(rows().contains(name));
            EXPECT_TRUE(files().contains(name));
            EXPECT_FALSE(files().contains(QStringLiteral("_IMPORTADO_") + name));
        } else {
            EXPECT_TRUE(store.XML_DB_EXISTE(file));
            EXPECT_EQ(rows().value(name), packet);
            EXPECT_FALSE(files().contains(name));
            EXPECT_TRUE(files().contains(QStringLiteral("_IMPORTADO_") + name));
            ClientDataSet loaded;
            store.LOAD_XML_DB(loaded, file);
            EXPECT_EQ(loaded.isActive() ? loaded.recordCount() : -1, 2);
        }
        EXPECT_FALSE(db.connection().inTransaction());
    }
}

// A file saved over that cannot take its imported name, while the disk cuts
// its reads short, is kept by its time and size alone, never by a digest of
// part of it: once its reads are whole again, it is still the version saved
// over and is not taken in over what was saved.
TEST_F(Store, AFileKeptWhileTheDiskCutItShortIsNotTakenInOverWhatWasSaved)
{
    if (test::handedToChildWithCutReads(QList<test::CutRead>{{QStringLiteral("CORTADO.XML"), 100}}))
        return;
    ClientDataSet cds;
    codes(cds, {QStringLiteral("1")});
    writeFile(QStringLiteral("CORTADO.XML"), cds.saveToBytes());
    // The imported name is taken by a folder: the file cannot be renamed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("_IMPORTADO_CORTADO.XML")));
    ScriptedDialogService dialogs;
    codes(cds, {QStringLiteral("7"), QStringLiteral("8")});
    store.SAVE_XML_DB(cds, data(QStringLiteral("CORTADO.XML")));
    ASSERT_TRUE(rows().contains(QStringLiteral("_IMPORTADO_CORTADO.XML")));
    // The same file under the same key (the name in any case), its reads no
    // longer cut; the rename keeps its time and size.
    ASSERT_TRUE(QFile::rename(data(QStringLiteral("CORTADO.XML")), data(QStringLiteral("cortado.xml"))));
    ClientDataSet loaded;
    store.LOAD_XML_DB(loaded, data(QStringLiteral("cortado.xml")));
    EXPECT_EQ(loaded.isActive() ? loaded.recordCount() : -1, 2);
    EXPECT_TRUE(QFile::exists(data(QStringLiteral("cortado.xml"))));
}

TEST_F(Store, ACorruptPacketIsReportedWithItsName)
{
    writeFile(QStringLiteral("RREO_ANEXO05.XML"), QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));
    ClientDataSet cds;
    try {
        store.LOAD_XML_DB(cds, data(QStringLiteral("RREO_ANEXO05.XML")));
        FAIL() << "a corrupt packet was loaded";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("RREO_ANEXO05.XML"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Datapacket XML inválido"))) << e.message().toStdString();
    }
    EXPECT_FALSE(cds.isActive());
}

#pragma once
// Shared pieces of the XML export tests: an embedded Firebird database with the
// plan's tables and rows, the generator window's view recorded, file helpers and
// the schema check of a written document.
#include "fixtures/FixtureDatabase.h"
#include "fixtures/PpaSchema.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/system/ChildProcess.h"
#include "xml_export/XmlSubmission.h"
#include "platform/sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace xmltest {

// The demo exercise's database (entities, budget lines, the plan's rows) in a
// temporary folder, with a backend over it.
class PpaDatabase {
public:
    PpaDatabase() : fdb(options()) {}

    static qolt::fixtures::FixtureDatabase::Options options()
    {
        qolt::fixtures::FixtureDatabase::Options o;
        o.year = 2016;
        o.demoRows = true;
        return o;
    }

    void run(const QString& sql, const QVariantList& values = {})
    {
        qolt::sql::Transaction tr(conn);
        qolt::fb::Statement st(conn, sql);
        st.execute(values);
        tr.commit();
    }

    qolt::fixtures::FixtureDatabase fdb;
    qolt::fb::Connection& conn = fdb.connection();
    qolt::fb::FbBackend backend{conn};
};

// One demo database shared by the tests of this program (building it takes a few
// seconds). A test that changes rows puts them back with an Undo.
PpaDatabase& sharedDb();

// Runs its statements when it goes out of scope.
class Undo {
public:
    explicit Undo(PpaDatabase& db) : m_db(db) {}
    ~Undo()
    {
        for (auto it = m_steps.crbegin(); it != m_steps.crend(); ++it)
            m_db.run(it->first, it->second);
    }
    void add(const QString& sql, const QVariantList& values = {}) { m_steps.append({sql, values}); }

private:
    PpaDatabase& m_db;
    QList<QPair<QString, QVariantList>> m_steps;
};

// What the run and the generators showed on the window.
class RecordingView : public qolt::xmlexport::XmlRunView {
public:
    void setCurrentFile(const QString& caption) override { label = caption; }
    void setFileMaximum(int maximum) override { fileMax = maximum; }
    void setFilePosition(int position) override { filePos = position; }
    void stepFile() override { ++filePos; }
    void setOverallMaximum(int maximum) override { overallMax = maximum; }
    void setOverallPosition(int position) override { overallPos = position; }
    void stepOverall() override { ++overallPos; }
    void focusFolder() override { ++folderFocused; }

    QString label;
    int fileMax = -1, filePos = -1, overallMax = -1, overallPos = -1, folderFocused = 0;
};

// A binding type and its children's tags in schema order, as a document's tables give them.
struct TypeShape {
    const char* type;
    QStringList children;
};

// A generator's test: the shared demo database, a temporary output folder and the
// run's context (exercise 2016, created on 2016-03-01) with a recording view.
class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { prepareRun(ctx, out, view); }

public:
    // A run of exercise 2016 created on 2016-03-01 into `out`, shown on `view`.
    static void prepareRun(qolt::xmlexport::XmlGenContext& ctx, const QTemporaryDir& out, RecordingView& view)
    {
        ASSERT_TRUE(out.isValid());
        ctx.folder = out.path() + QLatin1Char('/');
        ctx.ANO = 2016;
        ctx.today = QDate(2016, 3, 1);
        ctx.view = &view;
    }

protected:

    PpaDatabase& db = sharedDb();
    QTemporaryDir out;
    RecordingView view;
    qolt::xmlexport::XmlGenContext ctx{db.backend};
};

// The declaration and the six header leaves of a hand-made document, remessa left open.
inline QByteArray envelopeStart(int tipoRemessa)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n"
           "<codigoOrgao>1</codigoOrgao><cpfGestor/><tipoRemessa>" + QByteArray::number(tipoRemessa) +
           "</tipoRemessa><ano>2016</ano><dataCriacao>2016-01-01</dataCriacao><sistemaGerador/>\r\n";
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lines of a CP1252 / ISO-8859-1 file split at CR LF (the last empty piece dropped).
inline QStringList latin1Lines(const QString& path)
{
    QStringList lines = QString::fromLatin1(readBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Validates `path` against a hand-written schema of this folder ("ppa.xsd");
// returns xmllint's complaints, or an empty text when the document is valid.
inline QString validateAgainst(const QString& path, const char* schema)
{
    QProcess p;
    qolt::handOnlyStandardFiles(p);
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"),
             QStringLiteral(QOLT_TEST_DATA_DIR "/xml_export/") + QLatin1String(schema), path});
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()) + QString::fromLocal8Bit(p.readAllStandardOutput());
    return QString();
}

inline QString validatePpa(const QString& path)
{
    return validateAgainst(path, "ppa.xsd");
}

inline QString validateLdo(const QString& path)
{
    return validateAgainst(path, "ldo.xsd");
}

inline QString validateLoa(const QString& path)
{
    return validateAgainst(path, "loa.xsd");
}

} // namespace xmltest

#pragma once
// A fresh accounting database with the run's tables and the demo rows, the
// data, tables, configuration and output folders of one run, and a panel that
// records what the run did to it.
#include "annex_text/AnnexFileWriter.h"
#include "run/GenerationRun.h"
#include "platform/system/WaitWindow.h"
#include "fixtures/DemoData.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/firebird/FbStatement.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/text/Cp1252.h"
#include "ScriptedBackend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class RecordingPanel : public qolt::RunPanel {
public:
    void clearFiles() override { events << QStringLiteral("clear"); }
    void startFiles(int maximum) override { events << QStringLiteral("start:%1").arg(maximum); }
    void stepFile() override { events << QStringLiteral("stepFile"); }
    void lock() override
    {
        events << QStringLiteral("lock");
        locked = true;
    }
    void unlock() override
    {
        events << QStringLiteral("unlock");
        locked = false;
    }
    void focus(const QString& control) override { events << QStringLiteral("focus:") + control; }
    void setRecordsMaximum(int maximum) override { recordsMaximum = maximum; }
    void stepRecord() override { ++records; }
    // The wait window the exports show, recorded among the events.
    qolt::WaitWindow* waitWindow() override { return &m_wait; }

    QStringList events;
    bool locked = false;
    int recordsMaximum = -1;
    int records = 0;

private:
    struct RecordedWait : qolt::WaitWindow {
        explicit RecordedWait(QStringList& events) : events(events) {}
        void show(const QString& caption) override { events << QStringLiteral("wait:") + caption; }
        void close() noexcept override { events << QStringLiteral("waitClosed"); }
        QStringList& events;
    };
    RecordedWait m_wait{events};
};

// Replaces every step of `run` by one that records its box in `calls` (an
// export step also steps the run's file count, as the exports do).
inline void recordRunSteps(qolt::GenerationRun& run, QStringList& calls)
{
    QList<qolt::RunStep> text, exports;
    for (const qolt::RunStep& s : qolt::textFileSteps())
        text << qolt::RunStep{s.box, [&calls, box = s.box](qolt::RunContext&) { calls << box; }};
    for (const qolt::RunStep& s : qolt::exportSteps())
        exports << qolt::RunStep{s.box, [&calls, box = s.box](qolt::RunContext& ctx) {
                                     calls << box;
                                     ctx.stepFile();
                                 }};
    run.setTextFileSteps(text);
    run.setExportSteps(exports);
}

class RunDbTest : public ::testing::Test {
public:
    static constexpr int kYear = 2016;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* sub : {"out", "dados", "tabelas", "ini"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)));
        if (usesDatabase()) {
            qolt::fixtures::FixtureDatabase::Options options;
            options.year = kYear;
            options.demoRows = true;
            m_database = std::make_unique<qolt::fixtures::FixtureDatabase>(options);
            db = std::make_unique<qolt::fb::FbBackend>(m_database->connection());
        } else {
            // The demo exercise's municipality, as far as the run's checks read it.
            const QString ano = QString::number(kYear);
            scripted.answer(QStringLiteral("SELECT MEXER, CGC FROM CADCLI"),
                            {{ano, qolt::fixtures::DemoData::Cnpj}});
            scripted.answer(QStringLiteral("SELECT MEXER FROM CADCLI"), {{ano}});
        }
        qolt::fixtures::DemoExercise::writeRevenueCodeList(folder("tabelas"));
    }

    void TearDown() override
    {
        db.reset();
        m_database.reset();
    }

    // False: the test's checks need no database, and the run reads the
    // scripted answers of `scripted` instead (see backend()).
    virtual bool usesDatabase() const { return true; }
    qolt::sql::Backend& backend() { return db ? static_cast<qolt::sql::Backend&>(*db) : scripted; }

    qolt::fb::Connection& conn() { return m_database->connection(); }

    QString folder(const char* sub) const { return m_dir.filePath(QString::fromLatin1(sub)) + QLatin1Char('/'); }
    QString outDir() const { return folder("out"); }

    // Runs one statement with bound values in a transaction of its own.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        qolt::fixtures::execute(conn(), sql, values);
    }

    // Folder codes, the configuration folder and a datapacket store kept as
    // files of the data folder.
    qolt::RunServices services() const
    {
        qolt::RunServices s;
        const QString dados = folder("dados");
        const QString tabelas = folder("tabelas");
        const QString ini = folder("ini");
        s.RetornaCaminho = [=](const QString& code) { return code == QLatin1String("TD") ? tabelas : dados; };
        s.RetornaPastaIni = [=](const QString&) { return ini; };
        s.XML_DB_EXISTE = [](const QString& full) { return QFile::exists(full); };
        s.LOAD_XML_DB = [](qolt::ClientDataSet& cds, const QString& full) { cds.loadFromFile(full); };
        return s;
    }

    // A datapacket of one row in the data folder.
    void writePacket(const QString& name, const QList<QPair<QString, QVariant>>& row) const
    {
        qolt::ClientDataSet cds;
        for (const auto& [field, value] : row)
            cds.addField(field, value.userType() == QMetaType::Int ? qolt::sql::FieldKind::Integer
                                                                    : qolt::sql::FieldKind::String, 20);
        cds.createDataSet();
        cds.append();
        for (const auto& [field, value] : row)
            cds.fieldByName(field).setValue(value);
        cds.post();
        cds.saveToFile(folder("dados") + name);
    }

    void writeCourtPath(const QString& path) const
    {
        QFile f(folder("ini") + QStringLiteral("Qolt.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qolt::cp1252::encode(QStringLiteral("[KARU2016 12.345.678/0001-95]\r\nCaminho=") + path
                                     + QStringLiteral("\r\n")));
    }

    QStringList outputFiles() const { return QDir(outDir()).entryList(QDir::Files); }

    static QString readCp1252(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return qolt::cp1252::decode(f.readAll());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<qolt::fb::FbBackend> db;
    ScriptedBackend scripted;

private:
    std::unique_ptr<qolt::fixtures::FixtureDatabase> m_database;
};

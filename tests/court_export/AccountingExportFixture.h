#pragma once
// What the exports that read the accounting database start from: one small
// accounting database per test suite (embedded Firebird; the suite's
// SetUpTestSuite makes it with `createDatabase` and fills it), a fresh court
// database per test and a run of the 3rd bimester of 2016 over both.
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtExportFrame.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class AccountingExportTest : public ::testing::Test {
protected:
    static qolt::fb::Connection& createDatabase()
    {
        qolt::fixtures::FixtureDatabase::Options options;
        options.year = 2016;
        s_database = new qolt::fixtures::FixtureDatabase(options);
        return s_database->connection();
    }
    static void TearDownTestSuite()
    {
        delete s_database;
        s_database = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        karuPath = tmp.filePath(QStringLiteral("karu.db"));
        qolt::fixtures::CourtDatabaseBuilder::create(karuPath);
        accounting = std::make_unique<qolt::fb::FbBackend>(s_database->connection());
        run.court = &court;
        run.courtDatabasePath = karuPath;
        run.ano = QStringLiteral("2016");
        run.bimester = 3;
        run.mes1 = QStringLiteral("05");
        run.mes2 = QStringLiteral("06");
        run.accounting = accounting.get();
        run.stepProgress = [this] { ++steps; };
    }
    void TearDown() override { court.close(); }

    static inline qolt::fixtures::FixtureDatabase* s_database = nullptr;
    std::unique_ptr<qolt::fb::FbBackend> accounting;
    QTemporaryDir tmp;
    QString karuPath;
    qolt::courtdb::CourtDatabase court;
    qolt::courtdb::ExportRun run;
    int steps = 0;
    qolt::ScriptedDialogService dialogs;
};

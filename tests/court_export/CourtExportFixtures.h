#pragma once
// What the court database export tests start from.
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtExportFrame.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dialogs/DialogService.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

// A fresh court database with the court's lookup rows and a data folder with
// the sample datapackets of the 3rd bimester of 2016; the run counts its steps.
class CourtExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        karuPath = tmp.filePath(QStringLiteral("karu.db"));
        qolt::fixtures::CourtDatabaseBuilder::create(karuPath);
        dataFolder = tmp.filePath(QStringLiteral("DADOS/2016/"));
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        qolt::fixtures::writeRreoDatapackets(dataFolder, 3);

        run.court = &court;
        run.courtDatabasePath = karuPath;
        run.ano = QStringLiteral("2016");
        run.bimester = 3;
        run.dataFolder = dataFolder;
        run.stepProgress = [this] { ++steps; };
    }

    QTemporaryDir tmp;
    QString karuPath;
    QString dataFolder;
    qolt::courtdb::CourtDatabase court;
    qolt::courtdb::ExportRun run;
    int steps = 0;
    qolt::ScriptedDialogService dialogs;
};

// An export run on a throwaway copy of the demo installation: its court
// database and its data folder, for the 3rd bimester the README names.
struct DemoCourtRun {
    DemoCourtRun()
    {
        if (!tmp.isValid())
            throw std::runtime_error("no temporary folder for the demo installation");
        qolt::fixtures::DemoExercise::createThrowaway(tmp.path());
        karu = tmp.filePath(QStringLiteral("KARU/KARU2016.db"));
        run.court = &court;
        run.courtDatabasePath = karu;
        run.ano = QStringLiteral("2016");
        run.bimester = 3;
        run.dataFolder = tmp.filePath(QStringLiteral("QOLT_8/DADOS/ARQ2016/"));
    }

    QTemporaryDir tmp;
    QString karu;
    qolt::courtdb::CourtDatabase court;
    qolt::courtdb::ExportRun run;
};

// The bimester's rows of `table` in the court database at `path`, keyed by
// `keyColumn` (-1 for an empty key), each column shown by `show`.
inline QHash<int, QStringList> courtRowsByKey(const QString& path, const QString& table, const QString& keyColumn,
                                              const QStringList& columns, const QString& bimRef,
                                              const std::function<QString(const QVariant&)>& show)
{
    qolt::courtdb::CourtDatabase check(path);
    const qolt::courtdb::CourtRows rows = check.selectRows(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE bimreferencia = ?").arg(keyColumn, columns.join(QStringLiteral(", ")), table),
        {bimRef});
    QHash<int, QStringList> out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList values;
        for (int c = 1; c < rows.columnCount(); ++c)
            values << show(rows.value(r, c));
        const QVariant key = rows.value(r, 0);
        out.insert(key.isValid() && !key.isNull() ? key.toInt() : -1, values);
    }
    return out;
}

#pragma once
// One demo accounting database (schema, DemoData rows and the unpaid
// commitments' rows) shared by the tests of a suite; they only read it.
#include "demonstratives/DemonstrativeServices.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/Resolution012Demo.h"
#include "fixtures/UnpaidCommitmentsDemo.h"
#include "platform/firebird/FbBackend.h"
#include "platform/money/Decimal.h"
#include "platform/report/RenderedReport.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace demonstratives_test {

class DemoDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qolt::fixtures::FixtureDatabase::Options o;
        o.demoRows = true;
        s_db = std::make_unique<qolt::fixtures::FixtureDatabase>(o);
        qolt::fixtures::UnpaidCommitmentsDemo::insert(s_db->connection(), 2016);
        qolt::fixtures::Resolution012Demo::insert(s_db->connection(), 2016);
        qolt::fixtures::Resolution012Demo::insertEducation(s_db->connection(), 2016);
        s_backend = std::make_unique<qolt::fb::FbBackend>(s_db->connection());
    }
    static void TearDownTestSuite()
    {
        s_backend.reset();
        s_db.reset();
    }
    static qolt::sql::Backend& db() { return *s_backend; }

    static inline std::unique_ptr<qolt::fixtures::FixtureDatabase> s_db;
    static inline std::unique_ptr<qolt::fb::FbBackend> s_backend;
};

// The texts that follow the `skip`-th `first` on its page, `count` of them.
inline QStringList rowAt(const qolt::report::RenderedReport& r, const QString& first, int count, int skip = 0)
{
    for (const qolt::report::RenderedPage& p : r.pages) {
        const QStringList texts = p.texts();
        int at = -1;
        for (int n = 0; n <= skip; ++n) {
            at = texts.indexOf(first, at + 1);
            if (at < 0)
                break;
        }
        if (at >= 0)
            return texts.mid(at, count);
    }
    return {};
}

// The printed texts of the element named `name`, on every page.
inline QStringList named(const qolt::report::RenderedReport& r, const QString& name)
{
    QStringList found;
    for (const qolt::report::RenderedPage& p : r.pages)
        for (const qolt::report::PageItem* item : p.named(name))
            found << item->text;
    return found;
}

// Services whose data folder is `folder` (datapackets as plain files there).
inline qolt::demonstratives::DemonstrativeServices dataFolderServices(const QString& folder)
{
    qolt::demonstratives::DemonstrativeServices s;
    const QString withSlash = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    s.RetornaCaminho = [withSlash](const QString&) { return withSlash; };
    return s;
}

// The demo exercise in a temporary folder, with a connection to its database.
struct DemoInstallation {
    QTemporaryDir dir;
    qolt::fb::Connection conn;
    std::unique_ptr<qolt::fb::FbBackend> backend;

    DemoInstallation()
    {
        qolt::fixtures::DemoExercise::createThrowaway(dir.path());
        conn.open(qolt::fixtures::FixtureDatabase::paramsFor(dir.filePath("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB")));
        backend = std::make_unique<qolt::fb::FbBackend>(conn);
    }
    ~DemoInstallation()
    {
        backend.reset();
        conn.close();
    }
    QString dataFolder() const { return dir.filePath("QOLT_8/DADOS/ARQ2016/"); }
};

} // namespace demonstratives_test

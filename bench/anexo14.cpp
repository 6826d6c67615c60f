// Times the Anexo 14 file of one bimester over a large fictional exercise
// against the floor of the same work, measured in the same run: (a) the
// generator's own statements fetched with nothing done to the rows, and (b)
// the generator's bytes written by a plain buffered writer.
//
//   bench_anexo14 [commitments ...]     (default 10000 50000 200000: several sizes show the memory)
#include "bench/BenchExercises.h"
#include "bench/BenchSupport.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/GerarAnexo14.h"
#include "annex_text/TextFormatters.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/money/Decimal.h"
#include "platform/sql/Transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

using namespace qolt;
using namespace bench;

namespace {

// Floor (a): the generator's own statements, in one read transaction, every
// column of every row fetched and nothing done with it.
Run timeFetch(fb::Connection& conn)
{
    fb::FbBackend db(conn);
    const QList<anexo14::BoundStatement> statements =
        anexo14::readStatements(benchFields(QStringLiteral("0")), RunFilter::entity(QStringLiteral("0")));
    qint64 values = 0;
    Run r = measure([&] {
        sql::Transaction reading(db, sql::TransactionMode::ReadOnly);
        for (const anexo14::BoundStatement& s : statements) {
            auto c = db.select(s.sql, s.params);
            values += fetchAll(*c);
        }
        reading.commit();
    });
    r.lines = int(values);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int child = coldChild(argc, argv, generatorSides(GerarAnexo14, QStringLiteral("0"), timeFetch));
    if (child >= 0)
        return child;
    compareSizes(sizesFrom(argc, argv, {10000, 50000, 200000}), "commitments", [](fb::Connection& c, int n) { buildCommitments(c, n); }, GerarAnexo14, QStringLiteral("0"), timeFetch,
                 QStringLiteral("A14_201603.TXT"));
    return 0;
}

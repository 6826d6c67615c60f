// Times the Anexo 13 contracts file of one bimester over a fictional exercise
// against the floor of the same work, measured in the same run: (a) the
// generator's own statements (the count of the contracts, then the contracts
// with their addenda) fetched in one read transaction with nothing done to
// the rows, and
// (b) the generator's bytes written by a plain buffered writer.
//
//   bench_anexo13 [contracts ...]     (default 10000 and 100000)
#include "bench/BenchExercises.h"
#include "bench/BenchSupport.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/GerarAnexo13.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbBackend.h"
#include "platform/money/Decimal.h"
#include "platform/sql/Transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

using namespace qolt;
using namespace bench;

namespace {

// Floor (a): the generator's statements (the count of the contracts, then the
// contracts with their addenda).
Run timeFetch(fb::Connection& conn)
{
    fb::FbBackend db(conn);
    const anexo13::Statements s =
        anexo13::readStatements(benchFields(QStringLiteral("1")), RunFilter::entity(QStringLiteral("1")));
    qint64 values = 0;
    Run r = measure([&] {
        sql::Transaction reading(db, sql::TransactionMode::ReadOnly);
        auto n = db.select(s.contagem, s.contratosParams);
        values = fetchAll(*n);
        auto c = db.select(s.contratos, s.contratosParams);
        values += fetchAll(*c);
        reading.commit();
    });
    r.lines = int(values);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int child = coldChild(argc, argv, generatorSides(GerarAnexo13, QStringLiteral("1"), timeFetch));
    if (child >= 0)
        return child;
    compareSizes(sizesFrom(argc, argv, {10000, 100000}), "contracts", [](fb::Connection& c, int n) { buildContracts(c, n); }, GerarAnexo13, QStringLiteral("1"),
                 timeFetch, QStringLiteral("A13_201603.TXT"));
    return 0;
}

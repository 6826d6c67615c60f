// Times the Anexo 13 contracts file of one bimester over a fictional exercise
// against the floor of the same work, measured in the same run: (a) the
// generator's own statements (the contracts, then the addenda of each
// contract) fetched in one read transaction with nothing done to the rows, and
// (b) the generator's bytes written by a plain buffered writer.
//
//   bench_anexo13 [contracts ...]     (default 2000 and 10000)
#include "bench/BenchSupport.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/layout/ColumnTable.h"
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

// Contracts signed in May and June (the third bimester) of 2016, half of them
// with an addendum, their suppliers alternately companies and persons.
void buildExercise(fb::Connection& c, int n)
{
    QList<QVariantList> suppliers;
    for (int s = 1; s <= 200; ++s)
        suppliers << QVariantList{s, QStringLiteral("FORNECEDOR %1").arg(s),
                                  s % 2 ? "11.222.333/0001-81" : "529.982.247-25", s % 2 ? "01" : "02"};
    fixtures::DemoData::insertRows(c, "DESFOR", {"CODIF", "NOME", "INSMF", "CODTIP"}, suppliers);
    sql::Transaction tr(c);
    Inserter contratos(c, "CONTRATOS",
                       {"CODIGO", "EMPRESA", "CODIF", "NPROLI", "LICITACAO_VUK", "VALCON", "VIGENI", "VIGENF",
                        "DTASSI", "DTPUBL"});
    Inserter aditivos(c, "CONTRATOSADITAMENTO",
                      {"CONTRATO", "TERMO", "DESCRICAO", "VALOR", "DTLAN", "DATAENCERRAMENTO"});
    for (int i = 1; i <= n; ++i) {
        const QDate signed_(2016, 5 + i % 2, 1 + i % 28);
        const QString codigo = QStringLiteral("%1/2016").arg(i, 6, 10, QLatin1Char('0'));
        contratos.add({codigo, 1, 1 + i % 200, QStringLiteral("PROC %1/2016").arg(i), QStringLiteral("REC%1").arg(i),
                       QVariant::fromValue(Decimal::parse(QString::number(1000 + i % 977) + ".50")), signed_,
                       QDate(2016, 12, 31), signed_, signed_.addDays(3)});
        if (i % 2 == 0)
            aditivos.add({codigo, QStringLiteral("1º TERMO"), QStringLiteral("PRORROGACAO DE PRAZO DO CONTRATO %1").arg(codigo),
                          QVariant::fromValue(Decimal::parse("250.00")), signed_.addDays(10), QDate(2017, 6, 30)});
    }
    tr.commit();
}

// Floor (a): the contracts statement, then the addenda statement per contract.
Run timeFetch(fb::Connection& conn)
{
    fb::FbBackend db(conn);
    const anexo13::Statements s =
        anexo13::readStatements(benchFields(QStringLiteral("1")), RunFilter::entity(QStringLiteral("1")));
    qint64 values = 0;
    Run r = measure([&] {
        sql::Transaction reading(db, sql::TransactionMode::ReadOnly);
        QVariantList codes;
        {
            auto c = db.select(s.contratos, s.contratosParams);
            const int n = int(c->columns().size());
            const int codigo = layout::columnIndex(*c, "CONTRATO");
            while (c->next()) {
                for (int i = 0; i < n; ++i)
                    values += c->value(i).isNull() ? 0 : 1;
                codes << c->value(codigo);
            }
        }
        for (const QVariant& code : codes) {
            auto a = db.select(s.aditivos, {code});
            values += fetchAll(*a);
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
    compareSizes(sizesFrom(argc, argv, {2000, 10000}), "contracts", buildExercise, GerarAnexo13, QStringLiteral("1"),
                 timeFetch, QStringLiteral("A13_201603.TXT"));
    return 0;
}

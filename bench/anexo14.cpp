// Times the Anexo 14 file of one bimester over a large fictional exercise
// against the floor of the same work, measured in the same run: (a) the
// generator's own statements fetched with nothing done to the rows, and (b)
// the generator's bytes written by a plain buffered writer.
//
//   bench_anexo14 [commitments ...]     (default 50000; several sizes show the memory)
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

QVariant money(qint64 centavos)
{
    return QVariant::fromValue(Decimal::parse(QString::number(centavos / 100) + QLatin1Char('.')
                                              + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'))));
}

// The exercise: commitments spread over January to June, each liquidated in
// two parts (the first the month after it was made, the second on 28 June),
// each part paid the same day with its note; every 500th commitment has a
// commitment cancellation, a liquidation cancellation and a payment cancellation.
void buildExercise(fb::Connection& c, int n)
{
    using fixtures::DemoData;
    DemoData::insertRows(c, "CADCLI", {"MEXER", "EMPRESA", "EST"}, {{"2016", 1, "QX"}});
    DemoData::insertRows(c, "TABEMPRESA", {"EMPRESA", "NOME", "CPF_ADMIN1", "CPF_ADMIN2"},
                         {{1, "PREFEITURA", "529.982.247-25", "111.444.777-35"}});
    DemoData::insertRows(c, "FONGRUPO", {"FONGRUPO", "FONGRUPOVUK"}, {{"1", "1"}});
    DemoData::insertRows(c, "FONCODIGO", {"FONCODIGO", "FONCODIGOVUK"}, {{"001", "001"}});
    DemoData::insertRows(c, "TABFUNCAO", {"FUNCAO", "FUNCAO_VUK"}, {{"04", "04"}, {"10", "10"}, {"12", "12"}});
    DemoData::insertRows(c, "TABSUBFUNCAO", {"SUBFUNCAO", "SUBFUNCAO_VUK"},
                         {{"122", "122"}, {"301", "301"}, {"361", "361"}});
    DemoData::insertRows(c, "TABCATEC", {"CATEC", "COD_VUK"},
                         {{"3.3.90.30.00", "3.3.90.30"}, {"3.3.90.39.00", "3.3.90.39"}, {"4.4.90.51.00", "4.4.90.51"}});
    DemoData::insertRows(c, "DESCON", {"CONTA", "BANCO", "AGENCIA", "BALCO"},
                         {{"1001", "001", "1234-5", "1.1.1.1"}, {"2002", "104", "0456", "3111.01"}});
    DemoData::insertRows(c, "ORDENPER", {"EMPRESA", "PERINICI", "CPF", "CODPER"},
                         {{1, QDate(2016, 1, 1), "529.982.247-25", 7}});
    const char* funcoes[][2] = {{"04", "122"}, {"10", "301"}, {"12", "361"}};
    QList<QVariantList> fichas, officers, suppliers;
    for (int f = 1; f <= 40; ++f) {
        const QString codlo = QStringLiteral("%1.001").arg(f % 10 + 1, 2, 10, QLatin1Char('0'));
        fichas << QVariantList{f, 1, codlo, funcoes[f % 3][0], funcoes[f % 3][1], "0001", "2001", "0", "1", "001", "N"};
    }
    for (int u = 1; u <= 11; ++u)
        officers << QVariantList{QStringLiteral("%1.001").arg(u, 2, 10, QLatin1Char('0')), "111.444.777-35"};
    for (int s = 1; s <= 200; ++s)
        suppliers << QVariantList{s, QStringLiteral("FORNECEDOR %1").arg(s),
                                  s % 2 ? "11.222.333/0001-81" : "529.982.247-25", s % 2 ? "01" : "02"};
    DemoData::insertRows(c, "DESDIS",
                         {"FICHA", "EMPRESA", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV", "FONINDUSO",
                          "FONGRUPO", "FONCODIGO", "EXTRA"},
                         fichas);
    DemoData::insertRows(c, "TABAUTORIZADOR", {"CODLO", "CPF"}, officers);
    DemoData::insertRows(c, "DESFOR", {"CODIF", "NOME", "INSMF", "CODTIP"}, suppliers);

    const char* catecs[] = {"3.3.90.30.00", "3.3.90.39.00", "4.4.90.51.00"};
    const char* licits[] = {"PREGAO PRESENCIAL", "DISPENSA", "CONCORRENCIA", "CONVITE"};
    const QString chave = QStringLiteral("3516051122233300018155001000012345");
    sql::Transaction tr(c);
    Inserter despes(c, "DESPES",
                    {"PKEMP", "EMPRESA", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "PKEMPA", "VADEM", "CATEC",
                     "PROC", "LICIT", "LICITACAO_VUK", "PRODU"});
    Inserter dessub(c, "DESSUB", {"PKEMP", "NUMSUB", "NUMLIQ", "NUMSUBA", "DATAE", "VADEM", "CODPER", "DOC"});
    Inserter nota(c, "NOTA", {"PKEMP", "NUMSUB", "NOTA", "DTLAN", "VALOR", "SERIE", "NFE_CHAVE_ACESSO"});
    Inserter rateio(c, "RATEIO_PAGAMENTO",
                    {"ORDPG", "PKEMP", "NUMSUB", "DTLAN", "VALOR", "CONTA", "CHEQN", "TIPODOCFINAN"});
    Inserter subord(c, "SUBORD", {"PKEMP", "NUMSUB", "ORDPG"});
    for (int i = 1; i <= n; ++i) {
        const int month = 1 + i % 6;
        const QDate made(2016, month, 1 + i % 28);
        const qint64 half = 50000 + (i % 997) * 100; // centavos of each liquidated part
        despes.add({i, 1, i, 1 + i % 40, made, 1 + i % 200, "OR", QVariant(), money(2 * half),
                    catecs[i % 3], QStringLiteral("P-%1").arg(i), licits[i % 4], QStringLiteral("R%1").arg(i),
                    QStringLiteral("Aquisição de material conforme processo P-%1 da secretaria").arg(i)});
        const QDate parts[] = {QDate(2016, qMin(month + 1, 6), 1 + i % 28), QDate(2016, 6, 28)};
        for (int k = 1; k <= 2; ++k) {
            const QDate d = parts[k - 1];
            const int ordpg = i * 10 + k;
            dessub.add({i, k, k, QVariant(), d, money(half), 7, "NOTA FISCAL"});
            nota.add({i, k, QString::number(ordpg), d, money(half), "1",
                      chave + QStringLiteral("%1").arg(ordpg, 10, 10, QLatin1Char('0'))});
            rateio.add({ordpg, i, k, d, money(half), i % 2 ? "1001" : "2002", QString::number(ordpg), 2});
            subord.add({i, k, ordpg});
        }
        if (i % 500 == 0) {
            despes.add({n + i, 1, n + i, 1 + i % 40, QDate(2016, 6, 20), 1 + i % 200, "AN", i, money(-1000),
                        catecs[i % 3], QVariant(), QVariant(), QVariant(), QStringLiteral("Anulação parcial")});
            dessub.add({i, 3, 3, 2, QDate(2016, 6, 28), money(-500), 7, "NOTA FISCAL"});
            despes.add({2 * n + i, 1, i, 1 + i % 40, QDate(2016, 6, 28), 1 + i % 200, "EP", i, money(0),
                        catecs[i % 3], QStringLiteral("P-%1").arg(i), QVariant(), QVariant(), QStringLiteral("Estorno")});
            rateio.add({i * 10 + 2, 2 * n + i, 1, QDate(2016, 6, 28), money(-500), i % 2 ? "1001" : "2002",
                        QString::number(i * 10 + 2), 2});
        }
    }
    tr.commit();
}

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
    compareSizes(sizesFrom(argc, argv, {50000}), "commitments", buildExercise, GerarAnexo14, QStringLiteral("0"), timeFetch,
                 QStringLiteral("A14_201603.TXT"));
    return 0;
}

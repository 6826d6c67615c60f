// Times the Anexo 14 file of one bimester over a large fictional exercise
// against the floor of the same work: the same rows fetched by one plain
// statement per record kind and the same number of lines and bytes written.
//
//   bench_anexo14 [commitments ...]     (default 50000; several sizes show the memory)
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

namespace {

QVariant money(qint64 centavos)
{
    return QVariant::fromValue(Decimal::parse(QString::number(centavos / 100) + QLatin1Char('.')
                                              + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'))));
}

// Resident memory now ("VmRSS:") or at its peak since the last reset ("VmHWM:"), in KiB.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
long peakKb()
{
    return statusKb("VmHWM:");
}
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Inserts rows through one statement prepared once, in the open transaction.
class Inserter {
public:
    Inserter(fb::Connection& conn, const QString& table, const QStringList& columns)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_st = std::make_unique<fb::Statement>(conn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                         .arg(table, columns.join(QStringLiteral(", ")),
                                                              marks.join(QStringLiteral(", "))));
    }
    void add(const QVariantList& row) { m_st->execute(row); }

private:
    std::unique_ptr<fb::Statement> m_st;
};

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

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Run {
    qint64 ms = 0;
    qint64 cpuMs = 0;
    long startKb = 0;
    long peakKb = 0;
    qint64 bytes = 0;
    int lines = 0;
};

RunFields fieldsOf()
{
    RunFields f;
    f.ANO = QStringLiteral("2016");
    f.bim = QStringLiteral("03");
    f.tipo = QStringLiteral("O");
    f.empresa = QStringLiteral("0");
    f.codorgao = QStringLiteral("0101");
    f.nomeorgao = QStringLiteral("PREFEITURA MUNICIPAL");
    f.desenvolvedora = QStringLiteral("DESENVOLVEDORA");
    return f;
}

// Times `work`, which writes the file `writer` holds at its end: wall and CPU
// time, memory at the start and at the peak, the file's size and lines.
Run measure(const AnnexFileWriter& writer, const std::function<void()>& work)
{
    resetPeak();
    const long startKb = statusKb("VmRSS:");
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    work();
    Run r;
    r.ms = t.elapsed();
    r.cpuMs = qint64((cpuSeconds() - cpu0) * 1000);
    r.startKb = startKb;
    r.peakKb = peakKb();
    r.bytes = QFileInfo(writer.filePath()).size();
    r.lines = contaLinhas(writer.filePath());
    return r;
}

Run timeGenerator(fb::Connection& conn, const QString& folder)
{
    fb::FbBackend db(conn);
    AnnexFileWriter writer;
    writer.setOutputFolder(folder);
    RunProgress progress;
    RunContext ctx{db, writer, progress, fieldsOf(), RunFilter::entity(QStringLiteral("0")), {}, nullptr, nullptr, {}, {}};
    return measure(writer, [&] { GerarAnexo14(ctx); });
}

// The same rows by one plain statement per record kind (no lookups, no
// formatting), one line of the record's width written per row.
Run timeFloor(fb::Connection& conn, const QString& folder)
{
    fb::FbBackend db(conn);
    AnnexFileWriter w;
    w.setOutputFolder(folder);
    const QVariantList bim{2016, 5, 6};
    static const struct {
        const char* sql;
        int width;
        bool commitments;
    } kinds[] = {
        {"SELECT PKEMP, NEMPG, DATAE, VADEM, CAST(SUBSTRING(PRODU FROM 1 FOR 4096) AS VARCHAR(4096)) FROM DESPES "
         "WHERE EXTRACT(YEAR FROM DATAE) = ? AND VADEM > 0 AND EXTRACT(MONTH FROM DATAE) <= ?",
         459, true},
        {"SELECT PKEMP, NUMSUB, DATAE, VADEM, DOC FROM VIEWLIQ "
         "WHERE EXTRACT(YEAR FROM DATAE) = ? AND VADEM > 0 AND EXTRACT(MONTH FROM DATAE) IN (?, ?)",
         459, false},
        {"SELECT PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN FROM RATEIO_PAGAMENTO "
         "WHERE EXTRACT(YEAR FROM DTLAN) = ? AND VALOR > 0 AND EXTRACT(MONTH FROM DTLAN) IN (?, ?)",
         459, false},
        {"SELECT PKEMPA, NEMPG, DATAE, VADEM, CAST(SUBSTRING(PRODU FROM 1 FOR 50) AS VARCHAR(50)) FROM DESPES "
         "WHERE EXTRACT(YEAR FROM DATAE) = ? AND VADEM < 0 AND TPEM IN ('AN', 'DA') "
         "AND EXTRACT(MONTH FROM DATAE) IN (?, ?)",
         459, false},
        {"SELECT PKEMP, NUMSUB, DATAE, VADEM, NUMSUBA FROM VIEWLIQ "
         "WHERE EXTRACT(YEAR FROM DATAE) = ? AND VADEM < 0 AND EXTRACT(MONTH FROM DATAE) IN (?, ?)",
         459, false},
        {"SELECT PKEMP, NUMSUB, DTLAN, VALOR, CONTA, CHEQN FROM RATEIO_PAGAMENTO "
         "WHERE EXTRACT(YEAR FROM DTLAN) = ? AND VALOR < 0 AND EXTRACT(MONTH FROM DTLAN) IN (?, ?)",
         311, false},
    };
    return measure(w, [&] {
        w.CRIAR_ARQ(QStringLiteral("FLOOR"));
        w.writeLine(QString(407, QLatin1Char('0')) + NumeroLinha(w.seqlinha()));
        sql::Transaction reading(db, sql::TransactionMode::ReadOnly);
        for (const auto& k : kinds) {
            auto c = db.select(QString::fromLatin1(k.sql), k.commitments ? QVariantList{2016, 6} : bim);
            while (c->next()) {
                const QDate d = c->value(2).toDate();
                if (k.commitments && d.month() < 5)
                    continue;
                QString line = c->value(0).toString() + c->value(1).toString() + c->value(3).toString();
                line += QString(k.width - 10 - line.size(), QLatin1Char(' '));
                w.writeLine(line + NumeroLinha(w.seqlinha()));
            }
        }
        reading.commit();
        w.writeLine(QStringLiteral("9") + QString(408, QLatin1Char(' ')) + NumeroLinha(w.seqlinha()));
        w.FECHA_ARQ();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes << 50000;

    for (int n : sizes) {
        fixtures::FixtureDatabase fx;
        QTemporaryDir out;
        QElapsedTimer build;
        build.start();
        buildExercise(fx.connection(), n);
        std::printf("commitments %d: exercise built in %.1f s\n", n, build.elapsed() / 1000.0);

        // Each side runs once unmeasured first, so that neither pays for the
        // first read of the tables (nor for the engine's clean-up of the rows
        // just written); then the best of three runs of each.
        timeFloor(fx.connection(), out.path());
        timeGenerator(fx.connection(), out.path());
        Run floor, gen;
        for (int round = 0; round < 3; ++round) {
            const Run f = timeFloor(fx.connection(), out.path());
            const Run g = timeGenerator(fx.connection(), out.path());
            if (round == 0 || f.ms < floor.ms)
                floor = f;
            if (round == 0 || g.ms < gen.ms)
                gen = g;
        }
        std::printf("  generator: %7lld ms (cpu %lld ms), %d lines, %lld bytes, RSS %ld KiB before, +%ld KiB at peak\n",
                    gen.ms, gen.cpuMs, gen.lines, gen.bytes, gen.startKb, gen.peakKb - gen.startKb);
        std::printf("  floor:     %7lld ms (cpu %lld ms), %d lines, %lld bytes, RSS %ld KiB before, +%ld KiB at peak\n",
                    floor.ms, floor.cpuMs, floor.lines, floor.bytes, floor.startKb, floor.peakKb - floor.startKb);
        std::printf("  ratio generator / floor: %.2f\n", floor.ms ? double(gen.ms) / double(floor.ms) : 0.0);
        std::fflush(stdout);
    }
    return 0;
}

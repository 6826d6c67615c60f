// Times the four XML documents (PPA, LDO, LOA and the annual accounts) over
// the demo exercise grown by a multi-year plan of `programmes` programmes,
// each with ten actions, two indicators and a hundred budget lines, against
// the floor of the same work: (a) statements prepared and fetched once, every
// column of every row, in one read-only transaction, and (b) the document's
// and its log's bytes written and put in place as the annex writer does.
// Generator and floor are each timed three times and the best of each is
// printed. The PPA's floor fetches the rows its document needs by statements
// of its own, each the cheapest that gives them (see kPpaFloor), so that a
// statement of the generator that does more than its rows need shows in the
// ratio; the other documents' floors fetch the statements their generator ran
// (recorded with their parameters).
//
// The memory a generator grows is measured in a fresh process (this program
// run again as a child on the same database), so that neither the exercise's
// construction nor an earlier run has grown the heap or the engine's page
// cache before it: its peak above its start is printed beside the document's
// size, and beside the growth of a fresh process that only fetches its
// statements (the engine's own part: its page cache, its sorts).
//
//   bench_xml_documents [programmes ...]     (default 50 150 500)
// A size beyond the plan's codes (planCapacity) is refused before anything is measured.
// With QOLT_BENCH_KEEP naming a folder, each document and its log are copied
// there ("<programmes>_PPA.XML", ...), so that two builds' documents can be compared.
#include "bench/BenchExercises.h"
#include "bench/BenchSupport.h"

#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/RecordingBackend.h"
#include "platform/firebird/FbBackend.h"
#include "platform/sql/Transaction.h"
#include "xml_export/UXML_LDO.h"
#include "xml_export/UXML_LOA.h"
#include "xml_export/UXML_PPA.h"
#include "xml_export/UXML_Vodado_Anuais.h"
#include "xml_export/XmlSubmission.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace qolt;
using namespace bench;
using fixtures::RecordingBackend;

namespace {

// The rows of the PPA document, each kind fetched once by the plainest
// statement that gives it, in no particular order: the entity row of the
// header, the plan law's dates, the plan's programmes with their register
// rows, the distinct pairs of programme and entity of the two budget tables,
// the entities, the exercise year, the indicators and the actions with what
// they show of their lookups (the programme's objective, which every action
// repeats, comes with the programmes). The rows of one entity and programme
// are made by pairing these in memory.
const QStringList kPpaFloor = {
    QString::fromLatin1(xmlexport::kEntitySql),
    QStringLiteral("SELECT DTAPROV, ANOFIM FROM PPA_CADASTRO WHERE TIPO_LANC = 'NV' AND MODULO = 'PPA'"),
    QStringLiteral("SELECT A.PROGRAMA, C.NOME, C.PUBLICO, C.CLASSIF,"
                   " CAST(SUBSTRING(C.OBJETIVO FROM 1 FOR 1024) AS VARCHAR(1024)),"
                   " CAST(SUBSTRING(A.JUSTIF FROM 1 FOR 1024) AS VARCHAR(1024))"
                   " FROM PPA_PROGRAMA A INNER JOIN TABPROGRAMA C ON C.PROGRAMA = A.PROGRAMA WHERE A.PPA = 'S'"),
    QStringLiteral("SELECT PROGRAMA, EMPRESA FROM DESORC UNION SELECT PROGRAMA, EMPRESA FROM DESDIS"),
    QStringLiteral("SELECT EMPRESA, CODAUDESP, NOME FROM TABEMPRESA"),
    QStringLiteral("SELECT MEXER FROM CADCLI"),
    QStringLiteral("SELECT C.PROGRAMA, A.DESCRICAO, D.DESCRICAO, A.ANO1, A.ANO2, A.ANO3, A.ANO4, B.ANOINI"
                   " FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI"
                   " INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG"
                   " INNER JOIN PPA_CADUNIMEDIDA D ON D.CODIGO = A.CODCADUNIMEDIDA WHERE B.MODULO = 'PPA'"),
    QStringLiteral("SELECT C.PROGRAMA, A.EMPRESA, A.PROJATIV, D.NOME, D.INDICADOR, D.TIPO, M.DESCRICAO,"
                   " A.PODER, A.ORGAO, A.UNIDADE, U.UNIDADE, U.NOME, O.NOME, A.FUNCAO, A.SUBFUNCAO,"
                   " A.META1, A.META2, A.META3, A.META4, B.ANOINI, B.ANOFIM"
                   " FROM PPA_ACOES A INNER JOIN TABEMPRESA ENT ON ENT.EMPRESA = A.EMPRESA"
                   " INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI"
                   " INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG"
                   " INNER JOIN TABPROJATIV D ON D.PROJATIV = A.PROJATIV"
                   " LEFT JOIN PPA_CADUNIMEDIDA M ON M.CODIGO = D.CODCADUNIMEDIDA"
                   " LEFT JOIN TABUNIDADE U ON U.PODER = A.PODER AND U.ORGAO = A.ORGAO AND U.UNIDADE = A.UNIDADE"
                   " INNER JOIN TABORGAO O ON O.PODER = A.PODER AND O.ORGAO = A.ORGAO"
                   " INNER JOIN TABPROGRAMA P ON P.PROGRAMA = C.PROGRAMA WHERE B.MODULO = 'PPA'"),
};

struct Document {
    const char* name; // the document's file
    void (*generate)(xmlexport::XmlGenContext&);
    const QStringList* floor; // the floor's own statements; null: those the generator ran
};
const Document kDocuments[] = {
    {"PPA.XML", xmlexport::GerarXMLPPA, &kPpaFloor},
    {"LDO.XML", xmlexport::GerarXMLLDO, nullptr},
    {"LOA.XML", xmlexport::GerarXMLLOA, nullptr},
    {"Vodado_Anuais.XML", xmlexport::GerarXMLVodadoAnuais, nullptr},
};

// The statements the floor of `doc` fetches: its own, or the generator's as recorded.
QList<RecordingBackend::Statement> floorStatements(const Document& doc,
                                                   const QList<RecordingBackend::Statement>& recorded)
{
    if (!doc.floor)
        return recorded;
    QList<RecordingBackend::Statement> own;
    for (const QString& sql : *doc.floor)
        own.append({sql, {}});
    return own;
}

// A run of the generator window's context for exercise 2016 into `folder`.
xmlexport::XmlGenContext contextFor(sql::Backend& db, const QString& folder)
{
    xmlexport::XmlGenContext ctx(db);
    ctx.folder = folder + QLatin1Char('/');
    ctx.ANO = 2016;
    ctx.today = QDate(2016, 3, 1);
    return ctx;
}

const Document& documentNamed(const QString& name)
{
    for (const Document& d : kDocuments)
        if (name == QLatin1String(d.name))
            return d;
    return kDocuments[0];
}

// One run of the generator over `conn` into `folder`, its statements kept in `statements`.
Run timeDocument(const Document& doc, fb::Connection& conn, const QString& folder,
                 QList<RecordingBackend::Statement>* statements = nullptr)
{
    fb::FbBackend fbDb(conn);
    RecordingBackend db(fbDb);
    xmlexport::XmlGenContext ctx = contextFor(db, folder);
    db.start();
    Run r = measure([&] { doc.generate(ctx); });
    if (statements)
        *statements = db.take();
    r.bytes = QFileInfo(folder + QLatin1Char('/') + QLatin1String(doc.name)).size();
    return r;
}

// Floor (a): the floor's statements prepared anew and fetched in one read-only transaction.
Run replay(fb::Connection& conn, const QList<RecordingBackend::Statement>& statements)
{
    fb::FbBackend db(conn);
    qint64 values = 0;
    Run r = measure([&] {
        sql::Transaction reading(db, sql::TransactionMode::ReadOnly);
        for (const RecordingBackend::Statement& s : statements) {
            auto cursor = db.select(s.sql, s.params);
            values += fetchAll(*cursor);
        }
        reading.commit();
    });
    r.lines = int(values);
    return r;
}

void keep(const QString& folder, const Document& doc, int programmes)
{
    const QString keepIn = qEnvironmentVariable("QOLT_BENCH_KEEP");
    if (keepIn.isEmpty())
        return;
    const QString name = QLatin1String(doc.name);
    const QString log = QStringLiteral("log_erro_") + QFileInfo(name).completeBaseName() + QStringLiteral(".dat");
    for (const QString& file : {name, log}) {
        const QString target = QStringLiteral("%1/%2_%3").arg(keepIn).arg(programmes).arg(file);
        QFile::remove(target);
        QFile::copy(folder + QLatin1Char('/') + file, target);
    }
}

// The floor's statements handed to the child that fetches them cold, in a file beside the database.
QString statementsFile(const QString& database)
{
    return database + QStringLiteral(".statements");
}
void saveStatements(const QString& database, const QList<RecordingBackend::Statement>& statements)
{
    QFile f(statementsFile(database));
    if (!f.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&f);
    for (const RecordingBackend::Statement& s : statements)
        out << s.sql << s.params;
}
QList<RecordingBackend::Statement> loadStatements(const QString& database)
{
    QList<RecordingBackend::Statement> statements;
    QFile f(statementsFile(database));
    if (!f.open(QIODevice::ReadOnly))
        return statements;
    QDataStream in(&f);
    while (!in.atEnd()) {
        RecordingBackend::Statement s;
        in >> s.sql >> s.params;
        statements << s;
    }
    return statements;
}

void compareDocument(const Document& doc, fixtures::FixtureDatabase& fx, int programmes)
{
    QTemporaryDir out;
    Run gen, fetch, write;
    QList<RecordingBackend::Statement> statements;
    for (int round = 0; round < 3; ++round) {
        keepBest(gen, timeDocument(doc, fx.connection(), out.path(), round == 0 ? &statements : nullptr), round);
        if (round == 0) {
            keep(out.path(), doc, programmes);
            statements = floorStatements(doc, statements);
        }
        keepBest(fetch, replay(fx.connection(), statements), round);
        keepBest(write, timeWrite(out.filePath(QLatin1String(doc.name)), out.path()), round);
    }
    saveStatements(fx.path(), statements);
    const Run cold = coldRun(fx.connection(), fx.params(), QString::fromLatin1(doc.name));
    const Run coldFetch = coldRun(fx.connection(), fx.params(), QStringLiteral("fetch"));
    const qint64 floorMs = fetch.ms + write.ms;
    const long growth = cold.peakKb - cold.startKb;
    std::printf("%s, %d programmes: generator %lld ms (cpu %lld ms), %lld bytes; floor %lld ms (%d statements, %d "
                "values: %lld ms; %lld bytes written: %lld ms); ratio %.2f\n",
                doc.name, programmes, gen.ms, gen.cpuMs, gen.bytes, floorMs, int(statements.size()), fetch.lines,
                fetch.ms, write.bytes, write.ms, floorMs ? double(gen.ms) / double(floorMs) : 0.0);
    std::printf("  cold, fresh process: %lld ms; RSS %ld KiB at start, peak %ld KiB (+%ld KiB = %.2f x the "
                "document); its statements fetched cold: +%ld KiB\n",
                cold.ms, cold.startKb, cold.peakKb, growth,
                gen.bytes ? double(growth) * 1024.0 / double(gen.bytes) : 0.0, coldFetch.peakKb - coldFetch.startKb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int child = coldChild(argc, argv, [](const QString& side, fb::Connection& conn) {
        if (side == QLatin1String("fetch"))
            return replay(conn, loadStatements(conn.params().database));
        QTemporaryDir out;
        return timeDocument(documentNamed(side), conn, out.path());
    });
    if (child >= 0)
        return child;
    fixtures::FixtureDatabase::Options options;
    options.year = 2016;
    options.demoRows = true;
    const QList<int> sizes = sizesFrom(argc, argv, {50, 150, 500});
    // Every size is checked before the first is measured: the plan's codes
    // have four characters, and the demo's own are never reused.
    {
        fixtures::FixtureDatabase demo(options);
        const int capacity = planCapacity(demo.connection());
        for (const int programmes : sizes)
            if (programmes < 1 || programmes > capacity) {
                std::fprintf(stderr,
                             "bench_xml_documents: %d programmes refused: the plan's four-character programme and "
                             "action codes not taken by the demo exercise give room for 1 to %d programmes\n",
                             programmes, capacity);
                return 2;
            }
    }
    for (const int programmes : sizes) {
        fixtures::FixtureDatabase fx(options);
        QElapsedTimer timer;
        timer.start();
        buildPlan(fx.connection(), programmes);
        std::printf("%d programmes, %d actions, %d budget lines beside the demo exercise: built in %.1f s\n",
                    programmes, programmes * kActionsPerProgramme, programmes * kLinesPerProgramme,
                    timer.elapsed() / 1000.0);
        for (const Document& doc : kDocuments)
            compareDocument(doc, fx, programmes);
    }
    return 0;
}

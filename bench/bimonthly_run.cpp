// Times whole bimonthly runs, as the "Gerar Arquivos" button performs them,
// with every annex text file and every court database export ticked (the
// exports from the demo's datapackets of the bimester into a fresh court
// database), over the demo exercise grown to a mid-size municipality: the
// demo's rows (so that every file has some) plus a large block of commitments
// with their liquidations and payments, of contracts with their addenda, of
// revenue and expense budget lines with their values of the bimester, and of
// cash movements (ORDCAI, which the bank accounts' export reads). Three runs,
// each performance into a court database made afresh:
// the 3rd bimester of the town hall, the 6th bimester of the town hall (with
// the annual tab's files) and the 3rd bimester consolidated.
//
// Each run is performed three times; each file's step, each export and the
// whole run are printed with the best of their three times, and the memory
// of the first. Each annex text file is held against its own floor: the
// statements its step ran (recorded with their parameters by a decorator of
// the database) prepared again (unless the run had prepared them before the
// step) and fetched, every column of every row, in one read-only transaction,
// plus the file's and its log's bytes (read back from the output) written to
// new files and renamed into place as the annex writer does; the floor too is
// the best of three. The step's time runs from its first statement to the end
// of its file, so reads before the file is opened count. Each export is
// printed beside its accounting statements fetched the same way (its
// datapackets and the court database's writes are not in that figure).
//
//   bench_bimonthly_run [--plans] [commitments [contracts [revenue [budget [cash movements]]]]]
//                       (default 50000 5000 2000 5000 400000)
// With --plans, the engine's plan of each recorded statement is printed under its file.
#include "bench/BenchExercises.h"
#include "bench/BenchSupport.h"

#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/DemoData.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/RecordingBackend.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/text/Cp1252.h"
#include "run/AnnexCatalogue.h"
#include "run/GenerationRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

using namespace qolt;
using namespace bench;
using fixtures::RecordingBackend;

namespace {

// The list of generated files with a clock: each file's time from the moment
// it is listed as being filled to the moment it is listed as finished.
class TimingFiles : public GeneratedFilesSink {
public:
    struct Row {
        QString name;
        qint64 startMs = 0;
        qint64 ms = -1;
        int lines = 0;
        QString size;
        GeneratedFileState state = GeneratedFileState::SendoPreenchido;
    };
    TimingFiles() { m_clock.start(); }
    int fileStarted(const QString& fileName, const QString&) override
    {
        Row row;
        row.name = fileName;
        row.startMs = m_clock.elapsed();
        m_rows.append(row);
        return int(m_rows.size()) - 1;
    }
    void fileFinished(int row, const GeneratedFileResult& result) override
    {
        Row& r = m_rows[row];
        r.ms = m_clock.elapsed() - r.startMs;
        r.lines = result.lines;
        r.size = result.size;
        r.state = result.state;
    }
    const QList<Row>& rows() const { return m_rows; }

private:
    QElapsedTimer m_clock;
    QList<Row> m_rows;
};

// One text file step of the run: its time from its first statement to its
// end, the statements it selected, and the rows of the files it listed.
struct RecordedStep {
    QString box;
    qint64 ms = 0;
    QList<RecordingBackend::Statement> statements;
    int executed = 0;
    int firstFile = 0;
    int endFile = 0;
};

// The statements prepared and fetched again (every column of every row into a
// value) in one read-only transaction on the run's attachment: a statement the
// run selected before the step is found prepared, as the step found it; every
// other one is prepared anew, as the step prepared it. (What the attachment
// pays the first time a statement names a table stays out: the step may pay
// it, the floor never can.) The best of three.
Run replay(fb::FbBackend& db, const QList<RecordingBackend::Statement>& before,
           const QList<RecordingBackend::Statement>& statements)
{
    QSet<QString> own;
    for (const RecordingBackend::Statement& s : statements)
        own.insert(s.sql);
    Run best;
    for (int round = 0; round < 3; ++round) {
        db.clearCache();
        for (const RecordingBackend::Statement& s : before)
            if (own.contains(s.sql))
                db.statement(s.sql);
        qint64 values = 0;
        const Run r = measure([&] {
            sql::Transaction transaction(db, sql::TransactionMode::ReadOnly);
            for (const RecordingBackend::Statement& s : statements) {
                auto cursor = db.select(s.sql, s.params);
                values += fetchAll(*cursor);
            }
            transaction.commit();
        });
        if (round == 0 || r.ms < best.ms) {
            best = r;
            best.lines = int(values);
        }
    }
    return best;
}

// The files' bytes written again by the plain writer; the best of three.
Run rewrite(const QStringList& generated, const QString& folder)
{
    Run best;
    for (int round = 0; round < 3; ++round) {
        Run sum;
        for (const QString& file : generated) {
            const Run r = timeWrite(file, folder);
            sum.ms += r.ms;
            sum.cpuMs += r.cpuMs;
            sum.bytes += r.bytes;
            sum.lines += r.lines;
        }
        if (round == 0 || sum.ms < best.ms)
            best = sum;
    }
    QFile::remove(folder + QStringLiteral("/FLOOR.TXT"));
    QFile::remove(folder + QStringLiteral("/log_erro_FLOOR.dat"));
    return best;
}

// The panel of a run without a window: it only counts.
class QuietPanel : public RunPanel {
public:
    void setRecordsMaximum(int) override {}
    void stepRecord() override {}
};

// Every shown box of `tab` the run performs.
QStringList boxesOf(AnnexTab tab)
{
    QStringList boxes;
    for (const AnnexEntry& e : annexesOnTab(tab))
        if (!e.hidden && e.step)
            boxes << e.box;
    return boxes;
}

// What one performance of a run recorded: each text file step and each
// export with its time and statements, the list of files, the checks before
// the first file, the whole run's time and memory and how it ended.
struct RecordedRun {
    QList<RecordedStep> steps;
    QList<RecordedStep> exports;
    QList<TimingFiles::Row> files;
    QList<RecordingBackend::Statement> checks;
    Run whole;
    QString end;
};

// Performs the run of `choices` once over `db`, into the empty court database
// `karu` made afresh (so that every performance exports every bimester's
// rows, none asks whether to replace them).
RecordedRun performRun(RecordingBackend& db, const RunServices& services, const RunChoices& choices,
                       const QString& karu)
{
    QFile::remove(karu);
    fixtures::CourtDatabaseBuilder::create(karu);
    RecordedRun rec;
    ScriptedDialogService dialogs;
    QuietPanel panel;
    TimingFiles files;
    GenerationRun run(db, services, panel, &files, &dialogs);
    // Each step with a clock and its statements recorded; the run's own
    // checks are what it selected before its first step.
    const auto timed = [&](const QList<RunStep>& steps, QList<RecordedStep>& into) {
        QList<RunStep> out;
        for (const RunStep& s : steps) {
            if (!s.call) {
                out << s;
                continue;
            }
            out << RunStep{s.box, [&rec, &into, &db, &files, s](RunContext& ctx) {
                               if (rec.steps.isEmpty() && rec.exports.isEmpty())
                                   rec.checks = db.take();
                               RecordedStep step;
                               step.box = s.box;
                               step.firstFile = int(files.rows().size());
                               db.start();
                               QElapsedTimer t;
                               t.start();
                               s.call(ctx);
                               step.ms = t.elapsed();
                               step.executed = db.executed();
                               step.statements = db.take();
                               step.endFile = int(files.rows().size());
                               into.append(step);
                           }};
        }
        return out;
    };
    run.setTextFileSteps(timed(textFileSteps(), rec.steps));
    run.setExportSteps(timed(exportSteps(), rec.exports));
    GenerationRun::Outcome outcome = GenerationRun::Outcome::Stopped;
    db.start();
    rec.whole = measure([&] { outcome = run.run(choices); });
    rec.files = files.rows();
    // The run's last message says how it ended.
    rec.end = outcome == GenerationRun::Outcome::Completed && !dialogs.texts().isEmpty() ? dialogs.texts().last()
                                                                                       : QStringLiteral("stopped by a check");
    return rec;
}

// The quicker of two performances of each step, by position (the same run
// performs the same steps in the same order).
void keepQuickerSteps(QList<RecordedStep>& best, const QList<RecordedStep>& other)
{
    for (qsizetype i = 0; i < best.size() && i < other.size(); ++i)
        if (other[i].ms < best[i].ms)
            best[i].ms = other[i].ms;
}

// Cash movements of the demo's bank accounts spread over the year.
void buildCashMovements(fb::Connection& c, int n)
{
    QStringList accounts;
    {
        fb::FbBackend db(c);
        auto cursor = db.select(QStringLiteral("SELECT CONTA FROM DESCON ORDER BY CONTA"));
        while (cursor->next())
            accounts << cursor->value(0).toString();
    }
    if (accounts.isEmpty())
        return;
    sql::Transaction tr(c);
    Inserter ordcai(c, "ORDCAI", {"CONTA", "DTLAN"});
    for (int i = 0; i < n; ++i)
        ordcai.add({accounts.at(i % accounts.size()), QDate(2016, 1 + i % 12, 1 + i % 28)});
    tr.commit();
}

struct Scenario {
    const char* title;
    QString entityItem;
    int bimester;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool plans = argc > 1 && QByteArray(argv[1]) == "--plans";
    if (plans) {
        --argc;
        ++argv;
    }
    const int commitments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int contracts = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    const int revenue = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 2000;
    const int budget = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 5000;
    const int movements = argc > 5 ? QString::fromLocal8Bit(argv[5]).toInt() : 400000;

    QTemporaryDir dir;
    for (const char* sub : {"out", "dados", "tabelas", "ini"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    const QString out = dir.filePath(QStringLiteral("out")) + QLatin1Char('/');
    const QString dados = dir.filePath(QStringLiteral("dados")) + QLatin1Char('/');
    const QString tabelas = dir.filePath(QStringLiteral("tabelas")) + QLatin1Char('/');
    const QString ini = dir.filePath(QStringLiteral("ini")) + QLatin1Char('/');
    fixtures::DemoExercise::writeRevenueCodeList(tabelas);
    // The court database named in the configuration under the exercise and
    // the demo's CNPJ (each performance makes it afresh); each run writes its
    // bimester's datapackets first.
    const QString karu = dir.filePath(QStringLiteral("KARU2016.db"));
    {
        QFile f(ini + QStringLiteral("Qolt.ini"));
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(cp1252::encode(QStringLiteral("[KARU2016 12.345.678/0001-95]\r\nCaminho=") + karu
                               + QStringLiteral("\r\n")));
    }

    fixtures::FixtureDatabase::Options options;
    options.year = 2016;
    options.demoRows = true;
    fixtures::FixtureDatabase fx(options);
    QElapsedTimer timer;
    timer.start();
    // Keys well above the demo's, the demo's municipality and mappings kept.
    buildCommitments(fx.connection(), commitments, {1000000, false});
    buildContracts(fx.connection(), contracts, {2000000, false});
    buildBudgetLines(fx.connection(), revenue, budget, {3000000, false});
    buildCashMovements(fx.connection(), movements);
    std::printf("%d commitments, %d contracts, %d revenue and %d budget lines, %d cash movements beside the demo "
                "exercise: built in %.1f s\n",
                commitments, contracts, revenue, budget, movements, timer.elapsed() / 1000.0);

    RunServices services;
    services.RetornaCaminho = [=](const QString& code) { return code == QLatin1String("TD") ? tabelas : dados; };
    services.RetornaPastaIni = [=](const QString&) { return ini; };
    services.XML_DB_EXISTE = [](const QString& full) { return QFile::exists(full); };
    services.LOAD_XML_DB = [](ClientDataSet& cds, const QString& full) { cds.loadFromFile(full); };

    fb::FbBackend fbDb(fx.connection());
    RecordingBackend db(fbDb);
    // The engine's plan of each statement, with the statement's start.
    const auto printPlans = [&fbDb](const QList<RecordingBackend::Statement>& statements) {
        for (const RecordingBackend::Statement& st : statements)
            std::printf("      %s\n        %s\n", qPrintable(fbDb.statement(st.sql)->plan().simplified()),
                        qPrintable(st.sql.simplified().left(160)));
    };

    const QString townHall = QStringLiteral("0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
    const Scenario scenarios[] = {{"3rd bimester, town hall", townHall, 3},
                                  {"6th bimester, town hall", townHall, 6},
                                  {"3rd bimester, consolidated", QStringLiteral("0000 - CONSOLIDADO"), 3}};
    bool completed = true;
    for (const Scenario& scenario : scenarios) {
        fixtures::writeRreoDatapackets(dados, scenario.bimester);
        RunChoices choices;
        choices.entityItem = scenario.entityItem;
        choices.bimesterIndex = scenario.bimester - 1;
        choices.outputFolder = out;
        choices.ticked = boxesOf(AnnexTab::Bimonthly) + boxesOf(AnnexTab::Export);
        if (scenario.bimester == 6)
            choices.ticked += boxesOf(AnnexTab::Annual);

        // Three performances: the first's statements, files and memory, the best times.
        RecordedRun first = performRun(db, services, choices, karu);
        qint64 bestWhole = first.whole.ms, bestWholeCpu = first.whole.cpuMs;
        for (int round = 1; round < 3; ++round) {
            const RecordedRun again = performRun(db, services, choices, karu);
            keepQuickerSteps(first.steps, again.steps);
            keepQuickerSteps(first.exports, again.exports);
            if (again.whole.ms < bestWhole) {
                bestWhole = again.whole.ms;
                bestWholeCpu = again.whole.cpuMs;
            }
        }
        completed = completed && first.end != QLatin1String("stopped by a check");

        std::printf("%s, boxes: %s\n", scenario.title, qPrintable(choices.ticked.join(QLatin1Char(' '))));
        for (const TimingFiles::Row& row : first.files)
            std::printf("  %-16s %8d lines  %10s  %s\n", qPrintable(row.name), row.lines, qPrintable(row.size),
                        qPrintable(generatedFileStateText(row.state)));
        std::printf("  run, best of three: %lld ms (cpu %lld ms); first run: RSS %ld KiB at start, peak %ld KiB "
                    "(+%ld KiB)\n",
                    bestWhole, bestWholeCpu, first.whole.startKb, first.whole.peakKb,
                    first.whole.peakKb - first.whole.startKb);
        std::printf("  end: %s\n", qPrintable(first.end));
        if (plans) {
            std::printf("the run's checks before its first file:\n");
            printPlans(first.checks);
        }

        // Each file against its floor, each export beside its statements fetched.
        std::printf("files against their floors (step: its statements fetched + its bytes written; each the best of "
                    "three):\n");
        double worst = 0;
        QList<RecordingBackend::Statement> before = first.checks;
        for (const RecordedStep& step : first.steps) {
            QStringList names, generated;
            for (int i = step.firstFile; i < step.endFile; ++i) {
                names << first.files.at(i).name;
                generated << out + first.files.at(i).name;
            }
            const Run fetch = replay(fbDb, before, step.statements);
            before += step.statements;
            const Run write = rewrite(generated, dir.path());
            const qint64 floorMs = fetch.ms + write.ms;
            const double ratio = floorMs ? double(step.ms) / double(floorMs) : 0.0;
            if (ratio > worst)
                worst = ratio;
            std::printf("  %-16s step %6lld ms  floor %6lld ms (%d statements, %d values: %lld ms; %lld bytes "
                        "written and put in place: %lld ms)  ratio %.2f%s\n",
                        qPrintable(names.isEmpty() ? step.box : names.join(QLatin1Char('+'))), step.ms, floorMs,
                        int(step.statements.size()), fetch.lines, fetch.ms, write.bytes, write.ms, ratio,
                        step.executed ? qPrintable(QStringLiteral(" (%1 other statements not replayed)")
                                                       .arg(step.executed))
                                      : "");
            if (plans)
                printPlans(step.statements);
        }
        std::printf("  worst ratio: %.2f\n", worst);
        for (const RecordedStep& e : first.exports) {
            const Run fetch = replay(fbDb, before, e.statements);
            before += e.statements;
            std::printf("  export %-9s %6lld ms; its %d accounting statements fetched: %lld ms (%d values)\n",
                        qPrintable(e.box), e.ms, int(e.statements.size()), fetch.ms, fetch.lines);
            if (plans)
                printPlans(e.statements);
        }
        std::fflush(stdout);
    }
    return completed ? 0 : 1;
}

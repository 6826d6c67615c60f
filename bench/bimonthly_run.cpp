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
// Each run is performed once first (its statements, files and memory are
// taken there; it pays the first reads of the tables and the first
// preparations of the statements), then in five timed rounds. Each annex text
// file is held against its own floor: the statements its step ran (recorded
// with their parameters by a decorator of the database) fetched again, every
// column of every row, in one read-only transaction, plus the file's and its
// log's bytes (read back from the output) written to new files and renamed
// into place as the annex writer does. The floor is warmed up as the step is:
// its statements are prepared once, on a database handle of its own, and
// fetched and its bytes written once, before the timed rounds, as the step's
// timed performances find theirs prepared and the tables read. The rounds
// interleave the two sides: each round performs the whole run (every step and
// export timed in it) and then every floor once, so that a busy moment of the
// machine costs both alike. Every sample is printed, and the ratio of the
// medians. The step's time runs from its first statement to the end of its
// file, so reads before the file is opened count. Each export is printed
// beside its accounting statements fetched the same way (its datapackets and
// the court database's writes are not in that figure).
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

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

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
    qint64 us = 0;
    QList<RecordingBackend::Statement> statements;
    int executed = 0;
    int firstFile = 0;
    int endFile = 0;
};

// The floor of one text file step (or export): its statements fetched again,
// every column of every row into a value, in one read-only transaction, plus
// (for a step) its files' and logs' bytes written again by the plain writer.
// The statements are prepared on a database handle of the floor's own, once,
// before the timed rounds (the floor's warm-up, warm() below, also fetches
// them and writes the bytes once), so that every timed round finds them
// prepared as the step's later performances find theirs, and the run's own
// statements, whose cache the run cycles through, never evict them.
class WarmFloor {
public:
    WarmFloor(fb::Connection& conn, QList<RecordingBackend::Statement> statements, QStringList generated,
              QString folder)
        : m_db(conn), m_statements(std::move(statements)), m_generated(std::move(generated)),
          m_folder(std::move(folder))
    {
    }
    void warm()
    {
        for (const RecordingBackend::Statement& s : m_statements)
            m_db.statement(s.sql);
        sample();
    }
    // One timed round: the fetch and the writing, each with its own clock (microseconds).
    void sample()
    {
        qint64 values = 0;
        Run fetch = measure([&] {
            sql::Transaction transaction(m_db, sql::TransactionMode::ReadOnly);
            for (const RecordingBackend::Statement& s : m_statements) {
                auto cursor = m_db.select(s.sql, s.params);
                values += fetchAll(*cursor);
            }
            transaction.commit();
        });
        fetch.lines = int(values);
        Run write;
        for (const QString& file : m_generated) {
            const Run r = timeWrite(file, m_folder);
            write.us += r.us;
            write.bytes += r.bytes;
            write.lines += r.lines;
        }
        m_fetch = fetch;
        m_write = write;
        m_fetchUs.push_back(fetch.us);
        m_writeUs.push_back(write.us);
    }
    // The rounds timed since the warm-up (which is not one of them).
    void forgetWarmUp()
    {
        m_fetchUs.clear();
        m_writeUs.clear();
    }
    const std::vector<qint64>& fetchUs() const { return m_fetchUs; }
    const std::vector<qint64>& writeUs() const { return m_writeUs; }
    std::vector<qint64> totalUs() const
    {
        std::vector<qint64> total;
        for (size_t i = 0; i < m_fetchUs.size(); ++i)
            total.push_back(m_fetchUs[i] + m_writeUs[i]);
        return total;
    }
    int statements() const { return int(m_statements.size()); }
    int values() const { return m_fetch.lines; }
    qint64 bytes() const { return m_write.bytes; }

private:
    fb::FbBackend m_db;
    QList<RecordingBackend::Statement> m_statements;
    QStringList m_generated;
    QString m_folder;
    Run m_fetch, m_write;
    std::vector<qint64> m_fetchUs, m_writeUs;
};

qint64 median(std::vector<qint64> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Microseconds as milliseconds with one decimal.
QString msText(qint64 us)
{
    return QString::number(double(us) / 1000.0, 'f', 1);
}
// Samples of microseconds in the order taken, in milliseconds: "4.2 3.9 4.0".
QString samplesText(const std::vector<qint64>& times)
{
    QStringList parts;
    for (const qint64 t : times)
        parts << msText(t);
    return parts.join(QLatin1Char(' '));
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
                               step.us = t.nsecsElapsed() / 1000;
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

// The timed rounds of each run, after its first performance.
constexpr int kRounds = 5;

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

        // The first performance: its statements, files and memory. It pays
        // the first reads of the tables and the first preparations; its times
        // are not among the samples.
        RecordedRun first = performRun(db, services, choices, karu);
        completed = completed && first.end != QLatin1String("stopped by a check");

        std::printf("%s, boxes: %s\n", scenario.title, qPrintable(choices.ticked.join(QLatin1Char(' '))));
        for (const TimingFiles::Row& row : first.files)
            std::printf("  %-16s %8d lines  %10s  %s\n", qPrintable(row.name), row.lines, qPrintable(row.size),
                        qPrintable(generatedFileStateText(row.state)));
        std::printf("  first run: %lld ms (cpu %lld ms); RSS %ld KiB at start, peak %ld KiB (+%ld KiB)\n",
                    first.whole.ms, first.whole.cpuMs, first.whole.startKb, first.whole.peakKb,
                    first.whole.peakKb - first.whole.startKb);
        std::printf("  end: %s\n", qPrintable(first.end));
        // Whether the later performances can find every statement prepared:
        // a database handle keeps 128 of them (kMaxCached of FbBackend) and
        // starts again empty past that.
        QSet<QString> texts;
        for (const auto* steps : {&first.steps, &first.exports})
            for (const RecordedStep& step : *steps)
                for (const RecordingBackend::Statement& st : step.statements)
                    texts.insert(st.sql);
        for (const RecordingBackend::Statement& st : first.checks)
            texts.insert(st.sql);
        std::printf("  selects of the run: %d distinct texts (a database handle keeps 128 prepared)\n",
                    int(texts.size()));
        if (plans) {
            std::printf("the run's checks before its first file:\n");
            printPlans(first.checks);
        }

        // Each step's and each export's floor, warmed up once.
        std::vector<std::unique_ptr<WarmFloor>> stepFloors, exportFloors;
        for (const RecordedStep& step : first.steps) {
            QStringList generated;
            for (int i = step.firstFile; i < step.endFile; ++i)
                generated << out + first.files.at(i).name;
            stepFloors.push_back(std::make_unique<WarmFloor>(fx.connection(), step.statements, generated, dir.path()));
        }
        for (const RecordedStep& e : first.exports)
            exportFloors.push_back(std::make_unique<WarmFloor>(fx.connection(), e.statements, QStringList(), dir.path()));
        for (auto* floors : {&stepFloors, &exportFloors})
            for (auto& f : *floors) {
                f->warm();
                f->forgetWarmUp();
            }

        // The timed rounds, interleaved: a performance of the run (every step
        // and export timed in it), then every floor once; so a busy moment
        // of the machine falls on both sides alike.
        std::vector<std::vector<qint64>> stepUs(first.steps.size()), exportUs(first.exports.size());
        std::vector<qint64> wholeUs, wholeCpuMs;
        for (int round = 0; round < kRounds; ++round) {
            const RecordedRun again = performRun(db, services, choices, karu);
            if (again.steps.size() != first.steps.size() || again.exports.size() != first.exports.size()) {
                std::printf("  round %d performed other steps than the first run (%d steps, %d exports)\n", round + 1,
                            int(again.steps.size()), int(again.exports.size()));
                return 1;
            }
            for (qsizetype i = 0; i < again.steps.size(); ++i)
                stepUs[i].push_back(again.steps[i].us);
            for (qsizetype i = 0; i < again.exports.size(); ++i)
                exportUs[i].push_back(again.exports[i].us);
            wholeUs.push_back(again.whole.us);
            wholeCpuMs.push_back(again.whole.cpuMs);
            for (auto* floors : {&stepFloors, &exportFloors})
                for (auto& f : *floors)
                    f->sample();
        }
        // The floors' copies go with their scenario.
        for (const QString& copy : QDir(dir.path()).entryList({QStringLiteral("FLOOR_*")}, QDir::Files))
            QFile::remove(dir.filePath(copy));
        std::printf("  run, %d rounds: %s ms; median %s ms (cpu %lld ms)\n", kRounds, qPrintable(samplesText(wholeUs)),
                    qPrintable(msText(median(wholeUs))), median(wholeCpuMs));

        // Each file against its floor, each export beside its statements fetched.
        std::printf("files against their floors (step: its time in each round's run; floor: its statements fetched + "
                    "its bytes written, in the same rounds; medians, their ratio, then every sample):\n");
        double worst = 0;
        for (qsizetype i = 0; i < first.steps.size(); ++i) {
            const RecordedStep& step = first.steps[i];
            const WarmFloor& floor = *stepFloors[i];
            QStringList names;
            for (int f = step.firstFile; f < step.endFile; ++f)
                names << first.files.at(f).name;
            const qint64 stepMedian = median(stepUs[i]);
            const qint64 floorMedian = median(floor.totalUs());
            const double ratio = floorMedian ? double(stepMedian) / double(floorMedian) : 0.0;
            worst = std::max(worst, ratio);
            std::printf("  %-16s step %8s ms  floor %8s ms  ratio %.2f  (%d statements, %d values; %lld bytes "
                        "written and put in place)%s\n",
                        qPrintable(names.isEmpty() ? step.box : names.join(QLatin1Char('+'))),
                        qPrintable(msText(stepMedian)), qPrintable(msText(floorMedian)),
                        ratio, floor.statements(), floor.values(), floor.bytes(),
                        step.executed ? qPrintable(QStringLiteral(" (%1 other statements not replayed)")
                                                       .arg(step.executed))
                                      : "");
            std::printf("      step: %s ms; floor: %s ms fetched + %s ms written\n", qPrintable(samplesText(stepUs[i])),
                        qPrintable(samplesText(floor.fetchUs())), qPrintable(samplesText(floor.writeUs())));
            if (plans)
                printPlans(step.statements);
        }
        std::printf("  worst ratio: %.2f\n", worst);
        for (qsizetype i = 0; i < first.exports.size(); ++i) {
            const RecordedStep& e = first.exports[i];
            const WarmFloor& floor = *exportFloors[i];
            std::printf("  export %-9s %8s ms (%s); its %d accounting statements fetched: %s ms (%s; %d values)\n",
                        qPrintable(e.box), qPrintable(msText(median(exportUs[i]))),
                        qPrintable(samplesText(exportUs[i])), floor.statements(),
                        qPrintable(msText(median(floor.fetchUs()))), qPrintable(samplesText(floor.fetchUs())),
                        floor.values());
            if (plans)
                printPlans(e.statements);
        }
        std::fflush(stdout);
    }
    return completed ? 0 : 1;
}

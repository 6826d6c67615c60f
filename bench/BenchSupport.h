#pragma once
// What the benchmarks share: resident memory and CPU time of the process,
// rows inserted through one prepared statement, one timed piece of work, and
// the floor of writing a file's bytes through a plain buffered writer.
#include "annex_text/AnnexFileWriter.h"
#include "annex_text/RunContext.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace bench {

using namespace qolt;

// Resident memory now ("VmRSS:") or at its peak since the last reset ("VmHWM:"), in KiB.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
inline long peakKb()
{
    return statusKb("VmHWM:");
}
inline void resetPeak()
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

inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Run {
    qint64 ms = 0;
    qint64 us = 0; // the same wall time in microseconds, for pieces of work that take about a millisecond
    qint64 cpuMs = 0;
    long startKb = 0;
    long peakKb = 0;
    qint64 bytes = 0;
    int lines = 0;
};

// Keeps in `best` the quicker of itself and `r` (`r` alone in the first round).
inline void keepBest(Run& best, const Run& r, int round)
{
    if (round == 0 || r.ms < best.ms)
        best = r;
}

// Times `work`: wall and CPU time, resident memory at the start and at the peak.
inline Run measure(const std::function<void()>& work)
{
    resetPeak();
    const long startKb = statusKb("VmRSS:");
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    work();
    Run r;
    const qint64 ns = t.nsecsElapsed();
    r.ms = ns / 1000000;
    r.us = ns / 1000;
    r.cpuMs = qint64((cpuSeconds() - cpu0) * 1000);
    r.startKb = startKb;
    r.peakKb = peakKb();
    return r;
}

// Cold measures in a fresh process. A run's memory shows only in a process
// whose heap and engine page cache nothing grew before it (building the
// exercise grows both), so the benchmark runs itself again as a child,
// "--cold <side> <database>", on the database it built: the child attaches,
// times the one side named once and prints its figures; the parent detaches
// while the child runs (the embedded engine opens a database file in one
// process at a time) and attaches again after.
using ColdSide = std::function<Run(const QString& side, fb::Connection& conn)>;

// In the child: runs `side` and returns the process's exit code; -1 when this
// process is not a child (its arguments do not begin with "--cold").
inline int coldChild(int argc, char** argv, const ColdSide& side)
{
    if (argc < 4 || QByteArray(argv[1]) != "--cold")
        return -1;
    fb::Connection conn;
    conn.open(fixtures::FixtureDatabase::paramsFor(QString::fromLocal8Bit(argv[3])));
    const Run r = side(QString::fromLocal8Bit(argv[2]), conn);
    std::printf("%lld %lld %ld %ld\n", static_cast<long long>(r.ms), static_cast<long long>(r.cpuMs), r.startKb,
                r.peakKb);
    return 0;
}

// In the parent: `side` timed once by a child on the database of `conn`.
inline Run coldRun(fb::Connection& conn, const fb::ConnectionParams& params, const QString& side)
{
    conn.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold"), side, params.database});
    child.waitForFinished(-1);
    conn.open(params);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    Run r;
    if (child.exitCode() != 0 || figures.size() != 4) {
        std::printf("  the cold measure of %s failed (exit code %d)\n", qPrintable(side), child.exitCode());
        return r;
    }
    r.ms = figures[0].toLongLong();
    r.cpuMs = figures[1].toLongLong();
    r.startKb = figures[2].toLong();
    r.peakKb = figures[3].toLong();
    return r;
}

// Floor (b): the generator's file and its validation log (when it wrote one),
// their bytes written again the way the annex writer puts a file in place: a
// new file under a temporary name opened unbuffered, the bytes in 64 KiB
// writes, closed, then renamed over the file of the same name (a step that
// logged nothing removes the old log instead). Each file's copy has a name of
// its own in `folder`, "FLOOR_" and the file's name, so that it replaces only
// its own earlier copy, as the step replaces only its own file: a floor never
// pays for deleting another file's copy. So the floor pays for creating and
// renaming its files as the step does, and for nothing else.
inline Run timeWrite(const QString& generated, const QString& folder)
{
    const QFileInfo info(generated);
    const QString logName = QStringLiteral("log_erro_") + info.completeBaseName() + QStringLiteral(".dat");
    const auto contents = [](const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray text = contents(generated);
    const bool logged = QFileInfo::exists(info.dir().filePath(logName));
    const QByteArray log = logged ? contents(info.dir().filePath(logName)) : QByteArray();
    const QString target = folder + QStringLiteral("/FLOOR_") + info.fileName();
    const QString targetLog = folder + QStringLiteral("/FLOOR_") + logName;
    const auto putInPlace = [](const QByteArray& bytes, const QString& path) {
        QFile out(path + QStringLiteral(".tmp"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return;
        constexpr qsizetype chunk = 64 * 1024;
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            out.write(bytes.constData() + at, std::min(chunk, bytes.size() - at));
        out.close();
        std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData());
    };
    Run r = measure([&] {
        if (logged)
            putInPlace(log, targetLog);
        else
            QFile::remove(targetLog);
        putInPlace(text, target);
    });
    r.lines = int(text.count('\n'));
    r.bytes = QFileInfo(target).size() + (logged ? QFileInfo(targetLog).size() : 0);
    return r;
}

// Fetches every column of every row of `cursor`, doing nothing with them;
// returns how many values were not NULL.
inline qint64 fetchAll(sql::Cursor& cursor)
{
    qint64 values = 0;
    const int n = int(cursor.columns().size());
    while (cursor.next())
        for (int i = 0; i < n; ++i)
            values += cursor.value(i).isNull() ? 0 : 1;
    return values;
}

// The sizes given on the command line, else `defaults`.
inline QList<int> sizesFrom(int argc, char** argv, const QList<int>& defaults)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    return sizes.isEmpty() ? defaults : sizes;
}

// The run's fields of the benchmarks: the third bimester of 2016, entity `empresa`.
inline RunFields benchFields(const QString& empresa)
{
    RunFields f;
    f.ANO = QStringLiteral("2016");
    f.bim = QStringLiteral("03");
    f.tipo = QStringLiteral("O");
    f.empresa = empresa;
    f.codorgao = QStringLiteral("0101");
    f.nomeorgao = QStringLiteral("PREFEITURA MUNICIPAL");
    f.desenvolvedora = QStringLiteral("DESENVOLVEDORA");
    return f;
}

// Times one generator over `conn` into `folder`, with the lines and bytes its writer counted.
inline Run timeGenerator(const RunStepFn& generator, fb::Connection& conn, const QString& folder,
                         const QString& empresa)
{
    fb::FbBackend db(conn);
    AnnexFileWriter writer;
    writer.setOutputFolder(folder);
    RunProgress progress;
    RunContext ctx{db, writer, progress, benchFields(empresa), RunFilter::entity(empresa), {}, nullptr, nullptr, {}, {}};
    Run r = measure([&] { generator(ctx); });
    r.bytes = writer.bytesWritten();
    r.lines = writer.linesWritten();
    return r;
}

// Times the generator against its floor: (a) its statements fetched and (b)
// the file it wrote, `generated`, written again by the plain writer into
// `folder`. Each side runs once first, so that neither pays for the first read
// of the tables (nor for the engine's clean-up of the rows just written); then
// the best of five runs of each is printed. The memory the cold run of the
// generator grew, `cold`, taken in a fresh process (coldRun), is printed too:
// later runs reuse the heap the first one grew, so only a cold run shows a
// generator that holds its rows. So is the peak of the cold fetch of its
// statements, `coldFetch`, in a fresh process of its own: what the database
// engine itself takes to run them (its sorts' memory, its page cache) shows
// there, and what the generator holds beyond it is the difference.
struct ColdPeaks {
    Run generator;
    Run fetch;
};
inline void compareWithFloor(const std::function<Run()>& generator, const std::function<Run()>& fetchFloor,
                             const QString& generated, const QString& folder, const ColdPeaks& coldPeaks)
{
    const Run& cold = coldPeaks.generator;
    const Run& coldFetch = coldPeaks.fetch;
    std::printf("  cold run, fresh process:  %7lld ms (cpu %lld ms); RSS %ld KiB at start, peak %ld KiB (+%ld KiB)\n",
                cold.ms, cold.cpuMs, cold.startKb, cold.peakKb, cold.peakKb - cold.startKb);
    std::printf("  cold fetch of its statements, fresh process: %7lld ms; RSS %ld KiB at start, peak %ld KiB "
                "(+%ld KiB)\n",
                coldFetch.ms, coldFetch.startKb, coldFetch.peakKb, coldFetch.peakKb - coldFetch.startKb);
    generator();
    fetchFloor();
    Run gen, fetch, write;
    for (int round = 0; round < 5; ++round) {
        keepBest(gen, generator(), round);
        keepBest(fetch, fetchFloor(), round);
        keepBest(write, timeWrite(generated, folder), round);
    }
    const qint64 floorMs = fetch.ms + write.ms;
    std::printf("  generator: %7lld ms (cpu %lld ms), %d lines, %lld bytes; RSS %ld KiB at start, peak %ld KiB "
                "(+%ld KiB)\n",
                gen.ms, gen.cpuMs, gen.lines, gen.bytes, gen.startKb, gen.peakKb, gen.peakKb - gen.startKb);
    std::printf("  floor (a) its statements fetched: %7lld ms (cpu %lld ms), %d values; peak %ld KiB (+%ld KiB)\n",
                fetch.ms, fetch.cpuMs, fetch.lines, fetch.peakKb, fetch.peakKb - fetch.startKb);
    std::printf("  floor (b) its bytes written:      %7lld ms (cpu %lld ms), %d lines, %lld bytes\n", write.ms,
                write.cpuMs, write.lines, write.bytes);
    std::printf("  floor (a+b): %7lld ms (cpu %lld ms)\n", floorMs, fetch.cpuMs + write.cpuMs);
    std::printf("  ratio generator / floor: %.2f\n", floorMs ? double(gen.ms) / double(floorMs) : 0.0);
    std::fflush(stdout);
}

// The two cold sides of compareSizes for coldChild: "generator" (into a
// folder of its own) and "fetch".
inline ColdSide generatorSides(const RunStepFn& generator, const QString& empresa,
                               const std::function<Run(fb::Connection&)>& fetchFloor)
{
    return [=](const QString& side, fb::Connection& conn) {
        if (side == QLatin1String("fetch"))
            return fetchFloor(conn);
        QTemporaryDir out;
        return timeGenerator(generator, conn, out.path(), empresa);
    };
}

// For each size: a fresh fixture database holding `build`'s exercise of that
// size ("<size> <what>: exercise built in ..."), then the generator against its
// floor. The program's main hands its arguments to coldChild with
// generatorSides of the same generator first.
inline void compareSizes(const QList<int>& sizes, const char* what,
                         const std::function<void(fb::Connection&, int)>& build, const RunStepFn& generator,
                         const QString& empresa, const std::function<Run(fb::Connection&)>& fetchFloor,
                         const QString& fileName)
{
    QList<long> coldGrowth, ownGrowth;
    for (int n : sizes) {
        fixtures::FixtureDatabase fx;
        QTemporaryDir out;
        QElapsedTimer timer;
        timer.start();
        build(fx.connection(), n);
        std::printf("%s %d: exercise built in %.1f s\n", what, n, timer.elapsed() / 1000.0);
        const ColdPeaks cold{coldRun(fx.connection(), fx.params(), QStringLiteral("generator")),
                             coldRun(fx.connection(), fx.params(), QStringLiteral("fetch"))};
        compareWithFloor([&] { return timeGenerator(generator, fx.connection(), out.path(), empresa); },
                         [&] { return fetchFloor(fx.connection()); }, out.filePath(fileName), out.path(), cold);
        coldGrowth << cold.generator.peakKb - cold.generator.startKb;
        ownGrowth << cold.generator.peakKb - cold.fetch.peakKb;
    }
    // Memory that grows with the rows shows here: the cold run's peak above
    // its start at the largest size against that at the smallest.
    if (sizes.size() > 1)
        std::printf("cold peak above start: %ld KiB at %d %s, %ld KiB at %d; ratio %.2f\n", coldGrowth.last(),
                    sizes.last(), what, coldGrowth.first(), sizes.first(),
                    coldGrowth.first() > 0 ? double(coldGrowth.last()) / double(coldGrowth.first()) : 0.0);
    // The part of it that is the generator's own: its cold peak above the
    // peak of the first fetch of its statements.
    if (sizes.size() > 1)
        std::printf("cold peak above the first fetch's peak: %ld KiB at %d %s, %ld KiB at %d\n", ownGrowth.last(),
                    sizes.last(), what, ownGrowth.first(), sizes.first());
}

} // namespace bench

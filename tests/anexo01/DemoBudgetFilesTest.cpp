/*
 * Runs three annex generators against a throwaway copy of the demo exercise and checks every
 * written line against the record kinds its file allows. Each table entry pairs a generator step
 * with its output file name, the line prefixes that file may hold with the length each must have,
 * and whether the writer should report exactly one problem. For each file the step runs for entity
 * 1 and bimester "03", each line is matched to the first prefix it starts with, and every listed
 * kind must turn up at least once.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo01Despesa.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "annex_text/GerarAnexo02.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "annex_text/layout/Anexo02Layout.h"
#include "fixtures/DemoExercise.h"
#include "platform/system/Clock.h"

#include <QSet>

using namespace qolt;
using namespace annex_test;

namespace {

// The demo exercise's third bimester of entity 1 writes every record kind of
// the three files, each record as long as its layout, with problems logged.
TEST(DemoBudgetFiles, ThirdBimesterOfEntityOneWritesEveryRecordKind)
{
    // The demo exercise is copied into this temporary folder, so the run's database, code list and
    // output never touch a shared copy.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    fixtures::DemoExercise::createThrowaway(tmp.path());
    const QString out = tmp.filePath(QStringLiteral("out")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(out));
    fb::Connection conn;
    conn.open(fixtures::FixtureDatabase::paramsFor(tmp.filePath(QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB"))));
    fb::FbBackend db(conn);
    ClientDataSet recVuk(QStringLiteral("CdsRecVUK"));
    defineRevenueCodeList(recVuk);
    recVuk.loadFromFile(tmp.filePath(QStringLiteral("QOLT_8/TABDEF/VUKQX_RECEITAS_2016.XML")));
    FixedClock clock(QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0)));
    RecordingPanel panel;

    namespace a01 = layout::anexo01;
    namespace a02 = layout::anexo02;
    // The order of each kinds list matters: the loop below stops at the first prefix a line starts
    // with.
    const struct {
        RunStepFn step;
        const char* file;
        QList<QPair<QString, int>> kinds; // line prefix and the length of its layout
        bool logs;
    } files[] = {
        {GerarAnexo01Receita, "A1R_201603",
         {{"0", a01::header().length()}, {"11", a01::receitaFonte().length()}, {"2 ", 418},
          {"9", a01::trailer().length()}},
         true},
        {GerarAnexo01Despesa, "A1D_201603",
         {{"0", a01::header().length()}, {"10", a01::programa().length()},
          {"20", a01::projetoAtividade().length()}, {"3", a01::unidade().length()}, {"4 ", a01::despesa().length()},
          {"9", a01::trailer().length()}},
         true},
        // The function file logs nothing by design.
        {GerarAnexo02, "DPF0316S",
         {{"0", a02::header().length()}, {"1 ", a02::detalhe().length()}, {"9", a02::trailer().length()}},
         false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        AnnexFileWriter writer;
        writer.setOutputFolder(out);
        writer.beginRun();
        const RunFilter filter = RunFilter::entity(QStringLiteral("1"));
        // Unlike the fixture-based tests, this run gets an empty service set, with the revenue
        // code list loaded above.
        RunContext ctx{db, writer, panel, runFields(QStringLiteral("03"), filter), filter, {}, &recVuk, nullptr, {},
                       {}};
        f.step(ctx);
        // Lines are split on CRLF with empty parts skipped, so the final line terminator does not
        // produce an empty line that would fail the match.
        const QString text = RunDbTest::readCp1252(out + QString::fromLatin1(f.file) + QStringLiteral(".TXT"));
        QSet<QString> seen;
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            bool known = false;
            // Longest prefix first ("11" before "1 ", "10" before "1").
            for (const auto& [prefix, length] : f.kinds) {
                if (line.startsWith(prefix)) {
                    EXPECT_EQ(line.size(), length) << line.toStdString();
                    seen.insert(prefix);
                    known = true;
                    break;
                }
            }
            // A line that starts with none of the listed prefixes fails here, so an unexpected
            // record kind cannot slip through.
            EXPECT_TRUE(known) << line.toStdString();
        }
        // A file that lacks any kind, for example its trailer, fails here even if every line it
        // wrote had the right length.
        for (const auto& [prefix, length] : f.kinds)
            EXPECT_TRUE(seen.contains(prefix)) << prefix.toStdString();
        // A writer is built for each file, so error2() is read from the writer that ran only this
        // step; a logging file must give 1, the function file anything but 1.
        EXPECT_EQ(writer.error2() == 1, f.logs);
    }
}

} // namespace

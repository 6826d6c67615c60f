// The revenue deductions of the Anexo 01 revenue file at the edges of their
// dates: the additional credits and the realisation of the exercise count up
// to the bimester's last day and not the day after; the realisation of the
// bimester counts from the first day of its first month to the last day of its
// second, and not the day before or after.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "fixtures/DemoData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

class DeductionDateBoundary : public RunDbTest {
protected:
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
    ClientDataSet recVuk{QStringLiteral("CdsRecVUK")};
};

} // namespace

TEST_F(DeductionDateBoundary, CreditsAndRealisationCountUpToTheLastDayAndTheBimesterFromItsFirst)
{
    // One deduction line of its own court code; each movement a power of two
    // in centavos, so that each total names the movements it holds.
    DemoData::insertRows(conn(), QStringLiteral("RECTAB"), {"CODRE", "NOMRE", "NIVEL", "COD_VUK"},
                         {{"9517209901", "DEDUCAO LIMITE", 6, "9.1.7.2.9.99.00"}});
    DemoData::insertRows(conn(), QStringLiteral("RECDIS"),
                         {"FICHA", "EMPRESA", "CODRE", "NOMRE", "FONINDUSO", "FONGRUPO", "FONCODIGO", "FUNDO", "EXTRA"},
                         {{904, 1, "9517209901", "DEDUCAO LIMITE", "0", "1", "000", "B1", "N"}});
    exec(QStringLiteral("DELETE FROM RECORC_DEDUCOES"));
    DemoData::insertRows(conn(), QStringLiteral("RECORC_DEDUCOES"),
                         {"FICHA", "CODRE", "CODRE_REF", "VINGRUPO", "VINCODIGO", "COD_VUK", "VALOR"},
                         {{904, "9.1.7.2.9.99", "9517209901", "001", "000", "9.1.7.2.9.99.00", 0.0}});
    DemoData::insertRows(conn(), QStringLiteral("RECALP"), {"FICHA_DEDUZ", "DTLAN", "VALOR"},
                         {
                             {904, QDate(2016, 4, 30), money("-0.01")},
                             {904, QDate(2016, 6, 30), money("-0.02")},  // the last day
                             {904, QDate(2016, 7, 1), money("-0.04")},   // the day after
                         });
    DemoData::insertRows(conn(), QStringLiteral("RECEIT"), {"FICHADEDUZ", "DTLAN", "VAREC"},
                         {
                             {904, QDate(2016, 4, 30), money("-0.01")},  // the day before the bimester
                             {904, QDate(2016, 5, 1), money("-0.02")},   // its first day
                             {904, QDate(2016, 6, 30), money("-0.04")},  // its last day
                             {904, QDate(2016, 7, 1), money("-0.08")},   // the day after
                         });
    defineRevenueCodeList(recVuk);
    recVuk.loadFromFile(folder("tabelas") + QStringLiteral("VUKQX_RECEITAS_2016.XML"));

    AnnexFileWriter writer;
    writer.setOutputFolder(outDir());
    writer.beginRun();
    const RunFilter filter = RunFilter::entity(QStringLiteral("1"));
    RunContext ctx{*db, writer, panel, runFields(QStringLiteral("03"), filter), filter, services(), &recVuk, nullptr,
                   {}, {}};
    GerarAnexo01Receita(ctx);
    const QString file = readCp1252(outDir() + QStringLiteral("A1R_201603.TXT"));
    QStringList found;
    for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("2 ")) && line.mid(2, 9).trimmed() == QLatin1String("917299900"))
            found << line.mid(11, 56);
    // Initial forecast 0; updated forecast: the credits up to 30 June (1 + 2);
    // the bimester: 1 May and 30 June (2 + 4); the exercise up to 30 June
    // (1 + 2 + 4).
    EXPECT_EQ(found, QStringList{QStringLiteral("00000000000000") + QStringLiteral("00000000000003")
                                 + QStringLiteral("00000000000006") + QStringLiteral("00000000000007")});
}

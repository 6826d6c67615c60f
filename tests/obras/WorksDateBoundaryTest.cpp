// The works file at the edges of the bimester: works and contracts registered
// under the month before, the first and last month and the month after, and
// follow-ups and addenda dated on the bimester's first and last day, the day
// before, the day after and the same day of the year before.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarObras.h"
#include "fixtures/DemoData.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

class WorksDateBoundary : public RunDbTest {
protected:
    // The codes of the records of `kind` ("1" carries 6 digits, the others 4).
    static QList<int> codes(const QString& file, QChar kind)
    {
        const int width = kind == QLatin1Char('1') ? 6 : 4;
        QList<int> found;
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.at(0) == kind)
                found << line.mid(1, width).toInt();
        return found;
    }

    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

} // namespace

TEST_F(WorksDateBoundary, OnlyTheBimestersMonthsAndDaysOfTheExercise)
{
    // Third bimester (May, June 2016). Works and contracts 11..18 by the month
    // and year typed; follow-ups and addenda 21..25 of contract 11 by date.
    const struct {
        int code;
        const char* month;
        const char* year;
        bool written;
    } registered[] = {
        {11, "04", "2016", false}, {12, "5", "2016", true}, {13, "06", "2016", true},
        {14, "07", "2016", false}, {15, "05", "2015", false}, {16, "6", "2017", false},
        {17, "7", "2016", false},  {18, "4", "2016", false},  // the months around, typed without their zero
    };
    const struct {
        int code;
        QDate date;
        bool written;
    } dated[] = {
        {21, QDate(2016, 4, 30), false}, {22, QDate(2016, 5, 1), true},  {23, QDate(2016, 6, 30), true},
        {24, QDate(2016, 7, 1), false},  {25, QDate(2015, 5, 1), false},
    };
    for (const auto& r : registered) {
        DemoData::insertRows(conn(), QStringLiteral("VUKQX_OBRA"),
                             {"CODIGO", "DESCRICAO", "OBJETIVO", "LOCALIZACAO", "CODCIDADE", "FONTE1",
                              "VLR_FONTE1", "VLRORCAMENTO", "EMPRESA", "MES", "ANO"},
                             {{r.code, QStringLiteral("OBRA %1").arg(r.code), QStringLiteral("OBJ"),
                               QStringLiteral("LOCAL"), QStringLiteral("3550"), QStringLiteral("100"),
                               money("10.00"), money("10.00"), 1, QString::fromLatin1(r.month),
                               QString::fromLatin1(r.year)}});
        DemoData::insertRows(conn(), QStringLiteral("VUKQX_CONTOBRA"),
                             {"CODIGO", "CODOBRA", "SERVICO", "PROCLICIT", "EMPRESA", "CNPJ", "NUMEROCONTRATO",
                              "VALORCONTRATO", "INICIOCONTRATO", "FIMCONTRATO", "MES", "ANO"},
                             {{r.code, r.code, QStringLiteral("SERVICO"), QStringLiteral("PL 1"),
                               QStringLiteral("ALFA"), QStringLiteral("11222333000181"), QStringLiteral("CT 1"),
                               money("10.00"), QDate(2016, 5, 10), QDate(2016, 12, 20),
                               QString::fromLatin1(r.month), QString::fromLatin1(r.year)}});
    }
    for (const auto& d : dated) {
        DemoData::insertRows(conn(), QStringLiteral("VUKQX_ACOMPOBRA"),
                             {"CODIGO", "CODCONTOBRA", "DATAEVENTO", "RESPONSAVEIS", "SITOBRA", "JUSTIFICATIVA"},
                             {{d.code, 11, d.date, QStringLiteral("ENG"), QStringLiteral("1"), QStringLiteral("J")}});
        DemoData::insertRows(conn(), QStringLiteral("VUKQX_ADITOBRA"),
                             {"CODIGO", "CODCONTOBRA", "NUMEROADITIVO", "DATAADITIVO", "PRAZO", "PRAZOADITADO",
                              "VALOR", "VALORADITADO", "MOTIVO"},
                             {{d.code, 11, QStringLiteral("A%1").arg(d.code), d.date, QStringLiteral("1 MES"),
                               QStringLiteral("1 MES"), money("10.00"), money("1.00"), QStringLiteral("M")}});
    }

    runGenerator(GerarObras, *db, panel, outDir(), QStringLiteral("03"), RunFilter::entity(QStringLiteral("0")),
                 services());
    const QString file = readCp1252(outDir() + QStringLiteral("OBRAS.TXT"));
    for (const auto& r : registered) {
        EXPECT_EQ(codes(file, QLatin1Char('1')).contains(r.code), r.written) << "work " << r.code;
        EXPECT_EQ(codes(file, QLatin1Char('2')).contains(r.code), r.written) << "contract " << r.code;
    }
    for (const auto& d : dated) {
        EXPECT_EQ(codes(file, QLatin1Char('3')).contains(d.code), d.written) << "follow-up " << d.code;
        EXPECT_EQ(codes(file, QLatin1Char('4')).contains(d.code), d.written) << "addendum " << d.code;
    }
}

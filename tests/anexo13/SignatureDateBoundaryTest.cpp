// The contracts of the Anexo 13 file at the edges of the bimester: a contract
// signed on its first or last day is written, one signed the day before or
// the day after, or in the same months of another year, is not.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo13.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;

namespace {

class SignatureDateBoundary : public RunDbTest {
protected:
    FixedClock clock{QDateTime(QDate(2017, 1, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

} // namespace

TEST_F(SignatureDateBoundary, OnlyContractsSignedFromTheFirstToTheLastDayOfTheBimester)
{
    const struct {
        const char* bim;
        const char* contract;
        QDate signedOn;
        bool written;
    } cases[] = {
        {"01", "B01/2015", QDate(2015, 12, 31), false},  // the day before, in the year before
        {"01", "B01/FIRST", QDate(2016, 1, 1), true},
        {"01", "B01/LAST", QDate(2016, 2, 29), true},     // a leap year's last day of February
        {"01", "B01/AFTER", QDate(2016, 3, 1), false},
        {"01", "B01/2017", QDate(2017, 1, 1), false},     // the same day of the next year
        {"06", "B06/BEFORE", QDate(2016, 10, 31), false},
        {"06", "B06/FIRST", QDate(2016, 11, 1), true},
        {"06", "B06/LAST", QDate(2016, 12, 31), true},
        {"06", "B06/2015", QDate(2015, 12, 31), false},
    };
    for (const auto& c : cases)
        exec(QStringLiteral("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, NPROLI, LICITACAO_VUK, VALCON, VIGENI, "
                            "VIGENF, DTASSI, DTPUBL) VALUES (?, 1, 1, 'P', 'R', 1, ?, ?, ?, ?)"),
             {QString::fromLatin1(c.contract), c.signedOn, c.signedOn.addYears(1), c.signedOn, c.signedOn});

    for (const char* bim : {"01", "06"}) {
        SCOPED_TRACE(bim);
        const QString b = QString::fromLatin1(bim);
        runGenerator(GerarAnexo13, *db, panel, outDir(), b, RunFilter::entity(QStringLiteral("1")), services());
        const QString file = readCp1252(outDir() + QStringLiteral("A13_2016") + b + QStringLiteral(".TXT"));
        QStringList written;
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1Char('3')))
                written << line.mid(52, 30).trimmed();
        // A contract of the other bimester is in neither file's list unless written there.
        for (const auto& c : cases) {
            if (b == QLatin1String(c.bim) || !c.written) {
                EXPECT_EQ(written.contains(QString::fromLatin1(c.contract)), c.written && b == QLatin1String(c.bim))
                    << c.contract;
            }
        }
    }
}

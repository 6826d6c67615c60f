// The advances of the Anexo 25 file at the edges of their selection: granted
// on the bimester's first or last day and not the day before or after, nor in
// the same months of the year before; of one centavo and not of zero.
#include "PersonsFilesFixture.h"

#include "annex_text/GerarAnexo25.h"
#include "fixtures/DemoData.h"

using namespace qolt;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

class Anexo25Boundary : public PersonsFilesTest {
protected:
    Anexo25Boundary() : PersonsFilesTest(GerarAnexo25, "A25") {}
};

} // namespace

TEST_F(Anexo25Boundary, AdvancesFromTheBimestersFirstToItsLastDayAboveZero)
{
    // The third bimester: May and June 2016; each advance its own number.
    const struct {
        int nempg;
        QDate granted;
        const char* value;
        bool written;
    } cases[] = {
        {901, QDate(2016, 4, 30), "10.00", false},
        {902, QDate(2016, 5, 1), "10.00", true},
        {903, QDate(2016, 6, 30), "10.00", true},
        {904, QDate(2016, 7, 1), "10.00", false},
        {905, QDate(2015, 5, 10), "10.00", false},
        {906, QDate(2016, 5, 11), "0.01", true},
        {907, QDate(2016, 5, 12), "0.00", false},
    };
    QList<QVariantList> rows;
    for (const auto& c : cases)
        rows.append({c.nempg + 1000, c.nempg, 1, c.granted, 201, "AD", money(c.value), "3.3.90.30.00",
                     QStringLiteral("ADT %1").arg(c.nempg), QStringLiteral("Suprimento")});
    DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                         {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "VADEM", "CATEC", "PROC", "PRODU"},
                         rows);

    QStringList written;
    for (const QString& l : records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1')))
        written << l.mid(261, 12).trimmed();
    for (const auto& c : cases)
        EXPECT_EQ(written.contains(QString::number(c.nempg)), c.written) << c.nempg << " " << c.value;
}

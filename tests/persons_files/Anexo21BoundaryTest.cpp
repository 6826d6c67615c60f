// The agreements of the Anexo 21 file at the edges of the bimester's months:
// dated on the first day of its first month or the last day of its second,
// in any year, and not the day before or after.
#include "PersonsFilesFixture.h"

#include "annex_text/GerarAnexo21.h"
#include "fixtures/DemoData.h"

using namespace qolt;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

class Anexo21Boundary : public PersonsFilesTest {
protected:
    Anexo21Boundary() : PersonsFilesTest(GerarAnexo21, "A21") {}
};

} // namespace

TEST_F(Anexo21Boundary, AgreementsFromTheFirstToTheLastDayOfTheBimestersMonths)
{
    // The third bimester: May and June. Each agreement with its own process
    // and one commitment of its own.
    const struct {
        int convenio;
        const char* processo;
        QDate data;
        bool written;
    } cases[] = {
        {60, "E60 ABR30", QDate(2016, 4, 30), false}, {61, "E61 MAI01", QDate(2016, 5, 1), true},
        {62, "E62 JUN30", QDate(2016, 6, 30), true},  {63, "E63 JUL01", QDate(2016, 7, 1), false},
        {64, "E64 2015", QDate(2015, 5, 1), true},    // an earlier year's May
    };
    QList<QVariantList> agreements, commitments;
    for (const auto& c : cases) {
        agreements.append({c.convenio, 1, QStringLiteral("CONV %1").arg(c.convenio), QString::fromLatin1(c.processo),
                           QStringLiteral("OBJETO"), "100", money("10.00"), c.data, QDate(2016, 12, 31), c.data});
        commitments.append({c.convenio + 900, c.convenio + 900, 4, QDate(2016, 5, 15), 203, "OR", money("10.00"),
                            c.convenio});
    }
    DemoData::insertRows(conn(), QStringLiteral("CADCONV"),
                         {"CONVENIO", "EMPRESA", "NUMERO", "PROCESSO", "ESPECIF", "FONCODIGO", "VALOR", "DATA",
                          "DTVENC", "DTPUB"},
                         agreements);
    DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                         {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "VADEM", "CONVENIO"}, commitments);

    QStringList processes;
    for (const QString& l : records(generate(RunFilter::entity(QStringLiteral("1"))), QLatin1Char('1')))
        processes << l.mid(7, 10).trimmed();
    for (const auto& c : cases)
        EXPECT_EQ(processes.contains(QString::fromLatin1(c.processo)), c.written) << c.processo;
}

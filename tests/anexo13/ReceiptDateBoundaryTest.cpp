// The contracts' receipt check at its date: a contract without the bidding
// annex's receipt is logged only when its validity starts after 7 August 2016.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo13.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;

namespace {

// Fixture that fixes the run's clock and records progress for one run of bimester 03.
class ReceiptDateBoundary : public RunDbTest {
protected:
    // The run is dated 5 July 2016, before every start date in the cases.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

} // namespace

TEST_F(ReceiptDateBoundary, OnlyAStartAfterTheSeventhOfAugustNeedsAReceipt)
{
    const struct {
        const char* contract;
        QVariant receipt;
        QDate start;
        bool logged;
    } cases[] = {
        {"001/2016", QVariant(), QDate(2016, 8, 6), false},
        {"002/2016", QStringLiteral("   "), QDate(2016, 8, 7), false},  // the day itself
        {"003/2016", QVariant(), QDate(2016, 8, 8), true},
        {"004/2016", QStringLiteral("REC0004"), QDate(2017, 1, 1), false},
    };
    // Changes the fixture's existing contracts 001 to 004 instead of inserting new ones.
    for (const auto& c : cases)
        exec(QStringLiteral("UPDATE CONTRATOS SET LICITACAO_VUK = ?, VIGENI = ? WHERE CODIGO = ?"),
             {c.receipt, c.start, QString::fromLatin1(c.contract)});

    runGenerator(GerarAnexo13, *db, panel, outDir(), QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")),
                 services());

    // Each contract's record and the receipt lines of the log, by record number.
    const QString file = readCp1252(outDir() + QStringLiteral("A13_201603.TXT"));
    // Maps each contract number to its line number with leading zeros dropped, so "0000000004"
    // becomes "4", the form the log prints after Sequência.
    QHash<QString, QString> sequenceOf;
    for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1Char('3')))
            sequenceOf.insert(line.mid(52, 30).trimmed(), QString::number(line.right(10).toInt()));
    const QString log = readCp1252(outDir() + QStringLiteral("log_erro_A13_201603.dat"));
    // Other log lines do not matter. Only the receipt line of each contract's own sequence is
    // checked, both for being present and for being absent.
    for (const auto& c : cases) {
        const QString contract = QString::fromLatin1(c.contract);
        ASSERT_TRUE(sequenceOf.contains(contract)) << c.contract;
        const QString receiptLine = QStringLiteral("Registro:3 Sequência:%1 Erro:1 Descrição do Erro: Campo "
                                                   "Vazio(Campo:Nº RECIBO ANEXO 38)")
                                        .arg(sequenceOf.value(contract));
        EXPECT_EQ(log.contains(receiptLine), c.logged) << c.contract << "\n" << log.toStdString();
    }
}

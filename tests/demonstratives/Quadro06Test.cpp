/*
 * Checks Quadro 06, printed from row 5 of the window, which combines a datapacket file in a
 * temporary data folder with figures from the demo database. Each test first writes the packet
 * with Resolution012Demo::writeRreoAnexo08, giving the bimester and, where needed, the unit and
 * overridden lines. It then prints through printRow, which hands a fresh window the folder's
 * services, or calls montar directly to compare the computed rows of blocks A, C and D. The tests
 * expect the notice box before anything else. With no packet, a packet of another bimester or one
 * in thousands, a warning follows and nothing is printed. The last test reads the packet through
 * DatapacketStore from a folder the program may read but not write.
 */
#include "DemonstrativesTestSupport.h"
#include "support/SmallDisk.h"
#include "app/data/DatapacketStore.h"
#include "fixtures/FixtureSql.h"
#include "support/PdfTools.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/Quadro06Report.h"
#include "fixtures/DemoData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;
using fixtures::Resolution012Demo;

namespace {

class Quadro06 : public demonstratives_test::DemoDatabase {
protected:
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    QTemporaryDir data;

    // Builds new services for the data folder on each call. The read-only folder test takes a copy
    // and replaces two of its members.
    DemonstrativeServices services() const { return demonstratives_test::dataFolderServices(data.path()); }
    // Prints row 5 of the window with the packet of the data folder.
    void printRow()
    {
        // The window is local, so each print builds and destroys its own. Only the data folder and
        // the database carry over between prints.
        TFrmAnexos012_2016 window(db());
        window.setServices(services());
        window.executarLinha(5);
    }
    // toString(2) gives two decimals with a point and no grouping, e.g. "440000.00", unlike the
    // printed "440.000,00".
    static QStringList values(const QList<Quadro06Linha>& rows)
    {
        QStringList out;
        for (const Quadro06Linha& r : rows)
            out << r.valor.toString(2);
        return out;
    }
    // The expected warning is mensagemPacote() followed by a tail that differs per case.
    static QString message(const char* tail) { return Quadro06Report::mensagemPacote() + QString::fromUtf8(tail); }
};

// The notice shown before every Quadro 06 print.
const QString kAviso = QStringLiteral("Primeiramente realize a impressão do último bimestre do relatório \r Dorvo >> "
                                      "RREO >> ANEXO 08 - Receitas e Despesas com Manutenção e Desenvolvimento do Ensino.");

} // namespace

TEST_F(Quadro06, BlocksFromThePacketAndTheDatabase)
{
    // 6 is the bimester the packet is written for.
    Resolution012Demo::writeRreoAnexo08(data.path(), 6);
    printRow();
    // The box comes first, then the report.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "AVISO");
    EXPECT_EQ(dialogs.shown()[0].request.text, kAviso);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    const QStringList texts = r.allTexts();
    for (const QString& t : {fixtures::DemoData::Municipality, Quadro06Report::Titulo,
                             QStringLiteral("BLOCO A - RECEITAS DO ENSINO"), QStringLiteral("BLOCO B - RESULTADO DO FUNDEB"),
                             QStringLiteral("Resultado Líquido da Transferência do FUNDEB"),
                             QStringLiteral("BLOCO D - DEMONSTRATIVO DAS DESPESAS PARA FINS DE LIMITE")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();

    // Block A: IPTU 420.000 + 15.000 + 5.000; the total and its quarter.
    auto after = [&texts](const QString& name) { return texts.value(texts.indexOf(name) + 1); };
    EXPECT_EQ(after(QStringLiteral("Imposto sobre a Propriedade Predial e Territorial Urbana - IPTU")), "440.000,00");
    EXPECT_EQ(after(QStringLiteral("Dívida Ativa Tributária")), "42.000,00");
    EXPECT_EQ(after(QStringLiteral("TOTAL DOS IMPOSTOS E TRANSFERÊNCIAS (I)")), "19.514.200,00");
    // 25% of 19.514.200,00 is 4.878.550,00.
    EXPECT_EQ(after(QStringLiteral("Valor a aplicar: 25% de (I) conforme art. 212 da Constituição Federal")),
              "4.878.550,00");
    // Block B: only lines 54 to 64, in line order, and R = 3.850.000 - 3.400.000.
    const int b54 = texts.indexOf(QStringLiteral("RECEITAS DESTINADAS AO FUNDEB"));
    ASSERT_GE(b54, 0);
    EXPECT_EQ(texts.mid(b54 + 2, 2), (QStringList{"Cota-Parte FPM Destinada ao FUNDEB", "2.100.000,00"}));
    EXPECT_FALSE(texts.contains(QStringLiteral("RESULTADO LÍQUIDO DAS TRANSFERÊNCIAS")));   // line 65
    // 3.850.000,00 - 3.400.000,00 = 450.000,00, printed with its sign kept.
    EXPECT_EQ(after(QStringLiteral("Resultado Líquido da Transferência do FUNDEB")), "450.000,00");
    // Block C: V = 12.000 + 3.000 of the teachers' unprocessed payables.
    EXPECT_EQ(after(QStringLiteral("2.1. Restos a pagar não-processados")), "15.000,00");
    // 2.600.000,00 - 15.000,00 = 2.585.000,00, and 2.585.000 / 3.900.000 x 100 = 66,28.
    EXPECT_EQ(after(QStringLiteral("3. VALOR LÍQUIDO PAGO AOS PROFISSIONAIS DO MAGISTÉRIO (1 - 2)")), "2.585.000,00");
    EXPECT_EQ(after(QStringLiteral("5. PERCENTUAL APLICADO NA REMUNERAÇÃO DOS PROFISSIONAIS DO MAGISTÉRIO ((3/4) X 100)")),
              "66,28");
    // Block D: 1.1 + 1.2 + 1.3 + 1.4 = 1.500.000 + 3.200.000 + 0 + 10.000; the deductions
    // 2.1 to 2.9, 2.2 (450.000) among them; 4.710.000 + 1.500,50 + 8.000 - 562.000.
    EXPECT_EQ(after(QStringLiteral("1. DESPESAS COM AÇÕES TÍPICAS DE MDE (1.1 + ... + 1.4)")), "4.710.000,00");
    // The deductions 0 + 450.000 + 0 + 0 + 5.000 + 20.000 + 50.000 + 12.000 + 25.000 add up to
    // 562.000,00.
    EXPECT_EQ(after(QStringLiteral("2. DEDUÇÕES (2.1 + ... + 2.9)")), "562.000,00");
    // 4.157.500,50 / 19.514.200,00 x 100 = 21,305..., printed as 21,31.
    EXPECT_EQ(after(QStringLiteral("3. TOTAL DAS DESPESAS PARA FINS DE LIMITE (1 - 2)")), "4.157.500,50");
    EXPECT_EQ(after(QStringLiteral("5. PERCENTUAL APLICADO NA MDE ((3/4) x 100)")), "21,31");
    EXPECT_EQ(after(QStringLiteral("2.2. Diferença positiva do FUNDEB (Item 3 do QUADRO B)")), "450.000,00");
    EXPECT_EQ(after(QStringLiteral("1.3. Diferença Negativa do FUNDEB (Item 3 do QUADRO B)")), "0,00");
}

TEST_F(Quadro06, RowsComputedFromThePacket)
{
    Resolution012Demo::writeRreoAnexo08(data.path(), 6);
    ClientDataSet packet(QStringLiteral("CdsXml"));
    packet.loadFromFile(data.filePath(Quadro06Report::Arquivo));
    Quadro06Report q(db(), services());
    // montar takes the loaded packet and the database figures for exercise "2016".
    q.montar(packet, q.lerFiguras(QStringLiteral("2016")));
    EXPECT_EQ(values(q.blocoA()),
              (QStringList{"440000.00", "181200.00", "633000.00", "95000.00", "42000.00", "6000.00", "12500000.00",
                           "4800000.00", "35000.00", "60000.00", "22000.00", "700000.00", "19514200.00", "4878550.00"}));
    EXPECT_EQ(values(q.blocoC()), (QStringList{"2600000.00", "900000.00", "1700000.00", "15000.00", "15000.00",
                                               "2585000.00", "3900000.00", "66.28"}));
    // Rows 5 and 9: the payables paid in the exercise (the payment of the year before left out);
    // row 21: the agreement's spending.
    EXPECT_EQ(values(q.blocoD()),
              (QStringList{"4710000.00", "1500000.00", "900000.00", "600000.00", "1500.50", "3200000.00",
                           "2000000.00", "1200000.00", "8000.00", "0.00", "10000.00", "562000.00", "0.00",
                           "450000.00", "0.00", "0.00", "5000.00", "20000.00", "50000.00", "12000.00", "25000.00",
                           "4157500.50", "19514200.00", "21.31"}));
    // The last row of block D keeps four decimals, 21.3050, while the report prints it rounded to
    // two.
    EXPECT_EQ(q.blocoD()[23].valor.toString(), "21.3050");
}

TEST_F(Quadro06, NegativeFundebResultAndZeroBases)
{
    // Line 62 below line 54, no tax revenue and no FUNDEB revenue: the
    // amount of the negative result goes to row 10 (block B's summary keeps
    // its sign), the percentages are 0,00.
    Resolution012Demo::writeRreoAnexo08(data.path(), 6, 1,
                                        {{54, QStringLiteral("DESTINADAS"), QStringLiteral("1000.00")},
                                         {62, QStringLiteral("RECEBIDAS"), QStringLiteral("750.25")},
                                         {68, QStringLiteral("MAGISTÉRIO"), QStringLiteral("500.00")}});
    printRow();
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    auto after = [&texts](const QString& name) { return texts.value(texts.indexOf(name) + 1); };
    // 750,25 - 1.000,00 = -249,75.
    EXPECT_EQ(after(QStringLiteral("Resultado Líquido da Transferência do FUNDEB")), "-249,75");
    EXPECT_EQ(after(QStringLiteral("1.3. Diferença Negativa do FUNDEB (Item 3 do QUADRO B)")), "249,75");
    EXPECT_EQ(after(QStringLiteral("2.2. Diferença positiva do FUNDEB (Item 3 do QUADRO B)")), "0,00");
    // Row 1 is 1.1 + ... + 1.4, the loss at 1.3 counted by its amount; row 22
    // adds the payables paid in the exercise (1.500,50 and 8.000,00) and
    // deducts the agreements' spending (25.000,00).
    EXPECT_EQ(after(QStringLiteral("1. DESPESAS COM AÇÕES TÍPICAS DE MDE (1.1 + ... + 1.4)")), "249,75");
    // 249,75 + 1.500,50 + 8.000,00 - 25.000,00 = -15.249,75.
    EXPECT_EQ(after(QStringLiteral("3. TOTAL DAS DESPESAS PARA FINS DE LIMITE (1 - 2)")), "-15.249,75");
    // With zero bases the percentages print 0,00. The loop below rejects any inf or nan text that
    // a division by zero would leave.
    EXPECT_EQ(after(QStringLiteral("5. PERCENTUAL APLICADO NA MDE ((3/4) x 100)")), "0,00");
    EXPECT_EQ(after(QStringLiteral("5. PERCENTUAL APLICADO NA REMUNERAÇÃO DOS PROFISSIONAIS DO MAGISTÉRIO ((3/4) X 100)")),
              "0,00");
    const QRegularExpression notANumber(QStringLiteral("^-?(inf|nan)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& t : texts)
        EXPECT_FALSE(notANumber.match(t).hasMatch()) << t.toStdString();
}

TEST_F(Quadro06, PacketMissingOfAnotherBimesterOrInThousandsPrintsNothing)
{
    const struct {
        // A bimester of 0 writes no packet, so the first case has no file at all.
        int bimester;   // 0: no packet
        int unidade;
        const char* tail;
    } cases[] = {
        {0, 1, "!!!"},
        {5, 1, "!!!"},
        {6, 1000, " em Unidade (R$ 1)!!!"},
    };
    for (const auto& c : cases) {
        // The previous case's packet is removed first, so each case sees only its own file or
        // none.
        QFile::remove(data.filePath(Quadro06Report::Arquivo));
        if (c.bimester)
            Resolution012Demo::writeRreoAnexo08(data.path(), c.bimester, c.unidade);
        // Only the boxes are cleared. reports can stay as is, since no case is expected to print.
        dialogs.clear();
        printRow();
        EXPECT_EQ(reports.count(), 0) << c.bimester;
        // Two boxes each time: the notice first, then the warning explaining why nothing printed.
        ASSERT_EQ(dialogs.shown().size(), 2) << c.bimester;
        EXPECT_EQ(dialogs.shown()[0].request.text, kAviso);
        EXPECT_EQ(dialogs.shown()[1].request.caption, QStringLiteral("Atenção"));
        EXPECT_EQ(dialogs.shown()[1].request.icon, DialogIcon::Warning);
        EXPECT_EQ(dialogs.shown()[1].request.text, message(c.tail)) << c.bimester;
    }
}

TEST_F(Quadro06, PdfCarriesTheBlocks)
{
    // The PDF text is read with pdftotext, so the test is skipped where that tool is missing.
    if (!test_support::havePopplerTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    Resolution012Demo::writeRreoAnexo08(data.path(), 6);
    QTemporaryDir dir;
    PdfReportPresenter pdf(dir.path());
    ReportPresenter::setInstance(&pdf);
    printRow();
    // The recording presenter is put back before the assertions, so an early return cannot leave
    // the PDF presenter installed.
    ReportPresenter::setInstance(&reports);
    ASSERT_EQ(pdf.writtenFiles().size(), 1);
    const QString text = test_support::pdfText(pdf.writtenFiles().first());
    for (const QString& t : {QStringLiteral("BLOCO C - APLICAÇÃO NA REMUNERAÇÃO DOS PROFISSIONAIS DO MAGISTÉRIO"),
                             QStringLiteral("19.514.200,00"), QStringLiteral("4.157.500,50"), QStringLiteral("21,31"),
                             QStringLiteral("Página 1 de")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
}

// Through the program's datapacket store, from a data folder the user may read
// but not write: the packet is taken in, said once, and printed at every try.
TEST_F(Quadro06, PrintsFromADataFolderTheProgramCannotRenameIn)
{
    // Removes any stored copy of this packet before the test and again at its end, so the store
    // starts and leaves without one.
    fixtures::execute(s_db->connection(), QStringLiteral("DELETE FROM XMLFORFILES WHERE NOMEARQUIVO LIKE '%RREO_ANEXO08.XML'"));
    Resolution012Demo::writeRreoAnexo08(data.path(), 6);
    // The owner may list and read the folder but not write in it.
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
    test::HonouringFileModes modes;
    ASSERT_TRUE(modes.active());
    DatapacketStore store(s_db->connection());
    DemonstrativeServices s = services();
    // Existence checks and loads go through the datapacket store instead of the folder services.
    s.XML_DB_EXISTE = [&store](const QString& a) { return store.XML_DB_EXISTE(a); };
    s.LOAD_XML_DB = [&store](ClientDataSet& c, const QString& a) { store.LOAD_XML_DB(c, a); };
    for (int print = 0; print < 2; ++print) {
        TFrmAnexos012_2016 window(db());
        window.setServices(s);
        window.executarLinha(5);
    }
    EXPECT_EQ(reports.count(), 2);
    // Over both prints the rename failure is reported exactly once, and the packet stays in the
    // folder.
    EXPECT_EQ(dialogs.texts().filter(QRegularExpression(QStringLiteral("^O arquivo \"RREO_ANEXO08.XML\" da pasta .* não "
                                                                       "pôde ser renomeado")))
                  .size(),
              1)
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath(Quadro06Report::Arquivo)));
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fixtures::execute(s_db->connection(), QStringLiteral("DELETE FROM XMLFORFILES WHERE NOMEARQUIVO LIKE '%RREO_ANEXO08.XML'"));
}

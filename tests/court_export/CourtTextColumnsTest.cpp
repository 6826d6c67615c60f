// Every text the court database exports bring from the municipality's data is
// one the court's program reads: one probe text, holding the characters it
// cannot read, fed to the source of every such text column an export fills
// (the accounting database and the datapackets), comes out with each such
// character a blank. The court's own codes, the same probe in its list, are
// written as the court holds them.
#include "AccountingExportFixture.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtExportFrame.h"
#include "court_db_export/ExportarAnexo03.h"
#include "court_db_export/ExportarAnexo07.h"
#include "court_db_export/ExportarAnexo12.h"
#include "court_db_export/ExportarAnexo26.h"
#include "court_db_export/ExportarFontes.h"
#include "fixtures/DemoData.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/money/Decimal.h"
#include "platform/text/Cp1252.h"

#include <QDate>
#include <QDir>
#include <QVariant>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::DemoData;

namespace {

// What the accounting database can hold that the court cannot read: the
// controls (NUL, the tab, CR, LF, DEL) and the C1 controls its undefined bytes
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D read back as. It starts with such a
// character, so that the columns shorter than it still hold one.
const QString kTextProbe = QString(QChar(0x81)) + QStringLiteral("\t\x7F") + QChar(0) + QStringLiteral("\r\n")
                         + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D) + QStringLiteral("Conta D'Água €");

// What a datapacket can hold that the court cannot read: the tab, DEL, CR, LF
// and every C1 control (a datapacket, XML, has no NUL).
QString packetTextProbe()
{
    QString probe = QStringLiteral("\t\x7F\r\n");
    for (char16_t c = 0x80; c <= 0x9F; ++c)
        probe += QChar(c);
    return probe + QStringLiteral("Câmara € ção");
}

// `text` with each control character and C1 control a blank.
QString courtBlanked(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char(' ');
    return text;
}

class CourtTextColumns : public AccountingExportTest {
protected:
    static void SetUpTestSuite()
    {
        fb::Connection& conn = createDatabase();
        const QVariant none;
        const QString& p = kTextProbe;
        DemoData::insertRows(conn, QStringLiteral("TABEMPRESA"), {"EMPRESA", "NOME", "CPF_TESOU"},
                             {{1, "PREFEITURA", "111.444.777-35"}});
        // The source's use indicator, group and code as the court's codes, and its name.
        DemoData::insertRows(conn, QStringLiteral("FONGRUPO"), {"FONGRUPO", "FONGRUPODESC", "FONGRUPOVUK"},
                             {{"1", "Exercício", p.left(1)}});
        DemoData::insertRows(conn, QStringLiteral("FONCODIGO"), {"FONCODIGO", "FONCODIGODESC", "FONCODIGOVUK"},
                             {{"018", p, p.left(3)}});
        DemoData::insertRows(conn, QStringLiteral("DESDIS"),
                             {"FICHA", "EMPRESA", "FUNDO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA", "BALCO"},
                             {{1, 1, none, p.left(1), "1", "018", "N", "3.3.1"}});
        // A bank account moved in the bimester: its agency (VARCHAR(10), read
        // to its 4th character), number (VARCHAR(20)) and name.
        DemoData::insertRows(conn, QStringLiteral("DESCON"), {"CONTA", "EMPRESA", "FUNDO", "BANCO", "AGENCIA", "RECUR"},
                             {{p.left(20), 1, none, "001", p.left(10), p}});
        DemoData::insertRows(conn, QStringLiteral("ORDCAI"), {"CONTA", "DTLAN"}, {{p.left(20), QDate(2016, 5, 10)}});
    }

    void SetUp() override
    {
        AccountingExportTest::SetUp();
        run.dataFolder = tmp.filePath(QStringLiteral("DADOS/2016/"));
        ASSERT_TRUE(QDir().mkpath(run.dataFolder));
        fixtures::writeRreoDatapackets(run.dataFolder, 3);
        const QString p = packetTextProbe();
        const QVariantList amounts{"1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "8.00", "9.00", "10.00", "11.00"};
        fixtures::writeDatapacket(run.dataFolder, QStringLiteral("RREO_ANEXO07.XML"), fixtures::rreoAnexo07Columns(),
                                  {QVariantList{"E", "", p} + amounts});
        // A line of page 8 and one of page 9, each with its auxiliary table.
        const QVariantList aux{"1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00"};
        fixtures::writeDatapacket(run.dataFolder, QStringLiteral("RREO_ANEXO12_AUX.XML"),
                                  fixtures::rreoAnexo12AuxColumns(),
                                  {QVariantList{90, 201, 8, p} + aux, QVariantList{90, 260, 9, p} + aux});
        // A field of the court's own Anexo 03 list (VARCHAR(10)).
        CourtDatabase court(karuPath);
        court.execute(QStringLiteral("INSERT INTO tabanexo03campos (campo, ESFERA) VALUES (?, 'M')"),
                      {kTextProbe.left(10)});
    }
};

TEST_F(CourtTextColumns, EveryTextAnExportWritesIsOneTheCourtReads)
{
    const QString& p = kTextProbe;
    const QString packet = packetTextProbe();
    const QString sources = QStringLiteral(
        "FontesGovernoMunicipal A INNER JOIN Fontes B ON B.FontesGovernoMunicipal_idFontesGovernoMunicipal = "
        "A.idFontesGovernoMunicipal WHERE B.BimReferencia = '201603'");
    const QString accounts = QStringLiteral("TABANEXO26contabancaria WHERE bimestre_referencia = '201603'");
    const QString bim = QStringLiteral(" WHERE bimreferencia = '201603'");
    const struct {
        const char* name;
        bool (*run)(const ExportRun&);
        const char* column;
        QString from;     // the rows of the bimester the probe reaches
        QString expected; // the probe as the export reads it, each character the court cannot read a blank
    } cases[] = {
        {"sources: name", ExportarFontes, "A.descricao", sources, courtBlanked(p)},
        {"sources: use indicator", ExportarFontes, "A.NumeroDocumentoIdentificacao", sources,
         courtBlanked(p.left(1).trimmed())},
        {"sources: group", ExportarFontes, "A.FontesGovMunGrupoDestRecursosidFontesGovMunGrupoDestRecursos", sources,
         courtBlanked(p.left(1).trimmed())},
        {"sources: specification", ExportarFontes, "A.FontesGovMunEspecontesRecursosidFontesGovMunEspecFontesRecursos",
         sources, courtBlanked(p.left(3).trimmed())},
        {"sources: code", ExportarFontes, "A.codigo", sources,
         courtBlanked((p.left(1) + p.left(1) + p.left(3)).trimmed()) + QStringLiteral("00000")},
        {"Anexo 26: agency", ExportarAnexo26, "numero_agencia", accounts, courtBlanked(p.left(4).trimmed())},
        {"Anexo 26: account", ExportarAnexo26, "conta_corrente", accounts, courtBlanked(p.left(20).trimmed())},
        {"Anexo 26: account name", ExportarAnexo26, "descricao_conta", accounts, courtBlanked(p)},
        {"Anexo 07: organ", ExportarAnexo07, "orgao", "TABANEXO07MOVIMENTO" + bim, courtBlanked(packet)},
        {"Anexo 12: page 8 description", ExportarAnexo12, "DESCRICAO",
         "tabAnexo12RNPInscritosDisponibilidadeCaixa" + bim, courtBlanked(packet)},
        {"Anexo 12: page 9 description", ExportarAnexo12, "DESCRICAO",
         "tabAnexo12ControleRPNIDisponibilidadeCaixa" + bim, courtBlanked(packet)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(cp1252::faultsOf(c.expected), cp1252::NoFault);
        ASSERT_FALSE(c.expected.isEmpty());  // something to compare
        dialogs.answerNext(Yes);  // the bimester is there from the export's second case on
        ASSERT_TRUE(c.run(run));
        CourtDatabase check(karuPath);
        // SQLite's own length: a NUL kept would cut the text the court reads.
        const CourtRows rows = check.selectRows(
            QStringLiteral("SELECT %1, length(%1) FROM %2").arg(QString::fromLatin1(c.column), c.from));
        ASSERT_GT(rows.size(), 0);
        for (int r = 0; r < rows.size(); ++r) {
            const QString value = rows.value(r, 0).toString();
            EXPECT_EQ(value, c.expected);
            EXPECT_EQ(rows.value(r, 1).toInt(), value.size());
        }
    }
}

// The court's own field code, holding what the municipality's texts may not
// (NUL, the tab, CR, LF, DEL, C1 controls), reaches each of the 13 passes' rows
// byte for byte as its list holds it, not made readable.
TEST_F(CourtTextColumns, TheCourtsOwnFieldCodeIsWrittenAsItsListHoldsIt)
{
    ASSERT_TRUE(ExportarRCL(run));

    CourtDatabase check(karuPath);
    const QString held = check.selectValue(QStringLiteral("SELECT hex(campo) FROM tabanexo03campos "
                                                          "WHERE campo NOT GLOB '[0-9]*'"))
                             .toString();
    const CourtRows rows = check.selectRows(QStringLiteral("SELECT campo, hex(campo) FROM tabanexo03movimento "
                                                           "WHERE bimreferencia = '201603' AND campo NOT GLOB '[0-9]*'"));
    ASSERT_EQ(rows.size(), 13);
    for (int r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows.value(r, 0).toString(), kTextProbe.left(10));
        EXPECT_EQ(rows.value(r, 1).toString(), held);
    }
}

// What the court database receives of a value written: a text with each
// character the court cannot read a blank; a number, an amount, a date, NULL
// and a text it reads, as they are.
TEST(CourtValue, OnlyTextsAreMadeReadable)
{
    const QDate date(2016, 6, 30);
    const Decimal amount = Decimal::parse(QStringLiteral("-142795.70"));
    const struct {
        const char* name;
        QVariant in;
        QVariant out;
    } cases[] = {
        {"the probe", kTextProbe, courtBlanked(kTextProbe)},
        {"a text the court reads", QStringLiteral("Conta D'Água € “x”"), QStringLiteral("Conta D'Água € “x”")},
        {"an emoji is one blank", QString::fromUtf8("A😀B"), QStringLiteral("A B")},
        {"a whole number", qint64(42), qint64(42)},
        {"an amount", QVariant::fromValue(amount), QVariant::fromValue(amount)},
        {"a date", date, date},
        {"NULL", QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant out = courtValue(c.in);
        EXPECT_EQ(out.metaType(), c.out.metaType());
        EXPECT_EQ(out, c.out);
    }
}

} // namespace

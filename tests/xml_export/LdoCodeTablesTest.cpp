// Every row of the LDO document's code tables: each table holds every code from
// -1 to 60, each column of a code its own value (code * 10 + column), so a leaf
// filled from a neighbouring code or column, or a code that should be skipped,
// shows in the leaf's value. And the risk check at its boundary: a risk worth
// exactly 1 is kept.
#include "XmlExportTestSupport.h"

#include "fixtures/FixtureSql.h"
#include "xml_export/UXML_LDO.h"

#include <QDomDocument>
#include <QMap>

using namespace qolt::xmlexport;

namespace {

// One code table as the document's layout gives it: the code of each stem, and
// the suffix of the leaf each value column fills.
struct CodeTable {
    const char* table;
    const char* section;
    QStringList columns;   // value columns, the k-th holding code * 10 + k
    QStringList suffixes;  // the leaf suffix the k-th column fills
    QMap<int, QString> stems;
};

const QList<CodeTable>& codeTables()
{
    static const QStringList threeYears{"VANO1", "VANO2", "VANO3"};
    static const QStringList fromSecondYear{"_Ano_2", "_Ano_3", "_Ano_4"};
    static const QList<CodeTable> tables = {
        {"LDO_META", "metasAnuais03", {"VCRRA", "VCRRB", "VCRRC"}, {"_Ano", "_Ano_1", "_Ano_2"},
         {{1, "valorReceitaTotal"}, {2, "valorReceitasPrimarias"}, {3, "valorDespesaTotal"},
          {4, "valorDespesasPrimarias"}, {6, "valorResultadoNominal"}, {7, "valorDividaPublicaConsolidada"},
          {8, "valorDividaConsolidadaLiquida"}, {9, "valorReceitasAdvindasPPP"}, {10, "valorDespesasGeradasPPP"}}},
        {"LDO_COMPARADA", "metasComparadas05", {"VANO1", "VANO2", "VANO3", "VANO4", "VANO5", "VANO6"},
         {"_Ano_3", "_Ano_2", "_Ano_1", "Ano", "_1_Ano", "_2_Ano"},
         {{1, "valorCorrenteReceitaTotal"}, {2, "valorCorrenteReceitasPrimarias"}, {3, "valorCorrenteDespesaTotal"},
          {4, "valorCorrenteDespesasPrimarias"}, {6, "valorCorrenteResultadoNominal"},
          {7, "valorCorrenteDividaPublicaConsolidada"}, {8, "valorCorrenteDividaConsolidadaLiquida"},
          {9, "valorConstanteReceitaTotal"}, {10, "valorConstanteReceitasPrimarias"},
          {11, "valorConstanteDespesaTotal"}, {12, "valorConstanteDespesasPrimarias"},
          {14, "valorConstanteResultadoNominal"}, {15, "valorConstanteDividaPublicaConsolidada"},
          {16, "valorConstanteDividaConsolidadaLiquida"}}},
        {"LDO_PATRIMONIO", "evolucaoPL06", threeYears, fromSecondYear,
         {{1, "valorPatrimonio"}, {2, "valorReservas"}, {3, "valorResultado"}, {5, "valorPatrimonioRP"},
          {6, "valorReservasRP"}, {7, "valorResultadoRP"}}},
        {"LDO_ALIENACAO", "alienacaoAtivo07", threeYears, fromSecondYear,
         {{3, "valorAlienacaoBensMoveis"}, {4, "valorAlienacaoBensImoveis"}, {8, "valorInvestimentos"},
          {9, "valorInversoesFinanceiras"}, {10, "valorAmortizacaoDivida"}, {12, "valorRGPS"}, {13, "valorRPPS"}}},
        {"LDO_RPPS", "receitasDespesasPrevidenciarias08", threeYears, fromSecondYear,
         {{4, "valorRCoContribuicoesPessoalCivilEI"}, {5, "valorRCoContribuicoesPessoalMilitarEI"},
          {6, "valorRCoOutrasReceitasContribuicoesEI"}, {7, "valorRCoReceitaPatrimonialEI"},
          {8, "valorRCoReceitaServicosEI"}, {10, "valorRCoCompensacaoRGPSRPPSEI"},
          {11, "valorRCoDemaisReceitasCorrentesEI"}, {13, "valorRCaAlienacaoBensEI"},
          {14, "valorRCaAmortizacaoEmprestimosEI"}, {15, "valorRCaOutrasReceitasCapitalEI"},
          {16, "valorRDeducoesReceitaEI"}, {21, "valorRCoContribuicoesPessoalCivilI"},
          {22, "valorRCoContribuicoesPessoalMilitarI"}, {23, "valorRCoContribuicoesDeficitAtuarialI"},
          {24, "valorRCoContribuicoesRegimeDebitosI"}, {25, "valorRCoReceitaPatrimonialI"},
          {26, "valorRCoReceitaServicosI"}, {27, "valorRCoOutrasReceitasCorrentesI"}, {28, "valorRCaI"},
          {29, "valorRDeducoesDaReceitaI"}, {32, "valorDAdDespesasCorrentesEI"}, {33, "valorDAdDespesasCapitalEI"},
          {35, "valorDPrPessoalCivilEI"}, {36, "valorDPrPessoalMilitarEI"}, {38, "valorDPrCompensacaoRPPSRGPSEI"},
          {39, "valorDPrDemaisDespesasPrevidenciariasEI"}, {42, "valorDAdDespesasCorrentesI"},
          {43, "valorDAdDespesasCapitalI"}, {46, "valorCoberturaInsuficienciasPF"},
          {47, "valorFormacaoReservaPF"}, {48, "valorOutrosAportesPF"}, {50, "valorCoberturaDeficitFinanceiroPP"},
          {51, "valorCoberturaDeficitAtuarialPP"}, {52, "valorOutrosAportesPP"}}},
        {"LDO_MARGEM", "margemExpansaoDespesas11", {"VANO1"}, {""},
         {{1, "valorAumentoPermanenteReceita"}, {2, "valorTransferenciasConstitucionais"},
          {3, "valorTransferenciasFUNDEB"}, {5, "valorReducaoPermanenteDespesa"}, {8, "valorNovasDOCC"},
          {9, "valorNovasDOCCGeradasPPP"}}},
    };
    return tables;
}

constexpr int kFirstCode = -1;
constexpr int kLastCode = 60;

// An exercise of its own with no LDO rows but those a test adds.
class LdoCodeTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        qolt::fixtures::execute(bare.connection(), QStringLiteral("INSERT INTO CADCLI (EMPRESA, MEXER) VALUES (1, '2016')"));
        qolt::fixtures::execute(bare.connection(),
                                QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP) VALUES (1, 'P', '7')"));
        xmltest::GeneratorTest::prepareRun(ctx, out, view);
    }

    // Generates the document; false (with the failure reported) without a
    // valid one to read.
    [[nodiscard]] bool generate()
    {
        GerarXMLLDO(ctx);
        const QString path = out.filePath(QStringLiteral("LDO.XML"));
        const QString invalid = xmltest::validateLdo(path);
        EXPECT_EQ(invalid, QString());
        const bool parsed = bool(dom.setContent(xmltest::readBytes(path)));
        EXPECT_TRUE(parsed);
        return invalid.isEmpty() && parsed;
    }

    // Every leaf of a section: its text by its tag.
    QMap<QString, QString> leaves(const QString& section) const
    {
        QMap<QString, QString> out;
        const QDomElement e = dom.documentElement().firstChildElement(section);
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            out.insert(c.tagName(), c.text());
        return out;
    }

    qolt::fixtures::FixtureDatabase bare;
    qolt::fb::FbBackend backend{bare.connection()};
    QTemporaryDir out;
    xmltest::RecordingView view;
    XmlGenContext ctx{backend};
    QDomDocument dom;
};

} // namespace

TEST_F(LdoCodeTables, EveryCodeFillsItsOwnLeaves)
{
    for (const CodeTable& t : codeTables()) {
        qolt::sql::Transaction tx(backend);
        for (int code = kFirstCode; code <= kLastCode; ++code) {
            QVariantList values{code};
            for (int k = 1; k <= t.columns.size(); ++k)
                values << code * 10 + k;
            backend.execute(QStringLiteral("INSERT INTO %1 (COD, %2) VALUES (?%3)")
                                .arg(QLatin1String(t.table), t.columns.join(QStringLiteral(", ")),
                                     QStringLiteral(", ?").repeated(t.columns.size())),
                            values);
        }
        tx.commit();
    }

    ASSERT_TRUE(generate());

    for (const CodeTable& t : codeTables()) {
        SCOPED_TRACE(t.table);
        const QMap<QString, QString> got = leaves(QLatin1String(t.section));
        QMap<QString, QString> filled;
        for (auto [code, stem] : t.stems.asKeyValueRange())
            for (int k = 1; k <= t.columns.size(); ++k)
                filled.insert(stem + t.suffixes.at(k - 1), QString::number(code * 10 + k));
        for (auto [leaf, value] : filled.asKeyValueRange())
            EXPECT_EQ(got.value(leaf, QStringLiteral("<missing>")), value) << qPrintable(leaf);
        // Every other leaf of the section stays zero (the indicators of section
        // 03 come from their own table, empty here).
        for (auto [leaf, value] : got.asKeyValueRange())
            if (!filled.contains(leaf) && !leaf.startsWith(QLatin1String("valorInflacaoProjetada"))) {
                EXPECT_EQ(value, QStringLiteral("0")) << qPrintable(leaf);
            }
    }
}

// The measure of a risk keeps a value of exactly 1; below 1 it is 0 and logged.
TEST_F(LdoCodeTables, ARiskWorthExactlyOneIsKept)
{
    qolt::fixtures::execute(bare.connection(),
                            QStringLiteral("INSERT INTO LDO_RISCOS (COD, DESC1, DESC2, VANO2) VALUES "
                                           "(2, 'Um real', 'Providência', 1)"));
    qolt::fixtures::execute(bare.connection(),
                            QStringLiteral("INSERT INTO LDO_RISCOS (COD, DESC1, DESC2, VANO2) VALUES "
                                           "(10, 'Meio real', 'Providência', 0.49)"));

    ASSERT_TRUE(generate());

    const QDomNodeList values = dom.elementsByTagName(QStringLiteral("valor"));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(0).toElement().text(), QStringLiteral("1"));
    EXPECT_EQ(values.at(1).toElement().text(), QStringLiteral("0"));
    const QStringList log = xmltest::latin1Lines(out.filePath(QStringLiteral("log_erro_LDO.dat")));
    QStringList valueLines;
    for (const QString& line : log)
        if (line.contains(QStringLiteral("O VALOR DEVE SER MAIOR QUE ZERO.")))
            valueLines << line;
    ASSERT_EQ(valueLines.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(valueLines.value(0).contains(QStringLiteral("Meio real")));
}

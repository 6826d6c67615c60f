// Sections 03 to 05 of the LDO document: the fiscal targets.
#include "xml_export/LdoSection.h"
#include "xml_export/UXML_LDO.h"

namespace qolt::xmlexport {

namespace {

// Projected inflation ('IPCA') and GDP ('PIB') of the exercise and the two years after it.
const QString kIndicesSql = QStringLiteral(
    "SELECT A.IDENT, A.ANO - CAST((SELECT MEXER FROM CADCLI) AS INTEGER) AS K, A.VALOR FROM LDOINDCORR A "
    "WHERE A.IDENT IN ('IPCA', 'PIB') AND A.ANO >= CAST((SELECT MEXER FROM CADCLI) AS INTEGER) "
    "AND A.ANO <= CAST((SELECT MEXER FROM CADCLI) AS INTEGER) + 2");

const char* const kAnoSuffix[] = {"_Ano", "_Ano_1", "_Ano_2"};

const LinhaCod kMetasAnuais[] = {
    {1, "valorReceitaTotal"},
    {2, "valorReceitasPrimarias"},
    {3, "valorDespesaTotal"},
    {4, "valorDespesasPrimarias"},
    {6, "valorResultadoNominal"},
    {7, "valorDividaPublicaConsolidada"},
    {8, "valorDividaConsolidadaLiquida"},
    {9, "valorReceitasAdvindasPPP"},
    {10, "valorDespesasGeradasPPP"},
};
const ColunaAno kMetasAnuaisColunas[] = {{"VCRRA", "_Ano"}, {"VCRRB", "_Ano_1"}, {"VCRRC", "_Ano_2"}};

const LinhaCod kMetasComparadas[] = {
    {1, "valorCorrenteReceitaTotal"},
    {2, "valorCorrenteReceitasPrimarias"},
    {3, "valorCorrenteDespesaTotal"},
    {4, "valorCorrenteDespesasPrimarias"},
    {6, "valorCorrenteResultadoNominal"},
    {7, "valorCorrenteDividaPublicaConsolidada"},
    {8, "valorCorrenteDividaConsolidadaLiquida"},
    {9, "valorConstanteReceitaTotal"},
    {10, "valorConstanteReceitasPrimarias"},
    {11, "valorConstanteDespesaTotal"},
    {12, "valorConstanteDespesasPrimarias"},
    {14, "valorConstanteResultadoNominal"},
    {15, "valorConstanteDividaPublicaConsolidada"},
    {16, "valorConstanteDividaConsolidadaLiquida"},
};
// The fourth year column has no underscore before "Ano".
const ColunaAno kMetasComparadasColunas[] = {{"VANO1", "_Ano_3"}, {"VANO2", "_Ano_2"}, {"VANO3", "_Ano_1"},
                                             {"VANO4", "Ano"},    {"VANO5", "_1_Ano"}, {"VANO6", "_2_Ano"}};

// The stored percentage divided by 100, exactly (two more decimals than it has).
QString inflacao(const Field& valor)
{
    const Decimal percent = valor.asDecimal();
    return percent.divided(Decimal(100), percent.scale() + 2).toString();
}

} // namespace

void GerarMetasLDO(const XSD_LDO::TXMLRemessa& remessa, sql::Backend& db)
{
    // 03: every leaf first, in model order (inflation "0.00" and 0 where no row says otherwise).
    const LdoSection anuais(remessa.metasAnuais03(), "MetasAnuais03Tipo");
    anuais.zeroFill(QStringLiteral("0.00"));
    {
        ClientDataSet CdsAux3(QStringLiteral("CdsAux3"));
        openQuery(CdsAux3, db, kIndicesSql);
        bool seen[2][3] = {};
        for (; !CdsAux3.eof(); CdsAux3.next()) {
            const int k = CdsAux3.fieldByName(QStringLiteral("K")).asInteger();
            const bool ipca = CdsAux3.fieldByName(QStringLiteral("IDENT")).asString().trimmed() == QLatin1String("IPCA");
            if (k < 0 || k > 2 || seen[ipca][k])
                continue; // the first row of an indicator and year counts
            seen[ipca][k] = true;
            const Field& valor = CdsAux3.fieldByName(QStringLiteral("VALOR"));
            if (ipca) {
                // A row without a value counts as no row: the leaf keeps "0.00".
                if (!valor.isNull())
                    anuais.setText(QStringLiteral("valorInflacaoProjetada") + QLatin1String(kAnoSuffix[k]),
                                   inflacao(valor));
            } else {
                anuais.setInt64(QStringLiteral("valorProjecaoPIB") + QLatin1String(kAnoSuffix[k]), valorInteiro(valor));
            }
        }
    }
    preencherPorCod(anuais, db, QStringLiteral("SELECT COD, VCRRA, VCRRB, VCRRC FROM LDO_META ORDER BY COD"),
                    kMetasAnuais, kMetasAnuaisColunas);

    // 04: always present, always zero; no table is read.
    LdoSection(remessa.metasExerciciosAnteriores04(), "MetasExerciciosAnteriores04Tipo").zeroFill();

    // 05
    const LdoSection comparadas(remessa.metasComparadas05(), "MetasComparadas05Tipo");
    comparadas.zeroFill();
    preencherPorCod(comparadas, db,
                    QStringLiteral("SELECT COD, VANO1, VANO2, VANO3, VANO4, VANO5, VANO6 FROM LDO_COMPARADA ORDER BY COD"),
                    kMetasComparadas, kMetasComparadasColunas);
}

} // namespace qolt::xmlexport

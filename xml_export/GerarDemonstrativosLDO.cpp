// Sections 06 to 11 of the LDO document: the annex tables.
#include "xml_export/LdoSection.h"
#include "xml_export/UXML_LDO.h"

namespace qolt::xmlexport {

namespace {

const LinhaCod kPatrimonio[] = {
    {1, "valorPatrimonio"},   {2, "valorReservas"},   {3, "valorResultado"},
    {5, "valorPatrimonioRP"}, {6, "valorReservasRP"}, {7, "valorResultadoRP"},
};

const LinhaCod kAlienacao[] = {
    {3, "valorAlienacaoBensMoveis"}, {4, "valorAlienacaoBensImoveis"}, {8, "valorInvestimentos"},
    {9, "valorInversoesFinanceiras"}, {10, "valorAmortizacaoDivida"},  {12, "valorRGPS"},
    {13, "valorRPPS"},
};

// valorReservaOrçamentariaRPPS and valorBensDireitosRPPS have no row: always 0.
const LinhaCod kRpps[] = {
    {4, "valorRCoContribuicoesPessoalCivilEI"},
    {5, "valorRCoContribuicoesPessoalMilitarEI"},
    {6, "valorRCoOutrasReceitasContribuicoesEI"},
    {7, "valorRCoReceitaPatrimonialEI"},
    {8, "valorRCoReceitaServicosEI"},
    {10, "valorRCoCompensacaoRGPSRPPSEI"},
    {11, "valorRCoDemaisReceitasCorrentesEI"},
    {13, "valorRCaAlienacaoBensEI"},
    {14, "valorRCaAmortizacaoEmprestimosEI"},
    {15, "valorRCaOutrasReceitasCapitalEI"},
    {16, "valorRDeducoesReceitaEI"},
    {21, "valorRCoContribuicoesPessoalCivilI"},
    {22, "valorRCoContribuicoesPessoalMilitarI"},
    {23, "valorRCoContribuicoesDeficitAtuarialI"},
    {24, "valorRCoContribuicoesRegimeDebitosI"},
    {25, "valorRCoReceitaPatrimonialI"},
    {26, "valorRCoReceitaServicosI"},
    {27, "valorRCoOutrasReceitasCorrentesI"},
    {28, "valorRCaI"},
    {29, "valorRDeducoesDaReceitaI"},
    {32, "valorDAdDespesasCorrentesEI"},
    {33, "valorDAdDespesasCapitalEI"},
    {35, "valorDPrPessoalCivilEI"},
    {36, "valorDPrPessoalMilitarEI"},
    {38, "valorDPrCompensacaoRPPSRGPSEI"},
    {39, "valorDPrDemaisDespesasPrevidenciariasEI"},
    {42, "valorDAdDespesasCorrentesI"},
    {43, "valorDAdDespesasCapitalI"},
    {46, "valorCoberturaInsuficienciasPF"},
    {47, "valorFormacaoReservaPF"},
    {48, "valorOutrosAportesPF"},
    {50, "valorCoberturaDeficitFinanceiroPP"},
    {51, "valorCoberturaDeficitAtuarialPP"},
    {52, "valorOutrosAportesPP"},
};

// The three year columns of a table: the first year is the leaf ending "_Ano_2".
const ColunaAno kTresAnos[] = {{"VANO1", "_Ano_2"}, {"VANO2", "_Ano_3"}, {"VANO3", "_Ano_4"}};

// One leaf per row: the stem is the whole tag.
const LinhaCod kMargem[] = {
    {1, "valorAumentoPermanenteReceita"}, {2, "valorTransferenciasConstitucionais"},
    {3, "valorTransferenciasFUNDEB"},     {5, "valorReducaoPermanenteDespesa"},
    {8, "valorNovasDOCC"},                {9, "valorNovasDOCCGeradasPPP"},
};
const ColunaAno kValor[] = {{"VANO1", ""}};

// A table of amounts by COD (sections 06 to 08): every leaf 0 in model order, then the rows.
void tabelaPorCod(const xml::TXMLNode& element, const char* type, sql::Backend& db, const char* table,
                  std::span<const LinhaCod> lines, std::span<const ColunaAno> columns)
{
    const LdoSection section(element, type);
    section.zeroFill();
    QStringList names{QStringLiteral("COD")};
    for (const ColunaAno& c : columns)
        names << QLatin1String(c.column);
    // Our own table and column names; no value reaches the text.
    preencherPorCod(section, db,
                    QStringLiteral("SELECT %1 FROM %2 ORDER BY COD")
                        .arg(names.join(QStringLiteral(", ")), QLatin1String(table)),
                    lines, columns);
}

} // namespace

void GerarDemonstrativosLDO(const XSD_LDO::TXMLRemessa& remessa, sql::Backend& db)
{
    tabelaPorCod(remessa.evolucaoPL06(), "EvolucaoPL06Tipo", db, "LDO_PATRIMONIO", kPatrimonio, kTresAnos);
    tabelaPorCod(remessa.alienacaoAtivo07(), "AlienacaoAtivo07Tipo", db, "LDO_ALIENACAO", kAlienacao, kTresAnos);
    tabelaPorCod(remessa.receitasDespesasPrevidenciarias08(), "ReceitasDespesasPrevidenciarias08Tipo", db, "LDO_RPPS",
                 kRpps, kTresAnos);

    ClientDataSet CdsAux3(QStringLiteral("CdsAux3"));

    // 09: one item per year of the exercise's projection; no rows, no section.
    openQuery(CdsAux3, db,
              QStringLiteral("SELECT EXER, COALESCE(REPRE,0) AS REPRE, COALESCE(DEPRE,0) AS DEPRE FROM LDO_PROJECAO "
                             "WHERE ANO = (SELECT MEXER FROM CADCLI) ORDER BY EXER"));
    for (; !CdsAux3.eof(); CdsAux3.next()) {
        const XSD_LDO::TXMLProjecaoExercicioRPPS09Tipo item = remessa.projecaoRPPS09().Add();
        item.Set_exercicio(quint32(CdsAux3.fieldByName(QStringLiteral("EXER")).asInteger()));
        item.Set_valorReceitasPrevidenciarias(valorInteiro(CdsAux3.fieldByName(QStringLiteral("REPRE"))));
        item.Set_valorDespesasPrevidenciarias(valorInteiro(CdsAux3.fieldByName(QStringLiteral("DEPRE"))));
    }

    // 10: one item per waiver with a tax named; no rows, no section.
    openQuery(CdsAux3, db,
              QStringLiteral("SELECT TRIBUTO, MODALIDADE, SETOR, VANO1, VANO2, VANO3, COMPE FROM LDO_RENUNCIA "
                             "WHERE TRIM(TRIBUTO) <> '' AND TRIBUTO IS NOT NULL"));
    for (; !CdsAux3.eof(); CdsAux3.next()) {
        const auto text = [&](const char* column) { return CdsAux3.fieldByName(QLatin1String(column)).asString(); };
        const auto valor = [&](const char* column) { return valorInteiro(CdsAux3.fieldByName(QLatin1String(column))); };
        const XSD_LDO::TXMLRenunciaReceita10Tipo item = remessa.renunciaReceitas10().Add();
        item.Set_tributo(text("TRIBUTO"));
        item.Set_modalidade(text("MODALIDADE"));
        item.Set_beneficiarios(text("SETOR"));
        item.Set_ValorAnoReferencia(valor("VANO1"));
        item.Set_ValorAnoReferencia_1(valor("VANO2"));
        item.Set_ValorAnoReferencia_2(valor("VANO3"));
        item.Set_compensacao(text("COMPE"));
    }

    // 11
    const LdoSection margem(remessa.margemExpansaoDespesas11(), "MargemExpansaoDespesas11Tipo");
    margem.zeroFill();
    preencherPorCod(margem, db, QStringLiteral("SELECT COD, VANO1 FROM LDO_MARGEM"), kMargem, kValor);
}

} // namespace qolt::xmlexport

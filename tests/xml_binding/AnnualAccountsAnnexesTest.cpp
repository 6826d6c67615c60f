// Annexes 06 to 13: the tag spellings that break their neighbours' pattern, and
// what a single write creates inside the statement blocks.
#include "GoldenSupport.h"

#include <gtest/gtest.h>

using namespace XSD_VodadoAnuais;
using qolt::xml::ChildTags;

namespace {

// Looks up the tags the binding table lists as children of the schema type named `type`, so the
// spellings are checked in the table itself rather than in a written document.
QStringList tagsOf(const char* type)
{
    return ChildTags(BindingTable(), type);
}

// Lists the tag names of the direct element children of `node`, in document order; grandchildren
// are not included.
QStringList childTags(const qolt::xml::TXMLNode& node)
{
    QStringList tags;
    // Stepping with firstChildElement and nextSiblingElement skips text and other non-element
    // nodes, so the indentation whitespace of a written document never shows up as a child.
    for (QDomElement e = node.DOMElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    return tags;
}

} // namespace

TEST(AnnualAccountsAnnexes, IrregularSpellingsAreKept)
{
    // Each row pairs a type with a tag and whether the table must list it. The false rows pin the
    // regular-looking spelling as absent: for example, BlocoAReceitasA12Tipo has
    // notaTransfereciasCorrentes and must not have notaTransferenciasCorrentes.
    const struct
    {
        const char* type;
        const char* tag;
        bool present;
    } cases[] = {
        {"AnexoDados11Tipo", "unidadesDespesasA11", true},
        {"UnidadesDespesasA11Tipo", "unidadeDespesasA11", true},
        {"BlocoAReceitasA12Tipo", "notaTransfereciasCorrentes", true},
        {"BlocoAReceitasA12Tipo", "valorTransfereciasCapitalRR", true},
        {"BlocoAReceitasA12Tipo", "notaTransferenciasCorrentes", false},
        {"BlocoAReceitasA12Tipo", "notareaberturaCreditosAdicionais", true},
        {"BlocoAReceitasA12Tipo", "valorreaberturaCreditosAdicionaisPA", true},
        {"BlocoAReceitasA12Tipo", "valorreaberturaCreditosAdicionaisPI", false},
        {"BlocoAReceitasA12Tipo", "valorSuperavitFinanceiroPI", false},
        {"BlocoAReceitasA12Tipo", "notaSubtotalRefinanciamentoReceita", true},
        {"BlocoAReceitasA12Tipo", "notaSubTotalReceitas", true},
        {"BlocoADespesasA12Tipo", "notaSubTotalRefinanciamentoDespesa", true},
        {"BlocoADespesasA12Tipo", "notaSuperavit", true},
        {"BlocoADespesasA12Tipo", "notaSuperavitFinanceiro", false},
        {"BlocoBA12Tipo", "valorPessoalEncargosSociaisNPL", true},
        {"BlocoCA12Tipo", "valorPessoalEncargosSociaisPIEA", true},
        {"BlocoADispendiosA13Tipo", "notaDespesaOrcamentariaVincula", true},
        {"BlocoAIngressosA13Tipo", "notaReceitaOrcamentariaVinculada", true},
        {"BlocoBA13Tipo", "notaDeducaoReceitaOrcamentariaVinculados", true},
        {"BlocoAIngressosA13Tipo", "notaRecebimentosOutrosPagamentosExtraorcamentarios", true},
        {"BlocoAIngressosA13Tipo", "notaTotalIngresso", true},
        {"BlocoADispendiosA13Tipo", "notaTotalDispendios", true},
        {"BlocoBA13Tipo", "valorReceitaOrcamentariaOrdinariaAtual", true},
        {"BlocoAA14Tipo", "notaPCObrigacoestTrabalhistaPrevidenciariasAssistenciaisPagarCurtoPrazo", true},
        {"BlocoAA14Tipo", "valorPNCProvisoesRiscostTrabalhistaLongoPrazoAnterior", true},
        {"BlocoAA14Tipo", "notaPCFornecedoresVodadoPagarCurtoPrazo", true},
        {"BlocoAA14Tipo", "valorPLAtual", false},
        {"FonteRecursosA14Tipo", "valorexercicioatual", true},
        {"FonteRecursosA14Tipo", "valorExercicioAtual", false},
        {"BlocoAA15Tipo", "notaVPDDepreciacaoAmortizacaoexaustao", true},
        {"BlocoAA15Tipo", "valorVPDDepreciacaoAmortizacaoExaustaoAtual", true},
        {"BlocoAA15Tipo", "notaVPDDepreciacaoAmortizacaoExaustao", false},
        {"BlocoAA15Tipo", "valorVPDDepreciacaoAmortizacaoexaustaoAtual", false},
        {"BlocoAA15Tipo", "notaVPDRemumeracaoPessoal", true},
        {"BlocoAA15Tipo", "notaVPDpoliticasPublicasTransferenciaRenda", true},
        {"BlocoAA15Tipo", "valorVPDOutrasResultadonegAtivoParticipacoesAtual", true},
        {"BlocoAA15Tipo", "notaVPAevbsd", true},
        {"BlocoAA15Tipo", "valorVPARemuneracaoDepositosbancariosAplicacoesFinanceirasAtual", true},
        {"BlocoAA15Tipo", "valorResultadoPatrimonialAtual", false},
        {"BlocoCA18Tipo", "notaTotalDesembolsoFuncao", true},
        {"BlocoCA18Tipo", "notaTotalDesembolsosFuncao", false},
        {"BlocoEA18Tipo", "notaTranferenciasCorrentesRecebidas", true},
        {"BlocoEA18Tipo", "valorCaixaEquivalentesCaixaInicialAtual", false},
        {"BlocoEA18Tipo", "valorCaixaEquivalentesCaixaInicialAnterior", true},
        {"AnexoDados19DadosTipo", "saldoInicialExercicioAtual", false},
        {"UnidadeQ01Tipo", "restoPagarNaoProcessadoQ01", true},
        {"QuadroDQ06Tipo", "despesaEducacaoInfantilRestosPagarNProcessadosPagos", true},
        {"QuadroBQ07Tipo", "despesaGastosSaudeFuncao10", true},
        {"MensalContribuicaoRetidaTipo", "valorBeneficiosPago", true},
        {"MensalContribuicaoDevidaTipo", "valorDevido", true},
        {"ContaQ03Tipo", "fonte", true},
        {"DecretosCAEspeciaisExtraQ05Tipo", "especiaisExtraordinariosQ05", true},
    };
    // QString::contains compares case by case, so valorexercicioatual and valorExercicioAtual are
    // distinct rows with opposite answers. The streamed type and tag name the failing row in the
    // message.
    for (const auto& c : cases)
        EXPECT_EQ(tagsOf(c.type).contains(QString::fromLatin1(c.tag)), c.present) << c.type << " " << c.tag;

    // Block C has no settled column.
    for (const QString& tag : tagsOf("BlocoCA12Tipo"))
        EXPECT_FALSE(tag.endsWith(QLatin1String("PL"))) << tag.toStdString();
    // Contributions received list RPPS first, those granted RGPS first.
    const QStringList in = tagsOf("BlocoAIngressosA13Tipo");
    // The table keeps the schema's order of children, so comparing positions checks the order the
    // schema gives, not just that both tags exist.
    const QStringList out = tagsOf("BlocoADispendiosA13Tipo");
    EXPECT_LT(in.indexOf("notaTransferenciasRecebidasAportesRPPS"), in.indexOf("notaTransferenciasRecebidasAportesRGPS"));
    // The order is reversed on the payments side: RGPS comes before RPPS in contributions granted.
    EXPECT_LT(out.indexOf("notaTransferenciasConcedidasAportesRGPS"), out.indexOf("notaTransferenciasConcedidasAportesRPPS"));
}

TEST(AnnualAccountsAnnexes, AWriteInABlockCreatesOnlyItsPath)
{
    golden::Document d;
    // One setter at the end of a four-level path creates each missing ancestor on the way. The
    // expected text shows that it creates nothing else: no sibling blocks and no other annexes.
    d.remessa.anexo13().anexoDados13().blocoAIngressosA13()
        .Set_valorTransferenciasRecebidasExecucaoOrcamentariaAtual(QStringLiteral("7,5"));
    // The value is written as given, with the comma kept and no conversion to a number. The
    // document carries an ISO-8859-1 declaration and two-space indentation.
    EXPECT_EQ(d.doc.XMLText(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<remessa>\n"
              "  <anexo13>\n"
              "    <anexoDados13>\n"
              "      <blocoAIngressosA13>\n"
              "        <valorTransferenciasRecebidasExecucaoOrcamentariaAtual>7,5"
              "</valorTransferenciasRecebidasExecucaoOrcamentariaAtual>\n"
              "      </blocoAIngressosA13>\n"
              "    </anexoDados13>\n"
              "  </anexo13>\n"
              "</remessa>\n");

    // Same line name in blocks B and C of annex 12: each leaf under its own block.
    const IXMLAnexoDados12Tipo a12 = d.remessa.anexo12().anexoDados12();
    // The writes go to block B, then C, then B again. The second write to B reuses the block and
    // leaf made by the first rather than adding another element.
    a12.blocoBA12().Set_valorInvestimentosNPP(QStringLiteral("1"));
    a12.blocoCA12().Set_valorInvestimentosPP(QStringLiteral("2"));
    a12.blocoBA12().Set_valorInvestimentosNPP(QStringLiteral("3"));
    // Exactly one element per block results from the three writes, and each leaf sits only under
    // the block it was written through.
    EXPECT_EQ(childTags(a12), (QStringList{"blocoBA12", "blocoCA12"}));
    EXPECT_EQ(childTags(a12.blocoBA12()), QStringList{"valorInvestimentosNPP"});
    EXPECT_EQ(childTags(a12.blocoCA12()), QStringList{"valorInvestimentosPP"});
    // The later write replaced the value in the existing leaf: the value reads back as "3", not
    // "1".
    EXPECT_EQ(a12.blocoBA12().valorInvestimentosNPP(), QStringLiteral("3"));

    // A line element read before its note is written: empty, without the attribute.
    const auto linha = a12.blocoADespesasA12().notaSuperavit();
    EXPECT_FALSE(linha.HasAttribute("numeroNota"));
    EXPECT_EQ(linha.ChildElementCount(), 0);
}

TEST(AnnualAccountsAnnexes, AnElementWithAnotherSpellingIsNotTheLine)
{
    golden::Document d;
    // The loaded document holds the line under the regular spelling, with note number 5. The
    // binding must not take it for its own line.
    d.doc.LoadFromXML(QStringLiteral("<remessa><anexo12><anexoDados12><blocoAReceitasA12>"
                                     "<notaTransferenciasCorrentes numeroNota=\"5\"/>"
                                     "</blocoAReceitasA12></anexoDados12></anexo12></remessa>"));
    const auto remessa = d.doc.GetDocBinding<TXMLRemessa>(QStringLiteral("remessa"));
    const IXMLBlocoAReceitasA12Tipo bloco = remessa.anexo12().anexoDados12().blocoAReceitasA12();
    // The binding's accessor uses the irregular spelling, so it finds no element of its own and
    // adds a new one after the existing element, leaving that element untouched.
    bloco.notaTransfereciasCorrentes().Set_numeroNota(8);
    EXPECT_EQ(childTags(bloco), (QStringList{"notaTransferenciasCorrentes", "notaTransfereciasCorrentes"}));
    // The note number reads back as unsigned 8 from the new element; the loaded element's 5 is not
    // seen through this accessor.
    EXPECT_EQ(bloco.notaTransfereciasCorrentes().numeroNota(), 8u);
}

// Annexes 01 and 02 with the envelope header, filled in schema order.
#include "GoldenSupport.h"
#include "xml_export/SalvarXML.h"

#include <gtest/gtest.h>

using namespace XSD_VodadoAnuais;

TEST(GoldenDocument, EnvelopeAndAnnexes01And02)
{
    golden::Document d;
    const IXMLRemessa& r = d.remessa;
    r.Set_codigoOrgao(4321);
    r.Set_cpfGestor(QStringLiteral("12345678909"));
    r.Set_tipoRemessa(3);
    r.Set_ano(2016);
    r.Set_dataCriacao(QStringLiteral("2017-03-31"));
    r.Set_sistemaGerador(QStringLiteral("Qolt Vukqx"));

    golden::Counter v;
    const IXMLAnexoDados01Tipo a1 = r.anexo01().anexoDados01();
    a1.Set_receitaTributaria(v());
    a1.Set_receitadeContribuicoes(v());
    a1.Set_receitaPatrimonial(v());
    a1.Set_receitaAgropecuaria(v());
    a1.Set_receitaIndustrial(v());
    a1.Set_receitadeServicos(v());
    a1.Set_transferenciasCorrentes(v());
    a1.Set_outrasReceitasCorrentes(v());
    a1.Set_receitasIntraorcamentarias(v());
    a1.Set_deducaoRestituicoes(v());
    a1.Set_deducaoTransferenciasFundeb(v());
    a1.Set_outrasDeducoes(v());
    a1.Set_despesaPessoalEncargosSociais(v());
    a1.Set_despesaJurosEncargosDivida(v());
    a1.Set_outrasDespesasCorrentes(v());
    a1.Set_despesasIntraorcamentarias(v());
    a1.Set_receitaOperacoesCredito(v());
    a1.Set_receitaAlienacaoBens(v());
    a1.Set_receitaAmortizacaoEmprestimos(v());
    a1.Set_transferenciasCapital(v());
    a1.Set_outrasReceitasCapital(v());
    a1.Set_despesaInvestimentos(v());
    a1.Set_despesaInversoesFinanceiras(v());
    a1.Set_despesaAmortizacaoDivida(v());
    r.anexo01().Set_anexoJustificativa01(QStringLiteral("Receitas e despesas conforme balancete"));

    const IXMLDespesasA02Tipo despesas = r.anexo02().anexoDados02().despesasA02();
    const struct { const char* codigo; const char* valor; } rows[] = {
        {"3.1.90.11", "1500,00"}, {"3.3.90.39", "250,75"}, {"4.4.90.52", "0,00"}};
    for (const auto& row : rows) {
        const IXMLDespesaA02Tipo item = despesas.Add();
        item.Set_codigoDespesa(QString::fromLatin1(row.codigo));
        item.Set_valorDespesa(QString::fromLatin1(row.valor));
    }
    r.anexo02().Set_anexoJustificativa02(QStringLiteral("Sem justificativa"));

    EXPECT_EQ(d.doc.XMLText(), golden::expected("anexos01_02.xml"));

    // As written to disk: decimal points, CR LF line ends.
    const QByteArray file = ConteudoArquivoXML(d.doc.XML());
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n"));
    EXPECT_TRUE(file.contains("      <receitaTributaria>1.01</receitaTributaria>\r\n"));
    EXPECT_TRUE(file.contains("<valorDespesa>250.75</valorDespesa>"));
    EXPECT_TRUE(file.endsWith("</remessa>\r\n"));
}

TEST(GoldenDocument, Annex01LeavesStandInTheOrderWrittenAndUnwrittenOnesAreAbsent)
{
    golden::Document d;
    const IXMLAnexo01Tipo a = d.remessa.anexo01();
    a.anexoDados01().Set_despesaAmortizacaoDivida(QStringLiteral("2"));
    a.anexoDados01().Set_receitaTributaria(QStringLiteral("1"));
    EXPECT_EQ(d.doc.XMLText(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<remessa>\n"
              "  <anexo01>\n"
              "    <anexoDados01>\n"
              "      <despesaAmortizacaoDivida>2</despesaAmortizacaoDivida>\n"
              "      <receitaTributaria>1</receitaTributaria>\n"
              "    </anexoDados01>\n"
              "  </anexo01>\n"
              "</remessa>\n");
}

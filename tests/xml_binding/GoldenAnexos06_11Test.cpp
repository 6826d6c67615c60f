// Annexes 06 to 09 (expenditure trees) and 10 and 11 (revenue and expenditure by
// code), filled in schema order. Items are added to a list after a later sibling
// of its owner, to show that each list keeps its own items.
#include "GoldenSupport.h"

#include <gtest/gtest.h>

using namespace XSD_VodadoAnuais;

TEST(GoldenDocument, Annexes06To09)
{
    golden::Document d;
    const IXMLRemessa& r = d.remessa;

    const IXMLOrgaosA06Tipo orgaos = r.anexo06().anexoDados06().orgaosA06();
    const IXMLOrgaoA06Tipo camara = orgaos.Add();
    camara.Set_codigoOrgao(QStringLiteral("02"));
    camara.Set_nomeOrgao(QStringLiteral("Camara Municipal"));
    const IXMLOrgaoA06Tipo prefeitura = orgaos.Add();
    prefeitura.Set_codigoOrgao(QStringLiteral("03"));
    prefeitura.Set_nomeOrgao(QStringLiteral("Prefeitura Municipal"));
    prefeitura.unidadesA06(); // read, never added to: an empty list
    const IXMLUnidadeA06Tipo unidade = orgaos.Items(0).unidadesA06().Add();
    unidade.Set_codigoUnidadeGestora(QStringLiteral("020100"));
    unidade.Set_nomeUnidadeGestora(QStringLiteral("Secretaria da Camara"));
    const IXMLFuncaoA06Tipo funcao = unidade.funcoesA06().Add();
    funcao.Set_codigoFuncao(QStringLiteral("01"));
    const IXMLSubfuncaoA06Tipo subfuncao = funcao.subfuncoesA06().Add();
    subfuncao.Set_codigoSubfuncao(QStringLiteral("031"));
    const IXMLProgramaA06Tipo programa = subfuncao.programasA06().Add();
    programa.Set_codigoPrograma(QStringLiteral("0001"));
    programa.Set_nomePrograma(QStringLiteral("Processo Legislativo"));
    const IXMLAcaoA06Tipo acao1 = programa.acoesA06().Add();
    acao1.Set_codigoAcao(QStringLiteral("2001"));
    acao1.Set_nomeAcao(QStringLiteral("Manutencao da Camara"));
    acao1.Set_valorProjeto(QStringLiteral("0,00"));
    acao1.Set_valorAtividade(QStringLiteral("150000,00"));
    const IXMLAcaoA06Tipo acao2 = programa.acoesA06().Add();
    acao2.Set_codigoAcao(QStringLiteral("1001"));
    acao2.Set_nomeAcao(QStringLiteral("Reforma do Plenario"));
    acao2.Set_valorProjeto(QStringLiteral("25000,00"));
    acao2.Set_valorAtividade(QStringLiteral("0,00"));
    r.anexo06().Set_anexoJustificativa06(QStringLiteral("J06"));

    const IXMLFuncaoA07Tipo f7 = r.anexo07().anexoDados07().funcoesA07().Add();
    f7.Set_codigoFuncao(QStringLiteral("04"));
    const IXMLSubfuncaoA07Tipo s7 = f7.subfuncoesA07().Add();
    s7.Set_codigoSubfuncao(QStringLiteral("122"));
    const IXMLProgramaA07Tipo p7 = s7.programasA07().Add();
    p7.Set_codigoPrograma(QStringLiteral("0002"));
    p7.Set_nomePrograma(QStringLiteral("Gestao Administrativa"));
    p7.Set_valorProjeto(QStringLiteral("10,00"));
    p7.Set_valorAtividade(QStringLiteral("20,00"));
    r.anexo07().Set_anexoJustificativa07(QStringLiteral("J07"));

    const IXMLFuncaoA08Tipo f8 = r.anexo08().anexoDados08().funcoesA08().Add();
    f8.Set_codigoFuncao(QStringLiteral("10"));
    const IXMLSubfuncaoA08Tipo s8 = f8.subfuncoesA08().Add();
    s8.Set_codigoSubfuncao(QStringLiteral("301"));
    const IXMLProgramaA08Tipo p8 = s8.programasA08().Add();
    p8.Set_codigoPrograma(QStringLiteral("0003"));
    p8.Set_nomePrograma(QStringLiteral("Atencao Basica"));
    p8.Set_valorOrdinario(QStringLiteral("30,00"));
    p8.Set_valorVinculado(QStringLiteral("40,00"));
    r.anexo08().Set_anexoJustificativa08(QStringLiteral("J08"));

    const IXMLOrgaoA09Tipo o9 = r.anexo09().anexoDados09().orgaosA09().Add();
    o9.Set_codigoOrgao(QStringLiteral("02"));
    o9.Set_nomeOrgao(QStringLiteral("Camara Municipal"));
    const IXMLUnidadeA09Tipo u9 = o9.unidadesA09().Add();
    u9.Set_codigoUnidadeGestora(QStringLiteral("020100"));
    u9.Set_nomeUnidadeGestora(QStringLiteral("Secretaria da Camara"));
    golden::Counter v;
    u9.Set_valorFuncaoLegislativa(v());
    u9.Set_valorFuncaoAdministracao(v());
    u9.Set_valorFuncaoSegurancaPublica(v());
    u9.Set_valorFuncaoAssistenciaSocial(v());
    u9.Set_valorFuncaoPrevidenciaSocial(v());
    u9.Set_valorFuncaoSaude(v());
    u9.Set_valorFuncaoTrabalho(v());
    u9.Set_valorFuncaoEducacao(v());
    u9.Set_valorFuncaoCultura(v());
    u9.Set_valorFuncaoDireitosCidadania(v());
    u9.Set_valorFuncaoUrbanismo(v());
    u9.Set_valorFuncaoHabitacao(v());
    u9.Set_valorFuncaoSaneamento(v());
    u9.Set_valorFuncaoGestaoAmbiental(v());
    u9.Set_valorFuncaoCienciaTecnologia(v());
    u9.Set_valorFuncaoAgricultura(v());
    u9.Set_valorFuncaoIndustria(v());
    u9.Set_valorFuncaoComercioServicos(v());
    u9.Set_valorFuncaoComunicacoes(v());
    u9.Set_valorFuncaoEnergia(v());
    u9.Set_valorFuncaoTransporte(v());
    u9.Set_valorFuncaoDesportoLazer(v());
    u9.Set_valorFuncaoEncargosEspeciais(v());
    r.anexo09().Set_anexoJustificativa09(QStringLiteral("J09"));

    EXPECT_EQ(d.doc.XMLText(), golden::expected("anexos06_09.xml"));
    // The organ code of these annexes is text: its leading zero stays.
    EXPECT_EQ(orgaos.Items(0).codigoOrgao(), QStringLiteral("02"));
}

TEST(GoldenDocument, Annexes10And11)
{
    golden::Document d;
    const IXMLRemessa& r = d.remessa;

    const IXMLReceitasA10Tipo receitas = r.anexo10().anexoDados10().receitasA10();
    const struct { const char* codigo; const char* orcado; const char* arrecadado; } rec[] = {
        {"1.1.1.2.02.00", "1000,00", "1100,50"}, {"1.7.2.1.01.02", "500,00", "0,00"}};
    for (const auto& row : rec) {
        const IXMLReceitaA10Tipo item = receitas.Add();
        item.Set_codigoReceita(QString::fromLatin1(row.codigo));
        item.Set_valorOrcado(QString::fromLatin1(row.orcado));
        item.Set_valorArrecadado(QString::fromLatin1(row.arrecadado));
    }
    r.anexo10().Set_anexoJustificativa10(QStringLiteral("J10"));

    const IXMLUnidadesDespesasA11Tipo unidades = r.anexo11().anexoDados11().unidadesDespesasA11();
    const IXMLUnidadeDespesasA11Tipo camara = unidades.Add();
    camara.Set_codigoUnidadeOrcamentaria(QStringLiteral("02.01"));
    camara.Set_nomeUnidadeOrcamentaria(QStringLiteral("Camara"));
    const IXMLUnidadeDespesasA11Tipo gabinete = unidades.Add();
    gabinete.Set_codigoUnidadeOrcamentaria(QStringLiteral("03.01"));
    gabinete.Set_nomeUnidadeOrcamentaria(QStringLiteral("Gabinete"));
    const struct
    {
        IXMLUnidadeDespesasA11Tipo unidade;
        const char* codigo;
        const char* suplementares;
        const char* especiais;
        const char* realizada;
    } desp[] = {
        {camara, "3.1.90.11", "100,00", "0,00", "90,00"},
        {gabinete, "3.3.90.39", "200,00", "5,00", "150,00"},
        {gabinete, "4.4.90.52", "300,00", "0,00", "0,00"},
    };
    for (const auto& row : desp) {
        const IXMLDespesaA11Tipo item = row.unidade.despesasA11().Add();
        item.Set_codigoDespesa(QString::fromLatin1(row.codigo));
        item.Set_valorCreditosOrcamentariosSuplementares(QString::fromLatin1(row.suplementares));
        item.Set_valorCreditosEspeciaisExtraordinarios(QString::fromLatin1(row.especiais));
        item.Set_valorRealizada(QString::fromLatin1(row.realizada));
    }
    r.anexo11().Set_anexoJustificativa11(QStringLiteral("J11"));

    EXPECT_EQ(d.doc.XMLText(), golden::expected("anexos10_11.xml"));
}

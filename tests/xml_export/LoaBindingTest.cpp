// The LOA binding set: its shape against the document's element tables, the leaf
// kinds, the element order touching makes, and a document filled through the
// accessors checked against the hand-written schema (which must also reject a
// document in the wrong order).
#include "XmlExportTestSupport.h"

#include "xml_export/SalvarXML.h"
#include "xml_binding/loa/XSD_LOA.h"

using namespace qolt::xml;

namespace {

using xmltest::TypeShape;

// The 24 leaves of annex 01 in schema order. They are used by the shape table, the ordering check
// and the hand-built documents of the schema test.
const QStringList kAnexo01 = {
    "receitaTributaria", "receitadeContribuicoes", "receitaPatrimonial", "receitaAgropecuaria",
    "receitaIndustrial", "receitadeServicos", "transferenciasCorrentes", "outrasReceitasCorrentes",
    "deducaoRestituicoes", "deducaoTransferenciasFundeb", "outrasDeducoes", "despesaPessoalEncargosSociais",
    "despesaJurosEncargosDivida", "outrasDespesasCorrentes", "receitaOperacoesCredito", "receitaAlienacaoBens",
    "receitaAmortizacaoEmprestimos", "transferenciasCapital", "outrasReceitasCapital", "receitasIntraorcamentarias",
    "despesaInvestimentos", "despesaInversoesFinanceiras", "despesaAmortizacaoDivida", "reservaContingencia"};

// The 23 function amounts of an annex 09 unit; the unit's shape appends them after its code and
// name.
const QStringList kFuncoes09 = {
    "valorFuncaoLegislativa", "valorFuncaoAdministracao", "valorFuncaoSegurancaPublica",
    "valorFuncaoAssistenciaSocial", "valorFuncaoPrevidenciaSocial", "valorFuncaoSaude", "valorFuncaoTrabalho",
    "valorFuncaoEducacao", "valorFuncaoCultura", "valorFuncaoDireitosCidadania", "valorFuncaoUrbanismo",
    "valorFuncaoHabitacao", "valorFuncaoSaneamento", "valorFuncaoGestaoAmbiental", "valorFuncaoCienciaTecnologia",
    "valorFuncaoAgricultura", "valorFuncaoIndustria", "valorFuncaoComercioServicos", "valorFuncaoComunicacoes",
    "valorFuncaoEnergia", "valorFuncaoTransporte", "valorFuncaoDesportoLazer", "valorFuncaoEncargosEspeciais"};

// Children of each type in schema order, as the document's tables give them.
const TypeShape kLoaShapes[] = {
    {"Remessa",
     {"codigoOrgao", "cpfGestor", "tipoRemessa", "ano", "dataCriacao", "sistemaGerador", "anexo01", "anexo02",
      "anexo06", "anexo07", "anexo08", "anexo09"}},
    {"Anexo01Tipo", kAnexo01},
    {"Anexo02Tipo", {"despesasA02", "receitasA02"}},
    {"DespesasA02Tipo", {"despesaA02"}},
    {"DespesaA02Tipo", {"codigoDespesa", "valorDespesa"}},
    {"ReceitasA02Tipo", {"receitaA02"}},
    {"ReceitaA02Tipo", {"codigoReceita", "valorReceita"}},
    {"Anexo06Tipo", {"orgaosA06"}},
    {"OrgaosA06Tipo", {"orgaoA06"}},
    {"OrgaoA06Tipo", {"codigoOrgao", "nomeOrgao", "unidadesA06"}},
    {"UnidadesA06Tipo", {"unidadeA06"}},
    {"UnidadeA06Tipo", {"codigoUnidadeGestora", "nomeUnidadeGestora", "funcoesA06"}},
    {"FuncoesA06Tipo", {"funcaoA06"}},
    {"FuncaoA06Tipo", {"codigoFuncao", "subfuncoesA06"}},
    {"SubfuncoesA06Tipo", {"subfuncaoA06"}},
    {"SubfuncaoA06Tipo", {"codigoSubfuncao", "programasA06"}},
    {"ProgramasA06Tipo", {"programaA06"}},
    {"ProgramaA06Tipo", {"codigoPrograma", "nomePrograma", "acoesA06"}},
    {"AcoesA06Tipo", {"acaoA06"}},
    {"AcaoA06Tipo", {"codigoAcao", "nomeAcao", "valorProjeto", "valorAtividade"}},
    {"Anexo07Tipo", {"funcoesA07"}},
    {"FuncoesA07Tipo", {"funcaoA07"}},
    {"FuncaoA07Tipo", {"codigoFuncao", "subfuncoesA07"}},
    {"SubfuncoesA07Tipo", {"subfuncaoA07"}},
    {"SubfuncaoA07Tipo", {"codigoSubfuncao", "programasA07"}},
    {"ProgramasA07Tipo", {"programaA07"}},
    {"ProgramaA07Tipo", {"codigoPrograma", "nomePrograma", "valorProjeto", "valorAtividade"}},
    {"Anexo08Tipo", {"funcoesA08"}},
    {"FuncoesA08Tipo", {"funcaoA08"}},
    {"FuncaoA08Tipo", {"codigoFuncao", "subfuncoesA08"}},
    {"SubfuncoesA08Tipo", {"subfuncaoA08"}},
    {"SubfuncaoA08Tipo", {"codigoSubfuncao", "programasA08"}},
    {"ProgramasA08Tipo", {"programaA08"}},
    {"ProgramaA08Tipo", {"codigoPrograma", "nomePrograma", "valorOrdinario", "valorVinculado"}},
    {"Anexo09Tipo", {"orgaosA09"}},
    {"OrgaosA09Tipo", {"orgaoA09"}},
    {"OrgaoA09Tipo", {"codigoOrgao", "nomeOrgao", "unidadesA09"}},
    {"UnidadesA09Tipo", {"unidadeA09"}},
    {"UnidadeA09Tipo", QStringList{"codigoUnidadeGestora", "nomeUnidadeGestora"} + kFuncoes09},
};

XSD_LOA::TXMLRemessa newLoaDocument(TXMLDocument& doc)
{
    // Nodes are created on first touch and indented on output. Encoding is ISO-8859-1, matching
    // the expected single-byte accented letters.
    doc.SetOptions(doNodeAutoCreate | doNodeAutoIndent);
    doc.SetEncoding(QStringLiteral("ISO-8859-1"));
    const auto remessa = doc.GetDocBinding<XSD_LOA::TXMLRemessa>(QStringLiteral("remessa"));
    // The six header leaves are set first. Since elements come in the order first touched, this
    // puts them before any annex, as the schema requires.
    remessa.Set_codigoOrgao(1);
    remessa.Set_cpfGestor(QStringLiteral("12345678909"));
    remessa.Set_tipoRemessa(3);
    remessa.Set_ano(2016);
    remessa.Set_dataCriacao(QStringLiteral("2016-03-01"));
    remessa.Set_sistemaGerador(QStringLiteral("Qolt - teste"));
    return remessa;
}

QStringList childTags(const TXMLNode& node)
{
    QStringList tags;
    // Direct child elements of the node's DOM element only, in document order.
    for (QDomElement e = node.DOMElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    return tags;
}

} // namespace

TEST(LoaBinding, TypesChildrenAndLeafKinds)
{
    // ChildTags and CountRows below read this table of the binding's types. The lowercase
    // childTags above reads a live document node instead.
    const auto rows = XSD_LOA::BindingTable();
    // Checks that the shape table lists all 39 types: 23 element types plus 16 list types.
    EXPECT_EQ(int(std::size(kLoaShapes)), 39);
    for (const TypeShape& shape : kLoaShapes)
        EXPECT_EQ(ChildTags(rows, shape.type), shape.children) << shape.type;

    const XsdCounts c = CountRows(rows);
    EXPECT_EQ(c.elementTypes, 23);
    EXPECT_EQ(c.listTypes, 16);
    EXPECT_EQ(c.types(), 39);
    // All but the seven leaf-only types (annex 01, the two items of annex 02, the
    // action of 06, the programmes of 07 and 08, the unit of 09).
    EXPECT_EQ(c.typesWithComplexChildren, 16);
    EXPECT_EQ(c.uint32Leaves, 3);                              // codigoOrgao, tipoRemessa, ano
    // 55 amounts: 24 in annex 01, one expense and one revenue, two each for the action of 06 and
    // the programmes of 07 and 08, and 23 in the unit of 09.
    EXPECT_EQ(c.int64Leaves, 24 + 1 + 1 + 2 + 2 + 2 + 23);      // every amount
    // 27 text leaves. codigoOrgao is a number in the header but text in annexes 06 and 09.
    EXPECT_EQ(c.textLeaves, 3 + 2 + 10 + 4 + 4 + 4);           // header, codes and names
    EXPECT_EQ(c.noteAttributes, 0);
}

TEST(LoaBinding, ElementsComeInTheOrderFirstTouched)
{
    TXMLDocument doc;
    const auto remessa = newLoaDocument(doc);

    // An annex 02 whose expense list was never touched holds the revenue list alone.
    const auto receita = remessa.anexo02().receitasA02().Add();
    receita.Set_codigoReceita(QStringLiteral("11120200"));
    // A zero amount is still written as an element, as the XML check below shows.
    receita.Set_valorReceita(0);
    EXPECT_EQ(childTags(remessa.anexo02()), QStringList{"receitasA02"});
    EXPECT_EQ(receita.valorReceita(), 0);
    EXPECT_TRUE(doc.XML().join(QLatin1Char('\n')).contains(QStringLiteral("<valorReceita>0</valorReceita>")));

    // Two items: two siblings under one list element, in the order added; an
    // amount set twice is one element holding the last value.
    const auto orgaos = remessa.anexo09().orgaosA09();
    // Items stay in the order added, not sorted by code, so "02" comes before "01".
    orgaos.Add().Set_codigoOrgao(QStringLiteral("02"));
    orgaos.Add().Set_codigoOrgao(QStringLiteral("01"));
    ASSERT_EQ(orgaos.Count(), 2);
    EXPECT_EQ(orgaos.Items(0).codigoOrgao(), QStringLiteral("02"));
    EXPECT_EQ(orgaos.Items(1).codigoOrgao(), QStringLiteral("01"));
    const auto unidade = orgaos.Items(0).unidadesA09().Add();
    // The second set overwrites the first in the same element, with a value above the 32-bit
    // range.
    unidade.Set_valorFuncaoSaude(-1);
    unidade.Set_valorFuncaoSaude(3000000000LL);
    EXPECT_EQ(unidade.valorFuncaoSaude(), 3000000000LL);
    // The unit's code and name were never touched, so the amount is its only child.
    EXPECT_EQ(childTags(unidade), QStringList{"valorFuncaoSaude"});
}

TEST(LoaBinding, FullDocumentMatchesTheSchema)
{
    TXMLDocument doc;
    const auto remessa = newLoaDocument(doc);
    const auto anexo01 = remessa.anexo01();
    anexo01.Set_receitaTributaria(1500);
    anexo01.Set_receitadeContribuicoes(0);
    anexo01.Set_receitaPatrimonial(0);
    anexo01.Set_receitaAgropecuaria(0);
    anexo01.Set_receitaIndustrial(0);
    anexo01.Set_receitadeServicos(0);
    anexo01.Set_transferenciasCorrentes(0);
    anexo01.Set_outrasReceitasCorrentes(0);
    anexo01.Set_deducaoRestituicoes(0);
    // A negative amount is written with its sign.
    anexo01.Set_deducaoTransferenciasFundeb(-1000);
    anexo01.Set_outrasDeducoes(0);
    anexo01.Set_despesaPessoalEncargosSociais(0);
    anexo01.Set_despesaJurosEncargosDivida(0);
    anexo01.Set_outrasDespesasCorrentes(0);
    anexo01.Set_receitaOperacoesCredito(0);
    anexo01.Set_receitaAlienacaoBens(0);
    anexo01.Set_receitaAmortizacaoEmprestimos(0);
    anexo01.Set_transferenciasCapital(0);
    anexo01.Set_outrasReceitasCapital(0);
    anexo01.Set_receitasIntraorcamentarias(0);
    anexo01.Set_despesaInvestimentos(0);
    anexo01.Set_despesaInversoesFinanceiras(0);
    anexo01.Set_despesaAmortizacaoDivida(0);
    // The largest 64-bit value, later checked as written with every digit.
    anexo01.Set_reservaContingencia(9223372036854775807LL);

    const auto despesa = remessa.anexo02().despesasA02().Add();
    despesa.Set_codigoDespesa(QStringLiteral("31901100"));
    // Negative expense amounts are accepted as well.
    despesa.Set_valorDespesa(-5);
    const auto receita = remessa.anexo02().receitasA02().Add();
    receita.Set_codigoReceita(QStringLiteral("11120200"));
    receita.Set_valorReceita(250);

    const auto orgao06 = remessa.anexo06().orgaosA06().Add();
    orgao06.Set_codigoOrgao(QStringLiteral("102"));
    orgao06.Set_nomeOrgao(QStringLiteral("SECRETARIA DE ADMINISTRAÇÃO"));
    const auto unidade06 = orgao06.unidadesA06().Add();
    unidade06.Set_codigoUnidadeGestora(QStringLiteral("102001"));
    unidade06.Set_nomeUnidadeGestora(QStringLiteral("GABINETE"));
    const auto funcao06 = unidade06.funcoesA06().Add();
    funcao06.Set_codigoFuncao(QStringLiteral("04"));
    const auto subfuncao06 = funcao06.subfuncoesA06().Add();
    subfuncao06.Set_codigoSubfuncao(QStringLiteral("122"));
    const auto programa06 = subfuncao06.programasA06().Add();
    programa06.Set_codigoPrograma(QStringLiteral("0001"));
    programa06.Set_nomePrograma(QStringLiteral("GESTÃO"));
    const auto acao = programa06.acoesA06().Add();
    acao.Set_codigoAcao(QStringLiteral("2001"));
    acao.Set_nomeAcao(QStringLiteral("MANUTENÇÃO"));
    acao.Set_valorProjeto(0);
    acao.Set_valorAtividade(500);
    // A subfunction whose programmes are all unregistered ends after its code.
    funcao06.subfuncoesA06().Add().Set_codigoSubfuncao(QStringLiteral("123"));

    const auto funcao07 = remessa.anexo07().funcoesA07().Add();
    funcao07.Set_codigoFuncao(QStringLiteral("04"));
    const auto subfuncao07 = funcao07.subfuncoesA07().Add();
    subfuncao07.Set_codigoSubfuncao(QStringLiteral("122"));
    const auto programa07 = subfuncao07.programasA07().Add();
    programa07.Set_codigoPrograma(QStringLiteral("0001"));
    programa07.Set_nomePrograma(QStringLiteral("GESTÃO"));
    programa07.Set_valorProjeto(500);
    programa07.Set_valorAtividade(0);

    const auto funcao08 = remessa.anexo08().funcoesA08().Add();
    funcao08.Set_codigoFuncao(QStringLiteral("04"));
    const auto programa08 = funcao08.subfuncoesA08().Add();
    programa08.Set_codigoSubfuncao(QStringLiteral("122"));
    const auto itemA08 = programa08.programasA08().Add();
    itemA08.Set_codigoPrograma(QStringLiteral("0001"));
    itemA08.Set_nomePrograma(QStringLiteral("GESTÃO"));
    itemA08.Set_valorOrdinario(300);
    itemA08.Set_valorVinculado(200);

    const auto orgao09 = remessa.anexo09().orgaosA09().Add();
    orgao09.Set_codigoOrgao(QStringLiteral("02"));
    orgao09.Set_nomeOrgao(QStringLiteral("SECRETARIA DE ADMINISTRAÇÃO"));
    const auto unidade09 = orgao09.unidadesA09().Add();
    unidade09.Set_codigoUnidadeGestora(QStringLiteral("102001"));
    unidade09.Set_nomeUnidadeGestora(QStringLiteral("GABINETE"));
    // All 23 amounts are set in schema order. Since order follows first touch, the unit's children
    // then match kFuncoes09.
    unidade09.Set_valorFuncaoLegislativa(0);
    unidade09.Set_valorFuncaoAdministracao(3000000000LL);
    unidade09.Set_valorFuncaoSegurancaPublica(0);
    unidade09.Set_valorFuncaoAssistenciaSocial(0);
    unidade09.Set_valorFuncaoPrevidenciaSocial(0);
    unidade09.Set_valorFuncaoSaude(0);
    unidade09.Set_valorFuncaoTrabalho(0);
    unidade09.Set_valorFuncaoEducacao(0);
    unidade09.Set_valorFuncaoCultura(0);
    unidade09.Set_valorFuncaoDireitosCidadania(0);
    unidade09.Set_valorFuncaoUrbanismo(0);
    unidade09.Set_valorFuncaoHabitacao(0);
    unidade09.Set_valorFuncaoSaneamento(0);
    unidade09.Set_valorFuncaoGestaoAmbiental(0);
    unidade09.Set_valorFuncaoCienciaTecnologia(0);
    unidade09.Set_valorFuncaoAgricultura(0);
    unidade09.Set_valorFuncaoIndustria(0);
    unidade09.Set_valorFuncaoComercioServicos(0);
    unidade09.Set_valorFuncaoComunicacoes(0);
    unidade09.Set_valorFuncaoEnergia(0);
    unidade09.Set_valorFuncaoTransporte(0);
    unidade09.Set_valorFuncaoDesportoLazer(0);
    unidade09.Set_valorFuncaoEncargosEspeciais(0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOA.XML"));
    SalvarXML(doc.XML(), path);
    // An empty result means the filled document passed the hand-written schema.
    EXPECT_EQ(xmltest::validateLoa(path), QString());
    // mid(6) skips the six header leaves, leaving the annexes in the order they were first
    // touched.
    EXPECT_EQ(childTags(remessa).mid(6), (QStringList{"anexo01", "anexo02", "anexo06", "anexo07", "anexo08",
                                                     "anexo09"}));
    EXPECT_EQ(childTags(anexo01), kAnexo01);
    EXPECT_EQ(childTags(unidade09).mid(2), kFuncoes09);
    const QByteArray bytes = xmltest::readBytes(path);
    EXPECT_TRUE(bytes.contains("<deducaoTransferenciasFundeb>-1000</deducaoTransferenciasFundeb>"));
    EXPECT_TRUE(bytes.contains("<reservaContingencia>9223372036854775807</reservaContingencia>"));
    EXPECT_TRUE(bytes.contains("<valorFuncaoAdministracao>3000000000</valorFuncaoAdministracao>"));
    // The accented letters of the organ name are written as single ISO-8859-1 bytes.
    EXPECT_TRUE(bytes.contains("<nomeOrgao>SECRETARIA DE ADMINISTRA\xC7\xC3O</nomeOrgao>"));
}

TEST(LoaBinding, SchemaCatchesAMissingOrMisplacedElement)
{
    // The schema check is only worth something if it rejects a wrong document.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    // Builds annex 01 from the shared list, all zeros, in schema order.
    QByteArray anexo01 = "<anexo01>";
    for (const QString& tag : kAnexo01)
        anexo01 += "<" + tag.toLatin1() + ">0</" + tag.toLatin1() + ">";
    anexo01 += "</anexo01>";
    const QByteArray header = xmltest::envelopeStart(3);
    const QByteArray anexo02 = "<anexo02><despesasA02><despesaA02><codigoDespesa>1</codigoDespesa>"
                               "<valorDespesa>1</valorDespesa></despesaA02></despesasA02></anexo02>";
    // A subfunction with no programme list, the same form the full document test showed valid.
    const QByteArray anexo07 = "<anexo07><funcoesA07><funcaoA07><codigoFuncao>04</codigoFuncao><subfuncoesA07>"
                               "<subfuncaoA07><codigoSubfuncao>122</codigoSubfuncao></subfuncaoA07>"
                               "</subfuncoesA07></funcaoA07></funcoesA07></anexo07>";

    xmltest::writeBytes(path, header + anexo01 + anexo02 + anexo07 + "</remessa>");
    // The baseline passes with annexes 06, 08 and 09 absent. Each broken variant below therefore
    // fails for its one change alone.
    EXPECT_EQ(xmltest::validateLoa(path), QString());
    // Annex 01 missing, annexes out of order, a leaf out of order, an amount with decimals.
    xmltest::writeBytes(path, header + anexo02 + "</remessa>");
    EXPECT_NE(xmltest::validateLoa(path), QString());
    // Annex 07 is placed before annex 02.
    xmltest::writeBytes(path, header + anexo01 + anexo07 + anexo02 + "</remessa>");
    EXPECT_NE(xmltest::validateLoa(path), QString());
    // receitaTributaria is moved from first to last inside annex 01.
    xmltest::writeBytes(path, header + QByteArray(anexo01).replace("<receitaTributaria>0</receitaTributaria>", "")
                                  .replace("</anexo01>", "<receitaTributaria>0</receitaTributaria></anexo01>")
                          + "</remessa>");
    EXPECT_NE(xmltest::validateLoa(path), QString());
    // An amount with decimal places, where the schema takes whole numbers only.
    xmltest::writeBytes(path, header + anexo01 + QByteArray(anexo02).replace(">1</valorDespesa>", ">1.50</valorDespesa>")
                          + "</remessa>");
    EXPECT_NE(xmltest::validateLoa(path), QString());
}

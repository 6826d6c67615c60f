// The LDO binding set: its shape against the document's element tables, the two
// lists hosted by the fiscal-risks section, the leaf kinds and the one tag with a
// letter outside ASCII; and the hand-written schema rejecting a document without
// its leaf sections.
#include "XmlExportTestSupport.h"

#include "xml_export/SalvarXML.h"
#include "xml_binding/ldo/XSD_LDO.h"
#include "xml_export/LdoSection.h"

using namespace qolt::xml;

namespace {

using xmltest::TypeShape;

// Children of the types with complex children, in schema order, as the document's tables give them.
const TypeShape kShapes[] = {
    {"Remessa",
     {"codigoOrgao", "cpfGestor", "tipoRemessa", "ano", "dataCriacao", "sistemaGerador", "programas01",
      "riscosFiscaisProvidencias02", "metasAnuais03", "metasExerciciosAnteriores04", "metasComparadas05",
      "evolucaoPL06", "alienacaoAtivo07", "receitasDespesasPrevidenciarias08", "projecaoRPPS09",
      "renunciaReceitas10", "margemExpansaoDespesas11"}},
    {"Programas01Tipo", {"programa01"}},
    {"Programa01Tipo", {"codigoPrograma", "nomePrograma", "indicadoresPrograma01", "acoes01"}},
    {"IndicadoresPrograma01Tipo", {"indicadores01", "justificativaAusenciaIndicador"}},
    {"Indicador01Tipo", {"nomeIndicador", "valorEstimadoIndicador"}},
    {"Acao01Tipo", {"codigoAcao", "nomeAcao", "valorMeta"}},
    {"RiscosFiscaisProvidencias02Tipo", {"passivosContingentes02", "demaisRiscosFiscaisPassivos02"}},
    {"PassivosContingentes02Tipo", {"passivoContingente02"}},
    {"PassivoContingente02Tipo", {"descricaoPassivoContingente", "providencias02"}},
    {"DemaisRiscosFiscaisPassivos02Tipo", {"outroRiscoFiscalPassivo02"}},
    {"OutroRiscoFiscalPassivo02Tipo", {"descricaoOutroRiscoFiscalPassivo", "providencias02"}},
    {"Providencias02Tipo", {"providenciaSimples02", "multiplasProvidencias02"}},
    {"ProvidenciaSimples02Tipo", {"descricaoProvidencia", "valor"}},
    {"MultiplasProvidencias02Tipo", {"multiplaProvidencia02"}},
    {"MultiplaProvidencia02Tipo", {"descricaoPassivo", "descricaoProvidencia", "valor"}},
    {"ProjecaoRPPS09Tipo", {"projecaoExercicioRPPS09"}},
    {"ProjecaoExercicioRPPS09Tipo", {"exercicio", "valorReceitasPrevidenciarias", "valorDespesasPrevidenciarias"}},
    {"RenunciaReceitas10Tipo", {"renunciaReceita10"}},
    {"RenunciaReceita10Tipo",
     {"tributo", "modalidade", "beneficiarios", "ValorAnoReferencia", "ValorAnoReferencia_1", "ValorAnoReferencia_2",
      "compensacao"}},
    {"MargemExpansaoDespesas11Tipo",
     {"valorAumentoPermanenteReceita", "valorTransferenciasConstitucionais", "valorTransferenciasFUNDEB",
      "valorReducaoPermanenteDespesa", "valorNovasDOCC", "valorNovasDOCCGeradasPPP"}},
};

// The leaf-only sections: leaves, the text leaves among them, the first and the last tag.
struct Section {
    const char* family;
    const char* type;
    int leaves;
    int texts;
    const char* first;
    const char* last;
};
const Section kSections[] = {
    {nullptr, "MetasAnuais03Tipo", 33, 3, "valorInflacaoProjetada_Ano", "valorDespesasGeradasPPP_Ano_2"},
    {nullptr, "MetasExerciciosAnteriores04Tipo", 28, 14, "valorPrevistoReceitaTotal",
     "valorRealizadoPIBDividaConsolidadaLiquida"},
    {nullptr, "MetasComparadas05Tipo", 84, 0, "valorCorrenteReceitaTotal_Ano_3",
     "valorConstanteDividaConsolidadaLiquida_2_Ano"},
    {nullptr, "EvolucaoPL06Tipo", 18, 0, "valorPatrimonio_Ano_2", "valorResultadoRP_Ano_4"},
    {nullptr, "AlienacaoAtivo07Tipo", 21, 0, "valorAlienacaoBensMoveis_Ano_2", "valorRPPS_Ano_4"},
    {nullptr, "ReceitasDespesasPrevidenciarias08Tipo", 108, 0, "valorRCoContribuicoesPessoalCivilEI_Ano_4",
     "valorBensDireitosRPPS_Ano_2"},
};

XSD_LDO::TXMLRemessa newDocument(TXMLDocument& doc)
{
    doc.SetOptions(doNodeAutoCreate | doNodeAutoIndent);
    doc.SetEncoding(QStringLiteral("ISO-8859-1"));
    return doc.GetDocBinding<XSD_LDO::TXMLRemessa>(QStringLiteral("remessa"));
}

} // namespace

TEST(LdoBinding, TypesChildrenAndLeafKinds)
{
    const auto rows = XSD_LDO::BindingTable();
    for (const TypeShape& shape : kShapes)
        EXPECT_EQ(ChildTags(rows, shape.type), shape.children) << shape.type;

    for (const Section& s : kSections) {
        const QStringList tags = ChildTags(rows, s.type);
        EXPECT_EQ(tags.size(), s.leaves) << s.type;
        EXPECT_EQ(tags.first(), QLatin1String(s.first)) << s.type;
        EXPECT_EQ(tags.last(), QLatin1String(s.last)) << s.type;
        int texts = 0;
        for (const XsdRow& row : rows)
            if (QLatin1String(row.owner) == QLatin1String(s.type) && row.kind == XsdRowKind::Text)
                ++texts;
        EXPECT_EQ(texts, s.texts) << s.type;
    }
    // An integer GDP leaf beside a text inflation leaf; the fourth year column of 05 without underscore.
    const QStringList metas03 = ChildTags(rows, "MetasAnuais03Tipo");
    EXPECT_EQ(metas03.mid(2, 2), (QStringList{"valorInflacaoProjetada_Ano_2", "valorProjecaoPIB_Ano"}));
    EXPECT_EQ(ChildTags(rows, "MetasComparadas05Tipo").mid(2, 3),
              (QStringList{"valorCorrenteReceitaTotal_Ano_1", "valorCorrenteReceitaTotalAno",
                           "valorCorrenteReceitaTotal_1_Ano"}));
    EXPECT_EQ(ChildTags(rows, "ReceitasDespesasPrevidenciarias08Tipo").mid(102, 3),
              (QStringList{QStringLiteral("valorReservaOrçamentariaRPPS_Ano_4"),
                           QStringLiteral("valorReservaOrçamentariaRPPS_Ano_3"),
                           QStringLiteral("valorReservaOrçamentariaRPPS_Ano_2")}));

    const XsdCounts c = CountRows(rows);
    EXPECT_EQ(c.listTypes, 8);
    EXPECT_EQ(c.uint32Leaves, 4); // the header's three, exercicio
    EXPECT_EQ(c.textLeaves, 3 + 8 + 5 + 3 + 14 + 4); // header, 01, 02, 03, 04, 10
    EXPECT_EQ(c.int64Leaves, 2 + 30 + 14 + 84 + 18 + 21 + 108 + 2 + 3 + 6);
}

TEST(LdoBinding, HostedRiskListsAndLeaves)
{
    TXMLDocument doc;
    const auto remessa = newDocument(doc);
    const auto riscos = remessa.riscosFiscaisProvidencias02();

    // Each list counts its own elements, whatever stands between them.
    const auto passivos = riscos.passivosContingentes02().Add();
    const auto demais = riscos.demaisRiscosFiscaisPassivos02().Add();
    riscos.passivosContingentes02().Add();
    riscos.demaisRiscosFiscaisPassivos02().Add().Add().Set_descricaoOutroRiscoFiscalPassivo(QStringLiteral("B"));
    EXPECT_EQ(riscos.ChildElementCount(), 4);
    EXPECT_EQ(riscos.passivosContingentes02().Count(), 2);
    EXPECT_EQ(riscos.demaisRiscosFiscaisPassivos02().Count(), 2);
    EXPECT_EQ(riscos.demaisRiscosFiscaisPassivos02().Items(1).Items(0).descricaoOutroRiscoFiscalPassivo(),
              QStringLiteral("B"));
    EXPECT_THROW(riscos.passivosContingentes02().Items(2), EXMLListIndexError);

    // One measure type under both kinds of risk; 64-bit values whole, negative with their sign.
    const auto passivo = passivos.Add();
    passivo.providencias02().providenciaSimples02().Set_valor(3000000000LL);
    demais.Add().providencias02().providenciaSimples02().Set_valor(-250);
    EXPECT_EQ(passivo.providencias02().providenciaSimples02().valor(), 3000000000LL);
    remessa.Set_codigoOrgao(4294967295u);

    // The leaf with the c-cedilla: its own tag, read back, one byte 0xE7 in the file.
    const auto rpps = remessa.receitasDespesasPrevidenciarias08();
    rpps.Set_valorReservaOrcamentariaRPPS_Ano_4(5);
    rpps.Set_valorReservaOrcamentariaRPPS_Ano_4(7); // set again: still one element
    EXPECT_EQ(rpps.valorReservaOrcamentariaRPPS_Ano_4(), 7);
    EXPECT_EQ(rpps.ChildElementCount(), 1);
    const auto renuncia = remessa.renunciaReceitas10().Add();
    renuncia.Set_ValorAnoReferencia_1(12);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LDO.XML"));
    SalvarXML(doc.XML(), path);
    const QByteArray bytes = xmltest::readBytes(path);
    EXPECT_TRUE(bytes.contains("<valorReservaOr\xE7" "amentariaRPPS_Ano_4>7</valorReservaOr\xE7" "amentariaRPPS_Ano_4>"));
    EXPECT_TRUE(bytes.contains("<codigoOrgao>4294967295</codigoOrgao>"));
    EXPECT_TRUE(bytes.contains("<valor>-250</valor>"));
    EXPECT_TRUE(bytes.contains("<ValorAnoReferencia_1>12</ValorAnoReferencia_1>"));
}

TEST(LdoBinding, SchemaWantsTheLeafSections)
{
    // The schema check of the generator's tests is only worth something if it rejects this
    // (a wrong order: LdoGenerator.SchemaCatchesAWrongOrder).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    const QByteArray header = xmltest::envelopeStart(2);
    // A document without its leaf sections is not complete.
    xmltest::writeBytes(path, header + "</remessa>\r\n");
    EXPECT_NE(xmltest::validateLdo(path), QString());
}

TEST(LdoBinding, SectionLeavesByTagAreChecked)
{
    TXMLDocument doc;
    const auto remessa = newDocument(doc);
    const qolt::xmlexport::LdoSection margem(remessa.margemExpansaoDespesas11(), "MargemExpansaoDespesas11Tipo");
    margem.zeroFill();
    margem.setInt64(QStringLiteral("valorNovasDOCC"), 5);
    EXPECT_EQ(remessa.margemExpansaoDespesas11().valorNovasDOCC(), 5);
    EXPECT_EQ(remessa.margemExpansaoDespesas11().ChildElementCount(), 6);
    // A misspelt or foreign tag is refused before anything is written.
    EXPECT_THROW(margem.setInt64(QStringLiteral("valorNovasDOC"), 1), std::logic_error);
    EXPECT_THROW(margem.setText(QStringLiteral("valorPatrimonio_Ano_2"), QStringLiteral("1")), std::logic_error);
    EXPECT_EQ(remessa.margemExpansaoDespesas11().ChildElementCount(), 6);
}

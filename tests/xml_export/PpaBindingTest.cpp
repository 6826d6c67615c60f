// The PPA binding set: its shape against the document's element tables, and a
// document filled through every accessor checked against the hand-written schema.
#include "XmlExportTestSupport.h"

#include "xml_binding/ppa/XSD_PPA.h"
#include "xml_export/SalvarXML.h"

using namespace qolt::xml;

namespace {

using xmltest::TypeShape;

// Children of each type in schema order, as the document's tables give them.
const TypeShape kPpaShapes[] = {
    {"Remessa", {"codigoOrgao", "cpfGestor", "tipoRemessa", "ano", "dataCriacao", "sistemaGerador", "programas"}},
    {"ProgramasTipo", {"programa"}},
    {"ProgramaTipo",
     {"codigoPrograma", "nomePrograma", "codigoOrgao", "nomeOrgao", "objetivo", "metas", "publicoAlvo",
      "tipoPrograma", "dataInicio", "dataTermino", "justificativa", "esferaOrcamentaria", "fonteFinanciamento",
      "indicadoresPrograma", "acoes"}},
    {"FonteFinanciamentoTipo",
     {"valorFonteMunicipal", "valorFonteEstadual", "valorFonteFederal", "valorFonteOperacaoCredito",
      "valorFonteOutros"}},
    {"IndicadoresProgramaTipo", {"indicadores", "justificativaAusenciaIndicador"}},
    {"IndicadoresTipo", {"indicador"}},
    {"IndicadorTipo",
     {"nomeIndicador", "unidadeMedida", "dataMedida", "valorAuferidoIndicador", "valorEstimadoIndicador"}},
    {"AcoesTipo", {"acao"}},
    {"AcaoTipo",
     {"codigoAcao", "nomeAcao", "codigoUnidadeGestora", "nomeUnidadeGestora", "codigoUnidadeOrcamentaria",
      "nomeUnidadeOrcamentaria", "objetivo", "meta", "unidadeMedidaMeta", "valorMeta", "tipoAcao", "dataInicio",
      "dataTermino", "codigoFuncao", "codigoSubfuncao", "valorDespesaCorrenteTesouro", "valorDespesaCorrenteOutras",
      "valorDespesaCapitalTesouro", "valorDespesaCapitalOutras"}},
};

} // namespace

// Each type's children in kPpaShapes are compared with the binding table in schema order, and the
// type name is streamed into a failure so a mismatch names its type; the counts below then pin the
// size of the whole binding set.
TEST(PpaBinding, TypesChildrenAndLeafKinds)
{
    const auto rows = XSD_PPA::BindingTable();
    for (const TypeShape& shape : kPpaShapes)
        EXPECT_EQ(ChildTags(rows, shape.type), shape.children) << shape.type;

    const XsdCounts c = CountRows(rows);
    // Six element types: remessa, programa, fonteFinanciamento, indicadoresPrograma, indicador and
    // acao; the three list types are programas, indicadores and acoes.
    EXPECT_EQ(c.elementTypes, 6);
    EXPECT_EQ(c.listTypes, 3);
    EXPECT_EQ(c.types(), 9);
    EXPECT_EQ(c.typesWithComplexChildren, 3); // remessa, programa, indicadoresPrograma
    EXPECT_EQ(c.uint32Leaves, 3);             // codigoOrgao, tipoRemessa, ano of the header
    EXPECT_EQ(c.int64Leaves, 9);              // five sources of financing, four expense values
    // Text leaves by type: the header has 3 (cpfGestor, dataCriacao, sistemaGerador), programa has
    // 15 children less its 3 complex ones for 12, indicadoresPrograma has 1, indicador has 5, and
    // acao has 19 less its 4 int64 values for 15, giving 36.
    EXPECT_EQ(c.textLeaves, 3 + 12 + 1 + 5 + 15);
    EXPECT_EQ(c.noteAttributes, 0);
}

// Every accessor of the binding is used once, so the written file only passes the schema if each
// tag, its order and its value form match the schema.
TEST(PpaBinding, FullDocumentMatchesTheSchema)
{
    TXMLDocument doc;
    doc.SetOptions(doNodeAutoCreate | doNodeAutoIndent);
    doc.SetEncoding(QStringLiteral("ISO-8859-1"));
    // The root element gets the tag "remessa"; every element below it is reached through the
    // returned binding.
    const auto remessa = doc.GetDocBinding<XSD_PPA::TXMLRemessa>(QStringLiteral("remessa"));
    remessa.Set_codigoOrgao(123);
    remessa.Set_cpfGestor(QStringLiteral("12345678909"));
    remessa.Set_tipoRemessa(1);
    remessa.Set_ano(2016);
    remessa.Set_dataCriacao(QStringLiteral("2016-03-01"));
    remessa.Set_sistemaGerador(QStringLiteral("Qolt - teste"));

    // Programme 0001 has no indicators and no actions, while programme 0002 gets one indicator and
    // two actions, so both shapes of indicadoresPrograma go through the schema.
    for (int p = 0; p < 2; ++p) {
        const auto programa = remessa.programas().Add();
        programa.Set_codigoPrograma(QStringLiteral("000%1").arg(p + 1));
        programa.Set_nomePrograma(QStringLiteral("PROGRAMA"));
        programa.Set_codigoOrgao(QStringLiteral("0123"));
        programa.Set_nomeOrgao(QStringLiteral("PREFEITURA"));
        programa.Set_objetivo(QStringLiteral("Objetivo"));
        programa.Set_metas(QStringLiteral("Objetivo"));
        programa.Set_publicoAlvo(QStringLiteral("Todos"));
        programa.Set_tipoPrograma(QStringLiteral("FINALÍSTICO"));
        programa.Set_dataInicio(QStringLiteral("2013-11-28"));
        programa.Set_dataTermino(QStringLiteral("2017-12-31"));
        programa.Set_justificativa(QStringLiteral("Justificativa"));
        programa.Set_esferaOrcamentaria(QStringLiteral("FISCAL"));
        // fonteFinanciamento is reached on a programme where it was never added; the binding gives
        // it directly, unlike the Add of the list types.
        const auto fonte = programa.fonteFinanciamento();
        fonte.Set_valorFonteMunicipal(0);
        fonte.Set_valorFonteEstadual(-5);
        fonte.Set_valorFonteFederal(9223372036854775807LL);
        fonte.Set_valorFonteOperacaoCredito(0);
        fonte.Set_valorFonteOutros(0);
        if (p == 0) {
            // Only the justification is set, even though it is empty, so indicadoresPrograma
            // exists with no indicadores child, as checked at 133.
            programa.indicadoresPrograma().Set_justificativaAusenciaIndicador(QString());
            continue; // a programme without actions has no acoes
        }
        const auto indicador = programa.indicadoresPrograma().indicadores().Add();
        indicador.Set_nomeIndicador(QStringLiteral("Índice"));
        indicador.Set_unidadeMedida(QStringLiteral("PERCENTUAL"));
        indicador.Set_dataMedida(QStringLiteral("2016-01-01"));
        indicador.Set_valorAuferidoIndicador(QStringLiteral("0.00"));
        indicador.Set_valorEstimadoIndicador(QStringLiteral("5,75")); // the writer makes it 5.75
        for (int a = 0; a < 2; ++a) {
            const auto acao = programa.acoes().Add();
            acao.Set_codigoAcao(QStringLiteral("2001")); // the same code twice: two elements
            acao.Set_nomeAcao(QStringLiteral("MANUTENÇÃO"));
            acao.Set_codigoUnidadeGestora(QStringLiteral("0102"));
            acao.Set_nomeUnidadeGestora(QStringLiteral("SECRETARIA"));
            acao.Set_codigoUnidadeOrcamentaria(QStringLiteral("0102001"));
            acao.Set_nomeUnidadeOrcamentaria(QStringLiteral("GABINETE"));
            acao.Set_objetivo(QStringLiteral("Objetivo"));
            acao.Set_meta(QStringLiteral("Meta"));
            // An empty text still counts among the 19 children expected at 135.
            acao.Set_unidadeMedidaMeta(QString());
            acao.Set_valorMeta(QStringLiteral("1500.00"));
            acao.Set_tipoAcao(QStringLiteral("ATIVIDADE"));
            acao.Set_dataInicio(QStringLiteral("2014-01-01"));
            acao.Set_dataTermino(QStringLiteral("2017-12-31"));
            acao.Set_codigoFuncao(QStringLiteral("04"));
            acao.Set_codigoSubfuncao(QStringLiteral("122"));
            acao.Set_valorDespesaCorrenteTesouro(0);
            acao.Set_valorDespesaCorrenteOutras(0);
            acao.Set_valorDespesaCapitalTesouro(0);
            acao.Set_valorDespesaCapitalOutras(0);
            acao.Set_valorMeta(QStringLiteral("1500.00")); // set twice: still one element
        }
    }

    // The temporary directory and the file in it are removed when dir leaves scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PPA.XML"));
    SalvarXML(doc.XML(), path);
    // validatePpa gives an empty string for a valid file; any other text is the schema's complaint
    // and shows up in the failure.
    EXPECT_EQ(xmltest::validatePpa(path), QString());

    const auto programas = remessa.programas();
    // ASSERT stops the test here so that Items(0) and Items(1) below are never asked of a shorter
    // list.
    ASSERT_EQ(programas.Count(), 2);
    EXPECT_FALSE(programas.Items(0).HasChildNode(QStringLiteral("acoes")));
    EXPECT_FALSE(programas.Items(0).indicadoresPrograma().HasChildNode(QStringLiteral("indicadores")));
    EXPECT_EQ(programas.Items(1).acoes().Count(), 2);
    EXPECT_EQ(programas.Items(1).acoes().Items(0).ChildElementCount(), 19);
    EXPECT_EQ(programas.Items(1).fonteFinanciamento().valorFonteMunicipal(), 0);
    EXPECT_EQ(programas.Items(1).fonteFinanciamento().valorFonteFederal(), 9223372036854775807LL);
    // The file is read as Latin-1 because the document was written as ISO-8859-1, so each byte
    // maps to one character.
    const QString text = QString::fromLatin1(xmltest::readBytes(path));
    EXPECT_TRUE(text.contains(QStringLiteral("<valorFonteMunicipal>0</valorFonteMunicipal>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<valorFonteEstadual>-5</valorFonteEstadual>")));
}

// The same validator that passes the full document is fed three hand-made files, one valid and two
// broken in different ways.
TEST(PpaBinding, SchemaCatchesAMisspeltOrMisplacedElement)
{
    // The schema check is only worth something if it rejects a wrong document.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    // Closed on its own, the header alone is a valid remessa, so a document without programas
    // passes.
    const QByteArray header = xmltest::envelopeStart(1);
    xmltest::writeBytes(path, header + "</remessa>\r\n");
    EXPECT_EQ(xmltest::validatePpa(path), QString());
    // A programa holding only an empty codigoPrograma lacks the children the schema requires after
    // it, so the file is rejected.
    xmltest::writeBytes(path, header + "<programas><programa><codigoPrograma/></programa></programas></remessa>");
    EXPECT_NE(xmltest::validatePpa(path), QString());
    // The rename only changes something if the header holds "<ano>2016</ano>" exactly; otherwise
    // the file stays valid and this check fails.
    xmltest::writeBytes(path, QByteArray(header).replace("<ano>2016</ano>", "<anos>2016</anos>") + "</remessa>");
    EXPECT_NE(xmltest::validatePpa(path), QString());
}

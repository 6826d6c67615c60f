// The binding machinery, once, over types of every part of annexes 14 to 19 and
// of the tables: the order of first touch, a child read twice, a missing child
// without automatic creation, the note number of a statement line and the lists.
// Each case names a type by the path of tags that reaches it from remessa; the
// path and the children are reached through the types' own accessors, which the
// binding tables dispatch by name below.
#include "GoldenSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace probe {
using namespace XSD_VodadoAnuais;
using qolt::xml::TXMLDocRef;

// A handle that hands out its document, to bind any element to any type.
struct Root : qolt::xml::TXMLNode
{
    using qolt::xml::TXMLNode::TXMLNode;
    using qolt::xml::TXMLNode::DocumentRef;
};

// The element of `tag` below `element` of type `type`, reached through the
// type's accessor of that tag: a complex child's or line's read, a leaf's read
// (which creates the leaf, empty, under automatic creation). For a list type
// the tags "Add" and "Insert0" add an item. A null element: no such child.
QDomElement touch(const QByteArray& type, const QDomElement& element, const TXMLDocRef& ref, const QByteArray& tag)
{
#define XSD_FAMILY(name)
#define XSD_TYPE(T) if (type == #T) { [[maybe_unused]] const TXML##T node(element, ref);
#define XSD_END(T) return {}; }
#define XSD_CHILD(P, tag_, T) if (tag == #tag_) return node.tag_().DOMElement();
#define XSD_NOTE(P, tag_) if (tag == #tag_) return node.tag_().DOMElement();
#define XSD_REPEATED(P, tag_, ItemT) if (tag == #tag_) return node.tag_().Add().DOMElement();
#define XSD_TEXT(P, tag_) if (tag == #tag_) { (void)node.tag_(); return element.firstChildElement(#tag_); }
#define XSD_UINT(P, tag_) if (tag == #tag_) { node.Set_##tag_(0); return element.firstChildElement(#tag_); }
#define XSD_INT64(P, tag_) if (tag == #tag_) { node.Set_##tag_(0); return element.firstChildElement(#tag_); }
#define XSD_LIST(T, itemTag, ItemT)                                                       \
    if (type == #T) {                                                                     \
        const TXML##T node(element, ref);                                                 \
        if (tag == "Add") return node.Add().DOMElement();                                 \
        if (tag == "Insert0") return node.Insert(0).DOMElement();                         \
        if (tag == "Item0") return node.Items(0).DOMElement();                            \
        return {};                                                                        \
    }
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.tables"
#include "UndefTableMacros.inc"
    ADD_FAILURE() << "no binding type " << type.constData();
    return {};
}

// The note number of the line `tag` of `type`: written when `value` is given, then read.
quint32 note(const QByteArray& type, const QDomElement& element, const TXMLDocRef& ref, const QByteArray& tag,
             quint32 value)
{
#define XSD_FAMILY(name)
#define XSD_TYPE(T) if (type == #T) { [[maybe_unused]] const TXML##T node(element, ref);
#define XSD_END(T) }
#define XSD_CHILD(P, tag_, T)
#define XSD_NOTE(P, tag_) if (tag == #tag_) { node.tag_().Set_numeroNota(value); return node.tag_().numeroNota(); }
#define XSD_REPEATED(P, tag_, ItemT)
#define XSD_TEXT(P, tag_)
#define XSD_UINT(P, tag_)
#define XSD_INT64(P, tag_)
#define XSD_LIST(T, itemTag, ItemT)
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.tables"
#include "UndefTableMacros.inc"
    ADD_FAILURE() << "no line " << tag.constData() << " in " << type.constData();
    return 0;
}

// The binding type of the child `tag` of `type` (the item type for "Add" on a list).
QByteArray childType(const QByteArray& type, const QByteArray& tag)
{
    for (const qolt::xml::XsdRow& row : BindingTable()) {
        if (type != row.owner)
            continue;
        if (row.kind == qolt::xml::XsdRowKind::Child && tag == row.tag)
            return row.type;
        if (row.kind == qolt::xml::XsdRowKind::List && tag == "Add")
            return row.type;
    }
    return {};
}

// The element at `path` ("/"-separated tags from remessa, "Add" adding a list
// item), reached through the types' accessors; `type` receives its binding type.
QDomElement reach(const Root& root, const char* path, QByteArray& type)
{
    type = "Remessa";
    QDomElement element = root.DOMElement();
    for (const QByteArray& step : QByteArray(path).split('/')) {
        const QByteArray next = childType(type, step);
        element = touch(type, element, root.DocumentRef(), step);
        EXPECT_FALSE(element.isNull()) << step.constData();
        type = next;
    }
    return element;
}

QStringList childTags(const QDomElement& element)
{
    QStringList tags;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    return tags;
}

} // namespace probe

namespace {

struct BindingCase
{
    const char* path;   // tags from remessa, "/"-separated ("Add" adds a list item)
    const char* type;   // the binding type reached
    const char* later;  // a child that stands later in the table...
    const char* earlier; // ...than this one
    const char* line;   // a statement line of the type, or null
};

void PrintTo(const BindingCase& c, std::ostream* os)
{
    *os << c.type;
}

class BindingCases : public ::testing::TestWithParam<BindingCase>
{
protected:
    BindingCases()
    {
        doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);
        root = doc.GetDocBinding<probe::Root>(QStringLiteral("remessa"));
    }

    // The element of the case's type, reached along its path.
    QDomElement reach(QByteArray& type)
    {
        const QDomElement element = probe::reach(root, GetParam().path, type);
        EXPECT_EQ(type, QByteArray(GetParam().type));
        return element;
    }

    qolt::xml::TXMLDocument doc;
    probe::Root root;
};

TEST_P(BindingCases, FirstTouchOrderSameChildAndMissingChild)
{
    const BindingCase& c = GetParam();
    QByteArray type;
    const QDomElement element = reach(type);
    const QStringList tags = qolt::xml::ChildTags(XSD_VodadoAnuais::BindingTable(), c.type);
    ASSERT_LT(tags.indexOf(c.earlier), tags.indexOf(c.later)) << "case out of table order";
    ASSERT_GE(tags.indexOf(c.earlier), 0);

    // The later child first.
    const QDomElement later = probe::touch(type, element, root.DocumentRef(), c.later);

    // Without automatic creation a missing child is not found and nothing is created.
    doc.SetOptions(qolt::xml::doNodeAutoIndent);
    EXPECT_THROW(probe::touch(type, element, root.DocumentRef(), c.earlier), qolt::xml::EXMLNodeNotFound);
    EXPECT_EQ(element.childNodes().count(), 1);
    EXPECT_EQ(probe::touch(type, element, root.DocumentRef(), c.later), later); // what exists is found
    doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);

    // Touched in reverse table order: they stand in the order touched.
    const QDomElement earlier = probe::touch(type, element, root.DocumentRef(), c.earlier);
    EXPECT_EQ(probe::childTags(element), (QStringList{c.later, c.earlier}));

    // The same child read again is the same element; nothing is added.
    EXPECT_EQ(probe::touch(type, element, root.DocumentRef(), c.later), later);
    EXPECT_EQ(probe::touch(type, element, root.DocumentRef(), c.earlier), earlier);
    EXPECT_EQ(element.childNodes().count(), 2);
}

const BindingCase kCases[] = {
    // Balance sheet, block A (assets, then liabilities and equity).
    {"anexo14/anexoDados14/blocoAA14", "BlocoAA14Tipo", "valorACEstoquesAnterior", "notaA", nullptr},
    {"anexo14/anexoDados14/blocoAA14", "BlocoAA14Tipo", "valorACEstoquesAnterior", "notaACClientes", "notaANCDiferido"},
    {"anexo14/anexoDados14/blocoAA14", "BlocoAA14Tipo", "valorPNCProvisoesRiscostTrabalhistaLongoPrazoAnterior",
     "notaPCObrigacoestTrabalhistaPrevidenciariasAssistenciaisPagarCurtoPrazo", "notaPL"},
    // Annex 14 frame, blocks B and C, sources of funds.
    {"anexo14", "Anexo14Tipo", "anexoJustificativa14", "anexoDados14", nullptr},
    {"anexo14/anexoDados14", "AnexoDados14Tipo", "fontesRecursosA14", "blocoAA14", nullptr},
    {"anexo14/anexoDados14/blocoBA14", "BlocoBA14Tipo", "notaSaldoPatrimonial", "valorAtivoFinanceiroAtual",
     "notaSaldoPatrimonial"},
    {"anexo14/anexoDados14/blocoCA14", "BlocoCA14Tipo", "valorCCAPPOutrosAtosPotenciaisPassivosAnterior", "notaCCAPA",
     "notaCCAPP"},
    {"anexo14/anexoDados14/fontesRecursosA14/Add", "FonteRecursosA14Tipo", "valorexercicioanterior", "codigoFonte",
     nullptr},
    // Equity variations, block A.
    {"anexo15/anexoDados15/blocoAA15", "BlocoAA15Tipo", "valorVPATaxasAnterior", "notaVPATaxas", "notaVPAImpostos"},
    {"anexo15/anexoDados15/blocoAA15", "BlocoAA15Tipo", "notaResultadoPatrimonial",
     "valorVPDDepreciacaoAmortizacaoExaustaoAtual", "notaVPDDepreciacaoAmortizacaoexaustao"},
    {"anexo15/anexoDados15/blocoAA15", "BlocoAA15Tipo", "valorVPDPensoesAtual", "notaVPDPessoal", "notaVPDPessoal"},
    // Annex 15 frame, blocks B and C.
    {"anexo15/anexoDados15", "AnexoDados15Tipo", "blocoCA15", "blocoAA15", nullptr},
    {"anexo15/anexoDados15/blocoBA15", "BlocoBA15Tipo", "valorVPQDesincorporacaoAtivoAnterior",
     "notaVPQIncorporacaoAtivo", "notaVPQDesincorporacaoAtivo"},
    {"anexo15/anexoDados15/blocoCA15", "BlocoCA15Tipo", "notaEA15", "notaAA15", nullptr},
    // Annex 16.
    {"anexo16/anexoDados16", "AnexoDados16Tipo", "outrasObrigacoesA16", "obrigacaoINSSA16", nullptr},
    {"anexo16/anexoDados16/obrigacaoSaneamentoA16", "AnexoDados16Dados2Tipo", "valorMovimentoPagamento", "lc", nullptr},
    {"anexo16/anexoDados16/rpvsA16", "AnexoDados16Dados3Tipo", "valorMovimentoCancelamento",
     "valorAutorizacaoEmissao", nullptr},
    {"anexo16/anexoDados16/operacoesCreditosA16/Add", "AnexoDados16DadosTipo", "data", "descricao", nullptr},
    // Annex 17.
    {"anexo17/anexoDados17/restosPagarA17", "RestosPagarA17Tipo", "restosPagarNaoProcessadosA17",
     "restosPagarProcessadosA17", nullptr},
    {"anexo17/anexoDados17/restosPagarA17/restosPagarProcessadosA17/Add", "AnexoDadosA17Dados2Tipo",
     "movimentoExercicioCancelamento", "exercicio", nullptr},
    {"anexo17/anexoDados17/servicoDividaPagarA17/jurosEncargosA17", "AnexoDadosA17DadosTipo",
     "movimentoExercicioPagamento", "saldoExercicioAnterior", nullptr},
    {"anexo17/anexoDados17/depositosA17/Add", "AnexoDadosA17Dados3Tipo", "saldoExercicioAnterior", "descricao",
     nullptr},
    // Cash flows, blocks A and B.
    {"anexo18/anexoDados18/blocoAA18", "BlocoAA18Tipo", "valorReceitaServicosAnterior", "notaReceitaTributaria",
     "notaTotalReceitas"},
    {"anexo18/anexoDados18/blocoBA18", "BlocoBA18Tipo", "notaTransferenciasConcedidasOutras",
     "valorTransferenciasRecebidasOutrasAtual", "notaTransferenciasConcedidasOutras"},
    // Cash flows, block C.
    {"anexo18/anexoDados18/blocoCA18", "BlocoCA18Tipo", "valorDesembolsosPessoalDemaisEncargosEspeciaisAtual",
     "notaDesembolsosPessoalDemaisLegislativa", "notaTotalDesembolsoFuncao"},
    // Annex 18 frame, blocks D and E.
    {"anexo18/anexoDados18", "AnexoDados18Tipo", "blocoEA18", "blocoDA18", nullptr},
    {"anexo18/anexoDados18/blocoDA18", "BlocoDA18Tipo", "valorOutrosEncargosDividaAtual", "notaOutrosEncargosDivida",
     "notaTotalJurosEncargos"},
    {"anexo18/anexoDados18/blocoEA18", "BlocoEA18Tipo", "valorCaixaEquivalentesCaixaInicialAnterior",
     "notaTranferenciasCorrentesRecebidas", "notaGeracaoLiquidaCaixa"},
    // Annex 19.
    {"anexo19/anexoDados19", "AnexoDados19Tipo", "acoesTesourariaA19", "capitalSocialA19", nullptr},
    {"anexo19/anexoDados19/reservaCapitalA19", "AnexoDados19DadosTipo", "dividendosDistribuirAtual",
     "saldoInicialExercicioAnterior", nullptr},
    // Tables 01 to 03.
    {"quadro01/quadroDados01/orgaosQ01/Add/unidadesQ01/Add", "UnidadeQ01Tipo", "restoPagarNaoProcessadoQ01",
     "codigoUnidade", nullptr},
    {"quadro02/quadroDados02", "QuadroDados02Tipo", "canceladosQ02", "pagosQ02", nullptr},
    {"quadro03/quadroDados03/vodadoQ03/Add", "ContaQ03Tipo", "valorAjustes", "fonte", nullptr},
    // Tables 04 and 05.
    {"quadro04/quadroDados04", "QuadroDados04Tipo", "origensOutrasObrigacoesQ04", "origensRestosPagarQ04", nullptr},
    {"quadro04/quadroDados04/origensRestosPagarQ04/exerciciosQ04/Add", "ExercicioQ04Tipo", "unidadesQ04", "exercicio",
     nullptr},
    {"quadro05/quadroDados05/decretosCASuplementaresQ05/Add", "SuplementarQ05Tipo", "notaExcecoesLOA",
     "numeroDecreto", "notaExcecoesLOA"},
    {"quadro05/quadroDados05/decretosCAEspeciaisExtraQ05/Add", "EspeciaisExtraordinariosQ05Tipo", "tipoCredito",
     "leiAutorizativa", nullptr},
    // Tables 06 and 07.
    {"quadro06/quadroDados06/quadroDQ06", "QuadroDQ06Tipo", "despesaDeducoesSalarioEducacao", "despesasOutros",
     nullptr},
    {"quadro07/quadroDados07/quadroAQ07", "QuadroAQ07Tipo", "receitaCotaParteIPVA", "receitaIPTU", nullptr},
    // Tables 08 and 09.
    {"quadro08/quadroDados08/blocoAQ08", "BlocoAQ08Tipo", "dezembroRetida", "janeiroRetida", nullptr},
    {"quadro08/quadroDados08/blocoDQ08/informacoesGeraisDQ08", "InformacoesGeraisParcelamentoTipo", "dataVencimento",
     "numeroParcelas", nullptr},
    {"quadro09/quadroDados09/blocoBQ09/salario13Devida", "MensalContribuicaoDevidaTipo", "dataRepasse", "valorDevido",
     nullptr},
    // Tables 10 to 12.
    {"quadro10/quadroDados10/outrasObrigacoesQ10/Add", "AnexoDados16DadosTipo", "valorMovimentoEmissao", "descricao",
     nullptr},
    {"quadro11/quadroDados11/notasExplicativasQ11/Add", "NotaExplicativaQ11Tipo", "nota", "numeroNotaExplicativa",
     "numeroNotaExplicativa"},
    {"quadro12/quadroDados12/programasQ12/Add", "ProgramaQ12Tipo", "acoesQ12", "codigoPrograma", nullptr},
    {"quadro12/quadroDados12/programasQ12/Add/indicadoresProgramaQ12", "IndicadoresProgramaQ12Tipo",
     "justificativaAusenciaIndicador", "indicadoresQ12", nullptr},
};

INSTANTIATE_TEST_SUITE_P(AnnexesAndTables, BindingCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BindingCase>& info) {
                             return std::to_string(info.index) + "_" + info.param.type;
                         });

// The note number of a statement line, written and read back, on the lines of
// the cases that name one.
TEST(BindingLines, NoteNumberRoundTrip)
{
    int lines = 0;
    for (const BindingCase& c : kCases) {
        if (!c.line)
            continue;
        SCOPED_TRACE(c.line);
        ++lines;
        qolt::xml::TXMLDocument doc;
        doc.SetOptions(qolt::xml::doNodeAutoCreate);
        const probe::Root root = doc.GetDocBinding<probe::Root>(QStringLiteral("remessa"));
        QByteArray type;
        const QDomElement element = probe::reach(root, c.path, type);
        for (const quint32 value : {0u, 7u, 4294967295u}) {
            EXPECT_EQ(probe::note(type, element, root.DocumentRef(), c.line, value), value);
            const QDomElement line = element.firstChildElement(QLatin1String(c.line));
            EXPECT_EQ(line.attribute(QStringLiteral("numeroNota")), QString::number(value));
            EXPECT_EQ(line.childNodes().count(), 0);
        }
        EXPECT_EQ(element.childNodes().count(), 1);
    }
    EXPECT_EQ(lines, 15);
}

// Lists of every part: items carry the list's item tag and the item type, Add
// appends, Insert at 0 puts the new item first.
TEST(BindingLists, AddAppendsInsertPutsFirst)
{
    const struct
    {
        const char* path; // the list element from remessa
        const char* itemTag;
    } lists[] = {
        {"anexo14/anexoDados14/fontesRecursosA14", "fonteRecursosA14"},
        {"anexo16/anexoDados16/outrasObrigacoesLegaisTributariasA16", "outraObrigacaoLegalTributariaA16"},
        {"anexo17/anexoDados17/debitosTesourariaA17", "debitoTesourariaA17"},
        {"quadro02/quadroDados02/pagosQ02/unidadesQ02", "unidadeQ02"},
        {"quadro04/quadroDados04/aplicacoesOutrosValoresQ04", "aplicacaoOutroValorQ04"},
        {"quadro05/quadroDados05/decretosCAEspeciaisExtraQ05", "especiaisExtraordinariosQ05"},
        {"quadro06/quadroDados06/quadroDQ06/despesasOutros", "despesaOutros"},
        {"quadro08/quadroDados08/blocoEQ08/repassesEQ08", "repasseEQ08"},
        {"quadro09/quadroDados09/blocoCQ09/pagamentosCQ09", "pagamentoCQ09"},
        {"quadro10/quadroDados10/operacoesCreditosQ10", "operacaoCreditoQ10"},
        {"quadro12/quadroDados12/programasQ12/Add/acoesQ12", "acaoQ12"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.path);
        qolt::xml::TXMLDocument doc;
        doc.SetOptions(qolt::xml::doNodeAutoCreate);
        const probe::Root root = doc.GetDocBinding<probe::Root>(QStringLiteral("remessa"));
        QByteArray type;
        const QDomElement list = probe::reach(root, l.path, type);
        const QDomElement first = probe::touch(type, list, root.DocumentRef(), "Add");
        const QDomElement second = probe::touch(type, list, root.DocumentRef(), "Add");
        const QDomElement inserted = probe::touch(type, list, root.DocumentRef(), "Insert0");
        EXPECT_EQ(probe::childTags(list), (QStringList{l.itemTag, l.itemTag, l.itemTag}));
        EXPECT_EQ(list.firstChildElement(), inserted);
        EXPECT_EQ(probe::touch(type, list, root.DocumentRef(), "Item0"), inserted);
        EXPECT_EQ(inserted.nextSiblingElement(), first);
        EXPECT_EQ(first.nextSiblingElement(), second);
    }
}

// The same tag under different parents is bound by each parent's own type.
TEST(BindingLists, TheParentDecidesTheBindingOfATag)
{
    golden::Document d;
    const auto a18 = d.remessa.anexo18().anexoDados18().blocoAA18();
    a18.notaReceitaTributaria().Set_numeroNota(4);
    a18.Set_valorReceitaTributariaAtual(QStringLiteral("10,00"));
    const auto a12 = d.remessa.anexo12().anexoDados12().blocoAReceitasA12();
    a12.notaReceitaTributaria().Set_numeroNota(5);
    EXPECT_EQ(a18.notaReceitaTributaria().numeroNota(), 4u);
    EXPECT_EQ(a12.notaReceitaTributaria().numeroNota(), 5u);
    EXPECT_EQ(std::string(XSD_VodadoAnuais::TXMLBlocoAA18Tipo_notaReceitaTributaria::TypeName),
              "BlocoAA18Tipo_notaReceitaTributaria");

    // One item type under two lists: quadro10 items offer annex 16's leaves.
    const auto item = d.remessa.quadro10().quadroDados10().operacoesCreditosQ10().Add();
    item.Set_descricao(QStringLiteral("Contrato 12/2015"));
    item.Set_valorMovimentoCancelamento(QStringLiteral("0,00"));
    EXPECT_EQ(probe::childTags(item.DOMElement()), (QStringList{"descricao", "valorMovimentoCancelamento"}));

    // Unsigned leaves: the exercise of an unpaid commitment, the instalment's due date.
    const auto resto = d.remessa.anexo17().anexoDados17().restosPagarA17().restosPagarProcessadosA17().Add();
    resto.Set_exercicio(2015);
    EXPECT_EQ(resto.exercicio(), 2015u);
    const auto info = d.remessa.quadro08().quadroDados08().blocoDQ08().informacoesGeraisDQ08();
    info.Set_dataVencimento(4294967295u);
    EXPECT_EQ(info.DOMElement().firstChildElement(QStringLiteral("dataVencimento")).text(), "4294967295");
    EXPECT_EQ(info.dataVencimento(), 4294967295u);
    EXPECT_THROW((void)info.numeroParcelas(), qolt::xml::EXMLConvertError);
}

} // namespace

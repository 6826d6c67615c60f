// Behaviour of the binding layer: child creation and order, leaves, lists and
// the failures, through the annual-accounts envelope and a small test set.
#include "xml_binding/BindingTestSet.h"
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace qolt::xml;
namespace VA = XSD_VodadoAnuais;

// A name recurring in two document sets denotes two types.
static_assert(!std::is_same_v<VA::TXMLRemessa, XSD_Teste::TXMLRemessa>);

namespace {

QStringList childTagNames(const TXMLNode& node)
{
    QStringList tags;
    for (QDomElement e = node.DOMElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    return tags;
}

class BindingTest : public ::testing::Test
{
protected:
    BindingTest()
    {
        doc.SetOptions(doNodeAutoCreate | doNodeAutoIndent);
        doc.SetEncoding(QStringLiteral("ISO-8859-1"));
        remessa = doc.GetDocBinding<VA::TXMLRemessa>(QStringLiteral("remessa"));
    }

    TXMLDocument doc;
    VA::IXMLRemessa remessa;
};

} // namespace

TEST_F(BindingTest, ChildrenStandInTheOrderFirstTouched)
{
    remessa.Set_ano(2016);
    remessa.Set_codigoOrgao(7);
    remessa.anexo02();
    remessa.Set_cpfGestor(QStringLiteral("123"));
    remessa.Set_ano(2017);
    EXPECT_EQ(childTagNames(remessa), (QStringList{"ano", "codigoOrgao", "anexo02", "cpfGestor"}));
    EXPECT_EQ(remessa.ano(), 2017u);
}

TEST_F(BindingTest, RepeatedReadsReachTheSameElement)
{
    const VA::IXMLAnexo01Tipo first = remessa.anexo01();
    first.Set_anexoJustificativa01(QStringLiteral("j"));
    const VA::IXMLAnexo01Tipo second = remessa.anexo01();
    EXPECT_TRUE(first == second);
    EXPECT_EQ(remessa.DOMElement().elementsByTagName("anexo01").count(), 1);
    EXPECT_EQ(second.anexoJustificativa01(), QStringLiteral("j"));
    // Binding the document again reaches the existing root.
    const auto again = doc.GetDocBinding<VA::TXMLRemessa>(QStringLiteral("remessa"));
    EXPECT_TRUE(again == remessa);
    EXPECT_THROW(doc.GetDocBinding<VA::TXMLRemessa>(QStringLiteral("outra")), EXMLDocError);
}

TEST_F(BindingTest, TextLeaves)
{
    // Read before any write: the element is created, empty, and written out.
    EXPECT_EQ(remessa.cpfGestor(), QString());
    // Written twice: one element with the second value.
    remessa.Set_sistemaGerador(QStringLiteral("um"));
    remessa.Set_sistemaGerador(QStringLiteral("dois"));
    // An empty text leaves the element present and empty.
    remessa.Set_dataCriacao(QStringLiteral("x"));
    remessa.Set_dataCriacao(QString());
    // A decimal comma and markup characters are kept as given.
    const auto dados = remessa.anexo01().anexoDados01();
    dados.Set_receitaTributaria(QStringLiteral("1234,56 <&"));
    EXPECT_EQ(dados.receitaTributaria(), QStringLiteral("1234,56 <&"));
    EXPECT_EQ(doc.XMLText(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<remessa>\n"
              "  <cpfGestor/>\n"
              "  <sistemaGerador>dois</sistemaGerador>\n"
              "  <dataCriacao/>\n"
              "  <anexo01>\n"
              "    <anexoDados01>\n"
              "      <receitaTributaria>1234,56 &lt;&amp;</receitaTributaria>\n"
              "    </anexoDados01>\n"
              "  </anexo01>\n"
              "</remessa>\n");
}

TEST_F(BindingTest, UnsignedLeaves)
{
    struct Case
    {
        quint32 value;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{4294967295u, "4294967295"}, Case{2016, "2016"}}) {
        remessa.Set_codigoOrgao(c.value);
        EXPECT_EQ(remessa.DOMElement().firstChildElement("codigoOrgao").text(), QString(c.text));
        EXPECT_EQ(remessa.codigoOrgao(), c.value);
    }
}

TEST_F(BindingTest, NumbersThatDoNotConvertRaise)
{
    // Never written: the leaf is created empty and its conversion fails.
    EXPECT_THROW(remessa.tipoRemessa(), EXMLConvertError);
    EXPECT_TRUE(remessa.HasChildNode("tipoRemessa"));
    const TXMLNode leaf(remessa.DOMElement().firstChildElement("tipoRemessa"), {});
    for (const char* text : {"", " ", "abc", "12x", "1,5"}) {
        leaf.SetText(text);
        EXPECT_THROW(remessa.tipoRemessa(), EXMLConvertError) << text;
    }
    // A whole number beyond 32 bits gives its low 32 bits.
    leaf.SetText("4294967299");
    EXPECT_EQ(remessa.tipoRemessa(), 3u);
}

TEST_F(BindingTest, ListsOfItems)
{
    const VA::IXMLDespesasA02Tipo lista = remessa.anexo02().anexoDados02().despesasA02();
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_THROW(lista.Items(0), EXMLListIndexError);

    const VA::IXMLDespesaA02Tipo a = lista.Add();
    a.Set_valorDespesa(QStringLiteral("10,00")); // value first: it stands first in the item
    a.Set_codigoDespesa(QStringLiteral("A"));
    lista.Add().Set_codigoDespesa(QStringLiteral("B"));
    lista.Insert(0).Set_codigoDespesa(QStringLiteral("antes"));
    lista.Insert(99).Set_codigoDespesa(QStringLiteral("fim"));

    ASSERT_EQ(lista.Count(), 4);
    QStringList codes;
    for (int i = 0; i < lista.Count(); ++i)
        codes << lista.Items(i).codigoDespesa();
    EXPECT_EQ(codes, (QStringList{"antes", "A", "B", "fim"}));
    EXPECT_EQ(childTagNames(lista.Items(1)), (QStringList{"valorDespesa", "codigoDespesa"}));
    EXPECT_TRUE(lista[1] == a);

    for (int bad : {-1, 4})
        EXPECT_THROW(lista.Items(bad), EXMLListIndexError) << bad;
    EXPECT_THROW(lista.Insert(-1), EXMLListIndexError);

    EXPECT_EQ(lista.Remove(a), 1);
    EXPECT_EQ(lista.Remove(a), -1);
    lista.Delete(0);
    EXPECT_EQ(lista.Items(0).codigoDespesa(), QStringLiteral("B"));
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
    // The list element itself stays, empty.
    EXPECT_TRUE(remessa.anexo02().anexoDados02().HasChildNode("despesasA02"));
}

TEST_F(BindingTest, WithoutAutoCreateAMissingChildIsNotFound)
{
    remessa.Set_ano(2016);
    doc.SetOptions(doNodeAutoIndent);
    EXPECT_EQ(remessa.ano(), 2016u);
    try {
        remessa.anexo01();
        FAIL() << "no error";
    } catch (const EXMLNodeNotFound& e) {
        EXPECT_EQ(e.tag(), QStringLiteral("anexo01"));
    }
    EXPECT_THROW(remessa.Set_cpfGestor(QStringLiteral("1")), EXMLNodeNotFound);
    EXPECT_EQ(childTagNames(remessa), QStringList{"ano"});
}

TEST_F(BindingTest, DocumentTextWithoutIndentation)
{
    doc.SetOptions(doNodeAutoCreate);
    remessa.Set_ano(2016);
    remessa.anexo02().anexoDados02().despesasA02();
    EXPECT_EQ(doc.XML(), (QStringList{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                      "<remessa><ano>2016</ano><anexo02><anexoDados02><despesasA02/>"
                                      "</anexoDados02></anexo02></remessa>"}));
}

// Kinds the annual-accounts document does not use, through the test set.
TEST(BindingKinds, SignedLeavesNotesAndHostedLists)
{
    TXMLDocument doc;
    const auto r = doc.GetDocBinding<XSD_Teste::TXMLRemessa>(QStringLiteral("remessa"));

    for (qint64 v : {qint64(0), qint64(-1), qint64(9223372036854775807LL), qint64(-9223372036854775807LL - 1)}) {
        r.Set_valor(v);
        EXPECT_EQ(r.valor(), v);
        EXPECT_EQ(r.DOMElement().firstChildElement("valor").text(), QString::number(v));
    }

    // A note read before it is written: the attribute is created empty and fails to convert.
    EXPECT_THROW(r.notaLinha().numeroNota(), EXMLConvertError);
    EXPECT_TRUE(r.notaLinha().HasAttribute("numeroNota"));
    r.notaLinha().Set_numeroNota(4294967295u);
    EXPECT_EQ(r.notaLinha().numeroNota(), 4294967295u);
    EXPECT_EQ(r.notaLinha().Attribute("numeroNota"), QStringLiteral("4294967295"));
    EXPECT_EQ(r.notaLinha().ChildElementCount(), 0);

    // Items repeating directly under their parent, among its other children.
    r.risco().Add().Set_descricao(QStringLiteral("r1"));
    r.itens().Add().Set_codigo(QStringLiteral("i1"));
    r.risco().Add().Set_descricao(QStringLiteral("r2"));
    EXPECT_EQ(r.risco().Count(), 2);
    EXPECT_EQ(r.risco().Items(1).descricao(), QStringLiteral("r2"));
    EXPECT_EQ(childTagNames(r), (QStringList{"valor", "notaLinha", "risco", "itens", "risco"}));
}

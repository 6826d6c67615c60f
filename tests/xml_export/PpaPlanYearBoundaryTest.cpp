// The PPA document at the edges of the plan: each of the plan's four years
// (2014 to 2017 in the demo law) takes the estimated values and goals of its
// own column, and the years just before and after the plan take none. Also
// the codes just outside the court's function and subfunction lists.
#include "XmlExportTestSupport.h"

#include "xml_export/UXML_PPA.h"

#include <QDomDocument>

using namespace qolt::xmlexport;

namespace {

class PpaPlanYears : public xmltest::GeneratorTest {
protected:
    QString outPath(const char* name) const { return out.filePath(QLatin1String(name)); }

    // Texts of every element with the tag in the written document, in document order.
    QStringList texts(const QString& tag) const
    {
        QDomDocument dom;
        EXPECT_TRUE(bool(dom.setContent(xmltest::readBytes(outPath("PPA.XML")))));
        QStringList out;
        const QDomNodeList nodes = dom.elementsByTagName(tag);
        for (int i = 0; i < nodes.size(); ++i)
            out << nodes.at(i).toElement().text();
        return out;
    }

    // Runs the generator with the exercise `year` in CADCLI and the window.
    void generateFor(int year)
    {
        xmltest::Undo undo(db);
        db.run(QStringLiteral("UPDATE CADCLI SET MEXER = ?"), {QString::number(year)});
        undo.add(QStringLiteral("UPDATE CADCLI SET MEXER = '2016'"));
        ctx.ANO = year;
        GerarXMLPPA(ctx);
    }
};

} // namespace

TEST_F(PpaPlanYears, EachYearOfThePlanTakesItsOwnColumn)
{
    const QStringList none{"0.00", "0.00", "0.00", "0.00"};
    const QStringList noGoals{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    // Indicators in document order: enrolled pupils, IDEB, family health coverage, paved roads;
    // goals: action 2001 of both entities (twice, one programme per entity), 2002, 2003, 1001.
    const struct {
        int year;
        QStringList estimated;
        QStringList goals;
    } cases[] = {
        {2013, none, noGoals},                                                 // the year before the plan
        {2014, {"2300.00", "5.10", "60.00", "2.50"},                           // ANO1 / META1
         {"40.00", "5.00", "40.00", "5.00", "2300.00", "18000.00", "2.50"}},
        {2015, {"2350.00", "5.40", "70.00", "5.00"},                           // ANO2 / META2
         {"45.00", "5.00", "45.00", "5.00", "2350.00", "21000.00", "2.50"}},
        {2016, {"2400.00", "5.75", "80.50", "7.25"},                           // ANO3 / META3
         {"50.00", "6.00", "50.00", "6.00", "2400.00", "24500.50", "2.25"}},
        {2017, {"2450.00", "6.00", "90.00", "10.00"},                          // ANO4 / META4: the plan's last year
         {"55.00", "6.00", "55.00", "6.00", "2450.00", "27000.00", "2.75"}},
        {2018, none, noGoals},                                                 // the year after the plan
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        generateFor(c.year);
        ASSERT_EQ(xmltest::validatePpa(outPath("PPA.XML")), QString());
        EXPECT_EQ(texts(QStringLiteral("ano")), QStringList{QString::number(c.year)});
        EXPECT_EQ(texts(QStringLiteral("valorEstimadoIndicador")), c.estimated);
        EXPECT_EQ(texts(QStringLiteral("valorMeta")), c.goals);
        EXPECT_EQ(texts(QStringLiteral("dataMedida")).value(0), QStringLiteral("%1-01-01").arg(c.year));
        // The plan's dates do not move with the exercise.
        EXPECT_EQ(texts(QStringLiteral("dataInicio")).value(1), QStringLiteral("2014-01-01"));
        EXPECT_EQ(texts(QStringLiteral("dataTermino")).last(), QStringLiteral("2017-12-31"));
    }
}

// The codes just before the first and after the last of each list are not the court's.
TEST_F(PpaPlanYears, CodesJustOutsideTheCourtsLists)
{
    const QString kHead =
        QStringLiteral("Registro: PROGRAMA 0004 AÇÃO 1001  Descrição do Erro: Registro não Encontrado  (Campo:");
    const struct {
        const char* funcao;
        const char* subfuncao;
        QStringList campos;  // logged, subfunction first
    } cases[] = {
        {"00", "030", {" SUBFUNCAO 030 NÃO EXISTE NA TABELA DO VUK.", " FUNCAO 00 NÃO EXISTE NA TABELA DO VUK."}},
        {"01", "031", {}},
        {"28", "847", {}},
        {"29", "848", {" SUBFUNCAO 848 NÃO EXISTE NA TABELA DO VUK.", " FUNCAO 29 NÃO EXISTE NA TABELA DO VUK."}},
    };
    xmltest::Undo undo(db);
    undo.add(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = '26', SUBFUNCAO = '782' WHERE PROJATIV = '1001'"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.funcao) + "/" + c.subfuncao);
        db.run(QStringLiteral("UPDATE PPA_ACOES SET FUNCAO = ?, SUBFUNCAO = ? WHERE PROJATIV = '1001'"),
               {QString::fromLatin1(c.funcao), QString::fromLatin1(c.subfuncao)});
        ctx.ERROS = 0;
        GerarXMLPPA(ctx);
        QStringList expected;
        for (const QString& campo : c.campos)
            expected << kHead + campo + QStringLiteral(")  ");
        EXPECT_EQ(xmltest::latin1Lines(outPath("log_erro_PPA.dat")), expected);
        EXPECT_EQ(ctx.ERROS, c.campos.isEmpty() ? 0 : 1);
    }
}

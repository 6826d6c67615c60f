// The LDO document written from the demo exercise's database, and each section
// from its table changed to show one rule: the schema order of every section,
// the checks of the risks and their log, the plan-law filter, the rounding.
#include "XmlExportTestSupport.h"

#include "fixtures/FixtureSql.h"
#include "xml_export/UXML_LDO.h"

#include <QDomDocument>

using namespace qolt::xmlexport;

namespace {

// Fixture that runs the LDO generator on the base's context and reads back what it wrote. `dom`
// always holds the document of the last successful parse, so every query helper below reflects the
// most recent generate() call.
class LdoGenerator : public xmltest::GeneratorTest {
protected:
    // Every test reads the document from LDO.XML in the output folder.
    // EmptyTablesGiveEveryLeafZero points its own context at the same folder, so this path still
    // applies there.
    QString path() const { return out.filePath(QStringLiteral("LDO.XML")); }
    // Raw file bytes with no decoding, so the encoding checks see the ISO-8859-1 single bytes and
    // the CR LF pairs exactly as written.
    QByteArray bytes() const { return xmltest::readBytes(path()); }
    // The error log is decoded as Latin-1. Tests compare whole lines, including the double blanks
    // that separate and end each part.
    QStringList log() const { return xmltest::latin1Lines(out.filePath(QStringLiteral("log_erro_LDO.dat"))); }

    // Generates and checks the document against the hand-written schema; false
    // (with the failure reported) when there is no valid document to read.
    [[nodiscard]] bool generate()
    {
        GerarXMLLDO(ctx);
        // An empty string means the file passed the schema. Otherwise the message names an
        // element, which SchemaCatchesAWrongOrder relies on.
        const QString invalid = xmltest::validateLdo(path());
        EXPECT_EQ(invalid, QString());
        // setContent replaces any earlier document in dom. The explicit bool() accepts both a
        // plain bool and a result object convertible to bool.
        const bool parsed = bool(dom.setContent(bytes()));
        EXPECT_TRUE(parsed);
        // Both checks are made and reported before returning. Callers wrap this in ASSERT_TRUE, so
        // a test stops before querying a stale or empty dom.
        return invalid.isEmpty() && parsed;
    }

    // Texts of every element with the tag, in document order.
    QStringList texts(const QString& tag) const
    {
        QStringList list;
        // elementsByTagName searches the whole tree at any depth, so a tag used in two places is
        // merged. For example, "valor" gathers the amounts of both lists of section 02,
        // liabilities first.
        const QDomNodeList nodes = dom.elementsByTagName(tag);
        for (int i = 0; i < nodes.size(); ++i)
            list << nodes.at(i).toElement().text();
        return list;
    }
    QString text(const QString& tag) const
    {
        const QStringList list = texts(tag);
        // Exactly one match gives its text. Otherwise a placeholder such as "<0 elements>" or "<2
        // elements>" is returned, so an EXPECT_EQ against one value fails showing the count.
        return list.size() == 1 ? list.first() : QStringLiteral("<%1 elements>").arg(list.size());
    }
    bool has(const QString& tag) const { return !dom.elementsByTagName(tag).isEmpty(); }

    // "tag=value" of every leaf of a section, in document order.
    QStringList leaves(const QString& section) const
    {
        QStringList list;
        // Only the first section of that name directly under the root is read. An absent section
        // gives a null element, and the loop below then yields an empty list.
        const QDomElement e = dom.documentElement().firstChildElement(section);
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            list << c.tagName() + QLatin1Char('=') + c.text();
        return list;
    }
    QStringList nonZero(const QString& section) const
    {
        QStringList list;
        for (const QString& leaf : leaves(section))
            if (!leaf.endsWith(QLatin1String("=0")))
                list << leaf;
        return list;
    }

    QDomDocument dom;
};

} // namespace

TEST_F(LdoGenerator, DemoExerciseDocument)
{
    // ASSERT stops the test here, so none of the queries below runs on an unparsed dom.
    ASSERT_TRUE(generate());
    // With no errors, the log file is not created at all, not merely left empty.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("log_erro_LDO.dat"))));
    EXPECT_EQ(ctx.ERROS, 0);

    // Bytes: the declaration, CR LF everywhere, the c-cedilla of three tags as one byte 0xE7.
    const QByteArray b = bytes();
    // The declaration is followed at once by CR LF, and child elements are indented by two spaces.
    EXPECT_TRUE(b.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n  <codigoOrgao>1<"));
    // Equal counts mean every LF is preceded by a CR, so no lone LF exists anywhere in the file.
    EXPECT_EQ(b.count('\n'), b.count("\r\n"));
    EXPECT_EQ(b.count("<valorReservaOr\xE7" "amentariaRPPS_Ano_4>0</valorReservaOr\xE7" "amentariaRPPS_Ano_4>"), 1);
    // Three tags, each with an opening and a closing tag, give the fragment 3 × 2 = 6 times.
    EXPECT_EQ(b.count("Or\xE7" "amentariaRPPS_Ano_"), 6);
    EXPECT_FALSE(b.contains("\xC3\xA7")); // never the two bytes of UTF-8
    // Accented capitals in an action name are likewise written as single Latin-1 bytes.
    EXPECT_TRUE(b.contains("<nomeAcao>ATEN\xC7\xC3O B\xC1SICA \xC0 SA\xDA" "DE</nomeAcao>"));

    EXPECT_EQ(text(QStringLiteral("tipoRemessa")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("cpfGestor")), QStringLiteral("12345678909"));

    // 01: the programmes marked for the LDO; values of the plan's third year (2016).
    EXPECT_EQ(texts(QStringLiteral("codigoPrograma")), (QStringList{"0001", "0002", "0003", "0004"}));
    // The list holds one empty string: exactly one indicator justification element is written, and
    // it is empty.
    EXPECT_EQ(texts(QStringLiteral("justificativaAusenciaIndicador")), QStringList{""}); // 0001 has none
    EXPECT_EQ(texts(QStringLiteral("valorEstimadoIndicador")), (QStringList{"2400.00", "5.75", "80.50", "7.25"}));
    // texts crosses programme boundaries, so the same action code listed under two programmes
    // appears twice.
    EXPECT_EQ(texts(QStringLiteral("codigoAcao")), (QStringList{"2001", "2001", "2002", "2003", "1001"}));
    EXPECT_EQ(texts(QStringLiteral("valorMeta")), (QStringList{"50.00", "6.00", "2400.00", "24500.50", "2.25"}));
    // The view's maximum and position both end at the number of programme rows read: four here. In
    // ProgrammesOfThePlanLaw they end at six, because 0077, though logged and left out, is still
    // counted.
    EXPECT_EQ(view.fileMax, 4);
    EXPECT_EQ(view.filePos, 4);
    EXPECT_EQ(view.label, QStringLiteral("LDO.XML"));

    // 02: one list element of each kind, liabilities first.
    EXPECT_EQ(texts(QStringLiteral("descricaoPassivoContingente")),
              (QStringList{"Demandas judiciais de servidores", QStringLiteral("Dívidas em processo de reconhecimento")}));
    // Two other-risk elements follow the two liabilities, matching the four amounts below.
    EXPECT_EQ(texts(QStringLiteral("descricaoOutroRiscoFiscalPassivo")).size(), 2);
    // Document order puts the two liability amounts before the two other-risk amounts.
    EXPECT_EQ(texts(QStringLiteral("valor")), (QStringList{"350000", "120000", "800000", "50000"}));

    // 03: inflation divided by 100 with a point, GDP whole (a half to the even neighbour).
    EXPECT_EQ(leaves(QStringLiteral("metasAnuais03")).mid(0, 9),
              (QStringList{"valorInflacaoProjetada_Ano=0.0650", "valorInflacaoProjetada_Ano_1=0.0525",
                           "valorInflacaoProjetada_Ano_2=0.0450", "valorProjecaoPIB_Ano=6266000000",
                           "valorProjecaoPIB_Ano_1=6480000000", "valorProjecaoPIB_Ano_2=6710000000",
                           "valorReceitaTotal_Ano=48500000", "valorReceitaTotal_Ano_1=51200000",
                           "valorReceitaTotal_Ano_2=54000000"}));
    // COD 5 (primary result) has no line; the nominal result comes from COD 6.
    EXPECT_EQ(text(QStringLiteral("valorResultadoNominal_Ano")), QStringLiteral("-350000"));
    // No element holds 900000, so that stored amount reaches no tag of the document.
    EXPECT_FALSE(b.contains(">900000<"));
    // 04: always present and zero.
    EXPECT_EQ(nonZero(QStringLiteral("metasExerciciosAnteriores04")), QStringList());
    // All 28 leaves are written even though each is zero; the schema requires them in order.
    EXPECT_EQ(leaves(QStringLiteral("metasExerciciosAnteriores04")).size(), 28);
    // 05: the fourth year column without an underscore.
    EXPECT_EQ(text(QStringLiteral("valorCorrenteReceitaTotalAno")), QStringLiteral("48500000"));
    // The constant-value columns put the year index before "_Ano", unlike the current-value
    // columns.
    EXPECT_EQ(text(QStringLiteral("valorConstanteReceitaTotal_2_Ano")), QStringLiteral("48700000"));
    EXPECT_EQ(text(QStringLiteral("valorCorrenteResultadoNominal_Ano_3")), QStringLiteral("-420000"));
    // 06 to 08: VANO1 to _Ano_2 ... VANO3 to _Ano_4, whatever order the section runs its years in.
    EXPECT_EQ(nonZero(QStringLiteral("evolucaoPL06")),
              (QStringList{"valorPatrimonio_Ano_2=21000000", "valorPatrimonio_Ano_3=22400000",
                           "valorPatrimonio_Ano_4=23900000", "valorResultado_Ano_2=1400000",
                           "valorResultado_Ano_3=1500000", "valorResultado_Ano_4=1650000",
                           "valorPatrimonioRP_Ano_2=8700000", "valorPatrimonioRP_Ano_3=9300000",
                           "valorPatrimonioRP_Ano_4=9950000"}));
    // Six of the section's leaves carry non-zero amounts from the demo tables.
    EXPECT_EQ(nonZero(QStringLiteral("alienacaoAtivo07")).size(), 6);
    const QStringList rpps = leaves(QStringLiteral("receitasDespesasPrevidenciarias08"));
    // ASSERT, because first() and last() below would be undefined on an empty list.
    ASSERT_EQ(rpps.size(), 108);
    EXPECT_EQ(rpps.first(), QStringLiteral("valorRCoContribuicoesPessoalCivilEI_Ano_4=2400000"));
    // The section ends with the pension assets leaf, which SectionRulesFromTheirTables shows stays
    // zero whatever the table holds.
    EXPECT_EQ(rpps.last(), QStringLiteral("valorBensDireitosRPPS_Ano_2=0"));
    EXPECT_TRUE(rpps.contains(QStringLiteral("valorCoberturaDeficitAtuarialPP_Ano_4=340000")));
    // The same code gives _Ano_4 from VANO3 and _Ano_2 from VANO1.
    EXPECT_TRUE(rpps.contains(QStringLiteral("valorCoberturaDeficitAtuarialPP_Ano_2=300000")));
    // 09: the years in order (stored 2017, 2016, 2018).
    EXPECT_EQ(texts(QStringLiteral("exercicio")), (QStringList{"2016", "2017", "2018"}));
    // The amounts follow the sorted years, not the stored order of the rows.
    EXPECT_EQ(texts(QStringLiteral("valorReceitasPrevidenciarias")), (QStringList{"2400000", "2550000", "2700000"}));
    // 10 and 11
    EXPECT_EQ(texts(QStringLiteral("tributo")), (QStringList{"IPTU", "ISS"}));
    EXPECT_EQ(texts(QStringLiteral("ValorAnoReferencia_2")), (QStringList{"93500", "44000"}));
    // Only four of the six leaves carry amounts in the demo tables.
    EXPECT_EQ(nonZero(QStringLiteral("margemExpansaoDespesas11")),
              (QStringList{"valorAumentoPermanenteReceita=1200000", "valorTransferenciasConstitucionais=240000",
                           "valorTransferenciasFUNDEB=180000", "valorNovasDOCC=500000"}));
}

// The hand-written schema rejects the demo document with two leaves swapped or one left out.
TEST_F(LdoGenerator, SchemaCatchesAWrongOrder)
{
    ASSERT_TRUE(generate());
    // Swaps two adjacent tag names through the placeholder "@": A becomes @, B becomes A, then @
    // becomes B. A direct second replace would also rename the tags just changed.
    QByteArray swapped = bytes();
    swapped.replace("valorAumentoPermanenteReceita", "@").replace("valorTransferenciasConstitucionais",
                                                                    "valorAumentoPermanenteReceita");
    swapped.replace("@", "valorTransferenciasConstitucionais");
    const QString bad = out.filePath(QStringLiteral("bad.xml"));
    xmltest::writeBytes(bad, swapped);
    // The validator's message names the element it found out of place.
    EXPECT_TRUE(xmltest::validateLdo(bad).contains(QStringLiteral("valorTransferenciasConstitucionais")));

    QByteArray missing = bytes();
    // With _Ano_3 removed, the validator meets _Ano_4 where _Ano_3 was required and names it.
    missing.replace("<valorReservas_Ano_3>0</valorReservas_Ano_3>", "");
    xmltest::writeBytes(bad, missing);
    EXPECT_TRUE(xmltest::validateLdo(bad).contains(QStringLiteral("valorReservas_Ano_4")));
}

// An exercise whose LDO tables are empty: the leaf sections are still there with
// every leaf 0 (the schema holds their order), inflation reads "0.00", the repeated
// sections are left out, and the missing programmes are logged.
TEST_F(LdoGenerator, EmptyTablesGiveEveryLeafZero)
{
    qolt::fixtures::FixtureDatabase bare;
    // The bare database holds only an exercise row and an entity row; every LDO table is empty.
    qolt::fixtures::execute(bare.connection(), QStringLiteral("INSERT INTO CADCLI (EMPRESA, MEXER) VALUES (1, '2016')"));
    qolt::fixtures::execute(bare.connection(),
                            QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP) VALUES (1, 'P', '7')"));
    qolt::fb::FbBackend backend(bare.connection());
    // A separate context over the bare database. Folder, year and date are copied from the
    // fixture, so path() and the header date still match.
    XmlGenContext empty(backend);
    empty.folder = ctx.folder;
    empty.ANO = 2016;
    empty.today = ctx.today;
    GerarXMLLDO(empty);
    // Checked directly rather than through generate(), which always runs the fixture's ctx.
    ASSERT_EQ(xmltest::validateLdo(path()), QString());
    ASSERT_TRUE(bool(dom.setContent(bytes())));

    QStringList sections;
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.hasChildNodes() && e.firstChild().isElement())
            sections << e.tagName();
    EXPECT_EQ(sections, (QStringList{"metasAnuais03", "metasExerciciosAnteriores04", "metasComparadas05",
                                     "evolucaoPL06", "alienacaoAtivo07", "receitasDespesasPrevidenciarias08",
                                     "margemExpansaoDespesas11"}));
    // The three inflation leaves survive nonZero only because "0.00" does not end in "=0".
    EXPECT_EQ(nonZero(QStringLiteral("metasAnuais03")),
              (QStringList{"valorInflacaoProjetada_Ano=0.00", "valorInflacaoProjetada_Ano_1=0.00",
                           "valorInflacaoProjetada_Ano_2=0.00"}));
    const struct {
        const char* section;
        int leaves;
    } counts[] = {{"metasAnuais03", 33},    {"metasExerciciosAnteriores04", 28},
                  {"metasComparadas05", 84}, {"evolucaoPL06", 18},
                  {"alienacaoAtivo07", 21},  {"receitasDespesasPrevidenciarias08", 108},
                  {"margemExpansaoDespesas11", 6}};
    for (const auto& c : counts) {
        EXPECT_EQ(leaves(QLatin1String(c.section)).size(), c.leaves) << c.section;
        // 03 and 04 are left out of the all-zero check. 03's inflation leaves read "0.00" and
        // would not be filtered by nonZero.
        if (QLatin1String(c.section) != QLatin1String("metasAnuais03") &&
            QLatin1String(c.section) != QLatin1String("metasExerciciosAnteriores04")) {
            EXPECT_EQ(nonZero(QLatin1String(c.section)), QStringList()) << c.section;
        }
    }
    // The shares of GDP of section 04 are texts "0".
    EXPECT_EQ(text(QStringLiteral("valorPrevistoPIBReceitaTotal")), QStringLiteral("0"));

    // One line with an empty record part and the field text saying there is no LDO data.
    EXPECT_EQ(log(), QStringList{QStringLiteral(
                         "Registro:  Descrição do Erro: Campo Vazio  (Campo: NÃO EXISTEM DADOS DE LDO PARA SEREM GERADOS.)  ")});
    // The error count is 1 for the single logged line.
    EXPECT_EQ(empty.ERROS, 1);
}

// Each table changed to show one rule of its section.
TEST_F(LdoGenerator, SectionRulesFromTheirTables)
{
    struct Case {
        const char* name;
        // Each pair holds a statement and the one that reverses it.
        QList<QPair<const char*, const char*>> change; // statement and its undo
        // An empty list means the case is checked by its own block inside the loop instead.
        QStringList expected;                          // "tag=value" of leaves somewhere in the document
    };
    // Worked numbers: IPCA 4.56 is divided by 100 to give 0.0456. GDP 1234567.50 rounds to the
    // even 1234568, 1234566.50 stays at the even 1234566, and 1234566.51 is above the half and
    // gives 1234567. A value of 777 is written to codes the generator skips; the loop checks it
    // never appears.
    const Case cases[] = {
        {"inflation of the next year missing",
         {{"UPDATE LDOINDCORR SET ANO = 1917 WHERE IDENT = 'IPCA' AND ANO = 2017",
           "UPDATE LDOINDCORR SET ANO = 2017 WHERE ANO = 1917"}},
         {"valorInflacaoProjetada_Ano=0.0650", "valorInflacaoProjetada_Ano_1=0.00",
          "valorInflacaoProjetada_Ano_2=0.0450"}},
        {"inflation divided exactly, null value like no row",
         {{"UPDATE LDOINDCORR SET VALOR = 4.56 WHERE IDENT = 'IPCA' AND ANO = 2016",
           "UPDATE LDOINDCORR SET VALOR = 6.50 WHERE IDENT = 'IPCA' AND ANO = 2016"},
          {"UPDATE LDOINDCORR SET VALOR = NULL WHERE IDENT = 'IPCA' AND ANO = 2018",
           "UPDATE LDOINDCORR SET VALOR = 4.50 WHERE IDENT = 'IPCA' AND ANO = 2018"}},
         {"valorInflacaoProjetada_Ano=0.0456", "valorInflacaoProjetada_Ano_2=0.00"}},
        {"GDP rounded to the even neighbour",
         {{"UPDATE LDOINDCORR SET VALOR = 1234567.50 WHERE IDENT = 'PIB' AND ANO = 2016",
           "UPDATE LDOINDCORR SET VALOR = 6266000000.00 WHERE IDENT = 'PIB' AND ANO = 2016"},
          {"UPDATE LDOINDCORR SET VALOR = 1234566.50 WHERE IDENT = 'PIB' AND ANO = 2017",
           "UPDATE LDOINDCORR SET VALOR = 6480000000.50 WHERE IDENT = 'PIB' AND ANO = 2017"},
          {"UPDATE LDOINDCORR SET VALOR = 1234566.51 WHERE IDENT = 'PIB' AND ANO = 2018",
           "UPDATE LDOINDCORR SET VALOR = 6710000000.00 WHERE IDENT = 'PIB' AND ANO = 2018"}},
         {"valorProjecaoPIB_Ano=1234568", "valorProjecaoPIB_Ano_1=1234566", "valorProjecaoPIB_Ano_2=1234567"}},
        {"ignored codes",
         {{"INSERT INTO LDO_COMPARADA (COD, VANO4) VALUES (13, 777)", "DELETE FROM LDO_COMPARADA WHERE COD = 13"},
          {"INSERT INTO LDO_PATRIMONIO (COD, VANO1) VALUES (4, 777)", "DELETE FROM LDO_PATRIMONIO WHERE COD = 4"},
          {"INSERT INTO LDO_RPPS (COD, VANO1) VALUES (53, 777)", "DELETE FROM LDO_RPPS WHERE COD = 53"},
          {"INSERT INTO LDO_ALIENACAO (COD, VANO1) VALUES (11, 777)", "DELETE FROM LDO_ALIENACAO WHERE COD = 11"},
          {"INSERT INTO LDO_MARGEM (COD, VANO1) VALUES (4, 777)", "DELETE FROM LDO_MARGEM WHERE COD = 4"},
          {"INSERT INTO LDO_META (COD, VCRRA) VALUES (11, 777)", "DELETE FROM LDO_META WHERE COD = 11"}},
         {"valorConstanteResultadoNominalAno=0", "valorReservas_Ano_2=0", "valorReducaoPermanenteDespesa=0"}},
        {"reserve and assets of the pension regime always zero",
         {{"INSERT INTO LDO_RPPS (COD, VANO1, VANO2, VANO3) VALUES (53, 1, 2, 3)", "DELETE FROM LDO_RPPS WHERE COD = 53"},
          {"INSERT INTO LDO_RPPS (COD, VANO1, VANO2, VANO3) VALUES (54, 1, 2, 3)", "DELETE FROM LDO_RPPS WHERE COD = 54"}},
         {QStringLiteral("valorReservaOrçamentariaRPPS_Ano_4=0"), "valorBensDireitosRPPS_Ano_2=0"}},
        {"the last row of a code wins",
         {{"INSERT INTO LDO_META (COD, VCRRA, VCRRB, VCRRC) VALUES (1, 11, 12, 13)", "DELETE FROM LDO_META WHERE VCRRA = 11"},
          {"INSERT INTO LDO_MARGEM (COD, VANO1) VALUES (1, 21)", "DELETE FROM LDO_MARGEM WHERE VANO1 = 21"}},
         {}},
        {"projection of other exercises and null amounts",
         {{"UPDATE LDO_PROJECAO SET ANO = 2015 WHERE EXER = 2018", "UPDATE LDO_PROJECAO SET ANO = 2016 WHERE EXER = 2018"},
          {"UPDATE LDO_PROJECAO SET REPRE = NULL WHERE EXER = 2016",
           "UPDATE LDO_PROJECAO SET REPRE = 2400000.00 WHERE EXER = 2016"}},
         {"exercicio=2016", "valorReceitasPrevidenciarias=0", "exercicio=2017"}},
        {"blank or null tributes give no item, a null sector an empty element",
         {{"INSERT INTO LDO_RENUNCIA (TRIBUTO, VANO1) VALUES ('   ', 5)", "DELETE FROM LDO_RENUNCIA WHERE VANO1 = 5"},
          {"INSERT INTO LDO_RENUNCIA (TRIBUTO, VANO1) VALUES (NULL, 6)", "DELETE FROM LDO_RENUNCIA WHERE VANO1 = 6"},
          {"INSERT INTO LDO_RENUNCIA (TRIBUTO, VANO1) VALUES ('ITBI', 7)", "DELETE FROM LDO_RENUNCIA WHERE VANO1 = 7"}},
         {"tributo=ITBI", "beneficiarios=", "ValorAnoReferencia=7"}},
    };
    for (const Case& c : cases) {
        // Scoped to one iteration, so the undo statements recorded belong to this case only.
        xmltest::Undo undo(db);
        for (const auto& [statement, back] : c.change) {
            db.run(QLatin1String(statement));
            undo.add(QString::fromUtf8(back));
        }
        ASSERT_TRUE(generate());
        QStringList all;
        // Flattens two levels below the root: each section's children and their children as
        // "tag=value". Deeper elements are not listed separately, and a container contributes its
        // concatenated text.
        for (QDomElement s = dom.documentElement().firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
            for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                all << e.tagName() + QLatin1Char('=') + e.text();
                for (QDomElement l = e.firstChildElement(); !l.isNull(); l = l.nextSiblingElement())
                    all << l.tagName() + QLatin1Char('=') + l.text();
            }
        for (const QString& leaf : c.expected)
            EXPECT_TRUE(all.contains(leaf)) << c.name << ": " << qPrintable(leaf);
        // One search over the joined list covers every leaf. Any "=777" means a skipped code
        // reached the document.
        EXPECT_FALSE(all.join(QLatin1Char(' ')).contains(QLatin1String("=777"))) << c.name;
        if (QLatin1String(c.name) == QLatin1String("the last row of a code wins")) {
            // Whichever of the two rows the ordered read returns last gives the line.
            qolt::ClientDataSet rows;
            // Both rows of code 1 tie under ORDER BY COD, so their order is left to the database.
            // The test reads them the same way and compares with whichever comes last.
            qolt::openQuery(rows, db.backend, QStringLiteral("SELECT VCRRA FROM LDO_META WHERE COD = 1 ORDER BY COD"));
            rows.last();
            // toString(0) renders the decimal without places, matching the whole amounts of this
            // section.
            EXPECT_EQ(text(QStringLiteral("valorReceitaTotal_Ano")), rows.fieldByName(QStringLiteral("VCRRA")).asDecimal().toString(0));
            qolt::openQuery(rows, db.backend, QStringLiteral("SELECT VANO1 FROM LDO_MARGEM WHERE COD = 1"));
            rows.last();
            EXPECT_EQ(text(QStringLiteral("valorAumentoPermanenteReceita")),
                      rows.fieldByName(QStringLiteral("VANO1")).asDecimal().toString(0));
        }
        if (QLatin1String(c.name).startsWith(QLatin1String("projection"))) {
            // The 2018 row moved to 2015 belongs to another exercise, so only 2016 and 2017
            // remain.
            EXPECT_EQ(texts(QStringLiteral("exercicio")), (QStringList{"2016", "2017"}));
        }
        if (QLatin1String(c.name).startsWith(QLatin1String("blank"))) {
            // ITBI is added after the demo's IPTU and ISS; the blank and null tributes give no
            // item.
            EXPECT_EQ(texts(QStringLiteral("tributo")), (QStringList{"IPTU", "ISS", "ITBI"}));
        }
    }
}

// The measure and the value of each risk, and the log lines of those missing.
TEST_F(LdoGenerator, RisksAndTheirLog)
{
    // The reversing statements are registered before the changes run.
    xmltest::Undo undo(db);
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = 'Limitação de empenho', VANO2 = 120000 WHERE COD = 3"));
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = 'Reserva de contingência', VANO2 = 50000 WHERE COD = 11"));
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = 'Limitação de empenho e movimentação financeira', "
                            "VANO2 = 800000 WHERE COD = 10"));
    undo.add(QStringLiteral("DELETE FROM LDO_RISCOS WHERE COD IN (8, 12)"));
    // A whitespace-only measure of tab, form feed and blanks is passed as a bound parameter, with
    // a zero value.
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = ?, VANO2 = 0 WHERE COD = 3"), {QStringLiteral(" \t\f ")});
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = '  Com brancos  ', VANO2 = -250 WHERE COD = 11"));
    // 3000000000.49 lies above the 32-bit range; below it is expected whole, as 3000000000.
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET VANO2 = 3000000000.49 WHERE COD = 10"));
    // Code 8 falls in neither list. Its measure "x" never appears below, and it is not logged.
    db.run(QStringLiteral("INSERT INTO LDO_RISCOS (COD, DESC1, DESC2, VANO2) VALUES (8, 'Fora das faixas', 'x', 1)"));
    db.run(QStringLiteral("INSERT INTO LDO_RISCOS (COD, DESC1, DESC2, VANO2) VALUES (12, 'Sem valor', 'y', NULL)"));
    ASSERT_TRUE(generate());

    // Whitespace-only becomes "Não Informado!", while surrounding blanks of a real text are kept
    // as stored.
    EXPECT_EQ(texts(QStringLiteral("descricaoProvidencia")),
              (QStringList{QStringLiteral("Abertura de créditos adicionais a partir da reserva de contingência"),
                           QStringLiteral("Não Informado!"),
                           QStringLiteral("Limitação de empenho e movimentação financeira"),
                           QStringLiteral("  Com brancos  "), QStringLiteral("y")}));
    // Beyond the 32-bit range the value is kept whole; zero, negative and null become 0.
    EXPECT_EQ(texts(QStringLiteral("valor")), (QStringList{"350000", "0", "3000000000", "0", "0"}));
    // Each log line is built from the risk's description, an error kind and the field text.
    const QString head = QStringLiteral("Registro: Risco Fiscal: \"%1\"  Descrição do Erro: %2  (Campo: %3)  ");
    const QString semValor = QStringLiteral("O VALOR DEVE SER MAIOR QUE ZERO.");
    // Code 3 is logged twice, for its empty measure and its zero value. Code 11's negative value
    // and code 12's null are logged too. Code 10's large value is not logged.
    EXPECT_EQ(log(), (QStringList{
                         head.arg(QStringLiteral("Dívidas em processo de reconhecimento"), QStringLiteral("Campo Vazio"),
                                  QStringLiteral("DESCRIÇÃO DA PROVIDÊNCIA NÃO INFORMADA.")),
                         head.arg(QStringLiteral("Dívidas em processo de reconhecimento"), QString(), semValor),
                         head.arg(QStringLiteral("Restituição de tributos a maior"), QString(), semValor),
                         head.arg(QStringLiteral("Sem valor"), QString(), semValor),
                     }));
    // Four log lines still give an error count of 1, as in the other tests that log several lines.
    EXPECT_EQ(ctx.ERROS, 1);

    // Only other risks: the section holds only their list.
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET COD = COD - 100 WHERE COD < 0"));
    // Codes 1 to 7 become 101 to 107, then everything above 100 drops by 200, to -99 to -93. Of
    // the remaining codes 8, 10, 11 and 12, code 8 lies in neither list, leaving the three other
    // risks checked below.
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET COD = COD + 100 WHERE COD <= 7"));
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET COD = COD - 200 WHERE COD > 100"));
    ASSERT_TRUE(generate());
    // With no liability left, the liabilities element is not written at all.
    EXPECT_FALSE(has(QStringLiteral("passivosContingentes02")));
    EXPECT_EQ(texts(QStringLiteral("descricaoOutroRiscoFiscalPassivo")).size(), 3);
}

// A tab, DEL and a byte CP1252 leaves undefined in a risk's measure: blanks in
// the document, and the value logged once with its place.
TEST_F(LdoGenerator, CharactersTheCourtCannotReadBecomeBlanksAndAreLogged)
{
    xmltest::Undo undo(db);
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = 'Reserva de contingência' WHERE COD = 11"));
    // Bound as a parameter so the tab, DEL and the two C1 code points reach the column unchanged.
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = ? WHERE COD = 11"),
           {QStringLiteral("Reserva\tde") + QChar(0x81) + QStringLiteral("conting\x7Fência") + QChar(0x9D)});
    ASSERT_TRUE(generate());
    // Each of the four characters becomes one blank: "Reserva" tab "de" U+0081 "conting" DEL
    // "ência" U+009D gives "Reserva de conting ência ".
    EXPECT_TRUE(texts(QStringLiteral("descricaoProvidencia")).contains(QStringLiteral("Reserva de conting ência ")))
        << qPrintable(texts(QStringLiteral("descricaoProvidencia")).join('|'));
    for (const char b : {'\x81', '\x9D', '\t', '\x7F'})
        EXPECT_FALSE(bytes().contains(b)) << int(uchar(b));
    const QStringList lines = log().filter(QStringLiteral("CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE"));
    // Four offending characters in one value give a single log line.
    ASSERT_EQ(lines.size(), 1) << qPrintable(log().join('\n'));
    // The line locates the value by its element path from the root down to the measure.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Registro: remessa/"))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("/descricaoProvidencia  "))) << qPrintable(lines[0]);
    EXPECT_EQ(ctx.ERROS, 1);
}

// A CR or an LF alone in a risk's measure: a blank in the document, and the
// value logged once with its place; a CR LF pair stays and is not logged.
TEST_F(LdoGenerator, LoneLineBreaksBecomeBlanksAndAreLogged)
{
    xmltest::Undo undo(db);
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = 'Reserva de contingência' WHERE COD = 11"));
    undo.add(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = 'Limitação de empenho e movimentação financeira' "
                            "WHERE COD = 10"));
    // A lone CR and a lone LF, each of which should become one blank.
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = ? WHERE COD = 11"),
           {QStringLiteral("Reserva\rde\ncontingência")});
    // A CR LF pair, which should pass through unchanged and unlogged.
    db.run(QStringLiteral("UPDATE LDO_RISCOS SET DESC2 = ? WHERE COD = 10"),
           {QStringLiteral("Limitação de empenho\r\ne movimentação financeira")});
    ASSERT_TRUE(generate());
    const QStringList measures = texts(QStringLiteral("descricaoProvidencia"));
    EXPECT_TRUE(measures.contains(QStringLiteral("Reserva de contingência"))) << qPrintable(measures.join('|'));
    // The CR LF pair survives parsing here as CR LF inside the element text.
    EXPECT_TRUE(measures.contains(QStringLiteral("Limitação de empenho\r\ne movimentação financeira")))
        << qPrintable(measures.join('|'));
    const QStringList lines = log().filter(QStringLiteral("CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE"));
    // Only the value with lone breaks is logged; the one holding the pair is not.
    ASSERT_EQ(lines.size(), 1) << qPrintable(log().join('\n'));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("/descricaoProvidencia  "))) << qPrintable(lines[0]);
    EXPECT_EQ(ctx.ERROS, 1);
}

// Indicators and actions of the plan law only, whatever the programme's code holds.
TEST_F(LdoGenerator, ProgrammesOfThePlanLaw)
{
    xmltest::Undo undo(db);
    // Another law's programme 0002 with an indicator and an action of its own.
    db.run(QStringLiteral("INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, ANOINI, ANOFIM) "
                          "VALUES (8, 'LOA', 'NV', '2016', '2016')"));
    undo.add(QStringLiteral("DELETE FROM PPA_CADASTRO WHERE CODLEI = 8"));
    // Programme code 0002 repeats a plan programme's code under law 8, marked for neither plan nor
    // LDO.
    db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA, LDO) VALUES (8, '0002', 'N', 'N')"));
    undo.add(QStringLiteral("DELETE FROM PPA_PROGRAMA WHERE CODPROG = 8"));
    db.run(QStringLiteral("INSERT INTO PPA_METAS (CODLEI, CODPROG, DESCRICAO, ANO1) VALUES (8, 8, 'Outra lei', 9)"));
    undo.add(QStringLiteral("DELETE FROM PPA_METAS WHERE CODPROG = 8"));
    db.run(QStringLiteral("INSERT INTO PPA_ACOES (CODLEI, CODPROG, EMPRESA, PROJATIV, META1) VALUES (8, 8, 1, '2003', 9)"));
    undo.add(QStringLiteral("DELETE FROM PPA_ACOES WHERE CODLEI = 8"));
    // A programme whose code would break a statement it were pasted into, without actions.
    db.run(QStringLiteral("INSERT INTO TABPROGRAMA (PROGRAMA, NOME, CLASSIF) VALUES ('9''9', 'TESTE', '3')"));
    undo.add(QStringLiteral("DELETE FROM TABPROGRAMA WHERE PROGRAMA = '9''9'"));
    db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA, LDO) VALUES (9, '9''9', 'S', 'S')"));
    undo.add(QStringLiteral("DELETE FROM PPA_PROGRAMA WHERE CODPROG = 9"));
    db.run(QStringLiteral("INSERT INTO DESORC (EMPRESA, PROGRAMA) VALUES (2, '9''9')"));
    undo.add(QStringLiteral("DELETE FROM DESORC WHERE PROGRAMA = '9''9'"));
    // Only the third year is filled, so its 1234.5 becomes the indicator value below.
    db.run(QStringLiteral("INSERT INTO PPA_METAS (CODLEI, CODPROG, DESCRICAO, ANO3) VALUES (1, 9, 'Meta', 1234.5)"));
    undo.add(QStringLiteral("DELETE FROM PPA_METAS WHERE CODPROG = 9"));
    // Rows a lookup finds nothing for are left out and logged: a programme missing from
    // the register, an action of an unregistered entity, one of an unregistered project.
    db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA, LDO) VALUES (77, '0077', 'S', 'S')"));
    undo.add(QStringLiteral("DELETE FROM PPA_PROGRAMA WHERE CODPROG = 77"));
    db.run(QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, PROGRAMA) VALUES (77, 1, '0077')"));
    undo.add(QStringLiteral("DELETE FROM DESDIS WHERE FICHA = 77"));
    // One action names entity 77, which is unregistered; the next names project 2999, which is
    // also unregistered.
    db.run(QStringLiteral("INSERT INTO PPA_ACOES (CODLEI, CODPROG, EMPRESA, PROJATIV, META3) VALUES (1, 4, 77, '1001', 1)"));
    undo.add(QStringLiteral("DELETE FROM PPA_ACOES WHERE EMPRESA = 77"));
    db.run(QStringLiteral("INSERT INTO PPA_ACOES (CODLEI, CODPROG, EMPRESA, PROJATIV, META3) VALUES (1, 4, 1, '2999', 1)"));
    undo.add(QStringLiteral("DELETE FROM PPA_ACOES WHERE PROJATIV = '2999'"));
    ASSERT_TRUE(generate());

    // Each left-out row gives one "Registro não Encontrado" line, in the order programme, entity,
    // project.
    EXPECT_EQ(log(), (QStringList{
                         QStringLiteral("Registro: PROGRAMA 0077  Descrição do Erro: Registro não Encontrado  "
                                        "(Campo: PROGRAMA NÃO CADASTRADO.)  "),
                         QStringLiteral("Registro: PROGRAMA 0004 AÇÃO 1001  Descrição do Erro: Registro não Encontrado  "
                                        "(Campo: ENTIDADE 77 NÃO CADASTRADA.)  "),
                         QStringLiteral("Registro: PROGRAMA 0004 AÇÃO 2999  Descrição do Erro: Registro não Encontrado  "
                                        "(Campo: PROJETO/ATIVIDADE 2999 NÃO CADASTRADO.)  "),
                     }));
    EXPECT_EQ(ctx.ERROS, 1);
    // Six rows are counted: the four demo programmes, 9'9, and the logged 0077.
    EXPECT_EQ(view.fileMax, 6);
    EXPECT_EQ(view.filePos, 6);
    // The quote in 9'9 is written as a plain character, with nothing else altered.
    EXPECT_EQ(texts(QStringLiteral("codigoPrograma")), (QStringList{"0001", "0002", "0003", "0004", "9'9"}));
    EXPECT_FALSE(texts(QStringLiteral("nomeIndicador")).contains(QStringLiteral("Outra lei")));
    // 1234.5 is written with two places as 1234.50. Law 8's indicator value 9 is absent.
    EXPECT_EQ(texts(QStringLiteral("valorEstimadoIndicador")),
              (QStringList{"2400.00", "5.75", "80.50", "7.25", "1234.50"}));
    // Neither law 8's action nor the two unregistered ones changes the demo's list of actions.
    EXPECT_EQ(texts(QStringLiteral("codigoAcao")), (QStringList{"2001", "2001", "2002", "2003", "1001"}));
    const QDomElement last = dom.documentElement().firstChildElement(QStringLiteral("programas01")).lastChildElement();
    // 9'9 is last and has no actions, so no acoes01 element is written under it.
    EXPECT_TRUE(last.firstChildElement(QStringLiteral("acoes01")).isNull());

    // An exercise outside the plan: the values are 0.00.
    db.run(QStringLiteral("UPDATE CADCLI SET MEXER = '2019'"));
    undo.add(QStringLiteral("UPDATE CADCLI SET MEXER = '2016'"));
    ASSERT_TRUE(generate());
    for (const QString& v : texts(QStringLiteral("valorMeta")))
        EXPECT_EQ(v, QStringLiteral("0.00"));
}

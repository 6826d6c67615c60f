// The PPA's programme rows: one per programme of the plan and entity that
// budgets it, whatever the number of budget lines behind the pair, the table
// they stand in or the duplicates among them.
#include "XmlExportTestSupport.h"

#include "xml_export/UXML_PPA.h"

#include <QDomDocument>

#include <algorithm>

using namespace qolt::xmlexport;

namespace {

// Beside the demo plan (programmes 0001 to 0004 budgeted, 0001 by the town
// hall and the council): programmes budgeted in one budget table only, in
// both, by several entities, with repeated lines, by an entity that is not
// registered, by a second entity with the code and name of the first, a
// programme left out of the plan, one with two plan rows of one
// justification and one with two plan rows of two justifications.
class PpaProgrammeRows : public xmltest::GeneratorTest {
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        undo.add(QStringLiteral("DELETE FROM TABPROGRAMA WHERE PROGRAMA BETWEEN '0006' AND '0010'"));
        for (const char* row : {"('0006', 'PROGRAMA SEIS', '1')", "('0007', 'PROGRAMA SETE', '2')",
                                "('0008', 'PROGRAMA OITO', '1')", "('0009', 'PROGRAMA NOVE', '5')",
                                "('0010', 'PROGRAMA DEZ', '4')"})
            db.run(QStringLiteral("INSERT INTO TABPROGRAMA (PROGRAMA, NOME, CLASSIF) VALUES ") + QLatin1String(row));
        undo.add(QStringLiteral("DELETE FROM PPA_PROGRAMA WHERE CODPROG BETWEEN 16 AND 22"));
        for (const char* row : {"(16, '0006', 'S', 'J6')", "(17, '0007', 'S', 'J7')", "(18, '0008', 'N', 'J8')",
                                "(19, '0009', 'S', 'J9')", "(20, '0009', 'S', 'J9')", "(21, '0010', 'S', 'J10a')",
                                "(22, '0010', 'S', 'J10b')"})
            db.run(QStringLiteral("INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, PPA, JUSTIF) VALUES ")
                   + QLatin1String(row));
        // Entity 4: the code and name of entity 3.
        undo.add(QStringLiteral("DELETE FROM TABEMPRESA WHERE EMPRESA = 4"));
        db.run(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP)"
                              " SELECT 4, NOME, CODAUDESP FROM TABEMPRESA WHERE EMPRESA = 3"));
        // Budget lines: entity 7 is not registered; a line without entity, one without programme.
        undo.add(QStringLiteral("DELETE FROM DESORC WHERE FONCODIGO = 'TST'"));
        for (const char* row : {"(3, '0006')", "(3, '0006')", "(3, '0006')", "(4, '0006')", "(7, '0006')",
                                "(NULL, '0006')", "(3, '0007')", "(1, '0008')", "(1, '0009')", "(1, '0009')",
                                "(1, NULL)"})
            db.run(QStringLiteral("INSERT INTO DESORC (FONCODIGO, EMPRESA, PROGRAMA) VALUES ('TST', ")
                   + QLatin1String(row + 1));
        undo.add(QStringLiteral("DELETE FROM DESDIS WHERE FICHA BETWEEN 101 AND 105"));
        for (const char* row : {"(101, 2, '0007')", "(102, 3, '0007')", "(103, 3, '0007')", "(104, 2, '0010')",
                                "(105, 2, '0010')"})
            db.run(QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, PROGRAMA) VALUES ") + QLatin1String(row));
    }

    // Texts of every element with the tag in the written document, in document order.
    QStringList texts(const char* tag) const
    {
        QDomDocument dom;
        EXPECT_TRUE(bool(dom.setContent(xmltest::readBytes(out.filePath(QStringLiteral("PPA.XML"))))));
        QStringList found;
        const QDomNodeList nodes = dom.elementsByTagName(QLatin1String(tag));
        for (int i = 0; i < nodes.size(); ++i)
            found << nodes.at(i).toElement().text();
        return found;
    }

    // Every row of `sql`, each as its values' texts joined, sorted.
    QStringList sortedRows(const QString& sql)
    {
        qolt::sql::Transaction reading(db.backend, qolt::sql::TransactionMode::ReadOnly);
        auto cursor = db.backend.select(sql);
        QStringList rows;
        while (cursor->next()) {
            QStringList values;
            for (int i = 0; i < cursor->columns().size(); ++i)
                values << (cursor->value(i).isNull() ? QStringLiteral("<null>") : cursor->value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
        reading.commit();
        rows.sort();
        return rows;
    }

    xmltest::Undo undo{db};
};

} // namespace

TEST_F(PpaProgrammeRows, OneRowPerProgrammeAndEntity)
{
    GerarXMLPPA(ctx);
    ASSERT_EQ(xmltest::validatePpa(out.filePath(QStringLiteral("PPA.XML"))), QString());
    const QString camara = QStringLiteral("CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
    const QString instituto = QStringLiteral("INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO TOMÉ");
    const QString prefeitura = QStringLiteral("PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
    // By programme, then entity code.
    const struct {
        const char* programa;
        const char* orgao;
        QString nomeOrgao;
    } expected[] = {
        {"0001", "54321", prefeitura}, {"0001", "54322", camara},     {"0002", "54321", prefeitura},
        {"0003", "54321", prefeitura}, {"0004", "54321", prefeitura},
        {"0006", "54323", instituto},  // entities 3 and 4 alike; entity 7 unregistered
        {"0007", "54322", camara},     {"0007", "54323", instituto}, // both budget tables
        {"0009", "54321", prefeitura}, // two plan rows of one justification
        {"0010", "54322", camara},     {"0010", "54322", camara},    // two justifications
    };
    QStringList programas, orgaos, nomes;
    for (const auto& row : expected) {
        programas << QLatin1String(row.programa);
        orgaos << QLatin1String(row.orgao);
        nomes << row.nomeOrgao;
    }
    EXPECT_EQ(texts("codigoPrograma"), programas);
    EXPECT_EQ(texts("codigoOrgao").mid(1), orgaos); // after the header's
    EXPECT_EQ(texts("nomeOrgao"), nomes);
    QStringList justificativas = texts("justificativa").mid(5);
    std::sort(justificativas.end() - 2, justificativas.end()); // the last two: one pair, any order
    EXPECT_EQ(justificativas, (QStringList{"J6", "J7", "J7", "J9", "J10a", "J10b"}));
    EXPECT_EQ(view.fileMax, int(std::size(expected)));
    EXPECT_EQ(view.filePos, int(std::size(expected)));
}

// The rows are those of the statement in its plain form: every budget line of
// each table joined, the duplicates removed by DISTINCT and by UNION.
TEST_F(PpaProgrammeRows, SameRowsAsEveryBudgetLineJoined)
{
    const auto branch = [](const char* budgetTable) {
        return QStringLiteral(
                   "SELECT DISTINCT ENT.CODAUDESP AS EMPRESA, ENT.NOME AS NOMEENTIDADE, A.PROGRAMA, C.NOME, C.PUBLICO,"
                   " (SELECT Z.DTAPROV FROM PPA_CADASTRO Z WHERE Z.TIPO_LANC = 'NV' AND Z.MODULO = 'PPA') AS DTINI,"
                   " (SELECT CAST(Z.ANOFIM||'-12-31' AS DATE) FROM PPA_CADASTRO Z"
                   " WHERE Z.TIPO_LANC = 'NV' AND Z.MODULO = 'PPA') AS DTFIM,"
                   " CAST(SUBSTRING(C.OBJETIVO FROM 1 FOR 1024) AS VARCHAR(1024)) AS OBJETIVO,"
                   " CAST(SUBSTRING(A.JUSTIF FROM 1 FOR 1024) AS VARCHAR(1024)) AS JUSTIF,"
                   " CASE WHEN C.CLASSIF = '1' THEN 'FINALÍSTICO' WHEN C.CLASSIF = '2' THEN 'APOIO ADMINISTRATIVO'"
                   " WHEN C.CLASSIF = '4' THEN 'GESTÃO DE POLÍTICAS PÚBLICAS' WHEN C.CLASSIF = '5'"
                   " THEN 'SERVIÇOS AO ESTADO' ELSE 'OPERAÇÃO ESPECIAL' END AS TIPOPROG, 'FISCAL' AS ESFERA"
                   " FROM PPA_PROGRAMA A INNER JOIN %1 B ON A.PROGRAMA = B.PROGRAMA"
                   " INNER JOIN TABEMPRESA ENT ON ENT.EMPRESA = B.EMPRESA"
                   " INNER JOIN TABPROGRAMA C ON C.PROGRAMA = A.PROGRAMA WHERE A.PPA = 'S'")
            .arg(QLatin1String(budgetTable));
    };
    const QStringList plain = sortedRows(branch("DESORC") + QStringLiteral(" UNION ") + branch("DESDIS"));
    ASSERT_EQ(plain.size(), 11);
    EXPECT_EQ(sortedRows(programRowsSql()), plain);
}

// Portuguese texts of the error translation: the name and range extractions of
// the data-access messages and the engine's messages, as a table of cases.
#include "app/errors/ErrorTexts.h"
#include "platform/dataset/DataErrors.h"

#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::errors;

namespace {

// This advice paragraph follows every missing-field text; the complete box is checked separately
// below.
const QString Advice1 = QStringLiteral(
    "Atualize a estrutura dos arquivos!!!\rComo: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de "
    "Dados\" !!!\r\r");

// Fills the data layer's templates using QString::arg. Null arguments are skipped, so templates
// without placeholders stay exactly as they are. For example, InvalidFloatValue takes "1,2,3" and
// then "VALOR".
QString layerText(const char* text, const QString& a1 = {}, const QString& a2 = {})
{
    QString t = QString::fromUtf8(text);
    if (!a1.isNull())
        t = t.arg(a1);
    if (!a2.isNull())
        t = t.arg(a2);
    return t;
}

// One row per message: expectedStart is only a prefix, while caption and icon must match exactly.
struct DataAccessCase {
    const char* what;
    QString message;
    QString expectedStart;  // the box text starts with this
    QString caption;
    DialogIcon icon;
};

} // namespace

TEST(ErrorTexts, DataAccessMessagesAndTheirExtractions)
{
    const QString atencao = QStringLiteral("Atenção");
    const QString estrutura = QStringLiteral("ERRO DE ESTRUTURA");
    // Notable splits: a key violation that is exact or prefixed by a dataset name gives Warning,
    // but extra text gives another Information box that appends the message. In the range cases
    // 'PercPerda' becomes "Percentual da Perda", and the 'Custo' case must yield <-5%>, <Custo>,
    // <1>, <9%> despite the "to" in the name.
    const QList<DataAccessCase> cases{
        {"missing field names field and dataset", QStringLiteral("CdsX: ") + layerText(dberr::FieldNotFound, "NOME"),
         QStringLiteral("O Campo \"NOME\" não foi encontrado na tabela CdsX!! \r") + Advice1, estrutura,
         DialogIcon::Information},
        {"field of another type", QStringLiteral("CdsX: Field 'VALOR' is not of the expected type"),
         QStringLiteral("O Tipo do Campo \"VALOR\" foi modificado !!  \r"), estrutura, DialogIcon::Information},
        {"exact key violation", layerText(dberr::KeyViolation),
         QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!"), atencao, DialogIcon::Warning},
        {"key violation of a named dataset", QStringLiteral("cdsCadastro: ") + layerText(dberr::KeyViolation),
         QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!"), atencao, DialogIcon::Warning},
        {"longer key violation appends the message", layerText(dberr::KeyViolation) + QStringLiteral(" (CODIGO=1)"),
         QStringLiteral("Violação de chave primária! Código já existe! Verifique! \rKey violation. (CODIGO=1)"),
         atencao, DialogIcon::Information},
        {"required field keeps the quoted name", layerText(dberr::FieldRequired, "VALOR"),
         QStringLiteral("O Campo 'VALOR' deve ser preenchido!!"), atencao, DialogIcon::Information},
        {"required field of a named dataset", QStringLiteral("cdsX: ") + layerText(dberr::FieldRequired, "VALOR"),
         QStringLiteral("O Campo 'VALOR' deve ser preenchido!!"), atencao, DialogIcon::Information},
        {"resolver's required field", QStringLiteral("Field value required. Field: CODIGO"),
         QStringLiteral("O Campo CODIGO deve ser preenchido!!"), atencao, DialogIcon::Information},
        {"invalid date", layerText(dberr::NotDate, "31/02/2016"),
         QStringLiteral("Data inválida, favor redigitá-la."), atencao, DialogIcon::Information},
        {"closed dataset", QStringLiteral("CdsAux: ") + layerText(dberr::DataSetClosed),
         QStringLiteral("Um Arquivo utilizado por esta janela não está Aberto!!"), atencao, DialogIcon::Information},
        {"not editing", layerText(dberr::NotEditing),
         QStringLiteral("O Arquivo não está em modo edição ou inserção!!"), atencao, DialogIcon::Information},
        {"empty dataset", layerText(dberr::DataSetEmpty), QStringLiteral("Operação inválida em uma tabela vazia!!"),
         atencao, DialogIcon::Information},
        {"invalid float", layerText(dberr::InvalidFloatValue, "1,2,3", "VALOR"),
         QStringLiteral("Número inválido favor redigitá-lo!"), atencao, DialogIcon::Information},
        {"missing table file", QStringLiteral("Table does not exist. File: C:\\DADOS\\X.DB"),
         QStringLiteral("O Arquivo não existe. -> C:\\DADOS\\X.DB"), atencao, DialogIcon::Information},
        {"range of a renamed field",
         QStringLiteral("150 is not a valid value for field 'PercPerda'. The allowed range is 0 to 100"),
         QStringLiteral("O Valor Informado de: <150%> é Inválido!!  O Valor do Campo  <Percentual da Perda>  deve "
                        "estar entre  <0>  e  <100%>"),
         atencao, DialogIcon::Information},
        {"range of a field whose name holds \"to\"",
         QStringLiteral("-5 is not a valid value for field 'Custo'. The allowed range is 1 to 9"),
         QStringLiteral("O Valor Informado de: <-5%> é Inválido!!  O Valor do Campo  <Custo>  deve estar entre  <1>  "
                        "e  <9%>"),
         atencao, DialogIcon::Information},
        {"lost connection", QStringLiteral("Unable to complete network request to host \"srv\""),
         QStringLiteral("FALHA DE CONEXÃO. TENTE NOVAMENTE!!Unable to complete"), atencao, DialogIcon::Information},
        {"anything else is shown as it is", layerText(dberr::RecordNotFound), layerText(dberr::RecordNotFound),
         atencao, DialogIcon::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto box = dataAccessMessage(c.message);
        ASSERT_TRUE(box.has_value());
        EXPECT_TRUE(box->text.startsWith(c.expectedStart)) << box->text.toStdString();
        EXPECT_EQ(box->caption, c.caption);
        EXPECT_EQ(box->icon, c.icon);
        // Every box from the data-access translation offers only the Ok button.
        EXPECT_EQ(box->buttons, int(Ok));
    }
    // An empty message yields no box at all, rather than a box with empty text.
    EXPECT_FALSE(dataAccessMessage(QString()).has_value());
}

TEST(ErrorTexts, MissingFieldBoxIsComplete)
{
    // The full text adds a closing sentence after Advice1, pointing to the TABDEF update.
    const auto box = dataAccessMessage(QStringLiteral("CdsX: Field 'NOME' not found"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text,
              QStringLiteral("O Campo \"NOME\" não foi encontrado na tabela CdsX!! \r") + Advice1 +
                  QStringLiteral("Caso a atualização não resolver o problema, atualize a \"Definição das "
                                 "tabelas\"-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site."));
}

TEST(ErrorTexts, EngineMessageNames)
{
    struct Case {
        QString message;
        QString table;
        QString column;
    };
    // The name is the line after the marker. A qualified name such as A.NOPE is kept whole, and a
    // marker with no following line gives null names. The column extraction also returns NOPE for
    // the table messages.
    const QList<Case> cases{
        {QStringLiteral("Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNOPE\nAt line 1, column 15"),
         QStringLiteral("NOPE"), QStringLiteral("NOPE")},
        {QStringLiteral("Table unknown\nNOPE\nAt line 1, column 15"), QStringLiteral("NOPE"), QStringLiteral("NOPE")},
        {QStringLiteral("Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nA.NOPE\nAt line 1, column 8"),
         QString(), QStringLiteral("A.NOPE")},
        {QStringLiteral("Column unknown\nLAST"), QString(), QStringLiteral("LAST")},
        {QStringLiteral("Table unknown"), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(unknownTableName(c.message), c.table);
        EXPECT_EQ(unknownColumnName(c.message), c.column);
    }

    // Uses the full table message, so the name must be found even after the SQL error code lines.
    const auto table = otherErrorMessage(cases[0].message);
    EXPECT_EQ(table.caption, QStringLiteral("ERRO DE ESTRUTURA"));
    EXPECT_TRUE(table.text.startsWith(QStringLiteral("A Tabela \"NOPE\" não foi encontrada no banco de dados !! \r")));
    const auto column = otherErrorMessage(cases[2].message);
    EXPECT_TRUE(column.text.startsWith(QStringLiteral("O Campo \"A.NOPE\" não foi encontrado na tabela !! \r")));
    EXPECT_TRUE(column.text.endsWith(QStringLiteral("\"atualizador automático via internet\" ou pelo site.")));
    // An unrecognised message gets the generic prefix with the raw text appended.
    EXPECT_EQ(otherErrorMessage(QStringLiteral("boom")).text, QStringLiteral("O seguinte erro ocorreu...\rErro:boom"));
}

TEST(ErrorTexts, EngineCodes)
{
    // Codes with their own text return it; some append the engine text after a space, and one
    // places it on its own line. A code missing from the table returns no value.
    EXPECT_EQ(interbaseMessage(335544665, QStringLiteral("x"))->text,
              QStringLiteral("Chave Primária já existente. Regitro não pode ser duplicado"));
    EXPECT_EQ(interbaseMessage(335544722, QStringLiteral("lost"))->text,
              QStringLiteral("Erro na Conexão de Rede Local lost"));
    EXPECT_EQ(interbaseMessage(335544415, QStringLiteral("m"))->text, QStringLiteral("Internal ERROR. m"));
    // The engine's own text stands on a line of its own.
    EXPECT_EQ(interbaseMessage(335544472, QStringLiteral("Your user name and password are not defined."))->text,
              QStringLiteral("Você não tem Acesso ao Banco de Dados. Erro de Acesso, contate o Administrador\r"
                             "Your user name and password are not defined."));
    // This code's text includes the support address from SupportEmail.
    EXPECT_TRUE(interbaseMessage(335544404, {})->text.contains(QString::fromUtf8(SupportEmail)));
    EXPECT_FALSE(interbaseMessage(335544569, QStringLiteral("Dynamic SQL Error")).has_value());
}

TEST(ErrorTexts, AsciiUpperKeepsAccentsAndPositions)
{
    // Only ASCII letters change, so ç and ã stay lower-case while the other letters are
    // upper-cased.
    EXPECT_EQ(asciiUpper(QStringLiteral("operação não")), QStringLiteral("OPERAçãO NãO"));
    // Full Unicode upper-casing turns ß into two letters. Here the size stays 6, so character
    // positions in the upper-cased text line up with those in the original.
    EXPECT_EQ(asciiUpper(QStringLiteral("straße")).size(), 6);
}

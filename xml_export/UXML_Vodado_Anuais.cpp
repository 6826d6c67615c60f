#include "xml_export/UXML_Vodado_Anuais.h"

#include "platform/sql/Transaction.h"
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.h"

#include <QHash>

namespace qolt::xmlexport {

namespace {

// The initial budget of every level-2 revenue code (0 where nothing is budgeted),
// keyed by the code's first two characters alone: the register's name and the
// procedure's name of one code may differ, and both rows still make one amount.
// The procedure takes the first and the last day of the exercise as texts.
const QString kRevenueSql = QStringLiteral(
    "WITH TABELA AS ("
    " SELECT SUBSTRING(A.CODRE FROM 1 FOR 2) AS CODRE, CAST(0 AS NUMERIC(18,4)) AS ORCADO"
    " FROM RECTAB A WHERE A.NIVEL = 2"
    " UNION ALL"
    " SELECT SUBSTRING(A.N2 FROM 1 FOR 2) AS CODRE, SUM(A.ORCADA_INICIAL) AS ORCADO"
    " FROM RECEITA_NIVEL(?, ?) A GROUP BY 1)"
    " SELECT CODRE, SUM(ORCADO) AS ORCADO FROM TABELA GROUP BY 1 ORDER BY 1");

// The appropriation of every expense group of the register (0 where nothing is budgeted).
const QString kGroupSql = QStringLiteral(
    "WITH TABELA AS ("
    " SELECT B.GRUPO, CAST(0 AS NUMERIC(18,4)) AS ORCADO FROM TABGRUPO B"
    " UNION ALL"
    " SELECT B.GRUPO, SUM(B.DOTAC) AS ORCADO FROM DESORC B"
    " INNER JOIN TABGRUPO D ON D.GRUPO = B.GRUPO GROUP BY 1)"
    " SELECT GRUPO, SUM(ORCADO) AS ORCADO FROM TABELA GROUP BY 1 ORDER BY 1");

// The appropriation by economic category, the category without its dots: "3.1.90.11"
// and "3190.11" are one category.
const QString kCategorySql = QStringLiteral(
    "SELECT REPLACE(CATEC, '.', '') AS CATEC, SUM(DOTAC) AS DOTAC FROM DESORC GROUP BY 1 ORDER BY 1");

// Budget lines that reach no leaf of anexoDados01: a group without its register
// row (the groups' query leaves such lines out) or a registered group other than
// 1 to 6 and the contingency reserve 9. Each is logged instead of vanishing.
const QString kUnplacedExpenseSql = QStringLiteral(
    "SELECT B.CATEC, B.GRUPO, D.GRUPO AS REGISTRADO FROM DESORC B LEFT JOIN TABGRUPO D ON D.GRUPO = B.GRUPO"
    " WHERE D.GRUPO IS NULL OR B.GRUPO NOT IN ('1', '2', '3', '4', '5', '6', '9') ORDER BY B.CATEC, B.GRUPO, D.GRUPO");

// Whole currency units, an exact half going to the even neighbour; a null sum is 0.
QString wholeUnits(const Decimal& amount)
{
    return QString::number(amount.toInt64(Decimal::Rounding::HalfEven));
}

} // namespace

void GerarXMLVodadoAnuais(XmlGenContext& ctx)
{
    // Every read of the document sees one state of the database.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    SubmissionFrame frame(ctx, kSubmissionAnuais);
    const XSD_VodadoAnuais::TXMLRemessa remessa = frame.begin<XSD_VodadoAnuais::TXMLRemessa>();

    QHash<QString, Decimal> revenue; // by two-digit code
    QHash<QString, Decimal> groups;  // by expense group "1" to "6"

    ClientDataSet CdsAux(QStringLiteral("CdsAux"));
    const QString year = QString::number(ctx.ANO);
    openQuery(CdsAux, ctx.db, kRevenueSql,
              {QStringLiteral("01.01.") + year, QStringLiteral("31.12.") + year});
    for (; !CdsAux.eof(); CdsAux.next())
        revenue[CdsAux.fieldByName(QStringLiteral("CODRE")).asString().trimmed()] =
            CdsAux.fieldByName(QStringLiteral("ORCADO")).asDecimal();

    ClientDataSet CdsAux2(QStringLiteral("CdsAux2"));
    openQuery(CdsAux2, ctx.db, kGroupSql);
    for (; !CdsAux2.eof(); CdsAux2.next())
        groups[CdsAux2.fieldByName(QStringLiteral("GRUPO")).asString().trimmed()] =
            CdsAux2.fieldByName(QStringLiteral("ORCADO")).asDecimal();

    openQuery(CdsAux2, ctx.db, kUnplacedExpenseSql);
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        const bool registered = !CdsAux2.fieldByName(QStringLiteral("REGISTRADO")).isNull();
        frame.Log_erro(QStringLiteral("VODADO_ANUAIS_XML"),
                       QStringLiteral(" DESPESA ORÇADA CATEC ") + CdsAux2.fieldByName(QStringLiteral("CATEC")).asString(),
                       QStringLiteral(" GRUPO ") + CdsAux2.fieldByName(QStringLiteral("GRUPO")).asString(),
                       QStringLiteral("DESORC"), 0, registered ? 4 : 3);
    }

    const auto receita = [&](const char* code) { return wholeUnits(revenue.value(QLatin1String(code))); };
    const auto grupo = [&](const char* group) { return wholeUnits(groups.value(QLatin1String(group))); };
    const QString zero = QStringLiteral("0");

    // The leaves in the element model's order, which the court checks.
    const XSD_VodadoAnuais::TXMLAnexoDados01Tipo dados = remessa.anexo01().anexoDados01();
    dados.Set_receitaTributaria(receita("11"));
    dados.Set_receitadeContribuicoes(receita("12"));
    dados.Set_receitaPatrimonial(receita("13"));
    dados.Set_receitaAgropecuaria(receita("14"));
    dados.Set_receitaIndustrial(receita("15"));
    dados.Set_receitadeServicos(receita("16"));
    dados.Set_transferenciasCorrentes(receita("17"));
    dados.Set_outrasReceitasCorrentes(receita("19"));
    dados.Set_receitasIntraorcamentarias(zero);
    dados.Set_deducaoRestituicoes(zero);
    dados.Set_deducaoTransferenciasFundeb(wholeUnits(-revenue.value(QStringLiteral("95"))));
    dados.Set_outrasDeducoes(zero);
    dados.Set_despesaPessoalEncargosSociais(grupo("1"));
    dados.Set_despesaJurosEncargosDivida(grupo("2"));
    dados.Set_outrasDespesasCorrentes(grupo("3"));
    dados.Set_despesasIntraorcamentarias(zero);
    dados.Set_receitaOperacoesCredito(receita("21"));
    dados.Set_receitaAlienacaoBens(receita("22"));
    dados.Set_receitaAmortizacaoEmprestimos(receita("23"));
    dados.Set_transferenciasCapital(receita("24"));
    dados.Set_outrasReceitasCapital(receita("25"));
    dados.Set_despesaInvestimentos(grupo("4"));
    dados.Set_despesaInversoesFinanceiras(grupo("5"));
    dados.Set_despesaAmortizacaoDivida(grupo("6"));
    if (ctx.view)
        ctx.view->stepFile();

    openQuery(CdsAux2, ctx.db, kCategorySql);
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        const XSD_VodadoAnuais::TXMLDespesaA02Tipo despesa = remessa.anexo02().anexoDados02().despesasA02().Add();
        despesa.Set_codigoDespesa(CdsAux2.fieldByName(QStringLiteral("CATEC")).asString());
        // The appropriation with its cents, without trailing zeros ("1234.5", "1500").
        despesa.Set_valorDespesa(CdsAux2.fieldByName(QStringLiteral("DOTAC")).asDecimal().normalized().toString());
    }

    frame.save();
}

} // namespace qolt::xmlexport

#include "demonstratives/Modelo22Report.h"
#include "demonstratives/ReportTable.h"

namespace qolt::demonstratives {

namespace {

QString creditSelect(const QString& condition)
{
    return QStringLiteral(
               "SELECT A.DECRETO, A.LEI, A.DATAPUB, X.CODLO || ' - ' || X.CFPRO AS FUNCIONAL, "
               "CAST(TRIM(CASE WHEN ((X.DOTAC > 0) OR (X.DOTAC = 0 AND X.CREDITO NOT IN ('ES','EX'))) THEN 'Suplementar' "
               "WHEN (X.DOTAC = 0 AND X.CREDITO IN ('ES')) THEN 'Especial' "
               "WHEN (X.DOTAC = 0 AND X.CREDITO IN ('EX')) THEN 'Extraordinário' ELSE '' END) AS VARCHAR(14)) "
               "AS NATUREZA, "
               "CAST(TRIM(CASE Z.IE WHEN 1 THEN 'Anulação Total ou Parcial' WHEN 2 THEN 'Excesso de Arrecadação' "
               "WHEN 3 THEN 'Superávit Financeiro' WHEN 4 THEN 'Operação de Crédito' ELSE '' END) AS VARCHAR(25)) "
               "AS ORIGEM, "
               "SUM(Z.VALOR) AS VALOR "
               "FROM DESALD Z INNER JOIN CADDECRETO A ON A.DECRETO = Z.DECRETO "
               "INNER JOIN DESDIS X ON X.FICHA = Z.FICHA WHERE ")
        + condition + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6");
}

} // namespace

Modelo22Report::Modelo22Report(sql::Backend& db) : StatementReport(db, QStringLiteral("Modelo 22"), Titulo, false)
{
    addTable(Rel, {
                      {QStringLiteral("Lei Autorizativa"), QStringLiteral("LEI"), 20, Qt::AlignHCenter, {}, {}},
                      {QStringLiteral("Decreto Executivo"), QStringLiteral("DECRETO"), 20, Qt::AlignHCenter, {}, {}},
                      {QStringLiteral("Data da Publicação"), QStringLiteral("DATAPUB"), 22, Qt::AlignHCenter,
                       kDateFormat, {}},
                      {QStringLiteral("Natureza do Crédito"), QStringLiteral("NATUREZA"), 24, Qt::AlignLeft, {}, {}},
                      {QStringLiteral("Origem do Recurso"), QStringLiteral("ORIGEM"), 38, Qt::AlignLeft, {}, {}},
                      {QStringLiteral("Dotação Suplementada"), QStringLiteral("FUNCIONAL"), 40, Qt::AlignLeft, {}, {}},
                      {QStringLiteral("Valor"), QStringLiteral("VALOR"), 26, Qt::AlignRight, kAmountFormat, {}},
                  });
}

QString Modelo22Report::sql()
{
    return creditSelect(QStringLiteral("(Z.IE >= 1 AND Z.IE < 5) AND Z.VALOR > 0")) + QStringLiteral(" UNION ")
        + creditSelect(QStringLiteral("(Z.IE = 1) AND Z.VALOR < 0")) + QStringLiteral(" ORDER BY 1, 7 DESC");
}

void Modelo22Report::open(const QString&)
{
    openQuery(CdsRel, m_db, sql());
}

} // namespace qolt::demonstratives

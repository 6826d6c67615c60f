#include "demonstratives/Quadro03Report.h"
#include "demonstratives/ReportTable.h"

namespace qolt::demonstratives {

namespace {

// One part of the balances: the balance goes to `column` (DISPONIVEL or
// APLICACAO), 0 to the other, for the details whose account class satisfies
// `classCondition`.
QString balancePart(bool disponivel, const QString& classCondition)
{
    const QString balance = QStringLiteral(
        "CAST(COALESCE((SELECT SUM(B.CREDI) - SUM(B.DEBIT) FROM ORDCAI B "
        "WHERE B.CONTA = DD.CONTA AND B.CONTAD = DD.CONTAD AND B.DTLAN <= ?), 0) AS NUMERIC(18,2))");
    return QStringLiteral("SELECT A.BANCO, COALESCE(A.AGENCIA, '00000') AS AGENCIA, "
                          "COALESCE(A.CONTAC, A.CONTA) AS CONTA, A.RECUR AS DENOMINACAO, "
                          "DD.FONINDUSO || '.' || DD.FONGRUPO || '.' || DD.FONCODIGO AS FONTE, ")
        + (disponivel ? balance + QStringLiteral(" AS DISPONIVEL, CAST(0 AS NUMERIC(18,2)) AS APLICACAO ")
                      : QStringLiteral("CAST(0 AS NUMERIC(18,2)) AS DISPONIVEL, ") + balance
                            + QStringLiteral(" AS APLICACAO "))
        + QStringLiteral("FROM DESCON_DETALHE DD INNER JOIN DESCON A ON A.CONTA = DD.CONTA WHERE ") + classCondition;
}

} // namespace

Quadro03Report::Quadro03Report(sql::Backend& db) : StatementReport(db, QStringLiteral("QUADRO 03"), Titulo, false)
{

    const QList<ReportColumn> columns = {
        {QStringLiteral("Banco"), QStringLiteral("BANCO"), 14, Qt::AlignHCenter, QStringLiteral("000"), {}},
        {QStringLiteral("Conta Corrente"), QStringLiteral("CONTA"), 34, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Fonte"), QStringLiteral("FONTE"), 22, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("Conta-Corrente"), QStringLiteral("DISPONIVEL"), 30, Qt::AlignRight, kAmountFormat,
         QStringLiteral("Saldo R$ - Em Conta Corrente")},
        {QStringLiteral("Aplicação Financeira"), QStringLiteral("APLICACAO"), 30, Qt::AlignRight, kAmountFormat,
         QStringLiteral("Saldo R$ - Em Conta Corrente")},
        {QStringLiteral("Ajustes"), {}, 30, Qt::AlignRight, {}, {}},
        {QStringLiteral("Conciliado"), QStringLiteral("SALDO"), 30, Qt::AlignRight, kAmountFormat, {}},
    };
    addTable(Rel, columns);
    addTotals(Rel.summary(), columns, QStringLiteral("SOMA"),
              {QStringLiteral("DISPONIVEL"), QStringLiteral("APLICACAO"), QStringLiteral("SALDO")},
              QStringLiteral("soma"));
}

QString Quadro03Report::sql()
{
    return QStringLiteral("WITH TABELA AS (")
        + balancePart(true, QStringLiteral("SUBSTRING(DD.BALCO_QOLT FROM 1 FOR 4) NOT IN ('3114', '3111') "))
        + QStringLiteral("UNION ALL ")
        + balancePart(false, QStringLiteral("SUBSTRING(DD.BALCO_QOLT FROM 1 FOR 4) = '3114' "))
        + QStringLiteral(") SELECT BANCO, AGENCIA, CONTA, DENOMINACAO, FONTE, "
                         "SUM(DISPONIVEL) AS DISPONIVEL, SUM(APLICACAO) AS APLICACAO, "
                         "SUM(DISPONIVEL) + SUM(APLICACAO) AS SALDO "
                         "FROM TABELA GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 5");
}

void Quadro03Report::open(const QString& exercicio)
{
    const QDate date = exerciseDate(exercicio, 12, 31);
    openQuery(CdsRel, m_db, sql(), {date, date});
}

QString Quadro03Report::subtitulo(const Municipality& m) const
{
    return QStringLiteral("Saldos em 31/12/") + m.exercicio;
}

} // namespace qolt::demonstratives

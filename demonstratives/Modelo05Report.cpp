#include "demonstratives/Modelo05Report.h"
#include "demonstratives/ReportTable.h"

namespace qolt::demonstratives {

Modelo05Report::Modelo05Report(sql::Backend& db) : StatementReport(db, QStringLiteral("Modelo 05"), Titulo, false)
{
    TableStyle style;
    style.wrapDetail = true;
    addTable(Rel,
             {
                 {QStringLiteral("Banco"), QStringLiteral("BANCO"), 16, Qt::AlignHCenter, {}, {}},
                 {QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 22, Qt::AlignHCenter, {}, {}},
                 {QStringLiteral("Conta"), QStringLiteral("CONTA"), 32, Qt::AlignLeft, {}, {}},
                 {QStringLiteral("Finalidade"), QStringLiteral("FINALIDADE"), 120, Qt::AlignLeft, {}, {}},
             },
             style);
}

QString Modelo05Report::sql()
{
    return QStringLiteral("SELECT DISTINCT B.BANCO, B.AGENCIA, A.CONTA, "
                          "CAST(LIST(DISTINCT C.FONCODIGODESC, ', ') AS VARCHAR(1024)) AS FINALIDADE "
                          "FROM DESCON_DETALHE A "
                          "INNER JOIN DESCON B ON B.CONTA = A.CONTA "
                          "INNER JOIN FONCODIGO C ON C.FONCODIGO = A.FONCODIGO "
                          "GROUP BY 1, 2, 3");
}

void Modelo05Report::open(const QString&)
{
    openQuery(CdsRel, m_db, sql());
}

} // namespace qolt::demonstratives

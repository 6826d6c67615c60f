#include "demonstratives/Modelo05Report.h"
#include "demonstratives/ReportTable.h"

namespace qolt::demonstratives {

Modelo05Report::Modelo05Report(sql::Backend& db) : m_db(db), m_pipeline(CdsRel, QStringLiteral("ppRel"))
{
    setUpReportFrame(Rel, false, {{}, QStringLiteral("Modelo 05"), Titulo, {}, {}});
    Rel.setPipeline(&m_pipeline);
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

void Modelo05Report::open()
{
    openQuery(CdsRel, m_db, sql());
}

void Modelo05Report::imprimir(QWidget* parent)
{
    const Municipality m = readMunicipality(m_db);
    open();
    setFrameTexts(Rel, {m.nome, QStringLiteral("Modelo 05"), Titulo, QStringLiteral("Exercício de ") + m.exercicio, {}});
    ReportPresenter::instance().present(Rel, parent);
}

} // namespace qolt::demonstratives

#include "demonstratives/Modelo23Data.h"
#include "platform/dataset/DataErrors.h"

namespace qolt::demonstratives {

namespace {

const QString kEntityCondition = QStringLiteral("AND C.EMPRESA = ? ");

const QString kInscrNaoProc = QStringLiteral("CAST(SUM(A.VADEM + A.VADEMANULA) - SUM(A.VALIQ + A.VALIQANULA) AS NUMERIC(18,2))");
const QString kInscrProc = QStringLiteral("CAST(SUM(A.VALIQ + A.VALIQANULA) - SUM(A.VAPAG + A.VAPAGANULA) AS NUMERIC(18,2))");
const QString kPagoNaoProc = QStringLiteral(
    "SUM(CASE WHEN C.RPROC IS NULL OR C.RPROC = 'N' THEN COALESCE(A.VAPAG, 0) + COALESCE(A.VAPAGANULA, 0) ELSE 0 END)");
const QString kPagoProc = QStringLiteral(
    "SUM(CASE WHEN C.RPROC = 'S' THEN COALESCE(A.VAPAG, 0) + COALESCE(A.VAPAGANULA, 0) ELSE 0 END)");
const QString kAnulaNaoProc = QStringLiteral(
    "SUM(CASE WHEN C.RPROC IS NULL OR C.RPROC = 'N' THEN (A.VADEMANULA) * -1 ELSE 0 END)");
const QString kAnulaProc = QStringLiteral("SUM(CASE WHEN C.RPROC = 'S' THEN (A.VADEMANULA) * -1 ELSE 0 END)");


// The registered block reads the exercise's own budget lines; the unit, the
// source and the function come from the line.
QString registeredBase()
{
    return QStringLiteral(
        "SELECT A.NEMPG, B.DATAE, D.NOME AS DESFORNOME, C.CODLO AS UNIDADE, "
        "C.FONINDUSO || '.' || COALESCE(FG.FONGRUPOVUK, C.FONGRUPO) || '.' || COALESCE(FC.FONCODIGOVUK, C.FONCODIGO) AS FONTE, "
        "COALESCE(TF.FUNCAO_VUK, C.FUNCAO) || '.' || COALESCE(TS.SUBFUNCAO_VUK, C.SUBFUNCAO) || '.' || "
        "SUBSTRING(C.CFPRO FROM 8 FOR 14) AS FUNCIONAL, ")
        + kInscrNaoProc + QStringLiteral(" AS INSCR_NAOPROC, ") + kInscrProc + QStringLiteral(" AS INSCR_PROC ")
        + QStringLiteral(
        "FROM CALCULA_SITUACAO_COM_ANULACAO(?) A "
        "INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
        "INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
        "INNER JOIN DESFOR D ON D.CODIF = A.CODIF "
        "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = C.FONGRUPO "
        "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = C.FONCODIGO "
        "LEFT JOIN TABFUNCAO TF ON TF.FUNCAO = C.FUNCAO "
        "LEFT JOIN TABSUBFUNCAO TS ON TS.SUBFUNCAO = C.SUBFUNCAO "
        "WHERE (C.EXTRA = 'N') ");
}

// The paid and cancelled blocks read the carried-over commitments; their
// unit, source and function are the ones the commitment had.
QString carriedOverBase(const QString& amounts)
{
    return QStringLiteral("SELECT A.NEMPG, B.DATAE, D.NOME AS DESFORNOME, B.CODLO_ANT AS UNIDADE, "
                          "B.FRI || '.' || FG.FONGRUPOVUK || '.' || FC.FONCODIGOVUK AS FONTE, "
                          "TF.FUNCAO_VUK || '.' || TS.SUBFUNCAO_VUK || '.' || SUBSTRING(B.CFPRO_ANT FROM 8 FOR 14) AS FUNCIONAL, ")
        + amounts
        + QStringLiteral(
            "FROM CALCULA_SITUACAO_COM_ANULACAO(?) A "
            "INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
            "INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
            "INNER JOIN DESFOR D ON D.CODIF = A.CODIF "
            "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = B.FRG "
            "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = B.FRC "
            "LEFT JOIN TABFUNCAO TF ON TF.FUNCAO = CAST(SUBSTRING(B.CFPRO_ANT FROM 1 FOR 2) AS VARCHAR(2)) "
            "LEFT JOIN TABSUBFUNCAO TS ON TS.SUBFUNCAO = CAST(SUBSTRING(B.CFPRO_ANT FROM 4 FOR 3) AS VARCHAR(3)) "
            "WHERE (C.EXTRA = 'S' AND C.BALCO LIKE '3211%') ");
}

QString finish(QString sql, bool porEntidade, bool somenteComValores, const QString& amount1,
               const QString& amount2)
{
    if (porEntidade)
        sql += kEntityCondition;
    sql += QStringLiteral("GROUP BY 1, 2, 3, 4, 5, 6 ");
    if (somenteComValores)
        sql += QStringLiteral("HAVING (%1 <> 0 OR %2 <> 0) ").arg(amount1, amount2);
    return sql + QStringLiteral("ORDER BY 1, 2, 3 ");
}

void openDataSet(ClientDataSet& cds, sql::Backend& db, const QString& sql, const QDate& date,
                 const std::optional<int>& empresa)
{
    QVariantList params{date};
    if (empresa)
        params << *empresa;
    openQuery(cds, db, sql, params);
}

} // namespace

Modelo23Data::Modelo23Data(sql::Backend& db) : m_db(db) {}

QString Modelo23Data::sqlInscritos(bool porEntidade, bool somenteComValores)
{
    return finish(registeredBase(), porEntidade, somenteComValores, kInscrNaoProc, kInscrProc);
}

QString Modelo23Data::sqlPagos(bool porEntidade, bool somenteComValores)
{
    return finish(carriedOverBase(kPagoNaoProc + QStringLiteral(" AS PAGO_NAOPROC, ") + kPagoProc
                                  + QStringLiteral(" AS PAGO_PROC ")),
                  porEntidade, somenteComValores, kPagoNaoProc, kPagoProc);
}

QString Modelo23Data::sqlCancelados(bool porEntidade, bool somenteComValores)
{
    return finish(carriedOverBase(kAnulaNaoProc + QStringLiteral(" AS ANULA_NAOPROC, ") + kAnulaProc
                                  + QStringLiteral(" AS ANULA_PROC ")),
                  porEntidade, somenteComValores, kAnulaNaoProc, kAnulaProc);
}

void Modelo23Data::open(const Modelo23Filter& filter)
{
    bool ok = false;
    const int year = filter.exercicio.trimmed().toInt(&ok);
    const QDate endOfExercise = ok ? QDate(year, 12, 31) : QDate();
    if (!endOfExercise.isValid())
        throw ConvertError(QString::fromUtf8(dberr::NotDate).arg(QStringLiteral("31/12/") + filter.exercicio));
    if (!filter.situacao.isValid())
        throw ConvertError(QString::fromUtf8(dberr::NotDate).arg(filter.situacao.toString(QStringLiteral("dd/MM/yyyy"))));

    const bool porEntidade = filter.empresa.has_value();
    openDataSet(CdsInscr, m_db, sqlInscritos(porEntidade, filter.somenteComValores), endOfExercise, filter.empresa);
    openDataSet(CdsPagos, m_db, sqlPagos(porEntidade, filter.somenteComValores), filter.situacao, filter.empresa);
    openDataSet(CdsCanc, m_db, sqlCancelados(porEntidade, filter.somenteComValores), filter.situacao, filter.empresa);
}

void Modelo23Data::close()
{
    CdsInscr.close();
    CdsPagos.close();
    CdsCanc.close();
}

} // namespace qolt::demonstratives

#include "demonstratives/Modelo20Report.h"
#include "demonstratives/ReportTable.h"
#include "platform/report/DisplayFormat.h"

namespace qolt::demonstratives {

namespace {
const QStringList kSums = {QStringLiteral("DOTAC_ATUAL"), QStringLiteral("LIQUIDADO"), QStringLiteral("META_PREVISTA"),
                           QStringLiteral("META_REALIZADA")};
}

QString Modelo20Report::sql()
{
    return QStringLiteral(
        "WITH TABELA AS ("
        "SELECT C.PROGRAMA || ' - ' || C.NOME AS PROGRAMA, D.PROJATIV || ' - ' || D.NOME AS ACAO, "
        "D.INDICADOR AS PRODUTO, G.DESCRICAO AS MEDIDA, CAST('' AS VARCHAR(1024)) AS COMENTARIO, "
        "SUM(A.DOTAC) + SUM(A.ALTDO) AS DOTAC_ATUAL, SUM(A.LIQATUAL) AS LIQUIDADO, "
        "CAST(0 AS NUMERIC(15,2)) AS META_PREVISTA, CAST(0 AS NUMERIC(15,2)) AS META_REALIZADA "
        "FROM DESPESA_NIVEL(?, ?) A "
        "INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
        "INNER JOIN TABPROGRAMA C ON C.PROGRAMA = B.PROGRAMA "
        "INNER JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV "
        "LEFT JOIN PPA_CADUNIMEDIDA G ON G.CODIGO = D.CODCADUNIMEDIDA "
        "GROUP BY 1, 2, 3, 4, 5 "
        "UNION ALL "
        "SELECT Z.PROGRAMA || ' - ' || Z.NOMEPROGRAMA, Z.PROJATIV || ' - ' || Z.NOMEPROJATIV, D.INDICADOR, "
        "G.DESCRICAO, CAST(F.JUSTIF AS VARCHAR(1024)), 0, 0, "
        "CASE CAST(? AS INTEGER) - CAST(E.ANOINI AS INTEGER) WHEN 0 THEN Z.META1_FINAL WHEN 1 THEN Z.META2_FINAL "
        "WHEN 2 THEN Z.META3_FINAL WHEN 3 THEN Z.META4_FINAL END, COALESCE(F.INDICEDEZ, 0) "
        "FROM PPA_LISTA_ACOES('A', ?) Z "
        "INNER JOIN TABPROJATIV D ON D.PROJATIV = Z.PROJATIV "
        "INNER JOIN PPA_CADASTRO E ON E.TIPO_LANC = 'NV' AND E.MODULO = 'PPA' "
        "LEFT JOIN PPA_ACOES_EXEC F ON F.CODACAO = Z.CODACAO "
        "LEFT JOIN PPA_CADUNIMEDIDA G ON G.CODIGO = D.CODCADUNIMEDIDA) "
        "SELECT PROGRAMA, ACAO, PRODUTO, MEDIDA, "
        "CAST(TRIM(LIST(DISTINCT COMENTARIO, ' ')) AS VARCHAR(1024)) AS COMENTARIO, "
        "SUM(DOTAC_ATUAL) AS DOTAC_ATUAL, SUM(LIQUIDADO) AS LIQUIDADO, SUM(META_PREVISTA) AS META_PREVISTA, "
        "SUM(META_REALIZADA) AS META_REALIZADA "
        "FROM TABELA GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4");
}

std::optional<Decimal> Modelo20Report::percentual(const QVariant& liquidado, const QVariant& dotacao)
{
    const Decimal liq = report::toDecimal(liquidado).value_or(Decimal());
    if (liq.isZero())
        return std::nullopt;
    const Decimal dot = report::toDecimal(dotacao).value_or(Decimal());
    return dot.isZero() ? Decimal() : (liq * Decimal(100)).divided(dot, 4);
}

Modelo20Report::Modelo20Report(sql::Backend& db) : StatementReport(db, QStringLiteral("Modelo 20"), Titulo, true)
{
    const qreal w = Rel.contentWidth();
    const QList<ReportColumn> columns = {
        {QStringLiteral("Ações"), QStringLiteral("ACAO"), 52, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Dotação Autorizada"), QStringLiteral("DOTAC_ATUAL"), 26, Qt::AlignRight, kAmountFormat, {}},
        {QStringLiteral("Despesa Liquidada"), QStringLiteral("LIQUIDADO"), 26, Qt::AlignRight, kAmountFormat, {}},
        {QStringLiteral("%"), {}, 16, Qt::AlignRight, {}, {}},
        {QStringLiteral("Produto"), QStringLiteral("PRODUTO"), 40, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Meta Física Prevista"), QStringLiteral("META_PREVISTA"), 22, Qt::AlignRight, kAmountFormat, {}},
        {QStringLiteral("Meta Física Realizada"), QStringLiteral("META_REALIZADA"), 22, Qt::AlignRight, kAmountFormat, {}},
        {QStringLiteral("Comentário"), QStringLiteral("COMENTARIO"), 43, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Indicador do Programa"), QStringLiteral("MEDIDA"), w - 247, Qt::AlignLeft, {}, {}},
    };
    addTable(Rel, columns, {10, 4.6, 7, true});
    // The percentage of each action.
    report::Variable* pct = Rel.detail().addVariable(QStringLiteral("PERCENTUAL"), {104, 0.3, 16, 4.3},
                                                     QStringLiteral("#,0.00"));
    pct->setPointSize(7);
    pct->setOnCalc([](const report::ReportContext& ctx) -> QVariant {
        const std::optional<Decimal> p = percentual(ctx.value(QStringLiteral("LIQUIDADO")),
                                                    ctx.value(QStringLiteral("DOTAC_ATUAL")));
        return p ? QVariant::fromValue(*p) : QVariant();
    });

    // Per program: its line with the program's sums, computed ahead.
    report::Group& g = Rel.addGroup(QStringLiteral("PROGRAMA"));
    g.header().setHeight(5.5);
    g.header().addBox({0, 0.3, w, 5}, 0.1)->setFill(QColor(0xEE, 0xF1, 0xF5));
    report::Label* prog = g.header().addLabel(QString(), {0, 0.6, 52, 4.6});
    prog->setName(QStringLiteral("lblPrograma"));
    prog->setBold(true);
    prog->setPointSize(7);
    prog->setWordWrap(true);
    g.header().setBeforePrint([prog](report::ReportContext& ctx) {
        prog->setCaption(QStringLiteral("PROGRAMA: ") + ctx.value(QStringLiteral("PROGRAMA")).toString());
    });
    // Each sum stands under its own column.
    qreal x = 0;
    for (const ReportColumn& c : columns) {
        if (kSums.contains(c.field)) {
            report::SumField* s = g.header().addSum(c.field, {x, 0.6, c.width, 4.6}, kAmountFormat);
            s->setBold(true);
            s->setPointSize(7);
            s->setName(QStringLiteral("prog") + c.field);
        }
        x += c.width;
    }
}

void Modelo20Report::open(const QString& exercicio)
{
    const QDate inicio = exerciseDate(exercicio, 1, 1);
    const QDate fim = exerciseDate(exercicio, 12, 31);
    openQuery(CdsRel, m_db, sql(), {inicio, fim, fim.year(), fim});
}

} // namespace qolt::demonstratives

#include "annex_text/GerarAnexo02.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/BimesterPeriod.h"
#include "annex_text/CarriedOverCommitments.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/layout/Anexo02Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/system/Clock.h"

#include <QHash>
#include <array>

namespace qolt {

namespace {

// Function, subfunction and kind of a combination.
using Combinacao = QStringList;

const char* const kValores[6] = {"DOT_INICIAL", "DOT_ATUAL", "EMP_BIM", "EMP_EXERC", "LIQ_BIM", "LIQ_EXERC"};

// The kind of a budget line by its modality: "2" intra-budget, "1" otherwise
// (none included).
QString tipoPorModalidade(const QString& alias)
{
    return QStringLiteral("CAST(CASE WHEN ") + alias
        + QStringLiteral(".MODALIDADE = '91' THEN '2' ELSE '1' END AS VARCHAR(1))");
}

Combinacao combinacaoDe(const sql::Cursor& c, int cf, int cs, int ct)
{
    return {textoCampo(c.value(cf)), textoCampo(c.value(cs)), textoCampo(c.value(ct))};
}

} // namespace

void GerarAnexo02(RunContext& ctx)
{
    namespace a02 = layout::anexo02;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;
    const RunFilter& filter = ctx.filter;

    ctx.progress.setRecordsMaximum(0);
    AnnexFileScope file(w, QStringLiteral("DPF") + f.bim + f.ANO.right(2) + QStringLiteral("S"));
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    const BimesterPeriod periodo = BimesterPeriod::of(f.ANO, f.bim);

    // 1. The combinations of the exercise's lines and of the carried-over commitments.
    QString sql = QStringLiteral("SELECT CAST(COALESCE(B.FUNCAO, '00') AS VARCHAR(2)) AS FUNCAO, "
                                 "CAST(COALESCE(B.SUBFUNCAO, '000') AS VARCHAR(3)) AS SUBFUNCAO, ")
        + tipoPorModalidade(QStringLiteral("B")) + QStringLiteral(" AS TIPO FROM DESDIS B WHERE B.EXTRA = 'N' ");
    QVariantList params;
    filter.where(QStringLiteral("B")).appendTo(sql, params);
    sql += QStringLiteral(
               "UNION SELECT CAST(COALESCE(SUBSTRING(B.CFPRO_ANT FROM 1 FOR 2), '00') AS VARCHAR(2)) AS FUNCAO, "
               "CAST(COALESCE(SUBSTRING(B.CFPRO_ANT FROM 4 FOR 3), '000') AS VARCHAR(3)) AS SUBFUNCAO, "
               "CAST(CASE WHEN SUBSTRING(B.CATEC_ANT FROM 5 FOR 2) = '91' THEN '2' ELSE '1' END AS VARCHAR(1)) AS TIPO "
               "FROM DESPES B ")
        + commitmentLineJoin(QStringLiteral("B"), QStringLiteral("A"))
        + QStringLiteral("WHERE SUBSTRING(A.BALCO FROM 1 FOR 4) = '3211' AND A.EXTRA = 'S' ");
    filter.where(QStringLiteral("A")).appendTo(sql, params);
    sql += QStringLiteral("ORDER BY 1, 2, 3");
    QList<Combinacao> combinacoes;
    {
        auto c = ctx.db.select(sql, params);
        const int cf = layout::columnIndex(*c, "FUNCAO");
        const int cs = layout::columnIndex(*c, "SUBFUNCAO");
        const int ct = layout::columnIndex(*c, "TIPO");
        while (c->next())
            combinacoes << combinacaoDe(*c, cf, cs, ct);
    }
    ctx.progress.setRecordsMaximum(int(combinacoes.size()) + 2);

    // 2. The bimester's values by combination.
    QHash<Combinacao, std::array<Decimal, 6>> valores;
    {
        QString v = QStringLiteral(
            "SELECT CAST(COALESCE(B.FUNCAO, '00') AS VARCHAR(2)) AS FUNCAO, "
            "CAST(COALESCE(B.SUBFUNCAO, '000') AS VARCHAR(3)) AS SUBFUNCAO, ")
            + tipoPorModalidade(QStringLiteral("B"))
            + QStringLiteral(
                " AS TIPO, CAST(COALESCE(SUM(A.DOTAC), 0) AS NUMERIC(18,2)) AS DOT_INICIAL, "
                "CAST(COALESCE(SUM(A.DOTAC), 0) + COALESCE(SUM(A.ALTDO), 0) AS NUMERIC(18,2)) AS DOT_ATUAL, "
                "CAST(COALESCE(SUM(A.EMPMES), 0) AS NUMERIC(18,2)) AS EMP_BIM, "
                "CAST(COALESCE(SUM(A.EMPATUAL), 0) AS NUMERIC(18,2)) AS EMP_EXERC, "
                "CAST(COALESCE(SUM(A.LIQMES), 0) AS NUMERIC(18,2)) AS LIQ_BIM, "
                "CAST(COALESCE(SUM(A.LIQATUAL), 0) AS NUMERIC(18,2)) AS LIQ_EXERC "
                "FROM DESPESA_NIVEL(?, ?) A INNER JOIN DESDIS B ON B.FICHA = A.FICHA AND B.EXTRA = 'N' ");
        QVariantList vp{periodo.first, periodo.last};
        filter.where(QStringLiteral("B")).appendTo(v, vp);
        v += QStringLiteral("GROUP BY 1, 2, 3");
        auto c = ctx.db.select(v, vp);
        const int cf = layout::columnIndex(*c, "FUNCAO");
        const int cs = layout::columnIndex(*c, "SUBFUNCAO");
        const int ct = layout::columnIndex(*c, "TIPO");
        std::array<int, 6> cv;
        for (int i = 0; i < 6; ++i)
            cv[size_t(i)] = layout::columnIndex(*c, kValores[i]);
        while (c->next()) {
            std::array<Decimal, 6> a;
            for (int i = 0; i < 6; ++i)
                a[size_t(i)] = valorCampo(c->value(cv[size_t(i)]));
            valores.insert(combinacaoDe(*c, cf, cs, ct), a);
        }
    }

    // 3. Unprocessed payables: carried-over commitments not liquidated in an earlier year.
    QHash<Combinacao, Decimal> restos;
    {
        QString r = QStringLiteral(
            "SELECT CAST(COALESCE(SUBSTRING(Z.CFPRO_ANT FROM 1 FOR 2), '00') AS VARCHAR(2)) AS FUNCAO, "
            "CAST(COALESCE(SUBSTRING(Z.CFPRO_ANT FROM 4 FOR 3), '000') AS VARCHAR(3)) AS SUBFUNCAO, ")
            + tipoPorModalidade(QStringLiteral("H"))
            + QStringLiteral(" AS TIPO, ") + unprocessedPayablesSum(QStringLiteral("Z"))
            + QStringLiteral(" AS RPNPROC FROM DESPES Z ") + commitmentLineJoin(QStringLiteral("Z"), QStringLiteral("H"))
            + QStringLiteral("WHERE SUBSTRING(H.BALCO FROM 1 FOR 4) = '3211' ");
        QVariantList rp;
        filter.where(QStringLiteral("H")).appendTo(r, rp);
        r += QStringLiteral("GROUP BY 1, 2, 3");
        auto c = ctx.db.select(r, rp);
        const int cf = layout::columnIndex(*c, "FUNCAO");
        const int cs = layout::columnIndex(*c, "SUBFUNCAO");
        const int ct = layout::columnIndex(*c, "TIPO");
        const int cr = layout::columnIndex(*c, "RPNPROC");
        while (c->next())
            restos.insert(combinacaoDe(*c, cf, cs, ct), valorCampo(c->value(cr)));
    }

    const Clock& clock = Clock::instance();
    layout::RecordWriter header(w, a02::header());
    header.set("ANO", f.ANO)
        .set("BIM", f.bim)
        .set("TIPOARQUIVO", f.tipo)
        .set("HORA", clock.timeText())
        .set("DATA", clock.dateText())
        .set("CODORGAO", f.codorgao)
        .set("NOMEORGAO", f.nomeorgao.left(a02::header().width("NOMEORGAO")));
    header.write();
    ctx.progress.stepRecord();

    layout::RecordWriter r1(w, a02::detalhe());
    for (const Combinacao& k : combinacoes) {
        const std::array<Decimal, 6> v = valores.value(k);
        r1.set("FUNCAO", k[0]).set("SUBFUNCAO", k[1]);
        for (int i = 0; i < 6; ++i)
            r1.set(kValores[i], v[size_t(i)]);
        r1.set("RPNPROC", restos.value(k)).set("TIPODESPESA", k[2]);
        r1.write();
        ctx.progress.stepRecord();
    }
    ctx.progress.processEvents();
    transaction.commit();

    layout::RecordWriter trailer(w, a02::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    ctx.progress.processEvents();
    file.close();
}

} // namespace qolt

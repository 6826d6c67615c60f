/*
 * Writes the expenditure-by-function file from three reads in one read-only transaction, then
 * writes the records. The first read collects the function, subfunction and kind combinations of
 * the exercise's lines into a UnionRows. The second read, over the "3211" commitments, adds the
 * combinations of carried-over lines and sums the unprocessed payables into a hash. The third read
 * fills a hash with the six bimester values per combination. The union's order drives the detail
 * records, and values and payables are looked up by combination, so a combination missing from a
 * hash is written with its default-constructed value.
 */
#include "annex_text/GerarAnexo02.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/BimesterPeriod.h"
#include "annex_text/CarriedOverCommitments.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/UnionRows.h"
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

// Serves both as column names in the grouped statement and as field names of the detail record, so
// the two must match.
const char* const kValores[6] = {"DOT_INICIAL", "DOT_ATUAL", "EMP_BIM", "EMP_EXERC", "LIQ_BIM", "LIQ_EXERC"};

// The kind of a budget line by its modality: "2" intra-budget, "1" otherwise
// (none included).
QString tipoPorModalidade(const QString& alias)
{
    // A NULL modality falls to ELSE, giving "1".
    return QStringLiteral("CAST(CASE WHEN ") + alias
        + QStringLiteral(".MODALIDADE = '91' THEN '2' ELSE '1' END AS VARCHAR(1))");
}

// The order function, subfunction, kind matches the key layout the detail loop reads back as k[0],
// k[1], k[2].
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
    // The file name is "DPF", then bim, then the last two characters of ANO, then "S".
    AnnexFileScope file(w, QStringLiteral("DPF") + f.bim + f.ANO.right(2) + QStringLiteral("S"));
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    const BimesterPeriod periodo = BimesterPeriod::of(f.ANO, f.bim);

    // 1. The combinations of the exercise's lines; those of the carried-over
    // commitments join them below, each combination once, in order.
    UnionRows uniao({0, 1, 2});
    {
        QString sql = QStringLiteral("SELECT CAST(COALESCE(B.FUNCAO, '00') AS VARCHAR(2)) AS FUNCAO, "
                                     "CAST(COALESCE(B.SUBFUNCAO, '000') AS VARCHAR(3)) AS SUBFUNCAO, ")
            + tipoPorModalidade(QStringLiteral("B")) + QStringLiteral(" AS TIPO FROM DESDIS B WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filter.where(QStringLiteral("B")).appendTo(sql, params);
        auto c = ctx.db.select(sql, params);
        const int cf = layout::columnIndex(*c, "FUNCAO");
        const int cs = layout::columnIndex(*c, "SUBFUNCAO");
        const int ct = layout::columnIndex(*c, "TIPO");
        while (c->next())
            uniao.add({SqlText::of(c->value(cf)), SqlText::of(c->value(cs)), SqlText::of(c->value(ct))});
    }

    // 1 and 3. The commitments of the expenditure lines "3211", read once: the
    // combinations of the carried-over lines (EXTRA 'S'), by the earlier
    // classification and category, and the unprocessed payables of every such
    // line, not liquidated in an earlier year, by the earlier classification
    // and the line's modality.
    QHash<Combinacao, Decimal> restos;
    {
        // For a CFPRO_ANT such as "12.345", the function is "12" and the subfunction "345"; the
        // third character is skipped.
        const QString funcao = QStringLiteral("CAST(COALESCE(SUBSTRING(Z.CFPRO_ANT FROM 1 FOR 2), '00') AS VARCHAR(2))");
        const QString subfuncao =
            QStringLiteral("CAST(COALESCE(SUBSTRING(Z.CFPRO_ANT FROM 4 FOR 3), '000') AS VARCHAR(3))");
        // TIPO takes the kind from characters 5-6 of the earlier category, while TIPO_MODALIDADE
        // takes it from the line's modality. The two can differ for one row.
        QString sql = QStringLiteral("SELECT H.EXTRA, ") + funcao + QStringLiteral(" AS FUNCAO, ") + subfuncao
            + QStringLiteral(" AS SUBFUNCAO, CAST(CASE WHEN SUBSTRING(Z.CATEC_ANT FROM 5 FOR 2) = '91' THEN '2' "
                             "ELSE '1' END AS VARCHAR(1)) AS TIPO, ")
            + tipoPorModalidade(QStringLiteral("H")) + QStringLiteral(" AS TIPO_MODALIDADE, ")
            + unprocessedPayablesSum(QStringLiteral("Z")) + QStringLiteral(" AS RPNPROC FROM DESPES Z ")
            + commitmentLineJoin(QStringLiteral("Z"), QStringLiteral("H"))
            + QStringLiteral("WHERE SUBSTRING(H.BALCO FROM 1 FOR 4) = '3211' ");
        QVariantList params;
        filter.where(QStringLiteral("H")).appendTo(sql, params);
        // Grouping by all five columns gives one summed payable per EXTRA, combination and both
        // kinds.
        sql += QStringLiteral("GROUP BY 1, 2, 3, 4, 5");
        auto c = ctx.db.select(sql, params);
        const int ce = layout::columnIndex(*c, "EXTRA");
        const int cf = layout::columnIndex(*c, "FUNCAO");
        const int cs = layout::columnIndex(*c, "SUBFUNCAO");
        const int ct = layout::columnIndex(*c, "TIPO");
        const int cm = layout::columnIndex(*c, "TIPO_MODALIDADE");
        const int cr = layout::columnIndex(*c, "RPNPROC");
        while (c->next()) {
            // Every "3211" row adds to the payables, carried over or not, keyed by the modality
            // kind. The union, though, gets the category kind, so a payable total is written only
            // when its key equals a combination in the union.
            restos[combinacaoDe(*c, cf, cs, cm)] += valorCampo(c->value(cr));
            // Only rows whose EXTRA is "S" add combinations.
            if (SqlText::compare(SqlText::of(c->value(ce)), SqlText{false, QStringLiteral("S")}) == 0)
                uniao.add({SqlText::of(c->value(cf)), SqlText::of(c->value(cs)), SqlText::of(c->value(ct))});
        }
    }
    QList<Combinacao> combinacoes;
    for (const UnionRows::Row& r : uniao.ordered())
        combinacoes << Combinacao{r[0].text, r[1].text, r[2].text};
    // Two extra steps cover the header and the trailer.
    ctx.progress.setRecordsMaximum(int(combinacoes.size()) + 2);

    // 2. The bimester's values by combination.
    QHash<Combinacao, std::array<Decimal, 6>> valores;
    {
        // DOT_ATUAL is the initial appropriation plus its alterations; every sum is COALESCEd so
        // an empty group reads 0.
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
        // The period dates come first, to fill DESPESA_NIVEL's two placeholders, then the filter's
        // values.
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

    // Unlike the Anexo 01 header, this header sets no file name field.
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
        // A combination with no bimester row, such as one only carried over, gets a
        // default-constructed array.
        const std::array<Decimal, 6> v = valores.value(k);
        r1.set("FUNCAO", k[0]).set("SUBFUNCAO", k[1]);
        for (int i = 0; i < 6; ++i)
            r1.set(kValores[i], v[size_t(i)]);
        r1.set("RPNPROC", restos.value(k)).set("TIPODESPESA", k[2]);
        r1.write();
        ctx.progress.stepRecord();
    }
    ctx.progress.processEvents();
    // Committed once all reads are done; the trailer reads nothing.
    transaction.commit();

    layout::RecordWriter trailer(w, a02::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    ctx.progress.processEvents();
    file.close();
}

} // namespace qolt

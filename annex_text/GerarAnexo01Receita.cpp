/*
 * Builds the revenue annex text file for one bimester. It first runs the UNION statement from
 * revenueStatement and holds every revenue line in memory, so the progress maximum can be set to
 * the line count plus header and trailer. It then writes the header, one source record per row of
 * kFontesSql, one revenue record per held line, and the trailer. Checks on each record only log
 * through the writer; they never keep a record from being written. Every read happens inside one
 * read-only transaction, committed before the trailer is written.
 */
#include "annex_text/GerarAnexo01Receita.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/BimesterPeriod.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/system/Clock.h"

#include <QSet>

namespace qolt {

namespace {

// Record type passed to every logErro call of this file.
const QString kRegistroReceita = QStringLiteral("1");
const QString kTabFonte = QStringLiteral("FONTE DE RECURSO");
const QString kTabReceita = QString::fromUtf8("CLASSIFICAÇÃO DA RECEITA");

// The deductions register names the level-2 prefix of the deducted revenue;
// "95" there means the revenue accounts of "95" are deductions, else "97" are.
QString prefixoExcluido(sql::Backend& db)
{
    // FIRST 1 with ORDER BY A.CODRE reads only the reference of the lowest deduction code; an
    // empty register or any other prefix falls through to "97".
    auto c = db.select(QStringLiteral("SELECT FIRST 1 SUBSTRING(A.CODRE_REF FROM 1 FOR 2) AS REC "
                                      "FROM RECORC_DEDUCOES A ORDER BY A.CODRE"));
    if (c->next() && textoCampo(c->value(0)).trimmed() == QLatin1String("95"))
        return QStringLiteral("95");
    return QStringLiteral("97");
}

// Every source of funds used by a revenue line, whatever the run's filter.
const QString kFontesSql = QStringLiteral(
    "SELECT DISTINCT R.FONINDUSO, FG.FONGRUPOVUK, FC.FONCODIGOVUK, "
    "(SELECT FIRST 1 Z.FONCODIGODESC FROM FONCODIGO Z WHERE Z.FONCODIGOVUK = FC.FONCODIGOVUK) AS FONCODIGODESCR "
    "FROM RECDIS R INNER JOIN FONGRUPO FG ON FG.FONGRUPO = R.FONGRUPO "
    "INNER JOIN FONCODIGO FC ON FC.FONCODIGO = R.FONCODIGO "
    "ORDER BY 1, 2, 3");

// The codes of the court's list without points (CODIGO_FILTRO).
QSet<QString> codigosDaLista(ClientDataSet* list)
{
    // A null or inactive dataset gives an empty set, so every revenue code is then logged as not
    // found.
    QSet<QString> codes;
    if (!list || !list->isActive())
        return codes;
    // Moves the dataset's own cursor and leaves it at eof.
    for (list->first(); !list->eof(); list->next())
        codes.insert(list->fieldByName(QStringLiteral("CODIGO_FILTRO")).asString());
    return codes;
}

} // namespace

namespace anexo01 {

bool codigoFonteCurto(const QString& codigoVuk)
{
    // For example "12" gives true and "123" gives false; the length is taken after trimControl.
    return trimControl(codigoVuk).size() < 3;
}

bool realizadoBimestreExcede(const QString& codigo, const Decimal& bimestre, const Decimal& exercicio)
{
    // A deduction ("9") is carried negative: its bimester may not exceed its
    // exercise in absolute terms either.
    return codigo.startsWith(QLatin1Char('9')) ? exercicio > bimestre : bimestre > exercicio;
}

QString codigoFonte(const QString& induso, const QString& grupo, const QString& codigo)
{
    // Example: "1" + "01" + "110" gives "101110", then "10111000000", cut to "1011100000". Longer
    // parts are truncated. Parts shorter than five characters in all give fewer than ten
    // characters: empty parts give "00000".
    return (induso + grupo + codigo + QStringLiteral("00000")).left(10);
}

void escreverCabecalho(RunContext& ctx, const QString& nome)
{
    const RunFields& f = ctx.fields;
    const Clock& clock = Clock::instance();
    const layout::RecordLayout& layout = layout::anexo01::header();
    layout::RecordWriter header(ctx.writer, layout);
    // NOMEORGAO is cut to the layout's field width before it is set; the other fields are passed
    // as they are.
    header.set("ARQUIVO", nome)
        .set("ANO", f.ANO)
        .set("BIM", f.bim)
        .set("TIPOARQUIVO", f.tipo)
        .set("DATA", clock.dateText())
        .set("HORA", clock.timeText())
        .set("CODORGAO", f.codorgao)
        .set("NOMEORGAO", f.nomeorgao.left(layout.width("NOMEORGAO")));
    header.write();
}

RevenueStatement revenueStatement(const RunFields& f, const RunFilter& filter, const QString& prefixo)
{
    // The period's first and last dates feed RECEITA_NIVEL and the deduction cutoffs. The two
    // months, returned as text, are bound as integers for the bimester realisation.
    const BimesterPeriod p = BimesterPeriod::of(f.ANO, f.bim);
    QString m1, m2;
    RunFields::monthsOf(f.bim, m1, m2);
    RevenueStatement s;
    // The revenue lines of the bimester by court code and source, without the deduction accounts.
    s.sql = QStringLiteral(
        "SELECT CAST(C.COD_VUK AS VARCHAR(18)) AS RECEITA, B.FONINDUSO, FG.FONGRUPOVUK, FC.FONCODIGOVUK, "
        "CAST(SUM(A.ORCADA_INICIAL) AS NUMERIC(18,2)) AS PREV_INICIAL, "
        "CAST(SUM(A.ORCADA_ATUAL) AS NUMERIC(18,2)) AS PREV_ATUAL, "
        "CAST(SUM(A.MES) AS NUMERIC(18,2)) AS REALIZ_BIM, "
        "CAST(SUM(A.ATUAL) AS NUMERIC(18,2)) AS REALIZ_EXERC "
        "FROM RECEITA_NIVEL(?, ?) A "
        "INNER JOIN RECDIS B ON B.FICHA = A.FICHA "
        "INNER JOIN RECTAB C ON C.CODRE = B.CODRE "
        "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = B.FONGRUPO "
        "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = B.FONCODIGO "
        "WHERE (B.EXTRA = 'N') ");
    // Parameters must follow placeholder order: the two period dates, then the filter's values,
    // then the excluded prefix.
    s.params = {p.first, p.last};
    filter.where(QStringLiteral("B")).appendTo(s.sql, s.params);
    // The prefix is compared with the first two characters of the line's own CODRE, not its court
    // code.
    s.sql += QStringLiteral("AND SUBSTRING(B.CODRE FROM 1 FOR 2) <> ? "
                            "GROUP BY C.COD_VUK, B.FONINDUSO, FG.FONGRUPOVUK, FC.FONCODIGOVUK ");
    s.params << prefixo;

    // The deductions by court code and source. Each subselect takes the
    // deduction lines (Y) of the same court code and the same source as the
    // group, so a code spread over two sources gives each source its own totals.
    const SqlFragment filtroY = filter.where(QStringLiteral("Y"));
    // COALESCE((SELECT SUM(`soma`) FROM `de` ... same code and source, the filter on Y, `periodo`), 0),
    // the values of `periodo` bound after the filter's.
    const auto subselect = [&](const char* soma, const char* de, const QString& periodo, const QVariantList& valores) {
        // IS NOT DISTINCT FROM also pairs NULL source parts. A group whose LEFT JOIN gave no
        // FONGRUPOVUK or FONCODIGOVUK still collects deduction lines without them. COALESCE turns
        // a group without credits or receipts into 0 instead of NULL.
        s.sql += QStringLiteral("COALESCE((SELECT CAST(SUM(") + QLatin1String(soma)
            + QStringLiteral(") AS NUMERIC(18,2)) ") + QLatin1String(de)
            + QStringLiteral("LEFT JOIN FONGRUPO YG ON YG.FONGRUPO = Y.FONGRUPO "
                             "LEFT JOIN FONCODIGO YC ON YC.FONCODIGO = Y.FONCODIGO "
                             "WHERE W.COD_VUK = C.COD_VUK "
                             "AND Y.FONINDUSO IS NOT DISTINCT FROM B.FONINDUSO "
                             "AND YG.FONGRUPOVUK IS NOT DISTINCT FROM FG.FONGRUPOVUK "
                             "AND YC.FONCODIGOVUK IS NOT DISTINCT FROM FC.FONCODIGOVUK ");
        filtroY.appendTo(s.sql, s.params);
        s.sql += periodo + QStringLiteral("), 0)");
        s.params += valores;
    };
    // Additional credits of the deductions, reached from RECALP through FICHA_DEDUZ.
    const char* const creditos = "FROM RECALP Z INNER JOIN RECORC_DEDUCOES W ON W.FICHA = Z.FICHA_DEDUZ "
                                 "INNER JOIN RECDIS Y ON Y.FICHA = Z.FICHA_DEDUZ ";
    // Realisations of the deductions, reached from RECEIT through FICHADEDUZ.
    const char* const realizacao = "FROM RECEIT Z INNER JOIN RECDIS Y ON Y.FICHA = Z.FICHADEDUZ "
                                   "INNER JOIN RECORC_DEDUCOES W ON W.FICHA = Y.FICHA ";
    // Second branch: the initial forecast is the deduction register's summed VALOR, and the
    // updated forecast is that sum plus the credits up to the bimester's last day.
    s.sql += QStringLiteral(
        "UNION ALL "
        "SELECT CAST(C.COD_VUK AS VARCHAR(18)) AS RECEITA, B.FONINDUSO, FG.FONGRUPOVUK, FC.FONCODIGOVUK, "
        "CAST(SUM(C.VALOR) AS NUMERIC(18,2)) AS PREV_INICIAL, CAST(SUM(C.VALOR) AS NUMERIC(18,2)) + ");
    // The three calls must stay in column order, because each appends its SQL and then its own
    // bound values.
    subselect("Z.VALOR", creditos, QStringLiteral("AND Z.DTLAN <= ?"), {p.last});
    s.sql += QStringLiteral(" AS PREV_ATUAL, ");
    // Only the month is compared here; the two months come from monthsOf.
    subselect("Z.VAREC", realizacao, QStringLiteral("AND EXTRACT(MONTH FROM Z.DTLAN) IN (?, ?)"),
              {m1.toInt(), m2.toInt()});
    s.sql += QStringLiteral(" AS REALIZ_BIM, ");
    subselect("Z.VAREC", realizacao, QStringLiteral("AND Z.DTLAN <= ?"), {p.last});
    s.sql += QStringLiteral(" AS REALIZ_EXERC "
                            "FROM RECORC_DEDUCOES C "
                            "INNER JOIN RECDIS B ON B.FICHA = C.FICHA "
                            "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = B.FONGRUPO "
                            "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = B.FONCODIGO "
                            "WHERE 1 = 1 ");
    // The second branch applies the run filter on B too, but neither the EXTRA test nor the
    // excluded prefix.
    filter.where(QStringLiteral("B")).appendTo(s.sql, s.params);
    // The ORDER BY sorts the whole union by revenue code, then induso, group and source code.
    s.sql += QStringLiteral("GROUP BY C.COD_VUK, B.FONINDUSO, FG.FONGRUPOVUK, FC.FONCODIGOVUK "
                            "ORDER BY 1, 2, 3, 4");
    return s;
}

} // namespace anexo01

void GerarAnexo01Receita(RunContext& ctx)
{
    namespace a01 = layout::anexo01;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;

    // Zero until the number of lines is known.
    ctx.progress.setRecordsMaximum(0);
    // The file name is "A1R_" followed by ANO and bim; the header's ARQUIVO field repeats it.
    const QString nome = QStringLiteral("A1R_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);

    // prefixoExcluido runs inside the transaction, before the statement is built.
    const anexo01::RevenueStatement st = anexo01::revenueStatement(f, ctx.filter, prefixoExcluido(ctx.db));
    struct Linha {
        QString receita, induso, grupo, codigo;
        Decimal prevInicial, prevAtual, realizBim, realizExerc;
    };
    // Held in memory so their count is known before anything is written.
    QList<Linha> linhas;
    {
        auto c = ctx.db.select(st.sql, st.params);
        // Each column is looked up by name once, before the row loop.
        const int cReceita = layout::columnIndex(*c, "RECEITA");
        const int cInduso = layout::columnIndex(*c, "FONINDUSO");
        const int cGrupo = layout::columnIndex(*c, "FONGRUPOVUK");
        const int cCodigo = layout::columnIndex(*c, "FONCODIGOVUK");
        const int cIni = layout::columnIndex(*c, "PREV_INICIAL");
        const int cAtual = layout::columnIndex(*c, "PREV_ATUAL");
        const int cBim = layout::columnIndex(*c, "REALIZ_BIM");
        const int cExerc = layout::columnIndex(*c, "REALIZ_EXERC");
        while (c->next())
            linhas << Linha{textoCampo(c->value(cReceita)), textoCampo(c->value(cInduso)),
                            textoCampo(c->value(cGrupo)),   textoCampo(c->value(cCodigo)),
                            valorCampo(c->value(cIni)),     valorCampo(c->value(cAtual)),
                            valorCampo(c->value(cBim)),     valorCampo(c->value(cExerc))};
    }
    // Two extra steps cover the header and the trailer; the source records do not step the
    // progress.
    ctx.progress.setRecordsMaximum(int(linhas.size()) + 2);

    anexo01::escreverCabecalho(ctx, nome);
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    // Source records come before any revenue record. kFontesSql ignores ctx.filter, so sources of
    // lines outside the filter are written too.
    layout::RecordWriter r11(w, a01::receitaFonte());
    {
        auto c = ctx.db.select(kFontesSql);
        const int cInduso = layout::columnIndex(*c, "FONINDUSO");
        const int cGrupo = layout::columnIndex(*c, "FONGRUPOVUK");
        const int cCodigo = layout::columnIndex(*c, "FONCODIGOVUK");
        const int cDescr = layout::columnIndex(*c, "FONCODIGODESCR");
        while (c->next()) {
            const QString grupo = textoCampo(c->value(cGrupo));
            const QString codigo = textoCampo(c->value(cCodigo));
            // An empty group and a short code are logged independently; a row may log both and is
            // still written.
            if (trimControl(grupo).isEmpty())
                w.logErro(kRegistroReceita, CampoVazio, QStringLiteral("FONTE DE RECURSO VUK"), kTabFonte);
            if (anexo01::codigoFonteCurto(codigo))
                w.logErro(kRegistroReceita, InformacaoInvalida, QStringLiteral("FONTE DE RECURSO VUK"), kTabFonte);
            r11.set("FONTE", anexo01::codigoFonte(textoCampo(c->value(cInduso)), grupo, codigo))
                .set("DESCRICAO", textoCampo(c->value(cDescr)));
            r11.write();
        }
    }
    ctx.progress.processEvents();

    // The court's list is read once into a set, so each line's lookup does not walk the dataset.
    const QSet<QString> lista = codigosDaLista(ctx.recVuk);
    layout::RecordWriter r2(w, a01::receita());
    for (const Linha& l : linhas) {
        // This one value is written, looked up in the list and tested for a leading "9" by
        // realizadoBimestreExcede.
        const QString codigo = PEGANUMERO(l.receita);
        if (codigo.isEmpty())
            w.logErro(kRegistroReceita, CampoVazio, QStringLiteral("RECEITA VUK"), kTabReceita);
        if (!lista.contains(codigo))
            w.logErro(kRegistroReceita, ReceitaNaoEncontradaTabela, QStringLiteral("CODIGO DA RECEITA: ") + codigo, kTabReceita);
        // The two realisations go through valorSignificativo, and those same values are both
        // checked and written. The forecasts are written from the raw values.
        const Decimal bim = valorSignificativo(l.realizBim);
        const Decimal exerc = valorSignificativo(l.realizExerc);
        if (anexo01::realizadoBimestreExcede(codigo, bim, exerc))
            w.logErro(kRegistroReceita, ReceitaInferiorBimestre, QStringLiteral("CODIGO DA RECEITA VUK: ") + codigo,
                      kTabReceita);
        // The revenue amounts are written without sign.
        r2.set("RECEITA", codigo)
            .set("PREV_INICIAL", l.prevInicial.abs())
            .set("PREV_ATUAL", l.prevAtual.abs())
            .set("REALIZ_BIM", bim.abs())
            .set("REALIZ_EXERC", exerc.abs())
            .set("FONTE", anexo01::codigoFonte(l.induso, l.grupo, l.codigo));
        r2.write();
        ctx.progress.stepRecord();
    }
    ctx.progress.processEvents();
    // Committed once all reads are done; the trailer reads nothing.
    transaction.commit();

    // The trailer sets no field before it is written.
    layout::RecordWriter trailer(w, a01::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt

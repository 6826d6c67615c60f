/*
 * Writes the expenditure annex inside one read-only transaction, reading everything first and
 * writing afterwards. The budget lines, programmes, actions and units of the exercise are merged
 * with those the carried-over commitments add, in four UnionRows lists that keep each row once and
 * sort by the columns given to the list. Amounts come from two hashes keyed by the same seven-part
 * LineKey: the bimester's sums and the unprocessed payables. Writing the programmes, actions and
 * units records which codes were written, and the line loop checks each line's references against
 * those sets, so the lists must be written before the lines.
 */
#include "annex_text/GerarAnexo01Despesa.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/BimesterPeriod.h"
#include "annex_text/CarriedOverCommitments.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/UnionRows.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <array>

namespace qolt {

namespace {

// The record type under which every problem found in this file is logged.
const QString kReg = QStringLiteral("1");

// The seven values that identify a budget line's amounts: category, source,
// unit, local function and subfunction, programme, project or activity.
using LineKey = QStringList;

// The seven amounts of one line key, in the order of kValorColunas. A key missing from the
// bimester statement yields a default-constructed Valores.
struct Valores {
    std::array<Decimal, 7> v; // DOT_INICIAL, DOT_ATUAL, EMP_BIM, EMP_EXERC, LIQ_BIM, LIQ_EXERC, PAGO_EXERC
};

// Index i names both the statement column read into v[i] and the record field set from v[i]. The
// reading loop and the writing loop both rely on this shared order.
const char* const kValorColunas[7] = {"DOT_INICIAL", "DOT_ATUAL", "EMP_BIM", "EMP_EXERC",
                                      "LIQ_BIM",     "LIQ_EXERC", "PAGO_EXERC"};

// Appends the run's filter on `alias` to a statement.
void filtro(const RunFilter& filter, const QString& alias, QString& sql, QVariantList& params)
{
    // Callers add the filter before any GROUP BY. Every statement they pass ends in a space, so
    // the appended text continues it.
    filter.where(alias).appendTo(sql, params);
}

// Builds a key from the seven columns in the order given, each read through textoCampo. Keys from
// different statements match only when their columns come in the same order: category, source,
// unit, local function, local subfunction, programme, action.
LineKey keyOf(const sql::Cursor& c, const std::array<int, 7>& cols)
{
    LineKey k;
    for (int i : cols)
        k << textoCampo(c.value(i));
    return k;
}

// Finds the key columns by name, so any statement that aliases its columns to these names can be
// keyed the same way.
std::array<int, 7> keyColumns(const sql::Cursor& c)
{
    return {layout::columnIndex(c, "CATEC"),    layout::columnIndex(c, "FONTERECURSO"),
            layout::columnIndex(c, "CODLO"),    layout::columnIndex(c, "FUNCAO_LOCAL"),
            layout::columnIndex(c, "SUBFUNCAO_LOCAL"), layout::columnIndex(c, "PROGRAMA"),
            layout::columnIndex(c, "PROJATIV")};
}

// The columns of a budget line, in the order of its list; the list is ordered
// by category, use, source, unit, local function and subfunction, programme
// and action.
const QList<const char*> kLinhaColunas{"CATEC",     "CATEC_VUK",    "FONINDUSO",     "FONGRUPOVUK",     "FONCODIGOVUK",
                                       "FONTERECURSO", "CODLO",     "FUNCAO",        "SUBFUNCAO",       "FUNCAO_LOCAL",
                                       "SUBFUNCAO_LOCAL", "PROGRAMA", "PROJATIV"};
// Positions in kLinhaColunas by which linhasUniao sorts: 0 CATEC, 2 FONINDUSO, 5 FONTERECURSO, 6
// CODLO, 9 and 10 the local function and subfunction, 11 PROGRAMA, 12 PROJATIV. The court codes in
// between play no part in the order.
const QList<int> kLinhaOrdem{0, 2, 5, 6, 9, 10, 11, 12};
// Positions in a row built by rowOf from kLinhaColunas, so the enumerators must follow that list's
// order exactly.
enum LinhaColuna { L_CATEC, L_CATEC_VUK, L_FONINDUSO, L_FONGRUPOVUK, L_FONCODIGOVUK, L_FONTERECURSO, L_CODLO,
                   L_FUNCAO, L_SUBFUNCAO, L_FUNCAO_LOCAL, L_SUBFUNCAO_LOCAL, L_PROGRAMA, L_PROJATIV };

// The values of the cursor's current row in `columns`.
UnionRows::Row rowOf(const sql::Cursor& c, const QList<int>& columns)
{
    // Values follow the order of `columns`, not the statement's own order. The same list of names
    // therefore gives rows of the same shape from different statements.
    UnionRows::Row row;
    for (int i : columns)
        row << SqlText::of(c.value(i));
    return row;
}

// Each name is looked up once per statement, so reading the rows needs no further name lookups.
QList<int> columnsOf(const sql::Cursor& c, const QList<const char*>& names)
{
    QList<int> columns;
    for (const char* n : names)
        columns << layout::columnIndex(c, n);
    return columns;
}

// Adds every row of a statement, its columns taken by `names`, to `rows`.
void addRows(sql::Backend& db, const QString& sql, const QVariantList& params,
             const QList<const char*>& names, UnionRows& rows)
{
    // Every row of the cursor is added. Rows repeated across statements are left to UnionRows,
    // which keeps each only once.
    auto c = db.select(sql, params);
    const QList<int> columns = columnsOf(*c, names);
    while (c->next())
        rows.add(rowOf(*c, columns));
}

// Whether a text column holds `value` as Firebird compares it.
bool igual(const SqlText& column, const char* value)
{
    // The literal is wrapped as a SqlText, so both sides go through the same comparison the lists
    // use.
    return SqlText::compare(column, SqlText{false, QString::fromLatin1(value)}) == 0;
}

// The classification of a carried-over commitment, taken from its earlier
// classification (CFPRO_ANT: "ff.sss.pppp.aaaa").
const QString kCarriedFuncao = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 1 FOR 2) AS VARCHAR(2))");
// Positions follow the dots of the earlier classification. For example, "10.301.0001.2001" gives
// "10" (1-2), "301" (4-6), "0001" (8-11) and "2001" (13-16).
const QString kCarriedSubfuncao = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 4 FOR 3) AS VARCHAR(3))");
const QString kCarriedPrograma = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 8 FOR 4) AS VARCHAR(4))");
const QString kCarriedProjativ = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 13 FOR 4) AS VARCHAR(4))");

// Takes the carried piece, or the line's own B column when the commitment has none. A null
// CFPRO_ANT makes SUBSTRING null, so COALESCE falls back.
QString orLine(const QString& carried, const char* lineColumn)
{
    return QStringLiteral("COALESCE(") + carried + QStringLiteral(", B.") + QLatin1String(lineColumn)
        + QLatin1Char(')');
}

// The commitments of the run on expenditure lines "3211" (the payables of
// earlier exercises), one row each, read once: what the budget-line list, the
// programmes, the projects and activities and the budget units take from the
// carried-over lines (EXTRA 'S'), and the unprocessed payables of every such
// line by the classification the commitment carries (its own, else its line's).
QString carriedOverStatement()
{
    // The list's programme and action fall back to the line's own, and the name joins use these
    // fallbacks. PROGRAMA, PROJATIV and the local function and subfunction columns take only the
    // carried pieces.
    const QString programa = orLine(kCarriedPrograma, "PROGRAMA");
    const QString projativ = orLine(kCarriedProjativ, "PROJATIV");
    return QStringLiteral(
               "SELECT B.EXTRA, COALESCE(A.CATEC_ANT, '0.0.00.00.00') AS CATEC, TC.COD_VUK AS CATEC_VUK, "
               "COALESCE(A.FRI, B.FONINDUSO) AS FONINDUSO, FG.FONGRUPOVUK, "
               "COALESCE(FC.FONCODIGOVUK, '000') AS FONCODIGOVUK, COALESCE(A.FRC, B.FONCODIGO) AS FONTERECURSO, "
               "A.CODLO_ANT AS CODLO, TF.FUNCAO_VUK AS FUNCAO, TS.SUBFUNCAO_VUK AS SUBFUNCAO, ")
        + kCarriedFuncao + QStringLiteral(" AS FUNCAO_LOCAL, ") + kCarriedSubfuncao
        + QStringLiteral(" AS SUBFUNCAO_LOCAL, ") + kCarriedPrograma + QStringLiteral(" AS PROGRAMA, ")
        + kCarriedProjativ + QStringLiteral(" AS PROJATIV, ") + programa
        + QStringLiteral(" AS PROGRAMA_LISTA, TP.NOME AS NOME_PROGRAMA, ") + projativ
        + QStringLiteral(" AS PROJATIV_LISTA, TA.NOME AS NOME_PROJATIV, "
                         "CAST(SUBSTRING(A.CATEC_ANT FROM 1 FOR 9) AS VARCHAR(15)) AS CATEC_RP, "
                         "COALESCE(A.CODLO_ANT, B.CODLO) AS CODLO_RP, ")
        + orLine(kCarriedFuncao, "FUNCAO") + QStringLiteral(" AS FUNCAO_RP, ") + orLine(kCarriedSubfuncao, "SUBFUNCAO")
        + QStringLiteral(" AS SUBFUNCAO_RP, ") + unprocessedPayable(QStringLiteral("A"))
        + QStringLiteral(" AS RPNPROC FROM DESPES A ") + commitmentLineJoin(QStringLiteral("A"), QStringLiteral("B"))
        + QStringLiteral("LEFT JOIN TABCATEC TC ON TC.CATEC = A.CATEC_ANT "
                         "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = COALESCE(A.FRG, B.FONGRUPO) "
                         "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = COALESCE(A.FRC, B.FONCODIGO) "
                         "LEFT JOIN TABFUNCAO TF ON TF.FUNCAO = ")
        + kCarriedFuncao + QStringLiteral(" LEFT JOIN TABSUBFUNCAO TS ON TS.SUBFUNCAO = ") + kCarriedSubfuncao
        + QStringLiteral(" LEFT JOIN TABPROGRAMA TP ON TP.PROGRAMA = ") + programa
        + QStringLiteral(" LEFT JOIN TABPROJATIV TA ON TA.PROJATIV = ") + projativ
        + QStringLiteral(" WHERE SUBSTRING(B.BALCO FROM 1 FOR 4) = '3211' ");
}

} // namespace

// All reads happen inside the read-only transaction opened below, which is committed after the
// last line record and before the trailer.
void GerarAnexo01Despesa(RunContext& ctx)
{
    namespace a01 = layout::anexo01;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;
    const RunFilter& filter = ctx.filter;
    const QString B = QStringLiteral("B");

    // The maximum stays zero until the number of budget lines is known.
    ctx.progress.setRecordsMaximum(0);
    // For example, ANO "2024" and bim "02" give "A1D_202402". The same name is passed to the
    // header.
    const QString nome = QStringLiteral("A1D_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    // When bim is outside "01".."06", both dates are invalid and are passed to DESPESA_NIVEL
    // unchanged.
    const BimesterPeriod periodo = BimesterPeriod::of(f.ANO, f.bim);

    // The four lists (budget lines, programmes, projects and activities, budget
    // units) each join what the budget of the exercise uses to what the
    // carried-over lines use; both parts are gathered here, each row once, and
    // put in the list's order.
    UnionRows linhasUniao(kLinhaOrdem);
    // Programmes sort by code, actions by action then programme, and units by code. The indexes
    // point into the rows each list receives below.
    UnionRows programas({0});
    UnionRows acoes({0, 2});
    UnionRows unidades({0});

    // 1-4. What the budget lines of the exercise use.
    {
        // Only lines of the exercise (EXTRA 'N') are read here. The court codes come through left
        // joins, so a line without them still appears with nulls and is logged when it is written.
        // A null category becomes '0.0.00.00.00'.
        QString sql = QStringLiteral(
            "SELECT COALESCE(B.CATEC, '0.0.00.00.00') AS CATEC, TC.COD_VUK AS CATEC_VUK, B.FONINDUSO, "
            "FG.FONGRUPOVUK, FC.FONCODIGOVUK AS FONCODIGOVUK, B.FONCODIGO AS FONTERECURSO, B.CODLO, "
            "TF.FUNCAO_VUK AS FUNCAO, TS.SUBFUNCAO_VUK AS SUBFUNCAO, B.FUNCAO AS FUNCAO_LOCAL, "
            "B.SUBFUNCAO AS SUBFUNCAO_LOCAL, B.PROGRAMA, B.PROJATIV "
            "FROM DESDIS B LEFT JOIN TABCATEC TC ON TC.CATEC = B.CATEC "
            "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = B.FONGRUPO LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = B.FONCODIGO "
            "LEFT JOIN TABFUNCAO TF ON TF.FUNCAO = B.FUNCAO LEFT JOIN TABSUBFUNCAO TS ON TS.SUBFUNCAO = B.SUBFUNCAO "
            "WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        addRows(ctx.db, sql, params, kLinhaColunas, linhasUniao);
    }
    {
        // The inner join drops programmes that have no TABPROGRAMA row. Such a programme is never
        // written, so the line loop logs it as not registered.
        QString sql = QStringLiteral("SELECT DISTINCT B.PROGRAMA, TABPROGRAMA.NOME FROM DESDIS B "
                                     "INNER JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = B.PROGRAMA WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        addRows(ctx.db, sql, params, {"PROGRAMA", "NOME"}, programas);
    }
    {
        QString sql = QStringLiteral("SELECT DISTINCT B.PROJATIV, C.NOME, B.PROGRAMA FROM DESDIS B "
                                     "INNER JOIN TABPROJATIV C ON C.PROJATIV = B.PROJATIV WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        addRows(ctx.db, sql, params, {"PROJATIV", "NOME", "PROGRAMA"}, acoes);
    }
    {
        // The unit code written is the line's CODLO, but its name is matched on power, organ and
        // unit separately.
        QString sql = QStringLiteral("SELECT DISTINCT B.CODLO AS UNIDADE, C.NOME FROM DESDIS B "
                                     "INNER JOIN TABUNIDADE C ON C.PODER = B.PODER AND C.ORGAO = B.ORGAO "
                                     "AND C.UNIDADE = B.UNIDADE WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        addRows(ctx.db, sql, params, {"UNIDADE", "NOME"}, unidades);
    }

    // The budget units by the code a carried-over commitment names them with
    // (power, organ and unit joined), as Firebird compares it.
    QMultiHash<QString, SqlText> nomesDeUnidade;
    {
        // Carried-over lines carry only the joined code, so every unit is read once to name them.
        // The multi-hash keeps every name found for a code.
        auto c = ctx.db.select(QStringLiteral("SELECT C.PODER || C.ORGAO || C.UNIDADE AS CODIGO, C.NOME FROM TABUNIDADE C"),
                               {});
        const int cc = layout::columnIndex(*c, "CODIGO");
        const int cn = layout::columnIndex(*c, "NOME");
        while (c->next()) {
            const SqlText codigo = SqlText::of(c->value(cc));
            // In SQL, a null part makes the concatenation null, so such a code can match no line
            // and is skipped.
            if (!codigo.isNull)
                nomesDeUnidade.insert(SqlText::significant(codigo.text), SqlText::of(c->value(cn)));
        }
    }

    // 1-4 and 6. The carried-over commitments, read once: what their lines add
    // to the four lists, and the unprocessed payables of every line "3211".
    QHash<LineKey, Decimal> restos;
    {
        // The run's filter also applies to the carried-over line B.
        QString sql = carriedOverStatement();
        QVariantList params;
        filtro(filter, B, sql, params);
        auto c = ctx.db.select(sql, params);
        const QList<int> linha = columnsOf(*c, kLinhaColunas);
        const int cExtra = layout::columnIndex(*c, "EXTRA");
        const QList<int> programa = columnsOf(*c, {"PROGRAMA_LISTA", "NOME_PROGRAMA"});
        const QList<int> acao = columnsOf(*c, {"PROJATIV_LISTA", "NOME_PROJATIV", "PROGRAMA"});
        // The payables key uses the fallback columns (the commitment's own classification, else
        // its line's) in LineKey order. A payable therefore reaches whichever written line has the
        // same local classification.
        const std::array<int, 7> restoChave{
            layout::columnIndex(*c, "CATEC_RP"),     layout::columnIndex(*c, "FONTERECURSO"),
            layout::columnIndex(*c, "CODLO_RP"),     layout::columnIndex(*c, "FUNCAO_RP"),
            layout::columnIndex(*c, "SUBFUNCAO_RP"), layout::columnIndex(*c, "PROGRAMA_LISTA"),
            layout::columnIndex(*c, "PROJATIV_LISTA")};
        const int cResto = layout::columnIndex(*c, "RPNPROC");
        while (c->next()) {
            // Payables are summed before the EXTRA check, so every commitment on a "3211" line
            // adds to its key whether or not its line is carried over. For example, two
            // commitments with one key and RPNPROC 100.00 and 50.00 give 150.00.
            restos[keyOf(*c, restoChave)] += valorCampo(c->value(cResto));
            if (!igual(SqlText::of(c->value(cExtra)), "S"))
                continue;
            const UnionRows::Row l = rowOf(*c, linha);
            linhasUniao.add(l);
            programas.add(rowOf(*c, programa));
            acoes.add(rowOf(*c, acao));
            // A carried-over line's unit gets one row per name found for its code. A code with no
            // registered unit adds none, and the line loop later logs it as not registered.
            if (!l[L_CODLO].isNull)
                for (const SqlText& n : nomesDeUnidade.values(SqlText::significant(l[L_CODLO].text)))
                    unidades.add({l[L_CODLO], n});
        }
    }

    // A budget line as written: its key for the two amount lookups, and the texts of its record.
    struct Linha {
        LineKey key;
        QString catecVuk, induso, grupo, codigo, funcao, subfuncao, programa, projativ, codlo;
    };
    QList<Linha> linhas;
    // ordered() gives the merged lines in kLinhaOrdem's sort, which is also the order of the line
    // records.
    for (const UnionRows::Row& r : linhasUniao.ordered())
        linhas << Linha{{r[L_CATEC].text, r[L_FONTERECURSO].text, r[L_CODLO].text, r[L_FUNCAO_LOCAL].text,
                         r[L_SUBFUNCAO_LOCAL].text, r[L_PROGRAMA].text, r[L_PROJATIV].text},
                        r[L_CATEC_VUK].text,
                        r[L_FONINDUSO].text,
                        r[L_FONGRUPOVUK].text,
                        r[L_FONCODIGOVUK].text,
                        r[L_FUNCAO].text,
                        r[L_SUBFUNCAO].text,
                        r[L_PROGRAMA].text,
                        r[L_PROJATIV].text,
                        r[L_CODLO].text};
    // The two extra steps are the header and the trailer.
    ctx.progress.setRecordsMaximum(int(linhas.size()) + 2);

    // 5. The bimester's values of every budget line of the exercise, by its local classification.
    QHash<LineKey, Valores> valores;
    {
        // Sums DESPESA_NIVEL between the bimester's first and last day for lines with EXTRA 'N'.
        // The key takes its category from DESPESA_NIVEL and the rest from the line. DOT_ATUAL is
        // the initial appropriation plus its changes.
        QString sql = QStringLiteral(
            "SELECT A.CATEC AS CATEC, B.FONCODIGO AS FONTERECURSO, B.CODLO AS CODLO, B.FUNCAO AS FUNCAO_LOCAL, "
            "B.SUBFUNCAO AS SUBFUNCAO_LOCAL, B.PROGRAMA AS PROGRAMA, B.PROJATIV AS PROJATIV, "
            "CAST(SUM(A.DOTAC) AS NUMERIC(18,2)) AS DOT_INICIAL, "
            "CAST(SUM(A.DOTAC) + SUM(A.ALTDO) AS NUMERIC(18,2)) AS DOT_ATUAL, "
            "CAST(SUM(A.EMPMES) AS NUMERIC(18,2)) AS EMP_BIM, CAST(SUM(A.EMPATUAL) AS NUMERIC(18,2)) AS EMP_EXERC, "
            "CAST(SUM(A.LIQMES) AS NUMERIC(18,2)) AS LIQ_BIM, CAST(SUM(A.LIQATUAL) AS NUMERIC(18,2)) AS LIQ_EXERC, "
            "CAST(SUM(A.PAGOATUAL) AS NUMERIC(18,2)) AS PAGO_EXERC "
            "FROM DESPESA_NIVEL(?, ?) A INNER JOIN DESDIS B ON B.FICHA = A.FICHA AND B.EXTRA = 'N' ");
        // The period's dates bind the two placeholders of DESPESA_NIVEL. They come before any
        // parameter the filter appends.
        QVariantList params{periodo.first, periodo.last};
        filtro(filter, B, sql, params);
        sql += QStringLiteral("GROUP BY A.CATEC, B.FONCODIGO, B.CODLO, B.FUNCAO, B.SUBFUNCAO, B.PROGRAMA, B.PROJATIV");
        auto c = ctx.db.select(sql, params);
        const auto kc = keyColumns(*c);
        std::array<int, 7> vc;
        for (int i = 0; i < 7; ++i)
            vc[size_t(i)] = layout::columnIndex(*c, kValorColunas[i]);
        while (c->next()) {
            Valores v;
            for (int i = 0; i < 7; ++i)
                v.v[size_t(i)] = valorCampo(c->value(vc[size_t(i)]));
            // The GROUP BY covers the same seven columns as the key, so each key arrives once.
            valores.insert(keyOf(*c, kc), v);
        }
    }

    // The header is written only after every read is done, and counts as one progress step.
    anexo01::escreverCabecalho(ctx, nome);
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    // The programmes, the projects and activities and the budget units written
    // in records "10", "20" and "3" (trimmed codes): a budget line that refers
    // to another is logged.
    QSet<QString> programasEscritos;
    // Codes are stored trimmed because the line loop trims before its lookups. Actions are keyed
    // by programme and action together.
    QSet<QPair<QString, QString>> acoesEscritas;
    QSet<QString> unidadesEscritas;
    // 2. Programmes.
    {
        layout::RecordWriter r(w, a01::programa());
        for (const UnionRows::Row& p : programas.ordered()) {
            const QString codigo = p[0].text;
            const QString nomeProg = p[1].text;
            // A missing name is logged, but the record is still written with the empty name.
            if (trimControl(nomeProg).isEmpty())
                w.logErro(kReg, CampoVazio,
                          QStringLiteral("PROGRAMA ") + codigo + QString::fromUtf8(" SEM DESCRIÇÃO NA TABELA DA DESPESA"),
                          QStringLiteral("PROGRAMA"));
            programasEscritos.insert(trimControl(codigo));
            r.set("PROGRAMA", codigo).set("NOME", nomeProg);
            r.write();
        }
    }
    // 3. Projects and activities.
    {
        layout::RecordWriter r(w, a01::projetoAtividade());
        for (const UnionRows::Row& a : acoes.ordered()) {
            const QString projativ = a[0].text;
            const QString nomeAcao = a[1].text;
            const QString programa = a[2].text;
            if (trimControl(nomeAcao).isEmpty())
                w.logErro(kReg, CampoVazio,
                          QStringLiteral("PROJETO/ATIVIDADE ") + projativ
                              + QString::fromUtf8(" SEM DESCRIÇÃO NA TABELA DA DESPESA"),
                          QStringLiteral("PROJETO/ATIVIDADE"));
            // The pair is built as (programme, action), the same order the line loop uses for its
            // lookup.
            acoesEscritas.insert({trimControl(programa), trimControl(projativ)});
            r.set("PROGRAMA", programa).set("PROJATIV", projativ).set("NOME", nomeAcao);
            r.write();
        }
    }
    // 4. Budget units.
    {
        layout::RecordWriter r(w, a01::unidade());
        for (const UnionRows::Row& u : unidades.ordered()) {
            const QString unidade = u[0].text;
            const QString nomeUnidade = u[1].text;
            if (trimControl(nomeUnidade).isEmpty())
                w.logErro(kReg, CampoVazio,
                          QString::fromUtf8("UNIDADE ORÇAMENTÁRIA ") + trimControl(unidade)
                              + QString::fromUtf8(" SEM DESCRIÇÃO NA TABELA DA DESPESA"),
                          QStringLiteral("UNIDADE"));
            // Only units that have a record "3" enter this set, so the line loop can tell
            // registered units from unregistered ones.
            unidadesEscritas.insert(trimControl(unidade));
            r.set("UNIDADE", unidade).set("NOME", nomeUnidade);
            r.write();
        }
    }
    ctx.progress.processEvents();
    // 7. Budget lines.
    layout::RecordWriter r4(w, a01::despesa());
    const QString fonte = QStringLiteral("FONTE DE RECURSO");
    const QString ficha = QStringLiteral("EMPENHO/FICHA");
    for (const Linha& l : linhas) {
        QString catec = l.catecVuk;
        // For example, "3.3.90.39.00" becomes "33903900", and the record keeps its first 8
        // characters.
        catec.remove(QLatin1Char('.'));
        if (trimControl(catec).isEmpty())
            w.logErro(kReg, CampoVazio, QStringLiteral("CODIGO DA DESPESA"), QStringLiteral("DESPESA_NIVEL"));
        // A key with no row in either hash gets default values. Bimester amounts reach only keys
        // that some EXTRA 'N' line grouped to, while payables reach any line whose key matches.
        const Valores v = valores.value(l.key);
        const Decimal rp = restos.value(l.key);

        if (trimControl(catec).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("CÓDIGO DESPESA VUK NÃO INFORMADA"), QStringLiteral("DESPESA"));
        if (trimControl(l.grupo).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("FONTE DE RECURSO GRUPO VUK NÃO INFORMADA"), fonte);
        if (trimControl(l.codigo).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("FONTE DE RECURSO CODIGO VUK NÃO INFORMADA"), fonte);
        if (trimControl(l.programa).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("EMPENHO/FICHA - PROGRAMA NÃO INFORMADO"), ficha);
        if (trimControl(l.projativ).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("EMPENHO/FICHA - PROJETO/ATIVIDADE NÃO INFORMADO"), ficha);
        if (trimControl(l.funcao).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("EMPENHO/FICHA - FUNCÃO NÃO INFORMADO"), ficha);
        if (trimControl(l.subfuncao).isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("EMPENHO/FICHA - SUBFUNCAO NÃO INFORMADO"), ficha);
        if (trimControl(l.grupo).isEmpty())
            w.logErro(kReg, CampoVazio, QStringLiteral("FONTE DE RECURSO VUK"), fonte);
        // When anexo01::codigoFonteCurto holds for the code, the line is logged as invalid
        // information and is still written.
        if (anexo01::codigoFonteCurto(l.codigo))
            w.logErro(kReg, InformacaoInvalida, QStringLiteral("FONTE DE RECURSO VUK"), fonte);
        // A programme or action that is not registered has no record "10" or "20".
        const QString programa = trimControl(l.programa);
        const QString projativ = trimControl(l.projativ);
        // Empty codes were already logged above, so they are not logged again as not registered.
        if (!programa.isEmpty() && !programasEscritos.contains(programa))
            w.logErro(kReg, RegistroNaoEncontrado,
                      QStringLiteral("PROGRAMA ") + programa + QString::fromUtf8(" NÃO CADASTRADO NA TABELA DA DESPESA"),
                      QStringLiteral("PROGRAMA"));
        // The action is looked up together with its programme, so an action written only under
        // another programme counts as not registered.
        if (!projativ.isEmpty() && !acoesEscritas.contains({programa, projativ}))
            w.logErro(kReg, RegistroNaoEncontrado,
                      QStringLiteral("PROJETO/ATIVIDADE ") + projativ + QStringLiteral(" DO PROGRAMA ") + programa
                          + QString::fromUtf8(" NÃO CADASTRADO NA TABELA DA DESPESA"),
                      QStringLiteral("PROJETO/ATIVIDADE"));
        // A line without a unit, or with one that is not registered, has no record "3".
        const QString unidade = trimControl(l.codlo);
        if (unidade.isEmpty())
            w.logErro(kReg, CampoVazio, QString::fromUtf8("EMPENHO/FICHA - UNIDADE ORÇAMENTÁRIA NÃO INFORMADA"), ficha);
        else if (!unidadesEscritas.contains(unidade))
            w.logErro(kReg, RegistroNaoEncontrado,
                      QString::fromUtf8("UNIDADE ORÇAMENTÁRIA ") + unidade
                          + QString::fromUtf8(" NÃO CADASTRADA NA TABELA DA DESPESA"),
                      QStringLiteral("UNIDADE"));

        // Fields are cut to their widths here: category 8, unit 11, function plus subfunction 5,
        // programme and action 4. For example, function "10" and subfunction "301" give "10301".
        r4.set("CATEC", catec.left(8))
            .set("FONTE", anexo01::codigoFonte(l.induso, l.grupo, l.codigo))
            .set("CODLO", l.codlo.left(11))
            .set("FUNCIONAL", (l.funcao + l.subfuncao).left(5))
            .set("PROGRAMA", l.programa.left(4))
            .set("PROJATIV", l.projativ.left(4));
        for (int i = 0; i < 7; ++i)
            r4.set(kValorColunas[i], v.v[size_t(i)]);
        // The unprocessed payables summed for this line's key, or a default Decimal when no
        // commitment matched.
        r4.set("RPNPROC", rp);
        r4.write();
        ctx.progress.stepRecord();
    }
    ctx.progress.processEvents();
    // The commit comes after the last line record. The trailer and the close need no further
    // reads.
    transaction.commit();

    layout::RecordWriter trailer(w, a01::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    // The file is closed only after the trailer has been written and counted.
    file.close();
}

} // namespace qolt

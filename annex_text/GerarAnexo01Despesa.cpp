#include "annex_text/GerarAnexo01Despesa.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/BimesterPeriod.h"
#include "annex_text/CarriedOverCommitments.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QHash>
#include <QSet>
#include <array>

namespace qolt {

namespace {

const QString kReg = QStringLiteral("1");

// The seven values that identify a budget line's amounts: category, source,
// unit, local function and subfunction, programme, project or activity.
using LineKey = QStringList;

struct Valores {
    std::array<Decimal, 7> v; // DOT_INICIAL, DOT_ATUAL, EMP_BIM, EMP_EXERC, LIQ_BIM, LIQ_EXERC, PAGO_EXERC
};

const char* const kValorColunas[7] = {"DOT_INICIAL", "DOT_ATUAL", "EMP_BIM", "EMP_EXERC",
                                      "LIQ_BIM",     "LIQ_EXERC", "PAGO_EXERC"};

// Appends the run's filter on `alias` to a statement.
void filtro(const RunFilter& filter, const QString& alias, QString& sql, QVariantList& params)
{
    filter.where(alias).appendTo(sql, params);
}

LineKey keyOf(const sql::Cursor& c, const std::array<int, 7>& cols)
{
    LineKey k;
    for (int i : cols)
        k << textoCampo(c.value(i));
    return k;
}

std::array<int, 7> keyColumns(const sql::Cursor& c)
{
    return {layout::columnIndex(c, "CATEC"),    layout::columnIndex(c, "FONTERECURSO"),
            layout::columnIndex(c, "CODLO"),    layout::columnIndex(c, "FUNCAO_LOCAL"),
            layout::columnIndex(c, "SUBFUNCAO_LOCAL"), layout::columnIndex(c, "PROGRAMA"),
            layout::columnIndex(c, "PROJATIV")};
}

// The classification of a carried-over commitment, taken from its earlier
// classification (CFPRO_ANT: "ff.sss.pppp.aaaa").
const QString kCarriedFuncao = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 1 FOR 2) AS VARCHAR(2))");
const QString kCarriedSubfuncao = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 4 FOR 3) AS VARCHAR(3))");
const QString kCarriedPrograma = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 8 FOR 4) AS VARCHAR(4))");
const QString kCarriedProjativ = QStringLiteral("CAST(SUBSTRING(A.CFPRO_ANT FROM 13 FOR 4) AS VARCHAR(4))");
const QString kCarried = QStringLiteral("WHERE SUBSTRING(B.BALCO FROM 1 FOR 4) = '3211' AND B.EXTRA = 'S' ");

// The commitments on their budget lines (alias A and B).
QString carriedFrom()
{
    return QStringLiteral("FROM DESPES A ") + commitmentLineJoin(QStringLiteral("A"), QStringLiteral("B"));
}

} // namespace

void GerarAnexo01Despesa(RunContext& ctx)
{
    namespace a01 = layout::anexo01;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;
    const RunFilter& filter = ctx.filter;
    const QString B = QStringLiteral("B");

    ctx.progress.setRecordsMaximum(0);
    const QString nome = QStringLiteral("A1D_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    const BimesterPeriod periodo = BimesterPeriod::of(f.ANO, f.bim);

    // 1. Budget lines of the exercise and those the carried-over payables still use.
    QString linhasSql = QStringLiteral(
        "SELECT COALESCE(B.CATEC, '0.0.00.00.00') AS CATEC, TC.COD_VUK AS CATEC_VUK, B.FONINDUSO, "
        "FG.FONGRUPOVUK, FC.FONCODIGOVUK AS FONCODIGOVUK, B.FONCODIGO AS FONTERECURSO, B.CODLO, "
        "TF.FUNCAO_VUK AS FUNCAO, TS.SUBFUNCAO_VUK AS SUBFUNCAO, B.FUNCAO AS FUNCAO_LOCAL, "
        "B.SUBFUNCAO AS SUBFUNCAO_LOCAL, B.PROGRAMA, B.PROJATIV "
        "FROM DESDIS B LEFT JOIN TABCATEC TC ON TC.CATEC = B.CATEC "
        "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = B.FONGRUPO LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = B.FONCODIGO "
        "LEFT JOIN TABFUNCAO TF ON TF.FUNCAO = B.FUNCAO LEFT JOIN TABSUBFUNCAO TS ON TS.SUBFUNCAO = B.SUBFUNCAO "
        "WHERE B.EXTRA = 'N' ");
    QVariantList linhasParams;
    filtro(filter, B, linhasSql, linhasParams);
    linhasSql += QStringLiteral(
        "UNION SELECT COALESCE(A.CATEC_ANT, '0.0.00.00.00') AS CATEC, TC.COD_VUK AS CATEC_VUK, "
        "COALESCE(A.FRI, B.FONINDUSO) AS FONINDUSO, FG.FONGRUPOVUK, COALESCE(FC.FONCODIGOVUK, '000') AS FONCODIGOVUK, "
        "COALESCE(A.FRC, B.FONCODIGO) AS FONTERECURSO, A.CODLO_ANT AS CODLO, "
        "TF.FUNCAO_VUK AS FUNCAO, TS.SUBFUNCAO_VUK AS SUBFUNCAO, ")
        + kCarriedFuncao + QStringLiteral(" AS FUNCAO_LOCAL, ") + kCarriedSubfuncao
        + QStringLiteral(" AS SUBFUNCAO_LOCAL, ") + kCarriedPrograma + QStringLiteral(" AS PROGRAMA, ")
        + kCarriedProjativ
        + QStringLiteral(" AS PROJATIV ") + carriedFrom()
        + QStringLiteral("LEFT JOIN TABCATEC TC ON TC.CATEC = A.CATEC_ANT "
                         "LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = COALESCE(A.FRG, B.FONGRUPO) "
                         "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = COALESCE(A.FRC, B.FONCODIGO) "
                         "LEFT JOIN TABFUNCAO TF ON TF.FUNCAO = ")
        + kCarriedFuncao + QStringLiteral(" LEFT JOIN TABSUBFUNCAO TS ON TS.SUBFUNCAO = ") + kCarriedSubfuncao
        + QLatin1Char(' ') + kCarried;
    filtro(filter, B, linhasSql, linhasParams);
    linhasSql += QStringLiteral("ORDER BY 1, 3, 6, 7, 10, 11, 12, 13");

    struct Linha {
        LineKey key;
        QString catecVuk, induso, grupo, codigo, funcao, subfuncao, programa, projativ, codlo;
    };
    QList<Linha> linhas;
    {
        auto c = ctx.db.select(linhasSql, linhasParams);
        const auto kc = keyColumns(*c);
        const int cVuk = layout::columnIndex(*c, "CATEC_VUK");
        const int cInduso = layout::columnIndex(*c, "FONINDUSO");
        const int cGrupo = layout::columnIndex(*c, "FONGRUPOVUK");
        const int cCodigo = layout::columnIndex(*c, "FONCODIGOVUK");
        const int cFuncao = layout::columnIndex(*c, "FUNCAO");
        const int cSub = layout::columnIndex(*c, "SUBFUNCAO");
        while (c->next())
            linhas << Linha{keyOf(*c, kc),
                            textoCampo(c->value(cVuk)),
                            textoCampo(c->value(cInduso)),
                            textoCampo(c->value(cGrupo)),
                            textoCampo(c->value(cCodigo)),
                            textoCampo(c->value(cFuncao)),
                            textoCampo(c->value(cSub)),
                            textoCampo(c->value(kc[5])),
                            textoCampo(c->value(kc[6])),
                            textoCampo(c->value(kc[2]))};
    }
    ctx.progress.setRecordsMaximum(int(linhas.size()) + 2);

    // 5. The bimester's values of every budget line of the exercise, by its local classification.
    QHash<LineKey, Valores> valores;
    {
        QString sql = QStringLiteral(
            "SELECT A.CATEC AS CATEC, B.FONCODIGO AS FONTERECURSO, B.CODLO AS CODLO, B.FUNCAO AS FUNCAO_LOCAL, "
            "B.SUBFUNCAO AS SUBFUNCAO_LOCAL, B.PROGRAMA AS PROGRAMA, B.PROJATIV AS PROJATIV, "
            "CAST(SUM(A.DOTAC) AS NUMERIC(18,2)) AS DOT_INICIAL, "
            "CAST(SUM(A.DOTAC) + SUM(A.ALTDO) AS NUMERIC(18,2)) AS DOT_ATUAL, "
            "CAST(SUM(A.EMPMES) AS NUMERIC(18,2)) AS EMP_BIM, CAST(SUM(A.EMPATUAL) AS NUMERIC(18,2)) AS EMP_EXERC, "
            "CAST(SUM(A.LIQMES) AS NUMERIC(18,2)) AS LIQ_BIM, CAST(SUM(A.LIQATUAL) AS NUMERIC(18,2)) AS LIQ_EXERC, "
            "CAST(SUM(A.PAGOATUAL) AS NUMERIC(18,2)) AS PAGO_EXERC "
            "FROM DESPESA_NIVEL(?, ?) A INNER JOIN DESDIS B ON B.FICHA = A.FICHA AND B.EXTRA = 'N' ");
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
            valores.insert(keyOf(*c, kc), v);
        }
    }

    // 6. Unprocessed payables: carried-over commitments not liquidated in an
    // earlier year, by the classification they carry (their own, else their line's).
    QHash<LineKey, Decimal> restos;
    {
        QString sql = QStringLiteral(
            "SELECT CAST(SUBSTRING(Z.CATEC_ANT FROM 1 FOR 9) AS VARCHAR(15)) AS CATEC, "
            "COALESCE(Z.FRC, H.FONCODIGO) AS FONTERECURSO, COALESCE(Z.CODLO_ANT, H.CODLO) AS CODLO, "
            "COALESCE(CAST(SUBSTRING(Z.CFPRO_ANT FROM 1 FOR 2) AS VARCHAR(2)), H.FUNCAO) AS FUNCAO_LOCAL, "
            "COALESCE(CAST(SUBSTRING(Z.CFPRO_ANT FROM 4 FOR 3) AS VARCHAR(3)), H.SUBFUNCAO) AS SUBFUNCAO_LOCAL, "
            "COALESCE(CAST(SUBSTRING(Z.CFPRO_ANT FROM 8 FOR 4) AS VARCHAR(4)), H.PROGRAMA) AS PROGRAMA, "
            "COALESCE(CAST(SUBSTRING(Z.CFPRO_ANT FROM 13 FOR 4) AS VARCHAR(4)), H.PROJATIV) AS PROJATIV, ")
            + unprocessedPayablesSum(QStringLiteral("Z")) + QStringLiteral(" AS RPNPROC FROM DESPES Z ")
            + commitmentLineJoin(QStringLiteral("Z"), QStringLiteral("H"))
            + QStringLiteral("WHERE SUBSTRING(H.BALCO FROM 1 FOR 4) = '3211' ");
        QVariantList params;
        filtro(filter, QStringLiteral("H"), sql, params);
        sql += QStringLiteral("GROUP BY 1, 2, 3, 4, 5, 6, 7");
        auto c = ctx.db.select(sql, params);
        const auto kc = keyColumns(*c);
        const int cr = layout::columnIndex(*c, "RPNPROC");
        while (c->next())
            restos.insert(keyOf(*c, kc), valorCampo(c->value(cr)));
    }

    anexo01::escreverCabecalho(ctx, nome);
    ctx.progress.stepRecord();
    ctx.progress.processEvents();

    // The programmes and the projects and activities written in records "10"
    // and "20" (trimmed codes): a budget line that refers to another is logged.
    QSet<QString> programasEscritos;
    QSet<QPair<QString, QString>> acoesEscritas;
    // 2. Programmes.
    {
        QString sql = QStringLiteral("SELECT DISTINCT B.PROGRAMA, TABPROGRAMA.NOME FROM DESDIS B "
                                     "INNER JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = B.PROGRAMA WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        const QString programa = QStringLiteral("COALESCE(") + kCarriedPrograma + QStringLiteral(", B.PROGRAMA)");
        sql += QStringLiteral("UNION SELECT DISTINCT ") + programa
            + QStringLiteral(" AS PROGRAMA, TABPROGRAMA.NOME ") + carriedFrom()
            + QStringLiteral("LEFT JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = ")
            + programa + QLatin1Char(' ') + kCarried;
        filtro(filter, B, sql, params);
        sql += QStringLiteral("ORDER BY 1");
        auto c = ctx.db.select(sql, params);
        const int cp = layout::columnIndex(*c, "PROGRAMA");
        const int cn = layout::columnIndex(*c, "NOME");
        layout::RecordWriter r(w, a01::programa());
        while (c->next()) {
            const QString codigo = textoCampo(c->value(cp));
            const QString nomeProg = textoCampo(c->value(cn));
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
        QString sql = QStringLiteral("SELECT DISTINCT B.PROJATIV, C.NOME, B.PROGRAMA FROM DESDIS B "
                                     "INNER JOIN TABPROJATIV C ON C.PROJATIV = B.PROJATIV WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        const QString projativ = QStringLiteral("COALESCE(") + kCarriedProjativ + QStringLiteral(", B.PROJATIV)");
        sql += QStringLiteral("UNION SELECT DISTINCT ") + projativ + QStringLiteral(" AS PROJATIV, C.NOME, ")
            + kCarriedPrograma
            + QStringLiteral(" AS PROGRAMA ") + carriedFrom() + QStringLiteral("LEFT JOIN TABPROJATIV C ON C.PROJATIV = ")
            + projativ + QLatin1Char(' ') + kCarried;
        filtro(filter, B, sql, params);
        sql += QStringLiteral("ORDER BY 1, 3");
        auto c = ctx.db.select(sql, params);
        const int ca = layout::columnIndex(*c, "PROJATIV");
        const int cn = layout::columnIndex(*c, "NOME");
        const int cp = layout::columnIndex(*c, "PROGRAMA");
        layout::RecordWriter r(w, a01::projetoAtividade());
        while (c->next()) {
            const QString programa = textoCampo(c->value(cp));
            const QString projativ = textoCampo(c->value(ca));
            const QString nomeAcao = textoCampo(c->value(cn));
            if (trimControl(nomeAcao).isEmpty())
                w.logErro(kReg, CampoVazio,
                          QStringLiteral("PROJETO/ATIVIDADE ") + projativ
                              + QString::fromUtf8(" SEM DESCRIÇÃO NA TABELA DA DESPESA"),
                          QStringLiteral("PROJETO/ATIVIDADE"));
            acoesEscritas.insert({trimControl(programa), trimControl(projativ)});
            r.set("PROGRAMA", programa).set("PROJATIV", projativ).set("NOME", nomeAcao);
            r.write();
        }
    }
    // 4. Budget units.
    {
        QString sql = QStringLiteral("SELECT DISTINCT B.CODLO AS UNIDADE, C.NOME FROM DESDIS B "
                                     "INNER JOIN TABUNIDADE C ON C.PODER = B.PODER AND C.ORGAO = B.ORGAO "
                                     "AND C.UNIDADE = B.UNIDADE WHERE B.EXTRA = 'N' ");
        QVariantList params;
        filtro(filter, B, sql, params);
        sql += QStringLiteral("UNION SELECT DISTINCT A.CODLO_ANT AS UNIDADE, C.NOME ") + carriedFrom()
            + QStringLiteral("INNER JOIN TABUNIDADE C ON C.PODER || C.ORGAO || C.UNIDADE = A.CODLO_ANT ") + kCarried;
        filtro(filter, B, sql, params);
        sql += QStringLiteral("ORDER BY 1");
        auto c = ctx.db.select(sql, params);
        const int cu = layout::columnIndex(*c, "UNIDADE");
        const int cn = layout::columnIndex(*c, "NOME");
        layout::RecordWriter r(w, a01::unidade());
        while (c->next()) {
            r.set("UNIDADE", textoCampo(c->value(cu))).set("NOME", textoCampo(c->value(cn)));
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
        catec.remove(QLatin1Char('.'));
        if (trimControl(catec).isEmpty())
            w.logErro(kReg, CampoVazio, QStringLiteral("CODIGO DA DESPESA"), QStringLiteral("DESPESA_NIVEL"));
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
        if (trimControl(l.codigo).size() < 3)
            w.logErro(kReg, InformacaoInvalida, QStringLiteral("FONTE DE RECURSO VUK"), fonte);
        // A programme or action that is not registered has no record "10" or "20".
        const QString programa = trimControl(l.programa);
        const QString projativ = trimControl(l.projativ);
        if (!programa.isEmpty() && !programasEscritos.contains(programa))
            w.logErro(kReg, RegistroNaoEncontrado,
                      QStringLiteral("PROGRAMA ") + programa + QString::fromUtf8(" NÃO CADASTRADO NA TABELA DA DESPESA"),
                      QStringLiteral("PROGRAMA"));
        if (!projativ.isEmpty() && !acoesEscritas.contains({programa, projativ}))
            w.logErro(kReg, RegistroNaoEncontrado,
                      QStringLiteral("PROJETO/ATIVIDADE ") + projativ + QStringLiteral(" DO PROGRAMA ") + programa
                          + QString::fromUtf8(" NÃO CADASTRADO NA TABELA DA DESPESA"),
                      QStringLiteral("PROJETO/ATIVIDADE"));

        r4.set("CATEC", catec.left(8))
            .set("FONTE", anexo01::codigoFonte(l.induso, l.grupo, l.codigo))
            .set("CODLO", l.codlo.left(11))
            .set("FUNCIONAL", (l.funcao + l.subfuncao).left(5))
            .set("PROGRAMA", l.programa.left(4))
            .set("PROJATIV", l.projativ.left(4));
        for (int i = 0; i < 7; ++i)
            r4.set(kValorColunas[i], v.v[size_t(i)]);
        r4.set("RPNPROC", rp);
        r4.write();
        ctx.progress.stepRecord();
    }
    ctx.progress.processEvents();
    transaction.commit();

    layout::RecordWriter trailer(w, a01::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt

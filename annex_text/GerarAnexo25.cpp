#include "annex_text/GerarAnexo25.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/AnnexHeader.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo25Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QHash>

namespace qolt {

namespace {

// The supplier and the organ are joined so that an advance whose supplier or
// organ is not registered is still read: it is left out of the file and
// logged (CODIF_FORNECEDOR and ORGAO_CADASTRADO are NULL for it).
constexpr layout::ColumnTable<17> kAdiantamentos{{{
    {"EMPRESA", "B.EMPRESA"},
    {"PROCESSO", "A.PROC"},
    {"ORGAO_BENEFICIADO", "T.NOME"},
    {"OBJETO", "CAST(SUBSTRING(A.PRODU FROM 1 FOR 50) AS VARCHAR(50))"},
    {"FUNDAMENTACAO_LEGAL", "CAST('06' AS VARCHAR(2))"},
    {"NOME", "C.NOME"},
    {"CPF", "C.INSMF"},
    {"MATRICULA", "C.MATRICULA"},
    {"CARGO", "C.CARGO"},
    {"DATA_CONCESSAO", "A.DATAE"},
    {"EMPENHO", "A.NEMPG"},
    {"VALOR_SUPRIMENTO", "A.VADEM"},
    {"CODIF", "A.CODIF"},
    {"CODIF_FORNECEDOR", "C.CODIF"},
    {"PODER", "B.PODER"},
    {"ORGAO", "B.ORGAO"},
    {"ORGAO_CADASTRADO", "T.ORGAO"},
}}};
consteval int ad(std::string_view name) { return kAdiantamentos.index(name); }

// A commitment's entity is that of its budget line. The delivery date and the
// total advanced are those of the process (in the return's entity): its first
// advance is the earliest by date, then by key.
constexpr layout::ColumnTable<8> kDevolucoes{{{
    {"EMPRESA", "C.EMPRESA"},
    {"EMPENHO", "A.NEMPG"},
    {"PROCESSO", "A.PROC"},
    {"DATAENTREGA",
     "(SELECT FIRST 1 Z.DATAE FROM DESPES Z INNER JOIN DESDIS Y ON Y.FICHA = Z.FICHA "
     "WHERE Z.PROC = A.PROC AND Y.EMPRESA = C.EMPRESA AND Z.TPEM = 'AD' ORDER BY Z.DATAE, Z.PKEMP)"},
    {"VALOR", "(SELECT SUM(Z.VADEM) FROM DESPES Z INNER JOIN DESDIS Y ON Y.FICHA = Z.FICHA "
              "WHERE Z.PROC = A.PROC AND Y.EMPRESA = C.EMPRESA AND Z.TPEM = 'AD')"},
    {"SALDO", "SUM(A.VADEM)"},
    {"DATARECOLHIMENTO", "A.DATAE"},
    {"DATAPRESTACAO", "B.DTPRESTACAO"},
}}};
consteval int dv(std::string_view name) { return kDevolucoes.index(name); }

// Entity and commitment number: the key that ties a return to its advance.
using Empenho = QPair<QString, QString>;

Empenho empenhoDe(const QVariant& empresa, const QVariant& nempg)
{
    return {textoCampo(empresa).trimmed(), textoCampo(nempg).trimmed()};
}

const QString kPrazo = QStringLiteral("30");

} // namespace

namespace anexo25 {

Statements readStatements(const RunFields& fields, const RunFilter& filter)
{
    QString m1, m2;
    RunFields::monthsOf(fields.bim, m1, m2);
    Statements s;
    s.adiantamentos = QStringLiteral("SELECT ") + kAdiantamentos.selectList()
        + QStringLiteral(" FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
                         "LEFT JOIN DESFOR C ON C.CODIF = A.CODIF "
                         "LEFT JOIN TABORGAO T ON T.PODER = B.PODER AND T.ORGAO = B.ORGAO "
                         "WHERE A.TPEM = 'AD' AND B.EXTRA = 'N' ");
    filter.where(QStringLiteral("B")).appendTo(s.adiantamentos, s.adiantamentosParams);
    s.adiantamentos += QStringLiteral("AND A.VADEM > 0 AND EXTRACT(MONTH FROM A.DATAE) IN (?, ?) "
                                      "AND EXTRACT(YEAR FROM A.DATAE) = ? "
                                      "ORDER BY A.DATAE, B.EMPRESA, A.NEMPG, A.PKEMP");
    s.adiantamentosParams << m1.toInt() << m2.toInt() << fields.ANO.toInt();

    // Returns of the same process, day and accountability date are one record.
    s.devolucoes = QStringLiteral("SELECT ") + kDevolucoes.selectList()
        + QStringLiteral(" FROM DESPES A LEFT JOIN DESPESAD B ON B.PKEMP = A.PKEMP "
                         "INNER JOIN DESDIS C ON C.FICHA = A.FICHA WHERE C.EXTRA = 'N' ");
    filter.where(QStringLiteral("C")).appendTo(s.devolucoes, s.devolucoesParams);
    s.devolucoes += QStringLiteral("AND A.TPEM = 'DA' "
                                   "GROUP BY C.EMPRESA, A.NEMPG, A.PROC, A.DATAE, B.DTPRESTACAO "
                                   "ORDER BY C.EMPRESA, A.NEMPG, A.DATAE, B.DTPRESTACAO, A.PROC");
    return s;
}

} // namespace anexo25

void GerarAnexo25(RunContext& ctx)
{
    namespace a25 = layout::anexo25;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;

    ctx.progress.setRecordsMaximum(0);
    const QString nome = QStringLiteral("A25_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);

    // Both statements read in one transaction; the returns are grouped by
    // their commitment so that each advance finds its own.
    QList<QVariantList> adiantamentos;
    QHash<Empenho, QList<QVariantList>> devolucoes;
    {
        sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
        const anexo25::Statements st = anexo25::readStatements(f, ctx.filter);
        adiantamentos = layout::readRows(ctx.db, st.adiantamentos, st.adiantamentosParams, kAdiantamentos);
        for (const QVariantList& row :
             layout::readRows(ctx.db, st.devolucoes, st.devolucoesParams, kDevolucoes))
            devolucoes[empenhoDe(row[dv("EMPRESA")], row[dv("EMPENHO")])] << row;
        transaction.commit();
    }
    // One step for the header, one per advance and one for the trailer.
    ctx.progress.setRecordsMaximum(int(adiantamentos.size()) + 2);

    writeAnnexHeader(w, a25::header(), nome, f);
    ctx.progress.stepRecord();

    layout::RecordWriter r1(w, a25::adiantamento());
    layout::RecordWriter r2(w, a25::devolucao());
    const QString reg1 = QStringLiteral("1");
    const QString reg2 = QStringLiteral("2");
    for (const QVariantList& a : adiantamentos) {
        const QString empenho = textoCampo(a[ad("EMPENHO")]);
        const QString processo = textoCampo(a[ad("PROCESSO")]);
        // An advance whose supplier or organ is not registered is left out
        // (with its returns) and named in the log with what it lacks.
        const bool semFornecedor = a[ad("CODIF_FORNECEDOR")].isNull();
        const bool semOrgao = a[ad("ORGAO_CADASTRADO")].isNull();
        if (semFornecedor || semOrgao) {
            const QString adiantamento = QStringLiteral("EMPENHO ") + trimControl(empenho) + QStringLiteral(" PROCESSO ")
                + trimControl(processo) + QStringLiteral(" - ");
            if (semFornecedor)
                w.logErro(reg1, RegistroNaoEncontrado,
                          adiantamento + QStringLiteral("FORNECEDOR ") + trimControl(textoCampo(a[ad("CODIF")]))
                              + QString::fromUtf8(" NÃO CADASTRADO"),
                          QStringLiteral("DESFOR"));
            if (semOrgao)
                w.logErro(reg1, RegistroNaoEncontrado,
                          adiantamento + QString::fromUtf8("ÓRGÃO ") + trimControl(textoCampo(a[ad("PODER")]))
                              + QLatin1Char('.') + trimControl(textoCampo(a[ad("ORGAO")]))
                              + QString::fromUtf8(" NÃO CADASTRADO"),
                          QStringLiteral("TABORGAO"));
            // Each of its returns, which would have followed it as a record "2", is named too.
            for (const QVariantList& d : devolucoes.value(empenhoDe(a[ad("EMPRESA")], a[ad("EMPENHO")])))
                w.logErro(reg2, RegistroNaoEncontrado,
                          QString::fromUtf8("DEVOLUÇÃO DO EMPENHO ") + trimControl(empenho) + QStringLiteral(" PROCESSO ")
                              + trimControl(textoCampo(d[dv("PROCESSO")])) + QStringLiteral(" DE ")
                              + textoData(d[dv("DATARECOLHIMENTO")])
                              + QString::fromUtf8(" FORA DO ARQUIVO: ADIANTAMENTO NÃO ESCRITO"),
                          QStringLiteral("DESPES"));
            ctx.progress.stepRecord();
            continue;
        }
        if (r1.formatted("PROCESSO", processo).trimmed().isEmpty())
            w.logErro(reg1, CampoVazio, QStringLiteral("PROCESSO DO EMPENHO ") + empenho, QStringLiteral("EMPENHO"));
        QString cpf = textoCampo(a[ad("CPF")]);
        cpf.remove(QLatin1Char('.')).remove(QLatin1Char('-'));
        if (r1.formatted("CPF", cpf).trimmed().isEmpty())
            w.logErro(reg1, CampoVazio, QStringLiteral("DOCUMENTO DO FORNECEDOR DO EMPENHO ") + empenho,
                      QStringLiteral("FORNECEDOR"));
        r1.set("BIM", f.bim)
            .set("ANO", f.ANO)
            .set("PROCESSO", processo)
            .set("ORGAO_BENEFICIADO", textoCampo(a[ad("ORGAO_BENEFICIADO")]))
            .set("OBJETO", textoCampo(a[ad("OBJETO")]))
            .set("FUNDAMENTACAO_LEGAL", textoCampo(a[ad("FUNDAMENTACAO_LEGAL")]))
            .set("NOME", textoCampo(a[ad("NOME")]))
            .set("CPF", cpf)
            .set("MATRICULA", textoCampo(a[ad("MATRICULA")]))
            .set("CARGO", textoCampo(a[ad("CARGO")]))
            .setDate("DATA_CONCESSAO", a[ad("DATA_CONCESSAO")])
            .set("EMPENHO", empenho)
            .set("VALOR_SUPRIMENTO", valorCampo(a[ad("VALOR_SUPRIMENTO")]));
        r1.write();

        for (const QVariantList& d : devolucoes.value(empenhoDe(a[ad("EMPRESA")], a[ad("EMPENHO")]))) {
            const QString proc = textoCampo(d[dv("PROCESSO")]);
            if (r2.formatted("PROCESSO", proc).trimmed().isEmpty())
                w.logErro(reg2, CampoVazio, QStringLiteral("PROCESSO"), QStringLiteral("DESPES"));
            // The returns' values are negative: the returned balance is their sum negated.
            r2.set("BIM", f.bim)
                .set("ANO", f.ANO)
                .set("PROCESSO", proc)
                .setDate("DATAENTREGA", d[dv("DATAENTREGA")])
                .set("PRAZO", kPrazo)
                .set("VALOR", valorCampo(d[dv("VALOR")]))
                .set("SALDO", -valorCampo(d[dv("SALDO")]))
                .setDate("DATARECOLHIMENTO", d[dv("DATARECOLHIMENTO")])
                .setDate("DATAPRESTACAO", d[dv("DATAPRESTACAO")]);
            r2.write();
        }
        ctx.progress.stepRecord();
    }

    layout::RecordWriter trailer(w, a25::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt

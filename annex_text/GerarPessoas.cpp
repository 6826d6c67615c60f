#include "annex_text/GerarPessoas.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/AnnexHeader.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/PessoasLayout.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/text/CheckDigits.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

namespace qolt {

namespace {

struct Pessoa {
    QString doc;
    QString nome;
    QString tipo;
    QString ordena;
    QString entidade; // the entity of a treasurer; empty for a supplier
    int vezes;        // register rows of the same person
};

const QString kFornecedor = QStringLiteral("Fornecedor");

} // namespace

namespace pessoas {

Statement readStatement(const RunFields& fields, const RunFilter& filter)
{
    // Suppliers: a supplier whose document is the CPF of an authorising
    // officer (by period, by budget unit or by value) is marked as one. A
    // supplier marked 'B' is blocked and left out, unless it was blocked in
    // the exercise during the bimester or after it (its blocking month is not
    // before the bimester's first month): the bimester's commitments may still
    // name it. Every other supplier, a NULL mark included, is listed. Suppliers registered
    // more than once with the same document, name and type are one person,
    // whose register rows are counted (VEZES) so that the repetition is logged.
    Statement s;
    s.sql = QStringLiteral(
        "SELECT DOC, NOMEFOR, TIPO, ORDENA, ENTIDADE, COUNT(*) AS VEZES FROM ("
        "SELECT F.INSMF AS DOC, F.NOMEFOR AS NOMEFOR, "
        "CAST(CASE WHEN F.CODTIP = '01' THEN '1' WHEN F.CODTIP = '02' THEN '0' ELSE '' END AS VARCHAR(1)) AS TIPO, "
        "CAST(CASE WHEN COALESCE(F.INSMF, '') <> '' AND ("
        "EXISTS (SELECT 1 FROM ORDENPER P WHERE P.CPF = F.INSMF) "
        "OR EXISTS (SELECT 1 FROM TABAUTORIZADOR U WHERE U.CPF = F.INSMF) "
        "OR EXISTS (SELECT 1 FROM TABAUTORIZVALOR V WHERE V.CPF = F.INSMF)) "
        "THEN '1' ELSE '0' END AS VARCHAR(1)) AS ORDENA, "
        "CAST('' AS VARCHAR(11)) AS ENTIDADE "
        "FROM DESFOR F WHERE F.BLOQ_OPCAO IS DISTINCT FROM 'B' "
        "OR (EXTRACT(YEAR FROM F.DATA_BLOQ) = ? AND EXTRACT(MONTH FROM F.DATA_BLOQ) >= ?)) S "
        "GROUP BY DOC, NOMEFOR, TIPO, ORDENA, ENTIDADE "
        "UNION ALL "
        "SELECT A.CPF_TESOU AS DOC, A.NOME_TESOU AS NOMEFOR, CAST('0' AS VARCHAR(1)) AS TIPO, "
        "CAST('1' AS VARCHAR(1)) AS ORDENA, CAST(A.EMPRESA AS VARCHAR(11)) AS ENTIDADE, "
        "CAST(1 AS BIGINT) AS VEZES "
        "FROM TABEMPRESA A ");
    QString m1, m2;
    RunFields::monthsOf(fields.bim, m1, m2);
    s.params << fields.ANO.toInt() << m1.toInt();
    // Only the treasurer of the run's entity; every entity's for the consolidated run.
    if (!RunFilter::isConsolidatedEntity(filter.empresa())) {
        bool ok = false;
        const int n = filter.empresa().toInt(&ok);
        s.sql += QStringLiteral("WHERE A.EMPRESA = ? ");
        s.params << (ok ? QVariant(n) : QVariant(filter.empresa()));
    }
    // By document, then name and entity, so that equal documents always come in one order.
    s.sql += QStringLiteral("ORDER BY 1, 2, 5");
    return s;
}

} // namespace pessoas

void GerarPessoas(RunContext& ctx)
{
    namespace pes = layout::pessoas;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;

    ctx.progress.setRecordsMaximum(0);
    const QString nome = QStringLiteral("PES_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);

    QList<Pessoa> pessoas;
    {
        sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
        const pessoas::Statement st = pessoas::readStatement(f, ctx.filter);
        auto c = ctx.db.select(st.sql, st.params);
        const int cDoc = layout::columnIndex(*c, "DOC");
        const int cNome = layout::columnIndex(*c, "NOMEFOR");
        const int cTipo = layout::columnIndex(*c, "TIPO");
        const int cOrdena = layout::columnIndex(*c, "ORDENA");
        const int cEntidade = layout::columnIndex(*c, "ENTIDADE");
        const int cVezes = layout::columnIndex(*c, "VEZES");
        while (c->next())
            pessoas << Pessoa{textoCampo(c->value(cDoc)), textoCampo(c->value(cNome)), textoCampo(c->value(cTipo)),
                              textoCampo(c->value(cOrdena)), textoCampo(c->value(cEntidade)),
                              c->value(cVezes).toInt()};
        transaction.commit();
    }
    // One step for the header, one per person and one for the trailer.
    ctx.progress.setRecordsMaximum(int(pessoas.size()) + 2);

    writeAnnexHeader(w, pes::header(), nome, f);
    ctx.progress.stepRecord();

    layout::RecordWriter r1(w, pes::pessoa());
    const QString reg1 = QStringLiteral("1");
    for (const Pessoa& p : pessoas) {
        const QString doc = trimControl(p.doc);
        const QString tipo = trimControl(p.tipo);
        const QString entidade = trimControl(p.entidade);
        if (doc.isEmpty()) {
            if (!entidade.isEmpty())
                w.logErro(reg1, CampoVazio, QStringLiteral("CPF do Tesoureiro da entidade: ") + entidade);
            else
                w.logErro(reg1, CampoVazio, QStringLiteral("CNPJ/CPF"), QStringLiteral("Fornecedor "));
        }
        if (trimControl(p.nome).isEmpty()) {
            if (!entidade.isEmpty())
                w.logErro(reg1, CampoVazio, QStringLiteral("Nome do Tesoureiro da entidade: ") + entidade);
            else
                w.logErro(reg1, CampoVazio, QStringLiteral("Nome do Fornecedor: ") + doc, kFornecedor);
        }
        if (p.vezes > 1)
            w.logErro(reg1, InformacaoInvalida,
                      QStringLiteral("Fornecedor cadastrado %1 vezes: ").arg(p.vezes) + trimControl(p.nome), kFornecedor);
        if (tipo.isEmpty())
            w.logErro(reg1, InformacaoInvalida,
                      QStringLiteral("Tipo do Fornecedor inválido: ") + trimControl(p.nome), kFornecedor);
        // A document without digits passes both checks: it is logged above as empty only.
        // The digits are checked as the record writes them.
        if (tipo == QLatin1String("0") && !isValidCpf(PEGANUMERO(doc)))
            w.logErro(reg1, InformacaoInvalida, QStringLiteral("CPF"), kFornecedor);
        if (tipo == QLatin1String("1") && !isValidCnpj(PEGANUMERO(doc)))
            w.logErro(reg1, InformacaoInvalida, QStringLiteral("CNPJ"), kFornecedor);

        r1.set("TIPOPESSOA", tipo)
            .set("DOCUMENTO", doc)
            .set("NOME", trimControl(p.nome))
            .set("ORDENA", p.ordena);
        r1.write();
        ctx.progress.stepRecord();
    }

    layout::RecordWriter trailer(w, pes::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt

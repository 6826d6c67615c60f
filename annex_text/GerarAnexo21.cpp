#include "annex_text/GerarAnexo21.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/AnnexHeader.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo21Layout.h"
#include "annex_text/layout/ColumnTable.h"
#include "annex_text/layout/RecordWriter.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

#include <QHash>
#include <QSet>

namespace qolt {

namespace {

// The agreement's key keeps two register rows that agree in everything else
// apart (the rows of one agreement repeated by its commitments are one). The
// supplier is joined so that an agreement whose commitments have none is still
// read: SEM_FORNECEDOR is 1 on such a row and CODIF_AUSENTE names the missing
// supplier (both are constant on the other rows, which they leave as they are).
constexpr layout::ColumnTable<12> kConvenios{{{
    {"NumeroProcesso", "A.PROCESSO"},
    {"CNPJRecebedor", "C.INSMF"},
    {"NomeRecebedor", "A.NUMERO"},
    {"Objeto", "A.ESPECIF"},
    {"FonteRecurso", "A.FONCODIGO"},
    {"ValorFonte", "A.VALOR"},
    {"InicioVigencia", "A.DATA"},
    {"TerminoVigencia", "A.DTVENC"},
    {"DataPublicacao", "A.DTPUB"},
    {"CONVENIO", "A.CONVENIO"},
    {"SEM_FORNECEDOR", "CASE WHEN C.CODIF IS NULL THEN 1 ELSE 0 END"},
    {"CODIF_AUSENTE", "CASE WHEN C.CODIF IS NULL THEN D.CODIF END"},
}}};
consteval int cv(std::string_view name) { return kConvenios.index(name); }

// The executed value and the rendering of accounts are those of the
// agreement's earliest settlement (by date, then by value).
constexpr layout::ColumnTable<9> kRepasses{{{
    {"Processo", "B.PROCESSO"},
    {"Conta", "B.CONTA"},
    {"DataEntregaRecurso", "B.DTVENC"},
    {"ValorRepasse", "B.VALOR"},
    {"Balco", "B.BALCO"},
    {"DataRecSaldo", "D.DATAE"},
    {"ValorExecutado",
     "(SELECT FIRST 1 Z.VALOR FROM CADCONVQUITADO Z WHERE Z.CONVENIO = B.CONVENIO ORDER BY Z.DTLAN, Z.VALOR)"},
    {"DataPrestVodado",
     "(SELECT FIRST 1 Z.DTLAN FROM CADCONVQUITADO Z WHERE Z.CONVENIO = B.CONVENIO ORDER BY Z.DTLAN)"},
    {"CONVENIO", "B.CONVENIO"},
}}};
consteval int rp(std::string_view name) { return kRepasses.index(name); }

constexpr layout::ColumnTable<10> kAditivos{{{
    {"NumeroContrato", "B.PROCESSO"},
    {"CONTRATO", "A.CONTRATO"},
    {"NumeroTermo", "A.TERMO"},
    {"Objeto", "A.DESCRICAO"},
    {"ValorAditivo", "A.VALOR"},
    {"VigIni", "C.VIGENI"},
    {"VigFim", "C.VIGENF"},
    {"DataAssinatura", "C.DTASSI"},
    {"dtpubl", "C.DTPUBL"},
    {"CONVENIO", "B.CONVENIO"},
}}};
consteval int ac(std::string_view name) { return kAditivos.index(name); }

const QDate kDataZero(1899, 12, 30);
const QString kTabConvenio = QStringLiteral("CADCONV");

// The receiver's document without ".", "/" and "-".
QString semPontuacao(QString documento)
{
    return documento.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
}

} // namespace

namespace anexo21 {

QDate dataOuZero(const QVariant& value)
{
    const QDate d = dataDe(value);
    return d.isValid() ? d : kDataZero;
}

Statements readStatements(const RunFields& fields, const RunFilter& filter)
{
    QString m1, m2;
    RunFields::monthsOf(fields.bim, m1, m2);
    Statements s;
    s.params << m1.toInt() << m2.toInt();
    // The agreements are chosen by the month of their date, in any year, and
    // by the entity of the agreement in each of the three selections: the
    // run's entity whatever the filter's kind (a fund run writes the
    // agreements of the entity chosen in the list; agreements have no fund).
    const SqlFragment porConvenio = filter.runEntity(QStringLiteral("A"));
    const SqlFragment porRepasse = filter.runEntity(QStringLiteral("B"));
    s.params += porConvenio.params;
    s.algumConvenio =
        QStringLiteral("SELECT FIRST 1 A.CONVENIO FROM CADCONV A WHERE EXTRACT(MONTH FROM A.DATA) IN (?, ?) ")
        + porConvenio.sql;
    s.convenios = QStringLiteral("SELECT DISTINCT ") + kConvenios.selectList()
        + QStringLiteral(" FROM DESPES D INNER JOIN CADCONV A ON A.CONVENIO = D.CONVENIO "
                         "LEFT JOIN DESFOR C ON C.CODIF = D.CODIF "
                         "WHERE EXTRACT(MONTH FROM A.DATA) IN (?, ?) ")
        + porConvenio.sql
        + QStringLiteral("ORDER BY 1, 5, 6, 2, 3, 4, 7, 8, 9, 10, 11, 12");
    s.repasses = QStringLiteral("SELECT DISTINCT ") + kRepasses.selectList()
        + QStringLiteral(" FROM DESPES D INNER JOIN CONTRATOS A ON A.CODIGO = D.CONTRATO "
                         "INNER JOIN CADCONV B ON B.CONVENIO = D.CONVENIO "
                         "WHERE EXTRACT(MONTH FROM B.DATA) IN (?, ?) ")
        + porRepasse.sql + QStringLiteral("ORDER BY 1, 4, 2, 3, 5, 6, 7, 8, 9");
    s.aditivos = QStringLiteral("SELECT DISTINCT ") + kAditivos.selectList()
        + QStringLiteral(" FROM DESPES D INNER JOIN CONTRATOS C ON C.CODIGO = D.CONTRATO "
                         "INNER JOIN CONTRATOSADITAMENTO A ON A.CONTRATO = C.CODIGO "
                         "INNER JOIN CADCONV B ON B.CONVENIO = D.CONVENIO "
                         "WHERE EXTRACT(MONTH FROM B.DATA) IN (?, ?) ")
        + porRepasse.sql + QStringLiteral("ORDER BY 1, 2, 3, 10, 4, 5, 6, 7, 8, 9");
    return s;
}

} // namespace anexo21

void GerarAnexo21(RunContext& ctx)
{
    namespace a21 = layout::anexo21;
    AnnexFileWriter& w = ctx.writer;
    const RunFields& f = ctx.fields;

    ctx.progress.setRecordsMaximum(0);
    const QString nome = QStringLiteral("A21_") + f.ANO + f.bim;
    AnnexFileScope file(w, nome);

    QList<QVariantList> convenios, repasses, aditivos;
    {
        sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
        const anexo21::Statements st = anexo21::readStatements(f, ctx.filter);
        // Each selection joins the agreements of the months (of the entity)
        // to the commitments that name them: with no such agreement all three
        // are empty, and the commitments table is left unread.
        if (ctx.db.select(st.algumConvenio, st.params)->next()) {
            convenios = layout::readRows(ctx.db, st.convenios, st.params, kConvenios);
            repasses = layout::readRows(ctx.db, st.repasses, st.params, kRepasses);
            aditivos = layout::readRows(ctx.db, st.aditivos, st.params, kAditivos);
        }
        transaction.commit();
    }
    // One step per record and for the header and the trailer.
    ctx.progress.setRecordsMaximum(int(convenios.size() + repasses.size() + aditivos.size()) + 2);

    writeAnnexHeader(w, a21::header(), nome, f);
    ctx.progress.stepRecord();

    // Link map: the process number as its field holds it (cut to 10) to the
    // number of the process's first record "1".
    QHash<QString, int> vinculos;
    layout::RecordWriter r1(w, a21::convenio());
    const QString reg1 = QStringLiteral("1");
    // An agreement none of whose commitments has a registered supplier is left
    // out and logged once; its process numbers (as their field holds them)
    // tell its transfers and addenda why they have no record "1".
    QSet<QString> comFornecedor;
    for (const QVariantList& k : convenios)
        if (k[cv("SEM_FORNECEDOR")].toInt() == 0)
            comFornecedor.insert(textoCampo(k[cv("CONVENIO")]));
    QSet<QString> semFornecedor;
    QSet<QString> processosSemFornecedor;
    int numero = 0;
    for (const QVariantList& k : convenios) {
        const QString processo = textoCampo(k[cv("NumeroProcesso")]);
        const QString chave = r1.formatted("NumeroProcesso", processo).trimmed();
        if (k[cv("SEM_FORNECEDOR")].toInt() != 0) {
            const QString convenio = textoCampo(k[cv("CONVENIO")]);
            if (!comFornecedor.contains(convenio) && !semFornecedor.contains(convenio)) {
                semFornecedor.insert(convenio);
                processosSemFornecedor.insert(chave);
                w.logErro(reg1, RegistroNaoEncontrado,
                          QString::fromUtf8("CONVÊNIO DO PROCESSO ") + trimControl(processo)
                              + QStringLiteral(" - FORNECEDOR ") + trimControl(textoCampo(k[cv("CODIF_AUSENTE")]))
                              + QString::fromUtf8(" DO EMPENHO NÃO CADASTRADO"),
                          QStringLiteral("DESFOR"));
            }
            ctx.progress.stepRecord();
            continue;
        }
        ++numero;
        if (!vinculos.contains(chave))
            vinculos.insert(chave, numero);
        const QString fonte = textoCampo(k[cv("FonteRecurso")]);
        if (trimControl(fonte).isEmpty())
            w.logErro(reg1, CampoVazio, QString::fromUtf8("FONTE DE RECURSO DO CONVÊNIO DO PROCESSO ") + trimControl(processo),
                      kTabConvenio);
        // Without a publication date the signature date stands for it.
        const QDate assinatura = anexo21::dataOuZero(k[cv("InicioVigencia")]);
        const QDate publicacao = dataDe(k[cv("DataPublicacao")]);
        r1.set("ANO", f.ANO)
            .set("BIM", f.bim)
            .set("NumeroProcesso", processo)
            .set("CNPJRecebedor", semPontuacao(textoCampo(k[cv("CNPJRecebedor")])))
            .set("NomeRecebedor", textoCampo(k[cv("NomeRecebedor")]))
            .set("Objeto", textoCampo(k[cv("Objeto")]))
            .set("FonteRecurso", fonte)
            .set("ValorFonte", valorCampo(k[cv("ValorFonte")]))
            .set("InicioVigencia", assinatura)
            .set("TerminoVigencia", anexo21::dataOuZero(k[cv("TerminoVigencia")]))
            .set("DataAssinatura", assinatura)
            .set("DataPublicacao", publicacao.isValid() ? publicacao : assinatura)
            .set("VINCULO", QString::number(numero));
        r1.write();
        ctx.progress.stepRecord();
    }

    // The record "1" of a process, or 0 (logged) when the file has none: its
    // agreement was left out for want of a supplier, or is not in the file.
    // `linha()` names the transfer or addendum left out with it ("REPASSE ... DO "),
    // made only when it is logged.
    const QString reg2 = QStringLiteral("2");
    const QString reg3 = QStringLiteral("3");
    auto vinculo = [&](const QString& reg, const QString& chave, const QString& processo, const auto& linha) {
        const int n = vinculos.value(chave, 0);
        if (n == 0 && processosSemFornecedor.contains(chave))
            w.logErro(reg, RegistroNaoEncontrado,
                      linha() + QString::fromUtf8("CONVÊNIO DO PROCESSO ") + trimControl(processo)
                          + QString::fromUtf8(" FORA DO ARQUIVO: FORNECEDOR DO EMPENHO NÃO CADASTRADO"),
                      QStringLiteral("DESFOR"));
        else if (n == 0)
            w.logErro(reg, RegistroNaoEncontrado,
                      linha() + QStringLiteral("CONVÊNIO DO PROCESSO ") + trimControl(processo), kTabConvenio);
        return n;
    };

    layout::RecordWriter r2(w, a21::repasse());
    for (const QVariantList& t : repasses) {
        const QString processo = textoCampo(t[rp("Processo")]);
        // A transfer is told from the others of its process by its account, its
        // due date and the date of the commitment that paid it.
        const int n = vinculo(reg2, r2.formatted("Processo", processo).trimmed(), processo, [&] {
            return QStringLiteral("REPASSE DA CONTA ") + trimControl(textoCampo(t[rp("Conta")])) + QStringLiteral(" DE ")
                + textoData(t[rp("DataEntregaRecurso")]) + QStringLiteral(" (EMPENHO DE ")
                + textoData(t[rp("DataRecSaldo")]) + QStringLiteral(") DO ");
        });
        ctx.progress.stepRecord();
        if (n == 0)
            continue;
        r2.set("ANO", f.ANO)
            .set("BIM", f.bim)
            .set("Processo", processo)
            .set("Conta", textoCampo(t[rp("Conta")]))
            .setDate("DataEntregaRecurso", t[rp("DataEntregaRecurso")])
            .set("ValorRepasse", valorCampo(t[rp("ValorRepasse")]))
            .set("Balco", textoCampo(t[rp("Balco")]))
            .set("ValorExecutado", valorCampo(t[rp("ValorExecutado")]))
            .setDate("DataRecSaldo", t[rp("DataRecSaldo")])
            .set("DataPrestVodado", anexo21::dataOuZero(t[rp("DataPrestVodado")]))
            .set("VINCULO", QString::number(n));
        r2.write();
    }

    // An addendum referenced by several commitments is written once.
    QSet<QPair<QString, QString>> escritos;
    layout::RecordWriter r3(w, a21::aditivo());
    for (const QVariantList& a : aditivos) {
        const QString processo = textoCampo(a[ac("NumeroContrato")]);
        const QPair<QString, QString> aditivo{textoCampo(a[ac("CONTRATO")]), textoCampo(a[ac("NumeroTermo")])};
        ctx.progress.stepRecord();
        if (escritos.contains(aditivo))
            continue;
        const int n = vinculo(reg3, r3.formatted("NumeroContrato", processo).trimmed(), processo, [&] {
            return QStringLiteral("ADITIVO ") + trimControl(aditivo.second) + QStringLiteral(" DO CONTRATO ")
                + trimControl(aditivo.first) + QStringLiteral(" DO ");
        });
        if (n == 0)
            continue;
        escritos.insert(aditivo);
        r3.set("ANO", f.ANO)
            .set("BIM", f.bim)
            .set("NumeroContrato", processo)
            .set("NumeroTermo", aditivo.second)
            .set("Objeto", textoCampo(a[ac("Objeto")]))
            .set("ValorAditivo", valorCampo(a[ac("ValorAditivo")]))
            .set("VigIni", anexo21::dataOuZero(a[ac("VigIni")]))
            .set("VigFim", anexo21::dataOuZero(a[ac("VigFim")]))
            .set("DataAssinatura", anexo21::dataOuZero(a[ac("DataAssinatura")]))
            .set("dtpubl", anexo21::dataOuZero(a[ac("dtpubl")]))
            .set("VINCULO", QString::number(n));
        r3.write();
    }

    layout::RecordWriter trailer(w, a21::trailer());
    trailer.write();
    ctx.progress.stepRecord();
    file.close();
}

} // namespace qolt

#include "court_db_export/ExportarFontes.h"

#include "court_db_export/AccountingRows.h"

#include <QMap>

namespace qolt::courtdb {

namespace {

// One branch of the sources query: where its rows come from and what gives
// their use indicator, group and specification.
struct SourceBranch {
    const char* from;        // FROM and joins, ending with the entity's TABEMPRESA B
    const char* induso;
    const char* grupo;
    const char* codigo;
    const char* conditions;  // WHERE text
    bool months;             // its FROM holds "?" for the bimester's months
    const char* fundColumn;
};

// The commitments of the months are read once and cut to their distinct
// budget lines and sources before they are joined to the lines: a join per
// commitment (its line and entity looked up by key) costs several times the
// pass over the commitments.
const SourceBranch kBranches[] = {
    {"FROM (SELECT DISTINCT D.FICHA, D.FRI, D.FRG, D.FRC FROM DESPES D WHERE EXTRACT(MONTH FROM D.DATAE) IN (?, ?)) Z "
     "INNER JOIN DESDIS A ON A.FICHA = Z.FICHA INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA ",
     "COALESCE(Z.FRI, A.FONINDUSO)", "COALESCE(Z.FRG, A.FONGRUPO)", "COALESCE(Z.FRC, A.FONCODIGO)",
     "WHERE (A.EXTRA = 'N' OR (A.EXTRA = 'S' AND A.BALCO STARTING WITH '3211')) ", true, "A.FUNDO"},
    {"FROM DESDIS E INNER JOIN TABEMPRESA B ON B.EMPRESA = E.EMPRESA ", "E.FONINDUSO", "E.FONGRUPO", "E.FONCODIGO",
     "WHERE E.EXTRA = 'N' ", false, "E.FUNDO"},
    {"FROM RECDIS R INNER JOIN TABEMPRESA B ON B.EMPRESA = R.EMPRESA ", "R.FONINDUSO", "R.FONGRUPO", "R.FONCODIGO",
     "WHERE R.EXTRA = 'N' ", false, "R.FUNDO"},
    {"FROM DESCON_DETALHE DD INNER JOIN DESCON D ON D.CONTA = DD.CONTA "
     "INNER JOIN TABEMPRESA B ON B.EMPRESA = D.EMPRESA ",
     "DD.FONINDUSO", "DD.FONGRUPO", "DD.FONCODIGO", "WHERE 1 = 1 ", false, "D.FUNDO"},
};

// The court's detail of the destination, always "00000" here.
const QString kDetalhamento = QStringLiteral("00000");

struct Source {
    QString induso, grupo, codigo, descricao;
};

} // namespace

QString sourcesQuery(const ExportRun& run, QVariantList& params)
{
    QStringList branches;
    // Each branch's distinct sources first; the court's codes and names are
    // then looked up once per source, not once per row.
    for (const SourceBranch& b : kBranches) {
        QString sql = QStringLiteral("SELECT S.FRI AS FRI, FG.FONGRUPOVUK AS FRG, FC.FONCODIGOVUK AS FRC, "
                                     "S.FRI || FG.FONGRUPOVUK || FC.FONCODIGOVUK AS FONTE, "
                                     "(SELECT FIRST 1 X.FONCODIGODESC FROM FONCODIGO X "
                                     "WHERE X.FONCODIGOVUK = FC.FONCODIGOVUK) AS NOME "
                                     "FROM (SELECT DISTINCT %1 AS FRI, %2 AS GRUPO, %3 AS CODIGO ")
                          .arg(QString::fromLatin1(b.induso), QString::fromLatin1(b.grupo),
                               QString::fromLatin1(b.codigo));
        sql += QString::fromLatin1(b.from);
        if (b.months)
            params += bimesterMonths(run);
        sql += QString::fromLatin1(b.conditions);
        sql += runFilterCondition(run, QString::fromLatin1(b.fundColumn), QStringLiteral("B.EMPRESA"), params);
        sql += QStringLiteral(") S LEFT JOIN FONGRUPO FG ON FG.FONGRUPO = S.GRUPO "
                              "LEFT JOIN FONCODIGO FC ON FC.FONCODIGO = S.CODIGO ");
        branches << sql;
    }
    return branches.join(QStringLiteral("UNION ")) + QStringLiteral("ORDER BY 1, 2, 3, 4");
}

bool ExportarFontes(const ExportRun& run)
{
    if (!run.accounting)
        throw CourtDbError(QStringLiteral("Conexão com o banco de dados da contabilidade não informada."));
    CourtExportFrame frame(run, QStringLiteral("Fontes"));
    frame.openCourtDatabase();

    QVariantList params;
    const QString query = sourcesQuery(run, params);
    const AccountingRows rows = AccountingRows::read(*run.accounting, query, params);

    const QVariant existing = frame.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM FontesGovernoMunicipal A INNER JOIN Fontes B "
                       "ON B.FontesGovernoMunicipal_idFontesGovernoMunicipal = A.idFontesGovernoMunicipal "
                       "WHERE B.BimReferencia = ?"),
        {frame.bimReferencia()});
    if (existing.toLongLong() > 0
        && !frame.askReplace(
            QStringLiteral("Existem valores informados na tabela de Fonte de Recurso do Karu para o Bimestre %1!!!\r"
                           "%2\rDeseja substituir?")
                .arg(frame.bimReferencia().right(2), frame.wholeBimesterLine(QStringLiteral("fontes de recurso")))))
        return false;
    frame.showWaitWindow(QStringLiteral("Exportando Fontes de Recursos para o KARU(COLETA)..."));

    // One source per code, in the query's order; a code met again keeps its
    // first row and takes the later description.
    QStringList order;
    QMap<QString, Source> sources;
    for (int r = 0; r < rows.size(); ++r) {
        const QString fonte = rows.text(r, QStringLiteral("FONTE"));
        if (fonte.isEmpty())
            continue;
        const QString code = fonte + kDetalhamento;
        auto it = sources.find(code);
        if (it == sources.end()) {
            order << code;
            it = sources.insert(code, {rows.text(r, QStringLiteral("FRI")), rows.text(r, QStringLiteral("FRG")),
                                       rows.text(r, QStringLiteral("FRC")), QString()});
        }
        const QVariant nome = rows.value(r, QStringLiteral("NOME"));
        it->descricao = nome.isNull() ? QString() : nome.toString();
    }

    const QString bim = frame.bimReferencia();
    frame.replaceBimester([&](CourtWriter& court) {
        // The sources of the bimester first, then the rows that name them.
        court.remove(QStringLiteral("FontesGovernoMunicipal"),
                     QStringLiteral("idFontesGovernoMunicipal IN (SELECT "
                                    "FontesGovernoMunicipal_idFontesGovernoMunicipal FROM Fontes "
                                    "WHERE BimReferencia = ?)"),
                     {Readable{bim}});
        court.remove(QStringLiteral("Fontes"), {{QStringLiteral("BimReferencia"), Readable{bim}}});
        for (const QString& code : order) {
            const Source& s = sources.value(code);
            const QVariant id = court.insertReturningId(
                QStringLiteral("FontesGovernoMunicipal"),
                {{QStringLiteral("NumeroDocumentoIdentificacao"), Readable{s.induso}},
                 {QStringLiteral("FontesGovMunGrupoDestRecursosidFontesGovMunGrupoDestRecursos"), Readable{s.grupo}},
                 {QStringLiteral("FontesGovMunEspecontesRecursosidFontesGovMunEspecFontesRecursos"), Readable{s.codigo}},
                 {QStringLiteral("FontesGovMun_DetalhamentoDestinacoesRecurso"), Readable{kDetalhamento}},
                 {QStringLiteral("codigo"), Readable{code}},
                 {QStringLiteral("descricao"), Readable{s.descricao}}});
            // The counter the court database gave the source, as it gave it.
            court.insert(QStringLiteral("Fontes"),
                         {{QStringLiteral("FontesGovernoMunicipal_idFontesGovernoMunicipal"), AsHeld{id}},
                          {QStringLiteral("BimReferencia"), Readable{bim}}});
        }
    });
    frame.keepConnectionOpen();
    frame.finish();
    return true;
}

} // namespace qolt::courtdb

#include "xml_export/UXML_PPA.h"

#include "platform/sql/Transaction.h"
#include "xml_export/XmlDocumentWriter.h"

#include <QHash>
#include <QStringTokenizer>
#include <QStringView>

#include <map>
#include <string_view>

namespace qolt::xmlexport {

const QString ListaFuncoes = QStringLiteral(
    "01;02;03;04;05;06;07;08;09;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;");

const QString ListaSubfuncoes = QStringLiteral(
    "031;032;061;062;091;092;121;122;123;124;125;126;127;128;129;130;131;151;152;153;181;182;183;211;212;241; "
    "242;243;244;271;272;273;274;301;302;303;304;305;306;331;332;333;334;361;362;363;364;365;366;367;368;391; "
    "392;421;422;423;451;452;453;481;482;511;512;541;542;543;544;545;571;572;573;605;606;607;608;609;631;632; "
    "661;662;663;664;665;691;692;693;694;695;721;722;751;752;753;754;781;782;783;784;785;811;812;813;841;842; "
    "843;844;845;846;847; ");

namespace {

// The programmes of the plan with the entities that budget them (in budget
// lines or budget-distribution lines), one row per distinct row of these
// columns: a programme budgeted by two entities gives two rows. Each budget
// table gives only its distinct pairs of programme and entity, so that a
// programme's many lines do not each make a wide row of the join for DISTINCT
// to sort away; the rows are those of every line joined. Ordered by programme
// code, then entity code.
const QString kPpaProgramSql = QStringLiteral(
    "SELECT DISTINCT ENT.CODAUDESP AS EMPRESA, ENT.NOME AS NOMEENTIDADE, A.PROGRAMA, C.NOME, C.PUBLICO, "
    "(SELECT Z.DTAPROV FROM PPA_CADASTRO Z WHERE Z.TIPO_LANC = 'NV' AND Z.MODULO = 'PPA') AS DTINI, "
    "(SELECT CAST(Z.ANOFIM||'-12-31' AS DATE) FROM PPA_CADASTRO Z"
    " WHERE Z.TIPO_LANC = 'NV' AND Z.MODULO = 'PPA') AS DTFIM, "
    "CAST(SUBSTRING(C.OBJETIVO FROM 1 FOR 1024) AS VARCHAR(1024)) AS OBJETIVO, "
    "CAST(SUBSTRING(A.JUSTIF FROM 1 FOR 1024) AS VARCHAR(1024)) AS JUSTIF, "
    "CASE WHEN C.CLASSIF = '1' THEN 'FINALÍSTICO' "
    "WHEN C.CLASSIF = '2' THEN 'APOIO ADMINISTRATIVO' "
    "WHEN C.CLASSIF = '4' THEN 'GESTÃO DE POLÍTICAS PÚBLICAS' "
    "WHEN C.CLASSIF = '5' THEN 'SERVIÇOS AO ESTADO' "
    "ELSE 'OPERAÇÃO ESPECIAL' END AS TIPOPROG, "
    "'FISCAL' AS ESFERA "
    "FROM PPA_PROGRAMA A "
    "INNER JOIN (SELECT PROGRAMA, EMPRESA FROM DESORC UNION SELECT PROGRAMA, EMPRESA FROM DESDIS) B"
    " ON A.PROGRAMA = B.PROGRAMA "
    "INNER JOIN TABEMPRESA ENT ON ENT.EMPRESA = B.EMPRESA "
    "INNER JOIN TABPROGRAMA C ON C.PROGRAMA = A.PROGRAMA WHERE A.PPA = 'S' "
    "ORDER BY 3, 1");

// The indicators of every programme of the plan law, ordered by programme and,
// within one, by description; PROGRAMA_CHAVE hands each to its programme.
const QString kPpaIndicatorSql = QStringLiteral(
    "SELECT A.DESCRICAO, D.DESCRICAO AS UNIDADE, %1 AS ESTIMADO, "
    "CAST((SELECT MEXER FROM CADCLI)||'-'||'01-01' AS DATE) AS \"DtMovimento\", C.PROGRAMA AS PROGRAMA_CHAVE "
    "FROM ppa_metas A INNER JOIN ppa_cadastro B ON B.codlei = A.codlei "
    "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG "
    "INNER JOIN PPA_CADUNIMEDIDA D ON D.CODIGO = A.CODCADUNIMEDIDA "
    "WHERE B.modulo = 'PPA' "
    "ORDER BY C.PROGRAMA, A.DESCRICAO")
    .arg(planYearColumn("ANO"));

// The actions of every programme, of every entity, ordered by programme and,
// within one, by action and budget unit. An action whose budget unit has no
// TABUNIDADE row comes with a null UNIDADE_CADASTRADA: it stays out of the
// document, but is logged.
const QString kPpaActionSql = QStringLiteral(
    "SELECT A.PROJATIV, D.NOME AS PROJATIVNOME, A.PODER||A.ORGAO||A.UNIDADE AS UNIDADE, U.NOME AS UNIDADENOME, "
    "A.PODER||A.ORGAO AS ORGAO, O.NOME AS ORGAONOME, M.DESCRICAO AS UNIMEDIDA, "
    "D.INDICADOR, A.FUNCAO, A.SUBFUNCAO, "
    "CAST(SUBSTRING(P.OBJETIVO FROM 1 FOR 1024) AS VARCHAR(1024)) AS OBJETIVO, "
    "CASE WHEN D.TIPO = '1' THEN 'PROJETO' "
    "WHEN D.TIPO = '2' THEN 'ATIVIDADE' "
    "WHEN D.TIPO = '3' THEN 'OPERAÇÃO ESPECIAL' "
    "ELSE '' END AS TIPOPROJATIV, "
    "CAST(B.ANOINI||'-'||'01-01' AS DATE) AS \"DTINI\", CAST(B.ANOFIM||'-'||'12-31' AS DATE) AS \"DTFIM\", "
    "%1 AS META, A.EMPRESA AS EMPRESA_ACAO, U.UNIDADE AS UNIDADE_CADASTRADA, C.PROGRAMA AS PROGRAMA_CHAVE "
    "FROM PPA_ACOES A INNER JOIN TABEMPRESA ENT ON ENT.EMPRESA = A.EMPRESA "
    "INNER JOIN ppa_cadastro B ON B.codlei = A.codlei "
    "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG "
    "INNER JOIN TABPROJATIV D ON D.PROJATIV = A.PROJATIV "
    "LEFT JOIN ppa_cadunimedida M ON M.codigo = D.codcadunimedida "
    "LEFT JOIN TABUNIDADE U ON U.PODER = A.PODER AND U.ORGAO = A.ORGAO AND U.UNIDADE = A.UNIDADE "
    "INNER JOIN TABORGAO O ON O.PODER = A.PODER AND O.ORGAO = A.ORGAO "
    "INNER JOIN TABPROGRAMA P ON P.PROGRAMA = C.PROGRAMA "
    "WHERE B.modulo = 'PPA' "
    "ORDER BY C.PROGRAMA, A.PROJATIV, 3")
    .arg(planYearColumn("META"));

// The rows (1-based row numbers) of `rows` by their programme, each list in
// the order read. A programme budgeted by two entities is written twice: both
// get the same rows.
QHash<QString, QList<int>> rowsByProgram(ClientDataSet& rows)
{
    QHash<QString, QList<int>> byProgram;
    for (rows.first(); !rows.eof(); rows.next())
        byProgram[programKey(rows.fieldByName(QStringLiteral("PROGRAMA_CHAVE")).asString())].append(rows.recNo());
    return byProgram;
}

const QString kArquivoPpa = QStringLiteral("PPA_XML");
const QString kTabelaAcoesPpa = QStringLiteral("PPA/PROGRAMA/AÇÕES");

} // namespace

const QString& programRowsSql()
{
    return kPpaProgramSql;
}

QString programKey(const QString& code)
{
    QString key = code;
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

QString planYearColumn(const char* prefix)
{
    QString sql = QStringLiteral("CASE");
    for (int i = 0; i < 4; ++i)
        sql += QStringLiteral(" WHEN CAST((SELECT MEXER FROM CADCLI) AS INTEGER) - CAST(B.ANOINI AS INTEGER) = %1"
                              " THEN A.%2%3")
                   .arg(i)
                   .arg(QLatin1String(prefix))
                   .arg(i + 1);
    return sql + QStringLiteral(" END");
}


bool codigoNaLista(const QString& code, const QString& list)
{
    const QStringView wanted = QStringView(code).trimmed();
    if (wanted.isEmpty())
        return false;
    // Each entry looked at where it stands in the list: every action checks two codes.
    for (const QStringView entry : QStringView(list).tokenize(u';'))
        if (entry.trimmed() == wanted)
            return true;
    return false;
}

QString formatoValor(const Decimal& value)
{
    // Read as a currency amount (four decimals), shown with two.
    return value.rounded(4).toString(2);
}

QString formatoData(const QDate& date)
{
    return (date.isValid() ? date : QDate(1899, 12, 30)).toString(QStringLiteral("yyyy-MM-dd"));
}

void GerarXMLPPA(XmlGenContext& ctx)
{
    // Programmes, indicators and actions read once each, in one state of the
    // database; the document is written as it is made, in schema order.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    SubmissionFrame frame(ctx, kSubmissionPPA);
    XmlDocumentWriter doc = frame.beginStream();

    ClientDataSet CdsAux2(QStringLiteral("CdsAux2")); // the programmes
    ClientDataSet CdsAux3(QStringLiteral("CdsAux3")); // the indicators of every programme
    ClientDataSet CdsAux4(QStringLiteral("CdsAux4")); // the actions of every programme
    openQuery(CdsAux2, ctx.db, kPpaProgramSql);
    if (ctx.view)
        ctx.view->setFileMaximum(CdsAux2.recordCount());
    openQuery(CdsAux3, ctx.db, kPpaIndicatorSql);
    openQuery(CdsAux4, ctx.db, kPpaActionSql);
    const QHash<QString, QList<int>> indicatorRows = rowsByProgram(CdsAux3);
    const QHash<QString, QList<int>> actionRows = rowsByProgram(CdsAux4);

    // Each dataset's fields found once by name; they read the current row.
    const auto fields = [](ClientDataSet& rows, std::initializer_list<const char*> names) {
        std::map<std::string_view, const Field*> found;
        for (const char* name : names)
            found.emplace(name, &rows.fieldByName(QLatin1String(name)));
        return found;
    };
    const std::map<std::string_view, const Field*> programa =
        fields(CdsAux2, {"PROGRAMA", "NOME", "EMPRESA", "NOMEENTIDADE", "OBJETIVO", "PUBLICO", "TIPOPROG", "DTINI",
                         "DTFIM", "JUSTIF", "ESFERA"});
    const std::map<std::string_view, const Field*> indicador =
        fields(CdsAux3, {"DESCRICAO", "UNIDADE", "DTMOVIMENTO", "ESTIMADO"});
    const std::map<std::string_view, const Field*> acao =
        fields(CdsAux4, {"PROJATIV", "PROJATIVNOME", "ORGAO", "ORGAONOME", "UNIDADE", "UNIDADENOME", "OBJETIVO",
                         "INDICADOR", "UNIMEDIDA", "META", "TIPOPROJATIV", "DTINI", "DTFIM", "FUNCAO", "SUBFUNCAO",
                         "EMPRESA_ACAO", "UNIDADE_CADASTRADA"});

    XmlList programas(doc, "programas");
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        const auto text = [&](const char* column) { return programa.at(column)->asString(); };
        const auto date = [&](const char* column) { return programa.at(column)->asDate(); };
        programas.item("programa");
        doc.leaf("codigoPrograma", text("PROGRAMA"));
        doc.leaf("nomePrograma", text("NOME"));
        doc.leaf("codigoOrgao", text("EMPRESA"));
        doc.leaf("nomeOrgao", text("NOMEENTIDADE"));
        doc.leaf("objetivo", text("OBJETIVO"));
        doc.leaf("metas", text("OBJETIVO"));
        doc.leaf("publicoAlvo", text("PUBLICO"));
        doc.leaf("tipoPrograma", text("TIPOPROG").trimmed());
        doc.leaf("dataInicio", formatoData(date("DTINI")));
        doc.leaf("dataTermino", formatoData(date("DTFIM")));
        doc.leaf("justificativa", text("JUSTIF"));
        doc.leaf("esferaOrcamentaria", text("ESFERA"));

        doc.open("fonteFinanciamento");
        for (const char* fonte : {"valorFonteMunicipal", "valorFonteEstadual", "valorFonteFederal",
                                  "valorFonteOperacaoCredito", "valorFonteOutros"})
            doc.leaf(fonte, qint64(0));
        doc.close();

        // The programme's rows, as the database compares its code.
        const QString chave = programKey(text("PROGRAMA"));

        doc.open("indicadoresPrograma");
        const QList<int> indicators = indicatorRows.value(chave);
        if (indicators.isEmpty())
            doc.leaf("justificativaAusenciaIndicador", QString());
        XmlList indicadores(doc, "indicadores");
        for (const int row : indicators) {
            CdsAux3.setRecNo(row);
            indicadores.item("indicador");
            doc.leaf("nomeIndicador", indicador.at("DESCRICAO")->asString());
            doc.leaf("unidadeMedida", indicador.at("UNIDADE")->asString());
            doc.leaf("dataMedida", formatoData(indicador.at("DTMOVIMENTO")->asDate()));
            doc.leaf("valorAuferidoIndicador", QStringLiteral("0.00"));
            doc.leaf("valorEstimadoIndicador", formatoValor(indicador.at("ESTIMADO")->asDecimal()));
            doc.close();
        }
        indicadores.end();
        doc.close();

        // A programme without actions in the document has no acoes.
        XmlList acoes(doc, "acoes");
        for (const int row : actionRows.value(chave)) {
            CdsAux4.setRecNo(row);
            const auto field = [&](const char* column) { return acao.at(column)->asString(); };
            const QString reg = QStringLiteral(" PROGRAMA ") + text("PROGRAMA") + QStringLiteral(" AÇÃO ")
                              + field("PROJATIV");
            if (acao.at("UNIDADE_CADASTRADA")->isNull()) {
                frame.Log_erro(kArquivoPpa, reg,
                               QStringLiteral(" UNIDADE ORÇAMENTÁRIA ") + field("UNIDADE")
                                   + QStringLiteral(" (ENTIDADE ") + field("EMPRESA_ACAO")
                                   + QStringLiteral(") NÃO CADASTRADA; AÇÃO NÃO INCLUÍDA NO ARQUIVO."),
                               kTabelaAcoesPpa, 0, 3);
                continue;
            }
            acoes.item("acao");
            doc.leaf("codigoAcao", field("PROJATIV"));
            doc.leaf("nomeAcao", field("PROJATIVNOME"));
            doc.leaf("codigoUnidadeGestora", field("ORGAO"));
            doc.leaf("nomeUnidadeGestora", field("ORGAONOME"));
            doc.leaf("codigoUnidadeOrcamentaria", field("UNIDADE"));
            doc.leaf("nomeUnidadeOrcamentaria", field("UNIDADENOME"));
            doc.leaf("objetivo", field("OBJETIVO"));
            doc.leaf("meta", field("INDICADOR"));
            doc.leaf("unidadeMedidaMeta", field("UNIMEDIDA"));
            doc.leaf("valorMeta", formatoValor(acao.at("META")->asDecimal()));
            doc.leaf("tipoAcao", field("TIPOPROJATIV").trimmed());
            doc.leaf("dataInicio", formatoData(acao.at("DTINI")->asDate()));
            doc.leaf("dataTermino", formatoData(acao.at("DTFIM")->asDate()));
            doc.leaf("codigoFuncao", field("FUNCAO"));
            doc.leaf("codigoSubfuncao", field("SUBFUNCAO"));
            for (const char* valor : {"valorDespesaCorrenteTesouro", "valorDespesaCorrenteOutras",
                                      "valorDespesaCapitalTesouro", "valorDespesaCapitalOutras"})
                doc.leaf(valor, qint64(0));
            doc.close();

            // The action stays in the document whatever the code checks find.
            if (!codigoNaLista(field("SUBFUNCAO"), ListaSubfuncoes))
                frame.Log_erro(kArquivoPpa, reg,
                               QStringLiteral(" SUBFUNCAO ") + field("SUBFUNCAO")
                                   + QStringLiteral(" NÃO EXISTE NA TABELA DO VUK."),
                               kTabelaAcoesPpa, 0, 3);
            if (!codigoNaLista(field("FUNCAO"), ListaFuncoes))
                frame.Log_erro(kArquivoPpa, reg,
                               QStringLiteral(" FUNCAO ") + field("FUNCAO")
                                   + QStringLiteral(" NÃO EXISTE NA TABELA DO VUK."),
                               kTabelaAcoesPpa, 0, 3);
        }
        acoes.end();
        doc.close();
        if (ctx.view)
            ctx.view->stepFile();
    }
    programas.end();

    transaction.commit();
    frame.save(doc);
}

} // namespace qolt::xmlexport

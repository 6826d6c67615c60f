#include "xml_export/UXML_LDO.h"

#include "annex_text/TextFormatters.h"
#include "platform/sql/Transaction.h"
#include "xml_export/LdoSection.h"
#include "xml_export/UXML_PPA.h"

#include <QHash>

namespace qolt::xmlexport {

namespace {

// Programmes marked for the LDO that an entity has in its budget lines or its
// budget distribution, whatever the entity; the union removes duplicates. A
// programme missing from the register TABPROGRAMA comes with CADASTRO null.
QString programSelect(const char* budgetTable)
{
    return QStringLiteral("SELECT DISTINCT A.PROGRAMA, C.NOME, C.PROGRAMA AS CADASTRO FROM PPA_PROGRAMA A "
                          "INNER JOIN %1 B ON A.PROGRAMA = B.PROGRAMA "
                          "INNER JOIN TABEMPRESA ENT ON ENT.EMPRESA = B.EMPRESA "
                          "LEFT JOIN TABPROGRAMA C ON C.PROGRAMA = A.PROGRAMA WHERE A.LDO = 'S'")
        .arg(QLatin1String(budgetTable));
}

const QString kProgramSql =
    programSelect("DESORC") + QStringLiteral(" UNION ") + programSelect("DESDIS") + QStringLiteral(" ORDER BY 1, 2");

// The indicators and the actions of every programme of the plan law (module PPA,
// as the PPA document reads them: other laws' rows would mix in otherwise), read
// once and handed to each programme by its code.
const QString kIndicatorSql = QStringLiteral(
    "SELECT C.PROGRAMA, A.DESCRICAO, %1 AS ESTIMADO "
    "FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
    "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG "
    "WHERE B.MODULO = 'PPA' ORDER BY C.PROGRAMA, A.DESCRICAO")
    .arg(planYearColumn("ANO"));

// An action whose entity or project/activity is not registered comes with
// ENTIDADE or CADASTRO null: it is left out of the document and logged.
const QString kActionSql = QStringLiteral(
    "SELECT C.PROGRAMA, A.PROJATIV, D.NOME AS PROJATIVNOME, %1 AS META, A.EMPRESA, ENT.EMPRESA AS ENTIDADE, "
    "D.PROJATIV AS CADASTRO "
    "FROM PPA_ACOES A LEFT JOIN TABEMPRESA ENT ON ENT.EMPRESA = A.EMPRESA "
    "INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
    "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG "
    "LEFT JOIN TABPROJATIV D ON D.PROJATIV = A.PROJATIV "
    "WHERE B.MODULO = 'PPA' ORDER BY C.PROGRAMA, A.PROJATIV, A.EMPRESA")
    .arg(planYearColumn("META"));

// Contingent liabilities (rows 2 to 7) and the other fiscal risks (10 to 13).
const QString kRiskSql =
    QStringLiteral("SELECT COD, DESC1, DESC2, VANO2 FROM LDO_RISCOS WHERE (COD >= ? AND COD <= ?) ORDER BY COD");

const QString kArquivo = QStringLiteral("LDO_XML");
const QString kTabelaProgramas = QStringLiteral("PROGRAMAS DA LDO");
const QString kTabelaAcoes = QStringLiteral("PPA/PROGRAMA/AÇÕES");
const QString kTabelaRiscos = QStringLiteral("LDO/DIGIT. ANEXOS/RISCOS FISCAIS");

struct NameAndValue {
    QString code; // the action's code (empty for an indicator)
    QString name;
    QString value;
    QString missing; // what a lookup did not find: the row is logged, not written
};
using RowsByProgram = QHash<QString, QList<NameAndValue>>;

RowsByProgram readByProgram(sql::Backend& db, const QString& sql, const char* codeColumn, const char* nameColumn,
                            const char* valueColumn)
{
    ClientDataSet CdsAux3(QStringLiteral("CdsAux3"));
    openQuery(CdsAux3, db, sql);
    RowsByProgram rows;
    for (; !CdsAux3.eof(); CdsAux3.next()) {
        NameAndValue row;
        if (codeColumn)
            row.code = CdsAux3.fieldByName(QLatin1String(codeColumn)).asString();
        row.name = CdsAux3.fieldByName(QLatin1String(nameColumn)).asString();
        row.value = formatoValor(CdsAux3.fieldByName(QLatin1String(valueColumn)).asDecimal());
        if (const Field* entity = CdsAux3.findField(QStringLiteral("ENTIDADE")); entity && entity->isNull())
            row.missing = QStringLiteral(" ENTIDADE ") + CdsAux3.fieldByName(QStringLiteral("EMPRESA")).asString()
                        + QStringLiteral(" NÃO CADASTRADA.");
        else if (const Field* registered = CdsAux3.findField(QStringLiteral("CADASTRO")); registered && registered->isNull())
            row.missing = QStringLiteral(" PROJETO/ATIVIDADE ") + row.code + QStringLiteral(" NÃO CADASTRADO.");
        rows[programKey(CdsAux3.fieldByName(QStringLiteral("PROGRAMA")).asString())].append(row);
    }
    return rows;
}

void gerarProgramas(SubmissionFrame& frame, const XSD_LDO::TXMLRemessa& remessa)
{
    XmlGenContext& ctx = frame.context();
    ClientDataSet CdsAux2(QStringLiteral("CdsAux2"));
    openQuery(CdsAux2, ctx.db, kProgramSql);
    if (ctx.view)
        ctx.view->setFileMaximum(CdsAux2.recordCount());
    // A programme missing from the register is logged and left out.
    bool any = false;
    for (; !CdsAux2.eof(); CdsAux2.next()) {
        if (!CdsAux2.fieldByName(QStringLiteral("CADASTRO")).isNull()) {
            any = true;
            continue;
        }
        frame.Log_erro(kArquivo, QStringLiteral(" PROGRAMA ") + CdsAux2.fieldByName(QStringLiteral("PROGRAMA")).asString(),
                       QStringLiteral(" PROGRAMA NÃO CADASTRADO."), kTabelaProgramas, 0, 3);
    }
    if (!any) {
        frame.Log_erro(kArquivo, QString(), QStringLiteral(" NÃO EXISTEM DADOS DE LDO PARA SEREM GERADOS."),
                       kTabelaProgramas, 0, 1);
        return;
    }
    CdsAux2.first();

    const RowsByProgram indicators = readByProgram(ctx.db, kIndicatorSql, nullptr, "DESCRICAO", "ESTIMADO");
    const RowsByProgram actions = readByProgram(ctx.db, kActionSql, "PROJATIV", "PROJATIVNOME", "META");

    for (; !CdsAux2.eof(); CdsAux2.next()) {
        if (CdsAux2.fieldByName(QStringLiteral("CADASTRO")).isNull()) {
            if (ctx.view)
                ctx.view->stepFile();
            continue;
        }
        const QString codigo = CdsAux2.fieldByName(QStringLiteral("PROGRAMA")).asString();
        const XSD_LDO::TXMLPrograma01Tipo programa = remessa.programas01().Add();
        programa.Set_codigoPrograma(codigo);
        programa.Set_nomePrograma(CdsAux2.fieldByName(QStringLiteral("NOME")).asString());

        const QList<NameAndValue> programIndicators = indicators.value(programKey(codigo));
        if (programIndicators.isEmpty())
            programa.indicadoresPrograma01().Set_justificativaAusenciaIndicador(QString());
        for (const NameAndValue& row : programIndicators) {
            const XSD_LDO::TXMLIndicador01Tipo indicador = programa.indicadoresPrograma01().indicadores01().Add();
            indicador.Set_nomeIndicador(row.name);
            indicador.Set_valorEstimadoIndicador(row.value);
        }
        // A programme without actions has no acoes01.
        for (const NameAndValue& row : actions.value(programKey(codigo))) {
            if (!row.missing.isEmpty()) {
                frame.Log_erro(kArquivo, QStringLiteral(" PROGRAMA ") + codigo + QStringLiteral(" AÇÃO ") + row.code,
                               row.missing, kTabelaAcoes, 0, 3);
                continue;
            }
            const XSD_LDO::TXMLAcao01Tipo acao = programa.acoes01().Add();
            acao.Set_codigoAcao(row.code);
            acao.Set_nomeAcao(row.name);
            acao.Set_valorMeta(row.value);
        }
        if (ctx.view)
            ctx.view->stepFile();
    }
}

// Fills one risk item from the current row: its description, then the measure and
// its value (each logged when it is missing).
template<class Risco>
void preencherRisco(SubmissionFrame& frame, const ClientDataSet& row, const Risco& risco)
{
    const QString desc1 = row.fieldByName(QStringLiteral("DESC1")).asString();
    const QString rotulo = QStringLiteral(" Risco Fiscal: \"") + desc1 + QLatin1Char('"');
    const XSD_LDO::TXMLProvidenciaSimples02Tipo providencia = risco.providencias02().providenciaSimples02();

    const QString desc2 = row.fieldByName(QStringLiteral("DESC2")).asString();
    if (!trimControl(desc2).isEmpty()) {
        providencia.Set_descricaoProvidencia(desc2);
    } else {
        frame.Log_erro(kArquivo, rotulo, QStringLiteral(" DESCRIÇÃO DA PROVIDÊNCIA NÃO INFORMADA."), kTabelaRiscos,
                       0, 1);
        providencia.Set_descricaoProvidencia(QStringLiteral("Não Informado!"));
    }

    // Read as a 64-bit number: values beyond 2,147,483,647 are kept whole.
    const qint64 valor = valorInteiro(row.fieldByName(QStringLiteral("VANO2")));
    if (valor >= 1) {
        providencia.Set_valor(valor);
    } else {
        frame.Log_erro(kArquivo, rotulo, QStringLiteral(" O VALOR DEVE SER MAIOR QUE ZERO."), kTabelaRiscos, 0, 0);
        providencia.Set_valor(0);
    }
}

void gerarRiscos(SubmissionFrame& frame, const XSD_LDO::TXMLRemessa& remessa)
{
    sql::Backend& db = frame.context().db;
    ClientDataSet CdsAux3(QStringLiteral("CdsAux3"));

    // All contingent liabilities in one passivosContingentes02, then all other risks
    // in one demaisRiscosFiscaisPassivos02 (the schema's order).
    openQuery(CdsAux3, db, kRiskSql, {2, 7});
    if (!CdsAux3.isEmpty()) {
        const XSD_LDO::TXMLPassivosContingentes02Tipo passivos =
            remessa.riscosFiscaisProvidencias02().passivosContingentes02().Add();
        for (; !CdsAux3.eof(); CdsAux3.next()) {
            const XSD_LDO::TXMLPassivoContingente02Tipo passivo = passivos.Add();
            passivo.Set_descricaoPassivoContingente(CdsAux3.fieldByName(QStringLiteral("DESC1")).asString());
            preencherRisco(frame, CdsAux3, passivo);
        }
    }

    openQuery(CdsAux3, db, kRiskSql, {10, 13});
    if (!CdsAux3.isEmpty()) {
        const XSD_LDO::TXMLDemaisRiscosFiscaisPassivos02Tipo demais =
            remessa.riscosFiscaisProvidencias02().demaisRiscosFiscaisPassivos02().Add();
        for (; !CdsAux3.eof(); CdsAux3.next()) {
            const XSD_LDO::TXMLOutroRiscoFiscalPassivo02Tipo outro = demais.Add();
            outro.Set_descricaoOutroRiscoFiscalPassivo(CdsAux3.fieldByName(QStringLiteral("DESC1")).asString());
            preencherRisco(frame, CdsAux3, outro);
        }
    }
}

} // namespace

void GerarXMLLDO(XmlGenContext& ctx)
{
    // Every section reads the same state of the database.
    sql::Transaction transaction(ctx.db, sql::TransactionMode::ReadOnly);
    SubmissionFrame frame(ctx, kSubmissionLDO);
    const XSD_LDO::TXMLRemessa remessa = frame.begin<XSD_LDO::TXMLRemessa>();

    gerarProgramas(frame, remessa);
    gerarRiscos(frame, remessa);
    GerarMetasLDO(remessa, ctx.db);
    GerarDemonstrativosLDO(remessa, ctx.db);

    transaction.commit();
    frame.save();
}

} // namespace qolt::xmlexport

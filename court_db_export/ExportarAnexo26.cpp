/*
 * Exports the bank accounts used in the bimester, and each account's responsible person, to the
 * court database. It reads the accounts from the accounting database and looks up each one's court
 * bank and person. Only when every account resolves does it replace the bimester's account and
 * responsible rows, inside one replaceBimester call. An unknown bank or CPF warns the user and
 * ends the export before any court row is removed.
 */
#include "court_db_export/ExportarAnexo26.h"

#include "court_db_export/AccountingRows.h"
#include "platform/dialogs/DialogService.h"

namespace qolt::courtdb {

namespace {

struct Account {
    QVariant idBanco;
    QString agencia, conta, descricao;
    QVariant idPessoa;
};

void warn(const QString& text)
{
    DialogService::instance().inform(QStringLiteral("AVISO"), text, DialogIcon::Warning);
}

// Keeps only the digits 0 to 9, so "123.456" becomes "123456", the form compared against
// numerodocumentoidentificador.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

} // namespace

bool ExportarAnexo26(const ExportRun& run)
{
    // Checked before the court database is opened, because the query below needs this connection.
    if (!run.accounting)
        throw CourtDbError(QStringLiteral("Conexão com o banco de dados da contabilidade não informada."));
    CourtExportFrame frame(run, QStringLiteral("26"));
    frame.openCourtDatabase();

    // The bimester's two month numbers fill the two placeholders of the month test.
    // runFilterCondition adds its own condition on fund and company after them.
    QVariantList params = bimesterMonths(run);
    QString query = QStringLiteral(
        "SELECT DISTINCT B.BANCO, SUBSTRING(B.AGENCIA FROM 1 FOR 4) AS AGENCIA, A.CONTA AS CONTA_CORRENTE, "
        "B.RECUR AS DESCRICAO_CONTA, C.NOME AS TITULAR_CONTA, C.CPF_TESOU AS CPF "
        "FROM ORDCAI A INNER JOIN DESCON B ON B.CONTA = A.CONTA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
        "WHERE EXTRACT(MONTH FROM A.DTLAN) IN (?, ?) ");
    query += runFilterCondition(run, QStringLiteral("B.FUNDO"), QStringLiteral("B.EMPRESA"), params);
    // Sorts by account, bank, agency and description, which are select-list positions 3, 1, 2 and
    // 4.
    query += QStringLiteral("ORDER BY 3, 1, 2, 4");
    // The accounting rows are read before the user is asked, so the query has already run when the
    // replace question appears.
    const AccountingRows rows = AccountingRows::read(*run.accounting, query, params);

    const QString key = QStringLiteral("Bimestre_Referencia");
    if (!frame.confirmReplace(QStringLiteral("TABANEXO26contabancaria"), key,
                              frame.wholeBimesterLine(QStringLiteral("contas bancárias"))))
        return false;
    frame.showWaitWindow(QStringLiteral("Exportando Anx.26 para o KARU(COLETA)..."));

    // The court's bank and person of every account, before anything changes.
    QList<Account> accounts;
    for (int r = 0; r < rows.size(); ++r) {
        Account a;
        QString banco = rows.text(r, QStringLiteral("BANCO"));
        // A bank code "000" is looked up as "999" in the court's bank table.
        if (banco == QLatin1String("000"))
            banco = QStringLiteral("999");
        a.agencia = rows.text(r, QStringLiteral("AGENCIA"));
        a.conta = rows.text(r, QStringLiteral("CONTA_CORRENTE"));
        const QVariant descricao = rows.value(r, QStringLiteral("DESCRICAO_CONTA"));
        a.descricao = descricao.isNull() ? QString() : descricao.toString();
        a.idBanco = frame.selectValue(QStringLiteral("SELECT idbanco FROM banco WHERE codfebraban = ?"), {banco});
        // An invalid QVariant means the lookup found no row. The export stops at the first such
        // account, so with three accounts and the second unknown, nothing is written.
        if (!a.idBanco.isValid()) {
            warn(QStringLiteral("O banco %1 da conta %2 não está cadastrado no KARU.\r"
                                "Cadastre o banco no KARU e depois exporte esse Anexo26 novamente.")
                     .arg(banco, a.conta));
            return false;
        }
        a.idPessoa = frame.selectValue(QStringLiteral("SELECT idpessoa FROM pessoa WHERE numerodocumentoidentificador = ?"),
                                       {digitsOf(rows.text(r, QStringLiteral("CPF")))});
        if (!a.idPessoa.isValid()) {
            warn(QStringLiteral("Primeiramente informe o CPF do Tesoureiro da Entidade.\r"
                                "Em seguida gere novamente o cadastro de Pessoa e importe no KARU e depois exporte "
                                "esse Anexo26 novamente."));
            return false;
        }
        accounts << a;
    }

    const QString bim = frame.bimReferencia();
    // The deletes and inserts run together inside replaceBimester's callback, after every lookup
    // has succeeded.
    frame.replaceBimester([&](CourtWriter& court) {
        // The responsible rows first: none may be left pointing at a deleted account.
        court.remove(QStringLiteral("TABANEXO26contaresponsavel"),
                     {{QStringLiteral("bimestre_referencia"), Readable{bim}}});
        court.remove(QStringLiteral("TABANEXO26contabancaria"), {{QStringLiteral("Bimestre_Referencia"), Readable{bim}}});
        // The bank, the person and the account's counter are the court's own keys, written as it gave them.
        for (const Account& a : accounts) {
            // The id returned for each new account row links the responsible row inserted next.
            const QVariant id = court.insertReturningId(QStringLiteral("TABANEXO26contabancaria"),
                                                        {{QStringLiteral("bimestre_referencia"), Readable{bim}},
                                                         {QStringLiteral("Banco_idBanco"), AsHeld{a.idBanco}},
                                                         {QStringLiteral("numero_agencia"), Readable{a.agencia}},
                                                         {QStringLiteral("conta_corrente"), Readable{a.conta}},
                                                         {QStringLiteral("descricao_conta"), Readable{a.descricao}}});
            court.insert(QStringLiteral("TABANEXO26contaresponsavel"),
                         {{QStringLiteral("idanexo26contabancaria"), AsHeld{id}},
                          {QStringLiteral("pessoa_idpessoa"), AsHeld{a.idPessoa}},
                          {QStringLiteral("bimestre_referencia"), Readable{bim}}});
        }
    });
    frame.keepConnectionOpen();
    frame.finish();
    return true;
}

} // namespace qolt::courtdb

/*
 * Builds the register dialog that gives each entity of TABEMPRESA its court organ code. The
 * constructor defines the dataset, its hidden key and the grid, and sends rejected rows to
 * TrataErroBanco. Saving goes through confirmSave, but confirm first sets the table's lock trigger
 * inactive and sets it active again afterwards, even when the save raises. The search button opens
 * the XML entity lookup, loaded from the court tables folder, and puts the code chosen there into
 * COD_VUK.
 */
#include "registers/Entidade.h"

#include "platform/firebird/FbConnection.h"
#include "registers/PesXMLEnt.h"
#include "registers/RegisterServices.h"

#include <QPushButton>

namespace qolt::registers {

using sql::FieldKind;

ConfirmMessages entityConfirmMessages()
{
    ConfirmMessages m;
    m.errorText = QStringLiteral("Erro ao Alterar a Entidade!");
    m.errorCaption = QStringLiteral("Erro");
    m.errorIcon = DialogIcon::Error;
    m.successText = QStringLiteral("Alteração efetuada com Sucesso!");
    m.successCaption = QStringLiteral("Atenção");
    m.successIcon = DialogIcon::Information;
    return m;
}

TFrmEntidade::TFrmEntidade(fb::Connection& conexao, QWidget* owner)
    : ButtonDrivenRegister(conexao, QStringLiteral("CdsEntidade"), owner)
{
    setObjectName(QStringLiteral("FrmEntidade"));
    setWindowTitle(QStringLiteral("  Relacionamento entre Empresa e Orgão VUK/QX"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    ClientDataSet& c = cds();
    c.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA ORDER BY NOME ASCENDING"));
    // Rows are written by their key, the entity number, loaded but never shown:
    // two entities alike in every shown column are still two rows.
    FieldDef key;
    key.name = QStringLiteral("EMPRESA");
    key.kind = FieldKind::Integer;
    key.required = true;
    key.flags.inKey = true;
    // The key is used to find the row but is never itself written back.
    key.flags.inUpdate = false;
    key.flags.hidden = true;
    c.addFieldDef(key);
    c.addField(QStringLiteral("NOME"), FieldKind::String, 80, true);
    c.addField(QStringLiteral("COD_VUK"), FieldKind::String, 10);
    c.addField(QStringLiteral("NOME_ADMIN1"), FieldKind::String, 40);
    c.addField(QStringLiteral("NOME_ADMIN2"), FieldKind::String, 40);
    c.addField(QStringLiteral("CPF_ADMIN1"), FieldKind::String, 14);
    c.addField(QStringLiteral("CPF_ADMIN2"), FieldKind::String, 14);
    c.addField(QStringLiteral("CODAUDESP"), FieldKind::Integer);
    // Updates and deletes find their row by EMPRESA alone, not by the other columns' old values.
    c.setUpdateMode(ClientDataSet::UpdateMode::WhereKeyOnly);
    list().reconcileToTrataErroBanco();

    buildGrid({{QStringLiteral("COD_VUK"), QStringLiteral("Cód. VUK/QX")},
               {QStringLiteral("CODAUDESP"), QStringLiteral("Cód. XML")},
               {QStringLiteral("NOME"), QStringLiteral("Nome da Entidade"), true},
               {QStringLiteral("CPF_ADMIN1"), QStringLiteral("CPF do Responsável pelos Empenhos")},
               {QStringLiteral("CPF_ADMIN2"), QStringLiteral("CPF do Responsável pelas Liquidações")}},
              GridScheme::A);
    connect(btnPesquisar(), &QPushButton::clicked, this, &TFrmEntidade::pesquisarClick);
}

QDialog* TFrmEntidade::create(QWidget* owner)
{
    return new TFrmEntidade(RegisterServices::current().conexaoOrThrow(), owner);
}

ConfirmMessages TFrmEntidade::confirmMessages() const
{
    return entityConfirmMessages();
}

void TFrmEntidade::setLockTrigger(bool active)
{
    // A statement of the connection outside any explicit transaction; the
    // prepared statements are dropped around it as the table's triggers change.
    list().forgetStatements();
    // The trigger named by kEntityLockTrigger is switched with ACTIVE or INACTIVE, so confirm's
    // calls turn it off before the save and on after it.
    list().connection().executeImmediate(QStringLiteral("ALTER TRIGGER %1 %2")
                                             .arg(QString::fromLatin1(kEntityLockTrigger),
                                                  active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    list().forgetStatements();
}

void TFrmEntidade::confirm()
{
    // Posts a pending edit while the lock trigger is still active, before setLockTrigger runs its
    // statement on the connection.
    cds().checkBrowseMode();
    setLockTrigger(false);
    // The lock is set active again whatever the apply does, a raised error included.
    try {
        confirmSave(list(), confirmMessages(), confirmSteps());
    } catch (...) {
        // A failure to reactivate is swallowed so that the original error is the one passed on.
        try {
            setLockTrigger(true);
        } catch (...) {
        }
        throw;
    }
    // Reached after any normal return of confirmSave, whether Stopped, Failed or Saved; its result
    // is not used.
    setLockTrigger(true);
}

void TFrmEntidade::pesquisarClick()
{
    if (!btnPesquisar()->isEnabled())
        return;
    guarded([this] {
        // The first callback loads the lookup's list from the tables folder; the second copies the
        // chosen code into the current row's COD_VUK.
        runLookup<TFrmPesXmlEnt>(
            this, [](TFrmPesXmlEnt& l) { l.loadList(RegisterServices::current().tablesFolderOrEmpty()); },
            [this](TFrmPesXmlEnt& l) { putChosenCode(QStringLiteral("COD_VUK"), l.chosenCode()); });
    });
}

} // namespace qolt::registers

#include "app/errors/ReconcileAnalysis.h"

#include "app/AppConfig.h"
#include "app/errors/ErrorTexts.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QCoreApplication>
#include <QTimer>

namespace qolt {

std::unique_ptr<fb::Connection> openConfiguredPrivateConnection();
QString configuredDatabaseFilter(const QString& alias, const QString& connector);

namespace {

ReconcileErrorServices defaults()
{
    ReconcileErrorServices s;
    s.openPrivateConnection = [] { return openConfiguredPrivateConnection(); };
    s.databaseFilter = [](const QString& alias, const QString& connector) {
        return configuredDatabaseFilter(alias, connector);
    };
    s.terminateApplication = [] {
        if (auto* app = QCoreApplication::instance())
            QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
    };
    return s;
}

void letPendingMessagesRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void showError(const QString& text)
{
    letPendingMessagesRun();
    MessageRequest r;
    r.caption = QStringLiteral("Erro");
    r.text = text;
    r.icon = DialogIcon::Error;
    DialogService::instance().message(r);
}

void showWarning(const QString& text)
{
    MessageRequest r;
    r.caption = QStringLiteral("Atenção");
    r.text = text;
    r.icon = DialogIcon::Warning;
    DialogService::instance().message(r);
}

// Trimmed VALOR of one parameter of CONFIG_QOLT; empty when there is no row.
QString configParameter(fb::Connection& conn, const QString& parameter, const QString& filter)
{
    sql::Transaction tr(conn);
    fb::Statement st(conn, QStringLiteral("SELECT A.* FROM CONFIG_QOLT A WHERE A.modulo = 'VARODI' AND "
                                          "A.parametro = ? ") +
                               filter);
    st.execute({parameter});
    const QString value = st.fetch() ? st.value(QStringLiteral("VALOR")).toString().trimmed() : QString();
    st.close();
    tr.commit();
    return value;
}

} // namespace

ReconcileErrorServices& ReconcileErrorServices::current()
{
    static ReconcileErrorServices s = defaults();
    return s;
}

void ReconcileErrorServices::reset()
{
    current() = defaults();
}

void TrataErroBanco(const QString& m)
{
    const ReconcileErrorServices& services = ReconcileErrorServices::current();
    const QString u = errors::asciiUpper(m);
    bool recognised = false;

    // 1. Unique detail key of payment discounts: explained only when the
    //    parameters say the discount balance is kept by the revenue detail.
    if (u.contains(QLatin1String("UNQ1_DESCON_DETALHE")) && u.contains(QLatin1String("_RECEIT_DESCON_DETALHE")) &&
        u.contains(QLatin1String("_DESCSUB")) && u.contains(QLatin1String("_SUBORD"))) {
        try {
            auto conn = services.openPrivateConnection();
            const QString filter = services.databaseFilter(QStringLiteral("A"), QStringLiteral("AND"));
            const QString receitaDetalhe = configParameter(*conn, QStringLiteral("RECEITA_DETALHE"), filter);
            const QString ctaPagDesco = configParameter(*conn, QStringLiteral("CTA_PAG_DESCO"), filter);
            conn->close();
            if (receitaDetalhe == QLatin1String("N") || receitaDetalhe == QLatin1String("ME") ||
                ctaPagDesco == QLatin1String("N")) {
                showWarning(QStringLiteral(
                                "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\r"
                                "Conforme parametrizado, o sistema está controlando o saldo financeiro do desconto "
                                "pelo Detalhamento da Ficha de Receita. \r\rVerifique se existe Detalhamento da "
                                "Conta Corrente igual o Detalhamento da Ficha de Receita. \r\rOBS: Esta verificação "
                                "ocorre independente do Detalhamento da Conta Corrente possuir data de "
                                "encerramento. \r\rDescrição do problema: \r") +
                            m);
                recognised = true;
            }
        } catch (...) {
            // The check is abandoned; the message stays unrecognised so far.
        }
    }

    // 2. A deadlock ends the program after its message.
    if (u.contains(QLatin1String("DEADLOCK"))) {
        letPendingMessagesRun();
        showWarning(QStringLiteral("Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se "
                                   "persistir o problema entre em contato com seu representante ou suporte técnico, "
                                   "informando o problema abaixo.\r\rDescrição do problema: \r") +
                    m);
        recognised = true;
        if (services.terminateApplication)
            services.terminateApplication();
    }

    // 3.
    if (const qsizetype p = u.indexOf(QLatin1String("VALOR_MENOR_ANULADO")); p >= 0) {
        showError(QStringLiteral("Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo "
                                 "devido já existir uma anulação! \rA Operação será cancelada.\r\r Checagem:") +
                  app::ExtraiTextoAspas(int(p) + 1, m));
        recognised = true;
    }

    // 4.
    if (const qsizetype p = u.indexOf(QLatin1String("FK_")); p >= 0) {
        showError(QStringLiteral("Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando "
                                 "alterar ou excluir...\rA Operação será cancelada.\r\r Erro de chave estrangeira:") +
                  app::ExtraiTextoAspas(int(p) + 1, m));
        recognised = true;
    }

    // 5.
    if (u.contains(QLatin1String("UNIQUE INDEX")) || u.contains(QLatin1String("PK_"))) {
        showError(QStringLiteral("Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação "
                                 "será cancelada.\r") +
                  u);
        recognised = true;
    }

    // 6.
    if (u.contains(QLatin1String("MUST HAVE A VALUE"))) {
        showError(QStringLiteral("Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor"));
        recognised = true;
    }

    // 7.
    if (u.contains(QLatin1String("COLUMN UNKNOWN"))) {
        showError(QStringLiteral("Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar "
                                 "Atualização do TABDEF...\r\rPode ser Necessário Atualizar o Banco do Exercicio "
                                 "Anterior\r\rErro Campo Não Encontrado:") +
                  u);
        recognised = true;
    }

    // 8. Database locked for maintenance: the lock's owner and note come from CADCLI.
    if (u.contains(QStringLiteral("OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!")) ||
        u.contains(QStringLiteral("FALHA CATASTRóFICA"))) {
        try {
            auto conn = services.openPrivateConnection();
            QString bloqBanco, bloqNome, bloqMsg;
            {
                sql::Transaction tr(*conn);
                fb::Statement st(*conn, QStringLiteral("SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI"));
                st.execute();
                if (st.fetch()) {
                    bloqBanco = st.value(0).toString();
                    bloqNome = st.value(1).toString();
                    bloqMsg = st.value(2).toString();
                }
                st.close();
                tr.commit();
            }
            conn->close();
            if (bloqBanco == QLatin1String("S"))
                showError(QStringLiteral("Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para "
                                         "manutenção!\r\rA Operação será cancelada.\r\rUsuário responsável pelo "
                                         "bloqueio: ") +
                          bloqNome + QStringLiteral("\rMensagem do usuário: ") + bloqMsg + QStringLiteral("\r\rErro:") +
                          m);
            else
                showError(m);
            recognised = true;
        } catch (...) {
            // Without the lock's details the message is shown as it came.
            recognised = false;
        }
    }

    // 9.
    if (!recognised)
        showError(QStringLiteral("Ocorreram Problemas...\r") + m);
}

} // namespace qolt

#include "app/StartupUpdates.h"

#include "annex_text/TextFormatters.h"
#include "app/UAguardeVista.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QApplication>

namespace qolt {

namespace {

const QString kPergunta = QStringLiteral(
    "Atualizar as Fontes de Recursos conforme tabela do KARU 2016?\n\n"
    "Após esse procedimento será necessário conferir as Despesas/Receitas/Vodado Bancárias e Convênios que "
    "contem a informação de Fonte de Recurso.");
const QString kTituloPergunta = QStringLiteral(" Fontes de Recursos do KARU - Modelo VIII / Anexo 01 -DESPESA ");
const QString kTituloEspera = QStringLiteral("Atualizando as fontes de recursos.... ");

// Sources that no movement or register references.
const QString kApagaFontesSemUso = QStringLiteral(
    "delete from foncodigo f where not exists(select '' from cadconv c where c.foncodigo=f.foncodigo)"
    " and not exists(select '' from cadconvmov cm where cm.foncodigo=f.foncodigo)"
    " and not exists(select '' from descon d where d.foncodigo=f.foncodigo)"
    " and not exists(select '' from descon_detalhe dd where dd.foncodigo=f.foncodigo)"
    " and not exists(select '' from desdis de where de.foncodigo=f.foncodigo)"
    " and not exists(select '' from desorc dc where dc.foncodigo=f.foncodigo)"
    " and not exists(select '' from extra e where e.foncodigo=f.foncodigo)"
    " and not exists(select '' from ppa_acoes pa where pa.foncodigo=f.foncodigo)"
    " and not exists(select '' from recdis rd where rd.foncodigo=f.foncodigo)"
    " and not exists(select '' from recorc rc where rc.foncodigo=f.foncodigo)"
    " and not exists(select '' from vincodigo v where v.foncodigo=f.foncodigo)");

// Gives the rest of the window a chance to repaint between the steps of a long update.
void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

const QList<StartupUpdates::ListRow>& StartupUpdates::usosFontes2016()
{
    static const QList<ListRow> rows = {
        {QStringLiteral("0"), QStringLiteral("Recursos não destinados à contrapartida")},
        {QStringLiteral("1"), QStringLiteral("Contrapartida - Banco Internacional para Reconstrução e Desenvolvimento - BIRD")},
        {QStringLiteral("2"), QStringLiteral("Contrapartida - Banco Interamericano de Desenvolvimento - BID")},
        {QStringLiteral("3"), QStringLiteral("Contrapartida - Outras Operações de Crédito Externa - OCE")},
        {QStringLiteral("4"), QStringLiteral("Contrapartida - Outras Operações de Crédito Interna - OCI")},
        {QStringLiteral("5"), QStringLiteral("Contrapartida - Convênios Federais")},
        {QStringLiteral("6"), QStringLiteral("Contrapartida - Outros Convênios")},
        {QStringLiteral("9"), QStringLiteral("Outras Contrapartidas")},
    };
    return rows;
}

const QList<StartupUpdates::ListRow>& StartupUpdates::gruposFontes2016()
{
    static const QList<ListRow> rows = {
        {QStringLiteral("1"), QStringLiteral("Recursos do Exercício Corrente")},
        {QStringLiteral("3"), QStringLiteral("Recursos de Exercícios Anteriores")},
        {QStringLiteral("9"), QStringLiteral("Recursos Condicionados")},
    };
    return rows;
}

const QList<StartupUpdates::ListRow>& StartupUpdates::codigosFontes2016()
{
    // The last code, "122" mapped to itself, marks the update as done.
    static const QList<ListRow> rows = {
        {QStringLiteral("000"), QStringLiteral("Recursos Ordinários")},
        {QStringLiteral("001"), QStringLiteral("Receita de Impostos e de Transferências de Impostos - Educação")},
        {QStringLiteral("015"), QStringLiteral("Transferência de Recursos do Fundo Nacional do Desenvolvimento da Educação - FNDE")},
        {QStringLiteral("018"), QStringLiteral("Transferências do FUNDEB 60%")},
        {QStringLiteral("019"), QStringLiteral("Transferências do FUNDEB 40%")},
        {QStringLiteral("022"), QStringLiteral("Transferências de Convênios - Educação")},
        {QStringLiteral("013"), QStringLiteral("Serviços Educacionais")},
        {QStringLiteral("025"), QStringLiteral("Demais Recursos Vinculados Destinados à Educação")},
        {QStringLiteral("058"), QStringLiteral("Transferência Do Salário - Educação")},
        {QStringLiteral("059"), QStringLiteral("Programa Dinheiro Direto na Escola - PDDE")},
        {QStringLiteral("060"), QStringLiteral("Programa Nacional de Alimentação Escolar - PNAE")},
        {QStringLiteral("061"), QStringLiteral("Programa Nacional de Apoio ao Transporte Escolar - PNATE")},
        {QStringLiteral("002"), QStringLiteral("Receita de Impostos e de Transferências de Impostos - Saúde")},
        {QStringLiteral("014"), QStringLiteral("Transferência de Recursos do Sistema Único de Saúde – SUS - União")},
        {QStringLiteral("042"), QStringLiteral("Transferência de Recursos do Sistema Único de Saúde – SUS – Estado")},
        {QStringLiteral("023"), QStringLiteral("Transferências de Convênios - Saúde")},
        {QStringLiteral("041"), QStringLiteral("Serviços Hospitalares")},
        {QStringLiteral("012"), QStringLiteral("Serviços de Saúde")},
        {QStringLiteral("064"), QStringLiteral("Atenção Básica")},
        {QStringLiteral("065"), QStringLiteral("Atenção de Média e Alta Complexidade Ambulatorial e Hospitalar")},
        {QStringLiteral("066"), QStringLiteral("Vigilância em Saúde")},
        {QStringLiteral("067"), QStringLiteral("Assistência Farmacêutica Básica")},
        {QStringLiteral("068"), QStringLiteral("Assistência Farmacêutica Estratégica")},
        {QStringLiteral("069"), QStringLiteral("Medicamentos de Dispensação Excepcional")},
        {QStringLiteral("070"), QStringLiteral("Gestão do SUS")},
        {QStringLiteral("026"), QStringLiteral("Demais Recursos Vinculados Destinados à Saúde")},
        {QStringLiteral("021"), QStringLiteral("Transferências de Convênios – Assistência Social")},
        {QStringLiteral("027"), QStringLiteral("Demais Recursos Vinculados Destinados Assistência Social")},
        {QStringLiteral("029"), QStringLiteral("Transferência de Recursos do Fundo Nacional de Assistência Social – FNAS")},
        {QStringLiteral("043"), QStringLiteral("Transferência de recursos do Estado para ações de Assistência Social")},
        {QStringLiteral("046"), QStringLiteral("Programa Educação de Jovens e Adultos - PEJA")},
        {QStringLiteral("047"), QStringLiteral("Apoio a Pessoa Idosa - API")},
        {QStringLiteral("048"), QStringLiteral("Programa de Atenção à Criança - PAC")},
        {QStringLiteral("049"), QStringLiteral("Programa Pessoa Portadora de Deficiência Física - PPD")},
        {QStringLiteral("055"), QStringLiteral("Programa de Erradicação do Trabalho Infantil - PETI")},
        {QStringLiteral("056"), QStringLiteral("Programa Sentinela")},
        {QStringLiteral("062"), QStringLiteral("Cota Parte do Fundo de Combate a Pobreza")},
        {QStringLiteral("063"), QStringLiteral("Bolsa Família")},
        {QStringLiteral("050"), QStringLiteral("Recursos do Regime Próprio de Previdência (RPPS)")},
        {QStringLiteral("051"), QStringLiteral("Recursos do Fundo Financeiro")},
        {QStringLiteral("052"), QStringLiteral("Recursos do Fundo Previdenciário")},
        {QStringLiteral("053"), QStringLiteral("Recursos da Taxa de Administração")},
        {QStringLiteral("054"), QStringLiteral("Recursos do Superávit da Taxa de Administração")},
        {QStringLiteral("057"), QStringLiteral("Contribuição para o Regime Próprio de Previdência Social – RPPS (patronal, servidores e compensação financeira)")},
        {QStringLiteral("090"), QStringLiteral("Operações de Crédito Internas")},
        {QStringLiteral("091"), QStringLiteral("Operações de Crédito Externas")},
        {QStringLiteral("092"), QStringLiteral("Alienação de Bens")},
        {QStringLiteral("003"), QStringLiteral("Recursos Próprios de Fundos Especiais de Despesa-Vinculados")},
        {QStringLiteral("004"), QStringLiteral("Recursos Próprios da Administração Indireta")},
        {QStringLiteral("006"), QStringLiteral("Outras Fontes de Recursos")},
        {QStringLiteral("016"), QStringLiteral("Contribuição de Intervenção do Domínio Econômico - CIDE")},
        {QStringLiteral("017"), QStringLiteral("Contribuição para o Custeio dos Serviços de Iluminação Pública - COSIP")},
        {QStringLiteral("024"), QStringLiteral("Transferências de Convênios - Outros (não relacionados à Educação/Saúde/Assist. Social)")},
        {QStringLiteral("030"), QStringLiteral("Recursos do Fundo de Transporte e Habitação/urbanismo")},
        {QStringLiteral("072"), QStringLiteral("Precatórios")},
        {QStringLiteral("079"), QStringLiteral("Royalties De Petróleo - Educação")},
        {QStringLiteral("080"), QStringLiteral("Royalties De Petróleo - Saúde")},
        {QStringLiteral("081"), QStringLiteral("Valores Restituíveis")},
        {QStringLiteral("093"), QStringLiteral("Outras Receitas Não-Primárias")},
        {QStringLiteral("094"), QStringLiteral("Remuneração de Depósitos Bancários")},
        {QStringLiteral("121"), QStringLiteral("Royalties/Fundo Especial do Petróleo/Compensação Financeira Exploração de Recursos Minerais")},
        {QStringLiteral("122"), QStringLiteral("Multas de Trânsito")},
    };
    return rows;
}

bool StartupUpdates::fontes2016Pendente(fb::Connection& conn, const QString& mexer, const QString& est)
{
    bool numero = false;
    const int exercicio = mexer.trimmed().toInt(&numero);
    if (!numero || exercicio <= 2015)
        return false;
    if (est.trimmed().toUpper() != QLatin1String("QX"))
        return false;
    sql::Transaction tr(conn);
    fb::Statement st(conn, QStringLiteral("select foncodigo from foncodigo where foncodigo= '122' and foncodigovuk = '122' "));
    st.execute();
    const bool feito = st.fetch();
    st.close();
    tr.commit();
    return !feito;
}

StartupUpdates::Resultado StartupUpdates::AtualizaFontes2016(fb::Connection& conn, const QString& mexer,
                                                             const QString& est, DialogService& dialogs,
                                                             QWidget* waitParent)
{
    if (!fontes2016Pendente(conn, mexer, est))
        return Resultado::NaoAplicavel;
    MessageRequest pergunta;
    pergunta.caption = kTituloPergunta;
    pergunta.text = kPergunta;
    pergunta.icon = DialogIcon::Warning;
    pergunta.buttons = Yes | No;
    if (dialogs.message(pergunta) != Yes)
        return Resultado::Recusado;

    AguardeVistaScope espera(kTituloEspera, waitParent);
    aplicaFontes2016(conn);
    return Resultado::Aplicado;
}

void StartupUpdates::aplicaFontes2016(fb::Connection& conn)
{
    sql::Transaction tr(conn);

    {
        fb::Statement st(conn, QStringLiteral("update or insert into foninduso (foninduso, descricao)"
                                              " values (:CHAVE, :DESCRICAO) matching (foninduso)"));
        for (const ListRow& row : usosFontes2016())
            st.execute({row.key, row.description});
    }
    processPendingEvents();

    {
        fb::Statement st(conn, QStringLiteral("update or insert into fongrupo (fongrupo, fongrupodesc, fongrupovuk)"
                                              " values (:CHAVE, :DESCRICAO, :CHAVE) matching (fongrupo)"));
        for (const ListRow& row : gruposFontes2016()) {
            st.bind(QStringLiteral("CHAVE"), row.key);
            st.bind(QStringLiteral("DESCRICAO"), row.description);
            st.execute();
        }
    }
    processPendingEvents();

    {
        fb::Statement apaga(conn, kApagaFontesSemUso);
        apaga.execute();
        fb::Statement limpa(conn, QStringLiteral(" update foncodigo set foncodigovuk = null "));
        limpa.execute();
        fb::Statement st(conn,
                         QStringLiteral("update or insert into foncodigo (foncodigo, foncodigodesc, tipo, foncodigovuk)"
                                        " values (:CHAVE, :DESCRICAO, 'P', :CHAVE) matching (foncodigo)"));
        for (const ListRow& row : codigosFontes2016()) {
            st.bind(QStringLiteral("CHAVE"), row.key);
            st.bind(QStringLiteral("DESCRICAO"), row.description);
            st.execute();
        }
    }

    tr.commit();
}

int StartupUpdates::MigraChaveNota(fb::Connection& conn)
{
    struct Nota {
        QVariant pkemp;
        QVariant numsub;
        QString chave;
    };
    sql::Transaction tr(conn);
    QList<Nota> notas;
    {
        // Notes whose key holds at least two characters.
        fb::Statement st(conn, QStringLiteral("SELECT pkemp, numsub, chave_nota FROM nota"
                                              " where substring(chave_nota from 2 for 1)<> '' "));
        st.execute();
        while (st.fetch())
            notas.append({st.value(0), st.value(1), st.value(2).toString()});
        st.close();
    }
    if (!notas.isEmpty()) {
        fb::Statement st(conn, QStringLiteral("update nota set nfe_chave_acesso = :CHAVE, chave_nota = ''"
                                              " where pkemp = :PKEMP and numsub = :NUMSUB"));
        for (const Nota& n : notas) {
            st.bind(QStringLiteral("CHAVE"), PEGANUMERO(n.chave));
            st.bind(QStringLiteral("PKEMP"), n.pkemp);
            st.bind(QStringLiteral("NUMSUB"), n.numsub);
            st.execute();
        }
    }
    tr.commit();
    return int(notas.size());
}

bool runStartupStep(const std::function<void()>& step, const StartupErrorHandler& onError)
{
    try {
        step();
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (onError)
            onError(error);
        else
            showStartupError(error);
    }
    return false;
}

void showStartupError(std::exception_ptr error, DialogService& dialogs)
{
    if (!error)
        return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const fb::FbError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Erro desconhecido");
    }
    dialogs.inform(QStringLiteral("Erro"), text, DialogIcon::Error);
}

} // namespace qolt

#include "app/errors/ErrorTexts.h"

#include "platform/dataset/DataErrors.h"
#include "platform/firebird/FbError.h"

#include <QRegularExpression>
#include <QStringList>

namespace qolt::errors {

namespace {

const QString Atencao = QStringLiteral("Atenção");
const QString ErroEstrutura = QStringLiteral("ERRO DE ESTRUTURA");

const QString B1 = QStringLiteral("Atualize a estrutura dos arquivos!!!");
const QString B2 = QStringLiteral(
    "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!");
const QString B3 = QStringLiteral("Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de "
                                  "Dados\" - \"Correção da Estrutura\"!!!");
const QString E1 = QStringLiteral("Caso a atualização não resolver o problema, atualize a \"Definição das "
                                  "tabelas\"-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site.");
const QString E2 = QStringLiteral(
    "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\" pela internet no site.");
const QString E3 = QStringLiteral("Caso a atualização não resolver o problema, atualize a \"Definição das "
                                  "tabelas\"-\"TABDEF\" pelo atualizador automático ou pela internet no site. ");
const QString E4 = QStringLiteral("Caso a atualização não resolver o problema, atualize a \"Definição das "
                                  "tabelas\"-\"TABDEF\" através do módulo \"atualizador automático via internet\" "
                                  "ou pelo site.");
const QString ConnectionLost = QStringLiteral("FALHA DE CONEXÃO. TENTE NOVAMENTE!!");
const QString DatabaseNotOpen = QStringLiteral(
    "O banco de dados do exercício não está aberto!!\rVerifique se o arquivo do banco de dados existe no caminho "
    "configurado e abra o sistema novamente.");

MessageRequest box(const QString& caption, const QString& text, DialogIcon icon = DialogIcon::Information)
{
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = Ok;
    return r;
}

// Text from `start` up to (not including) the next `stop` character, or to the end.
QString upTo(const QString& text, qsizetype start, QChar stop)
{
    if (start < 0 || start >= text.size())
        return {};
    const qsizetype end = text.indexOf(stop, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// The fixed pieces of a text of the dataset layer, split at its "%1", "%2" arguments.
QStringList templatePieces(const char* text)
{
    static const QRegularExpression arg(QStringLiteral("%[0-9]"));
    QStringList pieces = QString::fromUtf8(text).split(arg);
    pieces.removeAll(QString());
    return pieces;
}

// True when the message holds the layer's text: its fixed pieces in order,
// anything in place of the arguments.
bool containsText(const QString& message, const char* text)
{
    qsizetype from = 0;
    for (const QString& piece : templatePieces(text)) {
        const qsizetype at = message.indexOf(piece, from);
        if (at < 0)
            return false;
        from = at + piece.size();
    }
    return true;
}

// The message without the "<dataset>: " that the layer puts in front of the
// texts that name a dataset.
QString withoutDataSetPrefix(const QString& message)
{
    static const QRegularExpression prefix(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*: "));
    const auto m = prefix.match(message);
    return m.hasMatch() ? message.mid(m.capturedLength()) : message;
}

// True when the message is exactly the layer's text (with or without a dataset in front).
bool equalsText(const QString& message, const char* text)
{
    const QString t = QString::fromUtf8(text);
    return message == t || withoutDataSetPrefix(message) == t;
}

// "cdsX: Field 'NOME' ..." -> ("cdsX", "NOME")
QString dataSetBeforeField(const QString& m)
{
    const qsizetype a = m.indexOf(QLatin1String("Field"));
    return a >= 2 ? m.left(a - 2) : QString();
}

QString quotedFieldName(const QString& m)
{
    const qsizetype a = m.indexOf(QLatin1String("Field"));
    if (a < 0)
        return {};
    return upTo(m, a + 7, QLatin1Char('\''));
}

QString rangeFieldCaption(const QString& field)
{
    if (field == QLatin1String("PercConsumo"))
        return QStringLiteral("Percentual de Consumo");
    if (field == QLatin1String("PercPerda"))
        return QStringLiteral("Percentual da Perda");
    return field;
}

} // namespace

QString asciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
    }
    return out;
}

std::optional<MessageRequest> interbaseMessage(long gdsCode, const QString& m)
{
    QString text;
    switch (gdsCode) {
    case 335544321: text = QStringLiteral("Expressão numérica inválida ou string truncada. Contate Suporte"); break;
    case 335544324:
        text = QStringLiteral("Endereço inválido para o Banco de dados. Conexão não está Ativa") + m;
        break;
    case 335544346: text = QStringLiteral("Tabelas de Sistema Corrompidas"); break;
    case 335544363:
        text = QStringLiteral("Operação inválida. Transação inválida ou Nula. Reinicie o Computador ");
        break;
    case 335544375:
        text = QStringLiteral(
            "O Serviço do Interbase está desligado.\rCausas prováveis:\r(*) O Interbase Server não foi instalado\r"
            "(*) O Interbase Server foi desinstalado do Servidor\r(*) O Serviço do Interbase Server não está sendo "
            "ativado na inicalização do Windows\rdigite CTRL+ALT+DEL Verifique se o serviço INTERBASE SERVER está "
            "ativo");
        break;
    case 335544402:
    case 335544415: text = QStringLiteral("Internal ERROR. ") + m; break;
    case 335544404:
        text = QStringLiteral("Foi detecado corrupção no Banco de Dados.\r Anote o módulo que está operando e "
                              "contate ") +
               QString::fromUtf8(SupportContact) + QStringLiteral("\rou email ") + QString::fromUtf8(SupportEmail);
        break;
    case 335544451:
        text = QStringLiteral("A atualização atual conflita com outro processo na rede\rO Registro pode estar "
                              "sendo atualizado por outro Usuário");
        break;
    case 335544466:
        text = QStringLiteral("Este registro não pode ser excluído porque\rExistem outros que dependem dele e que "
                              "não foram excluídos");
        break;
    case 335544472:
        text = QStringLiteral("Você não tem Acesso ao Banco de Dados. Erro de Acesso, contate o Administrador\r") + m;
        break;
    case 335544517: text = QStringLiteral("Exceção encontrata no banco de dados. ") + m; break;
    case 335544531: text = QStringLiteral("Voce não pode entrar com um Registro NULO."); break;
    case 335544665: text = QStringLiteral("Chave Primária já existente. Regitro não pode ser duplicado"); break;
    case 335544676: text = QStringLiteral("Falta de Memória no Servidor Interbase"); break;
    case 335544706: text = QStringLiteral("O Nome do Servidor não foi Encontrado ") + m; break;
    case 335544721:
        text = QStringLiteral("O servidor de rede selecionado no SetupServer não foi encontrado ") + m;
        break;
    case 335544722: text = QStringLiteral("Erro na Conexão de Rede Local ") + m; break;
    case 335544726: text = QStringLiteral("Erro Lendo dados da Conexão. Contate o Adminstrador da Rede"); break;
    case 335544741:
        text = QStringLiteral("Base de Dados está fora do ar. Favor entrar\rem contato com o responsável pela rede "
                              "na \rlocalidade selecionada ou tente mais tarde.");
        break;
    case 335544751:
        text = QStringLiteral("O Protocolo de Rede informado na Conexão com o servidor Interbase é Inválido");
        break;
    case 335544753: text = QStringLiteral("Usuário Já Existente no Interbase"); break;
    case 335544754: text = QStringLiteral("Erro Adicionando Usuário"); break;
    case 335544755: text = QStringLiteral("Erro Modificando dados do Usuário"); break;
    case 335544756: text = QStringLiteral("Erro deletando Usuário do Servidor Interbase"); break;
    default: return std::nullopt;
    }
    return box(Atencao, text);
}

QString rangeErrorText(const QString& m)
{
    const qsizetype f = m.indexOf(QLatin1String("is not a valid value for field"));
    qsizetype g = m.indexOf(QLatin1String("The allowed range is"));
    if (f < 0)
        return {};
    if (g < 0)
        g = m.size();
    // The "to" between the limits is looked for after "The allowed range is",
    // so a field name holding "to" does not cut the limits.
    qsizetype t = m.indexOf(QLatin1String("to"), std::min(g + 20, m.size()));
    if (t < 0)
        t = m.size();
    const QString value = m.left(f).trimmed();
    const QString field = m.mid(f + 32, std::max<qsizetype>(0, g - 4 - (f + 32) + 1)).trimmed();
    const QString minimum = m.mid(g + 20, std::max<qsizetype>(0, t - (g + 20))).trimmed();
    const QString maximum = m.mid(t + 2).trimmed();
    return QStringLiteral("O Valor Informado de: <") + value + QStringLiteral("%> é Inválido!!  O Valor do Campo  <") +
           rangeFieldCaption(field) + QStringLiteral(">  deve estar entre  <") + minimum +
           QStringLiteral(">  e  <") + maximum + QStringLiteral("%>");
}

std::optional<MessageRequest> dataAccessMessage(const QString& m)
{
    const QString u = asciiUpper(m);

    if (containsText(m, dberr::FieldNotFound))
        return box(ErroEstrutura,
                   QStringLiteral("O Campo \"") + quotedFieldName(m) +
                       QStringLiteral("\" não foi encontrado na tabela ") + dataSetBeforeField(m) +
                       QStringLiteral("!! \r") + B1 + QStringLiteral("\r") + B2 + QStringLiteral("\r\r") + E1);
    if (m.contains(QLatin1String("Field")) && u.contains(QLatin1String("IS NOT OF THE EXPECTED TYPE")))
        return box(ErroEstrutura, QStringLiteral("O Tipo do Campo \"") + quotedFieldName(m) +
                                      QStringLiteral("\" foi modificado !!  \r") + B1 + QStringLiteral("\r") + B3 +
                                      QStringLiteral("\r\r") + E2);
    if (equalsText(m, dberr::KeyViolation))
        return box(Atencao, QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!"),
                   DialogIcon::Warning);
    if (m == QLatin1String("Master has detail records. Cannot delete or modify."))
        return box(Atencao, QStringLiteral("Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
                                           "cadastro(s).\r\rVerifique e tente novamente..."));
    if (containsText(m, dberr::NotDate))
        return box(Atencao, QStringLiteral("Data inválida, favor redigitá-la."));
    if (containsText(m, dberr::FieldRequired)) {
        // The quoted field name between "Field " and " must have a value".
        const qsizetype f = m.indexOf(QLatin1String("must have a value"));
        const qsizetype a = m.lastIndexOf(QLatin1String("Field "), f);
        const qsizetype start = a >= 0 ? a + 6 : 6;
        return box(Atencao, QStringLiteral("O Campo ") + m.mid(start, std::max<qsizetype>(0, f - 1 - start)) +
                                QStringLiteral(" deve ser preenchido!!"));
    }
    if (m.contains(QLatin1String("Record locked by another user")))
        return box(Atencao, QStringLiteral("Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro "
                                           "usuário.\r\rVerifique, ou tente mais tarde."));
    if (m == QLatin1String("Record/Key deleted"))
        return box(Atencao, QStringLiteral("Este registro foi excluído por outro usuário!!"));
    if (m.contains(QLatin1String("Field value required"))) {
        const qsizetype f = m.indexOf(QLatin1String("Field:"));
        const QString name = f >= 0 ? m.mid(f + 7, f + 28) : QString();
        return box(Atencao, QStringLiteral("O Campo ") + name + QStringLiteral(" deve ser preenchido!!"));
    }
    if (equalsText(m, dberr::DataSetClosed))
        return box(Atencao, QStringLiteral("Um Arquivo utilizado por esta janela não está Aberto!!"));
    if (m.contains(QLatin1String("There is no default printer currently selected")))
        return box(Atencao, QStringLiteral("ATENÇÃO! Não existe impressora instala ou definida como padrão."));
    if (m.contains(QLatin1String("Table does not exist"))) {
        const qsizetype f = m.indexOf(QLatin1String("File:"));
        return box(Atencao, QStringLiteral("O Arquivo não existe. -> ") + (f >= 0 ? m.mid(f + 6) : QString()));
    }
    if (containsText(m, dberr::NotEditing))
        return box(Atencao, QStringLiteral("O Arquivo não está em modo edição ou inserção!!"));
    if (m.contains(QLatin1String("Cannot focus a disable")))
        return box(Atencao, QStringLiteral("Não é possível focar uma janela invisível ou inexistente!!"));
    if (containsText(m, dberr::DataSetEmpty))
        return box(Atencao, QStringLiteral("Operação inválida em uma tabela vazia!!"));
    if (m.contains(QLatin1String("Circular datalinks are not")))
        return box(Atencao, QStringLiteral("Ocorreu um Circular Datalink!!"));
    if (containsText(m, dberr::InvalidFloatValue))
        return box(Atencao, QStringLiteral("Número inválido favor redigitá-lo!"));
    if (containsText(m, dberr::KeyViolation))
        return box(Atencao, QStringLiteral("Violação de chave primária! Código já existe! Verifique! \r") + m);
    if (m.contains(QLatin1String("Invalid input value.")))
        return box(Atencao, QStringLiteral("Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para "
                                           "retornar o conteúdo anterior"));
    if (m.contains(QLatin1String("is not a valid value for field")))
        return box(Atencao, rangeErrorText(m));
    if (u.contains(QLatin1String("UNABLE TO COMPLETE")))
        return box(Atencao, ConnectionLost + m);
    if (m.isEmpty())
        return std::nullopt;
    return box(Atencao, m);
}

MessageRequest conversionMessage(const QString& m)
{
    return box(Atencao, QStringLiteral("Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da "
                                       "faixa permitida! O seguinte Erro Ocorreu:") +
                            m);
}

QString unknownTableName(const QString& m)
{
    const qsizetype p = asciiUpper(m).indexOf(QLatin1String("TABLE UNKNOWN"));
    if (p < 0)
        return {};
    // The engine writes the name on the line after "Table unknown".
    return upTo(m, p + 14, QLatin1Char('\n')).trimmed();
}

QString unknownColumnName(const QString& m)
{
    const qsizetype p = asciiUpper(m).indexOf(QLatin1String("UNKNOWN"));
    if (p < 0)
        return {};
    return upTo(m, p + 8, QLatin1Char('\n')).left(19999).trimmed();
}

MessageRequest otherErrorMessage(const QString& m)
{
    const QString u = asciiUpper(m);
    if (u.contains(QLatin1String("TABLE UNKNOWN")))
        return box(ErroEstrutura, QStringLiteral("A Tabela \"") + unknownTableName(m) +
                                      QStringLiteral("\" não foi encontrada no banco de dados !! \r") + B1 +
                                      QStringLiteral("\r") + B2 + QStringLiteral("\r\r") + E3);
    if (u.contains(QLatin1String("COLUMN UNKNOWN")))
        return box(ErroEstrutura, QStringLiteral("O Campo \"") + unknownColumnName(m) +
                                      QStringLiteral("\" não foi encontrado na tabela !! \r") + B1 +
                                      QStringLiteral("\r") + B2 + QStringLiteral("\r\r") + E4);
    if (u.contains(QLatin1String("UNABLE TO COMPLETE")))
        return box(Atencao, ConnectionLost + m);
    // The connection layer's own texts for a database that was never opened
    // (missing or unreachable at start) or has been closed since.
    if (m.contains(QLatin1String(fb::errtext::ConnectionNotOpen))
        || m.contains(QLatin1String(fb::errtext::StatementConnectionClosed)))
        return box(Atencao, DatabaseNotOpen);
    return box(Atencao, QStringLiteral("O seguinte erro ocorreu...\rErro:") + m);
}

} // namespace qolt::errors

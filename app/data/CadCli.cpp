#include "app/data/CadCli.h"

#include "app/data/ColumnText.h"

#include "platform/dataset/FieldValue.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <stdexcept>

namespace qolt {

namespace {

// Runs a select and hands its first row to `read` (nothing when there is none).
template <typename Read>
bool firstRow(fb::Connection& conn, const QString& sql, const QVariantList& params, Read read)
{
    sql::Transaction tr(conn);
    fb::Statement st(conn, sql);
    st.execute(params);
    const bool found = st.fetch();
    if (found)
        read(st);
    st.close();
    tr.commit();
    return found;
}

[[noreturn]] void unknownColumn(const QString& campo)
{
    throw std::runtime_error(
        (QStringLiteral("Campo: ") + campo + QStringLiteral(" não encontrado na tabela cadcli.\r\n") +
         QStringLiteral("Por favor atualizar o sistema ou entra em contato com o nosso suporte"))
            .toStdString());
}

QString configKey(const QString& modulo, const QString& parametro)
{
    return modulo + QChar(0x1f) + parametro;
}

} // namespace

TCadCli::TCadCli(fb::Connection& conexao, int db)
    : m_conexao(conexao)
    , m_db(db)
{
    refreshConnection(db);
}

TCadCli::~TCadCli() = default;

bool TCadCli::connected() const
{
    return m_conexao.isOpen();
}

const QStringList& TCadCli::missingColumnStatements()
{
    static const QStringList list{
        QStringLiteral("ALTER TABLE CADCLI ADD SEMXML VARCHAR(1)"),
        QStringLiteral("ALTER TABLE CADCLI ADD CICLO_PPA INTEGER"),
        QStringLiteral("ALTER TABLE CADCLI ADD PCASP VARCHAR(1)"),
        QStringLiteral("ALTER TABLE CADCLI ADD CIDADE_IBGE VARCHAR(7)"),
    };
    return list;
}

void TCadCli::refreshConnection(int db)
{
    m_db = db;
    if (db < 0)
        m_nroScript = -1;
    else if (!connected() && !m_conexao.params().database.isEmpty())
        m_conexao.open(m_conexao.params());
    if (connected()) {
        setContextoDB(m_conexao);
        CarregaCadCli();
    }
}

void TCadCli::setContextoDB(fb::Connection& conexao)
{
    if (!conexao.isOpen())
        return;
    try {
        sql::Transaction tr(conexao);
        fb::Statement st(conexao, QStringLiteral("EXECUTE PROCEDURE SET_CONTEXTO('_DB', ?)"));
        st.execute({QString::number(m_db)});
        tr.commit();
    } catch (const std::exception&) {
        // A database without the context procedure works as before.
    }
}

bool TCadCli::EstruturaDB()
{
    if (connected() && m_nroScript < 0) {
        firstRow(m_conexao, QStringLiteral("SELECT NROSCRIPT FROM VERSAO"), {}, [&](const fb::Statement& st) {
            m_nroScript = st.value(0).toInt();
            m_estruturaDB = m_nroScript > 15343;
        });
    }
    return m_estruturaDB;
}

int TCadCli::GetDB()
{
    // Without a database number the answer is -1 whatever the structure.
    if (m_db < 0)
        return -1;
    return EstruturaDB() ? m_db : -1;
}

QString TCadCli::FiltraDB(const QString& alias, const QString& tpFiltro)
{
    const int db = GetDB();
    if (db < 0)
        return {};
    QString f = QStringLiteral(" ");
    if (!tpFiltro.trimmed().isEmpty())
        f += QStringLiteral(" ") + tpFiltro.trimmed() + QStringLiteral(" ");
    if (!alias.trimmed().isEmpty())
        f += alias.trimmed() + QStringLiteral(".");
    return f + QStringLiteral("DB = ") + QString::number(db) + QStringLiteral(" ");
}

void TCadCli::CarregaCadCli()
{
    if (!connected())
        return;
    m_configLoaded = false;
    m_config.clear();

    const QString sql = QStringLiteral("select est, mexer, cgc, SEMXML, clnt1, CICLO_PPA, CONTROLE_RESERVA, cid, "
                                       "CGC, ENDERE, PCASP, CIDADE_IBGE from cadcli ") +
                        FiltraDB(QString(), QStringLiteral("WHERE"));
    auto load = [&] {
        firstRow(m_conexao, sql, {}, [&](const fb::Statement& st) {
            m_estado = columnText(st, 0);
            m_exercicio = columnText(st, 1);
            m_cnpj = columnText(st, 2);
            m_semXml = columnText(st, 3) == QLatin1String("S");
            m_clnt1 = columnText(st, 4);
            m_cicloPpa = st.value(5).toInt();
            m_controleReserva = columnText(st, 6) == QLatin1String("S");
            m_cidade = columnText(st, 7);
            m_endereco = columnText(st, 9);
            m_pcasp = columnText(st, 10) == QLatin1String("S");
            m_cidadeIbge = columnText(st, 11);
        });
    };
    try {
        load();
    } catch (const fb::FbError& e) {
        // An older CADCLI lacks the newer columns: add them and read again.
        // Any other failure is not a matter of missing columns and raises.
        if (!e.hasCode(fb::gds::ColumnUnknown))
            throw;
        for (const QString& ddl : missingColumnStatements()) {
            try {
                m_conexao.executeImmediate(ddl);
            } catch (const fb::FbError&) {
                // The column is already there.
            }
        }
        load();
    }
}

QString TCadCli::GetCampo(const QString& campo)
{
    if (!connected())
        return {};
    QString result;
    bool found = false;
    sql::Transaction tr(m_conexao);
    fb::Statement st(m_conexao,
                     QStringLiteral("select * from cadcli ") + FiltraDB(QString(), QStringLiteral("WHERE")));
    st.execute();
    const int column = st.columnIndex(campo.trimmed());
    if (column >= 0) {
        found = true;
        if (st.fetch())
            result = columnText(st, column);
    }
    st.close();
    tr.commit();
    if (!found)
        unknownColumn(campo);
    return result;
}

void TCadCli::SetCampo(const QString& campo, const QString& valor)
{
    if (!connected())
        return;
    const QString filter = FiltraDB(QString(), QStringLiteral("WHERE"));
    sql::Transaction tr(m_conexao);
    // The column is one of the table's own: its name comes from the table's
    // description, never from the caller's text.
    FieldDef def;
    {
        fb::Statement probe(m_conexao, QStringLiteral("select * from cadcli ") + filter);
        const int column = probe.columnIndex(campo.trimmed());
        if (column < 0)
            unknownColumn(campo);
        def = fieldDefOf(probe.columns().at(column));
    }
    const QVariant value = valor.isEmpty() ? QVariant() : fieldvalue::toKind(def, QVariant(valor));
    fb::Statement st(m_conexao, QStringLiteral("UPDATE CADCLI SET \"") + def.name + QStringLiteral("\" = ? ") + filter);
    st.execute({value});
    tr.commit();

    if (def.name.compare(QLatin1String("TRAVA"), Qt::CaseInsensitive) == 0)
        m_trava.clear();
    else if (def.name.compare(QLatin1String("TRAVADIARIO"), Qt::CaseInsensitive) == 0)
        m_travaDiario.clear();
}

QString TCadCli::RETORNA_PARAMETRO(const QString& modulo, const QString& parametro)
{
    if (!connected())
        return {};
    if (!m_configLoaded) {
        QHash<QString, QString> values;
        sql::Transaction tr(m_conexao);
        fb::Statement st(m_conexao, QStringLiteral("SELECT A.MODULO, A.PARAMETRO, A.VALOR FROM CONFIG_QOLT A ") +
                                        FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")));
        st.execute();
        while (st.fetch()) {
            const QString key = configKey(st.value(0).toString(), st.value(1).toString());
            if (!values.contains(key))
                values.insert(key, st.value(2).toString());
        }
        st.close();
        tr.commit();
        m_config = std::move(values);
        m_configLoaded = true;
    }
    return m_config.value(configKey(modulo, parametro)).trimmed();
}

QString TCadCli::Empresa()
{
    QString result;
    if (connected())
        firstRow(m_conexao,
                 QStringLiteral("select empresa from cadcli ") +
                     FiltraDB(QStringLiteral("CADCLI"), QStringLiteral("WHERE")),
                 {}, [&](const fb::Statement& st) { result = columnText(st, 0); });
    return result;
}

QString TCadCli::EmpresaTipo()
{
    QString result;
    if (connected())
        firstRow(m_conexao,
                 QStringLiteral("select a.tipo from tabempresa a inner join cadcli b on b.empresa = a.empresa ") +
                     FiltraDB(QStringLiteral("B"), QStringLiteral("AND")),
                 {}, [&](const fb::Statement& st) { result = columnText(st, 0); });
    return result;
}

QString TCadCli::cachedDate(QString& cache, const QString& column)
{
    if (cache.trimmed().isEmpty() && connected()) {
        // `column` is one of the two fixed names below.
        firstRow(m_conexao,
                 QStringLiteral("select ") + column + QStringLiteral(" FROM CADCLI ") +
                     FiltraDB(QString(), QStringLiteral("WHERE")),
                 {}, [&](const fb::Statement& st) { cache = columnText(st, 0); });
    }
    return cache;
}

QString TCadCli::TRAVA()
{
    return cachedDate(m_trava, QStringLiteral("TRAVA"));
}

QString TCadCli::TRAVADIARIO()
{
    return cachedDate(m_travaDiario, QStringLiteral("TRAVADIARIO"));
}

void TCadCli::setTRAVA(const QString& value)
{
    SetCampo(QStringLiteral("TRAVA"), value);
}

void TCadCli::setTRAVADIARIO(const QString& value)
{
    SetCampo(QStringLiteral("TRAVADIARIO"), value);
}

} // namespace qolt

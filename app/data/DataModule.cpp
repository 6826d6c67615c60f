#include "app/data/DataModule.h"

#include "app/AppConfig.h"
#include "app/data/ColumnText.h"
#include "app/errors/ReconcileAnalysis.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QCoreApplication>

namespace qolt {

TDM* DM = nullptr;

namespace {

FieldDef def(const QString& name, sql::FieldKind kind, int size = 0)
{
    FieldDef d;
    d.name = name;
    d.kind = kind;
    d.size = size;
    if (kind == sql::FieldKind::Decimal) {
        d.precision = 18;
        d.scale = 2;
    }
    return d;
}

// "12345678000190" -> "12.345.678/0001-90" (the digits of the text, whatever
// punctuation it already had).
QString formatCnpj(const QString& text)
{
    QString d;
    for (QChar c : text)
        if (c.isDigit())
            d += c;
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') +
           d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

// Column of each source for "NOME", "CARGO" and "CPF" (empty: not offered).
QString columnFor(const QString& campo, const char* nome, const char* cargo, const char* cpf)
{
    if (campo == QLatin1String("NOME"))
        return QString::fromLatin1(nome);
    if (campo == QLatin1String("CARGO"))
        return QString::fromLatin1(cargo);
    if (campo == QLatin1String("CPF"))
        return QString::fromLatin1(cpf);
    return {};
}

// Text of `column` in the first row of the select (empty without a row).
QString firstValue(fb::Connection& conn, const QString& sql, const QVariantList& params, const QString& column)
{
    if (column.isEmpty())
        return {};
    QString result;
    sql::Transaction tr(conn);
    fb::Statement st(conn, sql);
    st.execute(params);
    if (st.fetch()) {
        const int i = st.columnIndex(column);
        if (i < 0)
            st.value(column); // raises the engine layer's error for a column the table lacks
        result = columnText(st, i);
    }
    st.close();
    tr.commit();
    return result;
}

} // namespace

TDM::TDM(fb::Connection& conexao, fb::Connection& conexaoAnt, const std::function<void()>& connect,
         DatapacketStore* store)
    : m_conexao(conexao)
    , m_conexaoAnt(conexaoAnt)
    , m_backend(conexao)
    , m_backendAnt(conexaoAnt)
    , m_ownStore(store ? nullptr : std::make_unique<DatapacketStore>(conexao))
    , m_store(store ? *store : *m_ownStore)
{
    for (ClientDataSet* cds : {&cdscliente, &cdsCabRel})
        cds->setBackend(&m_backend);

    cdscliente.setCommandText(QStringLiteral(
        "select CADCLI.*, TABEMPRESA.NOME ENTIDADENOME, TABEMPRESA.ENDERECO, TABEMPRESA.BAIRRO from CADCLI "
        "LEFT JOIN TABEMPRESA ON TABEMPRESA.EMPRESA=CADCLI.EMPRESA"));
    cdsCabRel.setCommandText(QStringLiteral("select * from CADCLI"));
    defineInMemoryDataSets();

    if (!m_conexao.isOpen() && connect)
        connect();
    m_cadCli = std::make_unique<TCadCli>(m_conexao, -1);
    DM = this;
    // The configuration routines filter by database through this accessor.
    app::setFiltraDBProvider([this](const QString& alias, const QString& connector) {
        return m_cadCli->FiltraDB(alias, connector);
    });
}

TDM::~TDM()
{
    if (DM == this) {
        DM = nullptr;
        app::setFiltraDBProvider({});
    }
}

namespace {

std::unique_ptr<TDM>& dataModuleInstance()
{
    static std::unique_ptr<TDM> instance;
    return instance;
}

std::shared_ptr<void>& dataModuleOwner()
{
    static std::shared_ptr<void> owner;
    return owner;
}

} // namespace

TDM& createDataModule(fb::Connection& conexao, fb::Connection& conexaoAnt, const std::function<void()>& connect,
                      DatapacketStore* store, std::shared_ptr<void> owner)
{
    // The module goes before what it works on.
    freeDataModule();
    // Freed with the application: once its event loop has ended, and at the
    // latest when the application object goes, before main() returns. A program
    // that never ran the loop would otherwise leave the session to the exit
    // handlers, which run after the database client library has shut down.
    static bool freedAtQuit = false;
    if (auto* app = QCoreApplication::instance(); app && !freedAtQuit) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { freeDataModule(); });
        qAddPostRoutine(freeDataModule);
        freedAtQuit = true;
    }
    // A module that fails to connect keeps nothing alive: its owner stays
    // with the caller, never in a static that only the exit handlers free.
    auto module = std::make_unique<TDM>(conexao, conexaoAnt, connect, store);
    dataModuleOwner() = std::move(owner);
    dataModuleInstance() = std::move(module);
    return *dataModuleInstance();
}

void freeDataModule()
{
    dataModuleInstance().reset();
    dataModuleOwner().reset();
}

void TDM::defineInMemoryDataSets()
{
    using K = sql::FieldKind;

    // Report header: the municipality with its address and CNPJ on one line
    // and the exercise's caption.
    QList<FieldDef> cab{def(QStringLiteral("CGC"), K::String, 18), def(QStringLiteral("CLNT1"), K::String, 35),
                        def(QStringLiteral("CID"), K::String, 30), def(QStringLiteral("ENDERE"), K::String, 30),
                        def(QStringLiteral("MEXER"), K::String, 4), def(QStringLiteral("EST"), K::String, 2)};
    FieldDef endCgc = def(QStringLiteral("End_CGC"), K::String, 80);
    endCgc.calculated = true;
    FieldDef ano = def(QStringLiteral("Ano"), K::String, 60);
    ano.calculated = true;
    cab << endCgc << ano;
    cdsCabRel.setFieldDefs(cab);
    cdsCabRel.setOnCalcFields([](ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("End_CGC"))
            .setAsString(ds.fieldByName(QStringLiteral("ENDERE")).asString() + QStringLiteral("  -  CNPJ: ") +
                         formatCnpj(ds.fieldByName(QStringLiteral("CGC")).asString()));
        ds.fieldByName(QStringLiteral("Ano"))
            .setAsString(QStringLiteral("Orçamento Programa     -     Exercício de  ") +
                         ds.fieldByName(QStringLiteral("MEXER")).asString());
    });

    // Net current revenue tables.
    QList<FieldDef> rcl{def(QStringLiteral("SEQ"), K::Integer), def(QStringLiteral("EXPORTAR"), K::String, 10),
                        def(QStringLiteral("CODRE"), K::String, 25), def(QStringLiteral("NOME"), K::String, 80),
                        def(QStringLiteral("ANO"), K::String, 4)};
    for (int m = 1; m <= 12; ++m)
        rcl << def(QStringLiteral("VALOR%1").arg(m), K::Decimal);
    rcl << def(QStringLiteral("PREV_ATUAL"), K::Decimal) << def(QStringLiteral("FILTRO"), K::String, 1024)
        << def(QStringLiteral("SIGAPLRF_RO"), K::String, 30);
    for (ClientDataSet* cds : {&cdsRCL, &cdsRCLant}) {
        cds->setFieldDefs(rcl);
        cds->setIndexFieldNames(QStringLiteral("SEQ"));
    }

    // Personnel-expenditure result.
    QList<FieldDef> xml{def(QStringLiteral("Descricao"), K::String, 150)};
    for (int m = 2; m <= 13; ++m)
        xml << def(QStringLiteral("valor%1").arg(m, 2, 10, QLatin1Char('0')), K::Decimal);
    xml << def(QStringLiteral("Tipo"), K::String, 2) << def(QStringLiteral("Total"), K::Decimal)
        << def(QStringLiteral("INSCEXERC"), K::Decimal);
    CdsXML.setFieldDefs(xml);
    CdsXML.setOnReconcileError(&TDM::reconcileThroughTrataErroBanco);
}

void TDM::closeCdsXML()
{
    CdsXML.close();
    CdsXML.setIndexFieldNames(QString());
}

ReconcileAction TDM::reconcileThroughTrataErroBanco(const QString& message, const UpdateRow&)
{
    TrataErroBanco(message);
    return ReconcileAction::Skip;
}

QString TDM::Retorna_Autorizador(const QString& campo, const QString& data, const QString& codLo, int entidade)
{
    QString result;

    if (entidade > 0 && !data.trimmed().isEmpty()) {
        // Day, month and year, written with "/" or ".".
        const QString text = data.trimmed().replace(QLatin1Char('/'), QLatin1Char('.'));
        const QDate day = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
        if (!day.isValid())
            raiseConvertError(dberr::NotDate, data);
        result = firstValue(m_conexao,
                            QStringLiteral("SELECT * FROM ORDENPER WHERE PERINICI <= ? AND PERFINAL >= ? AND "
                                           "EMPRESA = ?"),
                            {day, day, entidade},
                            columnFor(campo, "AUTORIZADOR_NOME", "AUTORIZADOR_CARGO", "CPF"));
        if (!result.trimmed().isEmpty())
            return result;
    }

    if (!codLo.trimmed().isEmpty()) {
        result = firstValue(m_conexao, // A code longer than the column is simply not found.
                            QStringLiteral("SELECT * FROM TABAUTORIZADOR WHERE CODLO = CAST(? AS VARCHAR(255))"), {codLo},
                            columnFor(campo, "NOME", "CARGO", "CPF"));
        if (!result.trimmed().isEmpty())
            return result;
    }

    if (entidade > 0)
        result = firstValue(m_conexao, QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ?"), {entidade},
                            columnFor(campo, "NOME_ORDENA", "CARGO_ORDENA", "CPF_ORDENA"));

    if (result.trimmed().isEmpty()) {
        const QString column = columnFor(campo, "AUTORIZN", "AUTORIZC", "");
        result = column.isEmpty() ? QString()
                                  : firstValue(m_conexao, QStringLiteral("SELECT * FROM CADCLI"), {}, column);
    }
    return result;
}

} // namespace qolt

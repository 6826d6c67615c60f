// Real engine and dataset-layer errors from an embedded database reach the
// right Portuguese message: the application-wide handler and the analysis of a
// failed apply of cached updates.
#include "app/AppConfig.h"
#include "app/data/DataModule.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "app/errors/ReconcileAnalysis.h"
#include "fixtures/DemoData.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/EntityForeignKeys.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/Transaction.h"
#include "run/GenerationRun.h"
#include "support/ErrorTranslation.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qolt;

namespace {

fixtures::FixtureDatabase::Options demo()
{
    fixtures::FixtureDatabase::Options o;
    o.demoRows = true;
    return o;
}

class DbErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The foreign-key cases below depend on these keys, for example the failed delete of
        // TABEMPRESA's EMPRESA 1 naming FK_DESDIS_TABEMPRESA.
        fixtures::EntityForeignKeys::add(db.connection());
        // Clears services left by an earlier test before this fixture installs its own connection
        // factory and termination hook.
        ReconcileErrorServices::reset();
        auto& s = ReconcileErrorServices::current();
        // The parameters are copied into the lambda, so each reconcile check that reads the
        // database opens its own connection rather than sharing db.connection().
        const fb::ConnectionParams params = db.params();
        s.openPrivateConnection = [params] {
            auto c = std::make_unique<fb::Connection>();
            c->open(params);
            return c;
        };
        // Counts terminations instead of ending the process, so the deadlock case can be checked.
        // The lambda captures this, which is why TearDown resets the services.
        s.terminateApplication = [this] { ++terminations; };
    }
    void TearDown() override
    {
        // Resetting here drops the lambdas that hold this fixture's pointer and connection
        // parameters, so a later test cannot call into a fixture that no longer exists.
        ReconcileErrorServices::reset();
        test::removeErrorTranslation();
    }

    // The engine's error of a statement run on its own transaction.
    fb::FbError engineError(const QString& sql)
    {
        // The commit is reached only when the statement succeeds. For every case that calls this,
        // the throw comes from execute, and the caught FbError is returned by value.
        try {
            sql::Transaction tr(db.connection());
            fb::Statement st(db.connection(), sql);
            st.execute();
            tr.commit();
        } catch (const fb::FbError& e) {
            return e;
        }
        // Records a non-fatal failure and returns an error with a null text, so the calling case
        // still runs to its own assertions.
        ADD_FAILURE() << "no error from " << sql.toStdString();
        return fb::FbError(QString());
    }

    // Sets up database state that the reconcile checks read later, such as CONFIG_QOLT values or
    // CADCLI lock columns.
    void exec(const QString& sql) { fixtures::execute(db.connection(), sql); }

    // Demo rows matter here: the primary-key case inserts EMPRESA 1 into TABEMPRESA and expects it
    // to exist already.
    fixtures::FixtureDatabase db{demo()};
    ScriptedDialogService dialogs;
    test::ErrorTranslationInstalled translation;
    // Incremented only by the terminateApplication hook installed in SetUp.
    int terminations = 0;
};

} // namespace

// Each statement really runs against the fixture database. Its engine error then goes through
// handleUncaughtException, and each case expects exactly one box with the Information icon.
TEST_F(DbErrors, EngineErrorsThroughTheApplicationHandler)
{
    // textStart holds only a prefix, because the advice that follows the first sentence is not
    // compared.
    struct Case {
        const char* what;
        QString sql;
        QString caption;
        QString textStart;
    };
    const QList<Case> cases{
        {"unknown table", QStringLiteral("select * from NOPE"), QStringLiteral("ERRO DE ESTRUTURA"),
         QStringLiteral("A Tabela \"NOPE\" não foi encontrada no banco de dados !! \rAtualize a estrutura")},
        {"unknown column", QStringLiteral("select NOPE from CADCLI"), QStringLiteral("ERRO DE ESTRUTURA"),
         QStringLiteral("O Campo \"NOPE\" não foi encontrado na tabela !! \rAtualize a estrutura")},
        {"primary key", QStringLiteral("insert into TABEMPRESA (EMPRESA, NOME) values (1, 'X')"),
         QStringLiteral("Atenção"), QStringLiteral("Chave Primária já existente. Regitro não pode ser duplicado")},
        {"foreign key", QStringLiteral("delete from TABEMPRESA where EMPRESA = 1"), QStringLiteral("Atenção"),
         QStringLiteral("Este registro não pode ser excluído porque\rExistem outros que dependem dele")},
        {"required column", QStringLiteral("insert into CADFUNDO (NOMEFUNDO) values ('X')"),
         QStringLiteral("Atenção"),
         QStringLiteral("O seguinte erro ocorreu...\rErro:validation error for column \"CADFUNDO\".\"FUNDO\"")},
    };

    // Without an installed handler the default handling would show the raw text with the Error
    // icon, as the AppHandler test shows, so the cases would measure the wrong path.
    ASSERT_TRUE(hasApplicationExceptionHandler());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so the size check counts only this case's box.
        dialogs.clear();
        const fb::FbError error = engineError(c.sql);
        handleUncaughtException(nullptr, std::make_exception_ptr(error));
        ASSERT_EQ(dialogs.shown().size(), 1);
        const MessageRequest& box = dialogs.shown().first().request;
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_TRUE(box.text.startsWith(c.textStart)) << box.text.toStdString();
        EXPECT_EQ(box.icon, DialogIcon::Information);
    }
}

// The dataset itself rejects the post because FUNDO, a NOT NULL column, is empty. The resulting
// DatabaseError comes from the dataset layer, not the engine, and the handler turns it into the
// required-field text.
TEST_F(DbErrors, RequiredFieldOfADatasetAndTheEngineCodeTable)
{
    // The dataset marks NOT NULL columns required and names the field.
    fb::FbBackend backend(db.connection());
    ClientDataSet cds(QStringLiteral("cdsFundo"));
    cds.setBackend(&backend);
    cds.setCommandText(QStringLiteral("select * from CADFUNDO"));
    cds.open();
    cds.append();
    cds.fieldByName(QStringLiteral("NOMEFUNDO")).setAsString(QStringLiteral("X"));
    try {
        cds.post();
        FAIL() << "post without the key";
    } catch (const DatabaseError& e) {
        handleUncaughtException(nullptr, std::current_exception());
    }
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("O Campo 'FUNDO' deve ser preenchido!!")});

    // An engine error whose code has its own text shows only that text;
    // TrataErroInterbase alone shows nothing for a code the table lacks.
    dialogs.clear();
    // True means the error's code had its own text and that text was shown. The false call for an
    // unknown table returns without showing anything, which is why only one box is expected.
    EXPECT_TRUE(TrataErroInterbase(engineError(QStringLiteral("insert into TABEMPRESA (EMPRESA) values (2)"))));
    EXPECT_FALSE(TrataErroInterbase(engineError(QStringLiteral("select * from NOPE"))));
    EXPECT_EQ(dialogs.shown().size(), 1);
}

// Both datasets use a reconcile handler that passes each failed row's message to TrataErroBanco,
// so the box texts come from the checks in that function.
TEST_F(DbErrors, FailedApplyIsExplainedPerCheck)
{
    fb::FbBackend backend(db.connection());

    // Primary key named PK_: the message in upper case.
    ClientDataSet config(QStringLiteral("cdsConfig"));
    config.setBackend(&backend);
    config.setCommandText(QStringLiteral("select * from CONFIG_QOLT"));
    // Without this handler the failed apply would produce no box to inspect.
    config.setOnReconcileError(&TDM::reconcileThroughTrataErroBanco);
    config.open();
    config.append();
    config.fieldByName(QStringLiteral("MODULO")).setAsString(QStringLiteral("VARODI"));
    config.fieldByName(QStringLiteral("PARAMETRO")).setAsString(QStringLiteral("RECEITA_DETALHE"));
    config.post();
    // The MODULO/PARAMETRO pair already exists in the demo CONFIG_QOLT, so the one appended row
    // fails to apply and 1 comes back.
    EXPECT_EQ(config.applyUpdates(-1), 1);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Erro"));
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);
    // The explanation comes first, then the engine's message upper-cased, with the constraint name
    // in quotes.
    EXPECT_TRUE(dialogs.shown()[0].request.text.startsWith(
        QStringLiteral("Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será "
                       "cancelada.\rVIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT \"PK_CONFIG_QOLT\"")));

    // Foreign key: the constraint's name up to its closing quote.
    dialogs.clear();
    ClientDataSet entities(QStringLiteral("cdsEmpresa"));
    entities.setBackend(&backend);
    entities.setCommandText(QStringLiteral("select * from TABEMPRESA where EMPRESA = 1"));
    entities.setUpdateMode(ClientDataSet::UpdateMode::WhereKeyOnly);
    entities.setOnReconcileError(&TDM::reconcileThroughTrataErroBanco);
    entities.open();
    entities.remove();
    EXPECT_EQ(entities.applyUpdates(-1), 1);
    ASSERT_EQ(dialogs.shown().size(), 1);
    // The excerpt stops right after the quote that closes FK_DESDIS_TABEMPRESA. Everything after
    // that quote in the engine text is dropped, and a line break separates the excerpt from its
    // label.
    EXPECT_EQ(dialogs.shown()[0].request.text,
              QStringLiteral("Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando "
                             "alterar ou excluir...\rA Operação será cancelada.\r\r Erro de chave estrangeira:\n"
                             "FK_DESDIS_TABEMPRESA\""));
    // A key violation only explains and cancels; it never reaches the termination hook.
    EXPECT_EQ(terminations, 0);
}

// Each case calls TrataErroBanco with a bare message, so these cases need no failing statement.
// The counter shows which checks end the program.
TEST_F(DbErrors, ReconcileMessagesTable)
{
    struct Case {
        const char* what;
        QString message;
        QStringList textStarts;  // one per box, in order
        int terminations;
    };
    // One message can match several checks. Here the foreign-key box comes before the primary-key
    // box, giving the two expected prefixes in that order.
    const QString fkPk = QStringLiteral("violation of FOREIGN KEY constraint \"FK_A\" and \"PK_B\"");
    const QList<Case> cases{
        {"foreign and primary key give two boxes", fkPk,
         {QStringLiteral("Atenção!!! \r\rExistem Registros"), QStringLiteral("Atenção!!! \r\rViolação de Chave")}, 0},
        {"deadlock ends the program", QStringLiteral("deadlock\nupdate conflicts with concurrent update"),
         {QStringLiteral("Ocorreram Problemas e o sistema será finalizado!")}, 1},
        {"annulment check", QStringLiteral("exception 1\nVALOR_MENOR_ANULADO \"EMPENHO 12\" x"),
         {QStringLiteral("Atenção!!! \r\rErro de checagem!")}, 0},
        {"required", QStringLiteral("Field 'X' must have a value"),
         {QStringLiteral("Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!")}, 0},
        {"unknown column", QStringLiteral("Column unknown\nNOPE"),
         {QStringLiteral("Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...")}, 0},
        {"unrecognised", QStringLiteral("something else"), {QStringLiteral("Ocorreram Problemas...\rsomething else")},
         0},
        {"discount detail with both parameters S is not explained",
         QStringLiteral("UNQ1_DESCON_DETALHE x_RECEIT_DESCON_DETALHE x_DESCSUB x_SUBORD"),
         {QStringLiteral("Ocorreram Problemas...\rUNQ1_DESCON_DETALHE")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // Reset per case, because only the deadlock case expects the hook to have run.
        terminations = 0;
        TrataErroBanco(c.message);
        ASSERT_EQ(dialogs.shown().size(), c.textStarts.size());
        for (int i = 0; i < c.textStarts.size(); ++i)
            EXPECT_TRUE(dialogs.shown()[i].request.text.startsWith(c.textStarts[i]))
                << dialogs.shown()[i].request.text.toStdString();
        // Every case except deadlock expects zero terminations.
        EXPECT_EQ(terminations, c.terminations);
    }
    // The annulment excerpt runs from the constraint word to the closing quote.
    dialogs.clear();
    // Worked example: the first quote after VALOR_MENOR_ANULADO is the one that opens "EMPENHO
    // 12". So the excerpt is VALOR_MENOR_ANULADO plus that quote, and the quoted name itself is
    // left out.
    TrataErroBanco(QStringLiteral("exception 1\nVALOR_MENOR_ANULADO \"EMPENHO 12\" x"));
    EXPECT_TRUE(dialogs.texts().first().endsWith(QStringLiteral(" Checagem:\nVALOR_MENOR_ANULADO \"")));
}

TEST_F(DbErrors, ChecksThatReadTheDatabase)
{
    const QString discount = QStringLiteral("UNQ1_DESCON_DETALHE x_RECEIT_DESCON_DETALHE x_DESCSUB x_SUBORD");
    // With the demo configuration the discount-detail check is not explained, as the table above
    // expects. Setting VALOR to ME here makes the same message give the Warning box.
    exec(QStringLiteral("update CONFIG_QOLT set VALOR = 'ME' where PARAMETRO = 'RECEITA_DETALHE'"));
    TrataErroBanco(discount);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Violação de Chave Única de Detalhamento")));
    // The full original message is repeated after the problem label.
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral("Descrição do problema: \r") + discount));

    // Database locked: the upper-casing leaves accented letters alone, so the
    // engine's lower-case text is still recognised.
    dialogs.clear();
    // The lock check reads these columns through the private connection and appends the
    // responsible user and the user's message to the box.
    exec(QStringLiteral("update CADCLI set BLOQBANCO = 'S', BLOQNOME = 'ADMIN', BLOQMSG = 'Backup'"));
    const QString locked = QStringLiteral("operação não permitida, banco de dados bloqueado!");
    TrataErroBanco(locked);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts()[0],
              QStringLiteral("Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\r"
                             "A Operação será cancelada.\r\rUsuário responsável pelo bloqueio: ADMIN\r"
                             "Mensagem do usuário: Backup\r\rErro:") +
                  locked);

    // Without the database the lock check fails and the message is shown as
    // unrecognised, even after another check's box.
    dialogs.clear();
    // Replaces the fixture's factory, so any check that needs the database fails when it tries to
    // connect.
    ReconcileErrorServices::current().openPrivateConnection = []() -> std::unique_ptr<fb::Connection> {
        throw std::runtime_error("no database");
    };
    // FK_X" triggers the foreign-key box. The rest is written as asciiUpper leaves "Falha
    // catastrófica", which leads to the lock check; with no connection it falls back to the
    // unrecognised text.
    TrataErroBanco(QStringLiteral("FK_X\" FALHA CATASTRóFICA"));
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Atenção!!! \r\rExistem Registros")));
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Ocorreram Problemas...\rFK_X\" FALHA CATASTRóFICA"));
}

// Not a fixture test: it builds its own dialog service, and an empty handler shows the default
// handling of a raw std::runtime_error.
TEST(AppHandler, OtherErrorClassesAndTheDefaultHandling)
{
    ScriptedDialogService dialogs;
    setApplicationExceptionHandler({});
    handleUncaughtException(nullptr, std::make_exception_ptr(std::runtime_error("raw")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("raw"));
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);

    // Removes the error translation for the rest of this scope, so InstalaAppException is tested
    // on its own.
    const test::ErrorTranslationRemoved removed;
    InstalaAppException();
    InstalaAppException(); // again on every configuration read: still one carrier
    // After two installs there is still a form, and its window title identifies it.
    ASSERT_NE(appExceptionForm(), nullptr);
    EXPECT_EQ(appExceptionForm()->windowTitle(), QStringLiteral("frmAppException"));
    dialogs.clear();
    // Three exceptions but only two expected texts. The ConvertError gets the invalid-data text,
    // the DatabaseError with an empty message gets the generic prefix ending at "Erro:", and the
    // int shows no box.
    handleUncaughtException(nullptr, std::make_exception_ptr(ConvertError(QStringLiteral("'x' não é uma data válida"))));
    handleUncaughtException(nullptr, std::make_exception_ptr(DatabaseError(QString())));
    handleUncaughtException(nullptr, std::make_exception_ptr(42));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da "
                                          "faixa permitida! O seguinte Erro Ocorreu:'x' não é uma data válida"),
                           QStringLiteral("O seguinte erro ocorreu...\rErro:")}));
}

// The real generation run is used, so the error reaches the handler from the connection layer
// exactly as it would in the program.
TEST(AppHandler, ExerciseDatabaseNotOpenGivesAPortugueseMessage)
{
    // The exercise database was missing at start, so its connection never
    // opened: "Gerar Arquivos" fails at its first read, and the message the
    // user reads is Portuguese, with none of the connection layer's English.
    ScriptedDialogService dialogs;
    const test::ErrorTranslationRemoved removed;
    InstalaAppException();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tabelas = dir.filePath(QStringLiteral("tabelas")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(tabelas));
    fixtures::DemoExercise::writeRevenueCodeList(tabelas);
    // Never opened, so the run's first database read throws.
    fb::Connection never;
    fb::FbBackend backend(never);
    RunServices services;
    // Returns the temporary tabelas folder for any argument; that is where the revenue code list
    // was written, so the run gets as far as its first read.
    services.RetornaCaminho = [&](const QString&) { return tabelas; };
    RunPanel panel;
    GenerationRun run(backend, services, panel);
    RunChoices choices;
    choices.entityItem = QStringLiteral("0001 - PREFEITURA");
    choices.outputFolder = dir.path() + QLatin1Char('/');
    try {
        run.run(choices);
        FAIL() << "the run read a database that is not open";
    } catch (...) {
        handleUncaughtException(nullptr, std::current_exception());
    }
    ASSERT_EQ(dialogs.shown().size(), 1);
    const MessageRequest& box = dialogs.shown()[0].request;
    EXPECT_EQ(box.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(box.text, QStringLiteral("O banco de dados do exercício não está aberto!!\rVerifique se o arquivo do "
                                       "banco de dados existe no caminho configurado e abra o sistema novamente."));

    // The same for a statement whose connection has been closed since.
    for (const char* english : {fb::errtext::ConnectionNotOpen, fb::errtext::StatementConnectionClosed}) {
        SCOPED_TRACE(english);
        dialogs.clear();
        handleUncaughtException(nullptr, std::make_exception_ptr(fb::FbError(QString::fromLatin1(english))));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.text, box.text);
    }
}

// No fixture here: after reset, the private connection must be found from qolt.ini alone, and the
// lock user written to that database must appear in the box.
TEST(ReconcileConfigured, PrivateConnectionFollowsTheConfigurationFile)
{
    QTemporaryDir program;
    QTemporaryDir data;
    const QString base = data.path() + QStringLiteral("/");
    // The database is placed under the base path in the ARQ2016 folder, and the ini below gives
    // that base path and the year 2016.
    QDir(data.path()).mkpath(QStringLiteral("ARQ2016"));
    const QString path = fixtures::FixtureDatabase::createIn(base + QStringLiteral("ARQ2016"), 2016, true);
    {
        fb::Connection conn;
        conn.open(fixtures::FixtureDatabase::paramsFor(path));
        sql::Transaction tr(conn);
        fb::Statement st(conn, QStringLiteral("update CADCLI set BLOQBANCO = 'S', BLOQNOME = 'SUPORTE'"));
        st.execute();
        tr.commit();
    }
    IniFile ini(program.path() + QStringLiteral("/qolt.ini"));
    ini.writeString(QStringLiteral("QOLT"), QStringLiteral("Ano"), QStringLiteral("2016"));
    ini.writeString(QStringLiteral("QOLT"), QStringLiteral("Caminho_Base_Dados"), base);
    // The embedded engine checks no password but grants by user: log in as the owner.
    ini.writeString(QStringLiteral("QOLT"), QString::fromLatin1(app::kKeyDatabaseUser), QStringLiteral("SYSDBA"));
    // Points the program folder at the temporary directory, so the ini written above is the one
    // that is read.
    app::setProgramFolderOverride(program.path() + QStringLiteral("/"));

    ScriptedDialogService dialogs;
    // Reset without installing a factory, so the configured default connection is the one under
    // test.
    ReconcileErrorServices::reset();
    TrataErroBanco(QStringLiteral("Falha catastrófica"));
    // Cleared before the assertions, since a failing ASSERT returns at once and would otherwise
    // leave the override set for later tests.
    app::setProgramFolderOverride(QString());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("Usuário responsável pelo bloqueio: SUPORTE\r")))
        << dialogs.texts()[0].toStdString();
}

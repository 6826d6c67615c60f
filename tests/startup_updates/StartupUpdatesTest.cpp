#include "app/StartupUpdates.h"
#include "app/UAguardeVista.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QStringList>
#include <ostream>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::fixtures;

namespace {

// Every row of `sql` as "a|b|c" texts (NULL shown as "<null>"), in the statement's order.
QStringList rows(fb::Connection& conn, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    sql::Transaction tr(conn);
    fb::Statement st(conn, sql);
    st.execute(values);
    while (st.fetch()) {
        QStringList cols;
        for (int i = 0; i < st.columnCount(); ++i)
            cols << (st.isNull(i) ? QStringLiteral("<null>") : st.value(i).toString());
        out << cols.join(QLatin1Char('|'));
    }
    st.close();
    tr.commit();
    return out;
}

// The three tables of the sources of funds, for before/after comparisons.
QStringList sourcesSnapshot(fb::Connection& conn)
{
    return rows(conn, "select 'U', foninduso, descricao, '' from foninduso order by 2")
           + rows(conn, "select 'G', fongrupo, fongrupodesc, fongrupovuk from fongrupo order by 2")
           + rows(conn, "select 'C', foncodigo, foncodigodesc, tipo || '/' || coalesce(foncodigovuk, '<null>')"
                        " from foncodigo order by 2");
}

// Every table whose rows keep a source of funds in use, with a statement that adds
// one row referencing the source given as the only parameter.
struct Referencing {
    const char* table;
    const char* insert;
};
const Referencing kReferencing[] = {
    {"CADCONV", "insert into cadconv (convenio, foncodigo) values (900, ?)"},
    {"CADCONVMOV", "insert into cadconvmov (foncodigo) values (?)"},
    {"DESCON", "insert into descon (foncodigo) values (?)"},
    {"DESCON_DETALHE", "insert into descon_detalhe (foncodigo) values (?)"},
    {"DESDIS", "insert into desdis (ficha, empresa, foncodigo) values (900, 1, ?)"},
    {"DESORC", "insert into desorc (foncodigo) values (?)"},
    {"EXTRA", "insert into extra (foncodigo) values (?)"},
    {"PPA_ACOES", "insert into ppa_acoes (foncodigo) values (?)"},
    {"RECDIS", "insert into recdis (ficha, empresa, foncodigo) values (900, 1, ?)"},
    {"RECORC", "insert into recorc (foncodigo) values (?)"},
    {"VINCODIGO", "insert into vincodigo (vincodigo, foncodigo) values ('V900', ?)"},
};

// The court's codes in the order they are written.
const QStringList kCourtCodes = {
    "000", "001", "015", "018", "019", "022", "013", "025", "058", "059", "060", "061", "002", "014", "042", "023",
    "041", "012", "064", "065", "066", "067", "068", "069", "070", "026", "021", "027", "029", "043", "046", "047",
    "048", "049", "055", "056", "062", "063", "050", "051", "052", "053", "054", "057", "090", "091", "092", "003",
    "004", "006", "016", "017", "024", "030", "072", "079", "080", "081", "093", "094", "121", "122",
};

class Fontes2016Test : public ::testing::Test {
protected:
    Fontes2016Test() : db(FixtureDatabase::Options{2016, true, {}}) {}
    fb::Connection& conn() { return db.connection(); }

    FixtureDatabase db;
    ScriptedDialogService dialogs;
};

// --- When the question is asked -------------------------------------------------

enum class Marker { Absent, Mapped, Unmapped, MappedElsewhere };

struct QuestionCase {
    const char* mexer;
    const char* est;
    Marker marker;
    bool asked;
};

void PrintTo(const QuestionCase& c, std::ostream* os)
{
    static const char* const markers[] = {"no 122", "122->122", "122->null", "122->006"};
    *os << "mexer '" << c.mexer << "' est '" << c.est << "' " << markers[int(c.marker)];
}

class Fontes2016QuestionTest : public Fontes2016Test, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(Fontes2016QuestionTest, AsksOnlyWhenDueAndNoChangesNothing)
{
    const QuestionCase c = GetParam();
    switch (c.marker) {
    case Marker::Absent: break;
    case Marker::Mapped: execute(conn(), "insert into foncodigo values ('122', 'Multas', 'P', '122')"); break;
    case Marker::Unmapped: execute(conn(), "insert into foncodigo values ('122', 'Multas', 'P', null)"); break;
    case Marker::MappedElsewhere: execute(conn(), "insert into foncodigo values ('122', 'Multas', 'P', '006')"); break;
    }
    const QStringList before = sourcesSnapshot(conn());

    dialogs.answerNext(No);
    const auto result = StartupUpdates::AtualizaFontes2016(conn(), c.mexer, c.est, dialogs);

    EXPECT_EQ(c.asked, StartupUpdates::fontes2016Pendente(conn(), c.mexer, c.est));
    ASSERT_EQ(c.asked ? 1 : 0, dialogs.shown().size());
    EXPECT_EQ(c.asked ? StartupUpdates::Resultado::Recusado : StartupUpdates::Resultado::NaoAplicavel, result);
    EXPECT_EQ(before, sourcesSnapshot(conn()));
    EXPECT_EQ(nullptr, frmAguardeVista);
    if (c.asked) {
        const MessageRequest& q = dialogs.shown().first().request;
        EXPECT_EQ(" Fontes de Recursos do KARU - Modelo VIII / Anexo 01 -DESPESA ", q.caption);
        EXPECT_EQ(QStringLiteral("Atualizar as Fontes de Recursos conforme tabela do KARU 2016?\n\nApós esse "
                                 "procedimento será necessário conferir as Despesas/Receitas/Vodado Bancárias e "
                                 "Convênios que contem a informação de Fonte de Recurso."),
                  q.text);
        EXPECT_EQ(DialogIcon::Warning, q.icon);
        EXPECT_EQ(Yes | No, q.buttons);
        // The question comes again at the next start.
        dialogs.answerNext(No);
        StartupUpdates::AtualizaFontes2016(conn(), c.mexer, c.est, dialogs);
        EXPECT_EQ(2, dialogs.shown().size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fontes2016QuestionTest,
    ::testing::Values(QuestionCase{"2016", "QX", Marker::Absent, true},
                      QuestionCase{"2017", " qx", Marker::Absent, true},
                      QuestionCase{"2016", "qX ", Marker::Unmapped, true},
                      QuestionCase{"2016", "QX", Marker::MappedElsewhere, true},
                      QuestionCase{"2016", "QX", Marker::Mapped, false},
                      QuestionCase{"2015", "QX", Marker::Absent, false},
                      QuestionCase{"1999", "QX", Marker::Absent, false},
                      QuestionCase{"", "QX", Marker::Absent, false},
                      QuestionCase{"2016", "QY", Marker::Absent, false},
                      QuestionCase{"2016", "Q X", Marker::Absent, false},
                      QuestionCase{"2016", "", Marker::Absent, false}));

// --- Yes: the court's list ---------------------------------------------------------

TEST_F(Fontes2016Test, YesWritesTheCourtListAndKeepsOnlyUsedOldSources)
{
    // One old source per referencing table ("201", "202", ...), each with a court code
    // of its own; the demo's "100" is used by a budget line, "101" by nothing.
    QStringList usedOld;
    int n = 0;
    for (const Referencing& r : kReferencing) {
        const QString code = QString::number(201 + n++);
        execute(conn(), "insert into foncodigo values (?, ?, 'V', ?)", {code, QStringLiteral("Fonte antiga ") + r.table, "9" + code.right(2)});
        execute(conn(), r.insert, {code});
        usedOld << code + "|Fonte antiga " + r.table + "|V|<null>";
    }
    // An old code of the list that a budget line uses keeps its row and gets the new text.
    ASSERT_FALSE(rows(conn(), "select 1 from desdis where foncodigo = '000'").isEmpty());

    const QVariantList cadcli = [&] {
        sql::Transaction tr(conn());
        fb::Statement st(conn(), "select mexer, est from cadcli");
        st.execute();
        st.fetch();
        QVariantList v{st.value(0), st.value(1)};
        st.close();
        tr.commit();
        return v;
    }();
    dialogs.answerNext(Yes);
    EXPECT_EQ(StartupUpdates::Resultado::Aplicado,
              StartupUpdates::AtualizaFontes2016(conn(), cadcli[0].toString(), cadcli[1].toString(), dialogs));
    EXPECT_EQ(nullptr, frmAguardeVista);
    EXPECT_FALSE(conn().inTransaction());

    // Uses of funds: the eight of the list; "0" and "5" existed and were rewritten.
    EXPECT_EQ(QStringList({"0", "1", "2", "3", "4", "5", "6", "9"}),
              rows(conn(), "select foninduso from foninduso order by 1"));
    EXPECT_EQ(QStringList{"Contrapartida - Banco Internacional para Reconstrução e Desenvolvimento - BIRD"},
              rows(conn(), "select descricao from foninduso where foninduso = '1'"));
    // Groups: the list's three mapped to themselves; the old "2" stays as it was.
    EXPECT_EQ(QStringList({"1|Recursos do Exercício Corrente|1", "2|Recursos Transferidos|<null>",
                           "3|Recursos de Exercícios Anteriores|3", "9|Recursos Condicionados|9"}),
              rows(conn(), "select fongrupo, fongrupodesc, fongrupovuk from fongrupo order by 1"));

    // Sources: the 62 codes mapped to themselves with type "P", then the used old
    // sources with their own text and type and no court code; "101" is gone.
    QStringList expected;
    for (const auto& row : StartupUpdates::codigosFontes2016())
        expected << row.key + "|" + row.description + "|P|" + row.key;
    expected.sort();
    expected << usedOld;
    expected << "100|Convênio Estadual - Estradas Vicinais|P|<null>";
    expected.sort();
    EXPECT_EQ(expected, rows(conn(), "select foncodigo, foncodigodesc, tipo, coalesce(foncodigovuk, '<null>')"
                                     " from foncodigo order by foncodigo"));
    // The list itself, against the court's codes and a few of its texts.
    QStringList listed;
    for (const auto& row : StartupUpdates::codigosFontes2016())
        listed << row.key;
    EXPECT_EQ(kCourtCodes, listed);
    EXPECT_EQ(QStringList({"Recursos Ordinários"}), rows(conn(), "select foncodigodesc from foncodigo where foncodigo = '000'"));
    EXPECT_EQ(QStringList({"Transferência de Recursos do Sistema Único de Saúde – SUS – Estado"}),
              rows(conn(), "select foncodigodesc from foncodigo where foncodigo = '042'"));
    EXPECT_EQ(QStringList({"Contribuição para o Regime Próprio de Previdência Social – RPPS (patronal, servidores e "
                           "compensação financeira)"}),
              rows(conn(), "select foncodigodesc from foncodigo where foncodigo = '057'"));
    EXPECT_TRUE(rows(conn(), "select 1 from foncodigo where foncodigo = '101'").isEmpty());

    // Done once: the next start asks nothing.
    EXPECT_FALSE(StartupUpdates::fontes2016Pendente(conn(), "2016", "QX"));
    EXPECT_EQ(StartupUpdates::Resultado::NaoAplicavel, StartupUpdates::AtualizaFontes2016(conn(), "2016", "QX", dialogs));
    EXPECT_EQ(1, dialogs.shown().size());
}

// --- A failure part-way leaves everything as it was -----------------------------------

TEST_F(Fontes2016Test, FailurePartWayRollsBackEveryTableAndReachesTheCaller)
{
    // Fails on the 25th code of the list, after the old sources were deleted and
    // their court codes cleared.
    execute(conn(), "create exception e_fonte_recusada 'fonte recusada'");
    execute(conn(), "create trigger t_fonte_recusada for foncodigo before insert as begin"
                    " if (new.foncodigo = '070') then exception e_fonte_recusada; end");
    const QStringList before = sourcesSnapshot(conn());
    ASSERT_TRUE(before.contains("C|101|Recursos Antigos sem Uso|P/<null>"));
    ASSERT_TRUE(before.contains("C|000|Recursos Ordinários|P/000"));

    // A note whose key the next start-up step moves.
    execute(conn(), "insert into nota (pkemp, numsub, chave_nota) values (901, 1, 'NF 12-34')");

    // As FormShow runs it: the error reaches the handler, and the next step, the
    // note migration on the same connection, still runs and does its work.
    dialogs.answerNext(Yes);
    QString handled;
    EXPECT_FALSE(runStartupStep([&] { StartupUpdates::AtualizaFontes2016(conn(), "2016", "QX", dialogs); },
                                [&](std::exception_ptr e) {
                                    try {
                                        std::rethrow_exception(e);
                                    } catch (const fb::FbError& err) {
                                        handled = err.message();
                                    }
                                }));
    int moved = -1;
    EXPECT_TRUE(runStartupStep([&] { moved = StartupUpdates::MigraChaveNota(conn()); }));
    EXPECT_GE(moved, 1);
    EXPECT_EQ(QStringList{"|1234"},
              rows(conn(), "select chave_nota, nfe_chave_acesso from nota where pkemp = 901"));
    EXPECT_TRUE(handled.contains("fonte recusada")) << handled.toStdString();

    EXPECT_EQ(nullptr, frmAguardeVista);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(before, sourcesSnapshot(conn()));
    EXPECT_TRUE(StartupUpdates::fontes2016Pendente(conn(), "2016", "QX"));

    // Without a handler of its own the step shows the error under "Erro".
    dialogs.clear();
    dialogs.answerNext(Yes);
    EXPECT_FALSE(runStartupStep([&] { StartupUpdates::AtualizaFontes2016(conn(), "2016", "QX", dialogs); }));
    ASSERT_EQ(2, dialogs.shown().size());
    EXPECT_EQ("Erro", dialogs.shown().at(1).request.caption);
    EXPECT_EQ(DialogIcon::Error, dialogs.shown().at(1).request.icon);
    EXPECT_TRUE(dialogs.shown().at(1).request.text.contains("fonte recusada"));
    EXPECT_EQ(before, sourcesSnapshot(conn()));
}

// --- Note keys -----------------------------------------------------------------------

struct NoteCase {
    QVariant chave;       // CHAVE_NOTA before
    QVariant nfe;         // NFE_CHAVE_ACESSO before
    QVariant chaveAfter;
    QVariant nfeAfter;
};

TEST(MigraChaveNota, MovesTheDigitsOfKeysOfTwoOrMoreCharacters)
{
    const QString key44 = QStringLiteral("35160112345678000190550010000001231000012345");
    const QList<NoteCase> cases = {
        {QVariant(), QVariant(), QVariant(), QVariant()},                         // no key
        {QString(""), QVariant(), QString(""), QVariant()},                        // empty key
        {QString("X"), QVariant(), QString("X"), QVariant()},                      // one character
        {QString("7"), QString("1"), QString("7"), QString("1")},                  // one digit
        {QString("X "), QVariant(), QString("X "), QVariant()},                    // second character a blank
        {QString("12"), QVariant(), QString(""), QString("12")},                   // two characters
        {QString("AB"), QVariant(), QString(""), QString("")},                     // letters only
        {QString("NFe 3516-0112.3456"), QVariant(), QString(""), QString("351601123456")},
        {key44, QVariant(), QString(""), key44},
        {QString("99 88"), QString("111"), QString(""), QString("9988")},          // replaces an earlier key
    };
    FixtureDatabase db;
    fb::Connection& conn = db.connection();
    for (int i = 0; i < cases.size(); ++i)
        execute(conn, "insert into nota (pkemp, numsub, chave_nota, nfe_chave_acesso) values (?, 1, ?, ?)",
                {i + 1, cases[i].chave, cases[i].nfe});

    EXPECT_EQ(5, StartupUpdates::MigraChaveNota(conn));
    EXPECT_FALSE(conn.inTransaction());

    sql::Transaction tr(conn);
    fb::Statement st(conn, "select chave_nota, nfe_chave_acesso from nota where pkemp = ? and numsub = 1");
    for (int i = 0; i < cases.size(); ++i) {
        st.execute({i + 1});
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(cases[i].chaveAfter, st.value(0)) << "case " << i;
        EXPECT_EQ(cases[i].nfeAfter, st.value(1)) << "case " << i;
        st.close();
    }
    tr.commit();

    // Nothing left to move.
    EXPECT_EQ(0, StartupUpdates::MigraChaveNota(conn));
}

TEST(MigraChaveNota, AKeyThatDoesNotFitLeavesEveryNoteAsItWas)
{
    FixtureDatabase db;
    fb::Connection& conn = db.connection();
    execute(conn, "insert into nota (pkemp, numsub, chave_nota) values (1, 1, '12 34')");
    execute(conn, "insert into nota (pkemp, numsub, chave_nota) values (2, 1, ?)", {QString(50, QLatin1Char('9'))});
    const QStringList before = rows(conn, "select pkemp, chave_nota, coalesce(nfe_chave_acesso, '<null>') from nota order by 1");

    EXPECT_THROW(StartupUpdates::MigraChaveNota(conn), fb::FbError);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(before, rows(conn, "select pkemp, chave_nota, coalesce(nfe_chave_acesso, '<null>') from nota order by 1"));
}

} // namespace

/*
 * Tests the contribution tables of Quadros 08 and 09 against the shared test database, both
 * through the model QuadroContribuicoes and through its form TFrmQuadroContribuicoes. The fixture
 * wires the model's store callbacks to a DatapacketStore on the XMLFORFILES table and runs
 * "Confirmar" in one SQL transaction. Each test can then read back what was really written, with
 * fromStore and stored(), apart from what the model holds in memory. Form tests follow the form's
 * state machine: BtnAlterar enters editing, BtnConfirma or BtnFechar ("Cancelar") leave it, and
 * BtnInc and BtnExcluir add agreements or delete everything. Triggers raising the RECUSADO
 * exception make the store refuse a write or a delete. That checks that a failed confirm or delete
 * stores nothing and is reported.
 */
#include "DemonstrativesTestSupport.h"
#include "support/PdfTools.h"
#include "app/data/DatapacketStore.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/FrmQuadroContribuicoes.h"
#include "demonstratives/QuadroContribuicoes.h"
#include "fixtures/FixtureSql.h"
#include "platform/dataset/TypedAmount.h"
#include "platform/dialogs/DialogService.h"
#include "platform/sql/Transaction.h"

#include "app/controls/EDBDate.h"
#include "support/CalendarForms.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qolt;
using namespace qolt::demonstratives;

namespace {

// Fixture over DemoDatabase, whose static s_db is shared by every test. The tests check the
// dialogs shown and the reports rendered through the two recording members below.
class Contribuicoes : public demonstratives_test::DemoDatabase {
protected:
    // Records each dialog request in order; answerNext queues the reply to the next question, as
    // the delete test does with Yes.
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    // The data folder handed to dataFolderServices; fromStore joins a block's name to this same
    // folder before asking the store.
    QTemporaryDir data;
    // Recreated in SetUp for each test, after the stale rows are deleted.
    std::unique_ptr<DatapacketStore> store;

    void SetUp() override
    {
        // s_db outlives the tests, so blocks written by an earlier test would still be there.
        // Without this cleanup, carregar would load them instead of creating the blocks, and
        // FirstOpeningCreatesTheBlocks would fail.
        fixtures::execute(s_db->connection(), QStringLiteral("DELETE FROM XMLFORFILES WHERE NOMEARQUIVO LIKE 'QUADRO%'"));
        store = std::make_unique<DatapacketStore>(s_db->connection());
    }
    // The program's wiring: the store of the exercise's database, one transaction for "Confirmar".
    DemonstrativeServices services()
    {
        // Starts from the data-folder services and replaces the five store callbacks, so every
        // block read or written by the model goes through XMLFORFILES.
        DemonstrativeServices s = demonstratives_test::dataFolderServices(data.path());
        // The lambdas capture a raw pointer. The store is a fixture member, so it outlives each
        // QuadroContribuicoes that a test body builds with these services.
        DatapacketStore* st = store.get();
        s.XML_DB_EXISTE = [st](const QString& a) { return st->XML_DB_EXISTE(a); };
        s.LOAD_XML_DB = [st](ClientDataSet& c, const QString& a) { st->LOAD_XML_DB(c, a); };
        s.SAVE_XML_DB = [st](ClientDataSet& c, const QString& a) { st->SAVE_XML_DB(c, a); };
        s.SAVE_XML_DB_VAZIO = [st](ClientDataSet& c, const QString& a) { st->SAVE_XML_DB_VAZIO(c, a); };
        s.XML_DB_DELETE = [st](const QString& a) { return st->XML_DB_DELETE(a); };
        fb::Connection* conn = &s_db->connection();
        // Each confirm runs its writes in one transaction and commits only after all of them. If
        // work throws, commit is skipped and the exception leaves this lambda.
        // ConfirmStoresEverythingOrNothing depends on a refused block leaving none of the blocks
        // stored.
        s.emUmaTransacao = [conn](const std::function<void()>& work) {
            sql::Transaction tr(*conn);
            work();
            tr.commit();
        };
        return s;
    }
    // Names of the stored Quadro blocks, trimmed and sorted by the database. The expected lists
    // show "QUADRO8_012" before "QUADRO8_A", because '0' sorts before 'A'. They also show
    // "QUADRO8_D2" before "QUADRO8_D_", because '2' sorts before '_'.
    QStringList stored()
    {
        QStringList names;
        auto c = db().select(QStringLiteral("SELECT NOMEARQUIVO FROM XMLFORFILES WHERE NOMEARQUIVO LIKE 'QUADRO%' "
                                            "ORDER BY 1"));
        while (c->next())
            names << c->value(0).toString().trimmed();
        return names;
    }
    // A block as the store holds it.
    std::unique_ptr<ClientDataSet> fromStore(const QString& name)
    {
        // A fresh dataset each call, so assertions see what the store holds and not the model's
        // edited, possibly unconfirmed rows.
        auto cds = std::make_unique<ClientDataSet>(QStringLiteral("x"));
        store->LOAD_XML_DB(*cds, data.filePath(name));
        return cds;
    }
    // The grid column of a block's field (the grids show every field in order), or -1.
    static int column(ClientDataSet& ds, const char* field)
    {
        const auto& defs = ds.fieldDefs();
        for (int c = 0; c < int(defs.size()); ++c)
            if (defs.at(c).name == QLatin1String(field))
                return c;
        return -1;
    }
    // An agreement as the boxes deliver it, with decimal commas. TOTAL_CONFESSADO is CONTR_ENTE
    // plus ACRESCIMOS: 120000,00 + 8500,75 = 128500,75. VENC_PARCELA is an untouched date mask,
    // which the model stores as null.
    static QMap<QString, QString> acordo(const QString& id, const QString& parcelas = QStringLiteral("12"))
    {
        return {{"ID", id},
                {"TERMO", "0152016"},
                {"DATATERMO", "10/03/2016"},
                {"CONTR_ENTE", "120000,00"},
                {"ACRESCIMOS", "8500,75"},
                {"TOTAL_PARCELAS", parcelas},
                {"INDICE", "1,5"},
                {"ORIGEM_DIVIDA", QStringLiteral("Contribuições patronais de 2014")},
                {"CONTR_SEGURADOS", "0"},
                {"TOTAL_CONFESSADO", "128500,75"},
                {"VENC_PARCELA", "  /  /    "}};
    }
};

} // namespace

// On an empty store, carregar creates every block of the Quadro and gives it its initial rows.
TEST_F(Contribuicoes, FirstOpeningCreatesTheBlocks)
{
    // Returns as soon as the blocks are written; no confirm is needed for them to appear in
    // stored().
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    q.carregar();
    EXPECT_EQ(stored(), (QStringList{"QUADRO8_012_2016.XML", "QUADRO8_A_012_2016.XML", "QUADRO8_B_012_2016.XML",
                                     "QUADRO8_C_012_2016.XML", "QUADRO8_D2_012_2016.XML", "QUADRO8_D_012_2016.XML",
                                     "QUADRO8_E_012_2016.XML"}));
    // The principal, agreement and coverage blocks start with one empty row each.
    EXPECT_EQ(q.bloco(BlocoTipo::Principal).recordCount(), 1);
    EXPECT_EQ(q.bloco(BlocoTipo::Parcelamentos).recordCount(), 1);
    EXPECT_EQ(q.bloco(BlocoTipo::Cobertura).recordCount(), 1);
    // Block 1 is block A: one row per month plus the 13th salary, 13 rows in all.
    ClientDataSet& a = q.bloco(1);
    ASSERT_EQ(a.recordCount(), 13);
    a.last();
    EXPECT_EQ(a.fieldByName("MES").asString(), QStringLiteral("13º Salário"));
    // Block A carries RETIDA and block B (index 2) carries DEVIDA, so the two month grids have
    // different columns.
    EXPECT_TRUE(a.findField("RETIDA"));
    EXPECT_TRUE(q.bloco(2).findField("DEVIDA"));

    // Quadro 09 creates four blocks and no principal file; the blocks of q above are still stored,
    // hence the filter.
    QuadroContribuicoes q9(db(), QuadroContribuicoesSpec::quadro09(), services());
    q9.carregar();
    // filter keeps only the names containing "QUADRO9".
    EXPECT_EQ(stored().filter("QUADRO9"), (QStringList{"QUADRO9_A_012_2016.XML", "QUADRO9_B_012_2016.XML",
                                                       "QUADRO9_C2_012_2016.XML", "QUADRO9_C_012_2016.XML"}));
    // The empty agreement takes no payment: it has no code.
    EXPECT_EQ(q9.incluirPagamento(QString(), {{"PARCELA", "1"}}), "Selecione o registro de parcelamento no grid acima.");
}

// Agreement codes must be positive whole numbers not yet used, and the number boxes reject
// malformed text. The messages come back as strings, and an empty string means the agreement was
// added.
TEST_F(Contribuicoes, AgreementCodesAndBoxesAreChecked)
{
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    q.carregar();
    const QString unique = QStringLiteral("Digite um código único para o registro");
    const QString exists = QStringLiteral("Código já existe! Digite um código único para o registro");
    // Each case runs against what the earlier ones added. "01" and " 1 " are refused as existing
    // only because "1" was added just before them, which shows that the code is compared as a
    // number.
    const struct {
        const char* id;
        const char* parcelas;
        const char* expected;   // "" added
    } cases[] = {
        {"", "12", "unique"},     {"0", "12", "unique"},      {"00", "12", "unique"},
        {"1", "12", ""},          {"01", "12", "exists"},     {" 1 ", "12", "exists"},
        {"1,5", "12", "Valor inválido: \"1,5\""},             {"2a", "12", "Valor inválido: \"2a\""},
        {"2", "12,", "Valor inválido: \"12,\""},              {"2", "", ""},
    };
    for (const auto& c : cases) {
        const QString got = q.incluirParcelamento(acordo(QString::fromLatin1(c.id), QString::fromLatin1(c.parcelas)));
        // The markers "unique" and "exists" stand for the two long messages; any other expected
        // text is compared literally, with "" meaning success.
        const QString want = QLatin1String(c.expected) == QLatin1String("unique")   ? unique
                             : QLatin1String(c.expected) == QLatin1String("exists") ? exists
                                                                                    : QString::fromUtf8(c.expected);
        EXPECT_EQ(got, want) << c.id << "/" << c.parcelas;
    }
    // An amount with two commas is refused before anything is appended, by its box's label.
    QMap<QString, QString> bad = acordo("3");
    bad["CONTR_ENTE"] = "1,2,3";
    EXPECT_EQ(q.incluirParcelamento(bad), invalidAmountMessage(QStringLiteral("Contribuições do Ente"), "1,2,3"));
    // Stored at once: the empty default row, 1 and 2.
    auto stored = fromStore("QUADRO8_D_012_2016.XML");
    ClientDataSet& d = *stored;
    EXPECT_EQ(d.recordCount(), 3);
    ASSERT_TRUE(d.locate("ID", 1));
    // "8500,75" is stored as a decimal with four places. "10/03/2016" is read day first, giving 10
    // March.
    EXPECT_EQ(d.fieldByName("ACRESCIMOS").asString(), "8500.7500");
    EXPECT_EQ(d.fieldByName("DATATERMO").value().toDate(), QDate(2016, 3, 10));
    // The empty mask "  /  /    " is stored as null, not as an invalid date.
    EXPECT_TRUE(d.fieldByName("VENC_PARCELA").isNull());

    // Key filter of the number boxes.
    for (const auto& [c, ok] : QList<QPair<QChar, bool>>{{'7', true}, {',', true}, {QChar(8), true}, {'a', false},
                                                         {'.', false}, {'-', false}, {' ', false}})
        EXPECT_EQ(QuadroContribuicoes::teclaNumerica(c), ok) << int(c.unicode());
    // The boxes of amounts take the thousands point too.
    for (const auto& [c, ok] : QList<QPair<QChar, bool>>{{'7', true}, {',', true}, {QChar(8), true}, {'.', true},
                                                         {'a', false}, {'-', false}, {' ', false}})
        EXPECT_EQ(QuadroContribuicoes::teclaValor(c), ok) << int(c.unicode());
}

// Payments are tied to an agreement by its code, and seguirParcelamento narrows the payment block
// to the agreement's own payments.
TEST_F(Contribuicoes, PaymentsFollowTheirAgreement)
{
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    q.carregar();
    ASSERT_EQ(q.incluirParcelamento(acordo("7")), QString());
    ASSERT_EQ(q.incluirParcelamento(acordo("8")), QString());
    EXPECT_EQ(q.incluirPagamento("7", {{"PARCELA", "1"}, {"VALOR", "10708,40"}, {"DATAREPASSE", "20/04/2016"},
                                       {"SALDO", "117792,35"}}),
              QString());
    EXPECT_EQ(q.incluirPagamento("7", {{"PARCELA", "2"}, {"VALOR", "10708,40"}, {"SALDO", "107083,95"}}), QString());
    EXPECT_EQ(q.incluirPagamento("8", {{"PARCELA", "1"}, {"VALOR", "500,00"}}), QString());
    // A non-numeric installment is refused, so agreement 8 keeps one payment.
    EXPECT_EQ(q.incluirPagamento("8", {{"PARCELA", "x"}}), QStringLiteral("Valor inválido: \"x\""));
    q.seguirParcelamento("7");
    // Agreement 7 has its two payments and agreement 8 its single one.
    EXPECT_EQ(q.bloco(BlocoTipo::Pagamentos).recordCount(), 2);
    q.seguirParcelamento("8");
    EXPECT_EQ(q.bloco(BlocoTipo::Pagamentos).recordCount(), 1);

    // Removing agreement 7 (the second row) removes its payments only.
    q.removerParcelamento(1);
    auto storedD2 = fromStore("QUADRO8_D2_012_2016.XML");
    ClientDataSet& d2 = *storedD2;
    int of8 = 0, of7 = 0;
    for (d2.first(); !d2.eof(); d2.next()) {
        // A payment with a null ID_BLOCOD counts as agreement 0, so it is counted for neither 7
        // nor 8.
        const int id = d2.fieldByName("ID_BLOCOD").isNull() ? 0 : int(d2.fieldByName("ID_BLOCOD").asInteger());
        // The bool comparisons add 1 on a match and 0 otherwise.
        of7 += id == 7;
        of8 += id == 8;
    }
    EXPECT_EQ(of7, 0);
    EXPECT_EQ(of8, 1);
    // Both the agreement and its payments are gone from the store after the removal.
    EXPECT_FALSE(fromStore("QUADRO8_D_012_2016.XML")->locate("ID", 7));
}

// Opens the form from the annex window and checks that a refused block rolls back the whole
// confirm, leaving the form in editing.
TEST_F(Contribuicoes, ConfirmStoresEverythingOrNothing)
{
    TFrmAnexos012_2016 window(db());
    window.setServices(services());
    int opened = 0;
    // The runner replaces the modal loop. It drives the contribution form in place, returns its
    // result, and rejects any other dialog unopened.
    TFrmAnexos012_2016::setModalRunner([&](QDialog& form) {
        auto* f = qobject_cast<TFrmQuadroContribuicoes*>(&form);
        if (!f)
            return int(QDialog::Rejected);
        ++opened;
        f->show();
        // In browse state Confirmar is disabled; Alterar enables editing and relabels Fechar as
        // Cancelar.
        EXPECT_FALSE(f->BtnConfirma->isEnabled());
        f->BtnAlterar->click();
        EXPECT_TRUE(f->editando());
        EXPECT_EQ(f->BtnFechar->text(), "Cancelar");
        // Block A, January: base and withheld.
        f->grid(1)->item(0, 1)->setText("45000,00");
        f->grid(1)->item(0, 2)->setText("4950,00");
        // A letter in an amount cell is refused and the cell restored.
        f->grid(1)->item(1, 1)->setText("abc");
        EXPECT_EQ(dialogs.texts().last(), invalidAmountMessage(QStringLiteral("Base de Cálculo"), "abc"));
        EXPECT_EQ(f->grid(1)->item(1, 1)->text(), QString());

        // The store refuses block E: nothing is stored, the edits stay.
        fixtures::execute(s_db->connection(),
                          QStringLiteral("CREATE TRIGGER QUADRO8_RECUSA FOR XMLFORFILES BEFORE UPDATE AS BEGIN "
                                         "IF (NEW.NOMEARQUIVO = 'QUADRO8_E_012_2016.XML') THEN "
                                         "EXCEPTION RECUSADO; END"));
        dialogs.clear();
        f->BtnConfirma->click();
        EXPECT_TRUE(f->editando());
        EXPECT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().value(0).request.icon, DialogIcon::Error);
        // One error dialog, and editing stays on so the user can retry.
        EXPECT_TRUE(dialogs.shown().value(0).request.text.startsWith(QStringLiteral("Os dados não foram gravados.")));
        auto a = fromStore("QUADRO8_A_012_2016.XML");
        a->first();
        // Block A is saved in the same confirm as E, yet its January VALOR is still null in the
        // store.
        EXPECT_TRUE(a->fieldByName("VALOR").isNull());
        // The edit is kept in memory, shown in the grid's thousands format.
        EXPECT_EQ(f->grid(1)->item(0, 1)->text(), "45.000,00");

        // Accepted: every block stored, browse state again.
        fixtures::execute(s_db->connection(), QStringLiteral("DROP TRIGGER QUADRO8_RECUSA"));
        // Without the trigger the same pending edits are confirmed, and the form returns to browse
        // state.
        f->BtnConfirma->click();
        EXPECT_FALSE(f->editando());
        EXPECT_EQ(f->BtnFechar->text(), "Fechar");
        auto a2 = fromStore("QUADRO8_A_012_2016.XML");
        a2->first();
        // 45000,00 is stored with four decimals.
        EXPECT_EQ(a2->fieldByName("VALOR").asString(), "45000.0000");
        EXPECT_EQ(a2->fieldByName("RETIDA").asString(), "4950.0000");
        return int(QDialog::Accepted);
    });
    // Must exist before the runner creates its trigger, and is dropped only after the form has
    // closed.
    fixtures::execute(s_db->connection(), QStringLiteral("CREATE EXCEPTION RECUSADO 'Gravação recusada'"));
    window.executarLinha(7);
    // The runner is set on the class, not on this window, so it is cleared to keep it from
    // reaching later tests.
    TFrmAnexos012_2016::setModalRunner({});
    fixtures::execute(s_db->connection(), QStringLiteral("DROP EXCEPTION RECUSADO"));
    EXPECT_EQ(opened, 1);
    // The closed form is not left behind as a child of the annex window.
    EXPECT_TRUE(window.findChildren<TFrmQuadroContribuicoes*>().isEmpty());
}

// Built without carregar; showing the form loads the blocks, since grid 4 already holds the empty
// agreement.
TEST_F(Contribuicoes, DeleteBringsBackTheInitialStateOrSaysItFailed)
{
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    TFrmQuadroContribuicoes f(q);
    f.show();
    f.BtnAlterar->click();
    // Grid 4 holds quadro08's agreements: the empty default row plus agreement 5 makes two rows.
    f.boxesParcelamento["ID"]->setText("5");
    f.BtnInc->click();
    EXPECT_EQ(f.grid(4)->rowCount(), 2);
    // The amount boxes take digits, the thousands point and the comma only.
    f.boxesPagamento["VALOR"]->clear();
    // The letters and the minus are dropped by the key filter: "1a.2-35,0x" becomes "1.235,0".
    QTest::keyClicks(f.boxesPagamento["VALOR"], "1a.2-35,0x");
    EXPECT_EQ(f.boxesPagamento["VALOR"]->text(), "1.235,0");
    // Confirmed first, so the refused delete below has stored data to protect.
    f.BtnConfirma->click();

    // A refused delete is reported.
    fixtures::execute(s_db->connection(), QStringLiteral("CREATE EXCEPTION RECUSADO 'Exclusão recusada'"));
    fixtures::execute(s_db->connection(),
                      QStringLiteral("CREATE TRIGGER QUADRO8_NAO_EXCLUI FOR XMLFORFILES BEFORE DELETE AS BEGIN "
                                     "IF (OLD.NOMEARQUIVO = 'QUADRO8_D_012_2016.XML') THEN EXCEPTION RECUSADO; END"));
    dialogs.clear();
    // The Yes answers the confirmation question; the refusal then shows a second dialog naming the
    // block that could not be deleted.
    dialogs.answerNext(Yes);
    f.BtnExcluir->click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("Deseja realmente excluir todos os dados?"));
    EXPECT_EQ(dialogs.shown()[1].request.text,
              QStringLiteral("Não foi possível excluir os dados: QUADRO8_D_012_2016.XML"));
    // A refused delete leaves the grids as they were.
    EXPECT_EQ(f.grid(4)->rowCount(), 2);   // the agreements stayed
    fixtures::execute(s_db->connection(), QStringLiteral("DROP TRIGGER QUADRO8_NAO_EXCLUI"));
    fixtures::execute(s_db->connection(), QStringLiteral("DROP EXCEPTION RECUSADO"));

    // Confirmed: the initial state again.
    dialogs.clear();
    // This time only the question is shown, and every block returns to its created state: one
    // agreement row and 13 month rows in block A.
    dialogs.answerNext(Yes);
    f.BtnExcluir->click();
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(f.grid(4)->rowCount(), 1);
    EXPECT_EQ(fromStore("QUADRO8_D_012_2016.XML")->recordCount(), 1);
    EXPECT_EQ(fromStore("QUADRO8_A_012_2016.XML")->recordCount(), 13);
}

// Printing reads the confirmed or directly stored blocks, not pending edits, and lays each block
// out with totals and Brazilian number formats.
TEST_F(Contribuicoes, PrintsTheStoredBlocks)
{
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    q.carregar();
    // Block 0 is the principal block; the datasets are edited directly, without the form.
    ClientDataSet& princ = q.bloco(0);
    princ.first();
    princ.edit();
    princ.fieldByName("LEI").setAsString("1.100");
    princ.fieldByName("AL_Ativos").setAsDecimal(Decimal::parse("11.00"));
    princ.post();
    ClientDataSet& a = q.bloco(1);
    a.first();
    a.edit();
    a.fieldByName("VALOR").setAsDecimal(Decimal::parse("45000.00"));
    a.fieldByName("RETIDA").setAsDecimal(Decimal::parse("4950.00"));
    a.post();
    a.next();
    a.edit();
    a.fieldByName("VALOR").setAsDecimal(Decimal::parse("45500.10"));
    a.fieldByName("RETIDA").setAsDecimal(Decimal::parse("5005.01"));
    a.post();
    // Stores the edits to the principal block and block A; an empty string means success.
    ASSERT_EQ(q.confirmar(), QString());
    // Agreements and payments are stored at once, so they print without another confirm.
    ASSERT_EQ(q.incluirParcelamento(acordo("3")), QString());
    ASSERT_EQ(q.incluirPagamento("3", {{"PARCELA", "1"}, {"VALOR", "10708,40"}, {"SALDO", "117792,35"}}), QString());
    // An unconfirmed edit does not reach the print.
    a.first();
    a.edit();
    a.fieldByName("VALOR").setAsDecimal(Decimal::parse("1.00"));
    a.post();
    // January's VALOR is 1.00 in memory only, and the report still shows 45.000,00.
    q.imprimir();
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    // At least five blocks are printed, and each block starts on a page of its own.
    EXPECT_GE(r.pageCount(), 5);   // each block on a page of its own
    const QStringList texts = r.allTexts();
    for (const QString& t : {QuadroContribuicoesSpec::quadro08().titulo, QStringLiteral("Exercício de: 2016"),
                             QStringLiteral("BLOCO - A   CONTRIBUIÇÃO DOS SERVIDORES ATIVOS, INATIVOS E DOS PENSIONISTAS (RPPS)"),
                             QStringLiteral("Discriminação dos Pagamentos"), QStringLiteral("13º Salário")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // The Janeiro row shows VALOR and RETIDA as 45.000,00 and 4.950,00.
    EXPECT_EQ(demonstratives_test::rowAt(r, "Janeiro", 3), (QStringList{"Janeiro", "45.000,00", "4.950,00"}));
    // The January and February totals: 45000,00 + 45500,10 = 90500,10, and 4950,00 + 5005,01 =
    // 9955,01.
    EXPECT_EQ(demonstratives_test::named(r, "totAVALOR"), QStringList{"90.500,10"});
    EXPECT_EQ(demonstratives_test::named(r, "totARETIDA"), QStringList{"9.955,01"});
    // The payment total includes the single payment of 10.708,40.
    EXPECT_TRUE(demonstratives_test::named(r, "totPagamentosVALOR").contains("10.708,40"));
    // The law's number and ", de" with its date (none here) on one line.
    EXPECT_EQ(demonstratives_test::rowAt(r, "Alíquotas de contribuição, previstas na lei municipal nº", 4),
              (QStringList{"Alíquotas de contribuição, previstas na lei municipal nº", "1.100", ", de", ""}));
    // The law number and ", de" are on the same page, share a top edge, and the number ends at or
    // before ", de" begins.
    ASSERT_GE(r.pageOf("1.100"), 0);
    ASSERT_EQ(r.pageOf(", de"), r.pageOf("1.100"));
    const report::PageItem* numero = r.pages.at(r.pageOf("1.100")).findText("1.100");
    const report::PageItem* de = r.pages.at(r.pageOf(", de")).findText(", de");
    ASSERT_TRUE(numero && de);
    EXPECT_EQ(numero->rect.top(), de->rect.top());
    EXPECT_LE(numero->rect.right(), de->rect.left());
    // The payment sits under its agreement.
    EXPECT_LT(texts.indexOf("0152016"), texts.indexOf("117.792,35"));
}

// Quadro 09 has no principal block, so its agreements print as block C and the rates line about
// the municipal law is absent.
TEST_F(Contribuicoes, Quadro09PrintsItsAgreementsAsBlockC)
{
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro09(), services());
    q.carregar();
    ASSERT_EQ(q.incluirParcelamento(acordo("4")), QString());
    ASSERT_EQ(q.incluirPagamento("4", {{"PARCELA", "1"}, {"VALOR", "900,00"}, {"SALDO", "100,00"}}), QString());
    q.imprimir();
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    EXPECT_TRUE(texts.contains(QuadroContribuicoesSpec::quadro09().titulo));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("BLOCO - C   PARCELAMENTO DE DÍVIDA PREVIDENCIÁRIA - DEMONSTRATIVO DE RECOLHIMENTO (RGPS)")));
    EXPECT_TRUE(texts.contains("900,00"));
    EXPECT_FALSE(texts.contains(QStringLiteral("Alíquotas de contribuição, previstas na lei municipal nº")));
}

// The principal tab is a group of labelled edits bound to the principal row, not a grid, and its
// values pass through Confirmar and Cancelar.
TEST_F(Contribuicoes, PrincipalTabHasTheLabelledRatesAndDateEdits)
{
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    TFrmQuadroContribuicoes f(q);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, test::kWindowSystemWaitMs));
    ASSERT_EQ(f.abas->tabText(0), QStringLiteral("Principal"));
    QWidget* principal = f.abas->widget(0);
    // Labelled edits under "Alíquotas de Contribuição", no grid of field names.
    EXPECT_TRUE(principal->findChildren<QTableWidget*>().isEmpty());
    auto* box = principal->findChild<QGroupBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), QStringLiteral("Alíquotas de Contribuição"));
    QStringList labels;
    for (QLabel* l : box->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Lei Nº", "Data Lei", "Alíq. Ativos", "Alíq. Inativos", "Alíq. Pensionista",
                                   "Contr. Normal", "Contr. Adicional", "Dt. Repasse (Previsão Legal)"}));
    // The two date fields are database-bound date edits with a calendar button, each bound to the
    // field of its name.
    for (const char* field : {"DTLEI", "DTREPASSE"}) {
        auto* d = qobject_cast<TEvDBDateEdit*>(f.editsPrincipal.value(field));
        ASSERT_TRUE(d) << field;
        EXPECT_TRUE(d->ShowButton()) << field;
        EXPECT_EQ(d->DataField(), field);
    }
    // The dates of the agreements and payments: date edits with their calendar.
    for (QLineEdit* e : {f.boxesParcelamento.value("DATATERMO"), f.boxesParcelamento.value("VENC_PARCELA"),
                         f.boxesPagamento.value("DATAREPASSE")}) {
        auto* d = qobject_cast<TEvDateEdit*>(e);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->ShowButton());
    }

    // Browsing: the edits are closed. Editing: typed values reach the store on "Confirmar".
    QLineEdit* lei = f.editsPrincipal.value("LEI");
    // In browse state the edits are disabled, so nothing can be typed before Alterar.
    EXPECT_FALSE(lei->isEnabled());
    f.BtnAlterar->click();
    ASSERT_TRUE(lei->isEnabled());
    lei->setFocus();
    // The point and the letter are filtered out, leaving "1100".
    QTest::keyClicks(lei, "1.1a00");   // the law's number takes digits and the comma only
    EXPECT_EQ(lei->text(), "1100");
    QLineEdit* ativos = f.editsPrincipal.value("AL_Ativos");
    ativos->setFocus();
    QTest::keyClicks(ativos, "11,50");
    QLineEdit* dtlei = f.editsPrincipal.value("DTLEI");
    dtlei->setFocus();
    // Lets the focus change finish before the date mask is selected and typed into.
    QApplication::processEvents();
    dtlei->selectAll();
    // Eight digits fill the dd/MM/yyyy mask, giving 12 March 2009.
    QTest::keyClicks(dtlei, "12032009");
    // Focus leaves the date edit before Confirmar, as a user's click elsewhere would.
    f.editsPrincipal.value("CONTR_NORMAL")->setFocus();
    QApplication::processEvents();
    f.BtnConfirma->click();
    EXPECT_FALSE(f.editando());
    auto stored = fromStore("QUADRO8_012_2016.XML");
    stored->first();
    EXPECT_EQ(stored->fieldByName("LEI").asString(), "1100");
    // "11,50" is stored as 11.5000.
    EXPECT_EQ(stored->fieldByName("AL_Ativos").asString(), "11.5000");
    EXPECT_EQ(stored->fieldByName("DTLEI").asDate(), QDate(2009, 3, 12));
    // Shown again from the store.
    EXPECT_EQ(ativos->text(), "11,50");
    EXPECT_EQ(dtlei->text(), "12/03/2009");

    // "Cancelar" drops what was typed.
    f.BtnAlterar->click();
    ativos->setFocus();
    ativos->selectAll();
    QTest::keyClicks(ativos, "99");
    lei->setFocus();
    // In editing, BtnFechar is Cancelar; the typed "99" is dropped and the edit shows 11,50 again.
    f.BtnFechar->click();
    EXPECT_EQ(ativos->text(), "11,50");
    auto again = fromStore("QUADRO8_012_2016.XML");
    again->first();
    EXPECT_EQ(again->fieldByName("AL_Ativos").asString(), "11.5000");

    // Quadro 09 has no principal row.
    QuadroContribuicoes q9(db(), QuadroContribuicoesSpec::quadro09(), services());
    TFrmQuadroContribuicoes f9(q9);
    EXPECT_NE(f9.abas->tabText(0), QStringLiteral("Principal"));
    EXPECT_TRUE(f9.editsPrincipal.isEmpty());
}

// Amounts as the works register takes them, in a cell of a month grid (BENEF
// of block A) and in "Contr. Adicional": "1.234,56", "1.234" and "1234,56",
// with up to the four decimals a currency field keeps, stored exactly and
// shown as 1.234,56; a misplaced point, a fifth decimal or a letter is refused
// with a message naming the field and the form expected, and the old value is
// shown again.
TEST_F(Contribuicoes, CellsAndEditsTakeAmountsInTheBrazilianForm)
{
    // One BENEF cell of block A and the CONTR_ADICIONAL edit get the same text in each case, so
    // the grid and the edit are checked against the same parsing rules.
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    TFrmQuadroContribuicoes f(q);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, test::kWindowSystemWaitMs));
    f.BtnAlterar->click();
    ASSERT_TRUE(f.editando());
    QTableWidget* a = f.grid(1);
    ASSERT_TRUE(a);
    const int benef = column(q.bloco(1), "BENEF");
    ASSERT_GE(benef, 0);
    QLineEdit* adicional = f.editsPrincipal.value("CONTR_ADICIONAL");
    ASSERT_TRUE(adicional);
    // The grids' columns under captions, not the stored names.
    EXPECT_EQ(a->horizontalHeaderItem(benef)->text(), QStringLiteral("Benefícios Pagos Diretamente"));
    // Every visible column of grids 1 to 5 must show a caption differing from its field name;
    // grids the Quadro lacks come back null and are skipped.
    for (int i = 1; i < 6; ++i) {
        QTableWidget* g = f.grid(i);
        if (!g)
            continue;
        for (int c = 0; c < g->columnCount(); ++c)
            if (!g->isColumnHidden(c)) {
                EXPECT_NE(g->horizontalHeaderItem(c)->text(), q.bloco(i).fieldDefs().at(c).name) << i << "/" << c;
            }
    }

    const struct {
        const char* typed;
        const char* stored;  // null: refused
        const char* shown;
    } cases[] = {
        {"1.500,25", "1500.2500", "1.500,25"},
        {"1.500", "1500.0000", "1.500,00"},
        {"1234,56", "1234.5600", "1.234,56"},
        {"450000", "450000.0000", "450.000,00"},
        {"0,5", "0.5000", "0,50"},
        // Up to four decimals, kept whole and shown with two.
        {"1,0345", "1.0345", "1,03"},
        {"11,125", "11.1250", "11,13"},
        {"1.234,5678", "1234.5678", "1.234,57"},
        {"1,234", "1.2340", "1,23"},
        {"0,0001", "0.0001", "0,00"},
        {"1,23450", "1.2345", "1,23"},
        // A fifth decimal, a misplaced point, a letter.
        {"1,23456", nullptr, nullptr},
        {"0,00001", nullptr, nullptr},
        {"1.50", nullptr, nullptr},
        {"1234.56", nullptr, nullptr},
        {"12a", nullptr, nullptr},
    };
    // These start as the form's initial texts and are moved to the last accepted value after each
    // accepted case, so a refused case expects the prior value again.
    QString cellBefore = a->item(0, benef)->text();
    QString editBefore = adicional->text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        dialogs.clear();
        a->item(0, benef)->setText(typed);
        adicional->setFocus();
        adicional->selectAll();
        QTest::keyClicks(adicional, typed);
        // Return commits the edit, as leaving the cell commits the cell.
        QTest::keyClick(adicional, Qt::Key_Return);
        if (!c.stored) {
            // Both refusals are reported, the cell's first, each naming its caption and the text
            // typed.
            EXPECT_EQ(dialogs.texts(),
                      (QStringList{invalidAmountMessage(QStringLiteral("Benefícios Pagos Diretamente"), typed),
                                   invalidAmountMessage(QStringLiteral("Contr. Adicional"), typed)}));
            EXPECT_EQ(a->item(0, benef)->text(), cellBefore);
            EXPECT_EQ(adicional->text(), editBefore);
            continue;
        }
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(a->item(0, benef)->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(adicional->text(), QString::fromUtf8(c.shown));
        // Each accepted case is confirmed and read back from the store, then editing resumes for
        // the next case.
        f.BtnConfirma->click();
        ASSERT_FALSE(f.editando());
        auto principal = fromStore("QUADRO8_012_2016.XML");
        principal->first();
        EXPECT_EQ(principal->fieldByName("CONTR_ADICIONAL").asString(), c.stored);
        auto blocoA = fromStore("QUADRO8_A_012_2016.XML");
        blocoA->first();
        EXPECT_EQ(blocoA->fieldByName("BENEF").asString(), c.stored);
        cellBefore = a->item(0, benef)->text();
        editBefore = adicional->text();
        EXPECT_EQ(cellBefore, QString::fromUtf8(c.shown));
        f.BtnAlterar->click();
    }
}

// The legal adjustment index of an agreement, in both Quadros, takes up to four
// decimals through its box: 1,0345 is stored whole, shown and printed as
// 1,03; a fifth decimal is refused by the box's label.
TEST_F(Contribuicoes, AgreementIndexKeepsFourDecimals)
{
    // The same check runs for both Quadros, each with its own agreement block index, file and
    // grid.
    for (const QuadroContribuicoesSpec* spec : {&QuadroContribuicoesSpec::quadro08(), &QuadroContribuicoesSpec::quadro09()}) {
        SCOPED_TRACE(spec->nome.toStdString());
        QuadroContribuicoes q(db(), *spec, services());
        TFrmQuadroContribuicoes f(q);
        f.show();
        f.BtnAlterar->click();
        ASSERT_TRUE(f.editando());
        // The agreement block's index differs between the Quadros, so the grid, file and column
        // are all derived from it.
        const int d = spec->indice(BlocoTipo::Parcelamentos);
        const QString arquivo = spec->blocos[d].arquivo;
        const int indice = column(q.bloco(d), "INDICE");
        ASSERT_GE(indice, 0);
        QLineEdit* id = f.boxesParcelamento.value("ID");
        QLineEdit* box = f.boxesParcelamento.value("INDICE");
        const int rows = f.grid(d)->rowCount();

        id->setText("9");
        QTest::keyClicks(box, "1,23456");
        dialogs.clear();
        f.BtnInc->click();
        // The refused index adds no row, and the message names the box's label "Índice Atualização
        // Legal".
        EXPECT_EQ(dialogs.texts(),
                  QStringList{invalidAmountMessage(QStringLiteral("Índice Atualização Legal"), "1,23456")});
        EXPECT_EQ(f.grid(d)->rowCount(), rows);

        box->clear();
        QTest::keyClicks(box, "1,0345");
        dialogs.clear();
        f.BtnInc->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        ASSERT_EQ(f.grid(d)->rowCount(), rows + 1);
        // The new agreement is the last row, shown with two decimals: 1,0345 displays as 1,03.
        EXPECT_EQ(f.grid(d)->item(rows, indice)->text(), "1,03");
        auto stored = fromStore(arquivo);
        // Already stored before Confirmar, with all four decimals.
        ASSERT_TRUE(stored->locate("ID", 9));
        EXPECT_EQ(stored->fieldByName("INDICE").asString(), "1.0345");

        f.BtnConfirma->click();
        EXPECT_FALSE(f.editando());
        auto confirmed = fromStore(arquivo);
        ASSERT_TRUE(confirmed->locate("ID", 9));
        EXPECT_EQ(confirmed->fieldByName("INDICE").asString(), "1.0345");
        f.BtnImp->click();
        // reports is shared by both passes of the loop, so the count only grows and the last
        // report is the one just printed.
        ASSERT_GE(reports.count(), 1);
        // After the empty agreement the Quadro starts with.
        EXPECT_EQ(demonstratives_test::rowAt(reports.last(), QStringLiteral("Índice de atualização legal:"), 2, 1),
                  (QStringList{QStringLiteral("Índice de atualização legal:"), "1,03"}));
    }
}

// A rate of 11,125 is kept whole: shown as 11,13, and an edit left untouched
// is not written back when another is changed and the row confirmed.
TEST_F(Contribuicoes, RatesKeepFourDecimalsWhenLeftUntouched)
{
    // A rate left untouched keeps its four stored decimals, while a rate typed over is taken as
    // typed.
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    TFrmQuadroContribuicoes f(q);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.BtnAlterar->click();
    QLineEdit* ativos = f.editsPrincipal.value("AL_Ativos");
    QLineEdit* normal = f.editsPrincipal.value("CONTR_NORMAL");
    ativos->setFocus();
    QTest::keyClicks(ativos, "11,125");
    normal->setFocus();
    QTest::keyClicks(normal, "22,0001");
    // Confirm stores 11.1250 and 22.0001, and the edits then show them rounded to two decimals.
    f.BtnConfirma->click();
    ASSERT_FALSE(f.editando());
    EXPECT_EQ(ativos->text(), "11,13");
    EXPECT_EQ(normal->text(), "22,00");
    auto first = fromStore("QUADRO8_012_2016.XML");
    first->first();
    EXPECT_EQ(first->fieldByName("AL_Ativos").asString(), "11.1250");
    EXPECT_EQ(first->fieldByName("CONTR_NORMAL").asString(), "22.0001");

    // Editing again: the law's number changes, the rates shown as 11,13 and
    // 22,00 are passed through (focus in and out) but not typed into.
    f.BtnAlterar->click();
    // Focus passes through both rates without typing; writing back their shown 11,13 and 22,00
    // would lose the stored decimals.
    ativos->setFocus();
    normal->setFocus();
    QLineEdit* lei = f.editsPrincipal.value("LEI");
    lei->setFocus();
    QTest::keyClicks(lei, "77");
    ativos->setFocus();
    f.BtnConfirma->click();
    ASSERT_FALSE(f.editando());
    auto second = fromStore("QUADRO8_012_2016.XML");
    second->first();
    EXPECT_EQ(second->fieldByName("LEI").asString(), "77");
    // Only LEI changed, and the rates stay 11.1250 and 22.0001.
    EXPECT_EQ(second->fieldByName("AL_Ativos").asString(), "11.1250");
    EXPECT_EQ(second->fieldByName("CONTR_NORMAL").asString(), "22.0001");

    // Typed over, the shown text is taken as typed.
    f.BtnAlterar->click();
    ativos->setFocus();
    ativos->selectAll();
    // Typing the shown text replaces the stored value: 11,13 is stored as 11.1300.
    QTest::keyClicks(ativos, "11,13");
    f.BtnConfirma->click();
    auto third = fromStore("QUADRO8_012_2016.XML");
    third->first();
    EXPECT_EQ(third->fieldByName("AL_Ativos").asString(), "11.1300");
}

// The law's date and the transfer date picked in their calendars, on the
// window system the test runs on (the focus coming back to the edit as the
// calendar closes), are stored on "Confirmar" and printed in the report.
TEST_F(Contribuicoes, DatesPickedInTheCalendarAreStoredAndPrinted)
{
    // Both principal dates are picked in the calendar popup, stored on Confirmar and found in the
    // printed report.
    const test::CalendarFormsFreed calendars;
    QuadroContribuicoes q(db(), QuadroContribuicoesSpec::quadro08(), services());
    TFrmQuadroContribuicoes f(q);
    f.show();
    ASSERT_TRUE(test::activateAndWait(&f));
    f.BtnAlterar->click();
    ASSERT_TRUE(f.editando());
    QMap<QString, QDate> picked;
    for (const char* field : {"DTLEI", "DTREPASSE"}) {
        SCOPED_TRACE(field);
        auto* d = qobject_cast<TEvDBDateEdit*>(f.editsPrincipal.value(field));
        ASSERT_TRUE(d);
        d->setFocus();
        // The edit's button opens its calendar, which must be visible and activated before it
        // takes clicks.
        QTest::mouseClick(d->button(), Qt::LeftButton);
        TFrmDateEdCal* cal = d->calendar();
        ASSERT_TRUE(cal && cal->isVisible());
        ASSERT_TRUE(test::activateAndWait(cal));
        // DTLEI moves back a month and DTREPASSE forward one, so the two picks fall in different
        // months.
        cal->moveMonth(qstrcmp(field, "DTLEI") == 0 ? -1 : 1, Qt::NoModifier);
        const QDate day = cal->cellDate(4, 2);
        // The double-click picks the day in cell (4, 2) and closes the calendar.
        QTest::mouseDClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, CalendarGrid::cellRect(4, 2).center());
        EXPECT_FALSE(cal->isVisible());
        // Focus returns to the form and to the same edit, which shows the picked day as
        // dd/MM/yyyy.
        ASSERT_TRUE(test::waitForFocusWindow(&f));
        EXPECT_TRUE(d->hasFocus());
        EXPECT_EQ(d->text(), day.toString("dd/MM/yyyy"));
        picked.insert(QString::fromLatin1(field), day);
    }
    f.BtnConfirma->click();
    EXPECT_FALSE(f.editando());
    auto stored = fromStore("QUADRO8_012_2016.XML");
    stored->first();
    EXPECT_EQ(stored->fieldByName("DTLEI").asDate(), picked.value("DTLEI"));
    EXPECT_EQ(stored->fieldByName("DTREPASSE").asDate(), picked.value("DTREPASSE"));
    q.imprimir();
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    // Both dates appear in the report in the dd/MM/yyyy form.
    EXPECT_TRUE(texts.contains(picked.value("DTLEI").toString("dd/MM/yyyy"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(picked.value("DTREPASSE").toString("dd/MM/yyyy")));
}

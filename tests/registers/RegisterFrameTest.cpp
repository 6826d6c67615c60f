/*
 * Tests the shared register pieces without the particular forms: EditedList's two saving modes,
 * its delete and confirm helpers, the grid's colours, key filter and column sizing, the court-code
 * lookup, the entity's use of that lookup, and opening layout documents. The database tests use a
 * table whose check constraint refuses codes starting with 'X', so one edited value decides
 * between a saved row and a refused one. The fixture's dialogs recorder both answers questions in
 * advance and records message boxes and the documents handed to the desktop. The grid tests need
 * no database and build a ClientDataSet in memory.
 */
#include "RegistersTestBase.h"

#include "fixtures/OrgaoVukQx.h"
#include "registers/CourtCodeList.h"
#include "registers/EditedList.h"
#include "registers/Entidade.h"
#include "registers/PesXMLEnt.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;
using sql::FieldKind;

// ---- saving without the forms ------------------------------------------------

class EditedListTest : public RegistersDbTest {
protected:
    // T_REG is created per test with two rows; any CODIGO starting with 'X' is refused by the
    // database, which gives the tests a deterministic failing row.
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        exec(QStringLiteral("CREATE TABLE T_REG (ID INTEGER NOT NULL PRIMARY KEY, CODIGO VARCHAR(10) "
                            "CHECK (CODIGO NOT STARTING WITH 'X'))"));
        exec(QStringLiteral("INSERT INTO T_REG VALUES (1, 'A')"));
        exec(QStringLiteral("INSERT INTO T_REG VALUES (2, 'B')"));
        // The list gets the fixture's connection first, then its query, and is loaded so that
        // records 1 and 2 are IDs 1 and 2.
        list.attach(conn());
        list.cds().setCommandText(QStringLiteral("SELECT ID, CODIGO FROM T_REG ORDER BY ID"));
        list.reload();
    }

    // Record numbers start at 1. Edit, set and post put the change into the dataset's change log
    // without touching the table.
    void setCodigo(int recNo, const QString& value)
    {
        list.cds().setRecNo(recNo);
        list.cds().edit();
        list.cds().fieldByName(QStringLiteral("CODIGO")).setAsString(value);
        list.cds().post();
    }

    // Reads from the table itself, so it shows only what an apply actually saved.
    QString codigo(int id)
    {
        return scalar(QStringLiteral("SELECT CODIGO FROM T_REG WHERE ID = ?"), {id}).toString();
    }

    EditedList list{QStringLiteral("cdsReg")};
};

TEST_F(EditedListTest, ImmediateSavingReportsARefusedRowAndKeepsItPending)
{
    setCodigo(1, QStringLiteral("X1"));
    // applyImmediately returns the number of refused rows, here 1 for the X1 row.
    EXPECT_EQ(list.applyImmediately(), 1);
    // Without a reconcile handler of its own the frame shows the row's message.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains("T_REG")) << dialogs.texts()[0].toStdString();
    // The refused change stays in the log, so it can be corrected and applied again.
    EXPECT_EQ(list.cds().changeCount(), 1);
    EXPECT_EQ(codigo(1), "A");
    EXPECT_FALSE(conn().inTransaction());

    // Through TrataErroBanco when the list has it.
    dialogs.clear();
    // Once reconciling goes through TrataErroBanco, the refusal reaches `explained` instead of a
    // message box.
    list.reconcileToTrataErroBanco();
    EXPECT_EQ(list.applyImmediately(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(explained.size(), 1);

    setCodigo(1, QStringLiteral("C1"));
    // After the value is corrected, nothing is refused, the row is saved and the change log is
    // merged down to zero.
    EXPECT_EQ(list.applyImmediately(), 0);
    EXPECT_EQ(codigo(1), "C1");
    EXPECT_EQ(list.cds().changeCount(), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(EditedListTest, ConfirmedSavingTakesPartInTheCallersScopeAndLeavesItToTheCaller)
{
    // Nothing pending: the count is zero, even right after a failed apply.
    setCodigo(1, QStringLiteral("X1"));
    // With no transaction open the apply opens its own; a refusal rolls it back, so none is left
    // open.
    EXPECT_EQ(list.applyInTransaction(), 1);
    EXPECT_EQ(list.errorCount(), 1);
    EXPECT_FALSE(conn().inTransaction());
    // Reloading drops the pending change, so the next apply has nothing to refuse and the error
    // count resets to 0.
    list.reload();
    EXPECT_EQ(list.applyInTransaction(), 0);
    EXPECT_EQ(list.errorCount(), 0);

    // Inside the caller's scope the apply neither commits nor merges: the
    // caller's rollback leaves the row as it was and the change pending.
    setCodigo(2, QStringLiteral("C2"));
    {
        // Leaving this block without commit() rolls the caller's transaction back, which also
        // undoes the row the apply wrote inside it.
        sql::Transaction caller(conn());
        EXPECT_EQ(list.applyInTransaction(), 0);
        EXPECT_TRUE(conn().inTransaction());
        // Still 1 inside the scope: the change log is not merged while the caller's transaction
        // can still roll back.
        EXPECT_EQ(list.cds().changeCount(), 1);
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(codigo(2), "B");
    EXPECT_EQ(list.cds().changeCount(), 1);

    // The caller's commit saves it, and the change log is merged then.
    {
        sql::Transaction caller(conn());
        EXPECT_EQ(list.applyInTransaction(), 0);
        EXPECT_EQ(list.cds().changeCount(), 1);
        // Only after the caller's commit does the change count drop to 0, as checked below.
        caller.commit();
    }
    EXPECT_EQ(list.cds().changeCount(), 0);
    EXPECT_EQ(codigo(2), "C2");
}

TEST_F(EditedListTest, DeleteAsksAndSavesInOneTransaction)
{
    // Answering No changes nothing.
    dialogs.answerNext(No);
    // The question defaults to No, and answering No leaves both rows in place.
    EXPECT_FALSE(deleteCurrent(list));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, "Deseja realmente Excluir o Registro?");
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Atenção");
    EXPECT_EQ(dialogs.shown()[0].request.defaultButton, No);
    EXPECT_EQ(list.cds().recordCount(), 2);

    dialogs.clear();
    // Record 2 is chosen so that a successful delete leaves exactly one row in the table.
    list.cds().setRecNo(2);
    dialogs.answerNext(Yes);
    EXPECT_TRUE(deleteCurrent(list));
    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja realmente Excluir o Registro?", "Registro Excluído com Sucesso!!!"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REG")).toInt(), 1);
    EXPECT_FALSE(conn().inTransaction());

    // A row deleted behind the list: the delete fails and is reported as such.
    exec(QStringLiteral("DELETE FROM T_REG"));
    dialogs.clear();
    dialogs.answerNext(Yes);
    EXPECT_FALSE(deleteCurrent(list));
    EXPECT_EQ(dialogs.texts().last(), "Erro ao Excluir o Regitro!!!");
    EXPECT_FALSE(conn().inTransaction());

    // An empty list: only the information box.
    list.reload();
    dialogs.clear();
    EXPECT_FALSE(deleteCurrent(list));
    EXPECT_EQ(dialogs.texts(), QStringList{"Não existem registros para excluir!!!"});
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Informação");
}

TEST_F(EditedListTest, FailedConfirmShowsOnlyTheErrorAndStaysInEditState)
{
    bool browse = false;
    ConfirmSteps steps;
    steps.toBrowse = [&] { browse = true; };
    // MessageThenBrowse shows the success box before toBrowse runs; the flag records whether
    // toBrowse ran at all.
    steps.order = AfterSuccess::MessageThenBrowse;
    ConfirmMessages texts;
    texts.errorText = QStringLiteral("Erro ao Gravar o Regitro!!!");
    texts.errorCaption = QStringLiteral("Erro");
    texts.successText = QStringLiteral("Registro Gravado com Sucesso!!!");
    texts.successCaption = QStringLiteral("Informação");

    setCodigo(1, QStringLiteral("X1"));
    // The X1 row is refused, so only the error text appears and the form is not switched to
    // browse.
    EXPECT_EQ(confirmSave(list, texts, steps), ConfirmResult::Failed);
    EXPECT_EQ(dialogs.texts(), QStringList{"Erro ao Gravar o Regitro!!!"});
    EXPECT_FALSE(browse);

    // A form check that fails saves nothing and shows nothing of the frame's.
    dialogs.clear();
    // A check returning false stops before any apply, which gives Stopped, no box and no
    // transaction.
    steps.check = [] { return false; };
    EXPECT_EQ(confirmSave(list, texts, steps), ConfirmResult::Stopped);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_FALSE(conn().inTransaction());

    steps.check = nullptr;
    // Replaces the pending X1 edit on record 1 with a valid code, so the third confirm saves.
    setCodigo(1, QStringLiteral("C1"));
    EXPECT_EQ(confirmSave(list, texts, steps), ConfirmResult::Saved);
    EXPECT_EQ(dialogs.texts(), QStringList{"Registro Gravado com Sucesso!!!"});
    EXPECT_TRUE(browse);
}

// ---- grid --------------------------------------------------------------------

TEST(RegisterGridColours, SchemesByRowParityHighlightAndCodeColumn)
{
    // Passed as the palette's window colour; several cases expect exactly this colour back instead
    // of a fixed one.
    const QColor window(250, 250, 250);
    struct Case {
        GridScheme scheme;
        CellState cell;
        QColor expected;
    };
    // Builds a CellState in argument order: record number, selected, focused, current row, dataset
    // open, code column.
    auto cell = [](int recNo, bool selected, bool focused, bool current, bool open, bool code) {
        CellState s;
        s.recNo = recNo;
        s.selected = selected;
        s.focused = focused;
        s.currentRow = current;
        s.dataSetOpen = open;
        s.codeColumn = code;
        return s;
    };
    // The expected colours depend on scheme, row parity and highlight. In scheme A, record 1 gets
    // the odd-row colour, record 2 as current but unfocused gets the window colour, and record 2
    // focused gets the highlight. In scheme D a closed dataset still gets the odd-row colour, and
    // a selected current code cell gets the window colour.
    const Case cases[] = {
        {GridScheme::A, cell(1, false, false, false, true, false), QColor(215, 232, 227)},
        {GridScheme::A, cell(2, false, false, true, true, false), window},
        {GridScheme::A, cell(2, false, true, false, true, false), QColor(255, 204, 102)},
        {GridScheme::B, cell(3, false, false, false, true, false), QColor(239, 239, 230)},
        {GridScheme::B, cell(4, false, false, false, true, false), QColor(247, 247, 239)},
        {GridScheme::B, cell(4, true, false, false, true, false), QColor(247, 222, 156)},
        {GridScheme::C, cell(5, false, false, false, true, false), QColor(234, 244, 234)},
        {GridScheme::C, cell(6, false, false, false, true, false), QColor(Qt::white)},
        {GridScheme::C, cell(6, true, true, false, true, false), QColor(247, 222, 156)},
        {GridScheme::D, cell(1, false, false, false, true, false), QColor(234, 244, 234)},
        {GridScheme::D, cell(2, false, false, false, true, false), window},
        {GridScheme::D, cell(2, false, false, true, true, false), QColor(247, 222, 156)},
        {GridScheme::D, cell(1, false, false, true, false, false), QColor(234, 244, 234)},
        {GridScheme::D, cell(1, true, false, true, true, true), window},
    };
    for (const Case& c : cases) {
        const CellColours got = cellColours(c.scheme, c.cell, window);
        EXPECT_EQ(got.background, c.expected) << int(c.scheme) << " row " << c.cell.recNo;
        // The text colour is black in every case listed, whatever the background.
        EXPECT_EQ(got.text, QColor(Qt::black));
    }
}

TEST(RegisterGridKeys, CodeCellsTakeOnlyDigitsAndEditingKeys)
{
    ClientDataSet cds;
    cds.addField(QStringLiteral("NOME"), FieldKind::String, 20);
    cds.addField(QStringLiteral("COD_VUK"), FieldKind::String, 20);
    cds.createDataSet();
    cds.append();
    cds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    cds.post();
    // Columns in another order than the fields: found by name.
    RegisterGrid grid(cds, {{QStringLiteral("COD_VUK"), QStringLiteral("Cód.")}, {QStringLiteral("NOME"), "Nome"}},
                      GridScheme::D);
    // Only COD_VUK is a code field; the NOME editor below gets no filter.
    grid.delegate().setCodeFields({QStringLiteral("COD_VUK")});
    grid.setEditing(true);
    QStyleOptionViewItem opt;
    // createEditor returns a new widget parented to the grid; the unique_ptr deletes it when the
    // test ends.
    std::unique_ptr<QWidget> codeEditor(grid.delegate().createEditor(&grid, opt, grid.model().index(0, 0)));
    std::unique_ptr<QWidget> nameEditor(grid.delegate().createEditor(&grid, opt, grid.model().index(0, 1)));
    auto* code = qobject_cast<QLineEdit*>(codeEditor.get());
    auto* name = qobject_cast<QLineEdit*>(nameEditor.get());
    ASSERT_TRUE(code && name);
    // The filter drops letters, dots and dashes: "1a2.3-" leaves "123".
    QTest::keyClicks(code, QStringLiteral("1a2.3-"));
    QTest::keyClicks(name, QStringLiteral("1a2."));
    EXPECT_EQ(code->text(), "123");
    EXPECT_EQ(name->text(), "1a2.");
    // Backspace passes the filter, so "123" becomes "12".
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(code->text(), "12");

    // Digits, backspace, return and three further control characters are accepted; letters,
    // punctuation and the space are not.
    for (QChar ch : QString::fromLatin1("0123456789\b\r\x03\x16\x18"))
        EXPECT_TRUE(acceptsCodeCharacter(ch)) << int(ch.unicode());
    for (QChar ch : QStringLiteral("a.,- Z"))
        EXPECT_FALSE(acceptsCodeCharacter(ch)) << int(ch.unicode());

    // A cell edited through the model is posted and the handler after the post runs.
    int posted = 0;
    grid.model().setOnPosted([&] { ++posted; });
    // In edit state a model edit is posted at once, so the dataset is back in Browse and the
    // handler runs once.
    EXPECT_TRUE(grid.model().setData(grid.model().index(0, 0), QStringLiteral("42")));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("COD_VUK")).asString(), "42");
    EXPECT_EQ(cds.state(), ClientDataSet::State::Browse);
    EXPECT_EQ(posted, 1);
    grid.setEditing(false);
    // Once editing is off, the model refuses the edit.
    EXPECT_FALSE(grid.model().setData(grid.model().index(0, 0), QStringLiteral("43")));
}

TEST(RegisterGridColumns, TitlesAndTextsAreNotCutOff)
{
    ClientDataSet cds;
    cds.addField(QStringLiteral("COD"), FieldKind::String, 10);
    cds.addField(QStringLiteral("NOME"), FieldKind::String, 300);
    cds.addField(QStringLiteral("CPF"), FieldKind::String, 14);
    cds.createDataSet();
    const QString name = QStringLiteral("PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
    // A 200-character name that would make the column wider than kMaxColumnChars average
    // characters, so the cap is tested.
    const QString endless = QString(200, QLatin1Char('W'));
    for (const QString& n : {name, endless}) {
        cds.append();
        cds.fieldByName(QStringLiteral("COD")).setAsString(QStringLiteral("10010"));
        cds.fieldByName(QStringLiteral("NOME")).setAsString(n);
        cds.post();
    }
    cds.first();
    // COD appears twice; the second copy is the last column, which is stretched to the grid's
    // edge.
    RegisterGrid grid(cds,
                      {{QStringLiteral("COD"), QStringLiteral("Cód. VUK/QX")},
                       {QStringLiteral("NOME"), QStringLiteral("Nome da Entidade")},
                       {QStringLiteral("CPF"), QStringLiteral("CPF do Responsável pelos Empenhos")},
                       {QStringLiteral("COD"), QStringLiteral("Último")}}, // stretched to the grid's edge
                      GridScheme::A);
    // refresh() loads the rows and sizes the columns to the wider of title and texts, capped for
    // long texts.
    grid.model().refresh();
    const QFontMetrics header(grid.horizontalHeader()->font());
    const QFontMetrics cells(grid.font());
    EXPECT_GE(grid.columnWidth(0), header.horizontalAdvance(QStringLiteral("Cód. VUK/QX")));
    EXPECT_GE(grid.columnWidth(1), cells.horizontalAdvance(name));
    EXPECT_LE(grid.columnWidth(1), cells.averageCharWidth() * RegisterGrid::kMaxColumnChars);
    EXPECT_GE(grid.columnWidth(2), header.horizontalAdvance(QStringLiteral("CPF do Responsável pelos Empenhos")));

    // Later loads leave the widths the user may have set.
    grid.setColumnWidth(0, 300);
    grid.model().refresh();
    EXPECT_EQ(grid.columnWidth(0), 300);
}

// ---- court lists, lookups and layout documents -------------------------------

class OrganLookupTest : public RegistersDbTest {
protected:
    void SetUp() override
    {
        RegistersDbTest::SetUp();
        // Writes the court-code fixture under TABDEF inside the test's own folder.
        fixtures::writeOrgaoVukQx(folder.path() + QStringLiteral("/TABDEF/"));
    }
    void TearDown() override
    {
        // The modal runner lambdas capture test locals, so the runner is cleared before they go
        // out of scope.
        setModalRunner(nullptr);
        RegistersDbTest::TearDown();
    }
};

TEST_F(OrganLookupTest, SearchesByCodeOrNameWithoutRegardToCase)
{
    TFrmPesXmlEnt lookup;
    // Loaded from a folder text written the Windows way as well.
    lookup.loadList(QDir::toNativeSeparators(folder.path()).replace('/', '\\') + QStringLiteral("\\tabdef\\"));
    EXPECT_EQ(lookup.list().recordCount(), 7);
    // After loading, the first of the 7 entries is current.
    EXPECT_EQ(lookup.chosenCode(), "P001");

    // Searching by code ignores case, so "c001" finds C001.
    lookup.searchBox()->setText(QStringLiteral("c001"));
    EXPECT_TRUE(lookup.pesquisar());
    EXPECT_EQ(lookup.chosenCode(), "C001");

    // Switches the search to the name column; the lower-case text finds F002.
    lookup.descricaoClick();
    lookup.searchBox()->setText(QStringLiteral("fundo municipal de a"));
    EXPECT_TRUE(lookup.pesquisar());
    EXPECT_EQ(lookup.chosenCode(), "F002");

    lookup.searchBox()->setText(QStringLiteral("ESCOLA"));
    // Each failed search shows its own not-found box, one for the name and one for the code, and
    // returns false.
    EXPECT_FALSE(lookup.pesquisar());
    lookup.entidadeClick();
    lookup.searchBox()->setText(QStringLiteral("Z999"));
    EXPECT_FALSE(lookup.pesquisar());
    EXPECT_EQ(dialogs.texts(), (QStringList{"Nome da Entidade não encontrado!!!", "Código da Entidade não encontrado!!!"}));
    EXPECT_EQ(lookup.chosenCode(), "F002");  // the list stays where it was
}

TEST_F(OrganLookupTest, TheEntityCopiesTheChosenOrganOnlyWhenConfirmed)
{
    TFrmEntidade form(conn());
    form.formShow();
    form.alterarClick();
    int runs = 0;
    int answer = QDialog::Rejected;
    // Stands in for running the lookup modally: it checks the lookup's parent, searches R001 and
    // returns whichever answer the test set.
    setModalRunner([&](QDialog* d) {
        ++runs;
        auto* lookup = qobject_cast<TFrmPesXmlEnt*>(d);
        EXPECT_TRUE(lookup && lookup->parent() == &form);
        lookup->searchBox()->setText(QStringLiteral("R001"));
        lookup->pesquisar();
        return answer;
    });
    // The button is hidden and disabled, as in the product: F1 does nothing.
    EXPECT_FALSE(form.btnPesquisar()->isVisible() || form.btnPesquisar()->isEnabled());
    // With the button disabled, the handler returns without opening the lookup.
    form.pesquisarClick();
    EXPECT_EQ(runs, 0);

    form.btnPesquisar()->setEnabled(true);
    // A known current row, so that the code read before the lookup is the one compared after it.
    form.grid().model().moveTo(0);
    const QString before = form.cds().fieldByName(QStringLiteral("COD_VUK")).asString();
    form.pesquisarClick();
    EXPECT_EQ(runs, 1);
    // Rejected: the entity row keeps its code although the lookup had moved to R001.
    EXPECT_EQ(form.cds().fieldByName(QStringLiteral("COD_VUK")).asString(), before);
    answer = QDialog::Accepted;
    form.pesquisarClick();
    EXPECT_EQ(form.cds().fieldByName(QStringLiteral("COD_VUK")).asString(), "R001");
    // Accepted: R001 is copied into the row as a pending change, saved only by a later confirm.
    EXPECT_EQ(form.cds().changeCount(), 1);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(OrganLookupTest, MissingListIsAnErrorOfTheLoad)
{
    ClientDataSet cds;
    // A folder without the list makes the load throw instead of leaving an empty dataset.
    EXPECT_THROW(loadCourtCodeList(cds, folder.path() + QStringLiteral("/NADA/"), QString::fromLatin1(kListaOrgaos)),
                 std::exception);
    EXPECT_EQ(updateAuxiliaryTablesMessage(QStringLiteral("QoltTabdef.exe")),
              "Atualizar antes  \"QOLT - Auxiliares(Tabdef)\" - QoltTabdef.exe");
}

TEST_F(OrganLookupTest, LayoutDocumentsOpenFromTheConfiguredFolder)
{
    // The drive C: of the folders written the Windows way: a folder of the
    // test's, never the machine's root.
    const QString drive = folder.path() + QStringLiteral("/C");
    const bool driveWasSet = qEnvironmentVariableIsSet("QOLT_DRIVE_C");
    const QByteArray driveBefore = qgetenv("QOLT_DRIVE_C");
    // Maps the drive C: of Windows-style paths to a folder inside the test's temporary folder. The
    // scope guard restores the previous value, or unsets it, when the test ends.
    qputenv("QOLT_DRIVE_C", QFile::encodeName(drive));
    const auto restoreDrive = qScopeGuard([&] {
        if (driveWasSet)
            qputenv("QOLT_DRIVE_C", driveBefore);
        else
            qunsetenv("QOLT_DRIVE_C");
    });
    const QString config = folder.path() + QStringLiteral("/");
    // Without the setting: the court system's own folder.
    EXPECT_EQ(layoutFolder(config), "C:\\KARU 2016\\Layout\\");
    // Not found there: the message names the place as this machine has it.
    EXPECT_FALSE(openLayoutDocument(layoutFolder(config), QString::fromUtf8(kLayoutReceita)));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(" Não foi possivel encontrar o arquivo em %1/KARU 2016/Layout/%2 ! ")
                                               .arg(drive, QString::fromUtf8(kLayoutReceita))});
    dialogs.clear();

    // The folder as the setting gives it: a local folder, or none, and so the
    // default, written the Windows way, on the disk under another case.
    const QString docs = folder.path() + QStringLiteral("/layout");
    const struct {
        const char* name;
        QString setting; // empty: none
        QString written; // as layoutFolder() gives it
        QString local;   // the folder on this machine's disk
    } folders[] = {
        {"a local folder", docs, docs + QStringLiteral("/"), docs + QStringLiteral("/")},
        {"the default, written the Windows way", {}, QStringLiteral("C:\\KARU 2016\\Layout\\"),
         drive + QStringLiteral("/KARU 2016/LAYOUT/")},
    };
    // A document that is not there is told as the system's own text; one
    // that is there but that no program of the desktop opened is told with
    // its place, in the words the generated files' logs are told in. Either
    // place, and the document handed to the desktop, is the place on this
    // machine's disk.
    const QString doc = QString::fromUtf8(kLayoutReceita);
    const struct {
        const char* name;
        bool there;
        bool opener; // a program of the desktop takes the document
        bool opened;
        bool missingTold;
        bool notOpenedTold;
    } cases[] = {
        {"missing", false, true, false, true, false},
        {"missing, and no program for its type", false, false, false, true, false},
        {"there, and a program took it", true, true, true, false, false},
        {"there, but no program for its type", true, false, false, false, true},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(QDir().mkpath(f.local));
        // Writes the setting for this folder case; an empty value means no setting, so
        // layoutFolder falls back to the default.
        IniFile(config + QStringLiteral("QOLT.INI"))
            .writeString(QStringLiteral("QOLT"), QString::fromLatin1(kLayoutFolderKey), f.setting);
        const QString where = layoutFolder(config);
        EXPECT_EQ(where, f.written);
        const QString place = f.local + doc;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            dialogs.clear();
            // Makes the recorder's desktop opener fail, as when no program handles the document's
            // type.
            dialogs.failOpening(!c.opener);
            QFile file(place);
            // Creates the document for the "there" cases and removes it for the others, so each
            // case starts from the state it describes.
            if (c.there)
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            else
                file.remove();
            file.close();
            EXPECT_EQ(openLayoutDocument(where, doc), c.opened);
            // The desktop receives the local path, only when the file exists, even when the
            // program then fails to open it.
            EXPECT_EQ(dialogs.openedDocuments(), c.there ? QStringList{place} : QStringList{});
            // Opened cases end here with no box shown.
            if (!c.missingTold && !c.notOpenedTold) {
                EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(" | ").toStdString();
                continue;
            }
            ASSERT_EQ(dialogs.shown().size(), 1);
            if (c.missingTold) {
                EXPECT_EQ(dialogs.shown()[0].request.text,
                          QStringLiteral(" Não foi possivel encontrar o arquivo em %1 ! ").arg(place));
                EXPECT_EQ(dialogs.shown()[0].request.caption, QCoreApplication::applicationName());
            } else {
                EXPECT_EQ(dialogs.shown()[0].request.text,
                          QStringLiteral("Não foi possível abrir o arquivo. Ele está em:\n") + place);
                EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Erro"));
            }
        }
    }
}

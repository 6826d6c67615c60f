/*
 * Tests the Quadro 07 window, its category lookup and the report it prints. The tests also check
 * the Quadro 03 printout and the text helpers of the lookup and the report. All tests in the suite
 * share one fixture database, and each test gets its own temporary data folder. Most tests go
 * through withWindow, which opens the demonstratives window's row 6 and runs the test's steps
 * inside the modal Quadro 07 window. The report is captured by RecordingReportPresenter, and the
 * dialogs are answered by ScriptedDialogService. Report values are checked by reading the text
 * that follows each label.
 */
#include "DemonstrativesTestSupport.h"
#include "support/PdfTools.h"
#include "support/SmallDisk.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/FrmQuadro7.h"
#include "demonstratives/Quadro07Report.h"
#include "demonstratives/forms/TFrmPesquisa.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureSql.h"
#include "platform/dialogs/DialogService.h"
#include "platform/system/WaitWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;

namespace {

// A database of its own: the health rows add commitments of the exercise.
class Quadro07 : public ::testing::Test {
protected:
    // Builds the database once for the whole suite, so rows inserted by a test stay there for the
    // tests that run after it. The demo rows are inserted before the backend is opened on the same
    // connection.
    static void SetUpTestSuite()
    {
        fixtures::FixtureDatabase::Options o;
        o.demoRows = true;
        s_db = std::make_unique<fixtures::FixtureDatabase>(o);
        fixtures::UnpaidCommitmentsDemo::insert(s_db->connection(), 2016);
        fixtures::Resolution012Demo::insert(s_db->connection(), 2016);
        fixtures::Resolution012Demo::insertHealth(s_db->connection(), 2016);
        s_backend = std::make_unique<fb::FbBackend>(s_db->connection());
    }
    static void TearDownTestSuite()
    {
        // The backend runs on the fixture's connection, so it is released first.
        s_backend.reset();
        s_db.reset();
    }
    static sql::Backend& db() { return *s_backend; }
    static inline std::unique_ptr<fixtures::FixtureDatabase> s_db;
    static inline std::unique_ptr<fb::FbBackend> s_backend;

    // These are rebuilt for each test. The data folder is new each time, so a filter file saved by
    // one test is never seen by another.
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    QTemporaryDir data;

    DemonstrativeServices services() const
    {
        // The window takes a copy of the wait-window factory here. A test must therefore set
        // janelaDeEspera before withWindow builds the window.
        DemonstrativeServices s = demonstratives_test::dataFolderServices(data.path());
        s.janelaDeEspera = janelaDeEspera;
        return s;
    }
    // The window saves and reads the edited category filters in this file in the data folder.
    QString filterFile() const { return data.filePath(QStringLiteral("VUKQX_QUADRO7_2016.XML")); }
    // The wait windows the window's print makes (none by default).
    std::function<std::unique_ptr<WaitWindow>()> janelaDeEspera;

    // Opens row 6 of the demonstratives window and runs `steps` on the Quadro 07 window.
    void withWindow(const std::function<void(TFrmQuadro7&)>& steps)
    {
        // The window lives only for this call. Any Quadro 07 form it creates must be gone by the
        // time the call returns.
        TFrmAnexos012_2016 window(db());
        window.setServices(services());
        int opened = 0;
        // Replaces the modal exec for every dialog the window opens. A Quadro 07 form is shown,
        // driven by the steps and accepted. Any other dialog is rejected at once.
        TFrmAnexos012_2016::setModalRunner([&](QDialog& form) {
            auto* q = qobject_cast<TFrmQuadro7*>(&form);
            if (!q)
                return int(QDialog::Rejected);
            ++opened;
            q->show();
            steps(*q);
            q->hide();
            return int(QDialog::Accepted);
        });
        // Row 6 of the demonstratives window opens the Quadro 07 window through the runner
        // installed above.
        window.executarLinha(6);
        // The runner is static. It is cleared here, after the steps may have replaced it, so that
        // no later test inherits it.
        TFrmAnexos012_2016::setModalRunner({});
        EXPECT_EQ(opened, 1);
        // The form must not stay behind as a child of the demonstratives window once its dialog
        // has closed.
        EXPECT_TRUE(window.findChildren<TFrmQuadro7*>().isEmpty());
    }
    static void openItem(TFrmQuadro7& q, int row)
    {
        // Double-clicking the selected item switches the window to that item's filter page, which
        // is page index 1.
        q.gridItens->setCurrentCell(row, 0);
        q.gridItensDblClick();
    }
    static QStringList column(QTableWidget* grid, int c = 0)
    {
        QStringList out;
        // Expects every cell of the column to hold an item.
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, c)->text();
        return out;
    }
    static QString after(const QStringList& texts, const QString& name)
    {
        // Gives the text that follows name, which is how a report value is found beside its label.
        // If name is missing, indexOf gives -1, so the first text is returned. If name is the last
        // text, an empty string is returned.
        return texts.value(texts.indexOf(name) + 1);
    }
};

// Labels of grid rows 0 and 1. In the filters these rows are items 5 and 6, and row 2 is item 7.
const QString kLimpeza = QStringLiteral("(-) Serviços de limpeza e tratamento de resíduos sólidos");
const QString kAssistencia = QStringLiteral("(-) Assistência Médica e Odontológica a Servidores");

} // namespace

// Each case adds one condition to the given filter. An empty filter starts a WHERE clause, and an
// existing filter is extended with AND. The typed text always goes into params as a LIKE pattern,
// with the mask's blanks turned into underscores and a % appended. For example, "LIMPEZA  GERAL "
// becomes "LIMPEZA__GERAL_%".
TEST(Quadro07Lookup, FilterConditionsAreBound)
{
    const struct {
        const char* filtro;
        const char* valor;
        const char* sql;
        const char* padrao;
    } cases[] = {
        {"", "3.3.9 .  .  ", " WHERE CATEC LIKE CAST(? AS VARCHAR(1024)) ", "3.3.9_.__.__%"},     // blanks of the mask match any character
        {" WHERE CATEC LIKE CAST(? AS VARCHAR(1024)) ", "LIMPEZA  GERAL ", " WHERE CATEC LIKE CAST(? AS VARCHAR(1024))  AND NOME LIKE CAST(? AS VARCHAR(1024)) ", "LIMPEZA__GERAL_%"},
        {"", "CAIXA D'ÁGUA", " WHERE NOME LIKE CAST(? AS VARCHAR(1024)) ", "CAIXA_D'ÁGUA%"},      // the quote stays a value
        {"", "9", " WHERE CATEC LIKE CAST(? AS VARCHAR(1024)) ", "9%"},
    };
    for (const auto& c : cases) {
        QVariantList params;
        // The column is taken from the expected statement: NOME if it names NOME, otherwise CATEC.
        const QString column = QString::fromLatin1(c.sql).contains(QLatin1String("NOME")) ? "NOME" : "CATEC";
        EXPECT_EQ(TFrmPesquisa::MontarFiltroPesquisa(QString::fromUtf8(c.filtro), column, QString::fromUtf8(c.valor),
                                                     params),
                  QString::fromUtf8(c.sql));
        // params starts empty in each case, so only the pattern added by this call can be in it.
        EXPECT_EQ(params, QVariantList{QString::fromUtf8(c.padrao)}) << c.valor;
    }
    // The empty text of a code mask keeps the dots and turns each digit into a blank.
    EXPECT_EQ(TFrmPesquisa::textoCodigoVazio(QStringLiteral("9.9.99.99.99")), QStringLiteral(" . .  .  .  "));
    EXPECT_EQ(TFrmPesquisa::textoCodigoVazio(QString()), QString());
}

// The lookup's grid and both grids of the Quadro 07 window paint their rows
// alternately in their own colours, the selected row in the same colour.
TEST_F(Quadro07, GridsPaintTheirRowsAlternately)
{
    TFrmPesquisa lookup(db());
    struct Case {
        const char* grid;
        QTableWidget* widget;
        const char* oddRows;
        const char* evenRows;
    };
    // The highlight and text colours are the same for every grid, and only the base and alternate
    // colours differ.
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.grid);
        EXPECT_TRUE(c.widget->alternatingRowColors());
        const QPalette& p = c.widget->palette();
        EXPECT_EQ(p.color(QPalette::Base).name(), QString::fromLatin1(c.oddRows));
        EXPECT_EQ(p.color(QPalette::AlternateBase).name(), QString::fromLatin1(c.evenRows));
        EXPECT_EQ(p.color(QPalette::Highlight).name(), QStringLiteral("#f7de9c"));
        EXPECT_EQ(p.color(QPalette::Text).name(), QStringLiteral("#000000"));
        EXPECT_EQ(p.color(QPalette::HighlightedText).name(), QStringLiteral("#000000"));
    };
    check({"gridPesquisa", lookup.gridPesquisa, "#efefe6", "#f7f7ef"});
    withWindow([&](TFrmQuadro7& q) {
        for (const Case& c : {Case{"gridItens", q.gridItens, "#d7e8e3", "#f5faf8"},
                              Case{"gridFiltros", q.gridFiltros, "#d7e8e3", "#f5faf8"}})
            check(c);
    });
}

TEST_F(Quadro07, LookupListsAndNarrows)
{
    TFrmPesquisa lookup(db());
    // Sets up the lookup to list categories. Showing it loads every row, with no condition.
    TFrmQuadro7::configurarPesquisa(lookup);
    lookup.show();
    const int all = lookup.gridPesquisa->rowCount();
    EXPECT_GE(all, 9);
    EXPECT_EQ(lookup.gridPesquisa->horizontalHeaderItem(0)->text(), QStringLiteral("CATEGORIA"));

    // Only the mask's dots: no condition.
    lookup.btnPesquisaClick();
    EXPECT_EQ(lookup.gridPesquisa->rowCount(), all);
    // The beginning of a code.
    lookup.edCodigo->setText(QStringLiteral("3390395"));
    // The digits fill the mask from the left, so "3390395" searches for codes beginning
    // 3.3.90.39.5.
    lookup.btnPesquisaClick();
    EXPECT_EQ(column(lookup.gridPesquisa), QStringList{"3.3.90.39.50"});
    // Code and description together.
    lookup.edCodigo->setText(QStringLiteral("339039"));
    lookup.edDescricao->setText(QStringLiteral("Servi"));
    // The code prefix and the description prefix are combined with AND, which leaves the two codes
    // that match both.
    lookup.btnPesquisaClick();
    EXPECT_EQ(column(lookup.gridPesquisa), (QStringList{"3.3.90.39.44", "3.3.90.39.50"}));
    // An apostrophe is searched as typed.
    lookup.edCodigo->clear();
    lookup.edDescricao->setText(QStringLiteral("Limpeza de Caixa D'"));
    lookup.btnPesquisaClick();
    EXPECT_EQ(column(lookup.gridPesquisa), QStringList{"3.3.90.39.43"});
    // The row found is also the current record of cdsPesq, and its description keeps the
    // apostrophe.
    EXPECT_EQ(lookup.cdsPesq.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Limpeza de Caixa D'Água"));
    // Nothing matches: an empty result.
    lookup.edDescricao->setText(QStringLiteral("NADA ASSIM"));
    lookup.btnPesquisaClick();
    EXPECT_EQ(lookup.gridPesquisa->rowCount(), 0);
    EXPECT_TRUE(lookup.cdsPesq.isEmpty());
}

// The print shows the wait window while it reads both blocks, and closes and
// frees it before the report is shown.
TEST_F(Quadro07, PrintShowsTheWaitWindowWhileItReadsTheBlocks)
{
    // Logs each call together with how many reports had been presented at that moment. This proves
    // the wait window is closed before the report appears.
    struct RecordedWait : WaitWindow {
        RecordedWait(QStringList& log, const RecordingReportPresenter& reports) : log(log), reports(reports) {}
        ~RecordedWait() override { log << QStringLiteral("freed"); }
        void show(const QString& caption) override
        {
            log << QStringLiteral("show:%1 reports:%2").arg(caption).arg(reports.count());
        }
        void close() noexcept override { log << QStringLiteral("close reports:%1").arg(reports.count()); }
        QStringList& log;
        const RecordingReportPresenter& reports;
    };
    QStringList log;
    // Set before withWindow, because services() copies the factory when the window is built.
    janelaDeEspera = [&] { return std::make_unique<RecordedWait>(log, reports); };
    withWindow([&](TFrmQuadro7& q) {
        // Opening the window alone creates no wait window.
        EXPECT_TRUE(log.isEmpty());
        q.btnImprimir->click();
    });
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("show:Aguarde....  reports:0"), QStringLiteral("close reports:0"),
                                QStringLiteral("freed")}));
}

TEST_F(Quadro07, PrintsWithTheDefaultCategories)
{
    withWindow([&](TFrmQuadro7& q) {
        EXPECT_EQ(column(q.gridItens), (QStringList{kLimpeza, kAssistencia,
                                                    "(-) Saneamento Básico (Exceto para controle de vetores)"}));
        // Defaults missing from TABCATEC are skipped.
        EXPECT_EQ(q.filtros().categorias(5), (QStringList{"3.3.90.36.25", "3.3.90.37.02"}));
        EXPECT_EQ(q.filtros().categorias(6), QStringList{"3.3.90.39.50"});
        EXPECT_EQ(q.filtros().categorias(7), QStringList{"3.3.90.39.44"});
        q.btnImprimir->click();
    });
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    // Block B begins a page of its own; the column header is on both.
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pageOf(QStringLiteral("BLOCO B - DEMONSTRATIVO DAS DESPESAS PARA FINS DE LIMITE")), 1);
    for (const report::RenderedPage& p : r.pages)
        EXPECT_TRUE(p.texts().contains(QStringLiteral("VALOR")));
    const QStringList texts = r.allTexts();
    for (const QString& t : {fixtures::DemoData::Municipality, QStringLiteral("QUADRO Nº 7"), Quadro07Report::Titulo})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // Block A: the revenue of the exercise by title (the excluded debt code and the year before left out).
    EXPECT_EQ(after(texts, QStringLiteral("Imposto sobre a Propriedade Predial e Territorial Urbana - IPTU")), "300.000,00");
    EXPECT_EQ(after(texts, QStringLiteral("Dívida Ativa Tributária")), "20.000,00");
    EXPECT_EQ(after(texts, QStringLiteral("ICMS - Desoneração - LC nº 87/1996")), "25.000,00");
    EXPECT_EQ(after(texts, QStringLiteral("TOTAL DOS IMPOSTOS E TRANSFERÊNCIAS (I)")), "4.000.000,00");
    // 15% of the 4.000.000,00 total of line (I).
    EXPECT_EQ(after(texts, QStringLiteral("Valor a aplicar: 15% de (I) conforme art. 77 do ADCT")), "600.000,00");
    // Block B.
    const QList<QPair<const char*, const char*>> b = {
        {"(+) Gastos com Saúde – FUNÇÃO 10", "685.900,90"},
        {"(+) Restosa Pagar Inscritos em Exercícios Anteriores e Liquidados no Atual Exercício", "4.200,00"},
        {"(-) Restos a Pagar Não Processados relativos à Saúde, Inscritos no Exercício", "32.500,00"},
        {"(-) Inativos e Pensionistas", "12.000,00"},
        {"(-) Serviços de limpeza e tratamento de resíduos sólidos", "7.000,00"},
        {"(-) Assistência Médica e Odontológica a Servidores", "3.500,00"},
        {"(-) Saneamento Básico (Exceto para controle de vetores)", "0,00"},
        {"(-) Despesas Realizadas com Recursos de Transferências Voluntárias", "4.000,00"},
        {"(-) Outras Ações e Serviços Não Computados (Art. 4º da LC 141/2012)", "15.750,00"},
    };
    // The deductions add up to 32.500 + 12.000 + 7.000 + 3.500 + 0 + 4.000 + 15.750 = 74.750,00.
    for (const auto& [name, value] : b)
        EXPECT_EQ(after(texts, QString::fromUtf8(name)), QString::fromLatin1(value)) << name;
    // O = 685.900,90 + 4.200,00 - 74.750,00; P = O ÷ TA × 100 = 15,3838.
    EXPECT_EQ(after(texts, QStringLiteral("(=) Despesas com Recursos Próprios")), "615.350,90");
    // 615.350,90 ÷ 4.000.000,00 × 100 gives 15,3838, which is printed with two decimals.
    EXPECT_EQ(after(texts, QStringLiteral("PERCENTUAL APLICADO")), "15,38");
    EXPECT_EQ(after(texts, QStringLiteral("SUPERÁVIT / DÉFICIT DE APLICAÇÃO")), QStringLiteral("SUPERÁVIT +0,38%"));
}

TEST_F(Quadro07, EditedFiltersAreSavedAndPrinted)
{
    withWindow([&](TFrmQuadro7& q) {
        // Item 6: remove its only category (confirmed), add one through the lookup twice.
        openItem(q, 1);
        EXPECT_EQ(q.paginas->currentIndex(), 1);
        EXPECT_EQ(q.lblItem->text(), kAssistencia);
        // The answer is queued before the click, so the removal's confirmation finds it.
        dialogs.answerNext(Yes);
        q.RzBitBtn3->click();
        EXPECT_EQ(dialogs.shown().last().request.text,
                  QStringLiteral("Tem certeza que deseja remover a categoria '3.3.90.39.50' ?"));
        EXPECT_EQ(q.gridFiltros->rowCount(), 0);
        // The lookup finds the category by the beginning of its code, twice.
        TFrmAnexos012_2016::setModalRunner([](QDialog& form) {
            auto* lookup = qobject_cast<TFrmPesquisa*>(&form);
            if (!lookup)
                return int(QDialog::Rejected);
            lookup->show();
            lookup->edCodigo->setText(QStringLiteral("339037"));
            lookup->btnPesquisaClick();
            return int(QDialog::Accepted);
        });
        q.RzBitBtn2->click();
        // Adding twice is accepted, so the grid holds the same category twice.
        q.RzBitBtn2->click();
        EXPECT_EQ(column(q.gridFiltros), (QStringList{"3.3.90.37.02", "3.3.90.37.02"}));
        EXPECT_EQ(column(q.gridFiltros, 1), (QStringList{"Limpeza e Conservação", "Limpeza e Conservação"}));
        // Item 7: emptied.
        q.RzBitBtn1->click();
        openItem(q, 2);
        dialogs.answerNext(Yes);
        q.RzBitBtn3->click();
        q.RzBitBtn1->click();
        EXPECT_EQ(q.paginas->currentIndex(), 0);
        EXPECT_TRUE(QFile::exists(filterFile()));
        q.btnImprimir->click();
    });
    ASSERT_EQ(reports.count(), 1);
    QStringList texts = reports.last().allTexts();
    // The same category twice counts once; the emptied item deducts nothing.
    EXPECT_EQ(after(texts, kAssistencia), "7.000,00");
    EXPECT_EQ(after(texts, QStringLiteral("(-) Saneamento Básico (Exceto para controle de vetores)")), "0,00");
    EXPECT_EQ(after(texts, QStringLiteral("(=) Despesas com Recursos Próprios")), "611.850,90");

    // The next opening reads the file; restoring the defaults resets every item.
    withWindow([&](TFrmQuadro7& q) {
        // The second opening reads back the duplicate and the emptied item exactly as they were
        // saved.
        EXPECT_EQ(q.filtros().categorias(6), (QStringList{"3.3.90.37.02", "3.3.90.37.02"}));
        EXPECT_TRUE(q.filtros().categorias(7).isEmpty());
        openItem(q, 0);
        dialogs.clear();
        // Restoring resets every item's categories, not only the open one.
        q.RzBitBtn4->click();
        EXPECT_EQ(dialogs.texts(), QStringList{"Categorias padrões restauradas com sucesso!"});
        EXPECT_EQ(q.filtros().categorias(6), QStringList{"3.3.90.39.50"});
        EXPECT_EQ(q.filtros().categorias(7), QStringList{"3.3.90.39.44"});
        // Closed without "Voltar": the file keeps the edits.
    });
    // The restored defaults were never saved, so the file still holds the emptied item 7.
    withWindow([&](TFrmQuadro7& q) { EXPECT_TRUE(q.filtros().categorias(7).isEmpty()); });
}

TEST_F(Quadro07, UnreadableFilterFileFallsBackToTheDefaults)
{
    // Writes text that cannot be read as filter data into the place of the filter file.
    QFile f(filterFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é um pacote de dados");
    f.close();
    withWindow([&](TFrmQuadro7& q) {
        // Reading fails once when the window opens. The error names the file, and the defaults are
        // used instead.
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);
        EXPECT_TRUE(dialogs.shown()[0].request.text.startsWith(
            QStringLiteral("Não foi possível ler o arquivo que contém os filtros das categorais: \r\r") + filterFile()
            + QStringLiteral("\r\rO Seguinte erro ocorreu: \r\r")));
        EXPECT_EQ(q.filtros().categorias(6), QStringList{"3.3.90.39.50"});
    });
}

// "Voltar" with a data folder that takes no file: the box names the data
// folder and what to do about it there, not the output folder's remedy, and
// the page changes all the same.
TEST_F(Quadro07, AFilterFileTheDataFolderTakesNotIsToldNamingTheDataFolder)
{
    // The filter file lives directly in the test's data folder, so that folder is the one removed
    // or made read-only here.
    const QString folder = QFileInfo(filterFile()).absolutePath();
    const struct {
        const char* name;
        bool missing;  // else read-only
        QString said;
    } cases[] = {
        {"a missing data folder", true,
         QStringLiteral("a pasta de dados \"%1\" não existe: crie a pasta (ou confira o caminho dos dados em "
                        "QOLT.INI) e tente de novo.")
             .arg(folder)},
        {"a data folder this user may not write", false,
         QStringLiteral("não há permissão para gravar na pasta de dados \"%1\": permita a este usuário gravar nela e "
                        "tente de novo.")
             .arg(folder)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing case runs first and removes the folder. The read-only case then recreates it
        // before taking away its write permission.
        if (c.missing)
            ASSERT_TRUE(QDir(folder).removeRecursively());
        else
            ASSERT_TRUE(QDir().mkpath(folder) && QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        test::HonouringFileModes modes;
        if (!c.missing && !modes.active())
            continue; // file modes do not bind here (root without the capability call)
        dialogs.clear();
        withWindow([&](TFrmQuadro7& q) {
            openItem(q, 0);
            // "Voltar" tries to save the filters. The failure shows a single error, and the window
            // still goes back to page 0.
            q.RzBitBtn1->click();
            ASSERT_EQ(dialogs.shown().size(), 1);
            const QString told = dialogs.shown()[0].request.text;
            EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);
            EXPECT_TRUE(told.startsWith(
                QStringLiteral("Não foi possível salvar o arquivo que contém os filtros das categorais: \r\r")))
                << told.toStdString();
            EXPECT_TRUE(told.endsWith(c.said)) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("escolha outra pasta"))) << told.toStdString();
            EXPECT_EQ(q.paginas->currentIndex(), 0);
        });
        // Neither case may leave a filter file behind.
        EXPECT_FALSE(QFile::exists(filterFile()));
    }
    // Gives write permission back so the temporary folder can be removed afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Quadro07, ResultTextsAndAZeroBase)
{
    // The result is P − 15. Zero counts as a surplus, and the percentage gets thousand separators:
    // 1015,5 − 15 gives +1.000,50.
    const QList<QPair<const char*, const char*>> cases = {
        {"15", "SUPERÁVIT +0,00%"}, {"12.5", "DÉFICIT -2,50%"}, {"15.3838", "SUPERÁVIT +0,38%"},
        {"1015.5", "SUPERÁVIT +1.000,50%"}, {"0", "DÉFICIT -15,00%"},
    };
    for (const auto& [p, text] : cases)
        EXPECT_EQ(Quadro07Report::resultado(Decimal::parse(QString::fromLatin1(p))), QString::fromUtf8(text)) << p;

    // An exercise without revenue: P is 0, not a division by zero.
    Quadro07Report q(db());
    // Year 2030 has no revenue, and no categories are passed for any of the three lists.
    q.montar(QStringLiteral("2030"), {}, {}, {});
    EXPECT_TRUE(q.totalImpostos().isZero());
    EXPECT_TRUE(q.percentual().isZero());
    // With P = 0, the result is 0 − 15, a deficit of 15,00%.
    EXPECT_EQ(q.textoResultado(), QStringLiteral("DÉFICIT -15,00%"));
}

TEST_F(Quadro07, CategoriesReachTheStatementOnlyAsValues)
{
    // A category whose text carries quotes and an extra condition.
    const QStringList evil = {QStringLiteral("3.3.90.39.50') OR ('1'='1")};
    const QString sql = Quadro07Report::sqlBlocoB(1, 2, 1);
    const QVariantList params =
        Quadro07Report::parametrosBlocoB(QDate(2016, 1, 1), QDate(2016, 12, 31), evil, {"a", "b"}, {});
    // Every value, including the odd category, is passed as a parameter, one per placeholder, and
    // never written into the statement text.
    EXPECT_EQ(sql.count(QLatin1Char('?')), params.size());
    EXPECT_FALSE(sql.contains(QStringLiteral("3.3.90")));
    // The empty third list still yields parameters, and SemCategoria must be among them.
    EXPECT_TRUE(params.contains(Quadro07Report::SemCategoria));
    // A category text that would change the statement deducts nothing.
    Quadro07Report q(db());
    q.montar(QStringLiteral("2016"), evil, {}, {});
    q.cdsQuadro7B.first();
    for (q.cdsQuadro7B.first(); !q.cdsQuadro7B.eof(); q.cdsQuadro7B.next()) {
        // The passed categories belong to the row with ORDEM 5. Since the odd text matches no
        // category, that row's value is zero.
        if (q.cdsQuadro7B.fieldByName(QStringLiteral("ORDEM")).value().toInt() == 5) {
            EXPECT_EQ(q.cdsQuadro7B.fieldByName(QStringLiteral("VALOR")).asString(), QStringLiteral("0.00"));
        }
    }
}

TEST_F(Quadro07, PdfCarriesBothBlocks)
{
    // The PDF text is read with pdftotext, so the test cannot check anything without it.
    if (!test_support::havePopplerTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    PdfReportPresenter pdf(dir.path());
    // Prints through a presenter that writes PDF files, then goes back to the recording presenter
    // for the rest of the suite.
    ReportPresenter::setInstance(&pdf);
    withWindow([](TFrmQuadro7& q) { q.btnImprimir->click(); });
    ReportPresenter::setInstance(&reports);
    ASSERT_EQ(pdf.writtenFiles().size(), 1);
    const QString text = test_support::pdfText(pdf.writtenFiles().first());
    // "Página 2 de 2" shows that the footer counts both pages.
    for (const QString& t : {QStringLiteral("BLOCO A - RECEITAS DA SAÚDE"), QStringLiteral("4.000.000,00"),
                             QStringLiteral("615.350,90"), QStringLiteral("SUPERÁVIT +0,38%"), QStringLiteral("Página 2 de 2")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
}

// The largest table over many pages: Quadro 03 with a hundred and twenty accounts.
TEST_F(Quadro07, ManyAccountsRepeatTheColumnHeaderOnEveryPage)
{
    QList<QVariantList> accounts, details, entries;
    for (int i = 0; i < 120; ++i) {
        // Account codes run from 9000 to 9119. For example, i = 5 gives "9005".
        const QString conta = QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0'));
        accounts << QVariantList{conta, "341", "0001", conta + "-X", QStringLiteral("CONTA %1").arg(i)};
        details << QVariantList{conta, 1, "3112.09", "0", "1", "000"};
        entries << QVariantList{conta, 1, QDate(2016, 5, 5), fixtures::money("100.01"), fixtures::money("0.00")};
    }
    // These rows stay in the suite's shared database after this test ends.
    fixtures::DemoData::insertRows(s_db->connection(), "DESCON", {"CONTA", "BANCO", "AGENCIA", "CONTAC", "RECUR"},
                                   accounts);
    fixtures::DemoData::insertRows(s_db->connection(), "DESCON_DETALHE",
                                   {"CONTA", "CONTAD", "BALCO_QOLT", "FONINDUSO", "FONGRUPO", "FONCODIGO"}, details);
    fixtures::DemoData::insertRows(s_db->connection(), "ORDCAI", {"CONTA", "CONTAD", "DTLAN", "CREDI", "DEBIT"},
                                   entries);
    TFrmAnexos012_2016 window(db());
    // Row 2 prints Quadro 03 directly, without opening a modal window.
    window.executarLinha(2);
    ASSERT_EQ(reports.count(), 1);
    const report::RenderedReport& r = reports.last();
    ASSERT_GE(r.pageCount(), 3);
    for (const report::RenderedPage& p : r.pages) {
        EXPECT_TRUE(p.texts().contains(QStringLiteral("Conciliado")));
        EXPECT_TRUE(p.texts().contains(QStringLiteral("Saldo R$ - Em Conta Corrente")));
    }
    // 446.654,68 of the demo's accounts and 120 × 100,01.
    EXPECT_EQ(r.pageOf(QStringLiteral("SOMA")), r.pageCount() - 1);
    // 446.654,68 + 120 × 100,01 = 446.654,68 + 12.001,20 = 458.655,88.
    EXPECT_TRUE(r.pages.last().texts().contains(QStringLiteral("458.655,88")));
    EXPECT_TRUE(r.allTexts().contains(QStringLiteral("9119-X")));
}

// With not one default category in TABCATEC, restoring restores nothing: it says
// so instead of reporting success, and the item keeps its categories.
TEST_F(Quadro07, RestoringWhenNoDefaultCategoryIsRegisteredSaysSo)
{
    // The default category codes, which are renamed out of the way and back again below.
    const QString defaults = QStringLiteral("'3.3.90.36.25', '3.3.90.37.02', '3.3.90.39.78', '3.3.90.36.30', "
                                            "'3.3.90.39.34', '3.3.90.39.50', '3.3.90.39.56', '3.3.91.39.50', "
                                            "'3.3.90.39.44'");
    withWindow([&](TFrmQuadro7& q) {
        // Our own constant statements; the codes come back below.
        fixtures::execute(s_db->connection(), QStringLiteral("UPDATE TABCATEC SET CATEC = '9' || SUBSTRING(CATEC FROM 2) "
                                                             "WHERE CATEC IN (") + defaults + QStringLiteral(")"));
        openItem(q, 0);
        dialogs.clear();
        q.RzBitBtn4->click();
        // Puts the codes back before any assertion, so a failure further on cannot leave TABCATEC
        // changed. Only renamed defaults are touched, not other codes that begin with 9.
        fixtures::execute(s_db->connection(), QStringLiteral("UPDATE TABCATEC SET CATEC = '3' || SUBSTRING(CATEC FROM 2) "
                                                             "WHERE '3' || SUBSTRING(CATEC FROM 2) IN (") + defaults
                                                  + QStringLiteral(") AND CATEC STARTING WITH '9'"));
        // The restore's dialog was recorded during the click, so it can still be checked here.
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);
        EXPECT_EQ(dialogs.shown()[0].request.text,
                  QStringLiteral("Erro ao restaurar as categorias padrões. O seguinte erro ocorreu: \r\rNenhuma das "
                                 "categorias padrões está cadastrada na tabela de categorias de despesa (TABCATEC)."));
        // After the failed restore, item 5 keeps both its list and its grid unchanged.
        EXPECT_EQ(q.filtros().categorias(5), (QStringList{"3.3.90.36.25", "3.3.90.37.02"}));
        EXPECT_EQ(column(q.gridFiltros), (QStringList{"3.3.90.36.25", "3.3.90.37.02"}));
        // With the categories back, restoring restores them.
        dialogs.clear();
        // With the codes registered again, the same restore now succeeds.
        q.RzBitBtn4->click();
        EXPECT_EQ(dialogs.texts(), QStringList{"Categorias padrões restauradas com sucesso!"});
        EXPECT_EQ(q.filtros().categorias(6), QStringList{"3.3.90.39.50"});
    });
}

// The "Gerar Arquivos" button of the main window over a demo installation.
#include "app/GeneratedFilesList.h"
#include "app/GenerationRunWiring.h"
#include "annex_text/layout/Anexo21Layout.h"
#include "annex_text/layout/Anexo25Layout.h"
#include "annex_text/layout/PessoasLayout.h"
#include "platform/text/Cp1252.h"
#include "platform/dialogs/DialogService.h"
#include "run/AnnexCatalogue.h"
#include "support/WiredDemoProgram.h"

#include <QApplication>
#include <QDir>

using namespace qolt;
using namespace qolt::app;

namespace {

class GerarClickTest : public WiredDemoProgram {
protected:
    void SetUp() override
    {
        WiredDemoProgram::SetUp();
        if (HasFatalFailure())
            return;
        out = tmp.path() + QStringLiteral("/saida/");
        QDir().mkpath(out);
    }

    // The third bimester's Anexo 13 of the prefecture, into `out`.
    void chooseAnexo13(TFrmPrincipalvukqx& w)
    {
        w.cbent->clear();
        w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
        w.bim_ref->setCurrentIndex(2);
        w.edtLocal->setText(out);
        w.annexBox("rblicbbaa")->setChecked(true);
    }

    QString out;
    ScriptedDialogService dialogs;
};

TEST_F(GerarClickTest, ChoicesComeFromTheNamedWidgets)
{
    TFrmPrincipalvukqx& w = *window;
    w.rbfundo->setChecked(true);
    w.edfundo->setText(QStringLiteral("001"));
    w.cbent->addItem(QStringLiteral("0002 - CAMARA"));
    w.cbent->setCurrentIndex(w.cbent->count() - 1);
    w.bim_ref->setCurrentIndex(2);
    w.RBRegeracao->setChecked(true);
    w.edtLocal->setText(out);
    w.annexBox("rblicbbaa")->setChecked(true);
    w.annexBox("Imp5")->setChecked(true);
    const RunChoices c = choicesFrom(w);
    EXPECT_EQ(c.filterKind, RunFilter::Kind::Fund);
    EXPECT_EQ(c.fundCode, QStringLiteral("001"));
    EXPECT_EQ(c.entityItem, QStringLiteral("0002 - CAMARA"));
    EXPECT_EQ(c.bimesterIndex, 2);
    EXPECT_FALSE(c.original);
    EXPECT_EQ(c.outputFolder, out);
    QStringList ticked = c.ticked;
    ticked.sort();
    EXPECT_EQ(ticked, (QStringList{"Imp5", "rblicbbaa"}));
}

TEST_F(GerarClickTest, TheButtonWritesTheAnnexAndLeavesThePanelUnlocked)
{
    TFrmPrincipalvukqx& w = *window;
    chooseAnexo13(w);
    w.gerar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivos Gerados com Sucesso!")});
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("A13_201603.TXT")));
    ASSERT_EQ(w.ListaArquivos->model()->rows().size(), 1);
    EXPECT_EQ(w.p2->maximum(), 1);
    EXPECT_EQ(w.p2->value(), 1);
    EXPECT_EQ(w.p1->value(), w.p1->maximum());
    EXPECT_TRUE(w.gerar->isEnabled());
    EXPECT_TRUE(w.cbent->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A failed check: its message, nothing locked.
    dialogs.clear();
    w.edtLocal->clear();
    w.gerar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Caminho onde os Arquivos serão gerados Obrigatório!")});
    EXPECT_TRUE(w.gerar->isEnabled());
}

// A file that cannot be written (a folder stands where its temporary file
// goes) ends the run with the error and no success; the list says the file
// had problems and neither bar is left in its busy state.
TEST_F(GerarClickTest, AnInputOutputErrorEndsTheRunWithBarsThatTellTheTruth)
{
    TFrmPrincipalvukqx& w = *window;
    chooseAnexo13(w);
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("A13_201603.TXT.tmp")));
    w.gerar->click();

    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.texts().constFirst().contains(QStringLiteral("A13_201603.TXT")));
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Arquivos Gerados com Sucesso!")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("A13_201603.TXT")));
    const auto& rows = w.ListaArquivos->model()->rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.constFirst().state, GeneratedFileState::ProblemasAoRecuperar);
    // Not busy: a bar with a maximum, showing no file completed and no record.
    EXPECT_NE(w.p1->maximum(), 0);
    EXPECT_EQ(w.p1->value(), 0);
    EXPECT_NE(w.p2->maximum(), 0);
    EXPECT_EQ(w.p2->value(), 0);
    EXPECT_TRUE(w.gerar->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Record kind -> length of the lines of one file, read as written.
QMap<QChar, QSet<int>> lengthsByKind(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QMap<QChar, QSet<int>> out;
    for (const QString& l : cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out[l.at(0)].insert(int(l.size()));
    return out;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? cp1252::decode(f.readAll()) : QString();
}

TEST_F(GerarClickTest, PersonsAgreementsAndAdvancesBoxesWriteEveryRecordKindOnTheDemo)
{
    namespace lay = qolt::layout;
    TFrmPrincipalvukqx& w = *window;
    w.cbent->clear();
    w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
    w.bim_ref->setCurrentIndex(2);
    w.edtLocal->setText(out);
    for (const char* box : {"RBDesfor", "RBAnx21", "rbsupbbaa", "rblicbbaa", "rbempbbaa"})
        w.annexBox(QString::fromLatin1(box))->setChecked(true);
    w.gerar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivos Gerados com Erro!")});
    // The persons file first, in the run's order.
    ASSERT_EQ(w.ListaArquivos->model()->rows().size(), 5);

    // Every record kind of each file, each line as long as its layout table says
    // (the header holds the demo's organ code, "P001", of the four characters the court assigns).
    using Kinds = QMap<QChar, QSet<int>>;
    const int organ = 0;
    const struct {
        const char* file;
        Kinds kinds;
    } files[] = {
        {"PES_201603.TXT",
         {{'0', {lay::pessoas::header().length() + organ}},
          {'1', {lay::pessoas::pessoa().length()}},
          {'9', {lay::pessoas::trailer().length()}}}},
        {"A21_201603.TXT",
         {{'0', {lay::anexo21::header().length() + organ}},
          {'1', {lay::anexo21::convenio().length()}},
          {'2', {lay::anexo21::repasse().length()}},
          {'3', {lay::anexo21::aditivo().length()}},
          {'9', {lay::anexo21::trailer().length()}}}},
        {"A25_201603.TXT",
         {{'0', {lay::anexo25::header().length() + organ}},
          {'1', {lay::anexo25::adiantamento().length()}},
          {'2', {lay::anexo25::devolucao().length()}},
          {'9', {lay::anexo25::trailer().length()}}}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(lengthsByKind(out + QString::fromLatin1(f.file)), f.kinds);
    }
    // The demo's suppliers carry valid documents: the files that check them log
    // nothing about them; Anexo 14 logs the demo's note number with a letter.
    EXPECT_TRUE(readText(out + QStringLiteral("log_erro_PES_201603.dat")).isEmpty());
    EXPECT_TRUE(readText(out + QStringLiteral("log_erro_A13_201603.dat")).isEmpty());
    const QString a14 = readText(out + QStringLiteral("log_erro_A14_201603.dat"));
    EXPECT_FALSE(a14.contains(QStringLiteral(" CNPJ Nº ")));
    EXPECT_TRUE(a14.contains(QStringLiteral("NÚMERO DA NOTA COM CARACTER INVÁLIDO")));
}

// Record kinds (first character) of each text file, as read back.
QMap<QString, QSet<QChar>> kindsOfFiles(const QString& folder)
{
    QMap<QString, QSet<QChar>> out;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.TXT")}, QDir::Files))
        for (QChar k : lengthsByKind(folder + name).keys())
            out[name].insert(k);
    return out;
}

// Ticks every box of `tab` whose annex the program builds.
void tickBuilt(TFrmPrincipalvukqx& w, AnnexTab tab)
{
    for (const AnnexEntry& e : annexesOnTab(tab))
        if (e.step && !e.hidden)
            w.annexBox(e.box)->setChecked(true);
}

// One run with every built text file ticked: every record kind of every file
// has a record on the demo, and the demo's dirty rows give log lines.
TEST_F(GerarClickTest, EveryBuiltTextFileWritesEveryRecordKindOnTheDemo)
{
    using Kinds = QSet<QChar>;
    const Kinds ldo{'0', '1', '9'};
    const struct {
        int bimesterIndex;
        AnnexTab extraTab;
        QMap<QString, Kinds> files;
    } runs[] = {
        {2,
         AnnexTab::Bimonthly,
         {{"A1R_201603.TXT", {'0', '1', '2', '9'}},
          {"A1D_201603.TXT", {'0', '1', '2', '3', '4', '9'}},
          {"DPF0316S.TXT", {'0', '1', '9'}},
          {"A13_201603.TXT", {'0', '3', '4', '9'}},
          {"A14_201603.TXT", {'0', '1', '2', '3', '4', '5', '6', '9'}},
          {"A21_201603.TXT", {'0', '1', '2', '3', '9'}},
          {"A25_201603.TXT", {'0', '1', '2', '9'}},
          {"OBRAS.TXT", {'0', '1', '2', '3', '4', '9'}},
          {"PES_201603.TXT", {'0', '1', '9'}}}},
        // The earlier liquidations, payments and a cancelled liquidation fall in the
        // first two bimesters, with no cancelled commitment ("4") or payment ("6").
        {1, AnnexTab::Bimonthly, {{"A14_201602.TXT", {'0', '1', '2', '3', '5', '9'}}}},
        {5,
         AnnexTab::Annual,
         {{"ANEXO29.TXT", ldo}, {"ANEXO30.TXT", ldo}, {"ANEXO31.TXT", ldo}, {"ANEXO32.TXT", ldo},
          {"ANEXO33.TXT", ldo}, {"ANEXO35.TXT", ldo}, {"ANEXO36.TXT", ldo}, {"ANEXO37.TXT", ldo}}},
    };
    TFrmPrincipalvukqx& w = *window;
    w.cbent->clear();
    w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
    for (const auto& run : runs) {
        SCOPED_TRACE(run.bimesterIndex);
        const QString folder = out + QString::number(run.bimesterIndex) + QLatin1Char('/');
        QDir().mkpath(folder);
        dialogs.clear();
        w.bim_ref->setCurrentIndex(run.bimesterIndex);
        w.edtLocal->setText(folder);
        tickBuilt(w, AnnexTab::Bimonthly);
        tickBuilt(w, run.extraTab);
        w.gerar->click();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Arquivos Gerados com Erro!"))
            << dialogs.texts().join('|').toStdString();
        const QMap<QString, Kinds> written = kindsOfFiles(folder);
        for (auto it = run.files.begin(); it != run.files.end(); ++it)
            EXPECT_EQ(written.value(it.key()), it.value()) << it.key().toStdString();
        // Rows of the demo that the files log.
        int logged = 0;
        for (const QString& log : QDir(folder).entryList({QStringLiteral("log_erro_*")}, QDir::Files))
            logged += readText(folder + log).isEmpty() ? 0 : 1;
        EXPECT_GT(logged, 0);
    }
}

} // namespace

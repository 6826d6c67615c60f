// The demo as a new user tours it: the 3rd and the 6th bimester of the town
// hall with every box ticked, and the XML generator's documents. What each step
// shows (the end messages, the list of generated files with their states, the
// lines of their logs, the rows the court database holds) is compared with the
// list kept beside the README, demo/expected-run.txt, which the README's account
// of the demo follows.
#include "app/GeneratedFilesList.h"
#include "app/MainWindow.h"
#include "court_db_export/CourtDatabase.h"
#include "fixtures/DemoExercise.h"
#include "platform/dialogs/DialogService.h"
#include "platform/text/Cp1252.h"
#include "run/AnnexCatalogue.h"
#include "support/WiredDemoProgram.h"
#include "xml_export/forms/UGeraXML.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

using namespace qolt;
using namespace qolt::app;

namespace {

const QString kExpectedList = QStringLiteral(QOLT_TEST_DATA_DIR "/../demo/expected-run.txt");

// A shown text on one line: its line breaks written as "\n".
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

QStringList textLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& l : cp1252::decode(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n"))))
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

// The expected list: sections headed "== <name> ==", each the lines up to the
// next heading; lines starting with "#" and blank lines are comments.
QMap<QString, QStringList> readSections(const QString& path)
{
    QFile f(path);
    QMap<QString, QStringList> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString section;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = l.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("== ")) && line.endsWith(QStringLiteral(" =="))) {
            section = line.mid(3, line.size() - 6);
            out[section];
            continue;
        }
        out[section] << line;
    }
    return out;
}

// Record kind (first character) -> lengths of its lines, for each text file of a folder.
QMap<QString, QMap<QChar, QSet<int>>> recordLengths(const QString& folder)
{
    QMap<QString, QMap<QChar, QSet<int>>> out;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.TXT")}, QDir::Files)) {
        QFile f(folder + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& l : cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out[name][l.at(0)].insert(int(l.size()));
    }
    return out;
}

class DemoTour : public WiredDemoProgram {
protected:
    void SetUp() override
    {
        WiredDemoProgram::SetUp();
        if (HasFatalFailure())
            return;
        window->PreencheEntidades();
    }

    // Ticks every box of `tab` whose annex the program builds (the hidden ones stay).
    void tick(AnnexTab tab)
    {
        for (const AnnexEntry& e : annexesOnTab(tab))
            if (e.step && !e.hidden)
                window->annexBox(e.box)->setChecked(true);
    }

    void untickAll()
    {
        for (const AnnexEntry& e : annexCatalogue())
            if (QCheckBox* box = window->annexBox(e.box))
                box->setChecked(false);
    }

    // The entity `number` ("0000" the consolidated municipality) chosen on the panel.
    void chooseEntity(const QString& number)
    {
        window->RbEnt->setChecked(true);
        const int i = window->cbent->findText(number, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << number.toStdString();
        window->cbent->setCurrentIndex(i);
    }

    void chooseFund(const QString& fund)
    {
        window->rbfundo->setChecked(true);
        window->edfundo->setText(fund);
    }

    // "Gerar Arquivos" for the bimester `bimester` (1 to 6) into a folder of its
    // own; what it showed, as the expected list writes it.
    // Boxes named in `unticked` stay unticked.
    QStringList generate(const QString& name, int bimester, const QList<AnnexTab>& tabs,
                         const QStringList& unticked = {})
    {
        const QString folder = tmp.path() + QStringLiteral("/saida/") + name + QLatin1Char('/');
        QDir().mkpath(folder);
        folders[name] = folder;
        untickAll();
        for (AnnexTab t : tabs)
            tick(t);
        for (const QString& box : unticked)
            window->annexBox(box)->setChecked(false);
        dialogs.clear();
        window->bim_ref->setCurrentIndex(bimester - 1);
        window->edtLocal->setText(folder);
        window->gerar->click();
        QStringList out = messages();
        for (const GeneratedFilesModel::Row& r : window->ListaArquivos->model()->rows()) {
            out << QStringLiteral("arquivo: ") + r.name + QStringLiteral(" | ") + generatedFileStateText(r.state);
            for (const QString& l : textLines(folder + logFileNameFor(r.name)))
                out << QStringLiteral("log: ") + l;
        }
        return out;
    }

    // The run, then the rows the court database holds once it has ended (the
    // two calls in this order: the run's exports write what the rows show).
    QStringList generateThenCourtRows(const QString& name, int bimester, const QList<AnnexTab>& tabs)
    {
        QStringList out = generate(name, bimester, tabs);
        out += courtRows();
        return out;
    }

    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : dialogs.shown())
            out << QStringLiteral("mensagem: ") + s.request.caption + QStringLiteral(" | ") + oneLine(s.request.text);
        return out;
    }

    // Rows of each court table the exports write, by the bimester (or semester) they are of.
    QStringList courtRows() const
    {
        courtdb::CourtDatabase db(root + QStringLiteral("KARU/KARU2016.db"));
        const struct {
            const char* table;
            const char* bimester;
        } tables[] = {{"tabanexo03movimento", "bimreferencia"},
                      {"TABANEXO05MOVIMENTO", "bimreferencia"},
                      {"TABANEXO06MOVIMENTO", "bimreferencia"},
                      {"TABANEXO07MOVIMENTO", "bimreferencia"},
                      {"TABANEXO11MOVIMENTO", "BimReferencia"},
                      {"TABANEXO12MOVIMENTO", "bimreferencia"},
                      {"TABANEXO15MOVIMENTO", "bimreferencia"},
                      {"TABANEXO16MOVIMENTO", "bimreferencia"},
                      {"Fontes", "BimReferencia"},
                      {"TABANEXO26contabancaria", "bimestre_referencia"},
                      {"TABANEXO26contaresponsavel", "bimestre_referencia"}};
        QStringList out;
        // A text as the court database holds it, a control character shown as \xNN.
        const auto shown = [](const QString& text) {
            QString out;
            for (const QChar c : text)
                out += c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
                    ? QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper()
                    : QString(c);
            return out;
        };
        // The organs of Anexo 07 as the court database holds them: a control
        // character the court's program cannot read would show as \xNN.
        const courtdb::CourtRows organs =
            db.selectRows(QStringLiteral("SELECT DISTINCT orgao FROM TABANEXO07MOVIMENTO ORDER BY orgao"));
        for (int i = 0; i < organs.size(); ++i)
            out << QStringLiteral("karu: TABANEXO07MOVIMENTO orgao = ") + shown(organs.value(i, 0).toString());
        // The codes of Anexo 03's rows that the court's own list holds with a
        // control character: written as the list holds them.
        const courtdb::CourtRows fields =
            db.selectRows(QStringLiteral("SELECT DISTINCT campo FROM tabanexo03movimento ORDER BY campo"));
        for (int i = 0; i < fields.size(); ++i) {
            const QString campo = fields.value(i, 0).toString();
            if (shown(campo) != campo)
                out << QStringLiteral("karu: tabanexo03movimento campo = ") + shown(campo);
        }
        for (const auto& t : tables) {
            // Our own constant names: nothing of the demo reaches the statement's text.
            const QString sql = QStringLiteral("SELECT %2, COUNT(*) FROM %1 GROUP BY %2 ORDER BY %2")
                                    .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.bimester));
            const courtdb::CourtRows rows = db.selectRows(sql);
            for (int i = 0; i < rows.size(); ++i)
                out << QStringLiteral("karu: %1 %2 = %3")
                           .arg(QString::fromLatin1(t.table), rows.value(i, 0).toString(), rows.value(i, 1).toString());
        }
        return out;
    }

    // The XML generator's three documents into a folder of their own.
    QStringList generateXml()
    {
        const QString folder = tmp.path() + QStringLiteral("/xml/");
        QDir().mkpath(folder);
        dialogs.clear();
        xmlexport::TFrmGeraXML xml(window->session().backend(), window.get());
        xml.edtLocal->setText(folder);
        for (QCheckBox* box : {xml.CkPPA, xml.CkLDO, xml.CkLOA})
            box->setChecked(true);
        xml.gerarClick();
        QStringList out = messages();
        for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            out << QStringLiteral("documento: ") + file;
            if (file.startsWith(QStringLiteral("log_erro_")))
                for (const QString& l : textLines(folder + file))
                    out << QStringLiteral("log: ") + l;
        }
        return out;
    }

    ScriptedDialogService dialogs;
    QMap<QString, QString> folders;
};

// The tour of the README: the 3rd bimester with every box, the 6th bimester's
// packets written as the fiscal-responsibility module does and the 6th bimester
// with every box (its annual tab too), a second export of the 6th bimester, and
// the XML generator's documents; each step shows what the expected list says.
TEST_F(DemoTour, ShowsWhatTheExpectedListSays)
{
    const QMap<QString, QStringList> expected = readSections(kExpectedList);
    EXPECT_FALSE(expected.isEmpty()) << kExpectedList.toStdString();
    QList<QPair<QString, QStringList>> seen;

    chooseEntity(QStringLiteral("0001"));
    seen.append({QStringLiteral("3º bimestre, entidade 1, todas as caixas"),
                 generateThenCourtRows(QStringLiteral("bim3"), 3, {AnnexTab::Bimonthly, AnnexTab::Export})});
    // Without the three files that hold the demo's dirty rows, the run is clean.
    seen.append({QStringLiteral("3º bimestre, entidade 1, sem os arquivos das linhas sujas"),
                 generate(QStringLiteral("bim3-limpo"), 3, {AnnexTab::Bimonthly}, {"rbrecbbaas", "rbdesbbaas", "rbempbbaa"})});

    // The other run kinds of the 3rd bimester, every box of the "Bimestral" tab:
    // each shows only the demo's dirty rows that its files hold.
    const struct {
        const char* section;
        const char* folder;
        const char* entity;
        const char* fund;
    } kinds[] = {
        {"3º bimestre, entidade 2, aba Bimestral", "c001", "0002", nullptr},
        {"3º bimestre, entidade 3, aba Bimestral", "r001", "0003", nullptr},
        {"3º bimestre, consolidado, aba Bimestral", "consolidado", "0000", nullptr},
        {"3º bimestre, fundo 001, aba Bimestral", "f001", nullptr, "001"},
        {"3º bimestre, fundo 002, aba Bimestral", "f002", nullptr, "002"},
        {"3º bimestre, fundo 003, aba Bimestral", "f003", nullptr, "003"},
    };
    for (const auto& k : kinds) {
        if (k.fund)
            chooseFund(QString::fromLatin1(k.fund));
        else
            chooseEntity(QString::fromLatin1(k.entity));
        seen.append({QString::fromUtf8(k.section), generate(QString::fromLatin1(k.folder), 3, {AnnexTab::Bimonthly})});
    }
    // The fund's exports over the town hall's bimester: each question names what
    // it would replace and is answered "Não"; the court database keeps its rows.
    chooseFund(QStringLiteral("001"));
    seen.append({QStringLiteral("3º bimestre, fundo 001, exportações respondidas Não"),
                 generateThenCourtRows(QStringLiteral("f001-karu"), 3, {AnnexTab::Export})});

    chooseEntity(QStringLiteral("0001"));
    fixtures::DemoExercise::writeBimesterPackets(root, 6);
    seen.append({QStringLiteral("6º bimestre, entidade 1, todas as caixas"),
                 generateThenCourtRows(QStringLiteral("bim6"), 6,
                                       {AnnexTab::Bimonthly, AnnexTab::Annual, AnnexTab::Export})});
    // Exported again, the 6th bimester replaces its rows when the user says so at
    // each question (the warning, the source of Anexo 03 and the ten "Deseja
    // substituir?"): the court's tables hold as many.
    for (int i = 0; i < 12; ++i)
        dialogs.answerNext(Yes);
    seen.append({QStringLiteral("6º bimestre exportado de novo"),
                 generateThenCourtRows(QStringLiteral("bim6-de-novo"), 6, {AnnexTab::Export})});

    seen.append({QStringLiteral("Gerador XML: PPA, LDO e LOA"), generateXml()});

    // What was seen, in the expected list's own form, for the one who updates it.
    QString actual;
    for (const auto& [name, lines] : seen)
        actual += QStringLiteral("== ") + name + QStringLiteral(" ==\n") + lines.join('\n') + QStringLiteral("\n\n");
    // Beside the test program (build/tests/), whatever folder it is run from.
    QFile dump(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo-run.actual.txt")));
    if (dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dump.write(actual.toUtf8());

    EXPECT_EQ(expected.size(), seen.size());
    for (const auto& [name, lines] : seen) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(expected.contains(name));
        EXPECT_EQ(lines, expected.value(name))
            << "what the demo showed is in " << QFileInfo(dump).absoluteFilePath().toStdString();
    }
}

// Runs for the town hall, the council, the consolidated municipality and a fund:
// each ends its run and writes files whose records keep their layout (every
// record of a kind as long as the town hall's file of the same name has it).
TEST_F(DemoTour, EveryFilterWritesFilesOfTheSameLayout)
{
    chooseEntity(QStringLiteral("0001"));
    generate(QStringLiteral("p001"), 3, {AnnexTab::Bimonthly});
    const auto reference = recordLengths(folders[QStringLiteral("p001")]);
    ASSERT_FALSE(reference.isEmpty());
    for (const auto& [name, kinds] : reference.asKeyValueRange())
        for (const auto& [kind, lengths] : kinds.asKeyValueRange())
            EXPECT_EQ(lengths.size(), 1) << name.toStdString() << " " << kind.toLatin1();

    const struct {
        const char* name;
        const char* entity;
        const char* fund;
    } runs[] = {{"c001", "0002", nullptr}, {"consolidado", "0000", nullptr}, {"f001", nullptr, "001"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        if (r.fund)
            chooseFund(QString::fromLatin1(r.fund));
        else
            chooseEntity(QString::fromLatin1(r.entity));
        const QStringList shown = generate(QString::fromLatin1(r.name), 3, {AnnexTab::Bimonthly});
        const QStringList said = shown.filter(QRegularExpression(QStringLiteral("^mensagem: ")));
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.last().endsWith(QStringLiteral("Arquivos Gerados com Sucesso!"))
                    || said.last().endsWith(QStringLiteral("Arquivos Gerados com Erro!")))
            << shown.join('\n').toStdString();
        const auto written = recordLengths(folders[QString::fromLatin1(r.name)]);
        EXPECT_FALSE(written.isEmpty());
        for (const auto& [name, kinds] : written.asKeyValueRange()) {
            EXPECT_TRUE(reference.contains(name)) << name.toStdString();
            for (const auto& [kind, lengths] : kinds.asKeyValueRange())
                EXPECT_EQ(lengths, reference.value(name).value(kind)) << name.toStdString() << " " << kind.toLatin1();
        }
    }
}

} // namespace

// How the court exports of a "Gerar Arquivos" run end, through the real main
// window and the desktop's message boxes: the choice of the net current
// revenue answers "nothing" to Escape and to its window's close button (only
// its two buttons export); a "Não" to "Deseja substituir?" is the user's
// choice, not an error; a failure of the court database (a lock, a missing
// table) is told in Portuguese naming the file, and the run ends naming what
// was saved and what was left as it was.
#include "app/GenerationRunWiring.h"
#include "court_db_export/CourtDatabase.h"
#include "platform/dialogs/DialogService.h"
#include "platform/forms/WidgetDialogService.h"
#include "court_db_export/KaruPath.h"
#include "fixtures/DemoData.h"
#include "support/NoiseBytes.h"
#include "support/SmallDisk.h"
#include "support/WiredDemoProgram.h"
#include "support/WindowFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <iostream>

using namespace qolt;
using namespace qolt::app;

namespace {

const QString kRclQuestion = QStringLiteral("RCL - Relatório Impresso ou RCL Digitada de Exercício Anterior...");

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One box as the run showed it.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

class ExportEnd : public WiredDemoProgram {
protected:
    void SetUp() override
    {
        WiredDemoProgram::SetUp();
        if (HasFatalFailure())
            return;
        DialogService::setInstance(&desktop);
        out = tmp.path() + QStringLiteral("/saida/");
        QDir().mkpath(out);
        pristine = tmp.path() + QStringLiteral("/KARU-pristine.db");
        ASSERT_TRUE(QFile::copy(karu(), pristine));
    }
    void TearDown() override
    {
        DialogService::setInstance(nullptr);
        WiredDemoProgram::TearDown();
    }

    QString karu() const { return root + QStringLiteral("KARU/KARU2016.db"); }

    // Runs the third bimester of entity 1 with `boxes` ticked. Every box the
    // run opens is a real message box: "Deseja Continuar?" gets "Sim", the
    // RCL choice gets `atChoice`, "Deseja substituir?" gets the next of
    // `replaceAnswers` ("Sim" once they run out), and any other box (the end
    // message) is noted and closed with its button.
    void run(const QStringList& boxes, const std::function<void(QMessageBox&)>& atChoice = {},
             QList<QMessageBox::StandardButton> replaceAnswers = {})
    {
        TFrmPrincipalvukqx& w = *window;
        w.cbent->clear();
        w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
        w.bim_ref->setCurrentIndex(2);
        w.edtLocal->setText(out);
        for (QCheckBox* box : w.PnGerar->findChildren<QCheckBox*>())
            box->setChecked(false);
        for (const QString& box : boxes)
            w.annexBox(box)->setChecked(true);
        shown.clear();
        // Each box lives on the stack of the service's call: a later box may
        // stand at the address of one served before, gone since.
        QPointer<QMessageBox> served;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == served || !box->isVisible())
                return;
            served = box;
            shown << ShownBox{box->windowTitle(), box->text(), box->icon()};
            if (box->text().contains(QStringLiteral("Deseja Continuar?")))
                box->button(QMessageBox::Yes)->click();
            else if (box->text() == kRclQuestion && atChoice)
                atChoice(*box);
            else if (box->text().contains(QStringLiteral("Deseja substituir?")))
                box->button(replaceAnswers.isEmpty() ? QMessageBox::Yes : replaceAnswers.takeFirst())->click();
            else
                box->buttons().first()->click();
        });
        poll.start();
        w.gerar->click();
        poll.stop();
    }

    QStringList texts() const
    {
        QStringList t;
        for (const ShownBox& b : shown)
            t << b.text;
        return t;
    }

    WidgetDialogService desktop;
    QString out;
    QString pristine; // the court database as the demo made it
    QList<ShownBox> shown;
};

// Waits for the box to be on the screen and active, as a user's key or click would.
void activate(QMessageBox& box)
{
    ASSERT_TRUE(test::activateAndWait(&box));
}

// Escape and the close button at the choice of the net current revenue leave
// the court database byte for byte as it was, and the run names Anexo 03 as
// left at the user's choice; the choice's button "RCL - Exerc. Ant. Digitada
// na Dorvo" does export (what Escape pressed before).
TEST_F(ExportEnd, EscapeAtTheRclChoiceExportsNothing)
{
    const QByteArray before = fileHash(karu());
    run({QStringLiteral("Imp3")}, [](QMessageBox& box) {
        activate(box);
        // The key goes where the user's would: to the box's focused button.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Escape);
    });
    EXPECT_EQ(fileHash(karu()), before);
    ASSERT_EQ(shown.size(), 3) << texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[1].text, kRclQuestion);
    EXPECT_EQ(shown[2].caption, QStringLiteral("Atenção")) << shown[2].text.toStdString();
    EXPECT_TRUE(shown[2].text.contains(QStringLiteral("por escolha do usuário:\nAnexo 03")))
        << shown[2].text.toStdString();
    EXPECT_EQ(window->p2->value(), window->p2->maximum());
}

TEST_F(ExportEnd, TheCloseButtonOfTheRclChoiceExportsNothing)
{
    const QByteArray before = fileHash(karu());
    run({QStringLiteral("Imp3")}, [](QMessageBox& box) {
        activate(box);
        // The window system's close: the title bar's close button.
        box.windowHandle()->close();
    });
    EXPECT_EQ(fileHash(karu()), before);
    ASSERT_EQ(shown.size(), 3) << texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[1].text, kRclQuestion);
    EXPECT_FALSE(shown[2].text.contains(QStringLiteral("não foram concluídas"))) << shown[2].text.toStdString();
}

TEST_F(ExportEnd, TheRclChoicesButtonsDoExport)
{
    const QByteArray before = fileHash(karu());
    run({QStringLiteral("Imp3")}, [](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_NE(fileHash(karu()), before);
    courtdb::CourtDatabase db(karu());
    EXPECT_GT(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM tabanexo03movimento WHERE anomes = '012015'"))
                  .toInt(),
              0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text, QStringLiteral("Arquivos Gerados com Sucesso!"));
}

// "Não" to "Deseja substituir?" leaves that export's rows as they were at the
// user's choice: no error caption, the exports named by what they came to,
// and the files bar at its end.
TEST_F(ExportEnd, NaoToReplaceIsTheUsersChoiceNotAnError)
{
    run({QStringLiteral("Imp5"), QStringLiteral("Imp6")});
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_EQ(shown.last().text, QStringLiteral("Arquivos Gerados com Sucesso!"));

    const struct {
        const char* name;
        QList<QMessageBox::StandardButton> answers; // to Anexo 05's question, then Anexo 06's
        QString end;
    } cases[] = {
        {"both declined", {QMessageBox::No, QMessageBox::No},
         QStringLiteral("Exportações mantidas como estavam no Karu, por escolha do usuário:\nAnexo 05\nAnexo 06\n\n"
                        "Arquivos Gerados com Sucesso!")},
        {"Anexo 05 declined, Anexo 06 replaced", {QMessageBox::No, QMessageBox::Yes},
         QStringLiteral("Exportações concluídas no Karu:\nAnexo 06\n\n"
                        "Exportações mantidas como estavam no Karu, por escolha do usuário:\nAnexo 05\n\n"
                        "Arquivos Gerados com Sucesso!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run({QStringLiteral("Imp5"), QStringLiteral("Imp6")}, {}, c.answers);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().caption, QStringLiteral("Atenção"));
        EXPECT_EQ(shown.last().icon, QMessageBox::Information);
        EXPECT_EQ(shown.last().text, c.end);
        EXPECT_EQ(window->p2->maximum(), 2);
        EXPECT_EQ(window->p2->value(), 2);
    }
    // Replacing a bimester with the same rows leaves the same values; declining leaves them too.
    courtdb::CourtDatabase db(karu());
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO05MOVIMENTO WHERE BimReferencia = '201603'"))
                  .toInt(),
              22);
}

// A failure of the court database ends the exports: what was saved before it
// stays, the failing export and those after it leave the court database as it
// was, and the end message says so in Portuguese, naming the file.
TEST_F(ExportEnd, ACourtDatabaseFailureEndsTheExportsNamingWhatWasSaved)
{
    const QString file = QStringLiteral("\"%1\"").arg(QFileInfo(karu()).absoluteFilePath());
    const struct {
        const char* name;
        std::function<void(QSqlDatabase&)> fault; // done on a second program's connection
        QStringList done;
        QString failure; // the failing Anexo 06's line
    } cases[] = {
        {"another program holds the court database",
         [](QSqlDatabase& other) { ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE"))); },
         {},
         QStringLiteral("Anexo 05: Outro programa está usando o banco de dados do Karu %1")},
        {"the court database lacks a table",
         [](QSqlDatabase& other) {
             ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("DROP TABLE TABANEXO06MOVIMENTO")));
         },
         {QStringLiteral("Anexo 05")},
         QStringLiteral("Anexo 06: O banco de dados do Karu %1 não tem a tabela TABANEXO06MOVIMENTO")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(karu());
        ASSERT_TRUE(QFile::copy(pristine, karu()));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(karu());
            ASSERT_TRUE(other.open());
            c.fault(other);
            const QByteArray faulted = fileHash(karu());
            run({QStringLiteral("Imp5"), QStringLiteral("Imp6"), QStringLiteral("Imp7")});
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
            if (c.done.isEmpty()) {
                EXPECT_EQ(fileHash(karu()), faulted);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        ASSERT_FALSE(shown.isEmpty());
        const ShownBox end = shown.last();
        EXPECT_EQ(end.caption, QStringLiteral("ERRO"));
        EXPECT_EQ(end.icon, QMessageBox::Critical);
        EXPECT_FALSE(end.text.contains(QStringLiteral("Sucesso"))) << end.text.toStdString();
        EXPECT_TRUE(end.text.contains(c.failure.arg(file))) << end.text.toStdString();
        EXPECT_TRUE(end.text.contains(QStringLiteral("Anexo 07: não efetuada"))) << end.text.toStdString();
        EXPECT_EQ(end.text.contains(QStringLiteral("Exportações concluídas no Karu:\nAnexo 05\n")), !c.done.isEmpty())
            << end.text.toStdString();
        // No other box told the driver's English.
        EXPECT_FALSE(texts().join('|').contains(QStringLiteral("database"))) << texts().join('|').toStdString();
        // What was saved is in the court database; the rest is as it was.
        courtdb::CourtDatabase db(karu());
        EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO05MOVIMENTO WHERE BimReferencia = '201603'"))
                      .toInt(),
                  c.done.isEmpty() ? 0 : 22);
        EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO07MOVIMENTO")).toInt(), 0);
        EXPECT_EQ(window->p2->value(), window->p2->maximum());
        EXPECT_TRUE(window->gerar->isEnabled());
    }
}

// The court database on a disk with no room left: nothing is saved, the
// message says the disk of that file is full, and the file stays as it was.
TEST_F(ExportEnd, AFullDiskOfTheCourtDatabaseIsToldNamingTheFile)
{
    test::SmallDisk disk(512);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const QString full = disk.path(QStringLiteral("KARU2016.db"));
    ASSERT_TRUE(QFile::copy(karu(), full));
    disk.fill();
    courtdb::gravarCaminhoKaru(root, QStringLiteral("2016"), fixtures::DemoData::Cnpj, full);
    const QByteArray before = fileHash(full);

    run({QStringLiteral("Imp5"), QStringLiteral("Imp6")});
    EXPECT_EQ(fileHash(full), before);
    ASSERT_FALSE(shown.isEmpty());
    const ShownBox end = shown.last();
    EXPECT_EQ(end.caption, QStringLiteral("ERRO"));
    EXPECT_TRUE(end.text.contains(QStringLiteral("Anexo 05: O disco do banco de dados do Karu \"%1\" está cheio")
                                      .arg(QFileInfo(full).absoluteFilePath())))
        << end.text.toStdString();
    EXPECT_TRUE(end.text.contains(QStringLiteral("Anexo 06: não efetuada"))) << end.text.toStdString();
    EXPECT_FALSE(texts().join('|').contains(QStringLiteral("database"))) << texts().join('|').toStdString();
}

// A court database that is no database, is cut short or lies on a read-only
// disk: nothing is saved, and the end message says what is wrong with that
// file and what to do, in Portuguese; no box tells the driver's English.
TEST_F(ExportEnd, ACourtDatabaseThatIsNoneDamagedOrReadOnlyIsToldNamingTheFile)
{
    QFile source(pristine);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    test::SmallDisk disk(4096);
    const struct {
        const char* name;
        QByteArray bytes;
        bool readOnlyDisk;
        const char* failure;
    } cases[] = {
        {"noise in place of the database", test::noiseBytes(64 * 1024), false,
         "Anexo 05: O arquivo \"%1\", indicado como banco de dados do Karu, não é um banco de dados do Karu."},
        {"the database cut to its first pages", whole.left(3 * 4096), false,
         "Anexo 05: O banco de dados do Karu \"%1\" está danificado."},
        {"the database on a read-only disk", whole, true,
         "Anexo 05: O banco de dados do Karu \"%1\" está somente para leitura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString file = karu();
        if (c.readOnlyDisk) {
            if (!disk.mounted()) {
                std::cout << "[  SKIPPED ] " << c.name << ": cannot mount a tmpfs here (needs root)\n";
                continue;
            }
            file = disk.path(QStringLiteral("KARU2016.db"));
        }
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(c.bytes), c.bytes.size());
        }
        if (c.readOnlyDisk) {
            ASSERT_TRUE(disk.makeReadOnly());
        }
        courtdb::gravarCaminhoKaru(root, QStringLiteral("2016"), fixtures::DemoData::Cnpj, file);
        const QByteArray before = fileHash(file);
        run({QStringLiteral("Imp5"), QStringLiteral("Imp6")});
        EXPECT_EQ(fileHash(file), before);
        ASSERT_FALSE(shown.isEmpty());
        const ShownBox end = shown.last();
        EXPECT_EQ(end.caption, QStringLiteral("ERRO"));
        EXPECT_TRUE(end.text.contains(QString::fromUtf8(c.failure).arg(QFileInfo(file).absoluteFilePath())))
            << end.text.toStdString();
        EXPECT_TRUE(end.text.contains(QStringLiteral("Anexo 06: não efetuada"))) << end.text.toStdString();
        EXPECT_FALSE(texts().join('|').contains(QStringLiteral("database"))) << texts().join('|').toStdString();
    }
}

} // namespace

#include "RegistersTestBase.h"

#include "fixtures/DemoData.h"
#include "platform/ini/IniFile.h"
#include "court_db_export/KaruPath.h"
#include "registers/UImpKaru.h"
#include "support/WiredDemoProgram.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qolt;
using namespace qolt::registers;
using namespace qolt::courtdb;

class CourtPathRegisterTest : public RegistersDbTest {
protected:
    QString section() const { return QStringLiteral("KARU2016 ") + fixtures::DemoData::Cnpj; }
    static QString missingFileQuestion(const QString& path)
    {
        return QStringLiteral("O arquivo \"%1\" não existe. Deseja gravar este caminho assim mesmo?").arg(path);
    }
};

// "Confirmar" with a path to a file that is not there asks first: "Não"
// records nothing and says nothing more; "Sim" records it. A file that exists
// is recorded without a question; the success message follows only a save.
TEST_F(CourtPathRegisterTest, APathToAMissingFileIsRecordedOnlyWhenConfirmed)
{
    const QString config = folder.path() + QStringLiteral("/");
    // The file as it is on disk after each click.
    auto recorded = [&] { return lerCaminhoKaru(config, QStringLiteral("2016"), fixtures::DemoData::Cnpj); };
    auto anyRecorded = [&] {
        return IniFile(config + QStringLiteral("QOLT.INI")).valueExists(section(), QStringLiteral("Caminho"));
    };
    TFrmImpKaru form(conn(), config);
    form.show();
    QApplication::processEvents();
    auto* confirmar = form.findChild<QPushButton*>(QStringLiteral("BtnConfirmar"));
    ASSERT_NE(confirmar, nullptr);

    const QString missing = folder.path() + QStringLiteral("/nada/KARU2016.db");
    form.edtCaminho()->setText(missing);
    dialogs.answerNext(No);
    QTest::mouseClick(confirmar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{missingFileQuestion(missing)});
    EXPECT_EQ(dialogs.shown().value(0).request.defaultButton, No);
    EXPECT_FALSE(anyRecorded());

    dialogs.clear();
    dialogs.answerNext(Yes);
    QTest::mouseClick(confirmar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), (QStringList{missingFileQuestion(missing), "Caminho gravado com sucesso!!!"}));
    EXPECT_EQ(recorded(), missing);

    // A file that exists, under another case of its name too: no question.
    QFile existing(folder.path() + QStringLiteral("/KARU2016.db"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QString typed = folder.path() + QStringLiteral("/karu2016.DB");
    form.edtCaminho()->setText(typed);
    dialogs.clear();
    QTest::mouseClick(confirmar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{"Caminho gravado com sucesso!!!"});
    EXPECT_EQ(recorded(), typed);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(CourtPathRegisterTest, ShowsOnlyThisExerciseAndCnpjAndStoresTheBoxAsItIs)
{
    const QString config = folder.path() + QStringLiteral("/");
    IniFile ini(config + QStringLiteral("QOLT.INI"));
    ini.writeString(QStringLiteral("KARU2015 ") + fixtures::DemoData::Cnpj, QStringLiteral("Caminho"),
                    QStringLiteral("C:\\KARU 2015\\Karu.mdb"));

    std::unique_ptr<QDialog> dialog(TFrmImpKaru::create(nullptr));
    auto& form = static_cast<TFrmImpKaru&>(*dialog);
    form.formShow();
    EXPECT_EQ(form.cnpj(), fixtures::DemoData::Cnpj);
    EXPECT_EQ(form.exercicio(), "2016");
    EXPECT_EQ(form.edtCaminho()->text(), "");

    // A picked file replaces the box; "Cancelar" then stores nothing.
    dialogs.fileNext(QStringLiteral("C:\\KARU 2016\\Karu.mdb"));
    form.procurarClick();
    EXPECT_EQ(form.edtCaminho()->text(), "C:\\KARU 2016\\Karu.mdb");
    form.cancelarClick();
    EXPECT_FALSE(ini.valueExists(section(), QStringLiteral("Caminho")));

    // A cancelled dialog leaves the box alone.
    form.procurarClick();
    EXPECT_EQ(form.edtCaminho()->text(), "C:\\KARU 2016\\Karu.mdb");
    // The file is not there (a drive not mounted now): recorded once confirmed.
    dialogs.answerNext(Yes);
    form.confirmarClick();
    EXPECT_EQ(dialogs.texts(), (QStringList{missingFileQuestion("C:\\KARU 2016\\Karu.mdb"),
                                            "Caminho gravado com sucesso!!!"}));
    EXPECT_EQ(ini.readString(section(), QStringLiteral("Caminho")), "C:\\KARU 2016\\Karu.mdb");
    EXPECT_EQ(ini.readString(QStringLiteral("KARU2015 ") + fixtures::DemoData::Cnpj, QStringLiteral("Caminho")),
              "C:\\KARU 2015\\Karu.mdb");

    // Shown again, the stored path comes back; an empty box stores an empty value.
    TFrmImpKaru again(conn(), config);
    again.formShow();
    EXPECT_EQ(again.edtCaminho()->text(), "C:\\KARU 2016\\Karu.mdb");
    again.edtCaminho()->clear();
    again.confirmarClick();
    EXPECT_TRUE(ini.valueExists(section(), QStringLiteral("Caminho")));
    EXPECT_EQ(lerCaminhoKaru(config, QStringLiteral("2016"), fixtures::DemoData::Cnpj), "");
    EXPECT_TRUE(reported.isEmpty());
}

// The browse button lists the court database files this platform opens,
// whatever the case of their names; other files cannot be picked.
TEST_F(CourtPathRegisterTest, BrowseOffersTheCourtDatabaseFilesWithoutRegardToCase)
{
    std::unique_ptr<QDialog> dialog(TFrmImpKaru::create(nullptr));
    auto& form = static_cast<TFrmImpKaru&>(*dialog);
    form.formShow();
    const struct {
        const char* file;
        bool offered;
    } cases[] = {
        {"/dados/KARU/KARU2016.db", true},  {"/dados/KARU/karu2016.DB", true}, {"C:\\KARU 2016\\Karu.mdb", true},
        {"C:\\KARU 2016\\KARU.MDB", true}, {"/dados/karu.Sqlite", true},     {"/dados/Karu.ACCDB", true},
        {"/dados/karu.txt", false},         {"/dados/KARU2016.db.bak", false}, {"/dados/KARU2016", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        form.edtCaminho()->setText(QStringLiteral("antes"));
        dialogs.fileNext(QString::fromUtf8(c.file));
        form.procurarClick();
        EXPECT_EQ(form.edtCaminho()->text(), c.offered ? QString::fromUtf8(c.file) : QStringLiteral("antes"));
    }
    EXPECT_TRUE(dialogs.lastFileFilter().contains(QStringLiteral("*.db")));
}

// The program as it is wired, with the configuration kept per user
// (TERMINAL_SERVICES=S): the path the register records is the path the run of
// "Gerar Arquivos" then reads, and the program folder's file is left alone.
class CourtPathPerUserTest : public WiredDemoProgram {
protected:
    void prepareInstallation() override
    {
        IniFile(root + QStringLiteral("QOLT.INI"))
            .writeString(QStringLiteral("QOLT"), QStringLiteral("TERMINAL_SERVICES"), QStringLiteral("S"));
        m_hadAppData = qEnvironmentVariableIsSet("APPDATA");
        m_appData = qgetenv("APPDATA");
        qputenv("APPDATA", QFile::encodeName(tmp.path() + QStringLiteral("/usuario")));
    }
    void TearDown() override
    {
        WiredDemoProgram::TearDown();
        if (m_hadAppData)
            qputenv("APPDATA", m_appData);
        else
            qunsetenv("APPDATA");
    }

    ScriptedDialogService dialogs;

private:
    QByteArray m_appData;
    bool m_hadAppData = false;
};

TEST_F(CourtPathPerUserTest, TheRunReadsWhatTheRegisterRecorded)
{
    const QString exercise = QStringLiteral("2016");
    const QString before = lerCaminhoKaru(root, exercise, fixtures::DemoData::Cnpj);
    ASSERT_TRUE(QFile::exists(before));
    const QString moved = tmp.path() + QStringLiteral("/outro/KARU2016.DB");
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/outro")));
    ASSERT_TRUE(QFile::copy(before, moved));

    std::unique_ptr<QDialog> dialog(TFrmImpKaru::create(window.get()));
    auto& form = static_cast<TFrmImpKaru&>(*dialog);
    form.formShow();
    EXPECT_EQ(form.edtCaminho()->text(), before);
    form.edtCaminho()->setText(moved);
    form.confirmarClick();
    ASSERT_EQ(dialogs.texts(), QStringList{"Caminho gravado com sucesso!!!"});
    // The per-user copy took the change; the program folder's file did not.
    EXPECT_EQ(lerCaminhoKaru(root, exercise, fixtures::DemoData::Cnpj), before);

    // The run's own reading of the path, through the window's button.
    app::TFrmPrincipalvukqx& w = *window;
    w.cbent->clear();
    w.cbent->addItem(QStringLiteral("0001 - PREFEITURA"));
    w.bim_ref->setCurrentIndex(2);
    w.edtLocal->setText(tmp.path() + QStringLiteral("/saida/"));
    QDir().mkpath(tmp.path() + QStringLiteral("/saida"));
    w.annexBox("IMPFontes")->setChecked(true);
    // The old file gone: a run still reading the old path would call it invalid.
    ASSERT_TRUE(QFile::remove(before));
    dialogs.clear();
    w.gerar->click();
    for (const QString& text : dialogs.texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Caminho do banco do Karu"))) << text.toStdString();
    // The run passed its checks, exported the sources into the moved file and reached its end.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivos Gerados com Sucesso!")});
}

TEST(KaruPath, SectionNameHoldsTheExerciseABlankAndTheCnpjAsStored)
{
    EXPECT_EQ(karuSection(QStringLiteral("2016"), QStringLiteral("12.345.678/0001-95")),
              "KARU2016 12.345.678/0001-95");
}

#include "RegistersTestBase.h"

#include "fixtures/DemoData.h"
#include "platform/ini/IniFile.h"
#include "court_db_export/KaruPath.h"
#include "registers/UImpKaru.h"

#include <QDir>
#include <QLineEdit>

using namespace qolt;
using namespace qolt::registers;
using namespace qolt::courtdb;

class CourtPathRegisterTest : public RegistersDbTest {
protected:
    QString section() const { return QStringLiteral("KARU2016 ") + fixtures::DemoData::Cnpj; }
    QString programFolder() const { return folder.path() + QStringLiteral("/programa/"); }
    QString userFolder() const { return folder.path() + QStringLiteral("/usuario/"); }
};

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
    form.confirmarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Caminho gravado com sucesso!!!"});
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

TEST_F(CourtPathRegisterTest, TheRegisterAndTheRunSeeOneValueWithAndWithoutThePerUserCopy)
{
    // The configuration folder the run reads is either the program's folder or
    // the per-user copy; the register takes the same folder from the services.
    for (const QString& configFolder : {programFolder(), userFolder()}) {
        SCOPED_TRACE(configFolder.toStdString());
        QDir().mkpath(configFolder);
        RegisterServices::current().configFolder = [configFolder] { return configFolder; };
        const QString path = configFolder + QStringLiteral("Karu.mdb");

        std::unique_ptr<QDialog> dialog(TFrmImpKaru::create(nullptr));
        auto& form = static_cast<TFrmImpKaru&>(*dialog);
        form.formShow();
        form.edtCaminho()->setText(path);
        form.confirmarClick();
        // What the run reads right after "Caminho gravado com sucesso!!!".
        EXPECT_EQ(lerCaminhoKaru(RegisterServices::current().configFolderOrEmpty(), QStringLiteral("2016"),
                                 fixtures::DemoData::Cnpj),
                  path);
    }
    // Each configuration kept its own value: the per-user copy did not write into
    // the program folder's file.
    EXPECT_EQ(lerCaminhoKaru(programFolder(), QStringLiteral("2016"), fixtures::DemoData::Cnpj),
              programFolder() + QStringLiteral("Karu.mdb"));
}

TEST(KaruPath, SectionNameHoldsTheExerciseABlankAndTheCnpjAsStored)
{
    EXPECT_EQ(karuSection(QStringLiteral("2016"), QStringLiteral("12.345.678/0001-95")),
              "KARU2016 12.345.678/0001-95");
}

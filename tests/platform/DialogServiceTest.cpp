#include "platform/dialogs/DialogService.h"
#include "platform/dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace qolt;

TEST(ScriptedDialogService, DrivesAYesNoQuestion)
{
    ScriptedDialogService dialogs;
    dialogs.answerNext(No);
    EXPECT_FALSE(DialogService::instance().askYesNo("Atenção", "Deseja Finalizar o Módulo VUK/QX?",
                                                    DialogIcon::Question, No));
    // With no scripted answer, the default button answers.
    EXPECT_TRUE(DialogService::instance().askYesNo("Atenção", "Substituir?"));
    EXPECT_FALSE(DialogService::instance().askYesNo("Atenção", "Substituir?", DialogIcon::Question, No));

    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Atenção");
    EXPECT_EQ(dialogs.shown()[0].request.buttons, Yes | No);
    EXPECT_EQ(dialogs.shown()[0].request.defaultButton, No);
    EXPECT_EQ(dialogs.shown()[0].answer, No);
    EXPECT_EQ(dialogs.texts()[1], "Substituir?");
}

TEST(ScriptedDialogService, RestoresTheDefaultWhenGone)
{
    DialogService* before = &DialogService::instance();
    {
        ScriptedDialogService dialogs;
        EXPECT_EQ(&DialogService::instance(), &dialogs);
        dialogs.folderNext("/tmp/saida");
        EXPECT_EQ(DialogService::instance().chooseFolder("x", ""), "/tmp/saida");
        EXPECT_EQ(DialogService::instance().chooseFolder("x", ""), "");
    }
    EXPECT_EQ(&DialogService::instance(), before);
}

TEST(QtTranslations, QtsOwnDialogsSpeakPortuguese)
{
    QTranslator* translator = installQtTranslations();
    ASSERT_NE(translator, nullptr) << "qtbase_pt_BR.qm missing (package qt6-translations-l10n)";
    // The folder dialog's labels and the print preview's page setup.
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_NE(lookIn, "Look in:");
    EXPECT_NE(cancel, "Cancel");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST(QtTranslations, AMissingCatalogueLeavesQtInEnglish)
{
    QTemporaryDir empty;
    EXPECT_EQ(installQtTranslations(empty.path()), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST(FileDialogFilter, PatternsMatchFileNamesWithoutRegardToCase)
{
    const QString court = QStringLiteral("Banco de dados do Karu (*.db *.sqlite *.mdb *.accdb)");
    const struct {
        const char* path;
        const char* filter;
        bool matches;
    } cases[] = {
        {"/a/KARU2016.db", nullptr, true},
        {"/a/KARU2016.DB", nullptr, true},
        {"C:\\KARU 2016\\Karu.Mdb", nullptr, true},
        {"x.ACCDB", nullptr, true},
        {"x.sqlite", nullptr, true},
        {"/a.db/x.txt", nullptr, false},      // the folder's name is not the file's
        {"x.db.bak", nullptr, false},
        {"db", nullptr, false},
        {"Karu.mdb", "Arquivo Karu (Karu.mdb)", true},
        {"Outro.mdb", "Arquivo Karu (Karu.mdb)", false},
        {"a.xml", "Textos (*.txt);;XML (*.xml)", true},
        {"a.pdf", "Textos (*.txt);;XML (*.xml)", false},
        {"a.pdf", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileMatchesFilter(QString::fromUtf8(c.path), c.filter ? QString::fromUtf8(c.filter) : court),
                  c.matches)
            << c.path << " / " << (c.filter ? c.filter : "court");
}

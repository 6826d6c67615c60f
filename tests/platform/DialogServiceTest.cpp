#include "platform/dialogs/DialogService.h"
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

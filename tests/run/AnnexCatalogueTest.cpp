// The annex catalogue feeds the window, the progress, the lock list and the
// steps: a box named twice or two boxes on one place would show one box over
// another or run one annex twice.
#include "run/AnnexCatalogue.h"
#include "run/GenerationRun.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qolt;

TEST(AnnexCatalogue, EveryBoxOnceAndEveryTabFilledWithoutGaps)
{
    QSet<QString> boxes;
    for (const AnnexEntry& e : annexCatalogue()) {
        SCOPED_TRACE(e.box.toStdString());
        EXPECT_FALSE(boxes.contains(e.box.toLower()));
        boxes << e.box.toLower();
        EXPECT_EQ(annexEntry(e.box.toUpper()), &e);
    }
    for (AnnexTab tab : {AnnexTab::Bimonthly, AnnexTab::Annual, AnnexTab::Export}) {
        const QList<AnnexEntry> onTab = annexesOnTab(tab);
        ASSERT_FALSE(onTab.isEmpty());
        for (int i = 0; i < onTab.size(); ++i)
            EXPECT_EQ(onTab[i].place, i) << onTab[i].box.toStdString();
    }
    EXPECT_EQ(annexEntry(QStringLiteral("CkBimTodos")), nullptr);
}

// The run's steps follow the catalogue: text files first, then the exports,
// with the generators built so far plugged in.
TEST(AnnexCatalogue, StepsOfTheRun)
{
    QStringList text, exports;
    for (const RunStep& s : textFileSteps())
        text << s.box + (s.call ? QStringLiteral("*") : QString());
    for (const RunStep& s : exportSteps())
        exports << s.box + (s.call ? QStringLiteral("*") : QString());
    EXPECT_EQ(text, (QStringList{"RBDesfor*", "CkAnx37*", "CkAnx36*", "CkAnx35*", "CkAnx33*", "CkAnx32*",
                                 "CkAnx31*", "CkAnx30*", "CkAnx29*", "RBAnx42*", "RBAnx21*", "rbdesbbaas*",
                                 "rbrecbbaas*", "rbdpfbbaas*", "rblicbbaa*", "rbempbbaa*", "rbsupbbaa*", "RbObra*"}));
    EXPECT_EQ(exports, (QStringList{"Imp3*", "Imp5*", "Imp6*", "Imp7*", "Imp15*", "Imp12*", "Imp16*", "Imp11*",
                                    "IMPFontes*", "Imp26*"}));
}

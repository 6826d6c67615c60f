#include "platform/system/UpdatePacer.h"

#include <gtest/gtest.h>

namespace qolt {
namespace {

TEST(UpdatePacerTest, LetsOneUpdateThroughPerIntervalWhateverTheRecordRate)
{
    qint64 now = 1000;
    UpdatePacer pacer(50, [&now] { return now; });

    // 10,000 records in 1 ms steps (10 s): one update per 50 ms, the first at once.
    int updates = 0;
    for (int record = 0; record < 10000; ++record) {
        if (pacer.due())
            ++updates;
        now += 1;
    }
    EXPECT_EQ(updates, 200);

    // 50 ms after the last update the next one goes through, 49 ms after it not;
    // a slow record (longer than the interval) lets the next one through at once.
    EXPECT_TRUE(pacer.due());
    now += 49;
    EXPECT_FALSE(pacer.due());
    now += 500;
    EXPECT_TRUE(pacer.due());
    EXPECT_FALSE(pacer.due());

    // After a reset (a new file) the first record is shown again at once.
    pacer.reset();
    EXPECT_TRUE(pacer.due());
}

TEST(UpdatePacerTest, TheProcessClockPacesARealLoop)
{
    UpdatePacer pacer(50);
    int updates = 0;
    for (int record = 0; record < 1000000; ++record)
        if (pacer.due())
            ++updates;
    // However fast the loop, the first call is an update and there are no more than one per 50 ms.
    EXPECT_GE(updates, 1);
    EXPECT_LT(updates, 100);
}

} // namespace
} // namespace qolt

#include "platform/system/BuildInfo.h"
#include <QStringList>
#include <gtest/gtest.h>

TEST(BuildInfo, HasFourNumbers)
{
    EXPECT_EQ(qolt::buildVersion().split('.').size(), 4);
}

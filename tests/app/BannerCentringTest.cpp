/*
 * Checks that centreBanner halves each size before subtracting: for the top, 65/2 − 100/2 = 32 −
 * 50 = −18, where halving the difference would give −17.
 */
#include "app/BannerCentring.h"

#include <gtest/gtest.h>

using namespace lumivane;

TEST(BannerCentring, HalvesEachSizeWithTruncation)
{
    EXPECT_EQ(centreBanner(783, 65, 105, 40).left, 339);
    EXPECT_EQ(centreBanner(783, 65, 98, 40).left, 342);
    EXPECT_EQ(centreBanner(783, 65, 98, 40).top, 12);
    EXPECT_EQ(centreBanner(783, 65, 98, 100).top, -18);
}

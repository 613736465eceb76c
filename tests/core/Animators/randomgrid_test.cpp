/*
 * Checks a RandomGrid through its two child animators, reached by index: the seed at 0 and the
 * grid size at 1. The tests set or key those children, read values back through the grid for a
 * frame and a position, and compare them with the static functions, which take seed and size as
 * plain arguments.
 */
#include "Animators/qrealanimator.h"
#include "Animators/randomgrid.h"
#include "Segments/seededrandom.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RandomGrid, HoldsSeedAndGridSizeChildren)
{
    const auto grid = SelfRef::sCreate<RandomGrid>();
    EXPECT_EQ(grid->prp_getName(), QString("randomness grid"));
    ASSERT_EQ(grid->ca_getNumberOfChildren(), 2);
    const auto seed = grid->ca_getChildAt<QrealAnimator>(0);
    const auto size = grid->ca_getChildAt<QrealAnimator>(1);
    EXPECT_EQ(seed->prp_getName(), QString("smooth seed"));
    EXPECT_EQ(size->prp_getName(), QString("grid size"));
    const double s = seed->getCurrentBaseValue();
    // The starting seed is checked by range and wholeness, not by value; 9998 is one below the
    // maximum the animator accepts.
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 9998);
    EXPECT_EQ(s, std::floor(s));
    EXPECT_EQ(seed->getMinPossibleValue(), 0);
    EXPECT_EQ(seed->getMaxPossibleValue(), 9999);
    EXPECT_EQ(seed->getPrefferedValueStep(), 1);
    EXPECT_EQ(size->getCurrentBaseValue(), 100);
    EXPECT_EQ(size->getMinPossibleValue(), 1);
    EXPECT_EQ(size->getMaxPossibleValue(), 9999);
    EXPECT_EQ(size->getPrefferedValueStep(), 1);
}

TEST(RandomGrid, ValuesFollowTheAnimatedSeedAndSize)
{
    const auto grid = SelfRef::sCreate<RandomGrid>();
    const auto seed = grid->ca_getChildAt<QrealAnimator>(0);
    const auto size = grid->ca_getChildAt<QrealAnimator>(1);
    seed->setCurrentBaseValue(7);
    // The size is still its default 100, so (200, 300) lies on whole multiples of it, while (50,
    // 0) lies halfway between two.
    EXPECT_EQ(grid->getRandomValue(0, QPointF(200, 300)), 0.82467219778372347);
    EXPECT_DOUBLE_EQ(grid->getRandomValue(0, QPointF(50, 0)), 0.70229849358219842);

    seed->saveValueToKey(0, 7);
    seed->saveValueToKey(10, 8);
    size->setCurrentBaseValue(60);
    const QPointF pos(123.5, -47.25);
    // Frames 2.5 and 5 fall between the seed keys 7 and 8, so the expected seed is taken from the
    // animator's own interpolation.
    for (const double frame : {0., 2.5, 5., 10.}) {
        EXPECT_EQ(grid->getBaseSeed(frame), seed->getEffectiveValue(frame));
        EXPECT_EQ(grid->getGridSize(frame), 60);
        EXPECT_EQ(grid->getRandomValue(frame, pos),
                  RandomGrid::sGetRandomValue(grid->getBaseSeed(frame), 60, pos));
    }
    EXPECT_EQ(grid->getRandomValue(10, pos), RandomGrid::sGetRandomValue(8, 60, pos));
    EXPECT_NE(grid->getRandomValue(0, pos), grid->getRandomValue(10, pos));
}

TEST(RandomGrid, StaticValuesMatchTheGridFunctions)
{
    EXPECT_EQ(RandomGrid::sGetRandomValue(7, QPoint(2, 3)), gUnitRandom(3207));
    // The positions run from x = -150 to 113.9, so both signs are covered.
    for (double x = -150; x < 150; x += 37.7) {
        const QPointF pos(x, x * 0.6 + 11);
        const double v = RandomGrid::sGetRandomValue(10, 20, 3.4, 45, pos);
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 20);
        // The range overload scales the unit value: minimum 10 plus the width 20 - 10 times that
        // value.
        EXPECT_DOUBLE_EQ(v, 10 + 10 * RandomGrid::sGetRandomValue(3.4, 45, pos));
    }
}

/*
 * Checks font lookup, text measuring and glyph outlines through kFont. The numbers are compared
 * between sizes, weights or calls instead of with fixed metrics, but DejaVu Sans itself has to be
 * installed in regular and bold.
 */
#include "Graphics/kfont.h"

#include <gtest/gtest.h>

TEST(kFontTest, ResolvesFamilyAndStyleThroughFontconfig)
{
    const kFont regular("DejaVu Sans", 20);
    ASSERT_TRUE(regular.isValid());
    EXPECT_EQ(regular.resolvedFamily(), QString("DejaVu Sans"));
    EXPECT_EQ(regular.resolvedStyle().weight, 400);
    const kFont bold("DejaVu Sans", 20, kFontStyle::bold());
    EXPECT_EQ(bold.resolvedStyle().weight, 700);
    // Unknown families fall back to some installed font instead of failing.
    EXPECT_TRUE(kFont("No Such Family 1234", 12).isValid());
    EXPECT_GT(bold.measureText("Wide"), regular.measureText("Wide") * 0.99f);
}

TEST(kFontTest, AdvancesAndPathsScaleWithSize)
{
    const kFont small("DejaVu Sans", 10);
    const kFont big = small.makeWithSize(40);
    // The size grows from 10 to 40, so the width must grow four times. The half unit leaves room
    // for rounding.
    EXPECT_NEAR(big.measureText("Hello"), small.measureText("Hello") * 4, 0.5);
    const QVector<quint32> glyphs = small.glyphs("AV");
    ASSERT_EQ(glyphs.count(), 2);
    EXPECT_EQ(small.advances(glyphs).count(), 2);

    const kPath h = big.glyphPath(big.glyphs("H").first());
    const kRect r = h.computeTightBounds();
    // Glyphs stand on the baseline: y grows downwards, so the glyph lies above y = 0.
    EXPECT_LT(r.top, -20);
    EXPECT_NEAR(r.bottom, 0, 0.5);
    const kPath text = big.textToPath("HH", 100, 50);
    // The text starts at x = 100, but the ink starts further on by the left edge of the glyph's
    // own outline.
    EXPECT_NEAR(text.computeTightBounds().left, 100 + r.left, 0.5);
    // Passing the advance of a single H proves that the second glyph was placed after the first
    // and not on top of it.
    EXPECT_GT(text.computeTightBounds().right, 100 + big.measureText("H"));
    EXPECT_TRUE(kFont("DejaVu Sans", 12).textToPath("", 0, 0).isEmpty());
}

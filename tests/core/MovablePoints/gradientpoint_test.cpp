/*
 * Places a GradientPoint over an animated position inside a box and checks where it lies, in which
 * canvas mode it shows and what it paints. The fixture draws the point into a small white image,
 * and the tests read the pixel at its centre or compare whole images.
 */
#include "Animators/basictransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/gradientpoint.h"
#include "core/Boxes/testbox.h"

#include <gtest/gtest.h>

namespace {

struct GradientPointFixture : public ::testing::Test
{
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>();
    qsptr<QPointFAnimator> end = SelfRef::sCreate<QPointFAnimator>("end");
    // Declared after end and box because it is built from pointers to them. Members are destroyed
    // in reverse, so it also goes first.
    std::shared_ptr<GradientPoint> pt = StdSelfRef::sCreate<GradientPoint>(end.get(), box.get());

    QImage draw(const bool keyOnCurrentFrame) const
    {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        kCanvas canvas(&image);
        pt->drawSk(&canvas, CanvasMode::pointTransform, 2, keyOnCurrentFrame, false);
        return image;
    }
};

TEST_F(GradientPointFixture, MapsThroughTheBoxTransform)
{
    end->setBaseValue({5, 5});
    box->getTransformAnimator()->setPosition(10, 0);
    // The animator holds the position relative to the box, so the box's shift is added: 5 + 10 =
    // 15.
    const QPointF abs = pt->getAbsolutePos();
    EXPECT_NEAR(abs.x(), 15, 1e-9);
    EXPECT_NEAR(abs.y(), 5, 1e-9);
    EXPECT_TRUE(pt->isVisible(CanvasMode::pointTransform));
    EXPECT_FALSE(pt->isVisible(CanvasMode::boxTransform));
}

TEST_F(GradientPointFixture, DrawsItsStopColourAndADotOnlyForAKey)
{
    end->setBaseValue({20, 20});
    pt->setColor(Qt::blue);
    const QImage plain = draw(false);
    EXPECT_EQ(QColor(plain.pixel(20, 20)), QColor(Qt::blue));
    // selection does not change the glyph
    pt->setSelected(true, nullptr);
    EXPECT_EQ(draw(false), plain);
    // The key dot covers the centre, so the same pixel turns from the stop colour to red.
    EXPECT_EQ(QColor(draw(true).pixel(20, 20)), QColor(Qt::red));
}

} // namespace

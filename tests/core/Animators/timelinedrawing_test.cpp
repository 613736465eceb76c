#include "testanimators.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Keys of plain animators are squares, keys of groups circles, both centred in
// their frame cell; selected keys take the selection colour.
TEST(TimelineDrawing, KeyShapesAndColours)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    const auto anim = SelfRef::sCreate<ValAnimator>("value");
    group->ca_addChild(anim);
    const auto key = anim->addKey(1, 2);

    const auto draw = [](Property* prop) {
        QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        prop->prp_drawTimelineControls(&p, 10, {0, 9}, 40);
        p.end();
        return image;
    };
    // centre of frame 2: x = 25, y = 20; radius 0.21 * 40 = 8.4
    const QImage plain = draw(anim.get());
    EXPECT_EQ(plain.pixelColor(25, 20), QColor(255, 0, 0));
    EXPECT_EQ(plain.pixelColor(18, 13), QColor(255, 0, 0));
    EXPECT_EQ(plain.pixelColor(35, 20), QColor(Qt::white));

    const QImage complex = draw(group.get());
    EXPECT_EQ(complex.pixelColor(25, 20), QColor(0, 255, 0));
    EXPECT_EQ(complex.pixelColor(18, 13), QColor(Qt::white));

    anim->anim_addKeyToSelected(key.get());
    const QImage selected = draw(anim.get());
    EXPECT_EQ(selected.pixelColor(25, 20), QColor(255, 255, 0));
}

} // namespace

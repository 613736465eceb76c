#include "core/Boxes/testbox.h"
#include "core/scenefixture.h"

#include "Timeline/durationrectangle.h"

#include <QImage>
#include <QPainter>

namespace {

using SceneFrameStrip = SceneFixture;

// The cache strip along a scene's row: each rendered frame range shows where
// it lies, red while shown, green while only cached, nothing where no render is.
TEST_F(SceneFrameStrip, SplitsAtTheRangesRendered)
{
    showFrame(3);
    showFrame(25);
    showFrame(4);
    const auto box = SelfRef::sCreate<TestBox>();
    const auto rect = SelfRef::sCreate<DurationRectangle>(*box);
    rect->setValues({0, 0, 29});
    rect->setFramesCacheHandler(&scene->getSceneFramesHandler());

    QImage image(300, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    rect->draw(&p, QRect(0, 0, 300, 20), scene->getFps(), 10, {0, 29});
    p.end();
    // the top line carries the strip alone
    const auto kind = [&](int frame) {
        const QColor c = image.pixelColor(frame * 10 + 5, 0);
        if (c.alpha() == 0)
            return '-';
        if (c.red() > c.green() && c.red() > c.blue())
            return 'r';
        return c.green() > c.blue() ? 'g' : 'b';
    };
    std::string strip;
    for (int frame = 0; frame < 30; frame++)
        strip += kind(frame);
    EXPECT_EQ(strip, "g--gr---------------gggggggggg");
    // the shown frame starts exactly where its neighbour ends
    EXPECT_GT(image.pixelColor(39, 0).green(), image.pixelColor(39, 0).red());
    EXPECT_GT(image.pixelColor(40, 0).red(), image.pixelColor(40, 0).green());
}

} // namespace

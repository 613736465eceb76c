/*
 * Checks two choices the canvas makes from the view's scale: which filter draws a frame, and how
 * large the checkerboard cells are. The first is asked for directly, the second is read back from
 * pixels of a drawn image.
 */
#include "Graphics/kcanvas.h"
#include "Private/kfiltersettings.h"
#include "canvas.h"
#include "sizesetter.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

TEST(CanvasDisplay, SmartFilteringFollowsHowLargeAFramePixelIsShown)
{
    kFilterSettings settings;
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setResolution(0.5);
    struct Case
    {
        qreal frameToView; // m11 / resolution
        kFilterQuality quality;
    };
    // Near 1 and at 3 frame pixels stay unfiltered; 0.5 to 2.5 otherwise gives low, and 0.4
    // medium. The 1.00005 row allows for rounding.
    const Case cases[] = {{1, kFilterQuality::none},     {1.00005, kFilterQuality::none},
                          {0.4, kFilterQuality::medium}, {0.5, kFilterQuality::low},
                          {1.5, kFilterQuality::low},    {2.5, kFilterQuality::low},
                          {3, kFilterQuality::none}};
    for (const auto& c : cases)
        EXPECT_EQ(scene->displayFilterQuality(c.frameToView * 0.5), c.quality) << c.frameToView;

    settings.smartDisplay = false;
    settings.displayFilter = kFilterQuality::high;
    EXPECT_EQ(scene->displayFilterQuality(0.5), kFilterQuality::high);
}

TEST(CanvasDisplay, CheckerboardKeepsItsCellsOnScreenWhenZoomedOut)
{
    const int widget = kSizesUI::widget.get();
    // The widget size is shared by the whole process, so it is put back on every way out.
    const auto restore = qScopeGuard([widget]() { kSizesUI::widget.set(widget); });
    // cells of half the widget size: 10 view pixels at scale 1
    kSizesUI::widget.set(20);
    const QColor light(200, 200, 200);
    struct Case
    {
        float scale;
        int cell; // in view pixels
    };
    // At 0.5 a cell covers 20 scene units to stay 10 pixels wide; at 2 it grows to 20 pixels.
    for (const Case c : {Case{1, 10}, Case{0.5f, 10}, Case{0.25f, 10}, Case{2, 20}}) {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            kCanvas canvas(&image);
            canvas.scale(c.scale, c.scale);
            drawTransparencyMesh(&canvas, kRect::fromXYWH(0, 0, 80 / c.scale, 80 / c.scale));
        }
        // Sampling cell centres avoids the edges: for 10-pixel cells, x is 5, 15 and 25.
        const int mid = c.cell / 2;
        EXPECT_EQ(image.pixelColor(mid, mid).alpha(), 0) << c.scale;
        EXPECT_EQ(image.pixelColor(c.cell + mid, mid), light) << c.scale;
        EXPECT_EQ(image.pixelColor(mid, c.cell + mid), light) << c.scale;
        EXPECT_EQ(image.pixelColor(c.cell + mid, c.cell + mid).alpha(), 0) << c.scale;
        EXPECT_EQ(image.pixelColor(2 * c.cell + mid, mid).alpha(), 0) << c.scale;
    }
}

} // namespace

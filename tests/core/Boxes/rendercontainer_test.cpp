/*
 * Checks that a finished render is drawn at the right place and size after its box has moved, and
 * that renders are stored and found again by frame. The drawing tests make a small green square,
 * hand it to a container, draw that on a blank image and compare the bounds of the pixels it
 * marked. The storage tests use renders mostly without a picture, since just their frame and
 * ownership matter there. Shared pointers held by the tests let them see which render the handler
 * returns and when it lets one go.
 */
#include "Boxes/rendercontainer.h"
#include "Boxes/renderdatahandler.h"
#include "Graphics/kcanvas.h"
#include "filltestrenderdata.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A finished green render of the 10 x 10 scene square at the origin.
std::shared_ptr<FillTestRenderData> renderedSquare(qreal resolution)
{
    const auto data =
        StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), QColor(0, 255, 0));
    // The resolution and its matrix must agree and be in place before the render is processed: at
    // 0.5 the 10 x 10 square becomes a 5 x 5 image.
    data->fResolution = resolution;
    data->fResolutionScale = QMatrix().scale(resolution, resolution);
    data->dataSet();
    data->process();
    return data;
}

// The scene area the container covers when drawn on a 30 x 30 canvas.
QRect drawnArea(const RenderContainer& container)
{
    QImage target(30, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    {
        kCanvas canvas(&target);
        container.drawSk(&canvas, kFilterQuality::none);
    }
    // The result is the bounding rectangle of the pixels more than about half opaque, so a gap
    // inside it goes unnoticed. It stays null when no pixel passes.
    QRect area;
    for (int y = 0; y < target.height(); y++) {
        for (int x = 0; x < target.width(); x++) {
            if (qAlpha(target.pixel(x, y)) > 128)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

TEST(RenderContainer, HalfResolutionRenderCoversTheSameSceneArea)
{
    const auto data = renderedSquare(0.5);
    ASSERT_EQ(data->fRenderedImage.size(), QSize(5, 5));
    RenderContainer container;
    container.setSrcRenderData(data.get());
    EXPECT_EQ(drawnArea(container), QRect(0, 0, 10, 10));
    // An unchanged transform must keep the enlargement that makes up for the resolution: 5 pixels
    // at 0.5 still cover 10 scene units.
    container.updatePaintTransformGivenNewTotalTransform(QMatrix());
    EXPECT_EQ(drawnArea(container), QRect(0, 0, 10, 10));
}

TEST(RenderContainer, MovedBoxShowsTheOldRenderAtItsNewPlace)
{
    const auto data = renderedSquare(1);
    RenderContainer container;
    container.setSrcRenderData(data.get());
    container.updatePaintTransformGivenNewTotalTransform(QMatrix().translate(10, 0));
    EXPECT_EQ(drawnArea(container), QRect(10, 0, 10, 10));
    // Each new transform is taken relative to the one the render was made with, not to the
    // previous call. Were they to add up, the earlier shift by 10 would still move the doubled
    // square.
    container.updatePaintTransformGivenNewTotalTransform(QMatrix().scale(2, 2));
    EXPECT_EQ(drawnArea(container), QRect(0, 0, 20, 20));
}

TEST(RenderContainer, ClearedContainerDrawsNothing)
{
    const auto data = renderedSquare(1);
    RenderContainer container;
    container.setSrcRenderData(data.get());
    container.clear();
    EXPECT_EQ(container.getSrcRenderData(), nullptr);
    EXPECT_TRUE(drawnArea(container).isNull());
}

TEST(RenderContainer, UnownedRenderKeepsTheEarlierSource)
{
    const auto data = renderedSquare(1);
    RenderContainer container;
    container.setSrcRenderData(data.get());
    FillTestRenderData unowned(QRectF(0, 0, 4, 4), Qt::red);
    unowned.fResolution = 0.25;
    // No shared pointer owns a render on the stack, so the container cannot take a share in it and
    // throws. The source stays the earlier one, while the resolution has already changed to 0.25.
    EXPECT_THROW(container.setSrcRenderData(&unowned), std::exception);
    EXPECT_EQ(container.getSrcRenderData(), data.get());
    EXPECT_EQ(container.resolution(), 0.25);
}

namespace {

struct KeyCase
{
    double relFrame;
    int key;
};

class RenderDataKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST_P(RenderDataKeyTest, FramesAreToldApartToAThousandth)
{
    EXPECT_EQ(RenderDataHandler::sKey(GetParam().relFrame), GetParam().key);
}

// The key is the frame times 1000, rounded with halves going up: 2.5 gives 3, but -2.5 gives -2
// and -0.5 gives 0. Both 1999.6 and 2000.4 give 2000, so those frames share a render.
INSTANTIATE_TEST_SUITE_P(RenderDataHandler, RenderDataKeyTest,
                         ::testing::Values(KeyCase{1.9996, 2000}, KeyCase{2.0004, 2000},
                                           KeyCase{0.0025, 3}, KeyCase{-0.0025, -2},
                                           KeyCase{-0.0005, 0}, KeyCase{5.2, 5200}));

TEST(RenderDataHandler, HoldsOneRenderPerFrameFoundByExactFrameOnly)
{
    RenderDataHandler handler;
    const auto first = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    const auto second = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    const auto other = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    first->fRelFrame = second->fRelFrame = 3;
    other->fRelFrame = 5.2;
    handler.addItemAtRelFrame(first);
    handler.addItemAtRelFrame(second);
    handler.addItemAtRelFrame(other);
    EXPECT_EQ(handler.count(), 2);
    // The second render of frame 3 took the place of the first, and the handler kept no share in
    // the one it replaced.
    EXPECT_EQ(first.use_count(), 1);
    // 3.0002 rounds to the same key as 3, whereas 5.0 does not fall back to the render at 5.2.
    EXPECT_EQ(handler.getItemAtRelFrame(3.0002), second.get());
    EXPECT_EQ(handler.getItemAtRelFrame(5.0), nullptr);
    // This removal compares the render itself, so the replaced one leaves its successor in place.
    EXPECT_FALSE(handler.removeItemIfStored(first.get()));
    EXPECT_FALSE(handler.removeItemAtRelFrame(4));
    // Here just the frame of the given render counts: the first is no longer stored, yet passing
    // it removes the second.
    EXPECT_TRUE(handler.removeItem(first));
    EXPECT_EQ(handler.getItemAtRelFrame(3), nullptr);
    EXPECT_TRUE(handler.removeItemIfStored(other.get()));
    EXPECT_TRUE(handler.isEmpty());
}

TEST(RenderDataHandler, FramesAddedInAnyOrderAreEachFound)
{
    RenderDataHandler handler;
    std::vector<std::shared_ptr<FillTestRenderData>> held;
    // The frames are out of order, include a negative one and put 3 next to 3.5, so a lookup that
    // relied on the order of adding would miss some.
    for (const qreal frame : {7., -2., 3.5, 0., 12., 3.}) {
        held.push_back(StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red));
        held.back()->fRelFrame = frame;
        handler.addItemAtRelFrame(held.back());
    }
    EXPECT_TRUE(handler.removeItemAtRelFrame(3.5));
    EXPECT_TRUE(handler.removeItemIfStored(held.back().get()));
    for (const auto& data : held) {
        const bool removed = data->fRelFrame == 3.5 || data->fRelFrame == 3;
        EXPECT_EQ(handler.getItemAtRelFrame(data->fRelFrame), removed ? nullptr : data.get())
            << data->fRelFrame;
    }
    EXPECT_EQ(handler.count(), 4);
}

namespace {
// Runs its function when destroyed, as the last release of a render can reach
// back to its box's handler through canceled dependents.
class ReleaseHookRenderData : public FillTestRenderData
{
public:
    ReleaseHookRenderData() : FillTestRenderData(QRectF(), Qt::red) {}
    ~ReleaseHookRenderData() override
    {
        // Calling an empty function would throw, and from a destructor that ends the program.
        if (onRelease)
            onRelease();
    }
    std::function<void()> onRelease;
};
} // namespace

// A handler's own release of a render may change the handler again.
TEST(RenderDataHandler, AReleaseMayReachBackIntoTheHandler)
{
    for (const bool clearAll : {false, true}) {
        RenderDataHandler handler;
        std::vector<std::shared_ptr<FillTestRenderData>> others;
        for (const qreal frame : {1., 4., 6.}) {
            others.push_back(StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red));
            others.back()->fRelFrame = frame;
            handler.addItemAtRelFrame(others.back());
        }
        auto hooked = StdSelfRef::sCreate<ReleaseHookRenderData>();
        hooked->fRelFrame = 2;
        // The hook both removes and adds an entry, so the handler's storage changes while its own
        // removal or clearing is still under way.
        hooked->onRelease = [&handler, &others]() {
            handler.removeItemAtRelFrame(4);
            others.push_back(StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red));
            others.back()->fRelFrame = 9;
            handler.addItemAtRelFrame(others.back());
        };
        handler.addItemAtRelFrame(hooked);
        // This leaves the handler as the sole owner, so the hook runs inside the call below and
        // not at the end of the loop body.
        hooked.reset();
        if (clearAll)
            handler.clear();
        else
            EXPECT_TRUE(handler.removeItemAtRelFrame(2));
        EXPECT_EQ(handler.getItemAtRelFrame(4), nullptr) << clearAll;
        EXPECT_EQ(handler.getItemAtRelFrame(9), others.back().get()) << clearAll;
        EXPECT_EQ(handler.getItemAtRelFrame(1), clearAll ? nullptr : others.front().get());
        // Removing frame 2 also drops 4 and adds 9, which leaves 1, 6 and 9. After a clear just 9
        // remains, as a render added during the clearing is kept.
        EXPECT_EQ(handler.count(), clearAll ? 1 : 3);
    }
}

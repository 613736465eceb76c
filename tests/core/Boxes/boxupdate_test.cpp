#include "filltestrenderdata.h"
#include "testbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// A box whose renders fill its 10 x 10 rectangle.
class RenderTestBox : public TestBox
{
public:
    using BoundingBox::createRenderData;
    using TestBox::TestBox;
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), Qt::red, this);
    }
};

// a newer state always wins; an older one only from a strictly nearer frame
TEST(BoxUpdate, HandOverByStateAndDistance)
{
    struct Case
    {
        qreal shownFrame;
        uint shownState;
        qreal newFrame;
        uint newState;
        bool replaces;
    };
    const Case cases[] = {
        {10, 1, 10, 2, true}, {10, 1, 14, 2, true},  {12, 2, 11, 1, true}, {11, 2, 12, 1, false},
        {12, 2, 8, 1, false}, {10, 1, 10, 1, false}, {9, 1, 11, 1, false}, {14, 1, 11, 1, true},
    };
    for (const auto& c : cases) {
        RenderTestBox box;
        box.anim_setAbsFrame(10);
        const auto shown = box.createRenderData(c.shownFrame);
        shown->fBoxStateId = c.shownState;
        box.renderDataFinished(shown.get());
        const auto arriving = box.createRenderData(c.newFrame);
        arriving->fBoxStateId = c.newState;
        box.renderDataFinished(arriving.get());
        const auto expected = c.replaces ? arriving.get() : shown.get();
        EXPECT_EQ(box.getRenderContainer().getSrcRenderData(), expected)
            << c.shownFrame << " " << c.shownState << " " << c.newFrame << " " << c.newState;
    }
}

// a render of the current frame and state is shown as rendered; any other is
// carried along with the box until a newer one arrives
TEST(BoxUpdate, HandedOverRenderExpiresUnlessCurrent)
{
    struct Case
    {
        qreal frame;
        uint state;
        bool expired;
    };
    const Case cases[] = {{4, 0, false}, {4.5, 0, true}, {4, 7, true}};
    for (const auto& c : cases) {
        RenderTestBox fresh;
        fresh.anim_setAbsFrame(4);
        const auto data = fresh.createRenderData(c.frame);
        data->fBoxStateId = c.state;
        fresh.renderDataFinished(data.get());
        EXPECT_EQ(fresh.getRenderContainer().isExpired(), c.expired) << c.frame << " " << c.state;
    }
}

TEST(BoxUpdate, OnlyARenderStillInTheMapIsTakenOutByACancel)
{
    RenderTestBox box;
    const auto queued = box.updateCurrentRenderData(0)->ref<BoxRenderData>();
    const auto other = box.createRenderData(0);
    box.renderDataCanceled(other.get());
    EXPECT_EQ(box.getRenderDataHandler().getItemAtRelFrame(0), queued.get());
    box.renderDataCanceled(queued.get());
    EXPECT_EQ(box.getRenderDataHandler().getItemAtRelFrame(0), nullptr);
}

} // namespace

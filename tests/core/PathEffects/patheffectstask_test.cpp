#include "PathEffects/patheffectstask.h"

#include "Boxes/boxrenderdata.h"
#include "recordingpatheffect.h"

#include <gtest/gtest.h>

namespace {

class ShapeRenderData : public BoxRenderData, public ShapePaths
{
public:
    ShapeRenderData() : BoxRenderData(nullptr) {}
    void drawSk(kCanvas*) override {}
    void updateRelBoundingRect() override {}
};

// a caller that moves a path right by dx
PathEffectCallerList moving(float dx)
{
    return {std::make_shared<RecordingCaller>("move", 0, 1, dx)};
}

struct Lefts
{
    float path;
    float fill;
    float outlineBase;
    float outline;
};

bool operator==(const Lefts& a, const Lefts& b)
{
    return a.path == b.path && a.fill == b.fill && a.outlineBase == b.outlineBase &&
           a.outline == b.outline;
}

std::ostream& operator<<(std::ostream& os, const Lefts& l)
{
    return os << l.path << ", " << l.fill << ", " << l.outlineBase << ", " << l.outline;
}

Lefts leftsOf(const ShapePaths& paths)
{
    return {paths.fPath.bounds().left, paths.fFillPath.bounds().left,
            paths.fOutlineBasePath.bounds().left, paths.fOutlinePath.bounds().left};
}

// A 10-unit square with the paths a shape's set-up gives it: fill and outline base
// equal to the path, the outline its 2-unit stroke (left edge at -1).
stdsptr<ShapeRenderData> squareData()
{
    const auto data = StdSelfRef::sCreate<ShapeRenderData>();
    data->fPath.addRect(kRect(0, 0, 10, 10));
    data->fFillPath = data->fPath;
    data->fOutlineBasePath = data->fPath;
    data->fStroker.width = 2;
    data->fOutlinePath = gStrokePath(data->fPath, data->fStroker);
    return data;
}

TEST(PathEffectsTask, RemakesOnlyThePathsItsChainsReach)
{
    struct Case
    {
        const char* name;
        bool base, fill, outlineBase, outline;
        Lefts expected;
    };
    // moves: base 1, fill 10, outline base 100, outline 1000
    const Case cases[] = {
        {"outline only", false, false, false, true, {0, 0, 0, 999}},
        {"fill only", false, true, false, false, {0, 10, 0, -1}},
        {"base only", true, false, false, false, {1, 1, 1, 0}},
        {"base and outline base", true, false, true, false, {1, 1, 101, 100}},
        {"all four", true, true, true, true, {1, 11, 101, 1100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = squareData();
        const auto task = StdSelfRef::sCreate<PathEffectsTask>(
            data.get(), *data, c.base ? moving(1) : PathEffectCallerList(),
            c.fill ? moving(10) : PathEffectCallerList(),
            c.outlineBase ? moving(100) : PathEffectCallerList(),
            c.outline ? moving(1000) : PathEffectCallerList());
        task->process();
        // nothing reaches the render data before the task is finished on the GUI thread
        EXPECT_EQ(leftsOf(*data), (Lefts{0, 0, 0, -1}));
        task->finishedProcessing();
        EXPECT_EQ(leftsOf(*data), c.expected);
    }
}

TEST(PathEffectsTask, TakesTheListsAndLeavesAReleasedRenderDataAlone)
{
    auto data = squareData();
    PathEffectCallerList base = moving(1);
    const auto task = StdSelfRef::sCreate<PathEffectsTask>(
        data.get(), *data, std::move(base), PathEffectCallerList(), PathEffectCallerList(),
        PathEffectCallerList());
    EXPECT_TRUE(base.isEmpty());
    data.reset();
    task->process();
    task->finishedProcessing();
    EXPECT_EQ(task->paths().fPath.bounds().left, 1);
}

// Storage kept from a released frame takes the next remade outline; storage that
// another path still holds is never kept, so that path is never written over.
TEST(PathEffectsTask, RemakesTheOutlineInSpareStorageHeldByNothingElse)
{
    kStrokeStyle wide;
    wide.width = 6;
    kPath big;
    big.addCircle(0, 0, 100);
    SparePaths spares;

    kPath released = gStrokePath(big, wide);
    const kPoint* const storage = released.points().constData();
    kPath noPath;
    spares.keep(noPath, released);
    const auto data = squareData();
    const auto task = StdSelfRef::sCreate<PathEffectsTask>(
        data.get(), *data, moving(1), PathEffectCallerList(), PathEffectCallerList(),
        PathEffectCallerList(), spares.take());
    task->process();
    task->finishedProcessing();
    EXPECT_EQ(data->fOutlinePath.points().constData(), storage);
    EXPECT_EQ(data->fOutlinePath, gStrokePath(data->fOutlineBasePath, data->fStroker));

    kPath held = gStrokePath(big, wide);
    const kPath holder = held;
    kPath heldPath = big;
    spares.keep(heldPath, held);
    EXPECT_EQ(held, holder);
    EXPECT_EQ(heldPath, big);
    SparePaths::Storage none = spares.take();
    EXPECT_TRUE(none.fPath.isEmpty());
    EXPECT_TRUE(none.fOutline.isEmpty());
    // nor is an empty path's shared null storage
    kPath empty;
    spares.keep(empty, empty);
    EXPECT_TRUE(spares.take().fOutline.isEmpty());
}

} // namespace

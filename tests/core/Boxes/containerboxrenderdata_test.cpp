#include "Boxes/containerboxrenderdata.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/intanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "BlendEffects/moveblendeffect.h"
#include "Boxes/circle.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kSceneWidth = 480;
constexpr int kSceneHeight = 640;

// Sets the band plan's limits while it lives.
class BandLimitsScope
{
public:
    explicit BandLimitsScope(const ContainerBoxRenderData::BandLimits& limits)
        : mSaved(ContainerBoxRenderData::sBandLimits)
    {
        ContainerBoxRenderData::sBandLimits = limits;
    }
    ~BandLimitsScope() { ContainerBoxRenderData::sBandLimits = mSaved; }

private:
    const ContainerBoxRenderData::BandLimits mSaved;
};

struct Disc
{
    QPointF center;
    qreal radius;
    QColor fill;
    kBlendMode mode = kBlendMode::kSrcOver;
    qreal opacity = 100;
    bool outline = false;
};

qsptr<Circle> makeDisc(const Disc& d)
{
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setCenter(d.center);
    circle->setRadius(d.radius);
    circle->getFillSettings()->setPaintType(PaintType::flat);
    circle->getFillSettings()->setCurrentColor(d.fill);
    const auto stroke = circle->getStrokeSettings();
    stroke->setPaintType(d.outline ? PaintType::flat : PaintType::none);
    if (d.outline) {
        stroke->setCurrentColor(QColor(250, 240, 20, 200));
        stroke->setCurrentStrokeWidth(7);
    }
    circle->setBlendModeSk(d.mode);
    circle->setOpacity(d.opacity);
    return circle;
}

// Every kind of entry a layer composites, most of them across the rows where bands
// meet (multiples of 80): shapes drawn straight onto the layer, images placed with
// blend modes (Qt's own, our own, and those that clear what lies outside the image),
// partial opacity, a moved copy clipped by a path, a group and a nested layer.
void buildScene(Canvas& scene)
{
    scene.setCanvasSize(kSceneWidth, kSceneHeight);
    scene.setResolution(1);
    const QList<Disc> discs{
        {{100, 80}, 60, QColor(200, 30, 30)},
        {{300, 163}, 75, QColor(30, 200, 60, 128), kBlendMode::kSrcOver, 100, true},
        {{240, 240}, 50, QColor(40, 40, 220), kBlendMode::kMultiply},
        {{200, 318}, 90, QColor(220, 120, 20), kBlendMode::kScreen, 60},
        {{350, 400}, 45, QColor(10, 200, 200, 190), kBlendMode::kHue},
        {{120, 481}, 70, QColor(90, 20, 120), kBlendMode::kDifference, 40, true},
        {{400, 560}, 55, QColor(250, 250, 250), kBlendMode::kXor},
        {{90, 600}, 33.3, QColor(0, 0, 0, 100), kBlendMode::kSrcOver, 75},
        // reaching into the next band by a fraction of a row, down and up
        {{420, 40.5}, 40, QColor(255, 255, 255)},
        {{420, 199.6}, 40, QColor(255, 255, 255)},
    };
    for (const auto& d : discs)
        scene.addContained(makeDisc(d));

    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene.addContained(group);
    group->addContained(makeDisc({{20, 20}, 40, QColor(255, 0, 128)}));
    group->moveByRel(QPointF(210, 140));

    // large enough to be drawn in bands of its own; its top disc keeps only what
    // lies under its image
    const auto layer = SelfRef::sCreate<ContainerBox>("layer", kBoxType::layer);
    scene.addContained(layer);
    layer->addContained(makeDisc({{100, 300}, 80, QColor(0, 128, 255)}));
    layer->addContained(makeDisc({{380, 600}, 60, QColor(255, 255, 0), kBlendMode::kOverlay}));
    layer->addContained(makeDisc({{250, 430}, 95, QColor(0, 255, 0, 200), kBlendMode::kSrcIn}));
    layer->setOpacity(60);
    layer->setBlendModeSk(kBlendMode::kColorBurn);

    // drawn on top of everything inside the clip disc, hidden there at its own place
    const auto moved = makeDisc({{150, 390}, 85, QColor(255, 90, 0, 220)});
    const auto clip = makeDisc({{170, 400}, 50, Qt::black});
    clip->setVisible(false);
    scene.addContained(clip);
    scene.insertContained(scene.getContained().count(), moved);
    const auto effect = SelfRef::sCreate<MoveBlendEffect>();
    moved->getBlendEffectCollection()->addChild(effect);
    moved->setBlendEffectsVisible(true);
    effect->getZIndexAnimator()->setCurrentBaseValue(20);
    effect->getClipPathProperty()->setTarget(clip.get());
}

QImage renderScene(int threads, const std::function<void(Canvas&)>& build)
{
    TaskScheduler scheduler(threads);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    build(*scene);
    document.addVisibleScene(scene);
    scheduler.waitTillFinished();
    const auto frame = scene->getSceneFrame();
    return frame ? frame->getImage().copy() : QImage();
}

} // namespace

// Bands cut wherever the work splits: any cut, through any kind of entry, must
// give the pixels of the image drawn whole.
class BandedCompositeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(BandedCompositeTest, MatchesTheSinglePieceOneExactly)
{
    const QImage whole = renderScene(1, buildScene);
    ASSERT_EQ(whole.size(), QSize(kSceneWidth, kSceneHeight));
    // bands of any work and as thin as a row, so the small scene is cut a lot
    ContainerBoxRenderData::BandLimits limits;
    limits.fMinWork = 0;
    limits.fMinRows = 1;
    const BandLimitsScope scope(limits);
    const QImage banded = renderScene(GetParam(), buildScene);
    ASSERT_EQ(banded.size(), whole.size());
    ASSERT_EQ(banded.format(), whole.format());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < whole.height(); y++) {
        for (int x = 0; x < whole.width(); x++) {
            if (whole.pixel(x, y) == banded.pixel(x, y))
                continue;
            if (differing++ == 0)
                first = QPoint(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.x() << ", " << first.y();
    // drawn at all: background in a corner, a disc at its centre
    EXPECT_EQ(whole.pixel(5, 5), qRgb(75, 75, 75));
    EXPECT_NE(whole.pixel(100, 80), whole.pixel(5, 5));
}

INSTANTIATE_TEST_SUITE_P(ContainerBoxRenderData, BandedCompositeTest,
                         ::testing::Values(2, 3, 4, 8));

struct BandPlanCase
{
    const char* name;
    QSize size;
    int threads;
    QVector<QRect> reaches;
    QVector<int> tops;
};

// An image's rows, each reached by `count` entries as wide as the image.
QVector<QRect> fullWidth(const int count, const int width, const int top, const int rows)
{
    return QVector<QRect>(count, QRect(0, top, width, rows));
}

class BandPlanTest : public ::testing::TestWithParam<BandPlanCase>
{
};

TEST_P(BandPlanTest, CutsWhereTheWorkSplitsEvenly)
{
    const auto& c = GetParam();
    const QVector<int> tops = ContainerBoxRenderData::sBandTops(c.size, c.threads, c.reaches);
    EXPECT_EQ(tops, c.tops);
    const int minRows = ContainerBoxRenderData::sBandLimits.fMinRows;
    for (int i = 0; i < tops.count(); i++) {
        const int bottom = i + 1 < tops.count() ? tops.at(i + 1) : c.size.height();
        EXPECT_GE(bottom - tops.at(i), tops.count() > 1 ? minRows : 0) << "band " << i;
    }
}

// With the default limits: clearing a pixel is worth 1, an entry adds 4 for
// each pixel it reaches and 24000 once, on its first row; a band wants 1000000.
INSTANTIATE_TEST_SUITE_P(
    ContainerBoxRenderData, BandPlanTest,
    ::testing::Values(
        BandPlanCase{"oneThread", QSize(1920, 1080), 1, fullWidth(40, 1920, 0, 1080), {0}},
        BandPlanCase{"emptyImage", QSize(0, 1080), 8, {}, {0}},
        // too little work to hand to another thread
        BandPlanCase{"small", QSize(100, 100), 8, fullWidth(3, 100, 0, 100), {0}},
        // clearing alone is worth two bands, split evenly
        BandPlanCase{"clearOnly", QSize(1920, 1080), 8, {}, {0, 540}},
        // entries outside the image cost nothing
        BandPlanCase{
            "entriesOutside", QSize(1920, 1080), 8, fullWidth(50, 1920, 2000, 10), {0, 540}},
        // much work: two bands a thread, about equal where the work is even
        BandPlanCase{
            "evenWork", QSize(1920, 1080), 2, fullWidth(10, 1920, 0, 1080), {0, 268, 539, 810}},
        // the work in the top hundred rows: the cuts follow it there
        BandPlanCase{
            "workOnTop", QSize(1920, 1080), 2, fullWidth(40, 1920, 0, 100), {0, 25, 52, 79}},
        // a short, wide image: no band thinner than the least rows
        BandPlanCase{"fewRows", QSize(20000, 48), 8, fullWidth(1, 20000, 0, 48), {0, 16, 32}},
        // all the work in the first rows: the rest still keep their least rows
        BandPlanCase{
            "workInFirstRow", QSize(1920, 64), 4, fullWidth(200, 1920, 0, 1), {0, 16, 32, 48}}),
    [](const ::testing::TestParamInfo<BandPlanCase>& info) { return info.param.name; });

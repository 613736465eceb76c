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
// with this many threads the scene's image is cut into bands of 80 rows
constexpr int kBandedThreads = 4;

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

TEST(ContainerBoxRenderData, BandedCompositeMatchesTheSinglePieceOneExactly)
{
    ASSERT_GT(ContainerBoxRenderData::sBandCount(QSize(kSceneWidth, kSceneHeight), kBandedThreads),
              1);
    const QImage whole = renderScene(1, buildScene);
    ASSERT_EQ(whole.size(), QSize(kSceneWidth, kSceneHeight));
    const QImage banded = renderScene(kBandedThreads, buildScene);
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

struct BandCountCase
{
    QSize size;
    int threads;
    int bands;
};

class BandCountTest : public ::testing::TestWithParam<BandCountCase>
{
};

TEST_P(BandCountTest, BandsFollowThreadsWithinRowAndAreaLimits)
{
    const auto& c = GetParam();
    EXPECT_EQ(ContainerBoxRenderData::sBandCount(c.size, c.threads), c.bands);
}

constexpr int kMinArea = ContainerBoxRenderData::sMinBandArea;
constexpr int kMinRows = ContainerBoxRenderData::sMinBandRows;
constexpr int kPerThread = ContainerBoxRenderData::sBandsPerThread;

INSTANTIATE_TEST_SUITE_P(ContainerBoxRenderData, BandCountTest,
                         ::testing::Values(
                             // one thread, or nothing to draw: no bands
                             BandCountCase{QSize(1920, 1080), 1, 1},
                             BandCountCase{QSize(0, 1080), 8, 1},
                             BandCountCase{QSize(1920, 1080), 8, 8 * kPerThread},
                             // too small to be worth sharing
                             BandCountCase{QSize(100, 100), 8, 1},
                             // a wide, short image: no band thinner than the least rows
                             BandCountCase{QSize(kMinArea, 3 * kMinRows), 8, 3},
                             // a tall, narrow one: no band smaller than the least area
                             BandCountCase{QSize(16, 5 * kMinArea / 16), 8, 5}));

#include "inputfixture.h"

#include "Animators/coloranimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Boxes/rectanglebox.h"
#include "Graphics/kcanvas.h"
#include "sizesetter.h"

#include "support/golden.h"

#include <QScopeGuard>
#include <functional>

namespace {

const QColor kBlank(1, 2, 3);

// A 32 x 24 scene shown at (24, 18) in an 80 x 60 view: a blue rectangle inside
// the scene and an orange one across its bottom-right corner, both rendered once.
class SceneDrawing : public InputFixture
{
protected:
    SceneDrawing()
    {
        kSizesUI::widget.set(20);
        scene->setCanvasSize(32, 24);
        // frame pixels are view pixels, so the frame is drawn unfiltered
        scene->setResolution(1);
        scene->getBgColorAnimator()->setColor(Qt::white);
        inside = addRectangle({4, 4}, {20, 14}, Qt::blue);
        across = addRectangle({24, 16}, {40, 30}, QColor(255, 128, 0));
        renderScene();
    }

    RectangleBox* addRectangle(const QPointF& topLeft, const QPointF& bottomRight,
                               const QColor& color, ContainerBox* parent = nullptr)
    {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setTopLeftPos(topLeft);
        box->setBottomRightPos(bottomRight);
        box->getFillSettings()->setPaintType(PaintType::flat);
        box->getFillSettings()->setCurrentColor(color);
        box->getStrokeSettings()->setPaintType(PaintType::none);
        (parent ? parent : scene)->addContained(box);
        return box.get();
    }

    QImage draw(bool mouseGrabbing = false)
    {
        QImage image(viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBlank);
        kCanvas canvas(&image);
        scene->renderSk(&canvas, image.rect(), view, mouseGrabbing);
        return image;
    }

    static QString golden(const char* name)
    {
        return QString(KELO_TEST_DATA_DIR) + "/scenedrawing_" + name + ".png";
    }

    // the view's pixel over a scene position
    QPoint at(const QPointF& scenePos) const { return view.map(scenePos).toPoint(); }

    QSize viewSize{80, 60};
    QMatrix view = QMatrix().translate(24, 18);
    RectangleBox* inside = nullptr;
    RectangleBox* across = nullptr;

private:
    const int mOldWidget = kSizesUI::widget.get();
    const QScopeGuard<std::function<void()>> mRestore{
        [this]() { kSizesUI::widget.set(mOldWidget); }};
};

// Clipping on shows the current scene frame, cut to the scene and framed in grey,
// on black; the scene is its own current group, so no group frame is drawn.
TEST_F(SceneDrawing, ClippedSceneMatchesItsGolden)
{
    scene->setClipToCanvas(true);
    ASSERT_TRUE(scene->getSceneFrame());
    EXPECT_TRUE(kelotest::matchesGolden(draw(), golden("clip")));
}

// Clipping off shows the boxes' own renders beyond the scene, the dashed area where
// boxes are picked, and the checkerboard under a translucent background.
TEST_F(SceneDrawing, UnclippedTranslucentSceneMatchesItsGolden)
{
    scene->getBgColorAnimator()->setColor(QColor(255, 255, 255, 100));
    renderScene();
    EXPECT_TRUE(kelotest::matchesGolden(draw(), golden("noclip")));
}

// A group entered for editing is framed; the selected one of its two rectangles
// shows its controls, with the pivot at its centre.
TEST_F(SceneDrawing, CurrentGroupAndSelectionMatchTheirGolden)
{
    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene->addContained(group);
    addRectangle({2, 16}, {6, 20}, Qt::green, group.get());
    RectangleBox* const member = addRectangle({10, 16}, {16, 22}, Qt::magenta, group.get());
    renderScene();
    scene->setCurrentBoxesGroup(group.get());
    scene->addBoxToSelection(member);
    scene->updatePivot();
    EXPECT_TRUE(kelotest::matchesGolden(draw(), golden("group")));
}

// A typed value shows at the bottom of the view even when no transform runs.
TEST_F(SceneDrawing, TypedValueLabelMatchesItsGolden)
{
    viewSize = QSize(200, 60);
    const QImage plain = draw();
    auto& typed = scene->getValueInput();
    typed.inputEnabled = true;
    typed.text = "12.5";
    typed.updateInputValue();
    const QImage labelled = draw();
    EXPECT_NE(labelled, plain);
    EXPECT_TRUE(kelotest::matchesGolden(labelled, golden("typedvalue")));
}

// A stroke under way in draw-path mode shows its smoothed samples over the scene.
TEST_F(SceneDrawing, StrokeUnderWayMatchesItsGolden)
{
    setMode(CanvasMode::drawPath);
    input.press({2, 20});
    for (int x = 3; x <= 30; x++)
        input.move({qreal(x), 20 - x * 0.5});
    EXPECT_TRUE(kelotest::matchesGolden(draw(), golden("drawpath")));
}

TEST_F(SceneDrawing, ClippedSceneShowsItsFrameOnlyWhileTheFrameIsCurrent)
{
    scene->setClipToCanvas(true);
    const QPoint background = at({28, 4});
    ASSERT_EQ(draw().pixelColor(background), QColor(Qt::white));
    // a change not rendered yet: the live background, not the frame
    scene->getBgColorAnimator()->setColor(Qt::green);
    EXPECT_EQ(draw().pixelColor(background), QColor(Qt::green));
    // playback shows the frame whatever its state
    scene->setPreviewing(true);
    EXPECT_EQ(draw().pixelColor(background), QColor(Qt::white));
}

TEST_F(SceneDrawing, PlaybackWithoutAShownFrameDrawsNothing)
{
    scene->setSceneFrame(nullptr);
    for (const auto set :
         {&Canvas::setPreviewing, &Canvas::setRenderingPreview, &Canvas::setOutputRendering}) {
        std::invoke(set, scene, true);
        QImage untouched(viewSize, QImage::Format_ARGB32_Premultiplied);
        untouched.fill(kBlank);
        EXPECT_EQ(draw(), untouched);
        std::invoke(set, scene, false);
    }
}

// A paint target with a live surface that records what it is asked to draw.
class SurfaceTarget : public RecordingPaintTarget
{
public:
    using RecordingPaintTarget::RecordingPaintTarget;

    void draw(kCanvas*, const QMatrix& viewTransform, float invScale, const QRect& drawRect,
              kFilterQuality, bool onionVisible) override
    {
        drawn << QString("draw %1,%2 %3 %4x%5 %6")
                     .arg(viewTransform.dx())
                     .arg(viewTransform.dy())
                     .arg(invScale)
                     .arg(drawRect.width())
                     .arg(drawRect.height())
                     .arg(onionVisible);
    }
    QRect tilePixelRect() const override { return QRect(0, 0, 64, 64); }

    QStringList drawn;
};

// The surface being painted is drawn with its tiles outlined in red, and instead
// of the selected boxes' controls, the rubber band and the hover.
TEST_F(SceneDrawing, LiveSurfaceReplacesControlsRubberBandAndHover)
{
    const auto select = [this]() {
        scene->addBoxToSelection(inside);
        scene->startSelectionAtPoint({2, 2});
        scene->moveSecondSelectionPoint({30, 22});
        input.hover({10, 10});
    };
    QStringList log;
    auto owned = std::make_unique<SurfaceTarget>(log);
    SurfaceTarget* const target = owned.get();
    target->paintBox = true;
    scene->setPaintTarget(std::move(owned));
    view = QMatrix().translate(8, 6);

    const QImage alone = draw();
    EXPECT_EQ(target->drawn, QStringList{"draw 8,6 1 80x60 0"});
    EXPECT_TRUE(kelotest::matchesGolden(alone, golden("surface")));
    select();
    EXPECT_EQ(draw(), alone);
    target->paintBox = false;
    EXPECT_NE(draw(), alone);
}

} // namespace

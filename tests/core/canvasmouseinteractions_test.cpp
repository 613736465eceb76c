#include "inputfixture.h"

#include "Animators/qpointfanimator.h"
#include "Boxes/circle.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "MovablePoints/animatedpoint.h"
#include "core/Boxes/testbox.h"

#include <QMenu>

namespace {

class DispatchFixture : public InputFixture
{
protected:
    // a 20 x 20 box centred on the position, in the given group
    TestBox* addBox(const QPointF& centre, ContainerBox* group = nullptr,
                    const QString& name = "box")
    {
        const auto box = SelfRef::sCreate<TestBox>(name);
        box->setRelBoundingRect(QRectF(-10, -10, 20, 20));
        box->moveByRel(centre);
        (group ? group : scene)->addContained(box);
        return box.get();
    }
    ContainerBox* addGroup(ContainerBox* parent, const QString& name)
    {
        const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
        parent->addContained(group);
        return group.get();
    }
    RecordingPaintTarget* installPaintTarget()
    {
        auto target = std::make_unique<RecordingPaintTarget>(paintLog);
        const auto raw = target.get();
        scene->setPaintTarget(std::move(target));
        return raw;
    }
    QStringList paintLog;
};

TEST_F(DispatchFixture, ShapeToolsFollowTheDragAndShiftEvensThem)
{
    struct Case
    {
        const char* name;
        CanvasMode mode;
        QPointF drag;
        Qt::KeyboardModifiers mods;
        QPointF expected;
    };
    const Case cases[] = {
        {"circle", CanvasMode::circleCreate, {30, -40}, Qt::NoModifier, {30, -40}},
        {"round circle", CanvasMode::circleCreate, {30, -40}, Qt::ShiftModifier, {50, 50}},
        {"rectangle", CanvasMode::rectCreate, {-30, -40}, Qt::NoModifier, {-30, -40}},
        {"square", CanvasMode::rectCreate, {-30, -40}, Qt::ShiftModifier, {-30, -30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        beginGesture();
        const QPointF start(100, 50);
        input.drag(start, start + c.drag, c.mods);
        ASSERT_EQ(scene->getSelectedBoxes().count(), 1);
        const auto box = scene->getSelectedBoxes().first();
        EXPECT_EQ(box->getParentGroup(), scene);
        EXPECT_EQ(box->getAbsolutePos(), start);
        QPointF size;
        if (const auto circle = dynamic_cast<Circle*>(box))
            size = QPointF(circle->getCurrentXRadius(), circle->getCurrentYRadius());
        else if (const auto rect = dynamic_cast<RectangleBox*>(box))
            size = rect->getBottomRightPoint()->getRelativePos() -
                   rect->getTopLeftPoint()->getRelativePos();
        EXPECT_NEAR(size.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(size.y(), c.expected.y(), 1e-9);
        endGestureAndUndo();
    }
}

TEST_F(DispatchFixture, FirstDragStepMovesHoweverSmallAndAClickOnlySelects)
{
    // pressed away from the box's own handles at its centre
    const auto box = addBox(QPointF(0, 0));
    input.click(QPointF(6, 6));
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 0));
    EXPECT_TRUE(input.grabCalls.isEmpty());

    beginGesture();
    input.drag(QPointF(6, 6), QPointF(6.5, 6));
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0.5, 0));
    EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
    EXPECT_EQ(scene->getTransformMode(), TransformMode::none);
    endGestureAndUndo();
}

TEST_F(DispatchFixture, ShiftClickTogglesAndAPlainClickOnNothingClears)
{
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(50, 0), nullptr, "b");
    input.click(QPointF(6, 6));
    input.click(QPointF(56, 6), Qt::ShiftModifier);
    EXPECT_EQ(scene->getSelectedBoxes().count(), 2);
    input.click(QPointF(6, 6), Qt::ShiftModifier);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    input.click(QPointF(200, 200));
    EXPECT_TRUE(scene->isBoxSelectionEmpty());
}

TEST_F(DispatchFixture, RubberBandAddsToTheSelectionOnlyWithShift)
{
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(100, 0), nullptr, "b");
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift" : "plain");
        scene->clearBoxesSelection();
        scene->addBoxToSelection(a);
        const auto mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // the band starts where the first drag step lands
        input.press(QPointF(80, -20), mods);
        input.move(QPointF(80, -20), mods);
        input.move(QPointF(120, 20), mods);
        input.release(QPointF(120, 20), mods);
        EXPECT_TRUE(b->isSelected());
        EXPECT_EQ(a->isSelected(), shift);
        EXPECT_FALSE(scene->isSelecting());
        // a rubber band never grabs the mouse
        EXPECT_TRUE(input.grabCalls.isEmpty());
    }
}

TEST_F(DispatchFixture, DoubleClicksEnterGroupsOneLevelAtATimeAndLeaveByEmptySpace)
{
    const auto outer = addGroup(scene, "outer");
    const auto inner = addGroup(outer, "inner");
    addBox(QPointF(0, 0), inner);
    // groups are picked by the bounds their render gives them
    renderScene();
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentGroup(), outer);
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentGroup(), inner);

    input.hover(QPointF(300, 300));
    input.doubleClick(QPointF(300, 300));
    EXPECT_EQ(scene->getCurrentGroup(), outer);
    input.hover(QPointF(300, 300));
    input.doubleClick(QPointF(300, 300));
    EXPECT_EQ(scene->getCurrentGroup(), scene);
    input.doubleClick(QPointF(300, 300));
    EXPECT_EQ(scene->getCurrentGroup(), scene);
}

TEST_F(DispatchFixture, DoubleClickWithShiftDoesNothing)
{
    const auto group = addGroup(scene, "group");
    addBox(QPointF(0, 0), group);
    renderScene();
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0), Qt::ShiftModifier);
    EXPECT_EQ(scene->getCurrentGroup(), scene);
}

TEST_F(DispatchFixture, DoubleClickOnAVectorPathSwitchesEveryScene)
{
    const auto other = document.createNewScene();
    const auto path = SelfRef::sCreate<SmartVectorPath>();
    kPath square;
    square.addRect(kRect::fromXYWH(-10, -10, 20, 20));
    path->loadSkPath(square);
    scene->addContained(path);
    renderScene();
    input.hover(QPointF(0, 0));
    ASSERT_EQ(scene->getHoveredBox(), path.get());
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentCanvasMode(), CanvasMode::pointTransform);
    EXPECT_EQ(other->getCurrentCanvasMode(), CanvasMode::pointTransform);
}

TEST_F(DispatchFixture, RightClickDuringAKeyboardMoveRestoresTheSceneAndShowsNoMenu)
{
    const auto box = addBox(QPointF(0, 0));
    scene->addBoxToSelection(box);
    input.hover(QPointF(5, 5));
    ASSERT_TRUE(scene->startMovingAction(input.transformKey(Qt::Key_G)));
    EXPECT_EQ(input.grabCalls, QStringList({"grab"}));
    input.move(QPointF(25, 35));
    EXPECT_EQ(box->getAbsolutePos(), QPointF(20, 30));
    input.press(QPointF(25, 35), Qt::NoModifier, Qt::RightButton);
    input.release(QPointF(25, 35), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 0));
    EXPECT_TRUE(shownMenus.isEmpty());
    EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
    EXPECT_EQ(scene->getTransformMode(), TransformMode::none);
}

TEST_F(DispatchFixture, RightClickOnEmptySpaceClearsBothSelectionsBeforeTheSceneMenu)
{
    const auto box = addBox(QPointF(0, 0));
    scene->addBoxToSelection(box);
    input.hover(QPointF(300, 300));
    input.click(QPointF(300, 300), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(scene->isBoxSelectionEmpty());
    ASSERT_EQ(shownMenus.count(), 1);
    EXPECT_EQ(shownMenus.first(), QStringList({"Link Scene", "Duplicate Scene",
                                               "Map to Different Fps...", "Settings..."}));
}

TEST_F(DispatchFixture, SceneMenuMapsToAnotherFpsAndDuplicates)
{
    scene->prp_setName("Main");
    scene->setFps(24);
    scene->setFrameRange({0, 100});
    // a box the copy can make again from its type (the test box only borrows a type)
    const auto rect = SelfRef::sCreate<RectangleBox>();
    rect->moveByRel(QPointF(3, 4));
    scene->addContained(rect);
    const auto oldDouble =
        ModalHooks::sSetDoubleHook([](QWidget*, const QString& title, const QString& label,
                                      double& value, double min, double max, int decimals) {
            EXPECT_EQ(title, "Map to Different Fps");
            EXPECT_EQ(label, "New Fps:");
            EXPECT_EQ(value, 24);
            EXPECT_EQ(min, 1);
            EXPECT_EQ(max, 999);
            EXPECT_EQ(decimals, 2);
            value = 48;
            return true;
        });
    QString entry = "Map to Different Fps...";
    const auto chooseOnEmptySpace = [&]() {
        input.hover(QPointF(500, 500));
        input.click(QPointF(500, 500), Qt::NoModifier, Qt::RightButton);
        const auto& texts = shownMenus.last();
        ASSERT_TRUE(texts.contains(entry));
    };
    // the hook triggers the chosen entry as a real menu would
    menuChoice = [&entry](QMenu* menu) -> QAction* {
        for (const auto action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    };
    chooseOnEmptySpace();
    EXPECT_EQ(scene->getFps(), 48);
    EXPECT_EQ(scene->getFrameRange().max, 200);

    entry = "Duplicate Scene";
    chooseOnEmptySpace();
    ASSERT_EQ(document.getScenes().count(), 2);
    const auto copy = document.getScenes().last().get();
    EXPECT_EQ(copy->prp_getName(), "Main copy");
    EXPECT_EQ(copy->getFps(), 48);
    EXPECT_EQ(copy->getFrameRange().max, 200);
    EXPECT_EQ(copy->getCanvasSize(), scene->getCanvasSize());
    ASSERT_EQ(copy->getContained().count(), 1);
    const auto copied = dynamic_cast<RectangleBox*>(copy->getContained().first().get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->getAbsolutePos(), QPointF(3, 4));
    ModalHooks::sSetDoubleHook(oldDouble);
}

TEST_F(DispatchFixture, MouseStrokePaintsAtHalfThenFullPressureAndTabletPassesItsOwn)
{
    const auto target = installPaintTarget();
    setMode(CanvasMode::paint);
    input.drag(QPointF(1, 2), QPointF(3, 4));
    EXPECT_EQ(paintLog, QStringList({"createPaintBox", "paintPress 1,2 p0.5 t0,0",
                                     "paintMove 3,4 p1 t0,0", "paintRelease"}));
    paintLog.clear();
    input.tablet(QEvent::TabletPress, QPointF(5, 6), 0.25, 10, -20);
    // a mouse press or move during the stylus stroke does nothing
    input.press(QPointF(9, 9));
    input.move(QPointF(9, 9));
    input.tablet(QEvent::TabletMove, QPointF(7, 8), 0.75, 30, 40);
    input.tablet(QEvent::TabletRelease, QPointF(7, 8), 0, 0, 0);
    EXPECT_EQ(paintLog, QStringList({"paintPress 5,6 p0.25 t10,-20", "paintMove 7,8 p0.75 t30,40",
                                     "paintRelease"}));
    EXPECT_TRUE(target->paintBox);
}

TEST_F(DispatchFixture, PaintModesOtherThanTheBrushNeedAPaintBoxForTheMouseButNotTheStylus)
{
    installPaintTarget();
    setMode(CanvasMode::paint);
    document.setPaintMode(PaintMode::erase);
    input.click(QPointF(1, 1));
    EXPECT_EQ(paintLog, QStringList({"paintRelease"}));
    paintLog.clear();
    input.tablet(QEvent::TabletPress, QPointF(1, 1), 0.5);
    EXPECT_EQ(paintLog, QStringList({"createPaintBox", "paintPress 1,1 p0.5 t0,0"}));
    paintLog.clear();
    input.tablet(QEvent::TabletRelease, QPointF(1, 1), 0);
    document.setPaintMode(PaintMode::crop);
    input.drag(QPointF(1, 1), QPointF(2, 2));
    EXPECT_EQ(paintLog, QStringList({"paintRelease", "cropPress", "cropMove", "cropRelease"}));
}

TEST_F(DispatchFixture, PointerInputIsIgnoredWhilePreviewingOrRendering)
{
    const auto box = addBox(QPointF(0, 0));
    for (const auto& set :
         {&Canvas::setPreviewing, &Canvas::setRenderingPreview, &Canvas::setOutputRendering}) {
        (scene->*set)(true);
        input.drag(QPointF(0, 0), QPointF(10, 10));
        input.click(QPointF(0, 0), Qt::NoModifier, Qt::RightButton);
        (scene->*set)(false);
        EXPECT_FALSE(box->isSelected());
        EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 0));
        EXPECT_TRUE(shownMenus.isEmpty());
    }
}

TEST_F(DispatchFixture, APressOnThePivotSelectsItAndTheDragMovesOnlyThePivot)
{
    document.localPivot = false;
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(100, 0), nullptr, "b");
    scene->addBoxToSelection(a);
    scene->addBoxToSelection(b);
    scene->updatePivotIfNeeded();
    const auto pivot = scene->getRotPivot();
    ASSERT_EQ(pivot->getAbsolutePos(), QPointF(50, 0));
    input.drag(QPointF(50, 0), QPointF(60, 10));
    EXPECT_EQ(pivot->getAbsolutePos(), QPointF(60, 10));
    EXPECT_FALSE(pivot->isSelected());
    EXPECT_EQ(a->getAbsolutePos(), QPointF(0, 0));
    EXPECT_EQ(b->getAbsolutePos(), QPointF(100, 0));
    EXPECT_FALSE(scene->isSelecting());
}

} // namespace

/*
 * Checks where blend effects put boxes in a layer's stack, by two routes that should agree: the
 * list of child render data made for a rendered layer, and the pixels left by drawing the layer
 * directly. A LayerScene builds the boxes, hangs effects on them and reads both orders back as
 * names from the bottom up. A table of small scenes goes through both routes, and single tests
 * look at shared places, the entries of a moved box and effects switched off. The last tests use
 * plain fills to check clipped moves and opacity.
 */
#include "core/Boxes/filltestrenderdata.h"
#include "slotbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/comboboxproperty.h"
#include "Animators/intanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "BlendEffects/moveblendeffect.h"
#include "BlendEffects/targetedblendeffect.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/containerboxrenderdata.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"

#include <gtest/gtest.h>

#include <functional>

// failures show names, not bytes
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

// A layer in a scene whose boxes go from the top down in the order they are added.
class LayerScene
{
public:
    LayerScene()
    {
        // the renders then fit the square as direct drawing shows them
        scene->setResolution(1);
        scene->addContained(layer);
    }

    slots::SlotBox* add(ContainerBox* target, const QString& name)
    {
        // The slot is the box's index in boxes, and drawnOrder() relies on that to turn a slot
        // back into a name. The square has slots 0 to 7, so a scene read through drawnOrder() can
        // hold at most eight boxes.
        const auto box = SelfRef::sCreate<slots::SlotBox>(name, boxes.count());
        // Index 0 is the top, so inserting at the current count puts the new box at the bottom of
        // its container.
        target->insertContained(target->getContained().count(), box);
        boxes << box;
        return box.get();
    }
    slots::SlotBox* add(const QString& name) { return add(layer.get(), name); }
    ContainerBox* addGroup(const QString& name)
    {
        // The group gets no slot and does not go into boxes, so box() cannot find it; tests reach
        // it through the layer's contained boxes.
        const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
        layer->insertContained(layer->getContained().count(), group);
        return group.get();
    }
    void addTopToBottom(const QStringList& names)
    {
        for (const auto& name : names)
            add(name);
    }
    BoundingBox* box(const QString& name) const
    {
        // Searches every container's boxes, not just the layer's, and returns the first match. A
        // name that was never added gives null.
        for (const auto& box : boxes) {
            if (box->prp_getName() == name)
                return box.get();
        }
        return nullptr;
    }

    template <class E> E* addEffect(BoundingBox* box)
    {
        const auto effect = SelfRef::sCreate<E>();
        box->getBlendEffectCollection()->addChild(effect);
        // The effect counts only while the box's blend effects are switched on, which
        // HiddenEffectsAndDisabledBoxesMoveNothing checks by turning this off again.
        box->setBlendEffectsVisible(true);
        return effect.get();
    }
    MoveBlendEffect* move(const QString& name, int z)
    {
        const auto effect = addEffect<MoveBlendEffect>(box(name));
        // A positive z moves the box towards the top and a negative one towards the bottom; 0
        // leaves it where it is.
        effect->getZIndexAnimator()->setCurrentBaseValue(z);
        return effect;
    }
    TargetedBlendEffect* target(const QString& name, BoundingBox* target, bool above)
    {
        const auto effect = addEffect<TargetedBlendEffect>(box(name));
        effect->getTargetProperty()->setTarget(target);
        // The position property is a choice by index: 0 puts the box directly above the target, 1
        // directly below it.
        effect->getPositionProperty()->setCurrentValue(above ? 0 : 1);
        return effect;
    }

    // the layer's render data for the current frame, its children rendered
    std::shared_ptr<ContainerBoxRenderData> render()
    {
        const auto data =
            std::static_pointer_cast<ContainerBoxRenderData>(layer->createRenderData());
        layer->setupRenderData(0, QMatrix(), data.get(), scene.get());
        // The children are rendered by scheduled tasks, so the data is complete only after the
        // scheduler has run dry. The layer's own image is not made here.
        scheduler.waitTillFinished();
        return data;
    }

    // the names of the entries that show something, bottom first: an own place
    // emptied by its effect draws nothing
    QStringList renderedOrder()
    {
        QStringList names;
        const auto data = render();
        for (const auto& entry : data->fChildrenRenderData) {
            // Intersecting with an empty path leaves no area at all, so one such clip is enough to
            // hide the entry whatever its other clips are.
            const bool emptied =
                std::any_of(entry.fClips.begin(), entry.fClips.end(), [](const PathClipOp& op) {
                    return op.fOp == PathClipOp::Op::intersect && op.fPath.isEmpty();
                });
            if (!emptied)
                names << entry.fData->parentBox()->prp_getName();
        }
        return names;
    }

    QImage drawDirectly()
    {
        // Direct drawing uses the image each box keeps from its last render, so all boxes are
        // rendered before the layer is drawn.
        for (const auto& box : boxes)
            box->renderNow();
        QImage image(slots::sSize, slots::sSize, QImage::Format_ARGB32_Premultiplied);
        // Pixels no box touches must stay transparent, since slotOf() reads alpha 0 as no slot.
        image.fill(Qt::transparent);
        kCanvas canvas(&image);
        layer->drawContained(&canvas, kFilterQuality::none);
        return image;
    }

    QStringList drawnOrder()
    {
        QStringList names;
        // With P in slot 0 and R in slot 2, the two meet at pixel (0, 2). Red 60 there gives 60 /
        // 20 - 1 = 2, so R was drawn later and its name comes after P's.
        for (const int slot : slots::drawnOrder(drawDirectly()))
            names << boxes.at(slot)->prp_getName();
        return names;
    }

    // Declared first, so it exists before the scene and the layer are made and is destroyed after
    // them.
    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ContainerBox> layer = SelfRef::sCreate<ContainerBox>("layer", kBoxType::layer);
    QList<qsptr<slots::SlotBox>> boxes;
};

// One row of the table: build fills an empty LayerScene, and both routes must then give order. A
// box that ends up hidden is simply missing from order.
struct PlacementCase
{
    const char* name;
    std::function<void(LayerScene&)> build;
    // what shows, from the bottom up
    QStringList order;
};

void threeBoxes(LayerScene& s)
{
    // Bottom up this reads R, Q, P at places 0, 1 and 2, the start from which the moves below are
    // counted.
    s.addTopToBottom({"P", "Q", "R"});
}

// P on top, the group G holding S over T, R at the bottom
void withGroup(LayerScene& s)
{
    // Bottom up the boxes stand R, T, S, P at places 0 to 3. The group takes no place of its own
    // but sits at index 1 of the layer, where the group cases look it up.
    s.add("P");
    const auto group = s.addGroup("G");
    s.add(group, "S");
    s.add(group, "T");
    s.add("R");
}

const PlacementCase sPlacementCases[] = {
    {"NoEffects", threeBoxes, {"R", "Q", "P"}},
    {"MoveUpOne",
     [](LayerScene& s) {
         threeBoxes(s);
         s.move("R", 1);
     },
     {"Q", "R", "P"}},
    {"MoveUpPastTheTop",
     [](LayerScene& s) {
         threeBoxes(s);
         // Place 0 plus 10 lies far past the top place 2, so the move stops at the top.
         s.move("R", 10);
     },
     {"Q", "P", "R"}},
    {"MoveDownOne",
     [](LayerScene& s) {
         threeBoxes(s);
         s.move("Q", -1);
     },
     {"Q", "R", "P"}},
    {"MoveDownPastTheBottom",
     [](LayerScene& s) {
         threeBoxes(s);
         // The same limit at the other end: 2 - 10 is below 0, so P becomes the lowest box.
         s.move("P", -10);
     },
     {"P", "R", "Q"}},
    {"ZeroZIndexLeavesTheBoxAlone",
     [](LayerScene& s) {
         threeBoxes(s);
         s.move("P", 0);
     },
     {"R", "Q", "P"}},
    {"TargetedBelow",
     [](LayerScene& s) {
         threeBoxes(s);
         s.target("P", s.box("R"), false);
     },
     {"P", "R", "Q"}},
    {"TargetedAbove",
     [](LayerScene& s) {
         threeBoxes(s);
         s.target("P", s.box("R"), true);
     },
     {"R", "P", "Q"}},
    {"TargetInAnotherLayerHidesTheBox",
     [](LayerScene& s) {
         threeBoxes(s);
         // The target X is drawn with its own layer, so P finds no place next to it in this one.
         // P's own place is emptied all the same, which leaves just R and Q.
         const auto other = SelfRef::sCreate<ContainerBox>("other", kBoxType::layer);
         s.scene->addContained(other);
         s.target("P", s.add(other.get(), "X"), true);
     },
     {"R", "Q"}},
    {"GroupBoxMovesPastTheLayersBoxes",
     [](LayerScene& s) {
         withGroup(s);
         // T goes from place 1 to place 3, over S in its own group and over P outside it. Places
         // are counted across the group's border.
         s.move("T", 2);
     },
     {"R", "S", "P", "T"}},
    {"AboveAGroupTargetAsAWhole",
     [](LayerScene& s) {
         withGroup(s);
         // Above the group means above its highest box S, not between S and T.
         s.target("R", s.layer->getContainedBoxes().at(1), true);
     },
     {"T", "S", "R", "P"}},
    {"BelowAGroupTargetAsAWhole",
     [](LayerScene& s) {
         withGroup(s);
         // Below the group means below its lowest box T, which is still above R.
         s.target("P", s.layer->getContainedBoxes().at(1), false);
     },
     {"R", "P", "T", "S"}},
    {"NextToAHiddenTargetsPlace",
     [](LayerScene& s) {
         s.addTopToBottom({"P", "Q", "H", "R"});
         // Hiding H takes it out of the picture but keeps its place, so P still lands between R
         // and Q.
         s.box("H")->hide();
         s.target("P", s.box("H"), true);
     },
     {"R", "P", "Q"}},
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

// rendering a layer and drawing it directly put every box in one place
TEST_P(PlacementTest, RenderAndDirectDrawingAgree)
{
    // Each case gets a new scene, so neither effects nor slots carry over from the one before.
    LayerScene s;
    GetParam().build(s);
    EXPECT_EQ(s.renderedOrder(), GetParam().order);
    EXPECT_EQ(s.drawnOrder(), GetParam().order);
}

// The case name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BlendPlacement, PlacementTest, ::testing::ValuesIn(sPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlendPlacement, CopiesAskingForOnePlaceKeepTheOrderTheyWereMadeIn)
{
    // enough copies that an unstable sort would reorder them
    LayerScene s;
    // This is more than the eight slots the square can tell apart, so the order is read from the
    // render data and not from pixels.
    constexpr int sCount = 24;
    QStringList names;
    for (int i = 0; i < sCount; i++)
        names << QString("B%1").arg(i);
    s.addTopToBottom(names);
    // box i from the top stands at place count - 1 - i and moves up to sCount + 1
    for (int i = 0; i < sCount; i++)
        s.move(names.at(i), i + 1);
    // B0 at place 23 with z 1 and B23 at place 0 with z 24 both come to 24, past the top place 23,
    // so all copies end up asking for the top. Bottom first, they must still run from B23 to B0.
    QStringList expected;
    for (int i = sCount - 1; i >= 0; i--)
        expected << names.at(i);
    EXPECT_EQ(s.renderedOrder(), expected);
}

TEST(BlendPlacement, OwnPlaceOfAMovedBoxIsEmptiedWithoutAClipPath)
{
    LayerScene s;
    threeBoxes(s);
    s.move("Q", 1);
    const auto data = s.render();
    const auto& children = data->fChildrenRenderData;
    // Bottom first these are R, Q's own place, P and Q's copy: three boxes plus one entry for the
    // move.
    ASSERT_EQ(children.count(), 4);
    const auto& own = children.at(1);
    const auto& copy = children.at(3);
    EXPECT_TRUE(own.fIsMain);
    EXPECT_FALSE(copy.fIsMain);
    // Both entries share one render data, so the moved box is rendered once and only its placement
    // differs.
    EXPECT_EQ(own.fData, copy.fData);
    ASSERT_EQ(own.fClips.count(), 1);
    EXPECT_EQ(own.fClips.first().fOp, PathClipOp::Op::intersect);
    // The copy would carry a clip only if the effect had a clip path; without one it shows in
    // full.
    EXPECT_TRUE(copy.fClips.isEmpty());
}

TEST(BlendPlacement, HiddenEffectsAndDisabledBoxesMoveNothing)
{
    LayerScene s;
    threeBoxes(s);
    const auto effect = s.move("R", 1);
    // Two switches are tried one at a time: first the effect itself, then, with the effect visible
    // again, all blend effects of the box.
    effect->setVisible(false);
    EXPECT_EQ(s.renderedOrder(), (QStringList{"R", "Q", "P"}));
    effect->setVisible(true);
    s.box("R")->setBlendEffectsVisible(false);
    EXPECT_EQ(s.drawnOrder(), (QStringList{"R", "Q", "P"}));
}

} // namespace

namespace {

// A box covering the whole square in one colour.
class FillBox : public slots::SlotBox
{
public:
    // Slot 0 is a filler value: createRenderData() is overridden, so the slot never reaches a
    // drawing, and these boxes are checked by colour.
    FillBox(const QString& name, const QColor& color) : SlotBox(name, 0), mColor(color) {}

    // The inherited renderNow() calls this virtual method, so a fill box can be drawn directly
    // just like a slot box.
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, slots::sSize, slots::sSize),
                                                       mColor, this);
    }

private:
    const QColor mColor;
};

// Q on top of P, moved below P inside a circle: the circle shows P, the rest Q.
class ClippedMove : public ::testing::Test
{
protected:
    ClippedMove()
    {
        // Q goes in first and so lies on top. Both are also listed in s.boxes, because
        // drawDirectly() renders just the boxes found there.
        for (const auto& box : {q, p}) {
            s.layer->insertContained(s.layer->getContained().count(), box);
            s.boxes << box;
        }
        // The circle goes into the scene and not into the layer, so it serves as a clip path
        // without taking a place in the stack being tested.
        s.scene->addContained(circle);
        circle->setCenter(QPointF(4, 4));
        circle->setRadius(2);
        const auto effect = s.addEffect<MoveBlendEffect>(q.get());
        effect->getZIndexAnimator()->setCurrentBaseValue(-1);
        effect->getClipPathProperty()->setTarget(circle.get());
    }

    static void expectClipped(const QImage& image, const QPoint& offset)
    {
        // Pixel centres decide: (4.5, 4.5) is about 0.7 from the circle's centre and inside the
        // radius of 2, while (6.5, 4.5) is about 2.5 away and outside. The offset is the image's
        // top left corner in the scene.
        EXPECT_EQ(image.pixel(QPoint(4, 4) - offset), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(QPoint(1, 1) - offset), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(QPoint(6, 4) - offset), qRgb(0, 255, 0));
    }

    LayerScene s;
    qsptr<FillBox> q = SelfRef::sCreate<FillBox>("Q", QColor(0, 255, 0));
    qsptr<FillBox> p = SelfRef::sCreate<FillBox>("P", QColor(0, 0, 255));
    qsptr<Circle> circle = SelfRef::sCreate<Circle>();
};

TEST_F(ClippedMove, LayerRenderMovesOnlyWhatLiesInsideTheClipPath)
{
    const auto data = s.render();
    // render() finishes the children, and the layer's own data is then processed by hand in the
    // same order renderNow() uses, dataSet() before process().
    data->dataSet();
    data->process();
    ASSERT_FALSE(data->fRenderedImage.isNull());
    expectClipped(data->fRenderedImage, data->fGlobalRect.topLeft());
}

TEST_F(ClippedMove, DirectDrawingMovesOnlyWhatLiesInsideTheClipPath)
{
    expectClipped(s.drawDirectly(), QPoint());
}

TEST(ContainerDrawing, LiveLayerDrawsAtItsOpacityRoundedDown)
{
    const struct
    {
        qreal opacity;
        // Half of 255 is 127.5, and the expected 127 fixes the rounding as downwards.
        int alpha;
    } cases[] = {{100, 255}, {50, 127}, {0, 0}};
    for (const auto& c : cases) {
        LayerScene s;
        const auto box = SelfRef::sCreate<FillBox>("box", Qt::white);
        s.layer->addContained(box);
        s.boxes << box;
        s.layer->setOpacity(c.opacity);
        s.layer->setIsCurrentGroup_k(true);
        // Just the contained boxes are rendered, not the layer, so its picture has to be put
        // together while drawing.
        for (const auto& b : s.boxes)
            b->renderNow();
        QImage image(slots::sSize, slots::sSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            kCanvas canvas(&image);
            // Drawing goes through the scene so that the layer's own opacity takes part. The fill
            // is opaque and covers the square, so one pixel gives the layer's alpha.
            s.scene->drawContained(&canvas, kFilterQuality::none);
        }
        EXPECT_EQ(qAlpha(image.pixel(3, 3)), c.alpha) << c.opacity;
    }
}

} // namespace

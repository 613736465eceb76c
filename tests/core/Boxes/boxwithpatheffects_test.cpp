/*
 * Checks how a shape box gathers path effects from its own lists and from the groups around it,
 * and what those lists answer about frames, visibility and order. Nest builds a box inside two
 * groups with a different time shift on each level. The tests put recording effects into chosen
 * lists, call the box, and compare the tags and frames of the callers it appends. Frames are
 * converted on the way up, so an effect in a group must see the group's frame and not the box's.
 */
#include "Boxes/boxwithpatheffects.h"
#include "Boxes/containerbox.h"
#include "PathEffects/patheffectcollection.h"
#include "Timeline/durationrectangle.h"

#include "../PathEffects/recordingpatheffect.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing but a fixed name and type, so the behaviour seen in these tests comes from the base
// class.
class TestShapeBox : public BoxWithPathEffects
{
public:
    TestShapeBox() : BoxWithPathEffects("shape", kBoxType::vectorPath) {}
};

// Adds an offset of by frames between the object's own time and its parent's. The range from -1000
// to 1000 keeps the frames used here well inside the rectangle.
void shift(kBoxOrSound* obj, int by)
{
    // The rectangle has to exist before the next line can set its values.
    obj->createDurationRectangle();
    obj->getDurationRectangle()->setValues({by, -1000, 1000});
}

// Hands the effect back so that a test can reach its amount, hide it or remove it later.
qsptr<RecordingPathEffect> addRecording(PathEffectCollection* list, const QString& tag)
{
    const auto effect = SelfRef::sCreate<RecordingPathEffect>(tag);
    list->addChild(effect);
    return effect;
}

// A shape in an inner group in an outer group, each level shifted in time.
struct Nest
{
    // With shifts of 2, 5 and 10, box frame f is frame f + 2 of inner, f + 7 of outer and f + 17
    // of the scene.
    Nest()
    {
        outer->addContained(inner);
        inner->addContained(box);
        shift(outer.get(), 10);
        shift(inner.get(), 5);
        shift(box.get(), 2);
    }

    // keys "amount" of a new effect in list at relative frames 0 and 10
    void keyedEffectIn(PathEffectCollection* list)
    {
        const auto amount = addRecording(list, "keyed")->amount();
        // anim_setAbsFrame takes absolute frames, so the list owner's frame 0 has to be converted
        // first.
        amount->anim_setAbsFrame(amount->prp_relFrameToAbsFrame(0));
        amount->anim_saveCurrentValueAsKey();
        amount->anim_setAbsFrame(amount->prp_relFrameToAbsFrame(10));
        amount->anim_saveCurrentValueAsKey();
        // The current frame is still the one of the second key, so 5 goes into that key and the
        // first keeps the starting value. With two equal keys no pair of frames would differ.
        amount->setCurrentBaseValue(5);
    }

    // Members are initialised before the constructor body runs, so all three boxes exist when they
    // are linked, although they are declared below it.
    const qsptr<ContainerBox> outer = SelfRef::sCreate<ContainerBox>("outer", kBoxType::group);
    const qsptr<ContainerBox> inner = SelfRef::sCreate<ContainerBox>("inner", kBoxType::group);
    const qsptr<TestShapeBox> box = SelfRef::sCreate<TestShapeBox>();
};

// Gives each test a fresh Nest. Tests that loop over cases build a Nest inside the loop instead,
// so that effects of one case do not reach the next.
class NestedShape : public ::testing::Test, public Nest
{
};

TEST_F(NestedShape, GathersOwnEffectsThenEachGroupsAtItsOwnFrame)
{
    addRecording(box->getPathEffectsAnimators(), "box");
    addRecording(inner->getPathEffectsAnimators(), "inner");
    addRecording(outer->getPathEffectsAnimators(), "outer a");
    addRecording(outer->getPathEffectsAnimators(), "outer b");
    // This list belongs to the same group but to the fill role, so it must not show up among the
    // base callers.
    addRecording(outer->getFillPathEffectsAnimators(), "other role");

    PathEffectCallerList callers;
    // A caller that is already in the list has to stay first and unchanged, because gathering
    // appends.
    callers << std::make_shared<RecordingCaller>("earlier", -1, 1, 0);
    box->addBasePathEffects(3, callers, 0.5);

    // the box at 3 is scene frame 3 + 2 + 5 + 10
    const QList<QPair<QString, qreal>> expected = {
        {"earlier", -1}, {"box", 3}, {"inner", 5}, {"outer a", 10}, {"outer b", 10}};
    EXPECT_EQ(tagsAndFrames(callers), expected);
    // Skips the caller put in beforehand: the influence of 0.5 goes only to those that
    // addBasePathEffects adds.
    for (const auto& caller : callers.mid(1))
        EXPECT_EQ(std::static_pointer_cast<RecordingCaller>(caller)->fInfluence, 0.5);
}

// Levels without effects are passed over, yet their time shifts still count for the
// levels above them.
TEST(BoxWithPathEffects, EachListGetsItsOwnFrameWhicheverLevelsHoldEffects)
{
    struct Case
    {
        bool box;
        bool inner;
        bool outer;
        QList<QPair<QString, qreal>> expected;
    };
    // In the first case both lower levels are empty, yet outer must see frame 3 + 2 + 5 = 10.
    const Case cases[] = {
        {false, false, true, {{"outer", 10}}},
        {true, false, true, {{"box", 3}, {"outer", 10}}},
        {false, true, false, {{"inner", 5}}},
        {false, false, false, {}},
    };
    for (const auto& c : cases) {
        Nest t;
        if (c.box)
            addRecording(t.box->getPathEffectsAnimators(), "box");
        if (c.inner)
            addRecording(t.inner->getPathEffectsAnimators(), "inner");
        if (c.outer)
            addRecording(t.outer->getPathEffectsAnimators(), "outer");
        PathEffectCallerList callers;
        t.box->addBasePathEffects(3, callers, 1);
        EXPECT_EQ(tagsAndFrames(callers), c.expected) << c.box << c.inner << c.outer;
    }
}

TEST_F(NestedShape, AppliesTheGatheredCallersInOrder)
{
    addRecording(box->getOutlinePathEffectsAnimators(), "box")->amount()->setCurrentBaseValue(1);
    addRecording(outer->getOutlinePathEffectsAnimators(), "outer")
        ->amount()
        ->setCurrentBaseValue(2);
    kPath path;
    path.moveTo(0, 0);
    box->applyOutlineEffects(0, path, 1);
    kPoint last;
    ASSERT_TRUE(path.lastPoint(&last));
    // The amounts add up along the path, 1 from box and 2 from outer, so both levels have to act
    // on the same path.
    EXPECT_EQ(last.x, 3);

    // There are only outline effects here, so applying the fill role must leave the path as it
    // was.
    kPath untouched;
    untouched.moveTo(0, 0);
    box->applyFillEffects(0, untouched, 1);
    EXPECT_TRUE(untouched.lastPoint(&last));
    EXPECT_EQ(last.x, 0);
}

TEST_F(NestedShape, HiddenEffectOfAGroupCountsButGivesNoCaller)
{
    EXPECT_FALSE(box->hasFillEffects());
    addRecording(outer->getFillPathEffectsAnimators(), "hidden")->setVisible(false);
    // Hidden effects count for hasFillEffects but are left out when callers are gathered, so a
    // true answer here does not promise a non-empty caller list.
    EXPECT_TRUE(box->hasFillEffects());
    EXPECT_FALSE(box->hasOutlineEffects());
    PathEffectCallerList callers;
    box->addFillEffects(0, callers, 1);
    EXPECT_TRUE(callers.isEmpty());
}

TEST(BoxWithPathEffects, OutlineDifferenceComesFromBothOutlineListsAtEveryLevel)
{
    // The values index the levels array in the loop, so their order must stay box, inner, outer.
    enum Level
    {
        ownBox,
        innerGroup,
        outerGroup
    };
    struct Case
    {
        Level level;
        PathEffectRole role;
        bool outline;
        bool fill;
    };
    const Case cases[] = {
        {ownBox, PathEffectRole::outlineBase, true, false},
        {ownBox, PathEffectRole::outline, true, false},
        {outerGroup, PathEffectRole::outline, true, false},
        {innerGroup, PathEffectRole::outlineBase, true, false},
        {ownBox, PathEffectRole::fill, false, true},
        {outerGroup, PathEffectRole::fill, false, true},
    };
    for (const auto& c : cases) {
        // Puts level and role into one number for failure messages, with the level in the tens.
        SCOPED_TRACE(int(c.level) * 10 + int(c.role));
        Nest t;
        BoxWithPathEffects* const levels[] = {t.box.get(), t.inner.get(), t.outer.get()};
        const auto list = levels[c.level]->getEffects(c.role);
        t.keyedEffectIn(list);
        // the keys sit at the list owner's frames 0 and 10; the box sees them shifted
        const int from = t.box->prp_absFrameToRelFrame(list->prp_relFrameToAbsFrame(0));
        // Shifts move time without stretching it, so the distance stays 10. For a list in outer,
        // its frame 0 is scene frame 10 and box frame 10 - 17 = -7, so the box is asked about -7
        // to 3.
        const int to = from + 10;
        EXPECT_EQ(t.box->differenceInOutlinePathBetweenFrames(from, to), c.outline);
        EXPECT_EQ(t.box->differenceInFillPathBetweenFrames(from, to), c.fill);
        EXPECT_FALSE(t.box->differenceInPathBetweenFrames(from, to));
    }
}

// a list counts in the frame tests and in gathering exactly while it holds effects,
// however the effects come and go
TEST(BoxWithPathEffects, AListCountsWhileItHoldsEffects)
{
    // Pairs each role with the question that depends on it; the two outline roles share one.
    const struct
    {
        PathEffectRole role;
        bool (BoxWithPathEffects::*differs)(int, int) const;
    } cases[] = {
        {PathEffectRole::base, &BoxWithPathEffects::differenceInPathBetweenFrames},
        {PathEffectRole::fill, &BoxWithPathEffects::differenceInFillPathBetweenFrames},
        {PathEffectRole::outlineBase, &BoxWithPathEffects::differenceInOutlinePathBetweenFrames},
        {PathEffectRole::outline, &BoxWithPathEffects::differenceInOutlinePathBetweenFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.role));
        Nest t;
        const auto list = t.box->getEffects(c.role);
        t.keyedEffectIn(list);
        const int from = t.box->prp_absFrameToRelFrame(list->prp_relFrameToAbsFrame(0));
        // Asks for the frame difference and the number of gathered callers together, since both
        // must change whenever an effect comes or goes.
        const auto state = [&]() {
            PathEffectCallerList callers;
            t.box->addEffects(c.role, from, callers, 1);
            return std::make_pair(((*t.box).*c.differs)(from, from + 10), callers.count());
        };
        EXPECT_EQ(state(), std::make_pair(true, 1));
        // Keeps hold of the effect while it is outside the list, so the same one, keys included,
        // can be put back.
        const auto effect = list->ca_getChildAt<PathEffect>(0)->ref<PathEffect>();
        list->removeChild(effect);
        EXPECT_EQ(state(), std::make_pair(false, 0));
        list->insertChild(effect, 0);
        EXPECT_EQ(state(), std::make_pair(true, 1));
        // moved to another list: counted there instead
        const auto other =
            c.role == PathEffectRole::base ? PathEffectRole::fill : PathEffectRole::base;
        // The effect is still in list at this point, so the insertion itself has to take it out.
        // For the fill and outline roles the target is base, which also shows that base keys do
        // not count as a fill or outline difference.
        t.box->getEffects(other)->insertChild(effect, 0);
        EXPECT_EQ(state(), std::make_pair(false, 0));
    }
}

// A role keeps the storage of one list handed back, never its callers.
TEST(BoxWithPathEffects, KeepsTheStorageOfOneEmptiedListPerRole)
{
    TestShapeBox box;
    PathEffectCallerList first;
    first << std::make_shared<RecordingCaller>("first", 0, 1, 0);
    // A weak pointer watches the caller without keeping it alive, so it can tell when the box lets
    // go of it.
    const std::weak_ptr<PathEffectCaller> caller = first.first();
    // constData does not detach, so this is the address of the list's own buffer. Finding it again
    // later shows that the storage itself was kept.
    const auto storage = first.constData();
    box.keepSpareCallers(PathEffectRole::outline, std::move(first));
    EXPECT_TRUE(caller.expired());

    PathEffectCallerList second;
    second.reserve(4);
    // The role already holds a spare, so this second list with room for 4 must not replace it.
    box.keepSpareCallers(PathEffectRole::outline, std::move(second));
    box.keepSpareCallers(PathEffectRole::fill, PathEffectCallerList());

    const PathEffectCallerList kept = box.takeSpareCallers(PathEffectRole::outline);
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(kept.constData(), storage);
    // Taking the spare hands it over, so a second take gets a list without storage.
    EXPECT_EQ(box.takeSpareCallers(PathEffectRole::outline).capacity(), 0);
    EXPECT_EQ(box.takeSpareCallers(PathEffectRole::fill).capacity(), 0);
}

TEST(BoxWithPathEffects, ListsComeAfterTheBoxPropertiesUnderTheirNames)
{
    TestShapeBox box;
    const auto& children = box.ca_getChildren();
    // Stops here if there are too few children, before count() - 4 could become negative.
    ASSERT_GE(children.count(), 4);
    QStringList names;
    for (const auto& child : children.mid(children.count() - 4))
        names << child->prp_getName();
    EXPECT_EQ(names, QStringList({"path base effects", "fill effects", "outline base effects",
                                  "outline effects"}));
    EXPECT_EQ(box.getOutlineBasePathEffectsAnimators()->prp_tagNameXKL(), "OutlineBaseEffects");
}

TEST(BoxWithPathEffects, ListShowsWhileItHoldsEffectsWhateverTheSwitch)
{
    TestShapeBox box;
    const auto list = box.getOutlinePathEffectsAnimators();
    EXPECT_FALSE(box.getOutlineEffectsVisible());
    box.setOutlineEffectsEnabled(true);
    EXPECT_TRUE(box.getOutlineEffectsVisible());

    const auto effect = addRecording(list, "a");
    // Once the list holds an effect, the switch no longer decides whether it shows.
    box.setOutlineEffectsEnabled(false);
    EXPECT_TRUE(box.getOutlineEffectsVisible());

    // removing the last effect hides the list, though it was switched on while empty
    box.setOutlineEffectsEnabled(true);
    list->removeChild(effect);
    EXPECT_FALSE(box.getOutlineEffectsVisible());
    EXPECT_FALSE(box.getPathEffectsVisible());
}

TEST(BoxWithPathEffects, AppendingMovesAnEffectOutOfItsList)
{
    TestShapeBox box;
    const auto first = addRecording(box.getPathEffectsAnimators(), "first");
    const auto moved = addRecording(box.getFillPathEffectsAnimators(), "moved");
    // The effect still sits in the fill list. It must land behind first, at index 1, and leave the
    // fill list empty, so that it does not belong to two lists.
    box.addPathEffect(moved);
    EXPECT_EQ(box.getPathEffectsAnimators()->ca_getChildPropertyIndex(moved.get()), 1);
    EXPECT_FALSE(box.getFillPathEffectsAnimators()->hasEffects());
}

} // namespace

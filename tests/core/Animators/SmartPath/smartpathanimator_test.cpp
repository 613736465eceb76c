/*
 * Checks the animated path: how an edit reaches the keys and the base value, how it is named,
 * undone and redone, and how the path is drawn at a frame, pasted, split, joined, saved and read.
 * PathFixture holds a canvas with one path as its child; setUp fills in the values, sets the frame
 * and closes the undo step this made. The undo tests copy the values with valuesOf, edit, end the
 * step with newUndoRedoSet and compare copies after undo, so that call has to come between edit
 * and undo.
 */
#include "../recordhelpers.h"
#include "../streamtable.h"
#include "pathtesthelpers.h"

#include "Animators/SmartPath/pathsegmentreplacement.h"
#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/filefooter.h"
#include "canvas.h"
#include "undoredostack.h"

#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pathtest;

namespace {

// Only between turns recording off. recordingOff leaves it on, so an edit at frame 5, where no key
// lies, adds one.
enum class Keys
{
    none,         // the base value alone
    onFrame,      // keys at 0 and 10, current frame 0
    recordingOff, // keys at 0 and 10, current frame 5, recording
    between,      // the same with recording off: the base value lies between keys
};

// Five nodes of kinds NNDNN, on which the ids in the tables below rely. dy only shifts the shape,
// so two such shapes match in node count and closed flag and can be keys of one path.
NodeList openShape(double dy)
{
    return list({corner({0, dy}),
                 normal({30, dy}, {20, dy - 10}, {40, dy + 10}, CtrlsMode::symmetric), Node(0.5),
                 normal({70, dy}, {60, dy}, {80, dy}), corner({100, dy})},
                false);
}

// The key values in key order, then the base value; keysMatch relies on it being last. The list
// holds copies, so it stays as it was while the path is edited.
QList<SmartPath> valuesOf(const SmartPathAnimator& path)
{
    QList<SmartPath> result;
    for (const auto k : path.anim_getKeys())
        result << static_cast<const SmartPathKey*>(k)->getValue();
    result << path.getBaseValue();
    return result;
}

bool sameValues(const QList<SmartPath>& a, const QList<SmartPath>& b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); i++) {
        if (!a.at(i).sameValueAs(b.at(i)))
            return false;
    }
    return true;
}

bool keysMatch(const SmartPathAnimator& path)
{
    const auto values = valuesOf(path);
    // Stops before the last value, the base value, which is not compared. With keys at 0 and 10
    // there are three values and only i = 1 runs; without keys nothing runs and the result is
    // true.
    for (int i = 1; i < values.count() - 1; i++) {
        if (values.at(i).getNodeCount() != values.at(0).getNodeCount() ||
            values.at(i).isClosed() != values.at(0).isClosed())
            return false;
    }
    return true;
}

class PathFixture : public ::testing::Test
{
protected:
    PathFixture() { scene->ca_addChild(path); }

    void setUp(Keys keys, const NodeList& shape = openShape(0),
               const NodeList& other = openShape(50))
    {
        path->getBaseValueRef() = SmartPath(shape);
        if (keys != Keys::none) {
            addKey(0, shape);
            addKey(10, other);
            scene->anim_setAbsFrame(keys == Keys::onFrame ? 0 : 5);
            if (keys == Keys::between)
                path->anim_setRecordingWithoutChangingKeys(false);
            path->updateBaseValue();
        }
        // Ends the step made by the setup, so that a later newUndoRedoSet reports only what the
        // test itself recorded.
        scene->newUndoRedoSet();
    }

    void replacePath()
    {
        scene->ca_removeChild(path);
        path = SelfRef::sCreate<SmartPathAnimator>();
        scene->ca_addChild(path);
    }

    // a fresh path for each case of a table
    void setUpNew(Keys keys)
    {
        replacePath();
        setUp(keys);
    }

    void addKey(int frame, const NodeList& shape)
    {
        path->anim_appendKey(
            StdSelfRef::sCreate<SmartPathKey>(SmartPath(shape), frame, path.get()));
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<SmartPathAnimator> path = SelfRef::sCreate<SmartPathAnimator>();
};

const char* keysName(Keys keys)
{
    switch (keys) {
    case Keys::none:
        return "no keys";
    case Keys::onFrame:
        return "key on the current frame";
    case Keys::recordingOff:
        return "recording without a key";
    default:
        return "between keys, not recording";
    }
}

struct Action
{
    const char* name;
    std::function<void(SmartPathAnimator&)> run;
};

// Ids follow openShape: 2 is its dissolved node, so it can be promoted or moved, while 3 is normal
// and can be demoted. Each entry has to change the path, because the test asserts that a step was
// recorded, and name is the undo text it expects.
const Action sActions[] = {
    {"Remove Node", [](SmartPathAnimator& p) { p.actionRemoveNode(1, true); }},
    {"Add New Node", [](SmartPathAnimator& p) { p.actionInsertNodeBetween(0, 1, 0.5); }},
    {"Add New Node",
     [](SmartPathAnimator& p) {
         p.actionInsertNodeBetween(3, 4, 0.5, NodePointValues{{80, 5}, {85, 5}, {90, 5}});
     }},
    {"Connect Nodes", [](SmartPathAnimator& p) { p.actionClose(); }},
    {"Disconnect Nodes", [](SmartPathAnimator& p) { p.actionDisconnectNodes(1, 2); }},
    {"Merge Nodes", [](SmartPathAnimator& p) { p.actionMergeNodes(3, 4); }},
    {"Reverse Nodes", [](SmartPathAnimator& p) { p.actionReverseAll(); }},
    {"Reverse Nodes", [](SmartPathAnimator& p) { p.actionReverseCurrent(); }},
    {"Move Node", [](SmartPathAnimator& p) { p.actionMoveNodeBetween(2, 0, 1); }},
    {"Add New Node", [](SmartPathAnimator& p) { p.actionAddNewAtEnd(QPointF(120, 0)); }},
    {"Add New Node", [](SmartPathAnimator& p) { p.actionAddNewAtStart(QPointF(-20, 0)); }},
    {"Promote Node", [](SmartPathAnimator& p) { p.actionPromoteToNormal(2); }},
    {"Demote Node", [](SmartPathAnimator& p) { p.actionDemoteToDissolved(3, true); }},
    {"Set Node Ctrls Mode",
     [](SmartPathAnimator& p) { p.actionSetNormalNodeCtrlsMode(1, CtrlsMode::smooth); }},
    {"Replace Nodes",
     [](SmartPathAnimator& p) {
         // Two segments from node 0 to node 3 have one joint, (35, 5), against two inner nodes in
         // the path, so the counts differ.
         p.actionReplaceSegments(0, 3,
                                 {qCubicSegment2D({0, 0}, {10, 5}, {20, 5}, {35, 5}),
                                  qCubicSegment2D({35, 5}, {50, 5}, {60, 5}, {70, 0})});
     }},
};

} // namespace

// Every edit is one named step whose undo and redo put back whole values, and
// all keys keep one node count and closed flag.
TEST_F(PathFixture, EditsUndoAndRedoWholeValuesWhateverTheKeys)
{
    for (const Keys keys : {Keys::none, Keys::onFrame, Keys::recordingOff, Keys::between}) {
        for (const auto& action : sActions) {
            SCOPED_TRACE(std::string(action.name) + ", " + keysName(keys));
            setUpNew(keys);
            const auto before = valuesOf(*path);
            const int keyCount = path->anim_getKeyCount();
            action.run(*path);
            // Runs work the edit may have deferred, so that it falls within this undo step and not
            // into a later one.
            SimpleTask::sProcessAll();
            // Both ends the step and tells whether anything was recorded.
            ASSERT_TRUE(scene->newUndoRedoSet());
            EXPECT_EQ(scene->getUndoRedoStack()->undoText(), QString("Undo ") + action.name);
            const auto after = valuesOf(*path);
            EXPECT_TRUE(keysMatch(*path));
            EXPECT_FALSE(path->isTransformed());
            if (keys == Keys::recordingOff) {
                // Frame 5 has no key, so recording adds one and 2 becomes 3. The undo below has to
                // take it out again.
                EXPECT_EQ(path->anim_getKeyCount(), keyCount + 1);
            }
            scene->undo();
            EXPECT_TRUE(sameValues(valuesOf(*path), before));
            EXPECT_EQ(path->anim_getKeyCount(), keyCount);
            scene->redo();
            EXPECT_TRUE(sameValues(valuesOf(*path), after));
        }
    }
}

TEST_F(PathFixture, FailedEditsChangeAndRecordNothing)
{
    const Action failing[] = {
        {"bad id", [](SmartPathAnimator& p) { p.actionRemoveNode(17, false); }},
        {"not neighbours", [](SmartPathAnimator& p) { p.actionMergeNodes(0, 3); }},
        {"not neighbours", [](SmartPathAnimator& p) { p.actionDisconnectNodes(0, 2); }},
        {"single node", [](SmartPathAnimator& p) { p.actionInsertNodeBetween(3, 3, 0.5); }},
        {"dissolved end",
         [](SmartPathAnimator& p) {
             p.actionReplaceSegments(0, 9, {qCubicSegment2D({0, 0}, {1, 1}, {2, 2}, {3, 3})});
         }},
        {"bad id", [](SmartPathAnimator& p) { p.actionPromoteToNormal(-1); }},
    };
    for (const Keys keys : {Keys::none, Keys::onFrame, Keys::recordingOff, Keys::between}) {
        for (const auto& action : failing) {
            SCOPED_TRACE(std::string(action.name) + ", " + keysName(keys));
            setUpNew(keys);
            const auto before = valuesOf(*path);
            EXPECT_THROW(action.run(*path), std::exception);
            // sameValues compares counts too, so in the recording state this also shows that the
            // failed edit left no key at frame 5.
            EXPECT_TRUE(sameValues(valuesOf(*path), before));
            EXPECT_FALSE(path->isTransformed());
            // An edit may throw after a key's value transform has begun; none may stay open once
            // the exception is out.
            for (const auto k : path->anim_getKeys())
                EXPECT_FALSE(static_cast<SmartPathKey*>(k)->valueTransformStarted());
            EXPECT_FALSE(scene->newUndoRedoSet());
        }
    }
}

TEST_F(PathFixture, KeyOnTheFrameGetsTheEditAndTheBaseFollows)
{
    setUp(Keys::onFrame);
    path->actionInsertNodeBetween(0, 1, 0.5);
    const auto key0 = path->anim_getKeyAtRelFrame<SmartPathKey>(0);
    const auto key10 = path->anim_getKeyAtRelFrame<SmartPathKey>(10);
    // The key on the current frame gets a normal node. The other gets a dissolved one at the same
    // id, which keeps the node counts equal.
    EXPECT_TRUE(key0->getValue().getNodePtr(1)->isNormal());
    EXPECT_TRUE(key10->getValue().getNodePtr(1)->isDissolved());
    // the symmetric neighbour turns smooth in the current value only
    EXPECT_EQ(key0->getValue().getNodePtr(2)->getCtrlsMode(), CtrlsMode::smooth);
    EXPECT_EQ(key10->getValue().getNodePtr(2)->getCtrlsMode(), CtrlsMode::symmetric);
    EXPECT_TRUE(path->getBaseValue().sameValueAs(key0->getValue()));
}

TEST_F(PathFixture, RemovingTheLastNodeTakesThePathOutInOneStep)
{
    const auto collection = SelfRef::sCreate<SmartPathCollection>();
    scene->ca_removeChild(path);
    scene->ca_addChild(collection);
    // The path sits in a collection here because losing its last node takes it out of its parent,
    // which the test sees by the number of children.
    collection->addChild(path);
    path->getBaseValueRef() = SmartPath(list({corner({1, 1})}, false));
    scene->newUndoRedoSet();
    path->actionRemoveNode(0, false);
    EXPECT_EQ(collection->ca_getNumberOfChildren(), 0);
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Remove Node");
    scene->undo();
    ASSERT_EQ(collection->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(path->getBaseValue().getNodeCount(), 1);
}

TEST_F(PathFixture, ConnectingPathsUndoesForBoth)
{
    setUp(Keys::onFrame);
    const auto other = SelfRef::sCreate<SmartPathAnimator>();
    scene->ca_addChild(other);
    other->getBaseValueRef() = SmartPath(openShape(200));
    other->anim_appendKey(
        StdSelfRef::sCreate<SmartPathKey>(SmartPath(openShape(300)), 5, other.get()));
    other->updateBaseValue();
    scene->newUndoRedoSet();
    const auto before = valuesOf(*path);
    const auto otherBefore = valuesOf(*other);
    path->actionAppendMoveAllFrom(other.get());
    // Keys at 0 and 10 here and at 5 in the other path give three; five nodes from each side make
    // ten.
    EXPECT_EQ(path->anim_getKeyCount(), 3);
    EXPECT_TRUE(keysMatch(*path));
    EXPECT_EQ(path->getBaseValue().getNodeCount(), 10);
    EXPECT_TRUE(other->getBaseValue().isEmpty());
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Connect Paths");
    scene->undo();
    EXPECT_TRUE(sameValues(valuesOf(*path), before));
    EXPECT_TRUE(sameValues(valuesOf(*other), otherBefore));
}

TEST_F(PathFixture, PathAtAFrameInterpolatesBetweenWholeFrames)
{
    setUp(Keys::onFrame);
    scene->anim_setAbsFrame(2);
    const auto first = path->anim_getKeyAtRelFrame<SmartPathKey>(0)->getValue().getPathAt();
    const auto last = path->anim_getKeyAtRelFrame<SmartPathKey>(10)->getValue().getPathAt();
    EXPECT_EQ(path->getPathAtRelFrame(0), first);
    // Outside the keys the nearest one holds: frame -3 shows key 0, frame 14 shows key 10.
    EXPECT_EQ(path->getPathAtRelFrame(-3), first);
    EXPECT_EQ(path->getPathAtRelFrame(14), last);
    EXPECT_EQ(path->getPathAtRelFrame(2), path->getCurrentPath());
    // a motion-blur sample between frames is not the frame shown now
    const auto between = path->getPathAtRelFrame(2.4);
    // 2.4 must be neither rounded down to the current frame 2 nor up to 3.
    EXPECT_NE(between, path->getCurrentPath());
    EXPECT_NE(between, path->getPathAtRelFrame(3));
    scene->ca_removeChild(path);
    const auto bare = SelfRef::sCreate<SmartPathAnimator>();
    bare->getBaseValueRef() = SmartPath(openShape(7));
    EXPECT_EQ(bare->getPathAtRelFrame(3.5), openShape(7).toSkPath());
}

// promoting a key's dissolved nodes is kept between frames: every way a value
// changes, in place included, gives what a path without that history gives
TEST_F(PathFixture, KeptPromotionFollowsEveryChangeOfTheKeys)
{
    // node 2 dissolved in the first key, normal in the second
    NodeList other = openShape(50);
    // Giving node 2 points of its own makes it normal here and dissolved in the first key, so a
    // blend has to promote the one in the first key.
    other.getList().at(2)->setType(NodeType::normal);
    other.getList().at(2)->setP1({50, 60});
    other.getList().at(2)->setC0({45, 60});
    other.getList().at(2)->setC2({55, 60});
    setUp(Keys::onFrame, openShape(0), other);
    // The reference is a new path with the same key values. It has nothing kept from earlier
    // calls, so a stale promotion in path shows as a difference. It is built anew for each call
    // because the keys change between the steps.
    const auto fresh = [&](const qreal frame) {
        const auto copy = SelfRef::sCreate<SmartPathAnimator>();
        for (const auto key : path->anim_getKeys()) {
            const auto k = static_cast<const SmartPathKey*>(key);
            copy->anim_appendKey(
                StdSelfRef::sCreate<SmartPathKey>(k->getValue(), k->getRelFrame(), copy.get()));
        }
        return copy->getPathAtRelFrame(frame);
    };
    const auto expectFresh = [&](const char* step) {
        for (const qreal frame : {2.5, 7.25})
            EXPECT_EQ(path->getPathAtRelFrame(frame), fresh(frame)) << step << " " << frame;
    };
    expectFresh("first");
    // The second call may use what the first one kept, and has to give the same.
    expectFresh("again");

    // a handle's in-place edit of the key shown, before its deferred report
    scene->anim_setAbsFrame(10);
    // The scene is on frame 10, so this changes that key's value directly. The deferred report has
    // not run yet when expectFresh compares, so the change has to be noticed without it.
    path->getCurrentlyEdited()->actionSetNormalNodeValues(1, {25, 40}, {35, 45}, {45, 50});
    path->scheduleCurrentChangeReport();
    expectFresh("in place");
    SimpleTask::sProcessAll();
    // an edit of every key, its undo, and a key removed
    path->actionReverseAll();
    expectFresh("edit");
    scene->newUndoRedoSet();
    scene->undo();
    expectFresh("undo");
    scene->anim_setAbsFrame(4);
    EXPECT_EQ(path->getCurrentPath(), fresh(4));
    path->anim_removeKey(path->anim_getKeyAtRelFrame(10)->ref<Key>());
    // One key is left, so it holds at any frame. The in-place edit went to key 10 and the reversal
    // was undone, so key 0 still equals openShape(0).
    EXPECT_EQ(path->getPathAtRelFrame(2.5), openShape(0).toSkPath());
}

TEST_F(PathFixture, ApplyingATransformUndoesWholeWithKeys)
{
    setUp(Keys::onFrame);
    const auto before = valuesOf(*path);
    path->applyTransform(QMatrix().translate(10, 20));
    // Key 10 is not the one on the current frame, yet it moves too: node 0 goes from (0, 50) by
    // (10, 20) to (10, 70).
    EXPECT_EQ(path->anim_getKeyAtRelFrame<SmartPathKey>(10)->getValue().getNodePtr(0)->p1(),
              QPointF(10, 70));
    scene->pushUndoRedoName("Apply Transform");
    ASSERT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_TRUE(sameValues(valuesOf(*path), before));
}

TEST_F(PathFixture, PastingPadsOneSideAndIsOneStep)
{
    const struct
    {
        const char* what;
        NodeList pasted;
        bool keysClosed;
    } cases[] = {
        {"fewer nodes", list({corner({0, 0}), corner({5, 5})}, false), false},
        {"more nodes",
         list({corner({0, 0}), corner({1, 0}), corner({2, 0}), corner({3, 0}), corner({4, 0}),
               corner({5, 0}), corner({6, 0})},
              false),
         false},
        {"one node", list({corner({3, 3})}, false), false},
        {"open onto closed", list({corner({0, 0}), corner({5, 5})}, false), true},
        {"closed onto open", list({corner({0, 0}), corner({5, 5}), corner({0, 5})}, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replacePath();
        auto shape = openShape(0);
        auto other = openShape(50);
        shape.setClosed(c.keysClosed);
        other.setClosed(c.keysClosed);
        setUp(Keys::recordingOff, shape, other);
        const auto before = valuesOf(*path);
        // The pasted value becomes a third key, between 0 and 10. The side with fewer nodes is
        // padded: two open pasted nodes need three more to reach five, while seven pasted nodes
        // need two more in each older key.
        ASSERT_NO_THROW(path->pastePath(7, SmartPath(c.pasted)));
        ASSERT_EQ(path->anim_getKeyCount(), 3);
        EXPECT_TRUE(keysMatch(*path));
        const auto pastedKey = path->anim_getKeyAtRelFrame<SmartPathKey>(7);
        // Padding and matching the closed flag must not alter the pasted curve. For the closed
        // triangle a lost closing line would show, as (0, 2.5) lies about 1.77 from the nearest
        // other edge.
        EXPECT_LT(shapeDistance(pastedKey->getValue().getPathAt(), c.pasted.toSkPath()), 0.05);
        // 8.5 lies between the pasted key and key 10, and interpolating throws when node counts or
        // closed flags differ.
        EXPECT_NO_THROW(path->getPathAtRelFrame(8.5));
        ASSERT_TRUE(scene->newUndoRedoSet());
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Paste Path");
        scene->undo();
        EXPECT_TRUE(sameValues(valuesOf(*path), before));
    }
    // Pasting an empty path has to leave no step behind.
    path->pastePath(3, SmartPath());
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(PathFixture, DetachedNodesBecomeANewPathWithTheSameKeys)
{
    setUp(Keys::onFrame);
    // Cuts nodes 3 and 4 off, which are the two nodes counted below. createFromDetached collects
    // the detached nodes of the values into one new path with keys at the same frames.
    path->actionDisconnectNodes(2, 3);
    const auto created = path->createFromDetached();
    ASSERT_TRUE(created);
    ASSERT_EQ(created->anim_getKeyCount(), 2);
    EXPECT_EQ(created->anim_getKeyAtIndex<SmartPathKey>(1)->getRelFrame(), 10);
    EXPECT_EQ(created->getBaseValue().getNodeCount(), 2);
    for (const auto& value : valuesOf(*path))
        EXPECT_TRUE(value.getLastDetached().isEmpty());
    // The first call emptied what was detached, so a second one has nothing to build from and
    // returns null.
    EXPECT_FALSE(path->createFromDetached());
}

TEST_F(PathFixture, ModeChangesAreUndoableAndSignalled)
{
    int emitted = 0;
    QObject::connect(path.get(), &SmartPathAnimator::pathBlendModeChagned,
                     [&emitted]() { emitted++; });
    path->setMode(SmartPathAnimator::normal);
    // normal is the mode already set, so neither a signal nor an undo step may come of it.
    EXPECT_EQ(emitted, 0);
    EXPECT_FALSE(scene->newUndoRedoSet());
    path->setMode(SmartPathAnimator::divide);
    ASSERT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_EQ(path->getMode(), SmartPathAnimator::normal);
    // One for setting divide and one for undoing it.
    EXPECT_EQ(emitted, 2);
}

TEST_F(PathFixture, BinaryRecordRoundTripsAndRefusesMismatchedKeys)
{
    setUp(Keys::onFrame);
    path->prp_setName("outline");
    path->setMode(SmartPathAnimator::exclude);
    const auto data =
        tabled::write([this](kWriteStream& dst) { path->prp_writeProperty_impl(dst); });
    // The same data is read as two versions. Taken as version 3 the record gives no name, so the
    // path is called path, while mode and keys come out alike.
    for (const int version : {FileFooter::sCurrentVersion, 3}) {
        const auto read = SelfRef::sCreate<SmartPathAnimator>();
        tabled::read(
            data, [&read](kReadStream& src) { read->prp_readProperty_impl(src); }, version);
        EXPECT_EQ(read->anim_getKeyCount(), 2);
        EXPECT_EQ(read->getMode(), SmartPathAnimator::exclude);
        EXPECT_EQ(read->prp_getName(), version > 3 ? "outline" : "path");
        EXPECT_TRUE(read->anim_getKeyAtIndex<SmartPathKey>(1)->getValue().sameValueAs(
            path->anim_getKeyAtIndex<SmartPathKey>(1)->getValue()));
    }
    // Editing one key through getValueRef goes round the path, whose own edits keep the keys
    // alike. Key 1 now has four nodes and key 0 five; writing accepts that, reading has to throw.
    path->anim_getKeyAtIndex<SmartPathKey>(1)->getValueRef().actionRemoveNode(0, false);
    const auto bad =
        tabled::write([this](kWriteStream& dst) { path->prp_writeProperty_impl(dst); });
    const auto read = SelfRef::sCreate<SmartPathAnimator>();
    EXPECT_THROW(tabled::read(bad, [&read](kReadStream& src) { read->prp_readProperty_impl(src); }),
                 std::exception);
}

TEST_F(PathFixture, XmlElementRoundTripsKeysAndClosedFlag)
{
    auto shape = openShape(0);
    auto other = openShape(50);
    shape.setClosed(true);
    other.setClosed(true);
    setUp(Keys::onFrame, shape, other);
    path->setMode(SmartPathAnimator::intersect);
    records::XmlContext xml;
    const auto ele = path->prp_writePropertyXKL_impl(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Path");
    EXPECT_EQ(ele.attribute("closed"), "true");
    // Keys are parted by semicolons, so two keys have one.
    EXPECT_EQ(ele.attribute("values").count(';'), 1);
    EXPECT_FALSE(ele.hasAttribute("value"));
    const auto read = SelfRef::sCreate<SmartPathAnimator>();
    read->prp_readPropertyXKL_impl(ele, xml.importer());
    ASSERT_EQ(read->anim_getKeyCount(), 2);
    EXPECT_EQ(read->getMode(), SmartPathAnimator::intersect);
    for (int i = 0; i < 2; i++)
        EXPECT_TRUE(read->anim_getKeyAtIndex<SmartPathKey>(i)->getValue().isClosed());

    // QDomElement copies share one node, so these changes reach ele as well; the checks that need
    // the intact element have to come first.
    auto noClosed = ele;
    noClosed.removeAttribute("closed");
    // The first key has a normal and a dissolved node, the second only one node, so the counts
    // clash.
    noClosed.setAttribute("values", "* * 0 0 * * 2,0.5;* * 0 0 * * 2");
    const auto damaged = SelfRef::sCreate<SmartPathAnimator>();
    EXPECT_THROW(damaged->prp_readPropertyXKL_impl(noClosed, xml.importer()), std::exception);
}

TEST_F(PathFixture, XmlModeOutsideTheEnumerationFailsNamingIt)
{
    setUp(Keys::onFrame);
    records::XmlContext xml;
    auto ele = path->prp_writePropertyXKL_impl(xml.exporter());
    // 6 reads as divide and 7 is already refused, which pins the upper end of the range; -1 tests
    // the lower side.
    const struct
    {
        const char* mode;
        const char* failure; // empty when it reads
    } cases[] = {{"6", ""},
                 {"7", "Invalid path mode 7"},
                 {"-1", "Invalid path mode -1"},
                 {"63", "Invalid path mode 63"}};
    for (const auto& c : cases) {
        ele.setAttribute("mode", c.mode);
        const auto read = SelfRef::sCreate<SmartPathAnimator>();
        const std::string failure =
            kelotest::failureOf([&]() { read->prp_readPropertyXKL_impl(ele, xml.importer()); });
        if (*c.failure)
            EXPECT_NE(failure.find(c.failure), std::string::npos) << c.mode << failure;
        else
            EXPECT_EQ(read->getMode(), SmartPathAnimator::divide) << failure;
    }
}

TEST(ReplaceNodeIds, SpreadsTheShorterSideOverTheLonger)
{
    // The ids say which places of the longer side the shorter one takes, whichever argument is
    // longer. They fit (i + 1) * (longer + 1) / (shorter + 1), rounded with halves up, minus 1.
    // For 5 and 9 the quotients are 1.67, 3.33, 5, 6.67 and 8.33, which give 1, 2, 4, 6 and 7.
    const struct
    {
        int a;
        int b;
        QVector<int> ids;
    } cases[] = {
        {2, 3, {0, 2}}, {3, 4, {0, 2, 3}},       {2, 4, {1, 2}}, {4, 2, {1, 2}},
        {1, 2, {1}},    {5, 9, {1, 2, 4, 6, 7}}, {0, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(replaceNodeIds(c.a, c.b), c.ids);
    }
}

namespace {
NodeList squareOf(int n)
{
    // n corners around a circle of radius 50
    ListOfNodes nodes;
    for (int i = 0; i < n; i++) {
        // The replacement test computes its stroke ends with the same formula, so they fall
        // exactly on the nodes; node 0 is at (50, 0).
        const double angle = 2 * M_PI * i / n;
        nodes.append(corner({50 * std::cos(angle), 50 * std::sin(angle)}));
    }
    NodeList result(std::move(nodes));
    result.setClosed(true);
    return result;
}

QList<qCubicSegment2D> strokeThrough(const QList<QPointF>& points)
{
    QList<qCubicSegment2D> result;
    for (int i = 1; i < points.count(); i++) {
        const QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        // Controls at the thirds make each cubic straight and evenly paced. Four points give three
        // segments with two joints; fewer than two points give an empty list.
        result << qCubicSegment2D(a, a + (b - a) / 3, b - (b - a) / 3, b);
    }
    return result;
}
} // namespace

TEST_F(PathFixture, ReplacementMatchesTheNodeCountOfEveryKey)
{
    const auto p = [](int i, int n) {
        const double angle = 2 * M_PI * i / n;
        return QPointF(50 * std::cos(angle), 50 * std::sin(angle));
    };
    // from node 0 to node 3 of eight, through two joints instead of two inner nodes
    const auto sameCount = strokeThrough({p(0, 8), QPointF(40, 40), QPointF(0, 60), p(3, 8)});
    setUp(Keys::none, squareOf(8));
    path->actionReplaceSegments(0, 3, sameCount);
    EXPECT_EQ(path->getBaseValue().getNodeCount(), 8);
    // The two joints take the place of nodes 1 and 2, so the other ids stay and node 2 sits on the
    // second joint.
    EXPECT_EQ(path->getBaseValue().getNodePtr(2)->p1(), QPointF(0, 60));

    // fewer joints: without keys the surplus goes, with keys it dissolves
    const auto fewer = strokeThrough({p(0, 8), QPointF(30, 50), p(3, 8)});
    setUp(Keys::none, squareOf(8));
    path->actionReplaceSegments(0, 3, fewer);
    EXPECT_EQ(path->getBaseValue().getNodeCount(), 7);
    setUp(Keys::onFrame, squareOf(8), squareOf(8));
    path->actionReplaceSegments(0, 3, fewer);
    EXPECT_TRUE(keysMatch(*path));
    // With keys the count stays eight, since key 10 keeps all its nodes: the surplus node is
    // dissolved in the current value, and none is dissolved in key 10.
    EXPECT_EQ(kinds(path->getCurrentlyEdited()->getNodesRef()).count('D'), 1);
    EXPECT_EQ(
        kinds(path->anim_getKeyAtRelFrame<SmartPathKey>(10)->getValue().getNodesRef()).count('D'),
        0);

    // more joints: new nodes are dissolved in the other key
    const auto more = strokeThrough(
        {p(0, 8), QPointF(45, 30), QPointF(30, 45), QPointF(10, 55), QPointF(-10, 55), p(3, 8)});
    setUp(Keys::onFrame, squareOf(8), squareOf(8));
    scene->newUndoRedoSet();
    const auto before = valuesOf(*path);
    path->actionReplaceSegments(0, 3, more);
    EXPECT_TRUE(keysMatch(*path));
    // Four joints against two inner nodes add two: 8 + 2 = 10. The new ones are normal in the
    // current value and dissolved in key 10.
    EXPECT_EQ(path->getCurrentlyEdited()->getNodeCount(), 10);
    EXPECT_EQ(kinds(path->getCurrentlyEdited()->getNodesRef()), "NNNNNNNNNN");
    EXPECT_EQ(
        kinds(path->anim_getKeyAtRelFrame<SmartPathKey>(10)->getValue().getNodesRef()).count('D'),
        2);
    ASSERT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_TRUE(sameValues(valuesOf(*path), before));
}

TEST_F(PathFixture, ReplacementAcrossTheMissingClosingSegmentClosesEveryKey)
{
    auto open = list({corner({0, 0}), corner({50, 0}), corner({100, 0}), corner({100, 50})}, false);
    setUp(Keys::onFrame, open, open);
    // a stroke from the last node back to the first, far from the path itself
    path->actionReplaceSegments(3, 0, strokeThrough({{100, 50}, {50, 80}, {0, 0}}));
    // The stroke fills the gap between the last and the first node, so the closed flag has to
    // change in the other key and the base value too, not just in the key being edited.
    for (const auto& value : valuesOf(*path))
        EXPECT_TRUE(value.isClosed());
    // No node lay between 3 and 0, so the joint (50, 80) is simply added: 4 + 1 = 5.
    EXPECT_EQ(path->getCurrentlyEdited()->getNodeCount(), 5);
    EXPECT_TRUE(keysMatch(*path));
}

/*
 * Checks how a collection of paths combines its children into one shape, and how it records, loads
 * and undoes changes to them. The fixture puts the collection in a scene, so edits reach the
 * scene's undo stack and can be closed into sets. Shape tests sample the combined path at points
 * instead of comparing outlines. Record tests write a collection to binary or XML, damage one
 * child, and read the result into a fresh collection, where the healthy children and the fill type
 * must survive.
 */
#include "../recordhelpers.h"
#include "../streamtable.h"
#include "pathtesthelpers.h"

#include "Animators/SmartPath/smartpathcollection.h"
#include "Segments/pointhelpers.h"
#include "canvas.h"
#include "support/kelotest.h"
#include "undoredostack.h"

#include <gtest/gtest.h>

using namespace pathtest;

namespace {

// The contour begins at (x, y), so node 0 of a path made from it is that corner. The loading tests
// use this to tell which square they got back.
kPath square(float x, float y, float size)
{
    kPath path;
    path.moveTo(x, y).lineTo(x + size, y).lineTo(x + size, y + size).lineTo(x, y + size).close();
    return path;
}

// Adding the collection to the scene may itself be recorded, so the constructor closes the undo
// set and each test begins with an open set of its own.
class CollectionFixture : public ::testing::Test
{
protected:
    CollectionFixture()
    {
        scene->ca_addChild(paths);
        scene->newUndoRedoSet();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<SmartPathCollection> paths = SelfRef::sCreate<SmartPathCollection>();
};

} // namespace

// A square at 0..100 followed by one at 50..150 in each mode, sampled in the
// first only, in both, in the second only and outside both.
TEST_F(CollectionFixture, ModesCombineWithThePathsBefore)
{
    // Each string has one digit per sample point, 1 for filled. For exclude, the point in the
    // first square gives 1, the overlap 0, the second square 1 and the point outside 0, hence
    // "1010". The last row uses a number that none of the named modes is expected to cover, and it
    // must combine as normal does.
    const struct
    {
        int mode;
        const char* filled; // first only, both, second only, outside
    } cases[] = {
        {SmartPathAnimator::normal, "1110"},    {SmartPathAnimator::add, "1110"},
        {SmartPathAnimator::remove, "1000"},    {SmartPathAnimator::removeReverse, "0010"},
        {SmartPathAnimator::intersect, "0100"}, {SmartPathAnimator::exclude, "1010"},
        {SmartPathAnimator::divide, "1100"},    {7, "1110"},
    };
    // both as node lists: the outline kept from a line path would meet curves
    paths->addChild(SelfRef::sCreate<SmartPathAnimator>(SmartPath(square(0, 0, 100))));
    // Kept in a variable because only the second path's mode changes between cases; the mode of a
    // path decides how it joins the result of the paths before it.
    const auto second = SelfRef::sCreate<SmartPathAnimator>(SmartPath(square(50, 50, 100)));
    paths->addChild(second);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        second->setMode(static_cast<SmartPathAnimator::Mode>(c.mode));
        kPath result;
        ASSERT_NO_THROW(result = paths->getPathAtRelFrame(0));
        QString filled;
        for (const auto& p :
             {QPointF(25, 25), QPointF(75, 75), QPointF(125, 125), QPointF(175, 175)})
            filled += result.contains(p.x(), p.y()) ? '1' : '0';
        EXPECT_EQ(filled, c.filled);
        // Dividing fills the same area as the first square alone, so the samples can't show that a
        // cut was made. The two pieces are the overlap at 50..100 and the L-shaped rest.
        if (c.mode == SmartPathAnimator::divide) {
            EXPECT_EQ(gBreakApart(result).count(), 2);
        }
    }
}

TEST_F(CollectionFixture, FirstPathAgainstNothingAndFillType)
{
    // The first path is combined with an empty result. Removing from nothing or intersecting with
    // nothing leaves nothing, while excluding against nothing leaves the path itself.
    const auto only = paths->createNewPath(square(0, 0, 10));
    for (const auto mode : {SmartPathAnimator::remove, SmartPathAnimator::intersect}) {
        only->setMode(mode);
        EXPECT_TRUE(paths->getPathAtRelFrame(0).isEmpty());
    }
    only->setMode(SmartPathAnimator::exclude);
    EXPECT_TRUE(paths->getPathAtRelFrame(0).contains(5, 5));

    // The inner square runs the same way round as the outer one, so (5, 5) is wound twice: filled
    // under winding, a hole under evenOdd. This needs both contours to be kept in the result.
    paths->createNewPath(square(2, 2, 6));
    only->setMode(SmartPathAnimator::normal);
    // Closes the set holding the mode changes and the new path, so that the undo below takes back
    // the fill type alone.
    scene->newUndoRedoSet();
    paths->setFillType(kPath::FillType::evenOdd);
    EXPECT_FALSE(paths->getPathAtRelFrame(0).contains(5, 5));
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_TRUE(paths->getPathAtRelFrame(0).contains(5, 5));
    // The undo has already brought winding back, so this sets the present value, and nothing may
    // be recorded for it.
    paths->setFillType(kPath::FillType::winding);
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(CollectionFixture, ColoursFollowTheIndexAndSelectionPicksWhatDraws)
{
    // Index 6 has the colour of index 0, so the colours repeat. Colours belong to the index and
    // not to the path: once entry 1 is removed, the path created third sits at index 1 and takes
    // that colour.
    QList<SmartPathAnimator*> list;
    for (int i = 0; i < 7; i++)
        list << paths->createNewPath();
    EXPECT_EQ(list.at(6)->getPathColor(), SmartPathCollection::sPathColor(0));
    paths->removeChild(list.at(1)->ref<SmartPathAnimator>());
    EXPECT_EQ(list.at(2)->getPathColor(), SmartPathCollection::sPathColor(1));

    // While a path is selected, an unselected one doesn't draw on the canvas. With the selection
    // gone, the unselected path draws again.
    list.at(3)->prp_setSelected(true);
    EXPECT_TRUE(list.at(3)->prp_drawingOnCanvasEnabled());
    EXPECT_FALSE(list.at(2)->prp_drawingOnCanvasEnabled());
    list.at(3)->prp_setSelected(false);
    EXPECT_TRUE(list.at(2)->prp_drawingOnCanvasEnabled());
}

TEST_F(CollectionFixture, NewSubPathStartsWithOneNodeInOneStep)
{
    scene->newUndoRedoSet();
    ASSERT_TRUE(paths->createNewSubPathAtPos({3, 4}));
    ASSERT_EQ(paths->ca_getNumberOfChildren(), 1);
    const auto& value = paths->childAt(0)->getBaseValue();
    ASSERT_EQ(value.getNodeCount(), 1);
    EXPECT_EQ(value.getNodePtr(0)->p1(), QPointF(3, 4));
    // The new path and its first node must share one undo set; a single undo then leaves the
    // collection empty.
    ASSERT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_EQ(paths->ca_getNumberOfChildren(), 0);
}

TEST_F(CollectionFixture, LoadingSplitsContoursAndSkipsLoneMoves)
{
    kPath path = square(0, 0, 10);
    path.addPath(square(20, 0, 10));
    // A move with no segment after it makes a contour without anything to draw, so only the two
    // squares become children, in contour order.
    path.moveTo(50, 50);
    paths->loadSkPath(path);
    ASSERT_EQ(paths->ca_getNumberOfChildren(), 2);
    EXPECT_EQ(paths->childAt(1)->getBaseValue().getNodePtr(0)->p1(), QPointF(20, 0));
}

TEST_F(CollectionFixture, RecordsKeepFillTypeAndSkipDamagedPaths)
{
    for (int i = 0; i < 3; i++)
        paths->createNewPath(square(i * 20, 0, 10))->prp_setName(QString("p%1").arg(i));
    // Differs from winding, the type a collection has when none is read, so a fill type lost on
    // the way would show.
    paths->setFillType(kPath::FillType::evenOdd);

    const auto binary =
        tabled::write([this](kWriteStream& dst) { paths->prp_writeProperty_impl(dst); });
    const auto fromBinary = SelfRef::sCreate<SmartPathCollection>();
    tabled::read(binary, [&](kReadStream& src) { fromBinary->prp_readProperty_impl(src); });
    EXPECT_EQ(fromBinary->ca_getNumberOfChildren(), 3);
    EXPECT_EQ(fromBinary->getFillType(), kPath::FillType::evenOdd);

    records::XmlContext xml;
    auto ele = paths->prp_writePropertyXKL_impl(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Paths");
    EXPECT_EQ(ele.attribute("fillType"), "1");
    // the second path's keys differ in node count
    auto second = ele.childNodes().at(1).toElement();
    second.removeAttribute("value");
    // Two keys separated by a semicolon: the first has one node, the second has two, separated by
    // a comma. The attributes below also hold two entries each, so the node count is the only
    // mismatch.
    second.setAttribute("values", "* * 0 0 * * 2;* * 0 0 * * 2,* * 1 1 * * 2");
    second.setAttribute("frames", "* 0 *;* 5 *");
    second.setAttribute("ctrlModes", "2;2");
    second.setAttribute("ctrlValues", "* *;* *");
    kelotest::clearShownMessages();
    const auto fromXml = SelfRef::sCreate<SmartPathCollection>();
    fromXml->prp_readPropertyXKL_impl(ele, xml.importer());
    // The damaged path is dropped and the one after it moves up, so p2 is found at index 1. One
    // message is shown for the one skipped path.
    ASSERT_EQ(fromXml->ca_getNumberOfChildren(), 2);
    EXPECT_EQ(fromXml->childAt(1)->prp_getName(), "p2");
    EXPECT_EQ(fromXml->getFillType(), kPath::FillType::evenOdd);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);

    // Without the attribute the reader falls back to winding.
    ele.removeAttribute("fillType");
    const auto noFillType = SelfRef::sCreate<SmartPathCollection>();
    noFillType->prp_readPropertyXKL_impl(ele, xml.importer());
    EXPECT_EQ(noFillType->getFillType(), kPath::FillType::winding);
    EXPECT_TRUE(SelfRef::sCreate<SmartPathCollection>()
                    ->prp_writePropertyXKL_impl(xml.exporter())
                    .isNull());
}

TEST_F(CollectionFixture, DamagedBinaryChildIsSkipped)
{
    const auto good = [](float x) {
        const auto path = SelfRef::sCreate<SmartPathAnimator>(square(x, 0, 10));
        return path;
    };
    // a hand-made list whose middle child holds a node list of an impossible count
    const auto data = tabled::write([&](kWriteStream& dst) {
        dst << 3;
        for (int i = 0; i < 3; i++) {
            // Reserves room for the position where this child ends, filled in once the child is
            // written. With it a reader can leave a damaged child and go on at the next one.
            const auto future = dst.planFuturePos();
            if (i == 1) {
                dst << 0 << -7;
            } else {
                good(i * 20.f)->prp_writeProperty(dst);
            }
            dst.assignFuturePos(future);
        }
        // Follows the children, so it reads back as evenOdd only if the reader stood at the right
        // place after the skipped child.
        const qint32 fillType = 1;
        dst.write(&fillType, sizeof(fillType));
    });
    kelotest::clearShownMessages();
    const auto read = SelfRef::sCreate<SmartPathCollection>();
    tabled::read(data, [&](kReadStream& src) { read->prp_readProperty_impl(src); });
    ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
    // The third square starts at 2 * 20 = 40 and takes index 1 because the middle child is left
    // out.
    EXPECT_EQ(read->childAt(1)->getBaseValue().getNodePtr(0)->p1(), QPointF(40, 0));
    EXPECT_EQ(read->getFillType(), kPath::FillType::evenOdd);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
}

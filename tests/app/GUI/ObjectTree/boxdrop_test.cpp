/*
 * Checks how the box list handles drops: which target a pointer position leads to, what a
 * completed drag does to the scene, and what remains after a drop throws. DropNode builds small
 * trees whose answers to drop questions are fixed in advance, so the first and last tests depend
 * on the scroller's search and not on real boxes. The middle test drags a real row, with a hook
 * taking over the drag and sending its events to the scroller.
 */
#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mousedriver.h"

#include "Boxes/containerbox.h"
#include "canvas.h"
#include "exceptions.h"
#include "modalhooks.h"
#include "singlewidgettarget.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "undoredostack.h"

#include <QDrag>
#include <QMimeData>
#include <QSet>

namespace {

using kelotest::BoxListTest;
using kelotest::MouseDriver;

// A node that takes drops on itself and into itself at the given indices.
class DropNode : public SingleWidgetTarget
{
public:
    // The set holds the child indices at which a drop into this node is accepted; index 0 is
    // before the first child, and the child count means appending.
    DropNode(const QString& name, bool on, const QSet<int>& into)
        : mName(name), mOn(on), mInto(into)
    {
    }
    bool SWT_shouldBeVisible(const SWT_RulesCollection&, bool parentSatisfies, bool) const override
    {
        // The rules are ignored, so which rows show depends only on the tree and on what is
        // expanded. The fixed row positions in the tests rely on this.
        return parentSatisfies;
    }
    void SWT_setupAbstraction(SWT_Abstraction* abs, const UpdateFuncs& funcs, int widgetId) override
    {
        // Children are added in the order of mChildren, so rows appear in the order of the add()
        // calls.
        for (const auto& child : mChildren) {
            abs->addChildAbstraction(
                child->SWT_abstractionForWidget(funcs, widgetId)->ref<SWT_Abstraction>());
        }
    }
    bool SWT_dropSupport(const QMimeData*) override { return mOn; }
    bool SWT_dropIntoSupport(int index, const QMimeData*) override { return mInto.contains(index); }
    bool SWT_dropInto(int, const QMimeData*) override
    {
        // Throws out of the drop on request. Otherwise the drop is reported as taken, although
        // nothing is moved.
        if (mFailingDrop)
            RuntimeThrow("The drop failed");
        return true;
    }
    DropNode* add(const QString& name, bool on, const QSet<int>& into)
    {
        mChildren.push_back(std::make_unique<DropNode>(name, on, into));
        // The parent owns the child. The returned pointer stays valid as more children are added,
        // because the vector moves only the owning pointers.
        return mChildren.back().get();
    }
    const QString mName;
    const bool mOn;
    const QSet<int> mInto;
    bool mFailingDrop = false;
    std::vector<std::unique_ptr<DropNode>> mChildren;
};

// One pointer height with the expected target. For a drop into a node, index is the position among
// its children; for a drop on a row it is 0.
struct DropCase
{
    const char* what;
    int y;
    const char* target;
    int index;
    BoxScroller::DropType type;
    // the indicator as a line's y (or a row's top for a drop on a row) and its left x
    int lineY;
    int lineX;
};

TEST_F(BoxListTest, DropTargetsFollowThePointerAndTheTargetsAnswers)
{
    // rows: A 0, B 20, B0 40, B1 60, C 80, E 100, E0 120, D 140; nothing from 160
    DropNode root("root", false, {1, 4, 5});
    root.add("A", false, {});
    DropNode* const b = root.add("B", true, {});
    b->add("B0", false, {});
    b->add("B1", false, {});
    root.add("C", false, {});
    DropNode* const e = root.add("E", false, {});
    e->add("E0", false, {});
    root.add("D", false, {0});
    BoxScroller* const scroller = list->boxScroller();
    // The abstraction is made for this list's id before the root becomes the main target; rows are
    // expanded after that.
    root.SWT_createAbstraction(scroller->getUpdateFuncs(), list->getId());
    list->setMainTarget(&root);
    // B and E must be open for their children to take up rows, which yields the eight rows of 20
    // and the end at 160.
    expand(b);
    expand(e);
    const int h = kSizesUI::widget.get();
    using T = BoxScroller::DropType;
    // For y 115 the pointer is in the lower half of E (100 to 120), whose child E0 fills 120 to
    // 140, so the line is at 140 and the index is 4, after E and before D. For y 85 the root
    // refuses the indices around C, and the search goes up to B. For y 5 it ends at D, whose line
    // is indented by h because the drop makes a child.
    const DropCase cases[] = {
        {"below the last row: appended", 170, "root", 5, T::into, 160, 0},
        {"on a boundary: into the parent first", 20, "root", 1, T::into, 20, 0},
        {"the middle third: on the row first", 30, "B", 0, T::on, 20, 0},
        {"lower half of an expanded row: after its subtree", 115, "root", 4, T::into, 140, 0},
        {"a refusing row: the nearest accepting row above", 85, "B", 0, T::on, 20, 0},
        {"nothing above: the first row below taking children", 5, "D", 0, T::into, 160, h},
    };
    QMimeData data;
    data.setText("x");
    for (const DropCase& c : cases) {
        // a drag enters; the search runs for the point
        QDragEnterEvent enter(QPoint(10, 150), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(scroller, &enter);
        const BoxScroller::DropTarget target = scroller->getClosestDropTarget(c.y);
        ASSERT_NE(target.fTargetParent, nullptr) << c.what;
        // The cast holds because every target in this tree is a DropNode.
        EXPECT_EQ(static_cast<DropNode*>(target.fTargetParent->getTarget())->mName,
                  QString(c.target))
            << c.what;
        EXPECT_EQ(target.fTargetId, c.index) << c.what;
        EXPECT_EQ(target.fDropType, c.type) << c.what;
        EXPECT_EQ(scroller->dropIndicator().top(), c.lineY) << c.what;
        EXPECT_EQ(scroller->dropIndicator().left(), c.lineX) << c.what;
    }
    // a list without a main target has none
    list->setMainTarget(nullptr);
    EXPECT_FALSE(scroller->getClosestDropTarget(30).isValid());
}

TEST_F(BoxListTest, ARowDraggedOntoAGroupMovesIntoItInOneUndoStep)
{
    BoundingBox* const box = addRectangle("box");
    ContainerBox* const group = addGroup("group");
    // Closes the undo set of the setup, so that adding the box and the group is not counted in the
    // drop's step.
    scene->newUndoRedoSet();
    const int setsBefore = scene->getUndoRedoStack()->undoSetCount();
    BoxScroller* const scroller = list->boxScroller();
    BoxSingleWidget* const groupRow = rowFor(group);
    // The centre of a row lies in its middle third, where a drop on the row is tried before one
    // beside it.
    const QPoint onGroup = groupRow->geometry().center();
    bool dropped = false;
    // Runs in place of the drag itself and plays enter, move and drop with the drag's own mime
    // data. The returned action is the drag's result. The previous hook is kept and put back after
    // the release.
    const auto old = ModalHooks::sSetDragHook([&](QDrag* drag, Qt::DropActions actions) {
        QDragEnterEvent enter(onGroup, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scroller, &enter);
        QDragMoveEvent move(onGroup, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scroller, &move);
        QDropEvent drop(onGroup, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scroller, &drop);
        dropped = true;
        return Qt::MoveAction;
    });
    BoxSingleWidget* const row = rowFor(box);
    MouseDriver mouse(row);
    const QPoint at = nameCenter(row);
    mouse.press(at);
    mouse.move(at + QPoint(0, 2 * kSizesUI::widget.get()));
    mouse.release(at + QPoint(0, 2 * kSizesUI::widget.get()));
    ModalHooks::sSetDragHook(old);
    // Without this check a drag that never started would show up only as a wrong parent group.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(box->getParentGroup(), group);
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), setsBefore + 1);
    // A single undo has to bring the box back to the scene, which confirms that the move is one
    // step.
    scene->undo();
    EXPECT_EQ(box->getParentGroup(), scene);
}

TEST_F(BoxListTest, AFailingDropIsReportedOnceAndStillEndsTheAction)
{
    // The root accepts a drop before and after its only child, so the point far below the single
    // row resolves to index 1.
    DropNode root("root", false, {0, 1});
    root.add("A", false, {});
    root.mFailingDrop = true;
    BoxScroller* const scroller = list->boxScroller();
    root.SWT_createAbstraction(scroller->getUpdateFuncs(), list->getId());
    list->setMainTarget(&root);
    settle();
    // an open entry, closed by the action's end
    scene->getUndoRedoStack()->addUndoRedo(
        "pending", []() {}, []() {});
    // Messages from earlier steps are dropped so that the count below covers this drop alone.
    kelotest::clearShownMessages();
    QMimeData data;
    data.setText("x");
    const QPoint below(10, 100);
    QDragEnterEvent enter(below, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scroller, &enter);
    QDropEvent drop(below, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scroller, &drop);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    // The entry opened above was still pending when the drop threw. Finding nothing recording
    // shows that the action was ended despite the exception.
    EXPECT_FALSE(scene->getUndoRedoStack()->recording());
    EXPECT_FALSE(scroller->currentDropTarget().isValid());
}

} // namespace

/*
 * Checks how a scrolled list shows a long tree of entries with just enough row widgets to fill the
 * view. A tree of Node objects is the data, and the fixture puts a list over it in an area of a
 * given height. The tests then scroll or change the tree and compare the names carried by the
 * visible rows. The list and its visible part write to one shared log, which shows the order of
 * their passes. Changes to the tree need a settle before they are checked, while scrolling is
 * checked at once.
 */
#include "app/GUI/mousedriver.h"
#include "app/GUI/shellfixture.h"

#include "GUI/ObjectTree/scrollwidget.h"
#include "GUI/ObjectTree/scrollwidgetvisiblepart.h"
#include "GUI/ObjectTree/singlewidget.h"
#include "GUI/scrollarea.h"
#include "singlewidgettarget.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <memory>

namespace {

using kelotest::ShellTest;

// A node of a small tree, shown whenever its parent lets it.
class Node : public SingleWidgetTarget
{
public:
    explicit Node(const QString& name) : mName(name) {}
    // The rules and the last flag are ignored, so only the expanded or collapsed state above a
    // node decides whether it is shown.
    bool SWT_shouldBeVisible(const SWT_RulesCollection&, bool parentSatisfies, bool) const override
    {
        return parentSatisfies;
    }
    // Children are handed over in the order of mChildren, which is the order the tests expect from
    // the rows.
    void SWT_setupAbstraction(SWT_Abstraction* abs, const UpdateFuncs& funcs, int widgetId) override
    {
        for (const auto& child : mChildren) {
            abs->addChildAbstraction(
                child->SWT_abstractionForWidget(funcs, widgetId)->ref<SWT_Abstraction>());
        }
    }
    // This only extends mChildren and tells no list about it, so the tree has to be complete
    // before buildOver. The returned pointer stays valid when the vector grows, as it holds
    // pointers and not nodes.
    Node* add(const QString& name)
    {
        mChildren.push_back(std::make_unique<Node>(name));
        return mChildren.back().get();
    }
    const QString mName;
    std::vector<std::unique_ptr<Node>> mChildren;
};

// The visible part and the list, each logging its passes.
class LoggingPart : public ScrollWidgetVisiblePart
{
public:
    LoggingPart(MinimalScrollWidget* list, QStringList& log)
        : ScrollWidgetVisiblePart(list), mLog(log)
    {
    }
    void updateVisibleWidgetsContent() override
    {
        // Written before the base does its work, so the log gives the order in which the passes
        // start.
        mLog << "content";
        ScrollWidgetVisiblePart::updateVisibleWidgetsContent();
    }

private:
    // Only a reference, so the log has to outlive the widgets. The fixture keeps it as a member
    // and deletes the area first.
    QStringList& mLog;
};

class LoggingList : public ScrollWidget
{
public:
    // The part is created before the base is constructed. It therefore gets the parameter log,
    // since mLog is not bound yet, and may only store the list pointer at that point.
    LoggingList(ScrollArea* area, QStringList& log)
        : ScrollWidget(new LoggingPart(this, log), area), mLog(log)
    {
    }
    void updateHeight() override
    {
        mLog << "height";
        ScrollWidget::updateHeight();
    }

private:
    QStringList& mLog;
};

class ScrollListTest : public ShellTest
{
protected:
    // a root with the named children; the area shown at the height
    void build(const QStringList& names, int areaHeight)
    {
        root = std::make_unique<Node>("root");
        for (const QString& name : names)
            root->add(name);
        buildOver(areaHeight);
    }
    // a list over the tree held in root
    void buildOver(int areaHeight)
    {
        area = std::make_unique<ScrollArea>();
        list = new LoggingList(area.get(), log);
        area->setWidget(list);
        list->connectToArea();
        // The abstraction is made under this list's id before the root becomes its target.
        // abstractionOf later finds the nodes by the same id.
        root->SWT_createAbstraction(list->visiblePart()->getUpdateFuncs(), list->getId());
        list->setMainTarget(root.get());
        showExposed(area.get(), {200, areaHeight});
        settle();
    }
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // the names the shown rows carry, from the top
    QStringList shownNames() const
    {
        QStringList names;
        // Spare rows are hidden and are skipped. isVisible() is also false while the area is not
        // shown, so the names are there only after showExposed.
        for (QWidget* const row : list->rowWidgets()) {
            if (!row->isVisible())
                continue;
            const auto target = static_cast<SingleWidget*>(row)->getTarget();
            // The casts hold because the tree consists of Node objects only. A visible row is
            // taken to have a target.
            names << static_cast<Node*>(target)->mName;
        }
        return names;
    }
    SWT_Abstraction* abstractionOf(Node* node) const
    {
        return node->SWT_getAbstractionForWidget(list->getId());
    }
    void TearDown() override
    {
        // The widgets go before the tree they show. The opposite order is a case of its own,
        // tested in ADeadTargetHidesTheList.
        area.reset();
        root.reset();
        ShellTest::TearDown();
    }

    QStringList log;
    std::unique_ptr<Node> root;
    std::unique_ptr<ScrollArea> area;
    // Belongs to the area, so it dangles once the area is reset.
    LoggingList* list = nullptr;
};

QStringList numbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; i++)
        names << QString("n%1").arg(i);
    return names;
}

TEST_F(ScrollListTest, RowsFitTheViewport)
{
    build(numbered(10), 110);
    // widget size 20: 120 visible, six rows
    EXPECT_EQ(list->visiblePart()->getVisibleHeight(), 120);
    // 110 / 20 is five and a half rows, which is rounded up so that the half row at the bottom is
    // filled too.
    EXPECT_EQ(list->rowWidgets().count(), 6);
    EXPECT_EQ(list->contentHeight(), 10 * 20 + 30);
    EXPECT_EQ(list->height(), 230);
    EXPECT_EQ(shownNames(), numbered(6));
}

TEST_F(ScrollListTest, ScrollingRebindsFromTheAlignedTop)
{
    build(numbered(10), 110);
    area->verticalScrollBar()->setValue(35);
    // 35 is rounded down to a whole row: 35 / 20 gives 1, so the part sits at 20 and starts with
    // entry 1.
    EXPECT_EQ(list->visiblePart()->y(), 20);
    EXPECT_EQ(shownNames().value(0), "n1");
}

TEST_F(ScrollListTest, ExpandedSubtreesAboveTheViewAreSteppedOverExactly)
{
    // a (a0..a4 expanded), b (b0..b2 collapsed), c, d (d0, d1 expanded), e .. j
    root = std::make_unique<Node>("root");
    for (const char* const name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        root->add(name);
    // Names the children after their parent, so a with a count of 5 gets a0 to a4.
    const auto grow = [this](int index, int count) {
        Node* const node = root->mChildren[index].get();
        for (int i = 0; i < count; i++)
            node->add(node->mName + QString::number(i));
    };
    grow(0, 5);
    grow(1, 3);
    grow(3, 2);
    buildOver(110);
    // With a and d open there are 10 + 5 + 2 = 17 rows. The three children of b stay collapsed and
    // must add nothing.
    abstractionOf(root->mChildren[0].get())->setContentVisible(true);
    abstractionOf(root->mChildren[3].get())->setContentVisible(true);
    settle();
    const QStringList order{"a",  "a0", "a1", "a2", "a3", "a4", "b", "c", "d",
                            "d0", "d1", "e",  "f",  "g",  "h",  "i", "j"};
    EXPECT_EQ(list->contentHeight(), order.count() * 20 + 30);
    // Tries each start from 0 to 11 that still fills six rows, so the top row falls before, inside
    // and after the open subtrees.
    for (int first = 0; first + 6 <= order.count(); first++) {
        area->verticalScrollBar()->setValue(first * 20);
        EXPECT_EQ(shownNames(), order.mid(first, 6)) << first;
    }
    // collapsing a subtree above the view: the rows below move up by its rows
    abstractionOf(root->mChildren[0].get())->setContentVisible(false);
    settle();
    // Only a is kept from the first six names, which leaves 12 rows.
    const QStringList collapsed = order.mid(0, 1) + order.mid(6);
    // The jumps go down, up and down again, so the result cannot depend on scrolling in order.
    // Starting at 6 shows exactly the last six of the 12 rows.
    for (const int first : {6, 2, 5}) {
        area->verticalScrollBar()->setValue(first * 20);
        EXPECT_EQ(shownNames(), collapsed.mid(first, 6)) << first;
    }
}

TEST_F(ScrollListTest, ReportsAreMergedIntoOnePassHeightFirst)
{
    build(numbered(10), 110);
    // Building the list has logged passes of its own.
    log.clear();
    ScrollWidgetVisiblePart* const part = list->visiblePart();
    part->planContentUpdate();
    part->planContentUpdate();
    part->planHeightUpdate();
    part->planContentUpdate();
    // Planning only notes the request, and the work waits for the events. Three content requests
    // and one for the height end as one pass each, with the height first although it was asked for
    // third.
    EXPECT_TRUE(log.isEmpty());
    settle();
    EXPECT_EQ(log, (QStringList{"height", "content"}));
}

TEST_F(ScrollListTest, ADeadTargetHidesTheList)
{
    build(numbered(3), 110);
    ASSERT_TRUE(list->isVisible());
    // The tree dies while the list still has it as its target.
    root.reset();
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->visiblePart()->filledRowCount(), 0);
    for (QWidget* const row : list->rowWidgets())
        EXPECT_TRUE(row->isHidden());
}

TEST_F(ScrollListTest, WheelStepsMoveOneRowAndIgnoreSidewaysSteps)
{
    build(numbered(30), 110);
    // 100 is far from both ends of 30 rows, so no step is cut short. The cases share the scroll
    // bar: 100 goes to 120, back to 100, and stays there for the sideways step.
    area->verticalScrollBar()->setValue(100);
    struct Case
    {
        QPoint angle;
        int value;
    };
    for (const Case c : {Case{{0, -120}, 120}, Case{{0, 120}, 100}, Case{{120, 0}, 100}}) {
        // 120 is one notch of a common wheel in Qt's units. The pixel delta is left empty, so only
        // the angle can move the list.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), c.angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        area->callWheelEvent(&event);
        EXPECT_EQ(area->verticalScrollBar()->value(), c.value) << c.angle.x() << c.angle.y();
    }
}

} // namespace

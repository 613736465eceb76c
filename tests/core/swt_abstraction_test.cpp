/*
 * Tests the tree of SWT_Abstraction objects that mirrors a tree of SingleWidgetTarget objects for
 * one widget id. The fixture builds the mirror from its root, and the tests then collapse, hide,
 * move or remove nodes and check the heights, the rows bound in a band and the child ids. The last
 * test works on a lone target and checks its disabled signal.
 */
#include "singlewidgettarget.h"

#include <gtest/gtest.h>

namespace {

// A row with children that shows whenever its parent lets it, also right below
// the view's root.
class Row : public SingleWidgetTarget
{
public:
    bool SWT_shouldBeVisible(const SWT_RulesCollection&, bool parentSatisfies, bool) const override
    {
        return parentSatisfies;
    }
    // Asking each child for its abstraction with the same functions and widget id carries the
    // setup down the tree, so one call on the root mirrors the whole subtree.
    void SWT_setupAbstraction(SWT_Abstraction* abs, const UpdateFuncs& funcs, int widgetId) override
    {
        for (const auto child : mChildren) {
            abs->addChildAbstraction(
                child->SWT_abstractionForWidget(funcs, widgetId)->ref<SWT_Abstraction>());
        }
    }
    QList<Row*> mChildren;
};

struct MirrorFixture : public ::testing::Test
{
    // root -> a, b (-> b1, b2), c
    Row root, a, b, c, b1, b2;
    // Counts the requests for a new parent height, so that a test can tell a real change from a
    // call that did nothing.
    int heightCalls = 0;
    UpdateFuncs funcs;
    SWT_Abstraction* rootAbs = nullptr;
    SWT_RulesCollection rules;

    void SetUp() override
    {
        funcs.fUpdateParentHeight = [this]() { heightCalls++; };
        // The child lists have to be filled before the root's abstraction is requested, because
        // SWT_setupAbstraction reads them.
        root.mChildren = {&a, &b, &c};
        b.mChildren = {&b1, &b2};
        rootAbs = root.SWT_abstractionForWidget(funcs, 7);
        rootAbs->setIsMainTarget(true);
    }
    SWT_Abstraction* absOf(Row& row) { return row.SWT_getAbstractionForWidget(7); }
};

TEST_F(MirrorFixture, HeightsWithACollapsedMiddleNode)
{
    absOf(b)->setContentVisible(true);
    // Five rows of 20 count: a, b, b1, b2 and c. The root is the main target and adds no row of
    // its own.
    EXPECT_EQ(rootAbs->updateHeight(rules, true, false, 20), 100);
    absOf(b)->setContentVisible(false);
    // Collapsing b drops b1 and b2 but keeps b's own row, so 3 * 20 = 60.
    EXPECT_EQ(rootAbs->updateHeight(rules, true, false, 20), 60);
    // a hidden target hides its subtree whatever its expansion
    absOf(b)->setContentVisible(true);
    b.SWT_setVisible(false);
    // Only a and c are left, although b's content is still marked visible.
    EXPECT_EQ(rootAbs->updateHeight(rules, true, false, 20), 40);
}

TEST_F(MirrorFixture, VisibleBandBinding)
{
    absOf(b)->setContentVisible(true);
    QList<std::pair<SingleWidgetTarget*, int>> bound;
    const auto setter = [&](SWT_Abstraction* abs, int x) {
        bound << std::make_pair(abs->getTarget(), x);
    };
    int y = 10;
    // The result is true because rows remain past the band: b2 would have its middle at 70, beyond
    // 50. A middle exactly on the lower edge still counts, which is why b1 is bound.
    EXPECT_TRUE(rootAbs->setAbstractions(0, 50, y, 0, 20, setter, rules, true, false));
    // rows a, b, b1 have their middles at 10, 30 and 50; b1 is indented
    ASSERT_EQ(bound.count(), 3);
    EXPECT_EQ(bound[0], std::make_pair(static_cast<SingleWidgetTarget*>(&a), 0));
    EXPECT_EQ(bound[1], std::make_pair(static_cast<SingleWidgetTarget*>(&b), 0));
    EXPECT_EQ(bound[2], std::make_pair(static_cast<SingleWidgetTarget*>(&b1), 20));

    // collapsed middle node: a, b, c
    absOf(b)->setContentVisible(false);
    bound.clear();
    // The call advances y through its reference, so it has to be reset before another pass.
    y = 10;
    EXPECT_FALSE(rootAbs->setAbstractions(0, 90, y, 0, 20, setter, rules, true, false));
    ASSERT_EQ(bound.count(), 3);
    EXPECT_EQ(bound[2].first, &c);
    // Three rows were passed, 10 + 3 * 20 = 70, and with no row left before 90 the call returned
    // false.
    EXPECT_EQ(y, 70);
}

TEST_F(MirrorFixture, MovingAndRemovingChildren)
{
    Row d;
    rootAbs->addChild(&d);
    ASSERT_EQ(rootAbs->getChildren().count(), 4);
    // The index is the final position, counted with a already taken out: a, b, c, d becomes b, c,
    // a, d.
    rootAbs->moveChildTo(&a, 2);
    QList<SingleWidgetTarget*> order;
    for (const auto& child : rootAbs->getChildren())
        order << child->getTarget();
    EXPECT_EQ(order, (QList<SingleWidgetTarget*>{&b, &c, &a, &d}));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(rootAbs->getChildren().at(i)->getIdInParent(), i);

    Row stranger;
    const int calls = heightCalls;
    // A target that was never added must be ignored, without even a request for a new height.
    rootAbs->removeChild(&stranger);
    EXPECT_EQ(heightCalls, calls);
    rootAbs->removeChild(&d);
    EXPECT_EQ(rootAbs->getChildren().count(), 3);
    EXPECT_GT(heightCalls, calls);

    // Removing b must also drop the abstractions of its children, so the lookup for b1 finds
    // nothing either.
    absOf(b)->removeAlongWithAllChildren_k();
    EXPECT_EQ(b.SWT_getAbstractionForWidget(7), nullptr);
    EXPECT_EQ(b1.SWT_getAbstractionForWidget(7), nullptr);
}

TEST_F(MirrorFixture, IdsFollowInsertionsAtTheTopMovesAndRemovals)
{
    Row d, e, f;
    const auto expectIdsAreIndexes = [this] {
        const auto& children = rootAbs->getChildren();
        for (int i = 0; i < children.count(); i++)
            EXPECT_EQ(children.at(i)->getIdInParent(), i) << "child " << i;
    };
    // asked between the changes too, so that some ids are known when the next one comes
    rootAbs->addChildAt(&d, 0);
    // Inserting d at the top moves c from 2 to 3.
    EXPECT_EQ(absOf(c)->getIdInParent(), 3);
    rootAbs->addChildAt(&e, 0);
    rootAbs->addChildAt(&f, 2);
    expectIdsAreIndexes();
    rootAbs->moveChildTo(&c, 0);
    // The order was e, d, f, a, b, c; with c moved to the front, a comes after c, e, d and f.
    EXPECT_EQ(absOf(a)->getIdInParent(), 4);
    rootAbs->removeChild(&f);
    expectIdsAreIndexes();
    rootAbs->addChildAt(&f, 0);
    rootAbs->removeChild(&b);
    expectIdsAreIndexes();
    EXPECT_EQ(rootAbs->getChildren().count(), 5);
}

TEST(SingleWidgetTarget, DisabledSignals)
{
    Row row;
    QList<bool> emitted;
    QObject::connect(&row, &SingleWidgetTarget::SWT_changedDisabled, [&](bool d) { emitted << d; });
    row.SWT_setAncestorDisabled(true);
    row.SWT_setDisabled(true);
    row.SWT_setDisabled(false);
    row.SWT_setDisabled(false);
    // Four calls give three signals, as the repeated false changes nothing. The third value is
    // still true because the signal carries the effective state and the ancestor remains disabled.
    EXPECT_EQ(emitted, (QList<bool>{true, true, true}));
    EXPECT_TRUE(row.SWT_isDisabled());
}

} // namespace

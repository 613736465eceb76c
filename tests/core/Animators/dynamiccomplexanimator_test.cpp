/*
 * Exercises a list animator whose children can be inserted, moved, reordered, cleared, dropped and
 * stored. The scene-based tests share two lists in one canvas and compare them by their children's
 * names in order. Edits gather in an open undo set until newUndoRedoSet() closes it, so the tests
 * call it after setup and between edits that should be undone separately. The XML tests work
 * without a scene and use the element class below to see which assets path a child was given and
 * what becomes of one that throws.
 */
#include "recordhelpers.h"
#include "streamtable.h"
#include "testanimators.h"

#include "Animators/dynamiccomplexanimator.h"
#include "Animators/qrealanimator.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

// An element that remembers where its zipped-XML content came from and can be
// told to fail while reading it.
class Item : public QrealAnimator
{
public:
    Item() : QrealAnimator("item") {}
    explicit Item(const QString& name) : QrealAnimator(name) {}

    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override
    {
        mAssetsPath = imp.getAssetsPath();
        QrealAnimator::prp_readPropertyXKL_impl(ele, imp);
        // The failure comes after the base class has read the value, so the list has to get rid of
        // a child that is already filled in, not of an untouched one.
        if (ele.hasAttribute("broken"))
            RuntimeThrow("Broken item");
    }

    QString mAssetsPath;
};

class ItemList : public DynamicComplexAnimator<Item>
{
public:
    explicit ItemList(const QString& name = "items") : DynamicComplexAnimator<Item>(name) {}
};

// Gives the names in list order, so a single comparison covers count, membership and order.
QStringList names(const ComplexAnimator& list)
{
    QStringList result;
    for (const auto& child : list.ca_getChildren())
        result << child->prp_getName();
    return result;
}

// The first list starts with a, b and c, the second one empty. The vector keeps the three in
// creation order, so items[0] is still a after the lists have changed.
class ListFixture : public ::testing::Test
{
protected:
    ListFixture()
    {
        scene->ca_addChild(first);
        scene->ca_addChild(second);
        for (const auto& name : {"a", "b", "c"}) {
            const auto item = SelfRef::sCreate<Item>(name);
            first->addChild(item);
            items << item;
        }
        // Closes the set holding the setup. Otherwise the first edit of a test would join it, and
        // undoing that edit would take the lists apart too.
        scene->newUndoRedoSet();
    }
    UndoRedoStack* stack() const { return scene->getUndoRedoStack(); }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ItemList> first = SelfRef::sCreate<ItemList>("first");
    qsptr<ItemList> second = SelfRef::sCreate<ItemList>("second");
    QList<qsptr<Item>> items;
};

TEST_F(ListFixture, InsertAndRemoveAreUndoSteps)
{
    const auto item = SelfRef::sCreate<Item>("d");
    first->insertChild(item, 1);
    scene->newUndoRedoSet();
    EXPECT_EQ(stack()->undoText(), "Undo Insert d");
    EXPECT_EQ(names(*first), QStringList({"a", "d", "b", "c"}));
    first->removeChild(items[0]);
    scene->newUndoRedoSet();
    EXPECT_EQ(stack()->undoText(), "Undo Remove a");
    EXPECT_EQ(names(*first), QStringList({"d", "b", "c"}));

    // Undo runs backwards: the first call puts a back at index 0, the second takes d out again and
    // leaves it without a parent.
    scene->undo();
    EXPECT_EQ(names(*first), QStringList({"a", "d", "b", "c"}));
    scene->undo();
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
    EXPECT_EQ(item->getParent(), nullptr);
    scene->redo();
    scene->redo();
    EXPECT_EQ(names(*first), QStringList({"d", "b", "c"}));
}

TEST_F(ListFixture, MovingBetweenListsIsOneUndoStep)
{
    const int setsBefore = stack()->undoSetCount();
    // b still belongs to the first list here; inserting it into the second has to take it out of
    // the first by itself. Both halves must land in the same set, so the count grows by one and a
    // single undo returns b to its old place in the middle.
    second->insertChild(items[1], 0);
    EXPECT_EQ(names(*first), QStringList({"a", "c"}));
    EXPECT_EQ(names(*second), QStringList({"b"}));
    EXPECT_EQ(items[1]->getParent(), second.get());
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(stack()->undoSetCount(), setsBefore + 1);

    scene->undo();
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(names(*second).isEmpty());
    EXPECT_EQ(items[1]->getParent(), first.get());
    scene->redo();
    EXPECT_EQ(names(*first), QStringList({"a", "c"}));
    EXPECT_EQ(names(*second), QStringList({"b"}));
}

TEST_F(ListFixture, MovingWithinTheListCountsTheIndexAfterRemoval)
{
    // The target index counts in the list as it is without the moved child. Moving a from 0 to 2
    // leaves b, c, where 2 is the end, so the result is b, c, a. An index of 3 is then too large
    // and ends up at the same place, and -2 ends up at the front.
    struct Case
    {
        int from;
        int to;
        QStringList expected;
    };
    const Case cases[] = {
        {0, 2, {"b", "c", "a"}},  {2, 0, {"c", "a", "b"}},
        {1, 1, {"a", "b", "c"}},  {0, 3, {"b", "c", "a"}}, // past the end once the child is out
        {1, -2, {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        first->insertChild(items[c.from], c.to);
        EXPECT_EQ(names(*first), c.expected) << c.from << " -> " << c.to;
        scene->newUndoRedoSet();
        // Every row is undone before the next one, so each starts from a, b, c and the index pairs
        // stay independent.
        scene->undo();
        EXPECT_EQ(names(*first), QStringList({"a", "b", "c"})) << c.from << " -> " << c.to;
    }
}

TEST_F(ListFixture, ChildOfAnotherKindOfGroupIsRefused)
{
    const auto group = SelfRef::sCreate<StaticComplexAnimator>("group");
    const auto item = SelfRef::sCreate<Item>("d");
    group->ca_addChild(item);
    // The refusal has to come before either side changes: the element is still in its group and
    // the list still has its three children.
    EXPECT_THROW(first->addChild(item), std::exception);
    EXPECT_EQ(item->getParent(), group.get());
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
}

TEST_F(ListFixture, ClearFromTheMenuCanBeUndone)
{
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // With both lists selected, one Clear has to empty both. That is why the two lists fill the
    // same menu below and still only one such entry may appear.
    scene->addToSelectedProps(first.get());
    scene->addToSelectedProps(second.get());
    second->addChild(SelfRef::sCreate<Item>("x"));
    // Keeps the insertion of x out of the set that Clear makes; in one set, undoing Clear would
    // remove x as well.
    scene->newUndoRedoSet();
    first->prp_setupTreeViewMenu(&menu);
    second->prp_setupTreeViewMenu(&menu);
    QAction* clear = nullptr;
    int clearCount = 0;
    for (const auto action : qMenu.actions()) {
        if (action->text() == "Clear") {
            clear = action;
            clearCount++;
        }
    }
    // A fatal check, because the pointer is used right after it and is null if no entry matched.
    ASSERT_TRUE(clear);
    EXPECT_EQ(clearCount, 1);
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_FALSE(first->ca_hasChildren());
    EXPECT_FALSE(second->ca_hasChildren());
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(stack()->undoText(), "Undo Clear");

    scene->undo();
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
    EXPECT_EQ(names(*second), QStringList({"x"}));
    scene->redo();
    EXPECT_FALSE(first->ca_hasChildren());

    // The redo has just emptied the first list again, so a Clear entry found in a fresh menu has
    // to be disabled.
    QMenu emptyMenu;
    TypeMenu<Property> menu2(&emptyMenu, scene.get(), nullptr);
    first->prp_setupTreeViewMenu(&menu2);
    for (const auto action : emptyMenu.actions()) {
        if (action->text() == "Clear") {
            EXPECT_FALSE(action->isEnabled());
        }
    }
}

TEST_F(ListFixture, DropMovesOrCopiesInDragOrder)
{
    for (const auto& name : {"x", "y"})
        second->addChild(SelfRef::sCreate<Item>(name));
    scene->newUndoRedoSet();
    const auto box = SelfRef::sCreate<StaticComplexAnimator>("not an item");
    // The drag order is a, the group, c, x. The group is not of the list's element type, and x
    // already lives in the target list.
    kMimeData data({items[0].get(), box.get(), items[2].get(), second->childAt(0).get()});
    kMimeData foreign({box.get()});
    // One fitting element is enough for a mixed drag to be accepted, even at index 5 of a list
    // with two children. A drag with nothing but the group is refused, and so is mime data of
    // another class.
    EXPECT_TRUE(second->SWT_dropIntoSupport(5, &data));
    EXPECT_FALSE(second->SWT_dropSupport(&foreign));
    QMimeData plain;
    EXPECT_FALSE(second->SWT_dropSupport(&plain));

    // with Ctrl held: the dragged elements stay, duplicates go in (their records
    // hold values, not names)
    items[0]->setCurrentBaseValue(7);
    items[2]->setCurrentBaseValue(8);
    // Copies of a, c and x go in from index 1 in drag order and the group is skipped, giving x,
    // three copies, y. All copies are called item, so the values 7 and 8 are what tells the first
    // two apart.
    EXPECT_TRUE(second->dropInto(1, &data, true));
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
    EXPECT_EQ(names(*second), QStringList({"x", "item", "item", "item", "y"}));
    EXPECT_NE(second->childAt(1), items[0]);
    EXPECT_DOUBLE_EQ(second->childAt(1)->getCurrentBaseValue(), 7);
    EXPECT_DOUBLE_EQ(second->childAt(2)->getCurrentBaseValue(), 8);
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(names(*second), QStringList({"x", "y"}));

    // without: they move, taken out of their lists first
    kMimeData moved({items[0].get(), items[2].get(), second->childAt(1).get()});
    // y comes from the target list itself. Taking it out leaves only x, and inserting at 1 then
    // gives x, a, c, y, with b alone in the first list.
    EXPECT_TRUE(second->dropInto(1, &moved, false));
    EXPECT_EQ(names(*first), QStringList({"b"}));
    EXPECT_EQ(names(*second), QStringList({"x", "a", "c", "y"}));
}

TEST_F(ListFixture, ReorderingIsOneStepAndCancelRestores)
{
    // The two swaps turn a, b, c into c, b, a and then into b, c, a. Cancelling goes back to a, b,
    // c, not to the order at the second start, and leaves nothing in the undo set, which
    // newUndoRedoSet() reports with false.
    first->startOrder();
    first->ca_swapChildren(0, 2);
    first->startOrder(); // a second start keeps the first saved order
    first->ca_swapChildren(0, 1);
    EXPECT_EQ(names(*first), QStringList({"b", "c", "a"}));
    first->cancelOrder();
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(scene->newUndoRedoSet());

    first->startOrder();
    first->ca_swapChildren(0, 2);
    first->finishOrder();
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(stack()->undoText(), "Undo Reorder");
    scene->undo();
    EXPECT_EQ(names(*first), QStringList({"a", "b", "c"}));
    scene->redo();
    EXPECT_EQ(names(*first), QStringList({"c", "b", "a"}));
}

TEST_F(ListFixture, UniqueNamesLeaveTheExcludedChildOut)
{
    // A free name is returned as it is; a taken one gets a space and a number counted up from 0
    // until the result is free. The child passed as second argument is ignored, so a can keep its
    // own name.
    EXPECT_EQ(first->makeNameUnique("d"), "d");
    EXPECT_EQ(first->makeNameUnique("a"), "a 0");
    EXPECT_EQ(first->makeNameUnique("a", items[0].get()), "a");
    first->addChild(SelfRef::sCreate<Item>("a 0"));
    EXPECT_EQ(first->makeNameUnique("a"), "a 1");
}

TEST_F(ListFixture, DuplicateIsEqualAndStandsAlone)
{
    items[1]->setCurrentBaseValue(2.5);
    // The copy takes over the value but not the name, so it has the default name item instead of
    // b. It is handed back without a parent and the list still has three children.
    const auto copy = first->createDuplicate(items[1].get());
    EXPECT_EQ(copy->prp_getName(), QString("item"));
    EXPECT_DOUBLE_EQ(copy->getCurrentBaseValue(), 2.5);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(first->ca_getNumberOfChildren(), 3);
}

TEST_F(ListFixture, BinaryRoundTripKeepsOrderAndReplacesContent)
{
    items[2]->setCurrentBaseValue(4);
    const auto data = tabled::write([&](kWriteStream& dst) { first->prp_writeProperty(dst); });
    tabled::read(data, [&](kReadStream& src) { second->prp_readProperty(src); });
    // Fatal, since the next line reads index 2.
    ASSERT_EQ(second->ca_getNumberOfChildren(), 3);
    EXPECT_DOUBLE_EQ(second->childAt(2)->getCurrentBaseValue(), 4);

    // reading again replaces what is there instead of appending
    tabled::read(data, [&](kReadStream& src) { second->prp_readProperty(src); });
    EXPECT_EQ(second->ca_getNumberOfChildren(), 3);

    const auto empty = SelfRef::sCreate<ItemList>();
    // An empty list's own record is nothing but a 32-bit count of zero, so the bytes are compared
    // as a whole.
    const auto emptyData =
        kelotest::written([&](kWriteStream& dst) { empty->prp_writeProperty_impl(dst); });
    records::Bytes count;
    count << qint32(0);
    EXPECT_EQ(emptyData, count.fData);
}

TEST(DynamicComplexAnimator, XmlSkipsNodesButCountsThemAndDropsBrokenChildren)
{
    records::XmlContext ctx;
    QDomDocument doc;
    // The nodes are Float 1, text, Float 2, the broken Float 3 and Float 4, at indexes 0 to 4. The
    // text makes no child but takes index 1, so the second child reads from "2/". The broken one
    // is dropped without stopping the read, which puts the value 4 at list index 2.
    ASSERT_TRUE(doc.setContent(QString("<Items>"
                                       "<Float value=\"1\"/>"
                                       "text"
                                       "<Float value=\"2\"/>"
                                       "<Float value=\"3\" broken=\"1\"/>"
                                       "<Float value=\"4\"/>"
                                       "</Items>")));
    ItemList list;
    // Removes messages left by earlier tests, so that the count of one below belongs to this read.
    kelotest::clearShownMessages();
    list.prp_readPropertyXKL(doc.documentElement(), ctx.importer());
    ASSERT_EQ(list.ca_getNumberOfChildren(), 3);
    EXPECT_DOUBLE_EQ(list.childAt(0)->getCurrentBaseValue(), 1);
    EXPECT_EQ(list.childAt(0)->mAssetsPath, "0/");
    EXPECT_DOUBLE_EQ(list.childAt(1)->getCurrentBaseValue(), 2);
    EXPECT_EQ(list.childAt(1)->mAssetsPath, "2/");
    EXPECT_DOUBLE_EQ(list.childAt(2)->getCurrentBaseValue(), 4);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Broken item"));
}

TEST(DynamicComplexAnimator, XmlRoundTripAndEmptyListWritesNothing)
{
    records::XmlContext ctx;
    ItemList list;
    EXPECT_TRUE(list.prp_writePropertyXKL(ctx.exporter()).isNull());

    list.addChild(SelfRef::sCreate<Item>("p"));
    list.addChild(SelfRef::sCreate<Item>("q"));
    // Only the second child gets a value, so finding 6 at index 1 after reading shows that the
    // order survived as well.
    list.childAt(1)->setCurrentBaseValue(6);
    const auto ele = list.prp_writePropertyXKL(ctx.exporter());
    EXPECT_EQ(ele.tagName(), "Items");
    ItemList read;
    read.prp_readPropertyXKL(ele, ctx.importer());
    ASSERT_EQ(read.ca_getNumberOfChildren(), 2);
    EXPECT_DOUBLE_EQ(read.childAt(1)->getCurrentBaseValue(), 6);
}

} // namespace

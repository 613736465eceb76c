/*
 * Exercises groups of user-made properties through their tree view menu, the undo stack and both
 * file forms, binary and XML. The menu tests replace the name dialog with queued replies, trigger
 * the actions by their text and then look at the children and at the names that were suggested.
 * The reading tests write a record, sometimes damage it, read it into a new group and compare
 * children, stream position and shown messages. Messages, the name hook and the script time limit
 * are shared by the whole process, so tests clear or restore them around their use.
 */
#include "recordhelpers.h"
#include "streamtable.h"
#include "testanimators.h"

#include "Animators/customproperties.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Expressions/expression.h"
#include "Expressions/scriptwatchdog.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/filefooter.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "support/mutations.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// answers the name dialog with a queue of replies; an empty reply cancels
struct NameReplies
{
    // The hook captures this object, so it must come out before the object goes; the destructor
    // puts back the hook that installing this one returned.
    NameReplies()
    {
        mOld = ModalHooks::sSetNameHook([this](QString& name, QWidget*) {
            // The suggested name is recorded before the reply is looked at, so cancelled dialogs
            // show up in asked too.
            asked << name;
            // A queue that has run out cancels as well, so an unexpected extra dialog adds nothing
            // but still shows in asked.
            const QString reply = replies.isEmpty() ? QString() : replies.takeFirst();
            if (reply.isEmpty())
                return false;
            name = reply;
            return true;
        });
    }
    ~NameReplies() { ModalHooks::sSetNameHook(mOld); }

    QStringList replies;
    QStringList asked;

private:
    ModalHooks::NameHook mOld;
};

// Returns the first action with this text, or null if there is none. The search goes on after a
// match so that count can reveal duplicates; count is added to, not reset, so the caller starts it
// at 0.
QAction* findAction(const QMenu& menu, const QString& text, int* count = nullptr)
{
    QAction* found = nullptr;
    for (const auto action : menu.actions()) {
        if (action->text() != text)
            continue;
        if (count)
            (*count)++;
        if (!found)
            found = action;
    }
    return found;
}

// Two groups in one scene, sharing its selection and undo stack. Closing the undo set at the end
// of the constructor keeps the insertion of the groups apart from what a test does, so a test's
// undo does not take the groups out.
class CustomFixture : public ::testing::Test
{
protected:
    CustomFixture()
    {
        scene->ca_addChild(first);
        scene->ca_addChild(second);
        scene->newUndoRedoSet();
    }
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<CustomProperties> first = SelfRef::sCreate<CustomProperties>();
    qsptr<CustomProperties> second = SelfRef::sCreate<CustomProperties>();
};

TEST_F(CustomFixture, AddedNamesAreUniqueAndNameTheUndoStep)
{
    first->addPropertyOfType<QrealAnimator>("width");
    // Without a new set here both insertions would be one undo step, and the undo below would
    // leave no child instead of one.
    scene->newUndoRedoSet();
    const auto again = first->addPropertyOfType<QrealAnimator>("width");
    EXPECT_EQ(again->prp_getName(), "width 0");
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Insert width 0");
    scene->undo();
    EXPECT_EQ(first->ca_getNumberOfChildren(), 1);
}

TEST_F(CustomFixture, MenuAsksOncePerSelectedGroup)
{
    NameReplies replies;
    // Two triggers use up the four replies in pairs, first group before second: "speed" and a
    // cancel for the single value, then a cancel and "where" for the two values.
    replies.replies = QStringList({"speed", "", "", "where"});
    // Takes the name the first group would otherwise suggest, so its dialog offers "property 1"
    // while the empty second group still offers "property 0".
    first->addPropertyOfType<QrealAnimator>("property 0");
    scene->addToSelectedProps(first.get());
    scene->addToSelectedProps(second.get());
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // Both groups fill the same menu, as with a multiple selection; the action must appear once
    // and, when triggered, serve both.
    first->prp_setupTreeViewMenu(&menu);
    second->prp_setupTreeViewMenu(&menu);
    int count = 0;
    const auto add = findAction(qMenu, "Add Single Value Property...", &count);
    ASSERT_TRUE(add);
    EXPECT_EQ(count, 1);
    add->trigger();
    // the second group's dialog was cancelled
    EXPECT_EQ(replies.asked, QStringList({"property 1", "property 0"}));
    ASSERT_EQ(first->ca_getNumberOfChildren(), 2);
    EXPECT_EQ(first->ca_getChildAt(1)->prp_getName(), "speed");
    EXPECT_FALSE(second->ca_hasChildren());

    // The cancel now falls on the first group, which shows that one group's cancel does not stop
    // the next one from being asked.
    findAction(qMenu, "Add Two Value Property...")->trigger();
    EXPECT_EQ(first->ca_getNumberOfChildren(), 2);
    ASSERT_EQ(second->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(second->ca_getChildAt(0)->prp_getName(), "where");
    EXPECT_TRUE(dynamic_cast<QPointFAnimator*>(second->ca_getChildAt(0)));
}

TEST_F(CustomFixture, DeleteRemovesFromEachGroupAndUndoRestoresIndices)
{
    first->addPropertyOfType<QrealAnimator>("a");
    const auto b = first->addPropertyOfType<QrealAnimator>("b");
    const auto c = second->addPropertyOfType<QrealAnimator>("c");
    second->addPropertyOfType<QrealAnimator>("d");
    scene->newUndoRedoSet();
    // The two sit at different places, b last in its group and c first, so an undo that only
    // appended would put c behind d.
    scene->addToSelectedProps(b);
    scene->addToSelectedProps(c);
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    b->prp_setupTreeViewMenu(&menu);
    c->prp_setupTreeViewMenu(&menu);
    const auto remove = findAction(qMenu, "Delete Property");
    ASSERT_TRUE(remove);
    EXPECT_TRUE(findAction(qMenu, "Rename"));
    remove->trigger();
    EXPECT_EQ(first->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(second->ca_getNumberOfChildren(), 1);
    scene->newUndoRedoSet();
    scene->undo();
    // Comparing pointers shows that undo brings back the same objects, not copies, at indices 1
    // and 0.
    EXPECT_EQ(first->ca_getChildAt(1), b);
    EXPECT_EQ(second->ca_getChildAt(0), c);
}

TEST_F(CustomFixture, RenameGoesThroughTheDialog)
{
    NameReplies replies;
    replies.replies = QStringList({"height"});
    const auto prop = first->addPropertyOfType<QrealAnimator>("width");
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    prop->prp_setupTreeViewMenu(&menu);
    findAction(qMenu, "Rename")->trigger();
    EXPECT_EQ(prop->prp_getName(), "height");
    // The dialog starts from the current name, not from a newly generated one.
    EXPECT_EQ(replies.asked, QStringList({"width"}));
}

TEST_F(CustomFixture, BinaryRoundTripSkipsDamagedChildren)
{
    // a list record whose middle child is damaged, written the way the list does
    struct Case
    {
        const char* what;
        std::function<void(kWriteStream&)> damaged;
        const char* message;
    };
    // Each damaged child fails at a different point: the first at its type, with two doubles left
    // unread behind it, the second at the key count after a valid type.
    const Case cases[] = {
        {"unknown type", [](kWriteStream& dst) { dst << 7 << 1.5 << 2.5; },
         "Read invalid property type."},
        {"bad key count", [](kWriteStream& dst) { dst << 0 << -3; }, "Invalid key count"},
    };
    // Writes an intact child in the order the list reads it, the type before the property itself.
    const auto good = [](kWriteStream& dst, const QString& name, double value) {
        auto prop = SelfRef::sCreate<NamedProperty<QrealAnimator>>(name);
        prop->setCurrentBaseValue(value);
        writeCPropertyType(prop.get(), dst);
        prop->prp_writeProperty(dst);
    };
    for (const auto& c : cases) {
        const auto data = tabled::write([&](kWriteStream& dst) {
            dst << 3;
            const QList<std::function<void()>> children = {[&]() { good(dst, "left", 1); },
                                                           [&]() { c.damaged(dst); },
                                                           [&]() { good(dst, "right", 3); }};
            for (const auto& child : children) {
                // The position planned before a child is assigned once the child is written, so it
                // marks the child's end. That lets the reader carry on with the next child however
                // much of a damaged one it consumed.
                const auto id = dst.planFuturePos();
                child();
                dst.assignFuturePos(id);
            }
            dst << false; // hidden in the tree views
            dst << 777;   // what follows the list
        });
        // Messages pile up across cases; clearing them makes the count of one below belong to this
        // case alone.
        kelotest::clearShownMessages();
        CustomProperties read;
        int after = 0;
        tabled::read(data, [&](kReadStream& src) {
            read.prp_readProperty_impl(src);
            // Reads 777 only if the list stopped exactly at its own end, after the visibility
            // flag, in spite of the skipped child.
            src >> after;
        });
        ASSERT_EQ(read.ca_getNumberOfChildren(), 2) << c.what;
        EXPECT_EQ(read.ca_getChildAt(0)->prp_getName(), "left") << c.what;
        EXPECT_EQ(read.ca_getChildAt(1)->prp_getName(), "right") << c.what;
        EXPECT_DOUBLE_EQ(read.ca_getChildAt<QrealAnimator>(1)->getCurrentBaseValue(), 3) << c.what;
        EXPECT_FALSE(read.SWT_isVisible()) << c.what;
        EXPECT_EQ(after, 777) << c.what;
        ASSERT_EQ(kelotest::shownMessages().count(), 1) << c.what;
        EXPECT_TRUE(kelotest::shownMessages().first().text.contains(c.message)) << c.what;
    }
}

// A list record of the current version with a huge child count and an unknown child type
// 99, two leading bytes before it, and behind it a table whose two entries
// both point back to position 4 with id 0. The list once read its failing child
// again and again, up to 2^31 times, reporting every round.
TEST(CustomProperties, BackwardsTableAndHugeCountEndTheReadAtOnce)
{
    const QByteArray data = QByteArray::fromHex("0a98 ffffff7f 63000000"
                                                "0400000000000000 0000000000000000"
                                                "0400000000000000 0000000000000000"
                                                "02000000");
    ASSERT_EQ(data.size(), 46);
    // The same record with a count of 2: the table is what stops it.
    QByteArray small = data;
    // Offset 2 lies behind the two leading bytes, so these four bytes are the child count.
    small.replace(2, 4, QByteArray::fromHex("02000000"));
    for (const auto& bytes : {data, small}) {
        kelotest::clearShownMessages();
        CustomProperties read;
        std::string failure;
        tabled::read(
            bytes,
            [&](kReadStream& src) {
                // The record starts behind the two leading bytes, so the read has to start there
                // too.
                src.seek(2);
                // Caught inside the callback, so the error text can be checked after the stream
                // helper has returned.
                try {
                    read.prp_readProperty_impl(src);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            },
            FileFooter::sCurrentVersion);
        EXPECT_FALSE(failure.empty());
        // A loop over the failing child would report in every round, so more than one message
        // means the read did not stop at once.
        EXPECT_LE(kelotest::shownMessages().count(), 1);
        EXPECT_EQ(read.ca_getNumberOfChildren(), 0);
    }
}

TEST_F(CustomFixture, BinaryRoundTripAndOldFiles)
{
    first->addPropertyOfType<QrealAnimator>("gain")->setCurrentBaseValue(0.5);
    first->addPropertyOfType<QPointFAnimator>("offset")->setBaseValue({3, -4});
    first->SWT_setVisible(true);
    const auto data = tabled::write([&](kWriteStream& dst) { first->prp_writeProperty(dst); });

    CustomProperties read;
    // Set to the opposite of the written flag, so that true afterwards can only come from the
    // data.
    read.SWT_setVisible(false);
    tabled::read(data, [&](kReadStream& src) { read.prp_readProperty(src); });
    ASSERT_EQ(read.ca_getNumberOfChildren(), 2);
    EXPECT_EQ(read.ca_getChildAt(0)->prp_getName(), "gain");
    EXPECT_DOUBLE_EQ(read.ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 0.5);
    const auto offset = dynamic_cast<QPointFAnimator*>(read.ca_getChildAt(1));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->prp_getName(), "offset");
    EXPECT_EQ(offset->getBaseValue(), QPointF(3, -4));
    EXPECT_TRUE(read.SWT_isVisible());

    // files of version 10 and older hold no custom properties at all
    CustomProperties old;
    int next = 0;
    // The stream holds nothing but 99 and is read as version 10. If the group consumed anything,
    // next could not come out as 99.
    kelotest::readFrom(kelotest::written([](kWriteStream& dst) { dst << 99; }), 10,
                       [&](kReadStream& src) {
                           old.prp_readProperty_impl(src);
                           src >> next;
                       });
    EXPECT_FALSE(old.ca_hasChildren());
    EXPECT_EQ(next, 99);
}

TEST_F(CustomFixture, XmlKeepsNamesAndReadsOlderElements)
{
    records::XmlContext ctx;
    first->addPropertyOfType<QrealAnimator>("gain")->setCurrentBaseValue(2);
    first->addPropertyOfType<QPointFAnimator>("bias")->setBaseValue({1, 2});
    const auto ele = first->prp_writePropertyXKL(ctx.exporter());
    EXPECT_EQ(ele.tagName(), "Properties");
    // The type attribute tells the reader which class to create; the point property written last
    // carries 1, and the number property in the older XML below carries 0.
    EXPECT_EQ(ele.lastChildElement().attribute("type"), "1");
    CustomProperties read;
    read.prp_readPropertyXKL(ele, ctx.importer());
    ASSERT_EQ(read.ca_getNumberOfChildren(), 2);
    EXPECT_EQ(read.ca_getChildAt(0)->prp_getName(), "gain");
    EXPECT_EQ(read.ca_getChildAt(1)->prp_getName(), "bias");
    ASSERT_TRUE(dynamic_cast<QPointFAnimator*>(read.ca_getChildAt(1)));
    EXPECT_EQ(static_cast<QPointFAnimator*>(read.ca_getChildAt(1))->getBaseValue(), QPointF(1, 2));
    EXPECT_DOUBLE_EQ(read.ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 2);

    QDomDocument doc;
    // Of the four elements only the first has a usable type. The missing, the non-numeric and the
    // unknown type are each skipped with a message, which gives one child and three messages. The
    // kept element has no name attribute, so its name is empty.
    ASSERT_TRUE(doc.setContent(QString("<Properties><Float type=\"0\" value=\"3\"/>"
                                       "<Float value=\"4\"/><Float type=\"x\" value=\"5\"/>"
                                       "<Float type=\"1000\" value=\"6\"/></Properties>")));
    kelotest::clearShownMessages();
    CustomProperties older;
    older.prp_readPropertyXKL(doc.documentElement(), ctx.importer());
    ASSERT_EQ(older.ca_getNumberOfChildren(), 1);
    EXPECT_EQ(older.ca_getChildAt(0)->prp_getName(), "");
    EXPECT_DOUBLE_EQ(older.ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 3);
    EXPECT_EQ(kelotest::shownMessages().count(), 3);
}

TEST(CustomProperties, UnsupportedChildFailsTheWrite)
{
    CustomProperties group;
    // Added directly as a child, this animator gets past addPropertyOfType and has no type the
    // format can store, so writing must throw instead of leaving a record that cannot be read.
    group.ca_addChild(SelfRef::sCreate<ValAnimator>("odd"));
    try {
        kelotest::written([&](kWriteStream& dst) { group.prp_writeProperty(dst); });
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(gAllTextFromException(e, "", 0).indexOf("Unsupported Type"), -1);
    }
}

// Seeded damage to the records of a list holding a number with keys and an
// expression and a point, in both file forms: each copy reads or fails with an
// error, and a script from a damaged file still runs only under the time limit.
TEST(CustomProperties, DamagedRecordsReadOrFailCleanly)
{
    const qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    const auto group = SelfRef::sCreate<CustomProperties>();
    scene->ca_addChild(group);
    const auto gain = group->addPropertyOfType<QrealAnimator>("gain");
    // The keys get the values 0.75 at frame 3 and 3 at frame 12, so key records are among the data
    // to be damaged.
    for (const int frame : {3, 12})
        gain->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0.25 * frame, frame, gain));
    gain->setExpression(Expression::sCreate("", "var k = 2;", "return k * 3;", gain,
                                            Expression::sQrealAnimatorTester));
    group->addPropertyOfType<QPointFAnimator>("offset")->setBaseValue({3, -4});

    const QByteArray binary =
        tabled::write([&](kWriteStream& dst) { group->prp_writeProperty(dst); });
    records::XmlContext ctx;
    // The element has to be in the document before toByteArray, which writes only what the
    // document holds.
    ctx.fDoc.appendChild(group->prp_writePropertyXKL(ctx.exporter()));
    const QByteArray xml = ctx.fDoc.toByteArray();
    // Only the XML run gets these: stray delimiters, numbers at or beyond the limits, an endless
    // loop for the script and a nested expression element.
    const QList<QByteArray> tokens = {
        "}", "{", "<", ">", "\"", "-2147483648", "nan", "1e999", "while(true){}", "<Expression>"};

    // Damaged input can make Qt log a great deal, so its messages are dropped until the previous
    // handler is put back after both runs.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The limit is static, so the old value is kept and restored for the tests that follow.
    const int oldLimit = ScriptWatchdog::sTimeLimit();
    ScriptWatchdog::sSetTimeLimit(20);
    QElapsedTimer timer;
    timer.start();
    const int binaryErrors =
        kelotest::readMutations(binary, 1500, 1214, [&](const QByteArray& bytes) {
            const auto read = SelfRef::sCreate<CustomProperties>();
            scene->ca_addChild(read);
            // Takes the group out of the scene even when the read throws, so damaged groups do not
            // pile up in it from copy to copy.
            const auto leave = qScopeGuard([&]() { scene->ca_removeChild(read); });
            tabled::read(bytes, [&](kReadStream& src) { read->prp_readProperty(src); });
            // Queued tasks run while the group is still in the scene, so work that the read put
            // off is covered too.
            SimpleTask::sProcessAll();
        });
    const int xmlErrors = kelotest::readMutations(
        xml, 1500, 1215,
        [&](const QByteArray& text) {
            QDomDocument doc;
            // Text that no longer parses never reaches the group, so it is turned into an error
            // here like any other failed read.
            if (!doc.setContent(text))
                RuntimeThrow("not XML");
            const auto read = SelfRef::sCreate<CustomProperties>();
            scene->ca_addChild(read);
            const auto leave = qScopeGuard([&]() { scene->ca_removeChild(read); });
            read->prp_readPropertyXKL(doc.documentElement(), ctx.importer());
            SimpleTask::sProcessAll();
        },
        tokens);
    ScriptWatchdog::sSetTimeLimit(oldLimit);
    qInstallMessageHandler(previous);
    kelotest::clearShownMessages();
    // At least one failure in each form shows that the damage really reached the readers.
    EXPECT_GT(binaryErrors, 0);
    EXPECT_GT(xmlErrors, 0);
    // Covers both runs together, in milliseconds; scripts or reads that hang would push it past
    // one minute.
    EXPECT_LT(timer.elapsed(), 60000);
}

} // namespace

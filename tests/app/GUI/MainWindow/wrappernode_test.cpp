/*
 * Exercises the tree of split and pane nodes that fills one side of the window: splitting,
 * closing, saving and loading. The shape() helper renders a tree as text while checking its parent
 * links, so a test compares a whole layout in one string. WrapperNodeTest starts from one canvas
 * pane and NestedSplitsTest grows it into two nested splits with uneven shares. Closed nodes leave
 * the tree at once but are deleted later, so tests run the deferred deletes before checking that
 * widgets are gone. The last tests feed in malformed data and expect the old tree to survive.
 */
#include "app/GUI/shellfixture.h"

#include "GUI/MainWindow/basewrappernode.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/MainWindow/timelinewrappernode.h"
#include "GUI/MainWindow/widgetstacknode.h"
#include "GUI/qactionbutton.h"
#include "GUI/scenechooser.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "canvas.h"
#include "support/streams.h"

#include <QDomDocument>
#include <QPointer>
#include <QTest>

namespace {

using kelotest::ShellTest;

// The tree as text: "V(a,b)" and "H(a,b)" for splits, "C:<scene or none>" for a canvas
// pane, "T" for a timeline pane; every child's parent link is checked on the way.
QString shape(WrapperNode* const node)
{
    // Splits are tried first and recursed into, first child before second, so the text keeps the
    // order of the panes: a pane on "Scene" above an empty one gives "V(C:Scene,C:none)".
    if (const auto split = dynamic_cast<SplitWrapperNode*>(node)) {
        EXPECT_EQ(split->firstChild()->parentNode(), split);
        EXPECT_EQ(split->secondChild()->parentNode(), split);
        const QString kind = node->type() == WRAPPER_NODE_VSPLIT ? "V" : "H";
        return kind + "(" + shape(split->firstChild()) + "," + shape(split->secondChild()) + ")";
    }
    if (const auto canvas = dynamic_cast<CanvasWrapperNode*>(node)) {
        Canvas* const scene = canvas->canvasWindow()->getCurrentCanvas();
        const QString title = canvas->canvasMenuBar()->sceneChooser()->title();
        // The menu's title has to agree with the window's current canvas, which makes every shape
        // comparison also check that the scene chooser follows the pane.
        EXPECT_EQ(title, scene ? scene->prp_getName() : "none");
        return "C:" + title;
    }
    if (dynamic_cast<TimelineWrapperNode*>(node))
        return "T";
    return "?";
}

QString shape(const BaseWrapperNode& root)
{
    // The recursion only checks links below a split, so the link from the top node to the root is
    // checked here.
    EXPECT_EQ(root.child()->parentNode(), &root);
    return shape(root.child());
}

// the stack of a split node, whichever its direction
const QList<qreal>& proportions(WrapperNode* const split)
{
    // The vertical and horizontal stacks are separate types, so each is tried in turn. The node
    // passed in must be a split.
    if (const auto v = dynamic_cast<VWidgetStackNode*>(split))
        return v->proportions();
    return dynamic_cast<HWidgetStackNode*>(split)->proportions();
}

// a canvas side shown 600 by 400 with one pane on the scene "Scene"
class WrapperNodeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the scene is made before the root, because reset()
        // takes the scene that the first pane shows.
        ShellTest::SetUp();
        mScene = newNamedScene("Scene");
        mRoot.reset(new CanvasBaseWrapperNode);
        mRoot->reset(mScene);
        showExposed(mRoot.get(), {600, 400});
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the panes go while the scene and the rest of the shell still
        // exist.
        mRoot.reset();
        ShellTest::TearDown();
    }

    static WidgetWrapperNode* pane(WrapperNode* const node)
    {
        // Gives null for a split, just as split() below gives null for a pane, so callers must
        // know which kind sits at that place.
        return dynamic_cast<WidgetWrapperNode*>(node);
    }
    static SplitWrapperNode* split(WrapperNode* const node)
    {
        return dynamic_cast<SplitWrapperNode*>(node);
    }
    // clicks the corner menu's button of the action, as the user does
    static void clickCorner(WidgetWrapperNode* const node, QAction* const action)
    {
        // The button is found through its action, and the first match is clicked and ends the
        // search. Reaching the end of the loop means the menu has no such button, which fails the
        // test.
        for (QActionButton* const button : node->cornerMenu()->findChildren<QActionButton*>())
            if (button->action() == action)
                return QTest::mouseClick(button, Qt::LeftButton);
        ADD_FAILURE() << "no button for " << action->text().toStdString();
    }
    static void settle(QWidget* const widget, const int length, const bool vertical)
    {
        // Sizes arrive through the event loop after a split or close, so the length is waited for.
        // On a timeout the actual length is printed; the assertion leaves only this helper and the
        // test goes on.
        ASSERT_TRUE(kelotest::waitUntil([&] {
            return (vertical ? widget->height() : widget->width()) == length;
        })) << (vertical ? widget->height() : widget->width());
    }

    Canvas* mScene = nullptr;
    std::unique_ptr<CanvasBaseWrapperNode> mRoot;
};

TEST_F(WrapperNodeTest, SplitAndCloseScript)
{
    WidgetWrapperNode* const a = pane(mRoot->child());
    ASSERT_EQ(shape(*mRoot), "C:Scene");

    clickCorner(a, a->cornerMenu()->splitVAction());
    ASSERT_EQ(shape(*mRoot), "V(C:Scene,C:none)");
    SplitWrapperNode* const outer = split(mRoot->child());
    WidgetWrapperNode* const b = pane(outer->secondChild());
    // A vertical split shares the 400 of height evenly, 200 to each pane.
    settle(a, 200, true);
    settle(b, 200, true);

    // the second child splits in place; the first keeps its place and length
    clickCorner(b, b->cornerMenu()->splitHAction());
    ASSERT_EQ(shape(*mRoot), "V(C:Scene,H(C:none,C:none))");
    // These guarded pointers turn null when their objects are deleted, which lets the checks below
    // tell "out of the tree" from "destroyed".
    const QPointer<QWidget> inner = outer->secondChild()->widget();
    const QPointer<WidgetWrapperNode> c = pane(split(outer->secondChild())->secondChild());
    EXPECT_EQ(outer->firstChild(), a);
    settle(inner, 200, true);
    // The inner split divides the width of 600 into 300 and 300, while its height stays the 200 of
    // the outer split's second half.
    settle(b, 300, false);
    settle(c, 300, false);

    // closed by its own button: out of the tree at once, deleted only after the click
    clickCorner(c, c->cornerMenu()->closeAction());
    EXPECT_EQ(shape(*mRoot), "V(C:Scene,C:none)");
    EXPECT_EQ(outer->secondChild(), b);
    EXPECT_TRUE(c && inner);
    runDeferredDeletes();
    // The inner split goes along with the closed pane, since a split with one child left is
    // replaced by that child.
    EXPECT_FALSE(c || inner);
    settle(b, 200, true);
    settle(b, 600, false);

    const QPointer<QWidget> outerWidget = outer->widget();
    // Closed directly this time, not through a button. The survivor b moves up to the root and the
    // outer split is dropped, so b ends with the full height of 400.
    a->closeNode();
    EXPECT_EQ(mRoot->child(), b);
    runDeferredDeletes();
    EXPECT_FALSE(outerWidget);
    settle(b, 400, true);

    // the only pane of a side stays
    clickCorner(b, b->cornerMenu()->closeAction());
    runDeferredDeletes();
    EXPECT_EQ(mRoot->child(), b);
    EXPECT_TRUE(b->isVisible());
}

TEST_F(WrapperNodeTest, ClosingEitherChildUnderTheRootLeavesTheOther)
{
    // The reset gives each round a fresh single pane, so the second round does not start from what
    // the first one left.
    for (const bool closeFirst : {true, false}) {
        mRoot->reset(mScene);
        WidgetWrapperNode* const first = pane(mRoot->child());
        first->splitHorizontally();
        // Fetched before the close, because the split that leads to the second child does not
        // outlive it.
        WrapperNode* const second = split(mRoot->child())->secondChild();
        pane(closeFirst ? first : second)->closeNode();
        runDeferredDeletes();
        EXPECT_EQ(mRoot->child(), closeFirst ? second : first) << closeFirst;
        EXPECT_EQ(mRoot->child()->parentNode(), mRoot.get());
    }
}

TEST_F(WrapperNodeTest, OnePaneIsItsTypeAndTheCanvasWindowsState)
{
    const QByteArray bytes = kelotest::written([&](kWriteStream& dst) { mRoot->writeData(dst); });
    // the scene's write id and document id, then the view's six doubles
    constexpr int kCanvasState = 2 * sizeof(qint32) + 6 * sizeof(double);
    // The type takes 4 bytes and the canvas state 2 * 4 + 6 * 8 = 56, so one pane is 60 bytes. A
    // change in what is written shows up here first.
    ASSERT_EQ(bytes.size(), int(sizeof(qint32)) + kCanvasState);
    // The leading type is a 1 stored with its low byte first.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("01000000"));
}

// V(scene pane, H(empty pane, empty pane)) with the second shares 0.75 and 0.4
class NestedSplitsTest : public WrapperNodeTest
{
protected:
    void SetUp() override
    {
        WrapperNodeTest::SetUp();
        WidgetWrapperNode* const top = pane(mRoot->child());
        top->splitVertically();
        SplitWrapperNode* const outer = split(mRoot->child());
        pane(outer->secondChild())->splitHorizontally();
        // The shares are uneven and differ between the two levels, so a read that falls back to
        // even halves or mixes up the splits cannot pass.
        dynamic_cast<VWidgetStackNode*>(outer)->setProportions({0.25, 0.75});
        dynamic_cast<HWidgetStackNode*>(outer->secondChild())->setProportions({0.6, 0.4});
    }
    void expectRead(const BaseWrapperNode& root) const
    {
        // Shared by the stream and the element tests, so both formats must restore the same shape,
        // scene and shares.
        EXPECT_EQ(shape(root), "V(C:Scene,H(C:none,C:none))");
        SplitWrapperNode* const outer = split(root.child());
        EXPECT_EQ(proportions(outer), QList<qreal>({0.25, 0.75}));
        EXPECT_EQ(proportions(outer->secondChild()), QList<qreal>({0.6, 0.4}));
    }
};

TEST_F(NestedSplitsTest, ComeBackFromTheStream)
{
    const QByteArray bytes = kelotest::written([&](kWriteStream& dst) { mRoot->writeData(dst); });
    CanvasBaseWrapperNode read;
    // The target starts with a pane that has no scene, so the "C:Scene" found afterwards can only
    // come from the data read.
    read.reset(nullptr);
    // the panes bind their scenes once the stream is done
    kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read.readData(src); });
    expectRead(read);
}

TEST_F(NestedSplitsTest, ComeBackFromTheirElements)
{
    RuntimeIdToWriteId writeIds;
    // The scene needs its write id before the panes are written, since the same id is what the
    // reader's handler later uses to find it.
    const int sceneId = mScene->assignWriteId();
    QDomDocument doc;
    QDomElement layout = doc.createElement(mRoot->tagName());
    mRoot->writeDataXKL(layout, doc, writeIds);
    doc.appendChild(layout);
    const QDomElement outer = layout.firstChildElement();
    EXPECT_EQ(outer.tagName(), "VSplit");
    // Only the second share is stored. The reader gets the first as the remainder: 1 - 0.75 = 0.25
    // here and 1 - 0.4 = 0.6 for the inner split.
    EXPECT_EQ(outer.attribute("proportions"), "0.75");
    EXPECT_EQ(outer.firstChildElement().tagName(), "Canvas");
    EXPECT_EQ(outer.lastChildElement().tagName(), "HSplit");

    QDomDocument parsed;
    // Going through text and a second document makes the read depend only on what the saved form
    // really holds.
    ASSERT_TRUE(parsed.setContent(doc.toString(1)));
    CanvasBaseWrapperNode read;
    read.reset(nullptr);
    {
        XklReadBoxesHandler handler;
        // Ties the stored id to the live scene, so the first pane binds to mScene again. The empty
        // panes stay without one.
        handler.addReadBox(sceneId, mScene);
        RuntimeIdToWriteId readIds;
        read.readDataXKL(handler, parsed.documentElement(), readIds);
    }
    expectRead(read);
    mScene->clearWriteId();
}

TEST_F(ShellTest, SplitElementsReadAsTheSideAndTheirChildren)
{
    // A case with a failure text must stop with a message containing it; the others must read
    // without failure and give the shape.
    struct Case
    {
        QString xml;
        QString shape;
        std::string failure;
    };
    // A pane without a scene (id -1) and with an identity view transform, valid wherever a child
    // is expected.
    const QString pane = "<Timeline sceneId='-1' viewTransform='1 0 0 1 0 0'/>";
    const Case cases[] = {
        // one child element is read twice
        {"<L><VSplit proportions='0.5'>" + pane + "</VSplit></L>", "V(C:none,C:none)", ""},
        // the side decides the pane's kind, not the tag
        {"<L>" + pane + "</L>", "C:none", ""},
        {"<L><HSplit proportions='abc'>" + pane + pane + "</HSplit></L>", "", "Invalid value abc"},
        {"<L><HSplit>" + pane + pane + "</HSplit></L>", "", "Invalid value "},
        {"<L><HSplit proportions='1.5'>" + pane + pane + "</HSplit></L>", "",
         "Invalid split proportion 1.5"},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(c.xml));
        CanvasBaseWrapperNode root;
        root.reset(nullptr);
        // Kept to prove that a failed read leaves the very same node in place, not merely one that
        // looks alike.
        WrapperNode* const before = root.child();
        const std::string failure = kelotest::failureOf([&] {
            XklReadBoxesHandler handler;
            RuntimeIdToWriteId ids;
            root.readDataXKL(handler, doc.documentElement(), ids);
        });
        const std::string xml = c.xml.toStdString();
        if (c.failure.empty()) {
            EXPECT_EQ(failure, "") << xml;
            EXPECT_EQ(shape(root), c.shape) << xml;
        } else {
            // The expected text is searched for within the message, so further context around it
            // does not matter.
            EXPECT_NE(failure.find(c.failure), std::string::npos) << xml << ": " << failure;
            EXPECT_EQ(root.child(), before) << xml;
        }
    }
}

TEST_F(ShellTest, AStoredNodeTypeOutsideTheKindsStopsTheRead)
{
    for (const int type : {0, 4, 7, -1}) {
        // The type is all that is written, so the read has to stop at the type itself and not at
        // absent data behind it. The 0 lies just below the 1 that a single pane writes.
        const QByteArray bytes = kelotest::written([&](kWriteStream& dst) { dst << type; });
        CanvasBaseWrapperNode root;
        root.reset(nullptr);
        WrapperNode* const before = root.child();
        const std::string failure = kelotest::failureOf([&] {
            kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                               [&](kReadStream& src) { root.readData(src); });
        });
        EXPECT_NE(failure.find("Invalid WrapperNodeType, data corrupted"), std::string::npos)
            << type << ": " << failure;
        EXPECT_EQ(root.child(), before);
    }
}

} // namespace

#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/customproperties.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/nullobject.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/svglinkbox.h"
#include "Expressions/expression.h"
#include "FileCacheHandlers/fileshandler.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/timelinewidget.h"
#include "RasterEffects/rastereffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "TransformEffects/targettransformeffect.h"
#include "TransformEffects/trackeffect.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/damagedproject.h"
#include "support/imagebytes.h"
#include "support/kelotest.h"
#include "support/menuentry.h"

#include <QFileDialog>
#include <QLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Links made, renamed and promoted through the object list's row menus, saved with
// File > Save As and opened again with File > Open, in both formats; what the window shows
// after is compared with what it showed before. File questions choose the case's file, a
// rename gives the case's name and a row menu picks the case's entry.
class LinksThroughTheWindow : public kelotest::CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        kelotest::clearShownMessages();
        mOldFile = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            dialog.selectFile(mChosen);
            return int(QDialog::Accepted);
        });
        mOldName = ModalHooks::sSetNameHook([this](QString& name, QWidget*) {
            name = mNewName;
            return true;
        });
        mOldMenu = ModalHooks::sSetMenuHook([this](QMenu* menu, const QPoint&) -> QAction* {
            QAction* const entry = kelotest::menuEntry(menu, mEntry);
            if (!entry || !entry->isEnabled())
                return nullptr;
            entry->trigger();
            return entry;
        });
    }
    void TearDown() override
    {
        ModalHooks::sSetFileDialogHook(mOldFile);
        ModalHooks::sSetNameHook(mOldName);
        ModalHooks::sSetMenuHook(mOldMenu);
        CommandsTest::TearDown();
        FilesHandler::sInstance->clear();
    }

    QString path(const QString& name) const { return mDir.filePath(name); }

    // the menu-bar entry, with the file question answering path
    void fileCommand(const QStringList& entry, const QString& file)
    {
        mChosen = file;
        QAction* const action = menuEntry(entry);
        ASSERT_TRUE(action);
        action->trigger();
        settle();
    }
    // File > Save As, File > Close, File > Open on the file of that name
    void saveCloseAndOpen(const QString& name)
    {
        fileCommand({"File", "Save As..."}, path(name));
        fileCommand({"File", "Close"}, QString());
        ASSERT_TRUE(document().getScenes().isEmpty());
        fileCommand({"File", "Open..."}, path(name));
        ASSERT_EQ(document().getScenes().count(), 1);
        settle();
    }

    // the object list's rows, top to bottom
    QList<BoxSingleWidget*> rows() const
    {
        QList<BoxSingleWidget*> shown;
        TimelineWidget* const pane = shownPane();
        if (!pane)
            return shown;
        for (QWidget* const widget : pane->boxesList()->rowWidgets()) {
            const auto row = static_cast<BoxSingleWidget*>(widget);
            if (row->isVisible() && row->getTarget())
                shown << row;
        }
        return shown;
    }
    // the names the object list shows for the boxes of the scene, top to bottom
    QStringList listedNames() const
    {
        QStringList names;
        for (BoxSingleWidget* const row : rows()) {
            if (const auto box = dynamic_cast<BoundingBox*>(row->getTarget()))
                names << box->prp_getName();
        }
        return names;
    }
    BoxSingleWidget* rowNamed(const QString& name) const
    {
        for (BoxSingleWidget* const row : rows()) {
            const auto box = dynamic_cast<BoundingBox*>(row->getTarget());
            if (box && box->prp_getName() == name)
                return row;
        }
        return nullptr;
    }
    BoundingBox* listedBox(const QString& name) const
    {
        BoxSingleWidget* const row = rowNamed(name);
        return row ? dynamic_cast<BoundingBox*>(row->getTarget()) : nullptr;
    }
    // the entry chosen in the menu a right click on the box's row opens
    void rowMenu(const QString& name, const QStringList& entry)
    {
        BoxSingleWidget* const row = rowNamed(name);
        ASSERT_TRUE(row) << name.toStdString();
        row->layout()->activate();
        mEntry = entry;
        // the release goes to the open menu, not to the row
        kelotest::MouseDriver(row).press(row->nameArea()->geometry().center(), Qt::RightButton);
        document().actionFinished();
        settle();
    }
    void renameRow(const QString& name, const QString& newName)
    {
        mNewName = newName;
        rowMenu(name, {"Rename"});
    }

    QString mChosen;

private:
    QTemporaryDir mDir;
    QString mNewName;
    QStringList mEntry;
    ModalHooks::FileDialogHook mOldFile;
    ModalHooks::NameHook mOldName;
    ModalHooks::MenuHook mOldMenu;
};

// A name the user gave a link comes back as given; a link still named after its target is
// named after the target as it is now.
TEST_F(LinksThroughTheWindow, ALinkKeepsTheNameTheUserGaveIt)
{
    for (const QString file : {"links.kl", "links.xkl"}) {
        SCOPED_TRACE(file.toStdString());
        Canvas* const scene = newShownScene();
        ASSERT_TRUE(scene);
        for (const char* const name : {"Sun", "Moon"}) {
            const auto box = SelfRef::sCreate<RectangleBox>();
            box->setBottomRightPos(QPointF(40, 30));
            box->prp_setName(name);
            scene->addContained(box);
            document().actionFinished();
            settle();
            rowMenu(name, {"Actions", "Create Link"});
        }
        ASSERT_EQ(listedNames(), QStringList({"Moon Link 0", "Moon", "Sun Link 0", "Sun"}));
        renameRow("Sun Link 0", "MyLink");
        renameRow("Moon", "Night");
        ASSERT_EQ(listedNames(), QStringList({"Moon Link 0", "Night", "MyLink", "Sun"}));

        saveCloseAndOpen(file);
        EXPECT_EQ(listedNames(), QStringList({"Night Link 0", "Night", "MyLink", "Sun"}));
        const auto link = listedBox("MyLink");
        ASSERT_TRUE(link);
        EXPECT_EQ(link->getLinkTarget(), listedBox("Sun"));
        fileCommand({"File", "Close"}, QString());
    }
}

// A red rectangle of 80 by 60 with its left edge at x 100, in a file of 300 by 200.
const QByteArray kRedRectangle =
    "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
    "<rect x='100' y='70' width='80' height='60' fill='#ff0000'/></svg>";

// Linking a file names the link after it, as importing names what it brings: a second link
// of it gets the name made unique.
TEST_F(LinksThroughTheWindow, ALinkedSvgFileIsNamedAfterIt)
{
    ASSERT_TRUE(newShownScene());
    kelotest::writeFile(path("red shape.svg"), kRedRectangle);
    fileCommand({"File", "Link..."}, path("red shape.svg"));
    EXPECT_EQ(listedNames(), QStringList({"red shape"}));
    fileCommand({"File", "Link..."}, path("red shape.svg"));
    EXPECT_EQ(listedNames(), QStringList({"red shape 0", "red shape"}));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

// The reds the canvas shows along the middle row of kRedRectangle, from 8 pixels left of
// its left edge to 8 pixels inside it; empty while no view shows the scene.
QList<int> redsAcrossTheLeftEdge(CanvasWindow* const view)
{
    QList<int> reds;
    if (!view)
        return reds;
    const QImage shown = view->grabFramebuffer();
    const QPoint edge = view->getViewTransform().map(QPointF(100, 100)).toPoint();
    for (int dx = -8; dx <= 8; dx++)
        reds << shown.pixelColor(edge + QPoint(dx, 0)).red();
    return reds;
}

// whether a blur spreads the red past the edge: the pixel beside it well above the background
bool blurredOut(const QList<int>& reds)
{
    return reds.count() == 17 && reds.at(7) > reds.at(0) + 16;
}

bool sameWithin(const QList<int>& a, const QList<int>& b, const int tolerance)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); i++) {
        if (qAbs(a.at(i) - b.at(i)) > tolerance)
            return false;
    }
    return true;
}

// A linked SVG file made a layer and blurred opens as a layer, its blur listed and drawn as
// before.
TEST_F(LinksThroughTheWindow, ALinkedSvgFileKeepsItsLayerAndItsBlur)
{
    kelotest::writeFile(path("shape.svg"), kRedRectangle);
    for (const QString file : {"layer.kl", "layer.xkl"}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(newShownScene());
        fileCommand({"File", "Link..."}, path("shape.svg"));
        const QStringList names = listedNames();
        ASSERT_EQ(names.count(), 1);
        rowMenu(names.first(), {"Actions", "Promote to Layer"});
        rowMenu(names.first(), {"Actions", "Raster Effects", "Blur"});
        const auto layerState = [this, &names]() {
            const auto link = dynamic_cast<SvgLinkBox*>(listedBox(names.first()));
            if (!link)
                return std::string("no link");
            const auto effects = link->getRasterEffectCollection();
            std::string state = link->isLayer() ? "layer" : "group";
            for (int i = 0; i < effects->ca_getNumberOfChildren(); i++) {
                const auto effect = effects->ca_getChildAt<RasterEffect>(i);
                const auto radius = effect->ca_getChildAt<QrealAnimator>(0);
                state += " " + effect->prp_getName().toStdString() + " " +
                         std::to_string(int(radius->getEffectiveValue()));
            }
            return state;
        };
        ASSERT_EQ(layerState(), "layer blur 10");
        // a click on empty canvas takes the selection's outline off the edge
        CanvasWindow* const view = shownView();
        ASSERT_TRUE(view);
        kelotest::MouseDriver(view).click(
            view->getViewTransform().map(QPointF(1200, 800)).toPoint());
        QList<int> blurred;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return blurredOut(blurred = redsAcrossTheLeftEdge(shownView())); }, 5000))
            << testing::PrintToString(blurred);

        saveCloseAndOpen(file);
        EXPECT_EQ(listedNames(), names);
        EXPECT_EQ(layerState(), "layer blur 10");
        QList<int> reopened;
        // a time-out leaves the last drawing seen for the comparison below
        static_cast<void>(QTest::qWaitFor(
            [&] { return sameWithin(reopened = redsAcrossTheLeftEdge(shownView()), blurred, 8); },
            5000));
        EXPECT_TRUE(sameWithin(reopened, blurred, 8))
            << testing::PrintToString(reopened) << " drawn, " << testing::PrintToString(blurred)
            << " before";
        fileCommand({"File", "Close"}, QString());
    }
}

// Set in the fresh process that opens a project for ReopenedInAFreshProcess: the file it
// opens, and where it saves it again, if anywhere.
constexpr char kOpenedFile[] = "KELO_TEST_OPENED_FILE";
constexpr char kSavedAgain[] = "KELO_TEST_SAVED_AGAIN";

// what the fresh process says of every box: its opacity at frames 0, 12 and 24, whether its
// custom properties are shown, and the targets of its transform effects
void describe(const ContainerBox* const container, std::string& said)
{
    for (const auto box : container->getContainedBoxes()) {
        const auto opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
        said += "box " + box->prp_getName().toStdString() + ": opacity";
        for (const int frame : {0, 12, 24})
            said += " " + std::to_string(qRound(opacity->getEffectiveValue(frame)));
        if (box->getCustomProperties()->SWT_isVisible())
            said += ", properties shown";
        const auto effects = box->getTransformEffectCollection();
        for (int i = 0; i < effects->ca_getNumberOfChildren(); i++) {
            const auto effect = qobject_cast<TargetTransformEffect*>(effects->ca_getChildAt(i));
            const auto target = effect ? effect->targetProperty()->getTarget() : nullptr;
            said += ", follows " + (target ? target->prp_getName().toStdString() : "<none>");
        }
        said += "\n";
        if (const auto inner = box->toContainerBox())
            describe(inner, said);
    }
}

// The fresh process's side: File > Open on the file, then what it shows, each message box,
// and File > Save As where asked.
TEST_F(LinksThroughTheWindow, ReopenedInAFreshProcess)
{
    const QString opened = qEnvironmentVariable(kOpenedFile);
    if (opened.isEmpty())
        GTEST_SKIP() << "opened by the tests that save a project, in a process of its own";
    fileCommand({"File", "Open..."}, opened);
    document().actionFinished();
    settle();
    std::string said;
    for (const auto& message : kelotest::shownMessages())
        said += "message: " + message.whole().toStdString() + "\n";
    ASSERT_EQ(document().getScenes().count(), 1);
    describe(document().getScenes().first().get(), said);
    std::printf("@@@said\n%s@@@end\n", said.c_str());
    const QString again = qEnvironmentVariable(kSavedAgain);
    if (!again.isEmpty())
        fileCommand({"File", "Save As..."}, again);
}

// What a fresh process of this program shows for the file, after File > Open; saved again to
// savedAgain where given.
std::string reopenedInAFreshProcess(const QString& file, const QString& savedAgain = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kOpenedFile, file);
    environment.insert(kSavedAgain, savedAgain);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=LinksThroughTheWindow.ReopenedInAFreshProcess"});
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const std::string output = child.readAll().toStdString();
    EXPECT_TRUE(ended && child.exitCode() == 0 &&
                output.find("[  PASSED  ] 1 test") != std::string::npos)
        << output;
    const auto begin = output.find("@@@said\n");
    const auto end = output.find("@@@end");
    if (begin == std::string::npos || end == std::string::npos)
        return output;
    return output.substr(begin + 8, end - begin - 8);
}

// Rectangle "A" whose opacity follows its custom property "amount", keyed 100 to 30 over
// frames 0 to 24, with the properties shown.
RectangleBox* addBoundRectangle(Canvas* const scene)
{
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->prp_setName("A");
    box->setBottomRightPos(QPointF(40, 30));
    scene->addContained(box);
    box->setCustomPropertiesVisible(true);
    const auto amount = box->getCustomProperties()->addPropertyOfType<QrealAnimator>("amount");
    amount->anim_appendKey(StdSelfRef::sCreate<QrealKey>(100, 0, amount));
    amount->anim_appendKey(StdSelfRef::sCreate<QrealKey>(30, 24, amount));
    const auto opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
    opacity->setExpression(Expression::sCreate("a = properties.amount", "", "return a;", opacity,
                                               Expression::sQrealAnimatorTester));
    return box.get();
}

// A binding through custom properties comes back from either format, and from a project
// converted each way, in a process that never saw it: the opacity animates as saved, the
// properties are shown, and no message box says anything.
TEST_F(LinksThroughTheWindow, ABindingThroughCustomPropertiesSurvivesEachFormat)
{
    Canvas* const scene = newShownScene();
    ASSERT_TRUE(scene);
    addBoundRectangle(scene);
    const std::string expected = "box A: opacity 100 65 30, properties shown\n";
    for (const QString file : {"bound.kl", "bound.xkl"}) {
        SCOPED_TRACE(file.toStdString());
        fileCommand({"File", "Save As..."}, path(file));
        EXPECT_EQ(reopenedInAFreshProcess(path(file)), expected);
    }
    // .kl to .xkl to .kl, each step in a fresh process
    reopenedInAFreshProcess(path("bound.kl"), path("converted.xkl"));
    reopenedInAFreshProcess(path("converted.xkl"), path("converted.kl"));
    EXPECT_EQ(reopenedInAFreshProcess(path("converted.kl")), expected);
}

// A link to a bound box made with "Create Link" shows the box's animated value, as made and
// as reopened from either format, and no open tells of a binding it could not resolve.
TEST_F(LinksThroughTheWindow, ALinkToABoundBoxFollowsItsBinding)
{
    Canvas* const scene = newShownScene();
    ASSERT_TRUE(scene);
    addBoundRectangle(scene);
    document().actionFinished();
    settle();
    rowMenu("A", {"Actions", "Create Link"});
    document().actionFinished();
    settle();
    ASSERT_EQ(listedNames(), QStringList({"A Link 0", "A"}));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty())
        << kelotest::shownMessages().first().whole().toStdString();
    const auto link = listedBox("A Link 0");
    const auto opacity = link->getBoxTransformAnimator()->getOpacityAnimator();
    EXPECT_EQ(qRound(opacity->getEffectiveValue(12)), 65);
    const std::string expected = "box A Link 0: opacity 100 65 30\n"
                                 "box A: opacity 100 65 30, properties shown\n";
    for (const QString file : {"linked.kl", "linked.xkl"}) {
        SCOPED_TRACE(file.toStdString());
        fileCommand({"File", "Save As..."}, path(file));
        EXPECT_EQ(reopenedInAFreshProcess(path(file)), expected);
    }
}

// A group "G" holding a rectangle "R" whose track effect follows the null object "N", and a
// link to G above or below it: the link's copy of R follows N once reopened, in either format,
// and an archive saved again names N as its target.
TEST_F(LinksThroughTheWindow, TargetsInsideALinkToAGroupComeBackWhateverTheOrder)
{
    for (const bool linkBelow : {false, true}) {
        SCOPED_TRACE(linkBelow ? "link below" : "link above");
        Canvas* const scene = newShownScene();
        ASSERT_TRUE(scene);
        const auto null = SelfRef::sCreate<NullObject>();
        null->prp_setName("N");
        scene->addContained(null);
        const auto group = SelfRef::sCreate<ContainerBox>("G", kBoxType::group);
        scene->addContained(group);
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->prp_setName("R");
        box->setBottomRightPos(QPointF(40, 30));
        group->addContained(box);
        const auto track = SelfRef::sCreate<TrackEffect>();
        box->getTransformEffectCollection()->addChild(track);
        track->targetProperty()->setTargetAction(null.get());
        document().actionFinished();
        settle();
        rowMenu("G", {"Actions", "Create Link"});
        if (linkBelow) {
            scene->clearBoxesSelection();
            scene->addBoxToSelection(listedBox("G Link 0"));
            QAction* const lower = menuEntry({"Object", "Lower to Bottom"});
            ASSERT_TRUE(lower);
            lower->trigger();
            settle();
        }
        const QStringList names = listedNames();
        ASSERT_EQ(names.indexOf("G Link 0") > names.indexOf("G"), linkBelow)
            << names.join(", ").toStdString();
        const std::string inLink = ", follows N\n";
        for (const QString file : {"group.kl", "group.xkl"}) {
            SCOPED_TRACE(file.toStdString());
            fileCommand({"File", "Save As..."}, path(file));
            const std::string said = reopenedInAFreshProcess(path(file), path("again.xkl"));
            // the group's own R and the link's copy of it
            size_t count = 0;
            for (auto at = said.find(inLink); at != std::string::npos;
                 at = said.find(inLink, at + 1))
                count++;
            EXPECT_EQ(count, 2u) << said;
            EXPECT_EQ(said.find("<none>"), std::string::npos) << said;
            EXPECT_EQ(said.find("message:"), std::string::npos) << said;
            const QByteArray again = kelotest::archiveText(path("again.xkl"));
            EXPECT_TRUE(again.contains("targetId=") && !again.contains("targetId=\"-1\""));
        }
        fileCommand({"File", "Close"}, QString());
    }
}

} // namespace

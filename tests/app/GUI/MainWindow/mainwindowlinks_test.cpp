#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/qrealanimator.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/svglinkbox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/timelinewidget.h"
#include "RasterEffects/rastereffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/imagebytes.h"
#include "support/kelotest.h"
#include "support/menuentry.h"

#include <QFileDialog>
#include <QLayout>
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

} // namespace

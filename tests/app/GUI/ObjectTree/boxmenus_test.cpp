#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/customproperties.h"
#include "Animators/frameremapping.h"
#include "Boxes/boxwithpatheffects.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/flipbookproperty.h"
#include "Boxes/imagebox.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/internallinkcanvas.h"
#include "Boxes/paintbox.h"
#include "Boxes/svglinkbox.h"
#include "Boxes/textbox.h"
#include "Boxes/videobox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/imagefilehandler.h"
#include "FileCacheHandlers/svgfilecachehandler.h"
#include "FileCacheHandlers/videofilehandler.h"
#include "GUI/Dialogs/dialogsinterfaceimpl.h"
#include "GUI/Dialogs/durationrectsettingsdialog.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/externalpaintapphandler.h"
#include "PathEffects/patheffectcollection.h"
#include "Private/ksettings.h"
#include "RasterEffects/rastereffectcollection.h"
#include "TextEffects/texteffectcollection.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "support/mediasource.h"
#include "support/menuentry.h"
#include "support/menuobjects.h"
#include "support/qtprinters.h"
#include "undoredostack.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

namespace {

using kelotest::BoxListTest;
using kelotest::MouseDriver;

// the kinds of box the cases right-click
using Kind = kelotest::ObjectKind;

// Media every case may show, made once: pictures, a folder of frames, clips and SVG files,
// each with a second to change the source to.
class Media
{
public:
    static const Media& get()
    {
        static const Media media;
        return media;
    }
    QString path(const QString& name) const { return mDir.filePath(name); }

private:
    // short clips: the cases only right-click them
    Media() { kelotest::makeObjectMedia(mDir.path(), {25, 0.2}); }

    QTemporaryDir mDir;
};

// Which menus offer the entry: the canvas menu (and the row's under "Actions"), or the
// row's alone.
enum class Menus
{
    canvasAndRow,
    row
};

class BoxMenusTest;

// Arms a case on its box, before the menu opens; the result holds once the entry has acted.
using Arm = std::function<std::function<bool()>(BoxMenusTest&, BoundingBox*)>;

struct EntryCase
{
    Kind kind;
    QStringList entry;
    Menus menus;
    Arm arm;
};

// Every box kind's entries, chosen from the menus a right click opens on the box: on the
// canvas and on its row in the object tree. The right click selects the box as a click does;
// the questions the entries ask are answered through the hooks.
class BoxMenusTest : public BoxListTest
{
public:
    Canvas* sceneOf() const { return scene; }

    // the path every file question answers
    QString chosenFile;
    // the questions asked, and whether they are answered or cancelled
    int asked = 0;
    bool answering = true;

protected:
    void SetUp() override
    {
        BoxListTest::SetUp();
        kelotest::clearShownMessages();
        files = std::make_unique<FilesHandler>();
        document().setCanvasMode(CanvasMode::boxTransform);
        // as the main window does: a dialog's edit ends the action on the document
        if (const auto dialogs = dynamic_cast<DialogsInterfaceImpl*>(DialogsInterface::instance()))
            dialogs->setMainWindow(nullptr, document());
        view = newWindow(scene, 1000, 600);
        showAndWait(view);
        oldKrita = kSettings::sInstance->krita;
        kSettings::sInstance->krita = KELO_PAINT_STANDIN;
        qputenv("KELO_STANDIN_EDIT", "");
        qputenv("KELO_STANDIN_LOG", (kelotest::homeDir() + "/stand-in.log").toUtf8());
        oldMenu = ModalHooks::sSetMenuHook([this](QMenu* menu, const QPoint&) -> QAction* {
            QAction* const entry = kelotest::menuEntry(menu, chosen);
            offered = entry && entry->isEnabled();
            if (!offered)
                return nullptr;
            entry->trigger();
            return entry;
        });
        oldFile = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            asked++;
            dialog.selectFile(chosenFile);
            return int(answering ? QDialog::Accepted : QDialog::Rejected);
        });
        oldName = ModalHooks::sSetNameHook([this](QString& name, QWidget*) {
            asked++;
            name = "Renamed";
            return answering;
        });
        oldInt = ModalHooks::sSetIntHook(
            [this](QWidget*, const QString&, const QString&, int& value, int, int, int) {
                asked++;
                value = 200;
                return answering;
            });
        oldDialog = ModalHooks::sSetDialogHook([this](QDialog*) {
            asked++;
            return int(answering ? QDialog::Accepted : QDialog::Rejected);
        });
        oldText = ModalHooks::sSetTextEditorHook([](QString& text, const QString&, QWidget*) {
            text = "Changed";
            return true;
        });
    }
    void TearDown() override
    {
        ModalHooks::sSetMenuHook(oldMenu);
        ModalHooks::sSetFileDialogHook(oldFile);
        ModalHooks::sSetNameHook(oldName);
        ModalHooks::sSetIntHook(oldInt);
        ModalHooks::sSetDialogHook(oldDialog);
        ModalHooks::sSetTextEditorHook(oldText);
        qunsetenv("KELO_STANDIN_EDIT");
        qunsetenv("KELO_STANDIN_LOG");
        kSettings::sInstance->krita = oldKrita;
        clearScene();
        files.reset();
        BoxListTest::TearDown();
    }

    // the box of the kind at the top of the scene, drawn
    BoundingBox* add(const Kind kind, const QPointF& at = kAt)
    {
        const auto box = make(kind);
        if (kind != Kind::sceneLink)
            box->moveByRel(at);
        scene->addContained(box);
        document().actionFinished();
        settle();
        return box.get();
    }
    qsptr<BoundingBox> make(const Kind kind)
    {
        Canvas* const linked = kind == Kind::sceneLink ? newNamedScene("Linked") : nullptr;
        return kelotest::makeObject(kind, Media::get().path(QString()), linked)
            .objectCast<BoundingBox>();
    }

    void rightClickOnCanvas(BoundingBox* const box,
                            const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = kelotest::pointOn(view, box);
        MouseDriver mouse(view);
        // with mouse tracking the pointer's moves come before its press
        mouse.move(at);
        mouse.click(at, Qt::RightButton, modifiers);
    }
    void rightClickOnRow(BoundingBox* const box,
                         const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        BoxSingleWidget* const row = rowFor(box);
        ASSERT_NE(row, nullptr);
        // the release goes to the open menu, not to the row
        MouseDriver(row).press(nameCenter(row), Qt::RightButton, modifiers);
    }

    // a click on the first, Shift+clicks on the others: on the canvas or on their rows
    void selectByClicks(const QList<BoundingBox*>& boxes, const bool onCanvas)
    {
        for (BoundingBox* const box : boxes) {
            const auto modifiers = box == boxes.first() ? Qt::NoModifier : Qt::ShiftModifier;
            if (onCanvas)
                MouseDriver(view).click(kelotest::pointOn(view, box), Qt::LeftButton, modifiers);
            else
                MouseDriver(rowFor(box)).click(nameCenter(rowFor(box)), Qt::LeftButton, modifiers);
        }
    }

    void clearScene()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (dynamic_cast<DurationRectSettingsDialog*>(widget))
                delete widget;
        }
        scene->clearBoxesSelection();
        scene->removeAllContained();
        document().actionFinished();
        settle();
    }

    static constexpr QPointF kAt{400, 300};

    std::unique_ptr<FilesHandler> files;
    CanvasWindow* view = nullptr;
    // the entry the menu hook chooses, by the texts leading to it, and whether the last menu
    // offered it enabled
    QStringList chosen;
    bool offered = false;

private:
    QString oldKrita;
    ModalHooks::MenuHook oldMenu;
    ModalHooks::FileDialogHook oldFile;
    ModalHooks::NameHook oldName;
    ModalHooks::IntHook oldInt;
    ModalHooks::DialogHook oldDialog;
    ModalHooks::TextEditorHook oldText;
};

template <class T> T* as(BoundingBox* const box)
{
    return static_cast<T*>(box);
}

// holds once the box's file was read again
Arm reloads()
{
    return [](BoxMenusTest&, BoundingBox* box) -> std::function<bool()> {
        FileCacheHandler* handler = nullptr;
        if (const auto image = dynamic_cast<ImageBox*>(box))
            handler = image->getFileHandler();
        else if (const auto sequence = dynamic_cast<ImageSequenceBox*>(box))
            handler = sequence->getFileHandler();
        else if (const auto video = dynamic_cast<VideoBox*>(box))
            handler = video->getFileHandler();
        else if (const auto svg = dynamic_cast<SvgLinkBox*>(box))
            handler = svg->getFileHandler();
        const auto spy = std::make_shared<QSignalSpy>(handler, &FileCacheHandler::reloaded);
        return [spy]() { return spy->count() == 1; };
    };
}

// holds once the box's source is the named file of the media
Arm showsSource(const QString& name)
{
    return [name](BoxMenusTest& test, BoundingBox* box) -> std::function<bool()> {
        test.chosenFile = Media::get().path(name);
        const QString wanted = test.chosenFile;
        const QPointer<BoundingBox> alive = box;
        return [alive, wanted]() { return alive && kelotest::mediaSourceOf(alive) == wanted; };
    };
}

// holds once the test holds of the box
Arm holds(const std::function<bool(BoundingBox*)>& test)
{
    return [test](BoxMenusTest&, BoundingBox* box) -> std::function<bool()> {
        const QPointer<BoundingBox> alive = box;
        return [alive, test]() { return alive && test(alive); };
    };
}

// holds once the scene holds a paint box besides the box
Arm makesPaintObject()
{
    return [](BoxMenusTest& test, BoundingBox*) -> std::function<bool()> {
        Canvas* const scene = test.sceneOf();
        return [scene]() {
            for (const auto box : scene->getContainedBoxes()) {
                if (box->toPaintBox())
                    return true;
            }
            return false;
        };
    };
}

// holds once the scene holds the group's circle in the group's place
Arm ungroups()
{
    return [](BoxMenusTest& test, BoundingBox*) -> std::function<bool()> {
        Canvas* const scene = test.sceneOf();
        return [scene]() {
            const auto boxes = scene->getContainedBoxes();
            return boxes.count() == 1 && dynamic_cast<Circle*>(boxes.first());
        };
    };
}

} // namespace

namespace {

bool anyDurationDialog()
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<DurationRectSettingsDialog*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

DrawableAutoTiledSurface* surfaceOf(BoundingBox* const box)
{
    return as<PaintBox>(box)->getSurface()->getCurrentSurface();
}

QColor centreOf(DrawableAutoTiledSurface* const surface)
{
    const QImage image = surface->toImage(false);
    return image.pixelColor(surface->zeroTilePos() + QPoint(40, 30));
}

const EntryCase kCases[] = {
    // every box
    {Kind::paint, {"Rename"}, Menus::row, holds([](BoundingBox* box) {
         return box->prp_getName() == "Renamed";
     })},
    {Kind::image, {"Custom Properties"}, Menus::row, holds([](BoundingBox* box) {
         return box->getCustomProperties()->SWT_isVisible();
     })},
    {Kind::text, {"Blend Effects"}, Menus::row, holds([](BoundingBox* box) {
         return box->blendEffectsEnabled();
     })},
    {Kind::circle, {"Visibility Range"}, Menus::row, holds([](BoundingBox* box) {
         return box->hasDurationRectangle();
     })},
    {Kind::video, {"Visibility Range Settings..."}, Menus::row, holds([](BoundingBox*) {
         return anyDurationDialog();
     })},
    {Kind::circle, {"Create Link"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return box->getParentScene()->getContainedBoxesCount() == 2;
     })},
    {Kind::image, {"Center Pivot"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return box->getPivotRelPos(0) == QPointF(40, 30);
     })},
    {Kind::svg, {"Raster Effects", "Blur"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return box->getRasterEffectCollection()->ca_getNumberOfChildren() == 1;
     })},
    // boxes with path effects
    {Kind::circle, {"Path Effects"}, Menus::row, holds([](BoundingBox* box) {
         return as<BoxWithPathEffects>(box)->getPathEffectsVisible();
     })},
    {Kind::path, {"Fill Effects"}, Menus::row, holds([](BoundingBox* box) {
         return as<BoxWithPathEffects>(box)->getFillEffectsVisible();
     })},
    {Kind::text, {"Outline Base Effects"}, Menus::row, holds([](BoundingBox* box) {
         return as<BoxWithPathEffects>(box)->getOutlineBaseEffectsVisible();
     })},
    {Kind::group, {"Outline Effects"}, Menus::row, holds([](BoundingBox* box) {
         return as<BoxWithPathEffects>(box)->getOutlineEffectsVisible();
     })},
    {Kind::path, {"Path Effects", "Sum"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<BoxWithPathEffects>(box)->getPathEffectsAnimators()->ca_getNumberOfChildren() ==
                1;
     })},
    // groups and layers
    {Kind::group, {"Flip Book"}, Menus::row, holds([](BoundingBox* box) {
         return as<ContainerBox>(box)->getFlipBookProperty()->SWT_isVisible();
     })},
    {Kind::group, {"Promote to Layer"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<ContainerBox>(box)->isLayer();
     })},
    {Kind::layer, {"Demote to Group"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<ContainerBox>(box)->isGroup();
     })},
    {Kind::group, {"Ungroup"}, Menus::canvasAndRow, ungroups()},
    {Kind::layer, {"Ungroup (Keep Transform)"}, Menus::canvasAndRow, ungroups()},
    // images
    {Kind::image, {"Reload"}, Menus::canvasAndRow, reloads()},
    {Kind::image, {"Set Source File..."}, Menus::canvasAndRow, showsSource("blue.png")},
    {Kind::image, {"Create Paint Object"}, Menus::canvasAndRow, makesPaintObject()},
    // image sequences and videos
    {Kind::sequence, {"Reload"}, Menus::canvasAndRow, reloads()},
    {Kind::sequence, {"Set Source File..."}, Menus::canvasAndRow, showsSource("other frames")},
    {Kind::sequence, {"Frame Remapping"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<AnimationBox>(box)->getFrameRemapping()->enabled();
     })},
    {Kind::sequence, {"Stretch..."}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<AnimationBox>(box)->getStretch() == 2;
     })},
    {Kind::sequence, {"Create Paint Object..."}, Menus::canvasAndRow, makesPaintObject()},
    {Kind::video, {"Reload"}, Menus::canvasAndRow, reloads()},
    {Kind::video, {"Set Source File..."}, Menus::canvasAndRow, showsSource("other clip.mp4")},
    {Kind::video, {"Stretch..."}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<AnimationBox>(box)->getStretch() == 2;
     })},
    // paint objects
    {Kind::paint,
     {"Load From Image"},
     Menus::canvasAndRow,
     [](BoxMenusTest& test, BoundingBox* box) -> std::function<bool()> {
         test.chosenFile = Media::get().path("blue.png");
         const QPointer<BoundingBox> alive = box;
         return [alive]() { return alive && centreOf(surfaceOf(alive)) == QColor(Qt::blue); };
     }},
    {Kind::paint, {"Edit", "Krita"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return ExternalPaintAppHandler::sHandlerFor(surfaceOf(box));
     })},
    // vector paths
    {Kind::path, {"Apply Transformation"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return box->getBoxTransformAnimator()->getRotScaleShearTransform().isIdentity();
     })},
    // text
    {Kind::text, {"Add Text Effect"}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<TextBox>(box)->getTextEffects()->ca_getNumberOfChildren() == 1;
     })},
    {Kind::text, {"Set Text..."}, Menus::canvasAndRow, holds([](BoundingBox* box) {
         return as<TextBox>(box)->getCurrentValue() == "Changed";
     })},
    // linked SVG files
    {Kind::svg, {"Reload"}, Menus::canvasAndRow, reloads()},
    {Kind::svg, {"Set Source File..."}, Menus::canvasAndRow, showsSource("other shape.svg")},
    // scene links
    {Kind::sceneLink, {"Frame Remapping"}, Menus::row, holds([](BoundingBox* box) {
         return as<InternalLinkCanvas>(box)->getFrameRemapping()->enabled();
     })},
};

TEST_F(BoxMenusTest, EveryEntryActsOnTheBoxTheRightClickSelected)
{
    for (const EntryCase& each : kCases) {
        for (const bool onCanvas : {true, false}) {
            if (onCanvas && each.menus == Menus::row)
                continue;
            SCOPED_TRACE((each.entry.join(" > ") + (onCanvas ? " on the canvas" : " on the row"))
                             .toStdString());
            const QPointer<BoundingBox> box = add(each.kind);
            chosen = each.entry;
            offered = false;
            if (!onCanvas && each.menus == Menus::canvasAndRow)
                chosen.prepend("Actions");
            const auto acted = each.arm(*this, box);
            ASSERT_FALSE(acted()) << "the case holds before the entry is chosen";
            if (onCanvas)
                rightClickOnCanvas(box);
            else
                rightClickOnRow(box);
            ASSERT_TRUE(offered) << "no enabled entry";
            EXPECT_TRUE(kelotest::waitUntil(acted));
            EXPECT_TRUE(kelotest::shownMessages().isEmpty());
            if (const auto paint = dynamic_cast<PaintBox*>(box.data()))
                delete ExternalPaintAppHandler::sHandlerFor(surfaceOf(paint));
            clearScene();
        }
    }
}

// A right click on a box that is not selected selects it alone, or with Shift beside the
// selected ones; the entries act on the selection it leaves, and on no other box.
TEST_F(BoxMenusTest, TheEntriesActOnTheSelectionTheRightClickLeaves)
{
    const QList<ImageBox*> images = {as<ImageBox>(add(Kind::image)), as<ImageBox>(add(Kind::image)),
                                     as<ImageBox>(add(Kind::image))};
    const auto shown = [&]() {
        QList<bool> result;
        for (ImageBox* const image : images)
            result << image->getCustomProperties()->SWT_isVisible();
        return result;
    };
    MouseDriver(rowFor(images[0])).click(nameCenter(rowFor(images[0])));
    chosen = QStringList{"Custom Properties"};
    rightClickOnRow(images[1], Qt::ShiftModifier);
    EXPECT_EQ(shown(), QList<bool>({true, true, false}));

    chosenFile = Media::get().path("blue.png");
    chosen = QStringList{"Set Source File..."};
    rightClickOnCanvas(images[2]);
    EXPECT_FALSE(images[0]->isSelected());
    QStringList sources;
    for (ImageBox* const image : images)
        sources << QFileInfo(image->getFilePath()).fileName();
    EXPECT_EQ(sources, QStringList({"red.png", "red.png", "blue.png"}));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

// What an entry's question is about: every selected box of its kind, or the box under the
// click alone.
enum class Answered
{
    all,
    clicked
};

struct QuestionCase
{
    Kind kind;
    QString entry;
    Menus menus;
    Answered answered;
    // the box's state the question bears on, and that state once answered
    QString (*state)(BoundingBox* box);
    QString answer;
    bool undoable;
    // gives the box of three its own state first
    void (*prepare)(BoundingBox* box, int index);
};

QString nameOf(BoundingBox* const box)
{
    return box->prp_getName();
}

QString stretchOf(BoundingBox* const box)
{
    return QString::number(as<AnimationBox>(box)->getStretch());
}

QString sourceNameOf(BoundingBox* const box)
{
    return QFileInfo(kelotest::mediaSourceOf(box)).fileName();
}

// the paint objects made of the box: those lying where it lies
QString paintObjectsOf(BoundingBox* const box)
{
    int count = 0;
    for (const auto each : box->getParentGroup()->getContainedBoxes()) {
        if (each->toPaintBox() &&
            each->getRelativeTransformAtCurrentFrame() == box->getRelativeTransformAtCurrentFrame())
            count++;
    }
    return QString::number(count);
}

QString rangeOf(BoundingBox* const box)
{
    const RangeRectValues values = box->getDurationRectangle()->getValues();
    return QString("%1 %2 %3").arg(values.fShift).arg(values.fMin).arg(values.fMax);
}

void rangeOfItsOwn(BoundingBox* const box, const int index)
{
    box->createDurationRectangle();
    box->getDurationRectangle()->setValues({3 * index, 0, 10 + 10 * index});
}

const QuestionCase kQuestions[] = {
    // a name is unique in the scene, and a source file is the box's own
    {Kind::circle, "Rename", Menus::row, Answered::clicked, nameOf, "Renamed", true, nullptr},
    {Kind::image, "Set Source File...", Menus::canvasAndRow, Answered::clicked, sourceNameOf,
     "blue.png", true, nullptr},
    {Kind::sequence, "Set Source File...", Menus::canvasAndRow, Answered::clicked, sourceNameOf,
     "other frames", true, nullptr},
    {Kind::svg, "Set Source File...", Menus::canvasAndRow, Answered::clicked, sourceNameOf,
     "other shape.svg", true, nullptr},
    // a stretch, frames to copy and a visibility range fit every box
    {Kind::sequence, "Create Paint Object...", Menus::canvasAndRow, Answered::all, paintObjectsOf,
     "1", true, nullptr},
    {Kind::video, "Stretch...", Menus::canvasAndRow, Answered::all, stretchOf, "2", true, nullptr},
    {Kind::circle, "Visibility Range Settings...", Menus::row, Answered::all, rangeOf, "5 2 30",
     true, rangeOfItsOwn},
};

// The visibility range dialogs shown, each answered with the case's values or cancelled with
// its buttons.
int answerRangeDialogs(const bool answering)
{
    QList<DurationRectSettingsDialog*> shown;
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (const auto dialog = dynamic_cast<DurationRectSettingsDialog*>(widget)) {
            if (dialog->isVisible())
                shown << dialog;
        }
    }
    for (DurationRectSettingsDialog* const dialog : shown) {
        dialog->maxFrameSpin()->setValue(30);
        dialog->minFrameSpin()->setValue(2);
        dialog->shiftSpin()->setValue(5);
        const auto buttons = dialog->findChild<QDialogButtonBox*>();
        buttons->button(answering ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    }
    return shown.count();
}

// Three boxes selected as clicks select them, a plain right click on the middle one keeps
// them; the entry asks once, answered or cancelled. Its answer goes to every box it fits,
// else to the box under the click alone, as one undo step; Cancel changes nothing.
TEST_F(BoxMenusTest, AnEntryAsksOnceForTheSelection)
{
    const QPointF places[] = {{150, 300}, {400, 300}, {650, 300}};
    for (const QuestionCase& each : kQuestions) {
        for (const bool onCanvas : {true, false}) {
            if (onCanvas && each.menus == Menus::row)
                continue;
            for (const bool answer : {false, true}) {
                SCOPED_TRACE((each.entry + (onCanvas ? " on the canvas" : " on the row") +
                              (answer ? ", answered" : ", cancelled"))
                                 .toStdString());
                QList<QPointer<BoundingBox>> boxes;
                for (int i = 0; i < 3; i++) {
                    boxes << add(each.kind, places[i]);
                    if (each.prepare)
                        each.prepare(boxes.last(), i);
                }
                selectByClicks({boxes.begin(), boxes.end()}, onCanvas);
                ASSERT_EQ(scene->getSelectedBoxes().count(), 3);
                const auto states = [&]() {
                    QStringList result;
                    for (const auto& box : boxes)
                        result << (box ? each.state(box) : QString("gone"));
                    return result;
                };
                const QStringList before = states();
                QStringList expected = before;
                for (int i = 0; i < 3; i++) {
                    if (answer && (each.answered == Answered::all || i == 1))
                        expected[i] = each.answer;
                }
                chosenFile = Media::get().path(each.answer);
                chosen = QStringList{each.entry};
                if (!onCanvas && each.menus == Menus::canvasAndRow)
                    chosen.prepend("Actions");
                asked = 0;
                answering = answer;
                offered = false;
                // the history holds a bounded count of steps
                UndoRedoStack* const stack = scene->getUndoRedoStack();
                stack->clear();
                if (onCanvas)
                    rightClickOnCanvas(boxes[1]);
                else
                    rightClickOnRow(boxes[1]);
                ASSERT_TRUE(offered) << "no enabled entry";
                asked += answerRangeDialogs(answer);
                EXPECT_EQ(asked, 1);
                EXPECT_TRUE(kelotest::waitUntil([&]() { return states() == expected; }))
                    << states().join(", ").toStdString();
                EXPECT_EQ(scene->getSelectedBoxes().count(), 3);
                if (each.undoable) {
                    EXPECT_EQ(stack->undoSetCount(), answer ? 1 : 0);
                    if (answer) {
                        scene->undo();
                        EXPECT_EQ(states(), before);
                    }
                }
                EXPECT_TRUE(kelotest::shownMessages().isEmpty());
                clearScene();
            }
        }
    }
}

// Entries about one box come from the box under the click alone, whatever else is selected:
// one "Set Source File..." in each menu, and it sets the source of that box only.
TEST_F(BoxMenusTest, EntriesAboutOneBoxComeFromTheBoxUnderTheClick)
{
    const QList<BoundingBox*> boxes = {add(Kind::image, {150, 300}),
                                       add(Kind::sequence, {400, 300}), add(Kind::svg, {650, 300})};
    selectByClicks(boxes, true);
    QStringList entries;
    const auto old = ModalHooks::sSetMenuHook([&](QMenu* menu, const QPoint&) -> QAction* {
        entries.clear();
        for (QAction* const entry : menu->actions()) {
            if (!entry->isSeparator())
                entries << entry->text();
        }
        return nullptr;
    });
    for (BoundingBox* const box : boxes) {
        SCOPED_TRACE(box->prp_getName().toStdString());
        rightClickOnCanvas(box);
        EXPECT_EQ(entries.count("Set Source File..."), 1);
        // about every selected box of its kind, from whichever is clicked
        EXPECT_EQ(entries.count("Create Paint Object..."), 1);
    }
    ModalHooks::sSetMenuHook(old);

    chosen = QStringList{"Set Source File..."};
    chosenFile = Media::get().path("blue.png");
    rightClickOnCanvas(boxes[0]);
    EXPECT_EQ(scene->getSelectedBoxes().count(), 3);
    QStringList sources;
    for (BoundingBox* const box : boxes)
        sources << QFileInfo(kelotest::mediaSourceOf(box)).fileName();
    EXPECT_EQ(sources, QStringList({"blue.png", "frames", "shape.svg"}));
    EXPECT_EQ(asked, 1);
}

} // namespace

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/MainWindow/basewrappernode.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/MainWindow/timelinewrappernode.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/RenderQueue/renderinstancewidget.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/Timeline/framescrollbar.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinewidget.h"
#include "Render/videoencoder.h"
#include "Sound/ksound.h"
#include "Sound/soundcomposition.h"
#include "Timeline/durationrectangle.h"
#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mainwindowfixture.h"
#include "app/GUI/mousedriver.h"
#include "app/renderfixture.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/keystext.h"
#include "support/menuentry.h"
#include "support/soundfiles.h"
#include "support/soundmix.h"
#include "swt_abstraction.h"
#include "undoredostack.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using kelotest::MouseDriver;
using TimelineSession = kelotest::MainWindowTest;

TimelineWidget* currentPane(LayoutHandler& layouts)
{
    const auto node = dynamic_cast<TimelineWrapperNode*>(
        layouts.layoutAt(layouts.currentIndex()).fTimeline->child());
    return node ? node->timelineWidget() : nullptr;
}

CanvasWindow* currentView(LayoutHandler& layouts)
{
    const auto node =
        dynamic_cast<CanvasWrapperNode*>(layouts.layoutAt(layouts.currentIndex()).fCanvas->child());
    return node ? node->canvasWindow() : nullptr;
}

// the x on the current-frame bar whose press lands in the middle of the frame
int frameBarX(FrameScrollBar& bar, const int frame)
{
    const int h = kSizesUI::widget.get();
    const int count = bar.getMaxFrame() - bar.getMinFrame() + 1;
    const qreal pixelsPerFrame = qreal(bar.width() - 2 * h) / count;
    return qRound(h * 0.5 + (frame + 0.5 - bar.getMinFrame()) * pixelsPerFrame);
}

// A press, moves with the button held and a release, as a hand drags.
void drag(QWidget* const widget, const QPoint& from, const QPoint& to)
{
    kelotest::MouseDriver mouse(widget);
    mouse.press(from);
    for (int step = 1; step <= 4; step++)
        mouse.move(from + (to - from) * step / 4);
    mouse.release(to);
}

// The middle of the run of pixels like the one at the point, along its row: a filled shape
// drawn there, its outline on both sides, has its middle at the result.
qreal fillMiddle(const QImage& frame, const QPoint& inside)
{
    const QColor fill = frame.pixelColor(inside);
    const auto same = [&](const int x) {
        const QColor c = frame.pixelColor(x, inside.y());
        return qAbs(c.red() - fill.red()) <= 8 && qAbs(c.green() - fill.green()) <= 8 &&
               qAbs(c.blue() - fill.blue()) <= 8;
    };
    int left = inside.x();
    while (left > 0 && same(left - 1))
        left--;
    int right = inside.x();
    while (right + 1 < frame.width() && same(right + 1))
        right++;
    return (left + right) / 2.0;
}

// A user animates a rectangle from the timeline and scrubs it; the pane's state comes
// back with the project.
TEST_F(TimelineSession, ARectangleAnimatedFromTheTimelineAndScrubbed)
{
    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    document().actionFinished();
    settle();
    LayoutHandler& layouts = *window().layoutHandler();
    CanvasWindow* const view = currentView(layouts);
    TimelineWidget* const pane = currentPane(layouts);
    ASSERT_TRUE(view && pane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    // F7 and a drag draw a rectangle
    QTest::keyClick(&window(), Qt::Key_F7);
    drag(view, {300, 200}, {420, 280});
    ASSERT_EQ(scene->getContainedBoxesCount(), 1);
    const auto rectangle = dynamic_cast<RectangleBox*>(scene->getContainedBoxes().first());
    ASSERT_TRUE(rectangle);
    settle();

    // expanded to its position row, whose recording button makes the key at frame 0
    BoxTransformAnimator* const transform = rectangle->getBoxTransformAnimator();
    QPointFAnimator* const position = transform->getPosAnimator();
    for (const SingleWidgetTarget* const target :
         {static_cast<const SingleWidgetTarget*>(rectangle),
          static_cast<const SingleWidgetTarget*>(transform)}) {
        BoxSingleWidget* const row = kelotest::shownRowOf(*pane->boxesList(), target);
        ASSERT_TRUE(row);
        QTest::mouseClick(row->contentButton(), Qt::LeftButton);
        settle();
    }
    BoxSingleWidget* const positionRow = kelotest::shownRowOf(*pane->boxesList(), position);
    ASSERT_TRUE(positionRow);
    ASSERT_EQ(scene->getCurrentFrame(), 0);
    QTest::mouseClick(positionRow->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(position->anim_isRecording());
    EXPECT_TRUE(position->anim_getKeyAtRelFrame(0));

    // frame 24 clicked on the frame bar, the rectangle dragged there
    FrameScrollBar& frameBar = *pane->frameScrollBar();
    QTest::mouseClick(&frameBar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(frameBarX(frameBar, 24), frameBar.height() / 2));
    ASSERT_EQ(scene->getCurrentFrame(), 24);
    QTest::keyClick(&window(), Qt::Key_F1);
    const auto widgetRect = [&](const qreal frame) {
        const QRectF local = rectangle->getRelativePath(frame).bounds().toQRectF();
        return view->getViewTransform().mapRect(
            rectangle->getTotalTransformAtFrame(frame).mapRect(local));
    };
    const QPoint from = widgetRect(24).center().toPoint();
    drag(view, from, from + QPoint(160, 0));
    EXPECT_TRUE(position->anim_getKeyAtRelFrame(0));
    ASSERT_TRUE(position->anim_getKeyAtRelFrame(24));
    EXPECT_NEAR(widgetRect(24).center().x() - widgetRect(0).center().x(), 160, 1);

    // both keys show in the keys view on the position row
    KeysView& keys = *pane->keysView();
    settle();
    const int h = kSizesUI::widget.get();
    for (const int frame : {0, 24}) {
        const QPoint at(qRound(keys.frameToX(frame)), positionRow->y() + h / 2);
        EXPECT_EQ(keys.getKeyAtPos(at.x(), at.y()), position->anim_getKeyAtRelFrame(frame))
            << frame;
    }

    // scrubbed back to 12, the view shows the rectangle where the animator puts it
    drag(&frameBar, {frameBarX(frameBar, 24), frameBar.height() / 2},
         {frameBarX(frameBar, 12), frameBar.height() / 2});
    ASSERT_EQ(scene->getCurrentFrame(), 12);
    const QRectF expected = widgetRect(12);
    qreal shown = -1;
    // a time-out leaves the last position seen for the comparison below
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QImage frame = view->grabFramebuffer();
            shown = fillMiddle(frame, expected.center().toPoint());
            return qAbs(shown - expected.center().x()) <= 1;
        },
        5000));
    EXPECT_NEAR(shown, expected.center().x(), 1);

    // undo takes the second key back
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(position->anim_getKeyAtRelFrame(24));
    EXPECT_TRUE(position->anim_getKeyAtRelFrame(0));

    // filters, search, viewed range and expansion come back with the project
    pane->setBoxRule(SWT_BoxRule::animated);
    pane->setType(SWT_Type::graphics);
    const QString search = rectangle->prp_getName().left(4);
    pane->searchField()->setText(search);
    pane->setViewedFrameRange({5, 40});
    QTemporaryDir dir;
    for (const QString name : {"animated.kl", "animated.xkl"})
        window().saveFile(dir.filePath(name));
    for (const QString name : {"animated.kl", "animated.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        window().openFile(dir.filePath(name));
        settle();
        TimelineWidget* const reopened = currentPane(layouts);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(document().getScenes().count(), 1);
        Canvas* const read = document().getScenes().first().get();
        ASSERT_EQ(read->getContainedBoxesCount(), 1);
        BoundingBox* const box = read->getContainedBoxes().first();
        EXPECT_EQ(reopened->getCurrentScene(), read);
        EXPECT_EQ(reopened->getRules().fRule, SWT_BoxRule::animated);
        EXPECT_EQ(reopened->getRules().fType, SWT_Type::graphics);
        EXPECT_EQ(reopened->getSearchText(), search);
        // the stored length from the scene's frame
        EXPECT_EQ(reopened->getViewedFrameRange(), FrameRange({12, 47}));
        // the binary file reads a box's properties before the pane makes its rows
        const int list = reopened->listId();
        for (const SingleWidgetTarget* const target :
             {static_cast<const SingleWidgetTarget*>(box),
              static_cast<const SingleWidgetTarget*>(box->getBoxTransformAnimator())}) {
            SWT_Abstraction* const abs = target->SWT_getAbstractionForWidget(list);
            ASSERT_TRUE(abs);
            EXPECT_TRUE(abs->contentVisible());
        }
    }
}

} // namespace

namespace {

// The window's keys view over a shown scene, frames 0 to 50, and a rectangle whose rotation
// has keys at 10, 11 and 20 (values 50, 60 and 80), its rows open.
class WindowKeysView : public TimelineSession
{
protected:
    void SetUp() override
    {
        TimelineSession::SetUp();
        scene = newShownScene();
        ASSERT_TRUE(scene);
        pane = currentPane(*window().layoutHandler());
        ASSERT_TRUE(pane);
        keys = pane->keysView();
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        rotation = box->getBoxTransformAnimator()->getRotAnimator();
        resetKeys();
        settle();
        for (const SingleWidgetTarget* const target :
             {static_cast<const SingleWidgetTarget*>(box.get()),
              static_cast<const SingleWidgetTarget*>(box->getBoxTransformAnimator())}) {
            BoxSingleWidget* const row = kelotest::shownRowOf(*pane->boxesList(), target);
            ASSERT_TRUE(row);
            QTest::mouseClick(row->contentButton(), Qt::LeftButton);
            settle();
        }
        pane->setViewedFrameRange({0, 50});
        settle();
        ASSERT_TRUE(kelotest::shownRowOf(*pane->boxesList(), rotation));
    }
    // keys at 10, 11 and 20 alone, none recorded
    void resetKeys()
    {
        const auto block = scene->blockUndoRedo();
        // every key, those sharing a frame too
        QList<std::shared_ptr<Key>> all;
        for (const auto& group : rotation->anim_getKeys().groups()) {
            for (int i = 0; i < group.keyCount(); i++)
                all << group.keyAt(i);
        }
        for (const auto& key : all)
            rotation->anim_removeKey(key);
        for (const auto& [frame, value] : {std::pair(10, 50.), {11, 60.}, {20, 80.}})
            rotation->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, rotation));
    }
    // the widget point over the frame's middle on the target's row
    QPoint at(const SingleWidgetTarget* const target, const qreal frame) const
    {
        const int h = kSizesUI::widget.get();
        return QPoint(qRound(h / 2 + keys->frameToX(frame)),
                      kelotest::shownRowOf(*pane->boxesList(), target)->y() + h / 2);
    }
    std::string keysText() const { return kelotest::keysText(*rotation); }
    QList<int> selectedFrames() const
    {
        QList<int> frames;
        for (const Key* const key : rotation->anim_getSelectedKeys())
            frames << key->getRelFrame();
        std::sort(frames.begin(), frames.end());
        return frames;
    }
    void key(const int k, const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&window(), Qt::Key(k), modifiers);
    }

    Canvas* scene = nullptr;
    TimelineWidget* pane = nullptr;
    KeysView* keys = nullptr;
    QrealAnimator* rotation = nullptr;
};

// What a hand does in a keys-view gesture: keys pressed, the pointer moved to some frames
// from where the gesture began (the key pressed, or the pointer when a key started it).
struct Step
{
    enum Kind
    {
        pressKey,
        move,
        click,
        release,
        type
    } kind;
    qreal frames = 0;
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Step pressOnKey(const qreal frame)
{
    return {Step::pressKey, frame};
}
Step moveTo(const qreal frames)
{
    return {Step::move, frames};
}
Step type(const int key, const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Step::type, 0, key, modifiers};
}
const Step kClick{Step::click};
const Step kRelease{Step::release};

struct GestureCase
{
    const char* what;
    QList<Step> steps;
    // frame:value of every key afterwards, and the selected keys' frames
    std::string keys;
    QList<int> selected;
    // one undo step, undone to the keys at 10, 11 and 20; else nothing recorded
    bool recorded;
};

// However a gesture ends (a click, Return, Escape; after G, S, Shift+D or a drag; moved, moved
// and back, or not at all), no two keys share a frame, and one that changed nothing records
// nothing and leaves Redo as it was.
TEST_F(WindowKeysView, EveryGestureEndsWithOneKeyAFrameAndRecordsOnlyAChange)
{
    const int shiftD = Qt::Key_D;
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    const std::string start = "10:50 11:60 20:80";
    // S scales about frame 0, twice at 150 pixels
    const qreal scaleBy2 = 150 / keys->getPixelsPerFrame();
    const GestureCase cases[] = {
        {"G, Return", {type(Qt::Key_G), type(Qt::Key_Return)}, start, {10}, false},
        {"G, a move and back, Return",
         {type(Qt::Key_G), moveTo(3), moveTo(0), type(Qt::Key_Return)},
         start,
         {10},
         false},
        {"G, a move, Return",
         {type(Qt::Key_G), moveTo(3), type(Qt::Key_Return)},
         "11:60 13:50 20:80",
         {13},
         true},
        {"G, a move, Escape",
         {type(Qt::Key_G), moveTo(3), type(Qt::Key_Escape)},
         start,
         {10},
         false},
        {"G, a move onto a key, a click",
         {type(Qt::Key_G), moveTo(1), kClick},
         "11:50 20:80",
         {11},
         true},
        {"G, a click", {type(Qt::Key_G), kClick}, start, {10}, false},
        {"S, scaled and back, Return",
         {type(Qt::Key_S), moveTo(scaleBy2), moveTo(0), type(Qt::Key_Return)},
         start,
         {10},
         false},
        {"S, scaled onto a key, a click",
         {type(Qt::Key_S), moveTo(scaleBy2), kClick},
         "11:60 20:50",
         {20},
         true},
        {"Shift+D, Return", {type(shiftD, shift), type(Qt::Key_Return)}, start, {10}, false},
        {"Shift+D, a click", {type(shiftD, shift), kClick}, start, {10}, false},
        {"Shift+D, less than half a frame, a click",
         {type(shiftD, shift), moveTo(0.3), kClick},
         start,
         {10},
         false},
        {"Shift+D, a move, a click",
         {type(shiftD, shift), moveTo(3), kClick},
         "10:50 11:60 13:50 20:80",
         {13},
         true},
        {"Shift+D, a move onto a key, Return",
         {type(shiftD, shift), moveTo(10), type(Qt::Key_Return)},
         "10:50 11:60 20:50",
         {20},
         true},
        {"Shift+D, a move, Escape",
         {type(shiftD, shift), moveTo(3), type(Qt::Key_Escape)},
         start,
         {10},
         false},
        {"Shift+D, a move and back, Return",
         {type(shiftD, shift), moveTo(3), moveTo(0), type(Qt::Key_Return)},
         start,
         {10},
         false},
        {"Shift+D, a move, Delete",
         {type(shiftD, shift), moveTo(3), type(Qt::Key_Delete)},
         start,
         {10},
         false},
        {"a drag onto a key", {pressOnKey(10), moveTo(1), kRelease}, "11:50 20:80", {11}, true},
        {"a drag, Escape, the release",
         {pressOnKey(10), moveTo(3), type(Qt::Key_Escape), kRelease},
         start,
         {10},
         false},
        {"Ctrl+Right onto a key", {type(Qt::Key_Right, ctrl)}, "11:50 20:80", {11}, true},
        {"Ctrl+Left", {type(Qt::Key_Left, ctrl)}, "9:50 11:60 20:80", {9}, true},
    };
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    MouseDriver mouse(keys);
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetKeys();
        stack->clear();
        // a drag of the key at 20, undone, for Redo to offer
        mouse.press(at(rotation, 20));
        mouse.move(at(rotation, 22));
        mouse.release(at(rotation, 22));
        key(Qt::Key_Z, ctrl);
        ASSERT_EQ(keysText(), start);
        ASSERT_EQ(stack->redoText().toStdString(), "Redo KeyFrame Change");
        // the key at 10 clicked alone into the selection
        mouse.click(at(rotation, 10));
        ASSERT_EQ(selectedFrames(), QList<int>{10});
        const int sets = stack->undoSetCount();

        QPoint origin = at(rotation, 30);
        QCursor::setPos(keys->mapToGlobal(origin));
        origin = keys->mapFromGlobal(QCursor::pos());
        QPoint pointer = origin;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::pressKey:
                origin = pointer = at(rotation, step.frames);
                mouse.press(pointer);
                break;
            case Step::move:
                pointer = origin + QPoint(qRound(step.frames * keys->getPixelsPerFrame()), 0);
                mouse.move(pointer);
                break;
            case Step::click:
                mouse.click(pointer);
                break;
            case Step::release:
                mouse.release(pointer);
                break;
            case Step::type:
                key(step.key, step.modifiers);
                break;
            }
        }
        EXPECT_FALSE(keys->isPressed());
        EXPECT_EQ(keysText(), c.keys);
        EXPECT_EQ(selectedFrames(), c.selected);
        if (!c.recorded) {
            EXPECT_EQ(stack->undoSetCount(), sets);
            EXPECT_EQ(stack->redoText().toStdString(), "Redo KeyFrame Change");
            continue;
        }
        EXPECT_EQ(stack->undoSetCount(), sets + 1);
        key(Qt::Key_Z, ctrl);
        EXPECT_EQ(keysText(), start);
        key(Qt::Key_Z, ctrl | shift);
        EXPECT_EQ(keysText(), c.keys);
    }
}

// A tone imported as File > Import imports it, moved in time by a drag of its bar in the keys
// view: the preview's mix and a render from the render queue play it from its new first frame.
// Its ends stay within the file; each drag that changes the bar is one undo step.
TEST_F(WindowKeysView, AnImportedSoundMovesByItsBarAndPlaysFromWhereItNowStarts)
{
    const QString tone = kelotest::homeDir() + "/tone.wav";
    kelotest::makeSound(tone, kelotest::SoundSignal::sine, 44100, 2, 1);
    const auto oldDialog = ModalHooks::sSetFileDialogHook([&tone](QFileDialog& dialog) {
        dialog.selectFile(tone);
        return int(QDialog::Accepted);
    });
    window().importFile();
    ModalHooks::sSetFileDialogHook(oldDialog);
    settle();
    SoundComposition* const composition = scene->getSoundComposition();
    ASSERT_EQ(composition->sounds().count(), 1);
    kSound* const sound = composition->sounds().first().get();
    DurationRectangle* const bar = sound->getDurationRectangle();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(kelotest::shownRowOf(*pane->boxesList(), sound));
    // a second at 24 fps
    ASSERT_EQ(bar->getAbsFrameRange(), iValueRange({0, 23}));
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    MouseDriver mouse(keys);
    const auto drag = [&](const qreal from, const qreal by) {
        const QPoint start = at(sound, from);
        const QPoint end = start + QPoint(qRound(by * keys->getPixelsPerFrame()), 0);
        mouse.press(start);
        mouse.move((start + end) / 2);
        mouse.move(end);
        mouse.release(end);
    };

    drag(12, 12);
    EXPECT_EQ(bar->getAbsFrameRange(), iValueRange({12, 35}));
    EXPECT_EQ(sound->absSampleRange().min, 22050);
    const auto mix = kelotest::mixFromStart(*composition, tone, sound->absSampleRange(), 2);
    ASSERT_TRUE(mix.mixed);
    EXPECT_LT(mix.worst, 1e-5);
    EXPECT_GT(mix.loudest, 0.05);

    QAction* const add = kelotest::menuEntry(window().menuBar(), {"Scene", "Add to Render Queue"});
    ASSERT_TRUE(add);
    add->trigger();
    RenderWidget* const panel = window().renderWidget();
    ASSERT_FALSE(panel->instanceWidgets().isEmpty());
    RenderInstanceSettings& job = panel->instanceWidgets().last()->getSettings();
    const QString rendered = kelotest::homeDir() + "/moved.wav";
    job.setOutputSettings(wavOutput());
    job.setOutputDestination(rendered);
    job.getRenderSettings().maxFrame = 47;
    QTest::mouseClick(panel->renderButton(), Qt::LeftButton);
    ASSERT_TRUE(kelotest::waitUntil(
        [&] {
            return job.getCurrentState() == RenderState::finished && !VideoEncoder::sEncoding();
        },
        60000));
    const QVector<float> decoded = kelotest::referenceDecode(rendered);
    // the sine's first sample is 0
    EXPECT_NEAR(double(kelotest::onset(decoded, 0, 0.005)), 22050. + 1, 1);

    struct EdgeCase
    {
        const char* what;
        qreal from;
        qreal by;
        iValueRange after;
        bool recorded;
    };
    // the edges lie between frames: the start before the bar's first, the end after its last
    const EdgeCase edges[] = {
        {"the start before the file's", 11.5, -4, {12, 35}, false},
        {"the start into the file", 11.5, 4, {16, 35}, true},
        {"the end past the file's", 35.5, 4, {16, 35}, false},
        {"the end into the file", 35.5, -4, {16, 31}, true},
    };
    for (const EdgeCase& c : edges) {
        SCOPED_TRACE(c.what);
        const int sets = stack->undoSetCount();
        drag(c.from, c.by);
        EXPECT_EQ(bar->getAbsFrameRange(), c.after);
        EXPECT_EQ(stack->undoSetCount(), sets + (c.recorded ? 1 : 0));
    }
    for (const iValueRange& range : {iValueRange{16, 35}, {12, 35}, {0, 23}}) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(bar->getAbsFrameRange(), range);
    }
    EXPECT_EQ(sound->absSampleRange().min, 0);
    for (const iValueRange& range : {iValueRange{12, 35}, {16, 35}, {16, 31}}) {
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(bar->getAbsFrameRange(), range);
    }
}

} // namespace

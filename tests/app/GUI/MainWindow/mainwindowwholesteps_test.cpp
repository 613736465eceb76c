/*
 * Runs user actions on a real main window and checks that undo and redo give back each state a box
 * went through. The fixture holds a source box to copy or pick from and a target box the edits act
 * on, and its helpers work through menus, fields, rows, keys and the canvas. A Step wraps one such
 * action, and describe turns the target into text after it. One test walks a table of fixed
 * sequences, the other a seeded random run; both end by undoing to the first text and redoing to
 * the last. Every action must therefore make at most one undo step, and the history is cleared
 * before the first text is taken.
 */
#include "app/GUI/mainwindowfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/graphkey.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/rectanglebox.h"
#include "Expressions/expression.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ObjectTree/boxscroller.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "GUI/scrollarea.h"
#include "GUI/switchbutton.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/kwritestream.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/menuentry.h"
#include "support/streams.h"
#include "swt_abstraction.h"
#include "undoredostack.h"

#include <QDockWidget>
#include <QDrag>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using kelotest::MouseDriver;

// All the box holds that undo may bring back: every number's keys (each key of a frame, with
// its value and handles), value and expression, the other animators' records and recording,
// the children in order, and the paint's type and gradient.
QString describe(const Property& property, const QString& indent = QString())
{
    // Each property starts a line of its own and its children follow, two spaces deeper. The fixed
    // layout lets two descriptions be compared line by line.
    QString text = indent + property.prp_getName();
    const Animator* const animator = property.toAnimator();
    // A complex animator is left out here, because its children write their own keys further down.
    if (animator && !property.toComplexAnimator()) {
        text += QString(" recording %1").arg(animator->anim_isRecording());
        // Keys are grouped by frame, and a group may hold more than one. Each is written, so a key
        // doubled on one frame by an undo shows up in the text.
        for (const auto& group : animator->anim_getKeys().groups()) {
            for (int i = 0; i < group.keyCount(); i++) {
                const Key* const key = group.keyAt(i).get();
                text += QString(" [%1").arg(key->getRelFrame());
                if (const auto number = dynamic_cast<const QrealKey*>(key)) {
                    // Numbers are written with the default six significant digits, so rounding
                    // beyond them does not count as a change.
                    text += QString(": %1, c0 %2 %3 %4, c1 %5 %6 %7")
                                .arg(number->getValue())
                                .arg(number->getC0Enabled())
                                .arg(number->getC0Frame())
                                .arg(number->getC0Value())
                                .arg(number->getC1Enabled())
                                .arg(number->getC1Frame())
                                .arg(number->getC1Value());
                }
                text += "]";
            }
        }
    }
    if (const auto number = dynamic_cast<const QrealAnimator*>(&property)) {
        // with keys the value is that of the frame shown, whichever it is
        if (!number->anim_hasKeys())
            text += QString(" value %1").arg(number->getCurrentBaseValue());
        if (number->hasExpression())
            text += " expression " + number->getExpressionScriptString();
    } else if (animator && !property.toComplexAnimator()) {
        // For the other leaf animators the bytes they would save stand in for their value. Hex
        // keeps those bytes on one line, as a raw line break would upset the comparison.
        text += " record " + QString::fromLatin1(kelotest::written([&](kWriteStream& dst) {
                                                     property.prp_writeProperty_impl(dst);
                                                 }).toHex());
    }
    // Not an alternative to the branches above: the paint's type and gradient go on the same line,
    // before the children. A paint without a gradient writes -1, and a gradient brought back by
    // undo must have the same document id.
    if (const auto paint = dynamic_cast<const PaintSettingsAnimator*>(&property)) {
        const Gradient* const gradient = paint->getGradient();
        text += QString(" paint %1 gradient %2 %3")
                    .arg(int(paint->getPaintType()))
                    .arg(int(paint->getGradientType()))
                    .arg(gradient ? gradient->getDocumentId() : -1);
    }
    if (const auto complex = property.toComplexAnimator()) {
        for (const auto& child : complex->ca_getChildren())
            text += "\n" + describe(*child, indent + "  ");
    }
    return text;
}

// The window with two rectangles, a source to copy and pick from and a target the edits act
// on, the target's rows open in the timeline beside its keys.
class WholeStepTest : public kelotest::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        scene = newShownScene();
        ASSERT_NE(scene, nullptr);
        view = window().findChild<CanvasWindow*>();
        ASSERT_NE(view, nullptr);
        // A timeline may be hidden or show another scene. Only one that is visible with this scene
        // has rows and keys the mouse can reach.
        for (TimelineWidget* const shown : window().findChildren<TimelineWidget*>()) {
            if (shown->isVisible() && shown->getCurrentScene() == scene)
                pane = shown;
        }
        ASSERT_NE(pane, nullptr);
        // The frames used below go up to 19, so all keys that get dragged lie within the view.
        pane->setViewedFrameRange({0, 30});
        // the timeline dock made tall, as its edge dragged up makes it: the open rows fit
        for (QDockWidget* const dock : window().findChildren<QDockWidget*>()) {
            if (dock->isAncestorOf(pane))
                window().resizeDocks({dock}, {window().height() - 150}, Qt::Vertical);
        }
        // Both boxes are 400 wide, so they cover 200 to 600 and 1100 to 1500. They do not overlap,
        // and a click on the centre of one cannot hit the other.
        source = addBox(200, Qt::red);
        target = addBox(1100, Qt::green);
        settleAll();
    }
    void TearDown() override
    {
        // The hooks outlive the test object, and the menu hook captures it. They are cleared
        // before the window goes, so that no later menu calls into a fixture that is gone.
        ModalHooks::sSetMenuHook({});
        ModalHooks::sSetDragHook({});
        MainWindowTest::TearDown();
    }

public:
    RectangleBox* addBox(const qreal left, const QColor& color)
    {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setTopLeftPos(QPointF(left, 300));
        box->setBottomRightPos(QPointF(left + 400, 700));
        box->getFillSettings()->setPaintType(PaintType::flat);
        box->getFillSettings()->setCurrentColor(color);
        box->getStrokeSettings()->setPaintType(PaintType::flat);
        scene->addContained(box);
        // Ends the undo step of this box, so that it does not run together with whatever is done
        // next.
        document().actionFinished();
        return box.get();
    }
    QrealAnimator* opacity(RectangleBox* box) const
    {
        return box->getBoxTransformAnimator()->getOpacityAnimator();
    }
    QrealAnimator* width(RectangleBox* box) const
    {
        return box->getStrokeSettings()->getLineWidthAnimator();
    }
    QrealAnimator* red(RectangleBox* box) const
    {
        return box->getFillSettings()->getColorAnimator()->getVal1Animator();
    }

    // runs what the last action left queued: the list's rows, a gradient found by its id
    void settleAll()
    {
        // Finished tasks can post events, and handling events can queue new tasks, so one round is
        // not enough. Three rounds let such a chain run out.
        for (int i = 0; i < 3; i++) {
            TaskScheduler::sInstance->waitTillFinished();
            settle();
        }
    }

    // the rows show the property and all above it open, the others closed
    void open(const Property* property)
    {
        // Whether a row is open is kept per list, so the abstraction has to be asked for with the
        // id of this pane's list.
        const int list = pane->boxesList()->getId();
        // A std::function, because the lambda calls itself for the children, which auto would not
        // allow here.
        const std::function<void(const Property*)> close = [&](const Property* p) {
            const ComplexAnimator* const complex = p->toComplexAnimator();
            if (!complex)
                return;
            // A property may have no abstraction for this list, and then there is nothing to
            // close. Its children are visited all the same.
            if (SWT_Abstraction* const abstraction = p->SWT_getAbstractionForWidget(list))
                abstraction->setContentVisible(false);
            for (const auto& child : complex->ca_getChildren())
                close(child.get());
        };
        // Both boxes are folded up first, which keeps the list short enough for the wanted row to
        // fit in the dock.
        close(source);
        close(target);
        QList<const Property*> chain;
        // Collects the parents up to, but without, the scene. Prepending turns the order round, so
        // the loop below opens the outermost first. The property itself is not in the chain and
        // stays closed.
        for (const Property* p = property->getParent(); p && p != scene; p = p->getParent())
            chain.prepend(p);
        for (const Property* const p : chain)
            p->SWT_getAbstractionForWidget(list)->setContentVisible(true);
        settleAll();
    }
    BoxSingleWidget* rowFor(const Property* property)
    {
        // Rows are looked up anew for each action: open folds and unfolds the list, so a row found
        // earlier may no longer show the same property.
        open(property);
        for (QWidget* const widget : pane->boxesList()->rowWidgets()) {
            const auto row = static_cast<BoxSingleWidget*>(widget);
            if (row->isVisible() && row->getTarget() == property)
                return row;
        }
        // A failure that does not stop the test by itself; callers assert on the null pointer and
        // stop there.
        ADD_FAILURE() << "no row shows " << property->prp_getName().toStdString();
        return nullptr;
    }

    // the entry chosen from the next menu that opens, by the texts leading to it
    void choose(const QStringList& entry)
    {
        // The entry is captured by value, as the hook runs when the menu opens, after this method
        // has returned.
        ModalHooks::sSetMenuHook([this, entry](QMenu* menu, const QPoint&) -> QAction* {
            QAction* const action = kelotest::menuEntry(menu, entry);
            // An entry that is there but disabled counts as not offered, since a user could not
            // choose it either. The caller's assertion then names the entry.
            offered = action && action->isEnabled();
            if (!offered)
                return nullptr;
            // Triggers the action and returns it too, as QMenu::exec does, so it makes no
            // difference which of the two the code behind the menu relies on.
            action->trigger();
            return action;
        });
    }
    // the row's menu, as a right click on its name opens it
    void fromRowMenu(const Property* property, const QStringList& entry)
    {
        BoxSingleWidget* const row = rowFor(property);
        // A fatal assertion returns from this helper only and not from the test. That is why both
        // tests ask HasFatalFailure after each step.
        ASSERT_NE(row, nullptr);
        // Must come before the press: the menu opens, and is answered by the hook, while the press
        // is being handled.
        choose(entry);
        // the release goes to the open menu, not to the row
        MouseDriver(row).press(row->nameArea()->geometry().center(), Qt::RightButton);
        ASSERT_TRUE(offered) << entry.join(" > ").toStdString();
        settleAll();
    }
    // the menu of the number's field in its row
    void fromFieldMenu(const QrealAnimator* number, const QString& entry)
    {
        BoxSingleWidget* const row = rowFor(number);
        ASSERT_NE(row, nullptr);
        choose({entry});
        MouseDriver(row->firstSlider()).click({10, 5}, Qt::RightButton);
        ASSERT_TRUE(offered) << entry.toStdString();
        settleAll();
    }
    // the record button of the row
    void switchRecording(const Property* property)
    {
        BoxSingleWidget* const row = rowFor(property);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row->recordButton(), Qt::LeftButton);
        settleAll();
    }
    // a value typed into the number's field
    void type(const QrealAnimator* number, const qreal value)
    {
        BoxSingleWidget* const row = rowFor(number);
        ASSERT_NE(row, nullptr);
        QrealAnimatorValueSlider* const field = row->firstSlider();
        // A plain click turns the slider into a text field. The assertion makes sure that the keys
        // typed below have a field to land in.
        MouseDriver(field).click({10, 5});
        ASSERT_TRUE(field->lineEdit()->isVisible());
        // The typed number has to replace the old text and not be added to it; Return then commits
        // it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QString::number(value));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        settleAll();
    }
    // the box menu of a right click on the box in the canvas
    void fromCanvasMenu(RectangleBox* box, const QStringList& entry)
    {
        choose(entry);
        const QPoint at = onCanvas(box);
        MouseDriver mouse(view);
        // The pointer is brought over the box before the click, as it would be with a real mouse.
        mouse.move(at);
        mouse.click(at, Qt::RightButton);
        ASSERT_TRUE(offered) << entry.join(" > ").toStdString();
        settleAll();
    }
    // the key of the row at one frame dragged to another in the keys view
    void dragKey(const Property* property, const int from, const int to)
    {
        BoxSingleWidget* const row = rowFor(property);
        ASSERT_NE(row, nullptr);
        KeysView* const keys = pane->keysView();
        const int h = kSizesUI::widget.get();
        // The mouse position of a key: half a row height is added to the frame's x, and the row's
        // middle is taken for y. With h at 20 and a frame at x 60, the pointer goes to 70.
        const auto at = [&](const int frame) {
            return QPoint(qRound(h / 2 + keys->frameToX(frame)), row->y() + h / 2);
        };
        // getKeyAtPos wants x without that half row, so it is taken off again: 70 becomes 60.
        // Without a key there, the drag below would test nothing.
        ASSERT_NE(keys->getKeyAtPos(at(from).x() - h / 2, at(from).y()), nullptr)
            << "no key at " << from;
        MouseDriver mouse(keys);
        mouse.press(at(from));
        // Moves in quarters, so a way of 40 pixels goes through 10, 20, 30 and 40. The last move
        // already stands on the new frame when the button is released.
        for (int f = 1; f <= 4; f++)
            mouse.move(at(from) + (at(to) - at(from)) * f / 4);
        mouse.release(at(to));
        settleAll();
    }
    // the effect's row dragged to the top of another's: it moves before that one
    void dragRowBefore(const Property* moved, const Property* before)
    {
        BoxSingleWidget* const row = rowFor(moved);
        // The first row stays good through this second lookup, because the effects are children of
        // one collection and the same chain is opened again.
        BoxSingleWidget* const onto = rowFor(before);
        ASSERT_TRUE(row && onto);
        BoxScroller* const scroller = pane->boxesList()->boxScroller();
        // One pixel below the top edge of the other row, where a drop means before it and not
        // after it.
        const QPoint drop(onto->x() + 40, onto->y() + 1);
        // Stands in for the drag's own event loop, which would wait for a real pointer. It sends
        // enter, move and drop in the order Qt does, while the drag still owns its mime data, and
        // reports a finished move.
        const auto old = ModalHooks::sSetDragHook([&](QDrag* drag, Qt::DropActions actions) {
            QDragEnterEvent enter(drop, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(scroller, &enter);
            QDragMoveEvent move(drop, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(scroller, &move);
            QDropEvent dropped(drop, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(scroller, &dropped);
            return Qt::MoveAction;
        });
        MouseDriver mouse(row);
        const QPoint at = row->nameArea()->geometry().center();
        const int h = kSizesUI::widget.get();
        mouse.press(at);
        // A whole row height away from the press, so that the movement is taken for a drag and not
        // for a click.
        mouse.move(at + QPoint(0, h));
        mouse.release(at + QPoint(0, h));
        // Puts back the hook that was set before, since this one refers to local variables of the
        // method.
        ModalHooks::sSetDragHook(old);
        settleAll();
    }
    // the target selected by a click, then the pick tool's click on the source
    void pick(const Qt::KeyboardModifiers modifiers)
    {
        chooseTool(CanvasMode::boxTransform);
        MouseDriver mouse(view);
        mouse.click(onCanvas(target));
        // The pick changes what is selected, so the target alone must be selected before the tool
        // is used on the source.
        ASSERT_TRUE(target->isSelected() && !source->isSelected());
        chooseTool(CanvasMode::pickFillStroke);
        // The modifiers choose what is picked: Shift means the outline instead of the fill, and
        // Ctrl brings the animation along instead of the look at the current frame.
        mouse.click(onCanvas(source), Qt::LeftButton, modifiers);
        chooseTool(CanvasMode::boxTransform);
        settleAll();
    }
    void chooseTool(const CanvasMode mode)
    {
        // The button's index is the mode's integer value, and the assertion catches a click that
        // did not take effect.
        QTest::mouseClick(window().modeButton(int(mode)), Qt::LeftButton);
        ASSERT_EQ(document().getCanvasMode(), mode);
    }
    QPoint onCanvas(RectangleBox* box) const
    {
        // Goes through the view's transform, so the point is right at any zoom or scroll position.
        // The box must be inside the visible part of the canvas.
        return view->getViewTransform().map(box->getAbsBoundingRect().center()).toPoint();
    }
    // Ctrl+Z or Ctrl+Shift+Z in the window
    void undo(const bool back)
    {
        QTest::keyClick(&window(), Qt::Key_Z,
                        back ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        settleAll();
    }
    // the scene's current frame, as the frame scroll bar sets it
    void toFrame(const int frame)
    {
        scene->anim_setAbsFrame(frame);
        settleAll();
    }
    UndoRedoStack* stack() const { return scene->getUndoRedoStack(); }

    Canvas* scene = nullptr;
    CanvasWindow* view = nullptr;
    TimelineWidget* pane = nullptr;
    // Plain pointers to boxes the scene keeps alive. They are replaced between two cases, so code
    // that runs later has to read them from the fixture again.
    RectangleBox* source = nullptr;
    RectangleBox* target = nullptr;
    // Set by the menu hook, true when the wanted entry was found and enabled; the helpers that
    // open a menu read it right after the click.
    bool offered = false;
};

// One user action on the window: its name, and the action.
struct Step
{
    QString what;
    // Receives the fixture when it runs, and so acts on the boxes of that moment and not on those
    // that existed when the step was written down.
    std::function<void(WholeStepTest&)> act;
};

// the lines where the state differs from the expected one
QString difference(const QString& now, const QString& expected)
{
    const QStringList is = now.split('\n');
    const QStringList was = expected.split('\n');
    QString text;
    for (int i = 0; i < qMax(is.count(), was.count()); i++) {
        // value gives an empty string past the end, so surplus lines on either side are reported
        // too. Lines are paired by position: one line added in the middle makes those after it
        // differ as well.
        const QString a = is.value(i);
        const QString b = was.value(i);
        if (a != b)
            text += "\n  is:  " + a.trimmed() + "\n  was: " + b.trimmed();
    }
    return text;
}

// The target as it was at a point of its history.
void expectState(WholeStepTest& t, const QString& expected, const std::string& when)
{
    const QString state = describe(*t.target);
    // Compares as a plain truth value and prints just the differing lines; the two full
    // descriptions would bury them.
    EXPECT_TRUE(state == expected) << when << difference(state, expected).toStdString();
}

// Undoes from the last state back to the first and redoes them all.
void expectUndoAndRedoRetrace(WholeStepTest& t, const QStringList& states)
{
    // Starts at the last but one, as the target is expected to be in the last state already. With
    // five states it undoes four times, to 3, 2, 1 and 0, then redoes to 1, 2, 3 and 4. This needs
    // exactly one undo step for each state after the first.
    for (int i = states.count() - 2; i >= 0; i--) {
        t.undo(true);
        expectState(t, states.at(i), "after undoing back to state " + std::to_string(i));
    }
    for (int i = 1; i < states.count(); i++) {
        t.undo(false);
        expectState(t, states.at(i), "after redoing to state " + std::to_string(i));
    }
}

// One row of the table: prepare sets the scene before the history is cleared, and each step then
// adds one state to be found again.
struct SequenceCase
{
    const char* what;
    // the source's state, made before the case starts: what a paste or a pick copies
    std::function<void(WholeStepTest&)> prepare;
    QList<Step> steps;
};

// Takes a pointer to one of the fixture's getters, not an animator, because the target whose
// number is meant is known only when the step runs.
Step addKeyAt(const int frame, QrealAnimator* (WholeStepTest::*number)(RectangleBox*) const)
{
    return {QString("\"Add Key\" at %1").arg(frame), [frame, number](WholeStepTest& t) {
                t.toFrame(frame);
                t.fromFieldMenu((t.*number)(t.target), "Add Key");
            }};
}

using T = WholeStepTest;

// the source's opacity keyed at 3: what a paste copies
void keyedSource(T& t)
{
    // The scene goes to frame 3 before recording starts, so the key is made there and then takes
    // the value 40. Going back to 0 leaves the fixture where the cases start.
    t.scene->anim_setAbsFrame(3);
    t.opacity(t.source)->anim_setRecording(true);
    t.opacity(t.source)->setCurrentBaseValue(40);
    t.scene->anim_setAbsFrame(0);
}

// the source's fill colour and outline width keyed at 0 and 10: what a pick copies
void paintedSource(T& t)
{
    PaintSettingsAnimator* const fill = t.source->getFillSettings();
    // Recording starts at frame 0, which gives the first keys; the changes at 10 give the second.
    // In the end the fill runs from blue to yellow and the width from 2 to 8.
    fill->getColorAnimator()->anim_setRecording(true);
    t.width(t.source)->anim_setRecording(true);
    t.scene->anim_setAbsFrame(10);
    fill->setCurrentColor(Qt::yellow);
    t.source->getStrokeSettings()->setCurrentStrokeWidth(8);
    t.scene->anim_setAbsFrame(0);
    fill->setCurrentColor(Qt::blue);
    t.source->getStrokeSettings()->setCurrentStrokeWidth(2);
}

Step pasteOpacity()
{
    // Copies again each time, so the step does not depend on what an earlier step left on the
    // clipboard. Only the paste may add to the undo history.
    return {"Paste of the source's opacity", [](T& t) {
                t.fromRowMenu(t.opacity(t.source), {"Copy"});
                t.fromRowMenu(t.opacity(t.target), {"Paste"});
            }};
}

Step pasteEffects()
{
    return {"Paste of the source's raster effects", [](T& t) {
                t.fromRowMenu(t.source->getRasterEffectCollection(), {"Copy"});
                t.fromRowMenu(t.target->getRasterEffectCollection(), {"Paste"});
            }};
}

Step insert(const QString& effect)
{
    return {"Insert " + effect, [effect](T& t) {
                t.fromCanvasMenu(t.target, {"Raster Effects", effect});
            }};
}

Step pickWith(const Qt::KeyboardModifiers modifiers)
{
    return {QString("pick with modifiers %1").arg(int(modifiers)),
            [modifiers](T& t) { t.pick(modifiers); }};
}

// Edits that hold keys and effects, then a Paste from the row menu or a pick of paint through
// the canvas, which replaces what the property holds whole: undo back to the start and redo to
// the end give each state the target had, keys, values, expressions and effects alike.
TEST_F(WholeStepTest, UndoPastAWholeStepGivesBackEveryStateTheTargetHad)
{
    using T = WholeStepTest;
    // Four steps for one red key: colourKeys(5, 8) switches recording, adds a key at 5, drags it
    // to 8 and types 0.5 there. Typing at the frame it was dragged to changes the moved key.
    const auto colourKeys = [](const int from, const int to) {
        return QList<Step>{
            {"the fill colour's record button",
             [](T& t) { t.switchRecording(t.target->getFillSettings()->getColorAnimator()); }},
            addKeyAt(from, &T::red),
            {"red key dragged", [from, to](T& t) { t.dragKey(t.red(t.target), from, to); }},
            {"red typed",
             [to](T& t) {
                 t.toFrame(to);
                 t.type(t.red(t.target), 0.5);
             }},
        };
    };
    // Leaves keys at 0 and 9, the second with the value 12. The list is shared by two cases, which
    // join their pick with + and so leave it unchanged.
    const auto widthKeys = QList<Step>{
        addKeyAt(0, &T::width),
        addKeyAt(6, &T::width),
        {"width key dragged from 6 to 9", [](T& t) { t.dragKey(t.width(t.target), 6, 9); }},
        {"width typed at 9",
         [](T& t) {
             t.toFrame(9);
             t.type(t.width(t.target), 12);
         }},
    };

    const SequenceCase cases[] = {
        {"a key added and dragged, then a number pasted",
         keyedSource,
         {addKeyAt(0, &T::opacity),
          addKeyAt(10, &T::opacity),
          {"key dragged from 10 to 12", [](T& t) { t.dragKey(t.opacity(t.target), 10, 12); }},
          pasteOpacity()}},
        {"a key's value typed, then a number pasted",
         keyedSource,
         {addKeyAt(0, &T::opacity),
          addKeyAt(8, &T::opacity),
          {"value typed at 8",
           [](T& t) {
               t.toFrame(8);
               t.type(t.opacity(t.target), 30);
           }},
          pasteOpacity()}},
        {"a key removed and an expression cleared, then a number pasted",
         [](T& t) {
             // The source gets an expression instead of keys, so the paste has to replace the
             // target's key with a state of another kind. It also makes the later step that clears
             // the expression possible.
             t.opacity(t.source)->setExpression(Expression::sCreate(
                 "", "", "return 25;", t.opacity(t.source), Expression::sQrealAnimatorTester));
         },
         {addKeyAt(0, &T::opacity),
          addKeyAt(5, &T::opacity),
          {"\"Delete Key\" at 5",
           [](T& t) {
               t.toFrame(5);
               t.fromFieldMenu(t.opacity(t.target), "Delete Key");
           }},
          pasteOpacity(),
          {"\"Clear Expression\"",
           [](T& t) { t.fromFieldMenu(t.opacity(t.target), "Clear Expression"); }},
          addKeyAt(2, &T::opacity),
          pasteOpacity()}},
        {"an effect inserted, then another list pasted",
         [](T& t) {
             t.fromCanvasMenu(t.source, {"Raster Effects", "Shadow"});
         },
         {insert("Blur"), pasteEffects()}},
        {"effects inserted, moved and removed, then a list pasted",
         [](T& t) {
             t.fromCanvasMenu(t.source, {"Raster Effects", "Shadow"});
         },
         {insert("Blur"),
          insert("Shadow"),
          {"Shadow dragged before Blur",
           [](T& t) {
               RasterEffectCollection* const effects = t.target->getRasterEffectCollection();
               // Shadow was inserted after Blur and so is child 1. After the drag the two have
               // changed places, which is why the next step deletes child 1 to hit Blur.
               Property* const moved = effects->ca_getChildAt<Property>(1);
               t.dragRowBefore(moved, effects->ca_getChildAt<Property>(0));
               ASSERT_EQ(effects->ca_getChildAt<Property>(0), moved);
           }},
          {"\"Delete Effect(s)\" on Blur",
           [](T& t) {
               t.fromRowMenu(t.target->getRasterEffectCollection()->ca_getChildAt<Property>(1),
                             {"Delete Effect(s)"});
           }},
          pasteEffects(),
          insert("Blur"),
          pasteEffects()}},
        {"fill keys, then a pick of the fill at the frame", paintedSource,
         colourKeys(5, 8) << pickWith(Qt::NoModifier)},
        {"fill keys, then a pick of the fill with its animation", paintedSource,
         colourKeys(5, 8) << pickWith(Qt::ControlModifier) << colourKeys(3, 6)
                          << pickWith(Qt::ControlModifier)},
        {"width keys, then a pick of the outline at the frame", paintedSource,
         widthKeys + QList<Step>{pickWith(Qt::ShiftModifier)}},
        {"width keys, then a pick of the outline with its animation", paintedSource,
         widthKeys + QList<Step>{pickWith(Qt::ControlModifier | Qt::ShiftModifier)}},
        {"a gradient fill and a brushed outline replaced by picks",
         [](T& t) {
             paintedSource(t);
             // The target starts with a gradient and a brush, while the source is flat. The picks
             // must swap the paint type, and undo must bring back both the type and the same
             // gradient.
             t.target->getFillSettings()->setPaintType(PaintType::gradient);
             t.target->getFillSettings()->setGradient(t.scene->createNewGradient());
             t.target->getStrokeSettings()->setPaintType(PaintType::brush);
         },
         {pickWith(Qt::ControlModifier), addKeyAt(4, &T::width),
          pickWith(Qt::ControlModifier | Qt::ShiftModifier), addKeyAt(7, &T::width),
          pickWith(Qt::ShiftModifier)}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(*this);
        // The preparation is closed as a step and then dropped from the history, so undo cannot go
        // back beyond the first state.
        toFrame(0);
        document().actionFinished();
        stack()->clear();
        QStringList states{describe(*target)};
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what.toStdString());
            // Counted before the step. The step must raise it, or the states would no longer match
            // the undo steps one to one.
            const int sets = stack()->undoSetCount();
            step.act(*this);
            if (HasFatalFailure())
                return;
            ASSERT_GT(stack()->undoSetCount(), sets) << "the step recorded nothing";
            states << describe(*target);
        }
        expectUndoAndRedoRetrace(*this, states);
        // the next case starts from fresh boxes
        scene->removeAllContained();
        document().actionFinished();
        // The fixture points to the new boxes before the next case prepares them. The table's
        // steps need no change, as they look up source and target when they run.
        source = addBox(200, Qt::red);
        target = addBox(1100, Qt::green);
        settleAll();
    }
}

// A seeded run of the same kinds of step drawn at random, with undos and redos among them:
// after each, the target is as it was at that point of its history, and at the end undo and
// redo walk the whole history again.
TEST_F(WholeStepTest, ARandomRunOfEditsUndosAndRedosGivesBackEveryStateTheTargetHad)
{
    // The source gets an opacity key, fill and width keys and an effect, so that every kind of
    // paste and pick drawn below has something to copy.
    keyedSource(*this);
    paintedSource(*this);
    fromCanvasMenu(source, {"Raster Effects", "Shadow"});
    toFrame(0);
    document().actionFinished();
    stack()->clear();
    // The fixed seed repeats the same run each time. One more or one fewer call to random anywhere
    // changes all the steps that follow.
    QRandomGenerator random(73);
    // The bound is exclusive, so frames run from 0 to 19.
    const auto frame = [&random]() { return int(random.bounded(20)); };
    // a frame of the number's keys, or -1 when it has none
    const auto keyed = [&random](const QrealAnimator* number) {
        const auto& groups = number->anim_getKeys().groups();
        if (groups.empty())
            return -1;
        return groups[random.bounded(int(groups.size()))].getFrame();
    };
    // Pointers to the getters, so the number drawn can be used both to look at the target now and
    // to act on it in the step.
    QrealAnimator* (T::*const numbers[])(RectangleBox*) const = {&T::opacity, &T::width, &T::red};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ControlModifier,
                                               Qt::ShiftModifier,
                                               Qt::ControlModifier | Qt::ShiftModifier};
    // the step drawn, or none when it cannot be taken now
    const auto draw = [&]() -> std::optional<Step> {
        // A number is drawn even when the kind of step turns out to be about effects or paint,
        // where it goes unused.
        QrealAnimator* (T::*const number)(RectangleBox*) const = numbers[random.bounded(3)];
        const QrealAnimator* const onTarget = (this->*number)(target);
        switch (random.bounded(8)) {
        case 0: {
            const int f = frame();
            // A frame that already holds a key is refused, since the step is meant to add a new
            // one.
            if (onTarget->anim_getKeyAtRelFrame(f))
                return std::nullopt;
            return addKeyAt(f, number);
        }
        case 1: {
            const int from = keyed(onTarget);
            const int to = frame();
            // Also covers a drag to its own place: if both frames are the same, the key found at
            // the goal is the dragged one, and the step is refused.
            if (from < 0 || onTarget->anim_getKeyAtRelFrame(to))
                return std::nullopt;
            return Step{QString("key dragged from %1 to %2").arg(from).arg(to),
                        [=](T& t) { t.dragKey((t.*number)(t.target), from, to); }};
        }
        case 2: {
            const int at = keyed(onTarget);
            if (at < 0)
                return std::nullopt;
            return Step{QString("\"Delete Key\" at %1").arg(at), [=](T& t) {
                            t.toFrame(at);
                            t.fromFieldMenu((t.*number)(t.target), "Delete Key");
                        }};
        }
        case 3: {
            const int f = frame();
            // From 0 to 0.99 in hundredths, so 37 gives 0.37, a value that suits the colour's
            // range as well as the other two numbers.
            const qreal value = random.bounded(100) / 100.;
            return Step{QString("%1 typed at %2").arg(value).arg(f), [=](T& t) {
                            t.toFrame(f);
                            t.type((t.*number)(t.target), value);
                        }};
        }
        case 4:
            // an empty list shows no row to paste on
            if (random.bounded(2) && target->getRasterEffectCollection()->ca_hasChildren())
                return pasteEffects();
            return pasteOpacity();
        case 5:
            return insert(random.bounded(2) ? "Blur" : "Shadow");
        case 6: {
            RasterEffectCollection* const effects = target->getRasterEffectCollection();
            if (!effects->ca_hasChildren())
                return std::nullopt;
            // The index is drawn from the list as it is now. That holds because the step is run
            // right after it is drawn, with no other edit between.
            const int index = random.bounded(effects->ca_getNumberOfChildren());
            return Step{QString("\"Delete Effect(s)\" on effect %1").arg(index), [=](T& t) {
                            t.fromRowMenu(effects->ca_getChildAt<Property>(index),
                                          {"Delete Effect(s)"});
                        }};
        }
        default:
            // Kind 7 lands here: a pick with one of the four combinations of fill or outline, with
            // or without animation.
            return pickWith(modifiers[random.bounded(4)]);
        }
    };
    QStringList history{describe(*target)};
    // The place in the history: the target is expected to match history.at(at) at the start of
    // each turn. Entries after it are states that redo can still reach.
    int at = 0;
    // the history keeps 51 sets: the whole run stays within them
    for (int i = 0; i < 60 && history.count() < 50; i++) {
        // Of 20 kinds, 0 to 4 undo and 5 to 8 redo. An undo with nothing to undo falls through to
        // the redo, and if that is impossible too, a new step is drawn.
        const int kind = random.bounded(20);
        if (kind < 5 && at > 0) {
            SCOPED_TRACE(i);
            undo(true);
            expectState(*this, history.at(--at), "after an undo");
            continue;
        }
        if (kind < 9 && at < history.count() - 1) {
            SCOPED_TRACE(i);
            undo(false);
            expectState(*this, history.at(++at), "after a redo");
            continue;
        }
        const auto step = draw();
        if (!step)
            continue;
        SCOPED_TRACE((QString::number(i) + ": " + step->what).toStdString());
        // Text and count are both kept, so that after the step it can be told whether anything was
        // recorded.
        const QString before = stack()->undoText();
        const int sets = stack()->undoSetCount();
        step->act(*this);
        if (HasFatalFailure())
            return;
        // a value typed over the same value is no edit
        if (stack()->undoSetCount() == sets && stack()->undoText() == before) {
            // Without a recorded step the target must look as before, and neither the list nor the
            // place in it moves.
            expectState(*this, history.at(at), "after a step that changed nothing");
            continue;
        }
        // A new edit ends the way to the states undone before it. With six states and at equal to
        // 3, the first four are kept and the new one becomes number 4.
        history = history.mid(0, ++at);
        history << describe(*target);
    }
    // The final check expects to start at the last state, so anything still undone is redone
    // first.
    while (at < history.count() - 1) {
        undo(false);
        ++at;
    }
    expectUndoAndRedoRetrace(*this, history);
}

} // namespace

/*
 * Drives the fill and outline controls of a real main window with mouse and keyboard events, then
 * checks the paint settings, the panel, the drawn canvas and the undo stack against each other.
 * Tests build rectangles in a scene, finish that setup with actionFinished(), and only then count
 * undo sets, so later counts measure the user's action alone. Two further tests save a project,
 * open it again or open a damaged copy, and check what the document holds afterwards. The pick
 * test at the end paints a source and two targets through helpers and compares text snapshots of
 * their paint before the pick, after it, and after undo and redo.
 */
#include "app/GUI/dragalong.h"
#include "app/GUI/mainwindowfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/coloranimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/rectanglebox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ColorWidgets/colorlabel.h"
#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/MainWindow/fillstrokesettings.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "GUI/switchbutton.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "support/damagedproject.h"
#include "support/kelotest.h"
#include "support/menuentry.h"
#include "support/qtprinters.h"
#include "support/streams.h"
#include "undoredostack.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using kelotest::MainWindowTest;

namespace {

using kelotest::dragAlong;

// the colour at the middle of the canvas once it has drawn it, or the last one seen
QColor canvasShows(CanvasWindow* view, const QColor& expected)
{
    // Stays an invalid QColor until the first frame is grabbed, and from then on holds the latest
    // sample.
    QColor seen;
    // a time-out leaves the last colour seen for the caller's comparison
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QImage frame = view->grabFramebuffer();
            seen = frame.pixelColor(frame.width() / 2, frame.height() / 2);
            // The tolerance of 3 a channel only decides when to stop waiting: for an expected 255,
            // a sampled 252 ends the wait. Callers compare the returned colour exactly, so a
            // colour that is merely near still fails there.
            return qAbs(seen.red() - expected.red()) <= 3 &&
                   qAbs(seen.green() - expected.green()) <= 3 &&
                   qAbs(seen.blue() - expected.blue()) <= 3;
        },
        5000));
    return seen;
}

TEST_F(MainWindowTest, AFillSetInTheDockReachesTheCanvasAndUndoesInOneStep)
{
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    const auto rect = SelfRef::sCreate<RectangleBox>();
    // The rectangle has to cover the middle of the canvas view, because canvasShows samples that
    // one pixel.
    rect->setTopLeftPos(QPointF(-100, -100));
    rect->setBottomRightPos(QPointF(2100, 1200));
    rect->getFillSettings()->setPaintType(PaintType::none);
    // The colour is set while the paint type is none, so the click on the flat button below has a
    // known colour to bring out without any colour being chosen.
    rect->getFillSettings()->setCurrentColor(Qt::red);
    scene->addContained(rect);
    scene->addBoxToSelection(rect.get());
    document().actionFinished();
    const auto view = window().findChild<CanvasWindow*>();
    ASSERT_NE(view, nullptr);
    const auto dock = window().findChild<FillStrokeSettingsWidget*>();
    ASSERT_NE(dock, nullptr);
    // Counted after the setup is finished; the later expectations are offsets from this number.
    const int sets = scene->getUndoRedoStack()->undoSetCount();

    QTest::mouseClick(dock->button(FillStrokeSettingsWidget::flat), Qt::LeftButton);
    EXPECT_EQ(rect->getFillSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 1);
    EXPECT_EQ(canvasShows(view, Qt::red).rgb(), QColor(Qt::red).rgb());
    ColorSettingsWidget* const editor = dock->colorEditor();
    // The hue strip must be on the visible tab before it can be dragged. The visibility assertion
    // stops the test here if the tab order changes, rather than letting the drag miss.
    editor->tabs()->setCurrentIndex(1);
    const auto hue = editor->strip(ColorParameter::hue);
    ASSERT_TRUE(hue->isVisible());
    // about a third of the way: green
    dragAlong(hue, {hue->width() / 6, hue->width() / 3});
    const QColor dragged = rect->getFillSettings()->getColor();
    // Qt gives hue as a fraction of the circle, so green is 1/3. The margin accepts about 0.283 to
    // 0.383, which absorbs the whole-pixel positions of the drag.
    EXPECT_NEAR(dragged.hsvHueF(), 1. / 3, 0.05);
    EXPECT_EQ(canvasShows(view, dragged).rgb(), dragged.rgb());
    // One step for the flat button and one for the whole drag, although the drag passes through
    // more than one position.
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 2);
    // Takes back the drag only: the colour returns to red, and the canvas still draws it because
    // the flat paint type belongs to the step before.
    scene->undo();
    EXPECT_EQ(rect->getFillSettings()->getColor().rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(canvasShows(view, Qt::red).rgb(), QColor(Qt::red).rgb());
}

// Where the fill panel does not show the paint: its paint-type buttons, and for a flat paint
// the swatch, every number field and the hexadecimal field against the colour.
QStringList panelDisagreements(const FillStrokeSettingsWidget& dock,
                               const PaintSettingsAnimator& fill)
{
    // Mismatches are collected rather than asserted one by one, so a failed comparison with an
    // empty list prints all of them together.
    QStringList wrong;
    const struct
    {
        FillStrokeSettingsWidget::Button button;
        PaintType type;
    } types[] = {{FillStrokeSettingsWidget::none, PaintType::none},
                 {FillStrokeSettingsWidget::flat, PaintType::flat},
                 {FillStrokeSettingsWidget::gradient, PaintType::gradient}};
    for (const auto& t : types) {
        // Tests both directions: the button of the current type must be checked and the others
        // must not be. For a paint type missing from the table, all three buttons must be
        // unchecked.
        if (dock.button(t.button)->isChecked() != (fill.getPaintType() == t.type))
            wrong << dock.button(t.button)->text() + " checked " +
                         QString::number(dock.button(t.button)->isChecked());
    }
    // The colour fields are compared for a flat paint only; with no paint or a gradient, the
    // buttons are all that is checked.
    if (fill.getPaintType() != PaintType::flat)
        return wrong;
    const ColorSettingsWidget* const editor = dock.colorEditor();
    const QColor color = fill.getColor();
    // The margin used here is half of the last shown decimal. A channel of 170 is 0.66667 and
    // shows as 0.667, a difference of about 0.0003, which passes; a field one step off at 0.668
    // does not.
    const auto differs = [&wrong](const QString& what, const qreal shown, const qreal is) {
        // the fields show three decimals
        if (qAbs(shown - is) > 0.0005)
            wrong << QString("%1 %2 for %3").arg(what).arg(shown).arg(is);
    };
    // The expected numbers come from QColor, not from the editor. QColor reports a hue of -1 for
    // greys, so a grey fill would need its own handling here; the colours used below, red, yellow
    // and #00aa00, have hues 0, 1/6 and 1/3.
    const struct
    {
        ColorParameter channel;
        const char* name;
        qreal value;
    } channels[] = {{ColorParameter::red, "red", color.redF()},
                    {ColorParameter::green, "green", color.greenF()},
                    {ColorParameter::blue, "blue", color.blueF()},
                    {ColorParameter::hue, "hue", color.hsvHueF()},
                    {ColorParameter::hsvSaturation, "HSV saturation", color.hsvSaturationF()},
                    {ColorParameter::value, "value", color.valueF()},
                    {ColorParameter::hslSaturation, "HSL saturation", color.hslSaturationF()},
                    {ColorParameter::lightness, "lightness", color.lightnessF()},
                    {ColorParameter::alpha, "alpha", color.alphaF()}};
    for (const auto& c : channels) {
        differs(QString("%1 field").arg(c.name), editor->field(c.channel)->value(), c.value);
        differs(QString("%1 strip").arg(c.name), editor->strip(c.channel)->value(), c.value);
    }
    // The swatch keeps hue, saturation, value and alpha as separate numbers, so it can disagree
    // with the fields even when they are right.
    const ColorLabel* const swatch = editor->swatch();
    differs("swatch hue", swatch->hue(), color.hsvHueF());
    differs("swatch saturation", swatch->saturation(), color.hsvSaturationF());
    differs("swatch value", swatch->value(), color.valueF());
    differs("swatch alpha", swatch->alpha(), color.alphaF());
    // HexArgb writes alpha first and in lower case, such as "#ff00aa00", and the comparison is
    // case-sensitive.
    if (editor->hexField()->text() != color.name(QColor::HexArgb))
        wrong << "hex " + editor->hexField()->text() + " for " + color.name(QColor::HexArgb);
    return wrong;
}

// Fill changes made through the panel's own widgets, undone and done again: after each step
// the panel shows the fill as it now is.
TEST_F(MainWindowTest, TheFillPanelShowsTheFillAfterEachUndoAndRedo)
{
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    const auto rect = SelfRef::sCreate<RectangleBox>();
    rect->setTopLeftPos(QPointF(100, 100));
    rect->setBottomRightPos(QPointF(600, 400));
    PaintSettingsAnimator* const fill = rect->getFillSettings();
    fill->setPaintType(PaintType::flat);
    fill->setCurrentColor(Qt::red);
    scene->addContained(rect);
    scene->addBoxToSelection(rect.get());
    document().actionFinished();
    const auto dock = window().findChild<FillStrokeSettingsWidget*>();
    ASSERT_NE(dock, nullptr);
    ColorSettingsWidget* const editor = dock->colorEditor();
    // The editor must already be bound to this fill's colour; otherwise the drag and the typed
    // text would change some other animator and the states below would mean nothing.
    ASSERT_EQ(editor->target(), fill->getColorAnimator());
    const int sets = scene->getUndoRedoStack()->undoSetCount();

    // green full, no fill, flat again, then a colour typed
    const auto green = editor->strip(ColorParameter::green);
    // Ends 10 pixels past the right edge, so the strip has to hold the value at its maximum: red
    // with green at full is yellow, "#ffffff00".
    dragAlong(green, {green->width() / 2, green->width() + 10});
    QTest::mouseClick(dock->button(FillStrokeSettingsWidget::none), Qt::LeftButton);
    // Going back to flat must bring back the yellow from before, which is why the second and
    // fourth states below are the same.
    QTest::mouseClick(dock->button(FillStrokeSettingsWidget::flat), Qt::LeftButton);
    QLineEdit* const hex = editor->hexField();
    QTest::mouseClick(hex, Qt::LeftButton);
    hex->selectAll();
    // Six digits carry no alpha, and the expected result is opaque: "#ff00aa00".
    QTest::keyClicks(hex, "#00aa00");
    QTest::keyClick(hex, Qt::Key_Return);
    // The first entry is the fill before any change, so five states stand for four undo steps.
    // Typing the colour and pressing Return counts as one step, not one for each character.
    const QStringList states = {"#ffff0000", "#ffffff00", "none", "#ffffff00", "#ff00aa00"};
    ASSERT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + states.count() - 1);
    // A fill of type none still holds a colour, so the type is asked first; otherwise "none" could
    // not be told from yellow.
    const auto state = [fill]() {
        return fill->getPaintType() == PaintType::none ? QString("none")
                                                       : fill->getColor().name(QColor::HexArgb);
    };
    ASSERT_EQ(state(), states.last());
    EXPECT_EQ(panelDisagreements(*dock, *fill), QStringList());

    // undone from the Edit menu, whose entry carries the name of what it undoes, and done
    // again by the key
    const auto undoEntry = [this]() -> QAction* {
        // Searched again for each undo and matched by its first word only, since the rest of the
        // text changes with the step.
        for (QAction* const entry :
             kelotest::menuEntry(window().menuBar(), {"Edit"})->menu()->actions()) {
            if (entry->text().startsWith("Undo"))
                return entry;
        }
        return nullptr;
    };
    // A failed ASSERT inside this lambda returns from the lambda alone, so the loops below go on
    // to their next step. The trace names the step and the state it should have reached.
    const auto check = [&](const char* step, const int expected) {
        settle();
        SCOPED_TRACE(QString("%1 to %2").arg(step, states.at(expected)).toStdString());
        ASSERT_EQ(state(), states.at(expected));
        EXPECT_EQ(panelDisagreements(*dock, *fill), QStringList());
    };
    // Starts at index 3, the state before the typed colour, and ends at 0, the original red: four
    // undos. The redo loop then climbs from 1 to 4.
    for (int i = states.count() - 2; i >= 0; i--) {
        QAction* const entry = undoEntry();
        ASSERT_TRUE(entry && entry->isEnabled());
        entry->trigger();
        check("Edit > Undo", i);
    }
    for (int i = 1; i < states.count(); i++) {
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        check("Ctrl+Shift+Z", i);
    }
}

TEST_F(MainWindowTest, ABookmarkedColourIsSavedWithTheProject)
{
    QTemporaryDir dir;
    document().createNewScene();
    settle();
    document().addBookmarkColor(QColor(10, 20, 30, 40));
    // Adding a bookmark has to count as a change to the project, or closing could lose it without
    // a word.
    EXPECT_TRUE(window().fileChangedSinceSaving());
    const QString path = dir.filePath("marks.kl");
    window().saveFile(path);
    ASSERT_TRUE(window().closeProject());
    // Shows that closing empties the bookmarks, so those found after the open below can only have
    // come from the file.
    EXPECT_TRUE(document().getColorBookmarks().isEmpty());
    window().openFile(path);
    // The alpha of 40 is part of the comparison, so a format that dropped it would fail.
    EXPECT_EQ(document().getColorBookmarks(), QList<QColor>({QColor(10, 20, 30, 40)}));
    EXPECT_FALSE(window().fileChangedSinceSaving());
    ASSERT_TRUE(window().closeProject());
}

// A paint type outside the four in a file is refused by the read, with the value named, and
// the open project stays as it was: nothing shows a paint type the editor has no page for.
TEST_F(MainWindowTest, AStoredPaintTypeOutsideTheFourFailsTheOpenAndLosesNothing)
{
    QTemporaryDir dir;
    Canvas* const scene = document().createNewScene();
    settle();
    const auto rect = SelfRef::sCreate<RectangleBox>();
    rect->getFillSettings()->setPaintType(PaintType::flat);
    rect->getFillSettings()->setCurrentColor(Qt::red);
    scene->addContained(rect);
    document().actionFinished();
    const QString good = dir.filePath("good.xkl");
    window().saveFile(good);

    // The first object of the first scene, which is the rectangle added above as the only one.
    const QString entry = "scenes/0/objects/0/properties.xml";
    QString properties = QString::fromUtf8(kelotest::archiveEntry(good, entry));
    // Captures only the digit of the type attribute: [^>]* keeps the match inside the Fill tag,
    // and the word boundary after Fill rejects longer tag names. The assertion after it fails if
    // flat is no longer stored as 1.
    const auto flatFill = QRegularExpression("<Fill\\b[^>]*\\btype=\"(1)\"").match(properties);
    ASSERT_TRUE(flatFill.hasMatch()) << properties.toStdString();
    // Replaces exactly the captured character, so the damaged file differs from the good one in
    // this value alone.
    properties.replace(flatFill.capturedStart(1), 1, "7");
    const QString bad = dir.filePath("bad.xkl");
    kelotest::copyArchiveReplacing(good, bad, entry, properties.toUtf8());

    // Emptied just before the open, so the single message expected below belongs to it.
    kelotest::clearShownMessages();
    window().openFile(bad);
    const auto& messages = kelotest::shownMessages();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.first().whole().contains(bad)) << messages.first().whole().toStdString();
    EXPECT_TRUE(messages.first().whole().contains("Invalid paint type 7"))
        << messages.first().text.toStdString();
    // The path, the scene count, the scene's address and the fill are all checked, since a refused
    // open must neither replace the project nor rebuild it from the file.
    EXPECT_EQ(document().getPath(), good);
    ASSERT_EQ(document().getScenes().count(), 1);
    EXPECT_EQ(document().getScenes().first().get(), scene);
    EXPECT_EQ(rect->getFillSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(rect->getFillSettings()->getColor().rgb(), QColor(Qt::red).rgb());
    ASSERT_TRUE(window().closeProject());
}

// The box with its fill and outline keyed at frames 0 and 10: what the pick copies from.
void paintSource(Canvas& scene, RectangleBox& box)
{
    PaintSettingsAnimator* const fill = box.getFillSettings();
    OutlineSettingsAnimator* const outline = box.getStrokeSettings();
    fill->setPaintType(PaintType::flat);
    outline->setPaintType(PaintType::flat);
    fill->setCurrentColor(Qt::red);
    outline->setCurrentColor(Qt::blue);
    outline->setCapStyle(kStrokeStyle::Cap::butt);
    // Recording is switched on while the scene is at frame 0, before the move to frame 10, so that
    // the values set there become second keys instead of replacing the first: red then yellow for
    // the fill, and a width of 8 at frame 10.
    fill->getColorAnimator()->anim_setRecording(true);
    outline->getLineWidthAnimator()->anim_setRecording(true);
    scene.anim_setAbsFrame(10);
    fill->setCurrentColor(Qt::yellow);
    outline->setCurrentStrokeWidth(8);
    // Back to frame 0, so that a pick without animation takes the red fill and not the yellow one.
    scene.anim_setAbsFrame(0);
}

// Two targets unlike the source and each other: keys of their own at frames 0 and 15, a scene
// gradient, no paint.
void paintTargets(Canvas& scene, RectangleBox& a, RectangleBox& b)
{
    a.getFillSettings()->setPaintType(PaintType::flat);
    a.getFillSettings()->setCurrentColor(Qt::green);
    a.getStrokeSettings()->setPaintType(PaintType::none);
    a.getStrokeSettings()->setCurrentStrokeWidth(4);
    // The gradient comes from the scene itself, so it has a document id by which paintOf can
    // recognise it after an undo.
    b.getFillSettings()->setPaintType(PaintType::gradient);
    b.getFillSettings()->setGradient(scene.createNewGradient());
    b.getFillSettings()->setGradientType(GradientType::radial);
    b.getStrokeSettings()->setPaintType(PaintType::flat);
    b.getStrokeSettings()->setCurrentColor(Qt::magenta);
    a.getFillSettings()->getColorAnimator()->anim_setRecording(true);
    b.getStrokeSettings()->getLineWidthAnimator()->anim_setRecording(true);
    // Frame 15 is deliberately not the source's 10: a target key left behind, or one not restored,
    // shows up as a different record.
    scene.anim_setAbsFrame(15);
    a.getFillSettings()->setCurrentColor(Qt::cyan);
    b.getStrokeSettings()->setCurrentStrokeWidth(3);
    scene.anim_setAbsFrame(0);
}

// the paint's record, written by its own writer
QString recordOf(PaintSettingsAnimator* const settings)
{
    // Hexadecimal turns the written bytes into text that can be compared as a string and read in a
    // failure message.
    return QString::fromLatin1(kelotest::written([&](kWriteStream& dst) {
                                   settings->prp_writeProperty_impl(dst);
                               }).toHex());
}

PaintSettingsAnimator* paintSide(RectangleBox& box, const bool outline)
{
    // Both kinds of settings are returned through their common base, so the callers can treat fill
    // and outline alike.
    if (outline)
        return box.getStrokeSettings();
    return box.getFillSettings();
}

// All a box's paint holds: both records, and whether the colours and the width record keys,
// which no record says.
QString paintOf(RectangleBox& box)
{
    QStringList parts;
    for (PaintSettingsAnimator* const settings : {paintSide(box, false), paintSide(box, true)}) {
        // A paint without a gradient is written as -1, so losing a gradient changes the snapshot
        // too.
        const Gradient* const gradient = settings->getGradient();
        parts << recordOf(settings)
              << QString("colour recording %1, gradient %2")
                     .arg(settings->getColorAnimator()->anim_isRecording())
                     .arg(gradient ? gradient->getDocumentId() : -1);
    }
    parts << QString("width recording %1")
                 .arg(box.getStrokeSettings()->getLineWidthAnimator()->anim_isRecording());
    return parts.join('\n');
}

// Targets chosen as clicks choose them, the pick tool's click on the source with each of its
// four modifiers: one undo step, which Ctrl+Z undoes whole, keys, paint type, colour,
// gradient and width of every target, and Ctrl+Shift+Z does again.
TEST_F(MainWindowTest, APickOfPaintIsOneStepThatUndoesEveryTargetWhole)
{
    struct Case
    {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        bool outline;
        bool animated;
    };
    const Case cases[] = {
        {"fill at the frame", Qt::NoModifier, false, false},
        {"outline at the frame", Qt::ShiftModifier, true, false},
        {"fill with its animation", Qt::ControlModifier, false, true},
        {"outline with its animation", Qt::ControlModifier | Qt::ShiftModifier, true, true},
    };
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    const auto view = window().findChild<CanvasWindow*>();
    ASSERT_NE(view, nullptr);
    kelotest::MouseDriver mouse(view);
    // The number serves both as the index of the mode button and as the value of the canvas mode,
    // and the assertion holds the two together.
    const auto chooseTool = [&](const int mode) {
        QTest::mouseClick(window().modeButton(mode), Qt::LeftButton);
        ASSERT_EQ(int(document().getCanvasMode()), mode);
    };
    // Maps the box's centre from scene coordinates to view pixels at the time of the click, so it
    // follows the current zoom and position of the view.
    const auto onCanvas = [&](RectangleBox* box) {
        return view->getViewTransform().map(box->getAbsBoundingRect().center()).toPoint();
    };
    // Boxes are 300 wide and are placed at 200, 800 and 1400, leaving gaps of 300, so a click on
    // one centre cannot hit another box. The raw pointer stays valid because the scene holds the
    // box.
    const auto addBox = [&](const qreal left) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setTopLeftPos(QPointF(left, 300));
        box->setBottomRightPos(QPointF(left + 300, 600));
        scene->addContained(box);
        return box.get();
    };
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectangleBox* const source = addBox(200);
        RectangleBox* const a = addBox(800);
        RectangleBox* const b = addBox(1400);
        paintSource(*scene, *source);
        paintTargets(*scene, *a, *b);
        document().actionFinished();
        TaskScheduler::sInstance->waitTillFinished();
        settle();
        chooseTool(0);
        mouse.click(onCanvas(a));
        mouse.click(onCanvas(b), Qt::LeftButton, Qt::ShiftModifier);
        // The source must stay out of the selection, or it would be a target of its own pick.
        ASSERT_TRUE(a->isSelected() && b->isSelected() && !source->isSelected());
        const QString sourcePaint = paintOf(*source);
        const QStringList before = {paintOf(*a), paintOf(*b)};
        // Taken after the selecting clicks, so that any undo steps they make are not counted as
        // part of the pick.
        const int sets = stack->undoSetCount();

        chooseTool(9);
        mouse.click(onCanvas(source), Qt::LeftButton, c.modifiers);
        settle();
        const QStringList picked = {paintOf(*a), paintOf(*b)};
        PaintSettingsAnimator* const copied = paintSide(*a, c.outline);
        PaintSettingsAnimator* const from = paintSide(*source, c.outline);
        // The source is flat on both sides, while the outline of this target starts as none, so an
        // outline pick has to change the type as well as the colour.
        EXPECT_EQ(copied->getPaintType(), PaintType::flat);
        EXPECT_EQ(copied->getColor(), from->getColor());
        // Whole records are compared only when the animation is picked too; a pick at the frame is
        // held to the type and the colour.
        if (c.animated) {
            EXPECT_EQ(recordOf(copied), recordOf(from));
        }
        EXPECT_EQ(paintOf(*source), sourcePaint);
        EXPECT_EQ(stack->undoSetCount(), sets + 1);
        EXPECT_EQ(stack->undoText(), QString("Undo %1 Change").arg(copied->prp_getName()));

        // Undo, redo, then undo again: the last round shows that a step done again can still be
        // undone whole. The set count must fall and rise by one with it.
        for (const bool undo : {true, false, true}) {
            QTest::keyClick(&window(), Qt::Key_Z,
                            undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            settle();
            EXPECT_EQ(QStringList({paintOf(*a), paintOf(*b)}), undo ? before : picked) << undo;
            EXPECT_EQ(stack->undoSetCount(), undo ? sets : sets + 1) << undo;
        }
        // Clears the boxes so that the next case can place its own at the same positions. The
        // scene and its undo stack are reused, which is why the sets are counted anew in each
        // round.
        scene->removeAllContained();
        document().actionFinished();
    }
}

} // namespace

/*
 * Drives the fill and stroke editor over three selected circles and checks which boxes an edit
 * reaches and how many undo steps it makes. The fixture builds the scene, the selection and then
 * the editor. A test acts by emitting a button's released signal or by sending mouse events to a
 * child widget, and reads the outcome from the boxes' own settings and the scene's undo stack. The
 * editor begins on the fill, so tests that press stroke controls switch to the stroke first. Undo
 * counts are compared as differences, never as absolute numbers.
 */
#include "app/GUI/dragalong.h"
#include "app/GUI/shellfixture.h"

#include "Animators/brushsettingsanimator.h"
#include "Animators/gradient.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/circle.h"
#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/BrushWidgets/brushwidget.h"
#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/GradientWidgets/displayedgradientswidget.h"
#include "GUI/GradientWidgets/gradientwidget.h"
#include "GUI/MainWindow/fillstrokesettings.h"
#include "GUI/brushlabel.h"
#include "GUI/segment1deditor.h"
#include "Paint/brushescontext.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "support/brushes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

namespace {

using kelotest::ShellTest;

using kelotest::dragAlong;

// The editor over three selected circles of the active, visible scene.
class FillStrokeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mScene = newScene();
        document().addVisibleScene(mScene);
        document().setActiveScene(mScene);
        for (const QColor& c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            mBoxes << addCircle(mScene, {100, 100}, 40, c);
            mScene->addBoxToSelection(mBoxes.last());
        }
        // Ends the set-up's action, so that adding and selecting the circles does not run into the
        // step a test measures.
        document().actionFinished();
        mEditor = std::make_unique<FillStrokeSettingsWidget>(document());
        mEditor->setCurrentBox(mBoxes.first());
    }
    void TearDown() override
    {
        // The editor works on the document, so it goes before the scene is hidden and the base
        // fixture tears down; left to the member's destructor it would outlive both steps.
        mEditor.reset();
        document().removeVisibleScene(mScene);
        ShellTest::TearDown();
    }
    // Emitting the signal by hand does not toggle the button as a real click would, so a later
    // isChecked() shows what the editor itself set.
    void release(FillStrokeSettingsWidget::Button which)
    {
        emit mEditor->button(which)->released();
    }
    // One entry per box in the order of mBoxes, so one comparison with a vector of three equal
    // values covers the whole selection.
    QVector<PaintType> strokeTypes() const
    {
        QVector<PaintType> types;
        for (const auto box : mBoxes)
            types << box->getStrokeSettings()->getPaintType();
        return types;
    }
    int undoSets() const { return mScene->getUndoRedoStack()->undoSetCount(); }

    Canvas* mScene = nullptr;
    QList<Circle*> mBoxes;
    std::unique_ptr<FillStrokeSettingsWidget> mEditor;
};

TEST_F(FillStrokeTest, ShowsTheControlsOfEachPaintType)
{
    using B = FillStrokeSettingsWidget;
    // One row per paint type with the controls it should show. The gradient list and the type row
    // go together, and the brush trades joins and caps for the tab bar and the brush label.
    const struct
    {
        B::Button type;
        bool colorEditor, gradients, typeRow, tabBar, joinCap, brushLabel;
    } cases[] = {
        {B::none, false, false, false, false, true, false},
        {B::flat, true, false, false, false, true, false},
        {B::gradient, true, true, true, false, true, false},
        {B::brush, true, false, false, true, false, true},
    };
    // isVisible() is true only when a widget and its ancestors are shown, so without show() each
    // expected true in the table would fail.
    mEditor->resize(300, 800);
    mEditor->show();
    release(B::stroke);
    for (const auto& c : cases) {
        SCOPED_TRACE(mEditor->button(c.type)->text().toStdString());
        release(c.type);
        EXPECT_TRUE(mEditor->button(c.type)->isChecked());
        EXPECT_EQ(mEditor->colorEditor()->isVisible(), c.colorEditor);
        EXPECT_EQ(mEditor->gradientEditor()->isVisible(), c.gradients);
        EXPECT_EQ(mEditor->gradientTypeRow()->isVisible(), c.typeRow);
        EXPECT_EQ(mEditor->tabBar()->isVisible(), c.tabBar);
        EXPECT_EQ(mEditor->joinAndCap()->isVisible(), c.joinCap);
        EXPECT_EQ(mEditor->brushLabel()->isVisible(), c.brushLabel);
    }
    // the fill has no brush paint
    release(B::fill);
    EXPECT_FALSE(mEditor->button(B::brush)->isVisible());
    EXPECT_FALSE(mEditor->strokeSettings()->isVisible());
    // The loop changed the stroke's paint alone; the fill is still flat, and switching the target
    // must bring its button back.
    EXPECT_TRUE(mEditor->button(B::flat)->isChecked());
}

// With no gradient chosen, "Gradient" paints with the scene's first gradient, or with a new
// black to white one when the scene has none, never with nothing; one step undoes it all.
TEST_F(FillStrokeTest, GradientOnTheStrokesOfThreeBoxesIsUndoneInOneStep)
{
    // The round without gradients has to leave none behind: its undo removes the one it made, so
    // the second round creates exactly two.
    for (const int before : {0, 2}) {
        SCOPED_TRACE(std::to_string(before) + " gradients in the scene");
        for (int i = 0; i < before; i++)
            DisplayedGradientsWidget::sCreateNewGradient(*mScene);
        // Closes the creation of the gradients as a step of its own, so that the undo below takes
        // back the paint change and leaves them in place.
        document().actionFinished();
        mEditor->setCurrentBox(mBoxes.first());
        release(FillStrokeSettingsWidget::stroke);
        const int sets = undoSets();
        release(FillStrokeSettingsWidget::gradient);
        EXPECT_EQ(strokeTypes(), QVector<PaintType>(3, PaintType::gradient));
        // The one set covers the three strokes and, in the round that began with none, the new
        // gradient too.
        EXPECT_EQ(undoSets(), sets + 1);
        const auto& gradients = mScene->getGradients();
        // With 0 before, one gradient is made; with 2 before, the count stays 2 because the first
        // is reused. Asserted, since first() needs a list that is not empty.
        ASSERT_EQ(gradients.count(), before ? before : 1);
        Gradient* const used = gradients.first().get();
        for (const auto box : mBoxes)
            EXPECT_EQ(box->getStrokeSettings()->getGradient(), used);
        EXPECT_EQ(mEditor->gradientEditor()->getCurrentGradient(), used);
        EXPECT_EQ(used->getColorAt(0), QColor(Qt::black));
        EXPECT_EQ(used->getColorAt(1), QColor(Qt::white));

        mScene->undo();
        EXPECT_EQ(strokeTypes(), QVector<PaintType>(3, PaintType::none));
        // Back to 0 or 2: a gradient made by the edit disappears with the same undo that resets
        // the strokes.
        EXPECT_EQ(mScene->getGradients().count(), before);
    }
}

TEST_F(FillStrokeTest, CapsAndJoinsReachEveryStroke)
{
    using B = FillStrokeSettingsWidget;
    // The numbers are the integer values of the cap and join styles. A -1 marks the property that
    // the row's button does not set, and the loop skips its check.
    const struct
    {
        B::Button button;
        int cap, join;
    } cases[] = {
        {B::capFlat, 0, -1},   {B::capSquare, 2, -1}, {B::capRound, 1, -1},
        {B::joinBevel, -1, 2}, {B::joinMiter, -1, 0}, {B::joinRound, -1, 1},
    };
    release(B::stroke);
    for (const auto& c : cases) {
        release(c.button);
        EXPECT_TRUE(mEditor->button(c.button)->isChecked());
        for (const auto box : mBoxes) {
            if (c.cap >= 0) {
                EXPECT_EQ(int(box->getStrokeSettings()->getCapStyle()), c.cap);
            }
            if (c.join >= 0) {
                EXPECT_EQ(int(box->getStrokeSettings()->getJoinStyle()), c.join);
            }
        }
    }
}

TEST_F(FillStrokeTest, AFlatColourEditReachesAllThreeAGradientEditOnlyTheStop)
{
    const auto strip = mEditor->colorEditor()->strip(ColorParameter::red);
    // With a width of 200 pixels a position maps simply to a value: 200 gives red 1, and 100 gives
    // 0.5.
    strip->setFixedWidth(200);
    dragAlong(strip, {100, 200});
    for (const auto box : mBoxes)
        EXPECT_NEAR(box->getFillSettings()->getColor().redF(), 1, 1e-3);
    // in gradient mode the editor edits the selected stop alone
    const auto gradient = mScene->createNewGradient();
    gradient->addColor(Qt::black);
    gradient->addColor(Qt::white);
    document().actionFinished();
    release(FillStrokeSettingsWidget::gradient);
    mEditor->gradientEditor()->setCurrentGradient(gradient);
    // Asserted before the drag, which would otherwise edit something other than the first stop and
    // make the checks below meaningless.
    ASSERT_EQ(mEditor->colorEditor()->target(), gradient->ca_getChildAt(0));
    // The flat colours are kept while the paint is a gradient, so they can be compared before and
    // after the drag.
    const QList<QRgb> fills = {mBoxes[0]->getFillSettings()->getColor().rgba(),
                               mBoxes[1]->getFillSettings()->getColor().rgba()};
    // The first stop is black, so its red goes from 0 to 100 / 200 = 0.5.
    dragAlong(strip, {0, 100});
    EXPECT_NEAR(gradient->getColorAt(0).redF(), 0.5, 1e-2);
    EXPECT_EQ(mBoxes[0]->getFillSettings()->getColor().rgba(), fills[0]);
    EXPECT_EQ(mBoxes[1]->getFillSettings()->getColor().rgba(), fills[1]);
}

TEST_F(FillStrokeTest, APaintTypeOutsideTheFourIsRefused)
{
    const int sets = undoSets();
    try {
        // The cast makes a value that names no paint type. If the call returns, the next line
        // reports the missing error.
        mEditor->paintTypeSet(PaintType(7));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(gAllTextFromException(e, "", 0).contains("Invalid fill type."));
    }
    // The refusal must come before any change: no undo set is added and the fills stay flat.
    EXPECT_EQ(undoSets(), sets);
    for (const auto box : mBoxes)
        EXPECT_EQ(box->getFillSettings()->getPaintType(), PaintType::flat);
}

// With three brush strokes selected, one drag of a curve point is one undo step for all.
TEST_F(FillStrokeTest, ACurveDragOverThreeStrokesIsOneUndoStep)
{
    release(FillStrokeSettingsWidget::stroke);
    release(FillStrokeSettingsWidget::brush);
    // Read after both switches, so that the change to brush paint is not counted with the drag.
    const int sets = undoSets();
    // Index 0 is the width curve, as the checks on the width animator below show.
    const auto editor = mEditor->curveEditor(0);
    editor->resize(200, 100);
    const qreal before = editor->currentSegment().p0();
    // The drag lowers the point by 0.5, so a start below 0.5 would leave the range 0 to 1.
    ASSERT_GE(before, 0.5);
    // The result is used as a position within the editor; send() derives the screen position from
    // it.
    const QPointF p0 = editor->relPosToGlobal({0, before});
    // Delivers the event synchronously. The first button is the one that caused the event, none
    // for a move; the second set holds those still down, none after the release.
    const auto send = [editor](QEvent::Type type, const QPointF& pos, Qt::MouseButton b,
                               Qt::MouseButtons bs) {
        QMouseEvent event(type, pos, editor->mapToGlobal(pos.toPoint()), b, bs, Qt::NoModifier);
        QApplication::sendEvent(editor, &event);
    };
    send(QEvent::MouseButtonPress, p0, Qt::LeftButton, Qt::LeftButton);
    // 76 pixels span the range 0 to 1
    send(QEvent::MouseMove, p0 + QPointF(0, 19), Qt::NoButton, Qt::LeftButton);
    // Both moves are measured from the press: 38 / 76 = 0.5 in total, not 0.25 + 0.5. Two moves
    // also show that a move does not make a step of its own.
    send(QEvent::MouseMove, p0 + QPointF(0, 38), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p0 + QPointF(0, 38), Qt::LeftButton, Qt::NoButton);
    for (const auto box : mBoxes) {
        const auto curve = box->getStrokeSettings()->getBrushSettings()->getWidthAnimator();
        EXPECT_NEAR(curve->getCurrentValue().p0(), before - 0.5, 1e-9);
    }
    EXPECT_EQ(undoSets(), sets + 1);
    mScene->undo();
    for (const auto box : mBoxes) {
        const auto curve = box->getStrokeSettings()->getBrushSettings()->getWidthAnimator();
        EXPECT_NEAR(curve->getCurrentValue().p0(), before, 1e-9);
    }
}

TEST_F(FillStrokeTest, AChosenStrokeBrushBecomesTheDocumentsAndEveryStrokes)
{
    kelotest::InstalledBrushes brushes({{"set", {"A", "B"}}}, kelotest::gDefaultBrushFile);
    // The context is static and outlives the test, so the old one is kept and put back at the end.
    const auto old = BrushSelectionWidget::sOutlineContext;
    BrushSelectionWidget::sOutlineContext =
        SelfRef::sCreate<BrushesContext>(BrushCollectionData::sData);
    {
        // A second editor is needed because the fixture's was built before the context was
        // replaced. The block destroys it before the old context returns.
        FillStrokeSettingsWidget editor(document());
        editor.setCurrentBox(mBoxes.first());
        const auto tiles = editor.brushSelection()->findChildren<BrushWidget*>();
        ASSERT_EQ(tiles.count(), 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tiles[1], &press);
        // Set 0, brush 1 is "B", the second tile.
        EXPECT_EQ(document().getOutlineBrush(), brushes.at(0, 1));
        for (const auto box : mBoxes)
            EXPECT_EQ(box->getStrokeSettings()->getBrushSettings()->getBrush(), brushes.at(0, 1));
        EXPECT_TRUE(tiles[1]->getBrushWrapper()->selected());
    }
    // Takes the chosen brush out of the document while the installed brushes still exist.
    document().setOutlineBrush(nullptr);
    BrushSelectionWidget::sOutlineContext = old;
}

} // namespace

/*
 * Drives the colour editor while it is bound to the fill colour of a circle, through strip drags,
 * typed text, the model combo, bookmarks and the screen picker. An edit goes from the editor to
 * the circle's ColorAnimator, and the editor's editFinished signal is connected to the document's
 * actionFinished. The tests of edits compare the animator's colour and the number of undo sets
 * before and after. The last test compares pictures of the tabs with stored ones.
 */
#include "../dragalong.h"
#include "../shellfixture.h"

#include "Animators/coloranimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Boxes/circle.h"
#include "GUI/ColorWidgets/colorpickingwidget.h"
#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/ColorWidgets/savedcolorbutton.h"
#include "GUI/ColorWidgets/savedcolorswidget.h"
#include "GUI/actionbutton.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/golden.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using kelotest::ShellTest;

// button is the one that caused the event and buttons are those held, so a move has NoButton with
// the left button still in buttons. The y is the middle of the widget.
void sendMouse(QWidget* widget, QEvent::Type type, const int x, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPoint pos(x, widget->height() / 2);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press, moves and a release with the left button held, on a strip 200 pixels wide.
using kelotest::dragAlong;

// A colour editor bound to the flat fill of a circle in a visible scene.
class ColorEditorTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mScene = newScene();
        document().addVisibleScene(mScene);
        mCircle = addCircle(mScene, {100, 100}, 50, QColor::fromHsvF(0.6, 0.8, 0.9));
        document().actionFinished();
        mEditor = std::make_unique<ColorSettingsWidget>();
        // alone, the editor has the test as the holder of the document
        QObject::connect(mEditor.get(), &ColorSettingsWidget::editFinished, &document(),
                         &Document::actionFinished);
        mEditor->setTarget(color());
        // At a width of 200 a position is easy to turn into a value, x / 200: 100 is 0.5, 150 is
        // 0.75 and 180 is 0.9.
        for (const auto c :
             {ColorParameter::red, ColorParameter::hue, ColorParameter::hsvSaturation,
              ColorParameter::value, ColorParameter::lightness})
            mEditor->strip(c)->setFixedWidth(200);
    }
    void TearDown() override
    {
        // The editor is bound to the circle's animator, so it goes before the scene is taken away.
        mEditor.reset();
        document().removeVisibleScene(mScene);
        ShellTest::TearDown();
    }
    ColorAnimator* color() const { return mCircle->getFillSettings()->getColorAnimator(); }
    int undoSets() const { return mScene->getUndoRedoStack()->undoSetCount(); }

    Canvas* mScene = nullptr;
    Circle* mCircle = nullptr;
    std::unique_ptr<ColorSettingsWidget> mEditor;
};

// The way through x = 0 makes the colour black, which has no hue or saturation of its own. The
// strips have to keep 0.6 and 0.8 meanwhile, or moving on to 150 would give a grey.
TEST_F(ColorEditorTest, DraggingValueThroughZeroKeepsHueAndSaturation)
{
    mEditor->tabs()->setCurrentIndex(1);
    const auto value = mEditor->strip(ColorParameter::value);
    dragAlong(value, {100, 0, 150});
    EXPECT_NEAR(mEditor->strip(ColorParameter::hue)->value(), 0.6, 1e-3);
    EXPECT_NEAR(mEditor->strip(ColorParameter::hsvSaturation)->value(), 0.8, 1e-3);
    EXPECT_NEAR(mEditor->strip(ColorParameter::hue)->hue(), 0.6, 1e-3);
    const QColor now = color()->getColor();
    EXPECT_NEAR(now.hsvHueF(), 0.6, 2e-3);
    EXPECT_NEAR(now.valueF(), 0.75, 2e-3);
    // saturation to 0 and back keeps the hue too
    dragAlong(mEditor->strip(ColorParameter::hsvSaturation), {100, 0, 100});
    EXPECT_NEAR(color()->getColor().hsvHueF(), 0.6, 2e-3);
}

// The drag passes 20 and 60 and ends at 180, so red ends at 180 / 200 = 0.9. All of it makes one
// undo set, and a single undo returns to the start.
TEST_F(ColorEditorTest, AStripDragIsOneUndoStep)
{
    const QColor before = color()->getColor();
    const int sets = undoSets();
    dragAlong(mEditor->strip(ColorParameter::red), {20, 60, 180});
    EXPECT_NEAR(color()->getColor().redF(), 0.9, 1e-3);
    EXPECT_EQ(undoSets(), sets + 1);
    mScene->undo();
    EXPECT_EQ(color()->getColor().rgba(), before.rgba());
}

TEST_F(ColorEditorTest, ACancelledDragPutsTheWholeColourBack)
{
    for (const int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        mEditor->tabs()->setCurrentIndex(tab);
        const QColor before = color()->getColor();
        const auto strip = mEditor->strip(ColorParameter::hue);
        // Tab 0 holds the RGB strips, so red is dragged there; the other two tabs hold the hue
        // strip.
        const auto channel = tab == 0 ? mEditor->strip(ColorParameter::red) : strip;
        sendMouse(channel, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
        sendMouse(channel, QEvent::MouseMove, 190, Qt::NoButton, Qt::LeftButton);
        // Makes sure that the drag had an effect, or the check of the colour put back would prove
        // nothing.
        EXPECT_NE(color()->getColor().rgba(), before.rgba());
        // The right button pressed during a left drag cancels it. The left release that follows
        // must not apply the position after all.
        sendMouse(channel, QEvent::MouseButtonPress, 190, Qt::RightButton,
                  Qt::LeftButton | Qt::RightButton);
        sendMouse(channel, QEvent::MouseButtonRelease, 190, Qt::LeftButton, Qt::RightButton);
        const QColor after = color()->getColor();
        EXPECT_NEAR(after.redF(), before.redF(), 2e-3);
        EXPECT_NEAR(after.greenF(), before.greenF(), 2e-3);
        EXPECT_NEAR(after.blueF(), before.blueF(), 2e-3);
        // no transform stays open: a later edit is an undo step of its own
        const int sets = undoSets();
        // 50 / 200 sets red to 0.25. The circle's fill has red 0.9 * (1 - 0.8) = 0.18, so this is
        // a real change.
        dragAlong(mEditor->strip(ColorParameter::red), {50});
        EXPECT_EQ(undoSets(), sets + 1);
        mScene->undo();
        EXPECT_NEAR(color()->getColor().redF(), before.redF(), 2e-3);
    }
}

// Text is applied as soon as it names a colour, and typing goes on as one edit until Return.
// Yellow and magenta are both set on the way, yet one undo goes back past both.
TEST_F(ColorEditorTest, TypedColoursApplyWholeAndHalfTypedOnesNot)
{
    const QColor before = color()->getColor();
    const int sets = undoSets();
    QLineEdit* const hex = mEditor->hexField();
    showExposed(mEditor.get(), {400, 500});
    mEditor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mEditor.get()));
    hex->setFocus();
    hex->selectAll();
    // "#ff0" names yellow; one more digit names nothing and changes nothing
    QTest::keyClicks(hex, "#ff0");
    EXPECT_EQ(color()->getColor().rgb(), QColor(Qt::yellow).rgb());
    QTest::keyClicks(hex, "0");
    // "#ff00" has four digits, which QColor does not accept as a colour, so yellow stays until the
    // sixth digit completes "#ff00ff".
    EXPECT_EQ(color()->getColor().rgb(), QColor(Qt::yellow).rgb());
    QTest::keyClicks(hex, "ff");
    EXPECT_EQ(color()->getColor().rgb(), QColor(Qt::magenta).rgb());
    // the field being typed in is not rewritten under the cursor
    EXPECT_EQ(hex->text(), "#ff00ff");
    QTest::keyClick(hex, Qt::Key_Return);
    EXPECT_EQ(undoSets(), sets + 1);
    mScene->undo();
    EXPECT_EQ(color()->getColor().rgba(), before.rgba());
}

TEST_F(ColorEditorTest, ModelComboChangesTheAnimatorsModel)
{
    ASSERT_EQ(color()->getColorMode(), ColorMode::rgb);
    mEditor->modelCombo()->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test emits
    // it by hand.
    emit mEditor->modelCombo()->activated(2);
    EXPECT_EQ(color()->getColorMode(), ColorMode::hsl);
    EXPECT_EQ(mEditor->tabs()->currentIndex(), 0);
    // The other direction: a change made on the animator shows in the combo, where index 1 is hsv.
    color()->setColorMode(ColorMode::hsv);
    EXPECT_EQ(mEditor->modelCombo()->currentIndex(), 1);
}

// Hue, alpha and hex have one row each that several tabs share, so showing a tab moves them into
// it. Hue serves tabs 1 and 2, while alpha and hex serve all three.
TEST_F(ColorEditorTest, RowsMoveWithTheShownTab)
{
    const auto hueRow = mEditor->rowOf(ColorParameter::hue);
    const auto alphaRow = mEditor->rowOf(ColorParameter::alpha);
    const struct
    {
        int tab;
        QList<QWidget*> rows;
    } cases[] = {
        {1,
         {hueRow, mEditor->rowOf(ColorParameter::hsvSaturation),
          mEditor->rowOf(ColorParameter::value), alphaRow, mEditor->hexRow()}},
        {2,
         {hueRow, mEditor->rowOf(ColorParameter::hslSaturation),
          mEditor->rowOf(ColorParameter::lightness), alphaRow, mEditor->hexRow()}},
        {0,
         {mEditor->rowOf(ColorParameter::red), mEditor->rowOf(ColorParameter::green),
          mEditor->rowOf(ColorParameter::blue), alphaRow, mEditor->hexRow()}},
    };
    for (const auto& c : cases) {
        mEditor->tabs()->setCurrentIndex(c.tab);
        EXPECT_EQ(mEditor->rowsOf(c.tab), c.rows) << c.tab;
    }
    // The last case showed tab 0, which has no place for the hue row.
    EXPECT_TRUE(hueRow->isHidden());
}

TEST_F(ColorEditorTest, ABookmarkChoiceIsOneUndoStep)
{
    document().addBookmarkColor(Qt::green);
    // The document outlives this test, so a bookmark left behind would add a button to the editors
    // of later tests.
    const auto remove = qScopeGuard([this] { document().removeBookmarkColor(Qt::green); });
    const QColor before = color()->getColor();
    const int sets = undoSets();
    ASSERT_EQ(mEditor->bookmarks()->buttons().count(), 1);
    const auto button = mEditor->bookmarks()->buttons().first();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_EQ(color()->getColor().rgb(), QColor(Qt::green).rgb());
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(undoSets(), sets + 1);
    mScene->undo();
    EXPECT_EQ(color()->getColor().rgba(), before.rgba());
}

TEST_F(ColorEditorTest, PickerAppliesThePixelUnderAClickBeforeAnyMove)
{
    QImage screen(50, 50, QImage::Format_ARGB32);
    screen.fill(QColor(10, 200, 30));
    const auto old = ModalHooks::sSetScreenGrabHook([screen](QScreen*) { return screen; });
    const auto restore = qScopeGuard([old] { ModalHooks::sSetScreenGrabHook(old); });
    const int sets = undoSets();
    emit mEditor->pickerButton()->released();
    const auto picker = mEditor->findChild<ColorPickingWidget*>();
    QWidget* target = picker;
    // Used when the picker is not a child of the editor: it is then looked for among the top-level
    // widgets, and the first match is kept.
    for (QWidget* const w : QApplication::topLevelWidgets()) {
        if (!target && qobject_cast<ColorPickingWidget*>(w))
            target = w;
    }
    ASSERT_NE(target, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(color()->getColor().rgb(), QColor(10, 200, 30).rgb());
    EXPECT_EQ(undoSets(), sets + 1);
}

// Each tab on a known colour, with a saved colour: strips, handles, hex field as they show.
TEST_F(ColorEditorTest, EachTabLooksAsItsGolden)
{
    const kelotest::GoldenFont font;
    document().addBookmarkColor(QColor(40, 160, 90));
    const auto remove =
        qScopeGuard([this] { document().removeBookmarkColor(QColor(40, 160, 90)); });
    // Not mEditor: SetUp gave five of its strips a fixed width of 200, which would show in the
    // picture.
    ColorSettingsWidget editor;
    editor.setTarget(color());
    showExposed(&editor, {260, 240});
    const char* const names[] = {"rgb", "hsv", "hsl"};
    for (int tab = 0; tab < 3; tab++) {
        editor.tabs()->setCurrentIndex(tab);
        // The names stand in the order of the tab indices, so tab 1 is compared with
        // colorsettingswidget_hsv.png.
        const QString golden = QString(KELO_TEST_DATA_DIR "/colorsettingswidget_%1.png");
        EXPECT_TRUE(
            kelotest::matchesGoldenWithin(kelotest::picture(&editor), golden.arg(names[tab])))
            << names[tab];
    }
}

} // namespace

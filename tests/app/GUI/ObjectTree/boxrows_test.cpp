/*
 * Drives object tree rows with mouse events, signals and chooser menus, and checks both what a row
 * displays and what it changes in the scene. The tests build a small scene through the fixture,
 * mostly expand targets so that their children get rows, and find those rows with rowFor. Expected
 * icons and observed ones are both reduced to a colour, so they can be compared directly. The
 * later tests follow an edit from its widget to the document, where the finished action becomes an
 * undo set on the scene's stack. Drag and chooser code is kept from blocking by a hook and by
 * triggering menu actions directly.
 */
#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/advancedtransformanimator.h"
#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/gradientpoints.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/containerbox.h"
#include "GUI/ObjectTree/boolpropertywidget.h"
#include "GUI/ObjectTree/boxtargetwidget.h"
#include "GUI/kcombobox.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "canvas.h"
#include "coloranimatorbutton.h"
#include "document.h"
#include "modalhooks.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "undoredostack.h"

#include <QDrag>
#include <QLayout>
#include <QMenu>

namespace {

using kelotest::BoxListTest;
using kelotest::MouseDriver;

// the colour in the middle of a button, 0 when it draws no icon there
QRgb shownIcon(QWidget* button)
{
    // Grabbing the widget tests what is really painted, not which icon was assigned.
    const QImage image = button->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    // Only an opaque, strongly coloured pixel counts as an icon: pure red has saturation 255 and
    // passes, while a grey background has 0 and gives 0. A found colour can't be mistaken for that
    // 0, since rgb() carries full alpha.
    return c.alpha() == 255 && c.saturation() > 200 ? c.rgb() : 0;
}

QRgb iconRgb(const char* file)
{
    // A null name gives the same 0 that shownIcon returns for no icon, so a case can expect "no
    // icon" with nullptr.
    return file ? BoxListTest::iconColor(file).rgb() : 0;
}

// One target and the look expected of its row. The target is a function because the box and group
// exist only once the test has built them.
struct RowCase
{
    const char* what;
    std::function<SingleWidgetTarget*(BoxListTest&, BoundingBox*, ContainerBox*)> target;
    // recording, children, visibility, lock, promote
    bool buttons[5];
    // the slider, the blend-mode combo
    bool slider;
    bool blendCombo;
    // Null expects no strong colour in the middle of the button, which is separate from whether
    // the button itself is visible.
    const char* visibleIcon;
    const char* recordIcon;
};

TEST_F(BoxListTest, RowsShowWhatTheirTargetTakes)
{
    BoundingBox* const box = addRectangle("box");
    ContainerBox* const group = addGroup("group");
    // The transform's row sits below the box and the opacity's below the transform, so both levels
    // are opened before the loop looks for them.
    expand(box);
    expand(box->getBoxTransformAnimator());
    const RowCase cases[] = {
        {"a box",
         [](BoxListTest&, BoundingBox* b, ContainerBox*) -> SingleWidgetTarget* { return b; },
         {false, true, true, true, false},
         false,
         true,
         "visible.png",
         nullptr},
        {"a group",
         [](BoxListTest&, BoundingBox*, ContainerBox* g) -> SingleWidgetTarget* { return g; },
         {false, true, true, true, true},
         false,
         true,
         "visible.png",
         nullptr},
        {"a number without a keys view",
         [](BoxListTest&, BoundingBox* b, ContainerBox*) -> SingleWidgetTarget* {
             // This row shows its visibility button yet expects no visible icon: the button is
             // there, but nothing saturated is drawn in its middle.
             return b->getBoxTransformAnimator()->getOpacityAnimator();
         },
         {true, false, true, false, false},
         true,
         false,
         nullptr,
         "notRecording.png"},
        {"the transform",
         [](BoxListTest&, BoundingBox* b, ContainerBox*) -> SingleWidgetTarget* {
             return b->getBoxTransformAnimator();
         },
         {true, true, false, false, false},
         false,
         false,
         nullptr,
         "notRecording.png"},
    };
    for (const RowCase& c : cases) {
        BoxSingleWidget* const row = rowFor(c.target(*this, box, group));
        ASSERT_NE(row, nullptr) << c.what;
        // The order must match RowCase::buttons, as both arrays are read with the same index.
        const QWidget* const buttons[] = {row->recordButton(), row->contentButton(),
                                          row->visibleButton(), row->lockedButton(),
                                          row->promoteButton()};
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(buttons[i]->isVisible(), c.buttons[i]) << c.what << " button " << i;
        EXPECT_EQ(row->firstSlider()->isVisible(), c.slider) << c.what;
        EXPECT_EQ(row->blendModeCombo()->isVisible(), c.blendCombo) << c.what;
        EXPECT_EQ(shownIcon(row->visibleButton()), iconRgb(c.visibleIcon)) << c.what;
        EXPECT_EQ(shownIcon(row->recordButton()), iconRgb(c.recordIcon)) << c.what;
    }
    // a group's mode is its layer's: disabled until promoted
    BoxSingleWidget* const groupRow = rowFor(group);
    EXPECT_FALSE(groupRow->blendModeCombo()->isEnabled());
    // The same row pointer is used before and after the click, with no settle between, so the row
    // has to update itself at once.
    MouseDriver(groupRow->promoteButton()).click({5, 5});
    EXPECT_TRUE(group->isLayer());
    EXPECT_TRUE(groupRow->blendModeCombo()->isEnabled());
    EXPECT_FALSE(groupRow->promoteButton()->isVisible());
    // the icons follow the state without a new binding
    BoxSingleWidget* const boxRow = rowFor(box);
    MouseDriver(boxRow->visibleButton()).click({5, 5});
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(shownIcon(boxRow->visibleButton()), iconRgb("hidden.png"));
    MouseDriver(boxRow->lockedButton()).click({5, 5});
    EXPECT_EQ(shownIcon(boxRow->lockedButton()), iconRgb("locked.png"));
}

// A paint's gradient and brush parts are made when the paint first needs them: their rows
// come with the paint type and go with its undo.
TEST_F(BoxListTest, GradientAndBrushRowsComeWithTheirPaintAndGoWithItsUndo)
{
    BoundingBox* const box = addRectangle("box");
    SceneBoundGradient* const gradient = scene->createNewGradient();
    // The gradient is made and given its colour before the undo set under test opens, so undoing
    // that set leaves the gradient itself alone.
    gradient->addColor(Qt::red);
    PaintSettingsAnimator* const fill = box->getFillSettings();
    OutlineSettingsAnimator* const outline = box->getStrokeSettings();
    expand(box);
    expand(fill);
    expand(outline);
    // The two newUndoRedoSet calls bracket the paint changes, so that the single undo below takes
    // back the fill's type, its gradient and the outline's brush together.
    scene->newUndoRedoSet();
    fill->setPaintType(PaintType::gradient);
    fill->setGradient(gradient);
    outline->setPaintType(PaintType::brush);
    scene->newUndoRedoSet();
    settle();
    // Asks for the parts and their rows anew on each call; a list kept from before the undo would
    // hold outdated pointers.
    const auto partRows = [&]() {
        return QList<BoxSingleWidget*>{rowFor(fill->getGradientPoints()),
                                       rowFor(fill->getGradientTransformAnimator()),
                                       rowFor(outline->getBrushSettings())};
    };
    for (BoxSingleWidget* const row : partRows())
        EXPECT_NE(row, nullptr);
    EXPECT_NE(rowFor(gradient), nullptr);

    scene->undo();
    settle();
    for (BoxSingleWidget* const row : partRows())
        EXPECT_EQ(row, nullptr);
    // The gradient's row goes because the fill no longer uses it, not because the gradient was
    // removed.
    EXPECT_EQ(rowFor(gradient), nullptr);
    scene->redo();
    settle();
    for (BoxSingleWidget* const row : partRows())
        EXPECT_NE(row, nullptr);
}

TEST_F(BoxListTest, WidthRulesForPointSlidersAndTheBlendCombo)
{
    BoundingBox* const box = addRectangle("box");
    expand(box);
    expand(box->getBoxTransformAnimator());
    QPointFAnimator* const pos = box->getBoxTransformAnimator()->getPosAnimator();
    const int h = kSizesUI::widget.get();
    struct Case
    {
        const SingleWidgetTarget* target;
        int afterName;
        bool shown;
    };
    // The limit is exclusive: with a widget size of 20, 200 pixels from the start of the name
    // still hide the fields and 201 show them.
    for (const Case c : {Case{pos, 10 * h, false}, Case{pos, 10 * h + 1, true},
                         Case{box, 10 * h, false}, Case{box, 10 * h + 1, true}}) {
        BoxSingleWidget* const row = rowFor(c.target);
        ASSERT_NE(row, nullptr);
        // The width is counted from the name's left edge, so the deeper indentation of the point's
        // row doesn't shift the limit.
        row->setFixedWidth(row->nameArea()->x() + c.afterName);
        if (c.target == pos) {
            EXPECT_EQ(row->firstSlider()->isVisible(), c.shown) << c.afterName;
            EXPECT_EQ(row->secondSlider()->isVisible(), c.shown) << c.afterName;
            if (c.shown) {
                EXPECT_EQ(row->firstSlider()->getTarget(), pos->getXAnimator());
                EXPECT_EQ(row->secondSlider()->getTarget(), pos->getYAnimator());
            }
        } else {
            EXPECT_EQ(row->blendModeCombo()->isVisible(), c.shown) << c.afterName;
        }
    }
    // expanded, the point's numbers are rows of their own and the point shows no slider
    rowFor(pos)->setFixedWidth(600);
    expand(pos);
    EXPECT_FALSE(rowFor(pos)->firstSlider()->isVisible());
    // The number rows are looked up only after the expansion, which is what brings them into the
    // list.
    ASSERT_NE(rowFor(pos->getXAnimator()), nullptr);
    EXPECT_TRUE(rowFor(pos->getXAnimator())->firstSlider()->isVisible());
}

TEST_F(BoxListTest, BlendItemsCarryTheirModeNotTheirIndex)
{
    BoundingBox* const box = addRectangle("box");
    kComboBox* const combo = rowFor(box)->blendModeCombo();
    EXPECT_EQ(combo->count(), 26 + 4);
    // Emitting activated acts as a user's choice without moving the combo's index. The text check
    // below therefore passes only if the row updates the combo from the box's new mode.
    emit combo->activated(26);
    EXPECT_EQ(box->getBlendMode(), kBlendMode::kHue);
    EXPECT_EQ(combo->currentText(), "Hue");
    emit combo->activated(0);
    EXPECT_EQ(box->getBlendMode(), kBlendMode::kSrcOver);
    // The fill type items depend on this order: index 0 is winding, index 1 is evenOdd.
    EXPECT_EQ(BoxSingleWidget::sFillTypeForIndex(0), kPath::FillType::winding);
    EXPECT_EQ(BoxSingleWidget::sFillTypeForIndex(1), kPath::FillType::evenOdd);
}

TEST_F(BoxListTest, AClickSelectsADragDoesNot)
{
    BoundingBox* const box = addRectangle("box");
    BoundingBox* const other = addRectangle("other");
    int drags = 0;
    // The hook counts the drag and returns at once in place of a real drag, which would wait for
    // further mouse input.
    const auto old = ModalHooks::sSetDragHook([&drags](QDrag*, Qt::DropActions) {
        drags++;
        return Qt::IgnoreAction;
    });
    struct Case
    {
        const char* what;
        const BoundingBox* row;
        int dx;
        Qt::KeyboardModifiers modifiers;
        // Compared as a list, so the order of selection matters too: Shift on box after other
        // gives other, then box.
        QList<const BoundingBox*> selected;
        int drags;
    };
    const int h = kSizesUI::widget.get();
    // The cases share one selection and must run in this order. It goes from box to other, to
    // both, back to other, then to box; the final drag starts on other and must leave box
    // selected.
    const Case cases[] = {
        {"a click selects", box, 0, Qt::NoModifier, {box}, 0},
        {"a click elsewhere moves the selection", other, 0, Qt::NoModifier, {other}, 0},
        {"Shift adds", box, 0, Qt::ShiftModifier, {other, box}, 0},
        {"Shift again takes away", box, 0, Qt::ShiftModifier, {other}, 0},
        {"within half a row and the drag distance", box, h / 2 - 1, Qt::NoModifier, {box}, 0},
        {"past the drag distance: a drag, no selection",
         other,
         h / 2 + 1,
         Qt::NoModifier,
         {box},
         1},
    };
    // Makes sure the last case moves at least the platform's drag distance: with a size of 20 and
    // a distance of 10, 11 is greater than 9. Otherwise no drag would be due.
    ASSERT_GT(h / 2 + 1, QApplication::startDragDistance() - 1);
    for (const Case& c : cases) {
        drags = 0;
        BoxSingleWidget* const row = rowFor(c.row);
        MouseDriver mouse(row);
        const QPoint at = nameCenter(row);
        mouse.press(at, Qt::LeftButton, c.modifiers);
        mouse.move(at + QPoint(c.dx, 0), c.modifiers);
        mouse.release(at + QPoint(c.dx, 0), Qt::LeftButton, c.modifiers);
        QList<const BoundingBox*> selected;
        for (BoundingBox* const b : scene->getSelectedBoxes())
            selected << b;
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_EQ(drags, c.drags) << c.what;
    }
    // The hook refers to the local counter, so it must be replaced before the test returns.
    ModalHooks::sSetDragHook(old);
}

TEST_F(BoxListTest, TheChooserOffersTheOwnersSiblingsThePropertyTakes)
{
    BoundingBox* const owner = addRectangle("owner");
    addRectangle("taken");
    addRectangle("refused");
    const auto property = SelfRef::sCreate<BoxTargetProperty>("target");
    // Refuses one sibling by name, so the menu has to leave it out while keeping the other.
    property->setValidator([](BoundingBox* b) { return b->prp_getName() != "refused"; });
    // The property needs its owner before the menu is made, since the siblings offered are the
    // owner's.
    owner->ca_addChild(property);
    BoxTargetWidget field;
    // alone, the field has the test as the holder of the document
    QObject::connect(&field, &BoxTargetWidget::editFinished, &document(),
                     &Document::actionFinished);
    field.setTargetProperty(property.get());
    // The caller owns the menu and triggers its actions without ever opening it.
    const std::unique_ptr<QMenu> menu(field.createChooserMenu());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* const action : menu->actions())
        texts << action->text();
    // The owner is missing as well as the refused box: a property isn't offered the box it belongs
    // to.
    EXPECT_EQ(texts, (QStringList{"-none-", "taken"}));
    // With no target set, "-none-" is the current choice: it is checked, and disabled because
    // choosing it would change nothing.
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    menu->actions().at(1)->trigger();
    ASSERT_NE(property->getTarget(), nullptr);
    EXPECT_EQ(property->getTarget()->prp_getName(), "taken");
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), 1);
}

// A row says when an edit is over and the list, which holds the document, ends the action:
// every finished edit is one undo set of its own.
TEST_F(BoxListTest, EachFinishedRowEditIsOneUndoSetThroughTheList)
{
    ContainerBox* const group = addGroup("group");
    // A sibling of the group, there so that the target chooser has a box to offer.
    addRectangle("taken");
    const auto flag = SelfRef::sCreate<BoolProperty>("flag");
    const auto amount = SelfRef::sCreate<QrealAnimator>(2, 0, 100, 1, "amount");
    const auto target = SelfRef::sCreate<BoxTargetProperty>("target");
    group->ca_addChild(flag);
    group->ca_addChild(amount);
    group->ca_addChild(target);
    expand(group);
    struct EditCase
    {
        const char* what;
        const SingleWidgetTarget* row;
        std::function<void(BoxSingleWidget*)> edit;
    };
    const EditCase cases[] = {
        {"a row button", group,
         [](BoxSingleWidget* row) {
             MouseDriver(row->visibleButton()).click({5, 5});
         }},
        {"a check box", flag.get(),
         [](BoxSingleWidget* row) {
             MouseDriver(row->boolField()).click({5, 5});
         }},
        {"a number drag", amount.get(),
         [](BoxSingleWidget* row) {
             MouseDriver mouse(row->firstSlider());
             mouse.press({20, 5});
             // Several moves belong to one gesture and must end as one undo set, not one for each
             // move.
             for (const int x : {20, 20, 50})
                 mouse.move({x, 5});
             mouse.release({50, 5});
         }},
        {"a chosen target", target.get(),
         [](BoxSingleWidget* row) {
             const std::unique_ptr<QMenu> menu(row->boxTargetField()->createChooserMenu());
             // A failed assertion here leaves only the lambda; the loop goes on to its undo
             // checks.
             ASSERT_NE(menu, nullptr);
             // Entry 0 is "-none-", so entry 1 is the sibling "taken".
             menu->actions().at(1)->trigger();
         }},
    };
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    for (const EditCase& c : cases) {
        // Lets the list catch up with the previous edit before the next row is looked up.
        settle();
        BoxSingleWidget* const row = rowFor(c.row);
        ASSERT_NE(row, nullptr) << c.what;
        // Counted afresh for each case, so sets left by the setup or by earlier edits don't
        // matter.
        const int sets = stack->undoSetCount();
        c.edit(row);
        EXPECT_EQ(stack->undoSetCount(), sets + 1) << c.what;
        // A set still recording would let the next edit run into this one.
        EXPECT_FALSE(stack->recording()) << c.what;
    }
}

} // namespace

/*
 * Tests what a box does through the BoundingBox interface: ids, undo steps, stored records, tree
 * filters, menus, hit tests, paint and brush edits, SVG export and transforms at other frames.
 * Small subclasses of TestBox add just the part a test needs, such as extra record data, a stroke
 * or an SVG element. Tests of undo build a Canvas, close the setup with newUndoRedoSet(), act,
 * then call it again: its result tells whether the act recorded anything, and the undo stack names
 * the step. Write ids are shared by the boxes of a save, so tests that write records call
 * sClearWriteBoxes() to keep ids from leaking into the next test.
 */
#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Animators/testanimators.h"
#include "testbox.h"
#include "testeffects.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/customproperties.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsapplier.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Boxes/containerbox.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"

#include "canvas.h"
#include "support/boxrecords.h"
#include "support/kelotest.h"
#include "svgexporter.h"
#include "typemenu.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(BoundingBox, DocumentAndWriteIds)
{
    // Document ids are handed out at creation, one higher per box, so no other box may be created
    // between these three. The test takes the first id as its base because earlier tests in the
    // same process may already have used some up.
    auto a = SelfRef::sCreate<TestBox>("a");
    auto b = SelfRef::sCreate<TestBox>("b");
    auto c = SelfRef::sCreate<TestBox>("c");
    const int n = a->getDocumentId();
    EXPECT_EQ(b->getDocumentId(), n + 1);
    EXPECT_EQ(c->getDocumentId(), n + 2);
    EXPECT_EQ(BoundingBox::sGetBoxByDocumentId(n + 1), b.get());
    b.reset();
    // The lookup by document id must not keep a box alive or return a dangling pointer: once the
    // last owner lets go, the id finds nothing.
    EXPECT_EQ(BoundingBox::sGetBoxByDocumentId(n + 1), nullptr);

    // ids of a save run from 0 in the order boxes are first referred to
    EXPECT_EQ(c->getWriteId(), 0);
    // Asking is what assigns a write id. c was asked first and got 0, so a gets 1 although it was
    // created earlier, and asking c again returns the same 0.
    EXPECT_EQ(a->getWriteId(), 1);
    EXPECT_EQ(c->getWriteId(), 0);
    BoundingBox::sClearWriteBoxes();
    EXPECT_EQ(a->getWriteId(), 0);
    // a box gone during a save is forgotten by the save
    auto gone = SelfRef::sCreate<TestBox>("gone");
    // a took id 0 just above, after the clear, so the next box asked gets 1. The box is then
    // destroyed before the clear, which must cope with an entry whose box no longer exists.
    EXPECT_EQ(gone->getWriteId(), 1);
    gone.reset();
    BoundingBox::sClearWriteBoxes();
}

// The property group sits in the tree from the start as the first child and is merely not shown.
// Setting the visibility it already has records nothing, while showing it is a named step that
// undo takes back.
TEST(BoundingBox, CustomPropertiesAreAHiddenChildShownUndoably)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    scene->ca_addChild(box);
    // Closes the set holding the child's insertion, so that the false result below speaks of the
    // visibility call alone.
    scene->newUndoRedoSet();
    const auto props = box->getCustomProperties();
    EXPECT_EQ(box->ca_getChildAt(0), props);
    EXPECT_FALSE(props->SWT_isVisible());
    box->setCustomPropertiesVisible(false);
    EXPECT_FALSE(scene->newUndoRedoSet());
    box->setCustomPropertiesVisible(true);
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Custom Properties");
    scene->undo();
    EXPECT_FALSE(props->SWT_isVisible());
}

TEST(BoundingBox, BinaryRecordWithRangeAndProperties)
{
    TestBox src("source");
    // A property added by type and name is not part of a fresh box, so the reader has to recreate
    // it from the record before it can restore the value 3.
    src.getCustomProperties()->addPropertyOfType<QrealAnimator>("gain")->setCurrentBaseValue(3);
    src.createDurationRectangle();
    src.getDurationRectangle()->setValues({4, -2, 30});
    const auto data = tabled::write([&](kWriteStream& dst) { src.writeBoundingBox(dst); });
    // Ends the save. Without this, src would keep its id and the next box to be written in this
    // process would not start from 0.
    BoundingBox::sClearWriteBoxes();

    TestBox dst("other");
    tabled::read(data, [&](kReadStream& s) {
        dst.readBoundingBox(s);
        // src was the first box to be given a write id, so its record holds 0. Reading must
        // register the new box under that stored id, since references to the box in the same
        // stream are resolved by it.
        EXPECT_EQ(s.getBoxByReadId(0), &dst);
    });
    EXPECT_EQ(dst.prp_getName(), "source");
    ASSERT_TRUE(dst.hasDurationRectangle());
    EXPECT_TRUE(dst.getDurationRectangle()->getValues() == src.getDurationRectangle()->getValues());
    ASSERT_EQ(dst.getCustomProperties()->ca_getNumberOfChildren(), 1);
    EXPECT_DOUBLE_EQ(
        dst.getCustomProperties()->ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 3);
}

// A box whose own data follows the object record, as every box kind's does.
class BoxWithData : public TestBox
{
public:
    using TestBox::TestBox;
    // The base part goes first and fData follows it. prp_readProperty_impl() has to read in the
    // same order, because the stream has no field names and a swap would shift every later value.
    void prp_writeProperty_impl(kWriteStream& dst) const override
    {
        TestBox::prp_writeProperty_impl(dst);
        dst << fData;
    }
    void prp_readProperty_impl(kReadStream& src) override
    {
        TestBox::prp_readProperty_impl(src);
        src >> fData;
    }
    // Stored as a plain int after the base part, which makes it easy to find in the expected
    // bytes: 77 in the current record, 31 in the version 9 one.
    int fData = 0;
};

// Returns the bytes a writer sends, for tests that compare or assemble records byte by byte; the
// tests that read back a whole saved box use tabled::write and tabled::read instead.
QByteArray streamed(const std::function<void(kWriteStream&)>& writer)
{
    return kelotest::written(writer);
}

// Pins the layout of the current record. A change in order, type or count of the written values
// fails here, and would also make files already saved in this layout unreadable unless the reader
// tells the versions apart.
TEST(BoundingBox, BinaryRecordIsExact)
{
    BoxWithData box("named");
    box.fData = 77;
    box.setLocked(true);
    box.createDurationRectangle();
    box.getDurationRectangle()->setValues({2, -1, 12});
    box.setBlendModeSk(kBlendMode::kMultiply);
    // Takes write id 0 so that the box under test gets 1. An id of 0 in the record could not be
    // told from a value that was never set.
    const auto referredFirst = SelfRef::sCreate<TestBox>();
    EXPECT_EQ(referredFirst->getWriteId(), 0);

    // The helper supplies the parts for the box's children and its tree state, which this test
    // leaves alone; the values it did change are written out by hand. The range given as {2, -1,
    // 12} is stored as -1, 12, 2, so its first member comes last.
    const QByteArray expected = streamed([&](kWriteStream& s) {
        kelotest::UntouchedRecords records(s, FileFooter::sCurrentVersion);
        records.boundingBoxChildren();
        // visible, locked, the duration rectangle, the name, then the box's own data
        s << true << true << true << -1 << 12 << 2 << QString("named") << 77;
        records.state();
        // the first write id went to the box made before
        s << 1 << qint32(kBlendMode::kMultiply);
    });
    EXPECT_EQ(streamed([&](kWriteStream& s) { box.writeBoundingBox(s); }), expected);
    // The identifier is written separately from the record and is just the box kind as a 32-bit
    // number; TestBox reports itself as a rectangle.
    EXPECT_EQ(streamed([&](kWriteStream& s) { box.writeIdentifier(s); }),
              (records::Bytes() << qint32(kBoxType::rectangle)).fData);
    BoundingBox::sClearWriteBoxes();
    // After the clear the same box is numbered afresh: it was 1 in the save above and is now 0.
    EXPECT_EQ(box.getWriteId(), 0);
    BoundingBox::sClearWriteBoxes();
}

// Up to version 9 the name followed the whole object record, each box kind's own
// data included, and no tree-view state was stored.
TEST(BoundingBox, Version9RecordsCarryTheNameAfterTheBoxData)
{
    // each number of a version-9 file: no keys, its value and an unused text
    BoxWithData fresh;
    // Builds the children's part by walking a fresh box of the same class, so the old record has
    // one entry per number in the order of the tree. The entries use the fresh box's own values,
    // which makes them valid input for the animators that read them.
    QByteArray children;
    fresh.ca_execOnDescendants([&](Property* prop) {
        if (const auto value = qobject_cast<QrealAnimator*>(prop)) {
            children += streamed(
                [&](kWriteStream& s) { s << 0 << value->getCurrentBaseValue() << QString(); });
        }
    });
    // the raster effect list holds none
    children += streamed([](kWriteStream& s) { s << 0; });
    // In this layout the three flags are followed by the box data 31 and then the name, the
    // reverse of the current order. Then come the write id 4 and the blend mode. The second and
    // third flags are false, so no range values follow them.
    const auto record = children + streamed([](kWriteStream& s) {
                            s << true << false << false << 31 << QString("old name") << 4
                              << qint32(kBlendMode::kScreen);
                        });
    BoxWithData read;
    // The version passed here selects the old layout. Reaching the end of the device proves that
    // the reader consumed exactly the bytes of that layout, with no tree state expected; stopping
    // short or running past would corrupt whatever follows in a real file.
    kelotest::readFrom(record, 9, [&](kReadStream& s) {
        read.readBoundingBox(s);
        EXPECT_TRUE(s.device()->atEnd());
        EXPECT_EQ(s.getBoxByReadId(4), &read);
    });
    EXPECT_EQ(read.prp_getName(), "old name");
    EXPECT_EQ(read.fData, 31);
    EXPECT_EQ(read.getBlendMode(), kBlendMode::kScreen);
}

// Runs a list of steps, then undoes them all from last to first and redoes them from first to
// last, comparing a snapshot at each stop. This catches both a wrong step name and a step that
// restores the wrong value.
TEST(BoundingBox, UndoNamesSayWhatTheStepDoes)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    const auto effect = SelfRef::sCreate<TestBlendEffect>();
    scene->ca_addChild(box);
    box->getBlendEffectCollection()->addChild(effect);
    // The box and the effect are added before this call, so their insertion lies in an earlier set
    // and the undo loop below never reaches it.
    scene->newUndoRedoSet();
    // Joins the four values the steps touch into one string, so that a step which disturbs a value
    // other than its own also shows up as a difference.
    const auto state = [&]() {
        return QString("%1 %2 %3 %4")
            .arg(box->isVisible())
            .arg(effect->isVisible())
            .arg(int(box->getBlendMode()))
            .arg(box->blendEffectsEnabled());
    };
    struct Step
    {
        QString name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"Hide", [&]() { box->hide(); }},
        {"Show", [&]() { box->show(); }},
        {"Hide Effect", [&]() { effect->setVisible(false); }},
        {"Show Effect", [&]() { effect->switchVisible(); }},
        {"Set Blend Mode", [&]() { box->setBlendModeSk(kBlendMode::kDarken); }},
        {"Blend Effects", [&]() { box->setBlendEffectsVisible(true); }},
    };
    // Holds one entry more than there are steps: states[i] is the snapshot before step i and
    // states[i + 1] the one after it. With six steps there are seven entries, so undoing the last
    // step must give states[5] and redoing it states[6].
    QStringList states{state()};
    for (const auto& step : steps) {
        step.act();
        // a second call with the same value records nothing
        step.act();
        EXPECT_TRUE(scene->newUndoRedoSet()) << step.name;
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo " + step.name);
        states << state();
    }
    // The index is a signed int because the loop counts down to 0 and ends at -1; an unsigned
    // index would wrap around instead.
    for (int i = int(std::size(steps)) - 1; i >= 0; i--) {
        scene->undo();
        EXPECT_EQ(state(), states.at(i)) << steps[i].name;
        EXPECT_EQ(scene->getUndoRedoStack()->redoText(), "Redo " + steps[i].name);
    }
    for (int i = 0; i < int(std::size(steps)); i++) {
        scene->redo();
        EXPECT_EQ(state(), states.at(i + 1)) << steps[i].name;
    }
}

// Locking drops the box from the selection, and neither that nor the lock leaves an undo step.
TEST(BoundingBox, LockingTakesTheBoxOutOfTheSelection)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    scene->ca_addChild(box);
    scene->newUndoRedoSet();
    scene->addBoxToSelection(box.get());
    box->lock();
    EXPECT_TRUE(scene->getSelectedBoxes().isEmpty());
    EXPECT_FALSE(scene->newUndoRedoSet());
    // Adding a locked box to the selection must have no effect. The check comes after the unlock,
    // so it also shows that the request was not remembered and carried out later.
    scene->addBoxToSelection(box.get());
    box->unlock();
    EXPECT_TRUE(scene->getSelectedBoxes().isEmpty());
}

// PS: the parent row satisfies the filter, PM: the parent is the filter's main target
struct FilterCase
{
    SWT_BoxRule rule;
    bool alwaysShowChildren;
    bool visible;
    bool locked;
    bool parentSatisfies;
    // Matters where a box that fails the rule itself may still be listed under its parent: the
    // parent's row passes the box on when the parent satisfies the filter but is not its main
    // target.
    bool parentMain;
    // The expected answer of SWT_shouldBeVisible() for this combination.
    bool shown;
};

// Adds no state of its own; it only gives the table of cases below a suite to run in.
class TreeFilter : public ::testing::TestWithParam<FilterCase>
{
};

// Uses a box without a scene, since the answer depends on the box's own flags, the rule and the
// two parent values passed in.
TEST_P(TreeFilter, RuleAndParentDecide)
{
    const auto& c = GetParam();
    TestBox box;
    box.setVisible(c.visible);
    box.setLocked(c.locked);
    const SWT_RulesCollection rules(c.rule, c.alwaysShowChildren, SWT_Target::canvas, SWT_Type::all,
                                    QString());
    EXPECT_EQ(box.SWT_shouldBeVisible(rules, c.parentSatisfies, c.parentMain), c.shown);
}

using R = SWT_BoxRule;
// The rows show three patterns. The visible and unlocked rules need both the box and its parent to
// pass: a visible box under a failing parent is left out. The hidden and locked rules accept a box
// that passes by itself, or one whose parent satisfies the filter without being the main target.
// The selected and animated rules look at the box alone, unless children are always shown. A rule
// value outside the enum, 8, shows nothing.
INSTANTIATE_TEST_SUITE_P(BoundingBox, TreeFilter,
                         ::testing::Values(
                             // rule, always show children, visible, locked, PS, PM, shown
                             FilterCase{R::all, false, true, false, true, true, true},
                             FilterCase{R::all, false, true, false, false, false, false},
                             FilterCase{R::visible, false, true, false, false, false, false},
                             FilterCase{R::visible, false, true, false, true, true, true},
                             FilterCase{R::visible, false, false, false, true, false, false},
                             FilterCase{R::hidden, false, false, false, false, false, true},
                             FilterCase{R::hidden, false, true, false, true, false, true},
                             FilterCase{R::hidden, false, true, false, true, true, false},
                             FilterCase{R::locked, false, true, false, true, false, true},
                             FilterCase{R::locked, false, true, true, false, true, true},
                             FilterCase{R::unlocked, false, true, true, true, false, false},
                             FilterCase{R::unlocked, false, true, false, true, true, true},
                             FilterCase{R::unlocked, false, true, false, false, false, false},
                             FilterCase{R::selected, false, true, false, true, false, false},
                             FilterCase{R::notAnimated, false, true, false, false, false, true},
                             FilterCase{R::animated, false, true, false, true, false, false},
                             FilterCase{R::animated, true, true, false, true, false, true},
                             FilterCase{R::animated, true, true, false, true, true, false},
                             FilterCase{R::visible, true, true, false, false, false, true},
                             FilterCase{SWT_BoxRule(8), false, true, false, true, false, false}));

// The type and the search text are applied on top of the rule: the parent satisfies the filter in
// these calls, yet a plain box is left out of a sounds-only view. The search matches part of the
// name and respects case, so "Rise" finds "Moon Rise" and "rise" does not.
TEST(BoundingBox, FilterSoundsOnlyAndSearchText)
{
    TestBox box("Moon Rise");
    const auto rules = [](SWT_Type type, const QString& search) {
        return SWT_RulesCollection(SWT_BoxRule::all, false, SWT_Target::canvas, type, search);
    };
    EXPECT_FALSE(box.SWT_shouldBeVisible(rules(SWT_Type::sound, ""), true, false));
    EXPECT_TRUE(box.SWT_shouldBeVisible(rules(SWT_Type::all, "Rise"), true, false));
    EXPECT_FALSE(box.SWT_shouldBeVisible(rules(SWT_Type::all, "rise"), true, false));
}

// Flattens a menu into texts so that its entries and their order can be compared in one go. A
// plain separator becomes "|" and a titled section its title in brackets.
QStringList entries(const QMenu& menu)
{
    QStringList result;
    for (const auto action : menu.actions()) {
        // a section is a separator with a title
        if (action->isSeparator())
            result << (action->text().isEmpty() ? QString("|") : "[" + action->text() + "]");
        else
            result << action->text();
    }
    return result;
}

// With several boxes selected, each of them is asked to fill the same menu. The second box must
// notice that the entries are there already, or they would appear twice.
TEST(BoundingBox, MenusAddTheirEntriesOncePerMenu)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto first = SelfRef::sCreate<TestBox>();
    const auto second = SelfRef::sCreate<TestBox>();
    QMenu canvasMenu;
    TypeMenu<Property> canvasTypeMenu(&canvasMenu, scene.get(), nullptr);
    first->setupCanvasMenu(&canvasTypeMenu);
    second->setupCanvasMenu(&canvasTypeMenu);
    EXPECT_EQ(entries(canvasMenu),
              QStringList({"[Box]", "Create Link", "Center Pivot", "Raster Effects"}));

    // a locked range can be neither removed nor replaced from the menu
    second->setDurationRectangle(SelfRef::sCreate<DurationRectangle>(*second), true);
    // second fills this menu first, so the range entries reflect its locked range; first has no
    // range and adds nothing more.
    QMenu treeMenu;
    TypeMenu<Property> treeTypeMenu(&treeMenu, scene.get(), nullptr, second.get());
    second->prp_setupTreeViewMenu(&treeTypeMenu);
    first->prp_setupTreeViewMenu(&treeTypeMenu);
    EXPECT_EQ(entries(treeMenu),
              QStringList({"Rename", "|", "Custom Properties", "Blend Effects", "|",
                           "Visibility Range", "Visibility Range Settings...", "|", "Actions"}));
    // Index 5 counts separators too: Rename, a separator, Custom Properties, Blend Effects and
    // another separator come before the Visibility Range entry. An entry added ahead of it moves
    // the index.
    const auto range = treeMenu.actions().at(5);
    EXPECT_TRUE(range->isChecked());
    EXPECT_FALSE(range->isEnabled());
}

// The point is rounded before the test against the 10 by 10 rectangle: 10.4 becomes 10, which lies
// on the edge and counts as inside, and 10.6 becomes 11, which is outside.
TEST(BoundingBox, HitTestRoundsToWholeUnitsAndAlignmentMovesOnce)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    scene->addContained(box);
    box->setRelBoundingRect(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(box->relPointInsidePath({10.4, 2}));
    EXPECT_FALSE(box->relPointInsidePath({10.6, 2}));

    scene->newUndoRedoSet();
    // Left and right contradict each other and left wins, giving x = 5 rather than 95. Bottom
    // alignment gives y = 50 - 10 = 40.
    box->alignGeometry(Qt::AlignLeft | Qt::AlignRight | Qt::AlignBottom, QRectF(5, 0, 100, 50));
    EXPECT_EQ(box->getAbsBoundingRect(), QRectF(5, 40, 10, 10));
    EXPECT_TRUE(scene->newUndoRedoSet());
    // The box already stands at that place, so the call must not record a move of zero length as
    // an undo step.
    box->alignGeometry(Qt::AlignLeft | Qt::AlignBottom, QRectF(5, 0, 100, 50));
    EXPECT_FALSE(scene->newUndoRedoSet());
}

// A box with a fill and, when asked, a stroke, as the path boxes have.
class PaintedBox : public TestBox
{
public:
    // Both settings become children whatever withStroke says, which lets a test look at the stroke
    // directly even when the getter denies it. The members are initialised before this body runs,
    // so they can be added here although they are declared further down.
    explicit PaintedBox(bool withStroke = true) : mWithStroke(withStroke)
    {
        ca_addChild(fill);
        ca_addChild(stroke);
    }
    PaintSettingsAnimator* getFillSettings() const override { return fill.get(); }
    // Returns null for a box without a stroke, the case callers have to handle. The pointer is not
    // owning; the box's own member keeps the animator alive.
    OutlineSettingsAnimator* getStrokeSettings() const override
    {
        return mWithStroke ? stroke.get() : nullptr;
    }

    const qsptr<FillSettingsAnimator> fill = SelfRef::sCreate<FillSettingsAnimator>(this);
    const qsptr<OutlineSettingsAnimator> stroke = SelfRef::sCreate<OutlineSettingsAnimator>(this);

private:
    const bool mWithStroke;
};

// A setting names its side, fill or outline, and the applier goes through its settings in the
// order they were added.
TEST(BoundingBox, PaintSettingsReachTheSideTheyNameInOrder)
{
    const ColorSetting red(ColorMode::rgb, ColorParameter::all, 1, 0, 0, 1,
                           ColorSettingType::apply);
    PaintSettingsApplier applier;
    // The outline is set twice on purpose, first to none and then to brush, with the fill in
    // between. Applying them out of order would leave the stroke at none.
    applier << std::make_shared<PaintTypePaintSetting>(PaintSetting::OUTLINE, PaintType::none)
            << std::make_shared<ColorPaintSetting>(PaintSetting::FILL, red)
            << std::make_shared<PaintTypePaintSetting>(PaintSetting::OUTLINE, PaintType::brush);
    for (const bool withStroke : {true, false}) {
        const auto scene = SelfRef::sCreate<Canvas>();
        const auto box = SelfRef::sCreate<PaintedBox>(withStroke);
        scene->addContained(box);
        // Read before applying, so that the stroke-less box can be checked for an untouched paint
        // type through its member.
        const PaintType strokeBefore = box->stroke->getPaintType();
        box->applyPaintSetting(applier);
        EXPECT_EQ(box->fill->getColor(), QColor(Qt::red)) << withStroke;
        // the later setting of the same side wins; a box without a stroke skips it
        EXPECT_EQ(box->stroke->getPaintType(), withStroke ? PaintType::brush : strokeBefore);
    }
}

// each brush curve takes its own actions: start, set, then finish or cancel
TEST(BoundingBox, BrushCurveActionsEditTheirOwnCurve)
{
    using Apply = void (BoundingBox::*)(const BoundingBox::SegAction&);
    using Curve = qCubicSegment1DAnimator* (BrushSettingsAnimator::*)() const;
    // Pairs each action with the animator it should reach, as member pointers, so that one body
    // serves the four curves and a mixed-up pair is caught.
    const struct
    {
        Apply apply;
        Curve curve;
    } cases[] = {
        {&BoundingBox::applyStrokeBrushWidthAction, &BrushSettingsAnimator::getWidthAnimator},
        {&BoundingBox::applyStrokeBrushPressureAction, &BrushSettingsAnimator::getPressureAnimator},
        {&BoundingBox::applyStrokeBrushSpacingAction, &BrushSettingsAnimator::getSpacingAnimator},
        {&BoundingBox::applyStrokeBrushTimeAction, &BrushSettingsAnimator::getTimeAnimator},
    };
    const qCubicSegment1D changed(0.1, 0.2, 0.3, 0.4);
    for (const auto& c : cases) {
        const auto scene = SelfRef::sCreate<Canvas>();
        const auto box = SelfRef::sCreate<PaintedBox>();
        scene->addContained(box);
        // the brush settings join the tree with brush paint
        box->stroke->setPaintType(PaintType::brush);
        scene->newUndoRedoSet();
        // Fetched after the switch to brush paint and then held for the rest of the pass; the undo
        // below takes back only the curve edit, because the paint change was closed in an earlier
        // set.
        BrushSettingsAnimator* const brush = box->stroke->getBrushSettings();
        // the four curves as text, the edited one first
        const auto curves = [&]() {
            // The three curves not being edited follow in table order. Comparing the whole list
            // therefore checks at once that the edited curve changed and that the others did not.
            QStringList texts{
                qCubicSegment1DAnimator::sToText((brush->*c.curve)()->getCurrentValue())};
            for (const auto& o : cases) {
                if (o.curve != c.curve)
                    texts << qCubicSegment1DAnimator::sToText(
                        (brush->*o.curve)()->getCurrentValue());
            }
            return texts;
        };
        const auto act = [&](const BoundingBox::SegAction& action) {
            (box.get()->*c.apply)(action);
        };
        const QStringList before = curves();
        QStringList after = before;
        // Only entry 0, the edited curve, is expected to differ from the list taken before.
        after[0] = qCubicSegment1DAnimator::sToText(changed);

        act(BoundingBox::SegAction::sMakeStart());
        act(BoundingBox::SegAction::sMakeSet(changed));
        EXPECT_EQ(curves(), after);
        // Cancel brings back the value held when the action started, so the curve can be previewed
        // while dragging without leaving a trace.
        act(BoundingBox::SegAction::sMakeCancel());
        EXPECT_EQ(curves(), before);

        act(BoundingBox::SegAction::sMakeStart());
        act(BoundingBox::SegAction::sMakeSet(changed));
        act(BoundingBox::SegAction::sMakeFinish());
        // Start, set and finish together make a single undo step: one undo() is enough to return
        // to the old curves.
        EXPECT_TRUE(scene->newUndoRedoSet());
        EXPECT_EQ(curves(), after);
        scene->undo();
        EXPECT_EQ(curves(), before);
    }
}

// A curve set past what the brush check holds a brush to, or the library takes, is refused by
// name and the curve keeps its value: the stroke would never end, or the library complain.
TEST(BoundingBox, BrushCurveActionsPastTheCurvesBoundsAreRefused)
{
    using Apply = void (BoundingBox::*)(const BoundingBox::SegAction&);
    using Curve = qCubicSegment1DAnimator* (BrushSettingsAnimator::*)() const;
    // The cases cover one control value at a time: 1e9 above the spacing limit, 1.5 above the
    // pressure limit, a negative and an infinite time, and NaN for the width. NaN compares false
    // with everything, so a check written as "below the minimum or above the maximum" would let it
    // through.
    const struct
    {
        Apply apply;
        Curve curve;
        qCubicSegment1D value;
        // Text that has to occur within the failure message, not the whole message. It names the
        // curve, its four values and the bound that was broken.
        const char* refusal;
    } cases[] = {
        {&BoundingBox::applyStrokeBrushSpacingAction,
         &BrushSettingsAnimator::getSpacingAnimator,
         {2, 2, 2, 1e9},
         "Invalid spacing curve 2 2 2 1e+09: outside 0 to 100"},
        {&BoundingBox::applyStrokeBrushPressureAction,
         &BrushSettingsAnimator::getPressureAnimator,
         {0.5, 1.5, 0.5, 0.5},
         "Invalid pressure curve 0.5 1.5 0.5 0.5: outside 0 to 1"},
        {&BoundingBox::applyStrokeBrushTimeAction,
         &BrushSettingsAnimator::getTimeAnimator,
         {1, 1, -1, 1},
         "Invalid time curve 1 1 -1 1: not a finite number from 0 up"},
        {&BoundingBox::applyStrokeBrushTimeAction,
         &BrushSettingsAnimator::getTimeAnimator,
         {1, 1, 1, qInf()},
         "Invalid time curve 1 1 1 inf: not a finite number from 0 up"},
        {&BoundingBox::applyStrokeBrushWidthAction,
         &BrushSettingsAnimator::getWidthAnimator,
         {qQNaN(), 1, 1, 1},
         "Invalid width curve nan 1 1 1: outside 0 to 1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        const auto scene = SelfRef::sCreate<Canvas>();
        const auto box = SelfRef::sCreate<PaintedBox>();
        scene->addContained(box);
        box->stroke->setPaintType(PaintType::brush);
        qCubicSegment1DAnimator* const curve = (box->stroke->getBrushSettings()->*c.curve)();
        const QString before = qCubicSegment1DAnimator::sToText(curve->getCurrentValue());
        (box.get()->*c.apply)(BoundingBox::SegAction::sMakeStart());
        // Captures the refusal as text, so the test can go on after it and look at the curve.
        const std::string failure = kelotest::failureOf(
            [&] { (box.get()->*c.apply)(BoundingBox::SegAction::sMakeSet(c.value)); });
        EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
        (box.get()->*c.apply)(BoundingBox::SegAction::sMakeFinish());
        // The finish sent after the refused set must not commit anything: the curve still reads as
        // it did before the start.
        EXPECT_EQ(qCubicSegment1DAnimator::sToText(curve->getCurrentValue()), before);
    }
}

TEST(BoundingBox, StrokeStyleChangesRenderTheBoxAgain)
{
    const std::function<void(BoundingBox*)> changes[] = {
        [](BoundingBox* box) { box->setStrokeCapStyle(kStrokeStyle::Cap::square); },
        [](BoundingBox* box) { box->setStrokeJoinStyle(kStrokeStyle::Join::bevel); },
        [](BoundingBox* box) {
            box->setOutlineCompositionMode(QPainter::CompositionMode_Multiply);
        },
    };
    // Declared outside the loops so that it outlives the scenes created inside them.
    TaskScheduler scheduler(1);
    for (const auto& change : changes) {
        for (const bool withStroke : {true, false}) {
            const auto scene = SelfRef::sCreate<Canvas>();
            const auto box = SelfRef::sCreate<PaintedBox>(withStroke);
            scene->addContained(box);
            // Lets the work caused by adding the box run to its end first. Otherwise an update
            // could still be planned from that, and the checks below could not tell it from one
            // caused by the style change.
            scene->queTasks();
            scheduler.waitTillFinished();
            const uint state = box->getStateId();
            change(box.get());
            // A style change reaches the stroke alone, so a box without one has nothing to draw
            // again: no update is planned and its state id stays the same.
            EXPECT_EQ(box->isUpdatePlanned(), withStroke);
            EXPECT_EQ(box->getStateId() > state, withStroke);
        }
    }
    // Outside a scene the same setters still store their values in the stroke settings.
    const auto box = SelfRef::sCreate<PaintedBox>();
    box->setStrokeCapStyle(kStrokeStyle::Cap::square);
    box->setStrokeJoinStyle(kStrokeStyle::Join::bevel);
    box->setOutlineCompositionMode(QPainter::CompositionMode_Multiply);
    EXPECT_EQ(box->stroke->getCapStyle(), kStrokeStyle::Cap::square);
    EXPECT_EQ(box->stroke->getJoinStyle(), kStrokeStyle::Join::bevel);
    EXPECT_EQ(box->stroke->getOutlineCompositionMode(), QPainter::CompositionMode_Multiply);
}

// exports itself as an empty rectangle
class RectBox : public TestBox
{
public:
    void saveSVG(SvgExporter&, DomEleTask* eleTask) const override { eleTask->initialize("rect"); }
};

// each element with its attributes, outermost first, down the first children
QStringList svgChain(const QDomElement& top)
{
    // Follows first children only and stops at the null element returned when there is none. An
    // entry is the tag followed by its sorted attributes, for example "g opacity=1
    // transform=translate(-5 -5)".
    QStringList chain;
    for (auto ele = top; !ele.isNull(); ele = ele.firstChildElement()) {
        QStringList attributes;
        const auto map = ele.attributes();
        for (int i = 0; i < map.count(); i++)
            attributes << map.item(i).toAttr().name() + "=" + map.item(i).toAttr().value();
        // in name order: the map keeps none of its own
        attributes.sort();
        chain << (QStringList{ele.tagName()} + attributes).join(" ");
    }
    return chain;
}

// The transform is exported as one nested group per part rather than as a single matrix.
TEST(BoundingBox, ExportWrapsTheElementInTheTransformOnceItsTaskIsDone)
{
    TaskScheduler scheduler(1);
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<RectBox>();
    scene->addContained(box);
    box->setRelativePos({10, 20});
    box->getBoxTransformAnimator()->getRotAnimator()->setCurrentBaseValue(30);
    box->getBoxTransformAnimator()->getPivotAnimator()->setBaseValue({5, 5});

    SvgExporter exp({0, 10});
    QDomElement parent = exp.createElement("g");
    box->saveSVGWithTransform(exp, parent, {0, 10});
    // The element is filled in by a task, so the parent's content is looked at only after the
    // scheduler has finished.
    scheduler.waitTillFinished();
    // Nested groups act from the inside out: the pivot is moved to the origin, the box is skewed,
    // scaled and rotated there, then moved by its position and back by the pivot. The pivot point
    // (5, 5) thus goes to (0, 0), stays there through the rotation by 30, and ends at (10 + 5, 20
    // + 5) = (15, 25).
    EXPECT_EQ(svgChain(parent.firstChildElement()),
              (QStringList{"g transform=translate(5 5)", "g transform=translate(10 20)",
                           "g transform=rotate(30)", "g transform=scale(1 1)",
                           "g transform=skewX(0) skewY(0)",
                           "g opacity=1 transform=translate(-5 -5)", "rect"}));
}

// The entry is added by one box but acts on the canvas selection, so both selected boxes change
// and the third keeps its pivot.
TEST(BoundingBox, CenterPivotEntryCentresTheSelectedPivotsAsOneStep)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto first = SelfRef::sCreate<TestBox>();
    const auto second = SelfRef::sCreate<TestBox>();
    const auto unselected = SelfRef::sCreate<TestBox>();
    for (const auto& box : {first, second, unselected}) {
        scene->addContained(box);
        box->setRelBoundingRect(QRectF(0, 0, 10, 20));
    }
    // Gives the second box a rectangle away from the origin, where half the size and the centre
    // differ: the centre is (10 + 30 / 2, 10 + 10 / 2) = (25, 15).
    second->setRelBoundingRect(QRectF(10, 10, 30, 10));
    scene->addBoxToSelection(first.get());
    scene->addBoxToSelection(second.get());
    scene->newUndoRedoSet();
    const auto absPositions = [&]() {
        return QList<QPointF>{first->getAbsBoundingRect().topLeft(),
                              second->getAbsBoundingRect().topLeft()};
    };
    const auto before = absPositions();

    QMenu menu;
    TypeMenu<Property> typeMenu(&menu, scene.get(), nullptr);
    first->setupCanvasMenu(&typeMenu);
    // Kept in a variable because actions() returns a new list on each call, and the begin and end
    // used for the search must come from the same one.
    const auto actions = menu.actions();
    const auto center = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
        return action->text() == "Center Pivot";
    });
    // Has to stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(center, actions.end());
    (*center)->trigger();
    EXPECT_EQ(first->getPivotRelPos(0), QPointF(5, 10));
    EXPECT_EQ(second->getPivotRelPos(0), QPointF(25, 15));
    EXPECT_EQ(unselected->getPivotRelPos(0), QPointF(0, 0));
    // the boxes stay where they are
    EXPECT_EQ(absPositions(), before);
    // One undo() below must reset both pivots, so the two changes have to lie in the same set.
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Center pivot");
    scene->undo();
    EXPECT_EQ(first->getPivotRelPos(0), QPointF(0, 0));
    EXPECT_EQ(second->getPivotRelPos(0), QPointF(0, 0));
}

// Matrices at frames other than the shown one come from the kept matrices only
// while nothing in them is animated; keys added or removed later must show.
TEST(BoundingBox, TransformsAtOtherFramesFollowKeysAddedLater)
{
    // The scene stays at frame 0 while matrices are asked for at frames 0, 10 and 10.5. The reads
    // between the edits matter: they give the box a chance to keep a matrix that the next edit
    // makes stale.
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    const auto box = SelfRef::sCreate<TestBox>();
    scene->addContained(group);
    group->addContained(box);
    group->getTransformAnimator()->setPosition(5, 0);
    box->getTransformAnimator()->setPosition(1, 0);
    // Checks the x shift of the box's own matrix, of the one inherited from the group, and of both
    // together. The two may simply be added because the test uses nothing but translations.
    const auto expectAt = [&](const qreal frame, const qreal relX, const qreal inheritedX,
                              const char* what) {
        const QPointF origin(0, 0);
        EXPECT_NEAR(box->getRelativeTransformAtFrame(frame).map(origin).x(), relX, 1e-9) << what;
        EXPECT_NEAR(box->getInheritedTransformAtFrame(frame).map(origin).x(), inheritedX, 1e-9)
            << what;
        EXPECT_NEAR(box->getTotalTransformAtFrame(frame).map(origin).x(), relX + inheritedX, 1e-9)
            << what;
    };
    // Puts a key at frame 0 and one at frame 20 on the x position, so frame 10 lies halfway: 0 to
    // 20 gives 10 and 5 to 25 gives 15. Returns the animator so that its keys can be removed
    // again.
    const auto keyX = [](BoundingBox* const target, const qreal from, const qreal to) {
        const auto x = target->getTransformAnimator()->getPosAnimator()->getXAnimator();
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(from, 0, x));
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(to, 20, x));
        return x;
    };
    expectAt(10, 1, 5, "still");
    box->getTransformAnimator()->setPosition(2, 0);
    expectAt(10.5, 2, 5, "still, moved");
    const auto boxX = keyX(box.get(), 0, 20);
    expectAt(10, 10, 5, "box keyed");
    keyX(group.get(), 5, 25);
    // The group's keys must show in the box's inherited matrix although the box itself was not
    // touched: 10 of its own plus 15 from the group.
    expectAt(10, 10, 15, "group keyed");
    expectAt(0, 0, 5, "shown frame");
    // Without keys the animator keeps the value of the shown frame, 0 at frame 0, and not the 10
    // last computed for frame 10. The group stays animated, so the inherited part is still 15.
    boxX->anim_removeAllKeys();
    expectAt(10, 0, 15, "box still again at the value of the shown frame");
}

} // namespace

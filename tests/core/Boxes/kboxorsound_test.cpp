/*
 * Checks the duration range of a box, first on a bare scene and then through an XKL archive. The
 * fixture links a scene, a box and an animated value, so a range set on the box can be seen in the
 * value's keys, in the scene's selection and in its undo history. Range values are given as shift,
 * first frame and last frame. Many checks lean on newUndoRedoSet(), which closes the current undo
 * set and tells whether it held a change; it has to be called between steps that are to be undone
 * apart.
 */
#include "core/Animators/testanimators.h"
#include "testbox.h"

#include "Animators/customproperties.h"
#include "Animators/qrealanimator.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "Timeline/durationrectangle.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "zipfileloader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BoxFixture : public ::testing::Test
{
protected:
    BoxFixture()
    {
        // The value hangs below the box and the box below the scene, so a shift of the box reaches
        // the value's keys. The closing call puts this setup in an undo set of its own, which
        // keeps it out of what the tests undo.
        box->ca_addChild(value);
        scene->ca_addChild(box);
        scene->newUndoRedoSet();
    }
    QList<int> keyFrames() const { return complexKeyFrames(value.get()); }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>();
    qsptr<ValAnimator> value = SelfRef::sCreate<ValAnimator>("value");
};

TEST_F(BoxFixture, NewRangeSurroundsTheCurrentFrame)
{
    scene->anim_setAbsFrame(20);
    box->createDurationRectangle();
    // The new range has ten frames, five before the current frame and four after it: 20 - 5 = 15
    // and 20 + 4 = 24.
    EXPECT_EQ(box->getDurationRectangle()->getMinRelFrame(), 15);
    EXPECT_EQ(box->getDurationRectangle()->getMaxRelFrame(), 24);
    EXPECT_EQ(box->prp_relInfluenceRange(), iValueRange({15, 24}));
}

TEST_F(BoxFixture, RangesWithAShiftKeepKeysInPlace)
{
    value->addKey(1, 10);
    const auto shifted = SelfRef::sCreate<DurationRectangle>(*box);
    shifted->setValues({7, 0, 100});
    box->setDurationRectangle(shifted, false);
    // Keys are listed relative to the shift: the key stays at absolute frame 10 and now reads 10 -
    // 7 = 3.
    EXPECT_EQ(keyFrames(), QList<int>({3}));
    EXPECT_EQ(box->prp_getRelFrameShift(), 7);
    EXPECT_EQ(value->anim_getKeys().atId(0)->getAbsFrame(), 10);
    EXPECT_TRUE(scene->newUndoRedoSet());

    // the same range, or any range once locked, changes nothing
    box->setDurationRectangle(shifted, false);
    EXPECT_FALSE(scene->newUndoRedoSet());

    scene->undo();
    EXPECT_FALSE(box->hasDurationRectangle());
    EXPECT_EQ(keyFrames(), QList<int>({10}));
    scene->redo();
    // A null range with the lock set takes the range away, so the shift is gone and the key reads
    // 10 again. From then on a new range is refused.
    box->setDurationRectangle(nullptr, true);
    EXPECT_EQ(keyFrames(), QList<int>({10}));
    // Closes the set with the removal before the refused call is tried.
    scene->newUndoRedoSet();
    box->setDurationRectangle(shifted, false);
    EXPECT_FALSE(box->hasDurationRectangle());
    EXPECT_TRUE(box->durationRectangleLocked());
}

TEST_F(BoxFixture, FrameInRange)
{
    box->createDurationRectangle();
    box->getDurationRectangle()->setValues({0, 10, 20});
    struct Case
    {
        double frame;
        bool inside;
    };
    // Fractions are compared as they are. Rounding would turn 9.5 into 10 and 20.2 into 20 and
    // wrongly put both inside; both ends themselves belong to the range.
    const Case cases[] = {{9.5, false}, {20.2, false}, {19.6, true}, {10, true}, {20, true}};
    for (const auto& c : cases)
        EXPECT_EQ(box->isFrameFInDurationRect(c.frame), c.inside) << c.frame;
    EXPECT_TRUE(box->isFrameInDurationRect(20));
    EXPECT_FALSE(box->isFrameInDurationRect(21));
    // Outside its range the box does not change, so frame 25 shares its look with everything from
    // 21 on, and frame 3 with everything up to 9.
    EXPECT_EQ(box->prp_getIdenticalRelRange(25), iValueRange({21, iValueRange::EMAX}));
    EXPECT_EQ(box->prp_getIdenticalRelRange(3), iValueRange({iValueRange::EMIN, 9}));
}

TEST_F(BoxFixture, SelectionThroughTheRange)
{
    const auto second = SelfRef::sCreate<TestBox>("second");
    scene->ca_addChild(second);
    box->createDurationRectangle();
    second->createDurationRectangle();
    auto& range = *box->getDurationRectangle();
    auto& secondRange = *second->getDurationRectangle();
    // The argument says whether to add to the selection. False replaces what was selected; true
    // adds the range, or drops it when it is selected already, as the last call on secondRange
    // shows.
    range.selectionChangeTriggered(false);
    EXPECT_TRUE(range.isSelected());
    secondRange.selectionChangeTriggered(true);
    EXPECT_TRUE(range.isSelected());
    EXPECT_TRUE(secondRange.isSelected());
    secondRange.selectionChangeTriggered(false);
    EXPECT_FALSE(range.isSelected());
    // A range has no selection apart from its box: selecting the range selects the box in the
    // scene.
    EXPECT_EQ(scene->getSelectedBoxes(), QList<BoundingBox*>({second.get()}));
    secondRange.selectionChangeTriggered(true);
    EXPECT_FALSE(secondRange.isSelected());

    // The owner here is a plain animator, with no box to select, so the call must leave the range
    // unselected. The animator is declared first so that it outlives the range built on it.
    ValAnimator loose("loose");
    DurationRectangle notOfABox(loose);
    notOfABox.selectionChangeTriggered(false);
    EXPECT_FALSE(notOfABox.isSelected());
}

} // namespace

namespace {

TEST(kBoxOrSound, ArchiveRecordKeepsRangeAndProperties)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("project.xkl");
    RuntimeIdToWriteId ids;
    TestBox src("source");
    src.createDurationRectangle();
    src.getDurationRectangle()->setValues({3, 1, 8});
    src.getCustomProperties()->addPropertyOfType<QrealAnimator>("gain")->setCurrentBaseValue(5);
    TestBox plain("plain");
    {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(file);
        src.writeBoxOrSoundXKL(saver, ids, "scene0/0/");
        plain.writeBoxOrSoundXKL(saver, ids, "scene0/1/");
        // The archive has to be complete before the loader below opens the same path.
        saver->close();
    }
    BoundingBox::sClearWriteBoxes();

    ZipFileLoader loader;
    loader.setZipPath(file);
    TestBox read("read");
    TestBox readPlain("read plain");
    {
        XklReadBoxesHandler handler;
        read.readBoxOrSoundXKL(handler, loader, "scene0/0/", ids);
        readPlain.readBoxOrSoundXKL(handler, loader, "scene0/1/", ids);
        // Read ids follow the order of writing: source was written first and gets 0, plain gets 1.
        EXPECT_EQ(handler.getBoxByReadId(0), &read);
        EXPECT_EQ(handler.getBoxByReadId(1), &readPlain);
        // Nothing was written under scene0/2/, and a missing record must throw rather than give a
        // default box.
        EXPECT_THROW(TestBox().readBoxOrSoundXKL(handler, loader, "scene0/2/", ids),
                     std::exception);
    }
    ASSERT_TRUE(read.hasDurationRectangle());
    EXPECT_TRUE(read.getDurationRectangle()->getValues() ==
                src.getDurationRectangle()->getValues());
    // A box written without a range must not gain one on reading.
    EXPECT_FALSE(readPlain.hasDurationRectangle());
    ASSERT_EQ(read.getCustomProperties()->ca_getNumberOfChildren(), 1);
    const auto gain = read.getCustomProperties()->ca_getChildAt<QrealAnimator>(0);
    EXPECT_EQ(gain->prp_getName(), "gain");
    EXPECT_DOUBLE_EQ(gain->getCurrentBaseValue(), 5);
}

} // namespace

namespace {

TEST_F(BoxFixture, SelectedRangesAreDraggedTogether)
{
    const auto second = SelfRef::sCreate<TestBox>("second");
    const auto unselected = SelfRef::sCreate<TestBox>("unselected");
    scene->ca_addChild(second);
    scene->ca_addChild(unselected);
    for (const auto& b : {box, second, unselected}) {
        b->createDurationRectangle();
        b->getDurationRectangle()->setValues({0, 0, 10});
    }
    scene->addBoxToSelection(box.get());
    scene->addBoxToSelection(second.get());
    // Ends the set holding the new ranges and the selection, so that the undo below takes back
    // just the drag.
    scene->newUndoRedoSet();

    scene->startMaxFramePosTransformForAllSelected();
    // Moves are steps added to one another, not distances from the start: 10 + 3 + 2 = 15.
    scene->moveMaxFrameForAllSelected(3);
    scene->moveMaxFrameForAllSelected(2);
    scene->finishMaxFramePosTransformForAllSelected();
    scene->startDurationRectPosTransformForAllSelected();
    scene->moveDurationRectForAllSelected(4);
    // Cancelling takes back the move by 4, so the shift is 0 again while the finished drag of the
    // last frame stays.
    scene->cancelDurationRectPosTransformForAllSelected();
    EXPECT_EQ(box->getDurationRectangle()->getMaxRelFrame(), 15);
    EXPECT_EQ(second->getDurationRectangle()->getMaxRelFrame(), 15);
    EXPECT_EQ(unselected->getDurationRectangle()->getMaxRelFrame(), 10);
    EXPECT_EQ(box->prp_getRelFrameShift(), 0);
    EXPECT_TRUE(scene->newUndoRedoSet());
    // One undo restores both boxes, as the drag of the whole selection is a single set.
    scene->undo();
    EXPECT_EQ(box->getDurationRectangle()->getMaxRelFrame(), 10);
    EXPECT_EQ(second->getDurationRectangle()->getMaxRelFrame(), 10);
}

} // namespace

#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Animators/testanimators.h"
#include "testbox.h"

#include "Animators/customproperties.h"
#include "Animators/qrealanimator.h"
#include "Timeline/durationrectangle.h"

#include <gtest/gtest.h>

namespace {

TEST(BoundingBox, DocumentAndWriteIds)
{
    auto a = SelfRef::sCreate<TestBox>("a");
    auto b = SelfRef::sCreate<TestBox>("b");
    auto c = SelfRef::sCreate<TestBox>("c");
    const int n = a->getDocumentId();
    EXPECT_EQ(b->getDocumentId(), n + 1);
    EXPECT_EQ(c->getDocumentId(), n + 2);
    EXPECT_EQ(BoundingBox::sGetBoxByDocumentId(n + 1), b.get());
    b.reset();
    EXPECT_EQ(BoundingBox::sGetBoxByDocumentId(n + 1), nullptr);

    // ids of a save run from 0 in the order boxes are first referred to
    EXPECT_EQ(c->getWriteId(), 0);
    EXPECT_EQ(a->getWriteId(), 1);
    EXPECT_EQ(c->getWriteId(), 0);
    BoundingBox::sClearWriteBoxes();
    EXPECT_EQ(a->getWriteId(), 0);
    // a box gone during a save is forgotten by the save
    auto gone = SelfRef::sCreate<TestBox>("gone");
    EXPECT_EQ(gone->getWriteId(), 1);
    gone.reset();
    BoundingBox::sClearWriteBoxes();
}

TEST(BoundingBox, CustomPropertiesAreAHiddenChildShownUndoably)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    scene->ca_addChild(box);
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
    src.getCustomProperties()->addPropertyOfType<QrealAnimator>("gain")->setCurrentBaseValue(3);
    src.createDurationRectangle();
    src.getDurationRectangle()->setValues({4, -2, 30});
    const auto data = tabled::write([&](kWriteStream& dst) { src.writeBoundingBox(dst); });
    BoundingBox::sClearWriteBoxes();

    TestBox dst("other");
    tabled::read(data, [&](kReadStream& s) {
        dst.readBoundingBox(s);
        EXPECT_EQ(s.getBoxByReadId(0), &dst);
    });
    EXPECT_EQ(dst.prp_getName(), "source");
    ASSERT_TRUE(dst.hasDurationRectangle());
    EXPECT_TRUE(dst.getDurationRectangle()->getValues() == src.getDurationRectangle()->getValues());
    ASSERT_EQ(dst.getCustomProperties()->ca_getNumberOfChildren(), 1);
    EXPECT_DOUBLE_EQ(
        dst.getCustomProperties()->ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 3);
}

} // namespace

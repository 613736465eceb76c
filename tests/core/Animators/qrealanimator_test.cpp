/*
 * Checks number animators from the curve between keys up to scripts that replace the keyed value.
 * The first tests set keys, handles and ranges and read values back, also after undo. The record
 * tests then compare written bytes and XML with ones built by hand, and feed older layouts and
 * damaged data to the readers. The expression tests attach scripts to a number in a small tree,
 * where expressions read from a record are built by deferred calls that SimpleTask::sProcessAll
 * runs. The last ones work through the row menu, closing an undo set before and after each action
 * they take back.
 */
#include "menufixture.h"
#include "qrealkeysfixture.h"
#include "recordhelpers.h"
#include "testanimators.h"

#include "core/signalcounter.h"
#include "support/kelotest.h"

#include "Animators/boolanimator.h"
#include "Animators/intanimator.h"
#include "Animators/qrealanimator.h"
#include "Expressions/expression.h"
#include "dialogsinterface.h"
#include "typemenu.h"

#include <gtest/gtest.h>

namespace {

// The inherited addKey takes the value before the frame and gives back the key, so addKey(2, 10)
// is the value 2 at frame 10.
struct QrealFixture : public QrealKeysFixture
{
    QrealFixture() : QrealKeysFixture("opacity") {}
    QrealKey* keyAt(int frame) { return anim->anim_getKeyAtRelFrame<QrealKey>(frame); }
};

TEST_F(QrealFixture, ValuesWithoutAndAroundKeys)
{
    anim->setCurrentBaseValue(3);
    EXPECT_DOUBLE_EQ(anim->calculateBaseValueAtRelFrame(-50), 3);
    // A single key holds its value on both sides: 2 is read at frame -5 as well as at frame 50,
    // and the plain 3 no longer shows.
    addKey(2, 10);
    EXPECT_DOUBLE_EQ(anim->getBaseValue(-5), 2);
    EXPECT_DOUBLE_EQ(anim->getBaseValue(50), 2);
    addKey(6, 20);
    EXPECT_DOUBLE_EQ(anim->getBaseValue(5), 2);
    EXPECT_DOUBLE_EQ(anim->getBaseValue(25.5), 6);
    // handles disabled: linear between the keys
    EXPECT_NEAR(anim->getBaseValue(15), 4, 1e-3);
    // A quarter of the way from 2 to 6 gives 2 + 4 * 0.25 = 3. The tolerance allows for the curve
    // being solved numerically.
    EXPECT_NEAR(anim->getBaseValue(12.5), 3, 1e-3);
    // A frame just past the last key takes exactly the key's value, while half a frame before it
    // still gives 2 + 4 * 0.95 = 5.8.
    EXPECT_DOUBLE_EQ(anim->getBaseValue(20.00005), 6);
    EXPECT_NEAR(anim->getBaseValue(19.5), 5.8, 1e-3);
}

// a number without keys reads the same at every frame until keys come
TEST_F(QrealFixture, ValuesAtOtherFramesFollowKeysAddedLater)
{
    anim->setCurrentBaseValue(3);
    // Read once before there are keys, so that an answer kept from this call would show as a wrong
    // value in the checks below.
    EXPECT_DOUBLE_EQ(anim->getEffectiveValue(40), 3);
    addKey(0, 0);
    addKey(10, 10);
    EXPECT_NEAR(anim->getEffectiveValue(5), 5, 1e-3);
    EXPECT_DOUBLE_EQ(anim->getEffectiveValue(40), 10);
    EXPECT_NEAR(anim->getBaseValue(2.5), 2.5, 1e-3);
    // Removing the keys leaves the value of the current frame as the plain one. At frame 10 that
    // is 10, and frame 0 then reads 10 too, where its key had given 0.
    scene->anim_setAbsFrame(10);
    anim->anim_removeAllKeys();
    EXPECT_DOUBLE_EQ(anim->getEffectiveValue(0), 10);
}

// frame steps between the same two keys reuse their lookup; changed keys must show
TEST_F(QrealFixture, FrameStepsFollowChangedKeys)
{
    addKey(0, 0);
    const auto last = addKey(10, 10);
    const auto valueAt = [this](int frame) {
        scene->anim_setAbsFrame(frame);
        return anim->getEffectiveValue();
    };
    // Two steps between the same keys come first, so that a lookup is there to be reused before
    // the keys change.
    EXPECT_NEAR(valueAt(2), 2, 1e-3);
    EXPECT_NEAR(valueAt(3), 3, 1e-3);
    // The new key splits the segment: frame 2 now lies halfway between 0 at frame 0 and 40 at
    // frame 4, which gives 20.
    const auto inserted = addKey(40, 4);
    EXPECT_NEAR(valueAt(2), 20, 1e-3);
    // With the key moved to frame 6 the halfway point is frame 3. The key objects are the same as
    // before, so a lookup tied to them alone would miss the move.
    anim->anim_moveKeyToRelFrame(inserted.get(), 6);
    EXPECT_NEAR(valueAt(3), 20, 1e-3);
    // Frame 8 is halfway between 40 at frame 6 and 70 at frame 10, so it reads 55.
    last->setValue(70);
    EXPECT_NEAR(valueAt(8), 55, 1e-3);
    // Back to one segment from 0 to 70 over ten frames, where frame 7 gives 49.
    anim->anim_removeKey(inserted);
    EXPECT_NEAR(valueAt(7), 49, 1e-3);
}

TEST_F(QrealFixture, InterpolatedValuesStayInRange)
{
    anim->setValueRange(0, 10);
    const auto a = addKey(0, 0);
    const auto b = addKey(10, 10);
    a->setC1Enabled(true);
    // Both handles lie far above the range, which bounds the result and not the handles. At frame
    // 5 the raw curve would be 0.375 * 40 + 0.375 * 40 + 0.125 * 10 = 31.25, and reads as 10.
    a->setC1ValueVar(40);
    b->setC0Enabled(true);
    b->setC0ValueVar(40);
    for (qreal f = 0.5; f < 10; f += 0.5) {
        const qreal v = anim->getBaseValue(f);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 10);
    }
    EXPECT_DOUBLE_EQ(anim->getBaseValue(5), 10);
}

TEST_F(QrealFixture, ClampingAndNoSignalOnEqualValue)
{
    // Set before the connections are made, so that the lists start empty.
    anim->setCurrentBaseValue(5);
    QList<qreal> base;
    QList<qreal> effective;
    int ranges = 0;
    QObject::connect(anim.get(), &QrealAnimator::baseValueChanged, [&](qreal v) { base << v; });
    QObject::connect(anim.get(), &QrealAnimator::effectiveValueChanged,
                     [&](qreal v) { effective << v; });
    QObject::connect(anim.get(), &Property::prp_absFrameRangeChanged, [&]() { ranges++; });
    // The new range cuts 5 down to 1. That is a real change of value, so it is announced once by
    // each of the three signals.
    anim->setValueRange(0, 1);
    EXPECT_EQ(base, QList<qreal>{1});
    EXPECT_EQ(effective, QList<qreal>{1});
    EXPECT_EQ(ranges, 1);
    // Both values are cut to 1, which the number already holds, so neither may signal.
    anim->setCurrentBaseValue(1.00005);
    anim->setCurrentBaseValue(7);
    EXPECT_EQ(base.count(), 1);
    EXPECT_EQ(ranges, 1);
    // a minimum above the maximum wins
    anim->setValueRange(3, 2);
    EXPECT_DOUBLE_EQ(anim->getCurrentBaseValue(), 3);
}

TEST_F(QrealFixture, KeyInsertionKeepsTheCurve)
{
    const auto a = addKey(0, 0);
    const auto b = addKey(10, 20);
    // The handles differ in length and direction, so that a split which ignored them would bend
    // the curve visibly.
    a->setC1Enabled(true);
    a->setC1FrameVar(8);
    a->setC1ValueVar(15);
    b->setC0Enabled(true);
    b->setC0FrameVar(14);
    b->setC0ValueVar(-4);
    // The handles were placed directly, so their frames are settled before the curve is sampled.
    // Otherwise a later constraint could move the curve and look like an effect of the insertion.
    anim->graph_constrainCtrlsFrameValues();
    QList<qreal> before;
    for (qreal f = 0; f <= 20; f += 0.25)
        before << anim->getBaseValue(f);
    scene->newUndoRedoSet();

    anim->anim_addKeyAtRelFrame(7);
    // Asserted, because the key at frame 7 is dereferenced next.
    ASSERT_EQ(anim->anim_getKeyCount(), 3);
    const auto mid = keyAt(7);
    // The two halves keep the old shape only if the new key has a handle toward each of them.
    EXPECT_TRUE(mid->getC0Enabled() && mid->getC1Enabled());
    int i = 0;
    // Steps of 0.25 are exact in binary, so f and i stay in step over all 81 samples.
    for (qreal f = 0; f <= 20; f += 0.25, i++) {
        EXPECT_NEAR(anim->getBaseValue(f), before.at(i), 2e-3) << f;
    }
    // one frame already holding a key changes nothing
    anim->anim_addKeyAtRelFrame(7);
    EXPECT_EQ(anim->anim_getKeyCount(), 3);

    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(anim->anim_getKeyCount(), 2);
    i = 0;
    // Far tighter than the 2e-3 after the insertion: the split is computed and may be slightly
    // off, while undo has to bring the old keys back.
    for (qreal f = 0; f <= 20; f += 0.25, i++)
        EXPECT_NEAR(anim->getBaseValue(f), before.at(i), 1e-9);
}

TEST_F(QrealFixture, KeyValueTransformRecordsTwoEntries)
{
    const auto key = addKey(1, 0);
    addKey(0, 10);
    key->setC1Enabled(true);
    // a first drag, then the handle moved by itself: the next drag must start from there
    const auto drag = [&](qreal by) {
        scene->newUndoRedoSet();
        anim->prp_startTransform();
        // Both steps count from the value saved at the start, so the drag moves by the full amount
        // and not by one and a half times it.
        anim->incSavedValueToCurrentValue(by / 2);
        anim->incSavedValueToCurrentValue(by);
        anim->prp_finishTransform();
    };
    // Takes the key from 1 to 2, with its handle following. The handle is then set to 7, and the
    // second drag of 3 has to give 5 and 10. A handle saved by the first drag would give another
    // result.
    drag(1);
    key->setC1ValueVar(7);
    drag(3);
    EXPECT_DOUBLE_EQ(key->getValue(), 5);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 10);
    // the value, then the handle values it carried along
    EXPECT_EQ(recorded(), 2);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo KeyFrame Change");
    // Takes back the second drag alone: the value returns to 2 and the handle to the 7 it was
    // given between the drags.
    scene->undo();
    EXPECT_DOUBLE_EQ(key->getValue(), 2);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 7);
    EXPECT_DOUBLE_EQ(anim->getCurrentBaseValue(), 2);
    scene->redo();
    EXPECT_DOUBLE_EQ(key->getValue(), 5);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 10);
}

TEST_F(QrealFixture, PlainValueTransformAndCancel)
{
    anim->setCurrentBaseValue(2);
    scene->newUndoRedoSet();
    anim->prp_startTransform();
    // Makes 6 of the saved 2, which the cancel must drop.
    anim->multSavedValueToCurrentValue(3);
    anim->prp_cancelTransform();
    EXPECT_DOUBLE_EQ(anim->getCurrentBaseValue(), 2);
    // False means that there was nothing to close: a cancelled transform leaves no undo entry.
    EXPECT_FALSE(scene->newUndoRedoSet());
    anim->prp_startTransform();
    anim->multSavedValueToCurrentValue(3);
    anim->prp_finishTransform();
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo opacity Change");
    scene->undo();
    EXPECT_DOUBLE_EQ(anim->getCurrentBaseValue(), 2);
}

TEST_F(QrealFixture, RemovingAllKeysLeavesTheValueOfTheFrame)
{
    addKey(1, 0);
    addKey(13, 12);
    // Frame 6 is halfway between 1 and 13, so the animated value is 7. It must stay when the keys
    // that made it are gone.
    scene->anim_setAbsFrame(6);
    EXPECT_NEAR(anim->getCurrentBaseValue(), 7, 1e-3);
    scene->newUndoRedoSet();
    anim->anim_removeAllKeys();
    EXPECT_FALSE(anim->anim_hasKeys());
    EXPECT_NEAR(anim->getCurrentBaseValue(), 7, 1e-3);
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(anim->anim_getKeyCount(), 2);
}

TEST_F(QrealFixture, SaveValueToKeyUsesRelativeFrames)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("box", 10);
    const auto value = SelfRef::sCreate<QrealAnimator>("x");
    group->ca_addChild(value);
    // Takes an absolute frame. The group is shifted by 10, so frame 30 lands on the number's own
    // frame 20.
    value->saveValueToKey(30, 4);
    ASSERT_NE(value->anim_getKeyAtRelFrame(20), nullptr);
    // The frame already has a key, which gets the new value instead of a second key beside it.
    value->saveValueToKey(30, 5);
    EXPECT_DOUBLE_EQ(value->anim_getKeyAtRelFrame<QrealKey>(20)->getValue(), 5);
    EXPECT_EQ(value->anim_getKeyCount(), 1);
}

TEST_F(QrealFixture, KeyDifferences)
{
    const auto a = addKey(3, 0);
    // A gap of 0.00005 counts as no difference, and neither do the different frames of the keys.
    const auto b = addKey(3.00005, 10);
    EXPECT_FALSE(a->differsFromKey(b.get()));
    EXPECT_FALSE(b->differsFromKey(a.get()));
    // One enabled handle makes the keys differ, and the answer must not depend on which of the two
    // is asked.
    a->setC1Enabled(true);
    EXPECT_TRUE(b->differsFromKey(a.get()));
    EXPECT_TRUE(a->differsFromKey(b.get()));
    EXPECT_FALSE(a->differsFromKey(a.get()));
}

TEST_F(QrealFixture, KeyHandlesFollowTheValue)
{
    const auto key = addKey(5, 10);
    // A handle that was never placed sits five frames from its key at the key's value: frame 10 +
    // 5 = 15, value 5.
    key->setC1Enabled(true);
    EXPECT_DOUBLE_EQ(key->getC1Frame(), 15);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 5);
    key->setC0Enabled(true);
    key->setC0ValueVar(4);
    key->setC1ValueVar(7);
    // The value rises by 5 and carries both handles along, from 4 to 9 and from 7 to 12.
    key->setValue(10);
    EXPECT_DOUBLE_EQ(key->getC0Value(), 9);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 12);
}

TEST_F(QrealFixture, GraphRange)
{
    anim->setCurrentBaseValue(4);
    // Without keys or limits the graph spans one step on each side of the value: 4 - 0.5 to 4 +
    // 0.5.
    anim->setPrefferedValueStep(0.5);
    EXPECT_EQ(anim->graph_getMinAndMaxValues(), std::make_pair(3.5, 4.5));
    anim->setValueRange(0, 100);
    // Once the number has limits, these become the span of the graph, whatever the current value
    // is.
    anim->graphFixMinMaxValues();
    EXPECT_EQ(anim->graph_getMinAndMaxValues(), std::make_pair(0., 100.));
}

TEST(IntAnimator, RoundsHalvesUp)
{
    IntAnimator anim("count");
    // Halves go up, not away from zero: floor(v + 0.5) gives 3 for 2.5, -2 for -2.5 and -3 for
    // -2.6.
    const QList<std::pair<qreal, int>> cases = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {7, 7}};
    for (const auto& c : cases) {
        anim.setCurrentBaseValue(c.first);
        EXPECT_EQ(anim.getCurrentIntValue(), c.second) << c.first;
    }
    EXPECT_EQ(anim.getNumberDecimals(), 0u);
    BoolAnimator flag("on");
    // The switch is at 0.5, which itself counts as true. The range is 0 to 1, so the 3 set further
    // down is stored as 1.
    flag.setCurrentBaseValue(0.5);
    EXPECT_TRUE(flag.getBoolValue());
    flag.setCurrentBaseValue(0.49);
    EXPECT_FALSE(flag.getBoolValue());
    flag.setCurrentBaseValue(3);
    EXPECT_DOUBLE_EQ(flag.getCurrentBaseValue(), 1);
}

// records

constexpr qreal kLowest = std::numeric_limits<qreal>::lowest();
// With kLowest, marks a side of a handle that has no bound in the record.
constexpr qreal kHighest = std::numeric_limits<qreal>::max();

// A handle as key records hold it, written out field by field.
struct HandleRecord
{
    // The order of the members is the order in the record. The stream operator and the brace lists
    // in the tests below depend on it.
    qreal frame;
    qreal savedFrame;
    qreal minFrame;
    qreal maxFrame;
    qreal value;
    qreal savedValue;
    qreal minValue;
    qreal maxValue;
};

records::Bytes& operator<<(records::Bytes& b, const HandleRecord& h)
{
    return b << h.frame << h.savedFrame << h.minFrame << h.maxFrame << h.value << h.savedValue
             << h.minValue << h.maxValue;
}

// frame (4), c0 enabled (1), c0 (8 doubles), c1 enabled (1), c1, then the value (8)
constexpr int kHandleRecordSize = 8 * sizeof(qreal);
// With 8-byte qreals a handle takes 64 bytes, so this part is 4 + 1 + 64 + 1 + 64 = 134 bytes long
// and the value starts at offset 134. The whole record is 142 bytes.
constexpr int kGraphKeyRecordSize = 4 + 1 + kHandleRecordSize + 1 + kHandleRecordSize;
constexpr int kQrealKeyRecordSize = kGraphKeyRecordSize + sizeof(qreal);

TEST_F(QrealFixture, GraphKeyRecordIsByteExact)
{
    const auto key = addKey(2.5, 7);
    key->setC1Enabled(true);
    key->setC1FrameVar(9.25);
    key->setC1ValueVar(3.5);
    anim->graph_constrainCtrlsFrameValues();
    const auto data = kelotest::written([&](kWriteStream& dst) { key->writeKey(dst); });

    // never transformed: the saved coordinates are the current ones
    records::Bytes expected;
    // The disabled c0 is written in full too, at its place five frames before the key, which is
    // frame 2. Its largest frame is 7 and the smallest of c1 is 7, so the bounds keep each handle
    // on its own side of the key.
    expected << qint32(7) << char(0) << HandleRecord{2, 2, kLowest, 7, 2.5, 2.5, kLowest, kHighest}
             << char(1) << HandleRecord{9.25, 9.25, 7, kHighest, 3.5, 3.5, kLowest, kHighest}
             << 2.5;
    ASSERT_EQ(expected.fData.size(), kQrealKeyRecordSize);
    EXPECT_EQ(data.toHex(), expected.fData.toHex());

    // once a transform started, the saved coordinates stay where it found them
    key->startFrameAndValueTransform();
    key->setC1Value(4);
    key->finishFrameAndValueTransform();
    const auto moved = kelotest::written([&](kWriteStream& dst) { key->writeKey(dst); });
    records::Bytes after;
    // One field differs from the first record: the value of c1 is 4 while its saved value is still
    // 3.5. Finishing the transform does not bring the saved field up to date.
    after << qint32(7) << char(0) << HandleRecord{2, 2, kLowest, 7, 2.5, 2.5, kLowest, kHighest}
          << char(1) << HandleRecord{9.25, 9.25, 7, kHighest, 4, 3.5, kLowest, kHighest} << 2.5;
    EXPECT_EQ(moved.toHex(), after.fData.toHex());
}

TEST(QrealKeyRecord, EqualKeysWriteEqualRecords)
{
    // one key is born at frame 7, the other moved there from frame 0, handles set alike
    const auto keyAtSeven = [](int bornAt) {
        const auto anim = SelfRef::sCreate<QrealAnimator>("v");
        const auto key = StdSelfRef::sCreate<QrealKey>(1.5, bornAt, anim.get());
        anim->anim_appendKey(key);
        // For the key born at 7 this move changes nothing. For the one born at 0 it must leave no
        // trace of the old frame in the handles.
        anim->anim_moveKeyToRelFrame(key.get(), 7);
        key->setC0Enabled(true);
        key->setC0FrameVar(4);
        key->setC0ValueVar(-1);
        anim->graph_constrainCtrlsFrameValues();
        return kelotest::written([&](kWriteStream& dst) { key->writeKey(dst); });
    };
    const QByteArray born = keyAtSeven(7);
    EXPECT_EQ(born.toHex(), keyAtSeven(0).toHex());

    // a record whose saved coordinates differ reads back to the record of the equal key
    QByteArray foreign = born;
    const qreal stale = 123;
    // The saved frame is the second field of c0, so the offset is 4 bytes of frame, 1 of flag and
    // one qreal, which is 13.
    const int savedC0Frame = 4 + 1 + sizeof(qreal);
    // Copied bytewise because offset 13 is not aligned for a qreal.
    memcpy(foreign.data() + savedC0Frame, &stale, sizeof(stale));
    const auto anim = SelfRef::sCreate<QrealAnimator>("v");
    const auto read = StdSelfRef::sCreate<QrealKey>(anim.get());
    kelotest::readFrom(foreign, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read->readKey(src); });
    // The 123 must not come out again: a key that was just read has no transform behind it, so its
    // saved coordinates are the current ones.
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { read->writeKey(dst); }).toHex(),
              born.toHex());
}

TEST_F(QrealFixture, KeyRecordsRoundTripInBothLayouts)
{
    const auto key = addKey(-1.5, 4);
    key->setC0Enabled(true);
    // Both handles lie two frames and one unit of value from the key, on opposite sides. This
    // mirror image is what makes the mode symmetric when the record is read.
    key->setC0FrameVar(2);
    key->setC0ValueVar(-2.5);
    key->setC1Enabled(true);
    key->setC1FrameVar(6);
    key->setC1ValueVar(-0.5);
    const auto data = kelotest::written([&](kWriteStream& dst) { key->writeKey(dst); });

    const auto read = StdSelfRef::sCreate<QrealKey>(anim.get());
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read->readKey(src); });
    EXPECT_EQ(read->getRelFrame(), 4);
    EXPECT_DOUBLE_EQ(read->getValue(), -1.5);
    EXPECT_DOUBLE_EQ(read->getC0Frame(), 2);
    EXPECT_DOUBLE_EQ(read->getC1Value(), -0.5);
    // the mode is not in the record: it comes back from the handle positions
    EXPECT_EQ(read->getCtrlsMode(), CtrlsMode::symmetric);

    // version 2: frame, value, then the handles
    records::Bytes old;
    // Here c0 is 2 frames and 1 unit away from the key and c1 is 4 frames and 2 units away. Both
    // have the slope 0.5 but not the same length, so the mode comes back as smooth.
    old << qint32(4) << -1.5 << char(1)
        << HandleRecord{2, 2, kLowest, kHighest, -2.5, -2.5, kLowest, kHighest} << char(1)
        << HandleRecord{8, 8, kLowest, kHighest, 0.5, 0.5, kLowest, kHighest};
    const auto oldKey = StdSelfRef::sCreate<QrealKey>(anim.get());
    // The version handed to the reader selects the layout, as the bytes themselves do not tell
    // where the value is.
    kelotest::readFrom(old.fData, 2, [&](kReadStream& src) { oldKey->readKey(src); });
    EXPECT_DOUBLE_EQ(oldKey->getValue(), -1.5);
    EXPECT_DOUBLE_EQ(oldKey->getC1Frame(), 8);
    EXPECT_EQ(oldKey->getCtrlsMode(), CtrlsMode::smooth);
    // written back in the current layout, value last
    const auto rewritten = kelotest::written([&](kWriteStream& dst) { oldKey->writeKey(dst); });
    // The size is asserted first so that the copy below stays within the array.
    ASSERT_EQ(rewritten.size(), kQrealKeyRecordSize);
    qreal last;
    memcpy(&last, rewritten.constData() + kGraphKeyRecordSize, sizeof(last));
    EXPECT_DOUBLE_EQ(last, -1.5);
}

TEST_F(QrealFixture, ControlModeSurvivesABinaryRoundTrip)
{
    const QList<CtrlsMode> modes = {CtrlsMode::smooth, CtrlsMode::symmetric, CtrlsMode::corner};
    for (const auto mode : modes) {
        const auto src = SelfRef::sCreate<QrealAnimator>("v");
        // Keys at frames 0 and 20 stand around the tested one, which leaves its handles room: the
        // farthest lies at frame 16.
        const auto prev = StdSelfRef::sCreate<QrealKey>(0, 0, src.get());
        const auto key = StdSelfRef::sCreate<QrealKey>(5, 10, src.get());
        const auto next = StdSelfRef::sCreate<QrealKey>(0, 20, src.get());
        src->anim_appendKey(prev);
        src->anim_appendKey(key);
        src->anim_appendKey(next);
        key->setC0Enabled(true);
        key->setC1Enabled(true);
        key->setC0FrameVar(7);
        // The key is at frame 10 with the value 5, so c0 points 3 frames back and 2 down. The
        // matching c1 is (13, 7) for symmetric, (16, 9) with the same slope and twice the length
        // for smooth, and (13, 2) off the line for corner.
        key->setC0ValueVar(3);
        key->setC1FrameVar(mode == CtrlsMode::smooth ? 16 : 13);
        key->setC1ValueVar(mode == CtrlsMode::smooth ? 9 : mode == CtrlsMode::corner ? 2 : 7);
        // Set after the handles, when their positions already fit the mode. Reading has to find
        // the mode again from those positions.
        key->setCtrlsMode(mode);
        const auto data =
            kelotest::written([&](kWriteStream& dst) { src->prp_writeProperty(dst); });
        const auto dst = SelfRef::sCreate<QrealAnimator>("v");
        kelotest::readFrom(data, FileFooter::sCurrentVersion,
                           [&](kReadStream& s) { dst->prp_readProperty(s); });
        EXPECT_EQ(dst->anim_getKeyAtRelFrame<QrealKey>(10)->getCtrlsMode(), mode)
            << static_cast<int>(mode);
    }
}

TEST_F(QrealFixture, NumberRecordsAndVersionGates)
{
    // no keys: count 0, the value, no expression, no expanded rows
    anim->setCurrentBaseValue(0.25);
    const auto plain = kelotest::written([&](kWriteStream& dst) { anim->prp_writeProperty(dst); });
    records::Bytes expected;
    // With 8-byte qreals this is 4 + 8 + 1 + 4 = 17 bytes. The last count belongs to the expanded
    // rows and is written even when it is zero.
    expected << qint32(0) << 0.25 << char(0) << qint32(0);
    EXPECT_EQ(plain, expected.fData);

    // version 12: one string after the value, dropped; version 8: nothing more
    const auto v12 = kelotest::written(
        [&](kWriteStream& dst) { dst << 0 << 1.5 << QString("old expression") << 7; });
    const auto a12 = SelfRef::sCreate<QrealAnimator>("a");
    int after = 0;
    // The inner reader is called directly, so that the marker follows the fields of the number. If
    // the reader took too few or too many bytes, the marker would not come out as 7.
    kelotest::readFrom(v12, 12, [&](kReadStream& src) {
        a12->prp_readProperty_impl(src);
        src >> after;
    });
    EXPECT_DOUBLE_EQ(a12->getCurrentBaseValue(), 1.5);
    EXPECT_EQ(after, 7);
    // The old text is skipped and not kept as an expression that failed to build, so saving again
    // will not write it.
    EXPECT_FALSE(a12->hasUnbuiltExpressionTexts());
    // Here the marker 9 follows the value at once. Looking for a string in this version would eat
    // it.
    const auto v8 = kelotest::written([&](kWriteStream& dst) { dst << 0 << 2.5 << 9; });
    const auto a8 = SelfRef::sCreate<QrealAnimator>("a");
    kelotest::readFrom(v8, 8, [&](kReadStream& src) {
        a8->prp_readProperty_impl(src);
        src >> after;
    });
    EXPECT_EQ(after, 9);

    // keyed: the value is not used
    addKey(4, 0);
    const auto keyed = kelotest::written([&](kWriteStream& dst) { anim->prp_writeProperty(dst); });
    const auto k = SelfRef::sCreate<QrealAnimator>("k");
    kelotest::readFrom(keyed, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { k->prp_readProperty(src); });
    EXPECT_EQ(k->anim_getKeyCount(), 1);
    // Keys that were read leave the number in the same recording state as keys that were added.
    EXPECT_TRUE(k->anim_isRecording());
}

// Counts are bounded by the bytes left, at least a frame's four bytes a key, not by a fixed
// number: a count no record could hold is refused and the keys already there stay.
TEST_F(QrealFixture, KeyCountsTheRecordCannotHoldAreRefused)
{
    addKey(0, 1);
    // The second case sits just past the bound: 3 keys need at least 3 * 4 = 12 bytes and 11 are
    // left. In the last case count times 4 does not fit an int, so the product must not be formed
    // in one. Its message is compared up to the part that gives the reason.
    const struct
    {
        int count;
        int bytesAfter;
        const char* message;
    } cases[] = {{-1, 0, "Invalid key count -1 at position 0"},
                 {3, 11,
                  "Invalid key count 3 at position 0: 4 bytes or more each, but only 11 "
                  "bytes are left"},
                 {INT_MAX, 100, "Invalid key count 2147483647 at position 0: "}};
    for (const auto& c : cases) {
        const auto data = kelotest::written([&](kWriteStream& dst) {
            dst << c.count;
            // The bytes after the count are zeros, as the count has to be refused before any key
            // is read.
            dst.write(QByteArray(c.bytesAfter, 0).constData(), c.bytesAfter);
        });
        const auto failure = kelotest::failureOf([&]() {
            kelotest::readFrom(data, FileFooter::sCurrentVersion,
                               [&](kReadStream& src) { anim->anim_readKeys(src); });
        });
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        EXPECT_EQ(anim->anim_getKeyCount(), 1) << c.count;
    }
}

TEST_F(QrealFixture, ReadKeysReportTheirFramesOnceAndADamagedRecordAddsNone)
{
    // The keys are added out of frame order, at frames 1, 3 and 2.
    addKey(0, 1);
    addKey(5, 3);
    addKey(9, 2);
    const auto data = kelotest::written([&](kWriteStream& dst) { anim->anim_writeKeys(dst); });

    const auto back = SelfRef::sCreate<QrealAnimator>("back");
    // Connected before the read. Three keys must give one report for all, not one for each.
    const auto changes = countOf(back.get(), &Property::prp_absFrameRangeChanged);
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { back->anim_readKeys(src); });
    EXPECT_EQ(*changes, 1);
    ASSERT_EQ(back->anim_getKeyCount(), 3);
    // The frames reach from before the first key to past the last, so the held ends are compared
    // too.
    for (const int frame : {0, 3, 5, 7, 9})
        EXPECT_DOUBLE_EQ(back->getEffectiveValue(frame), anim->getEffectiveValue(frame)) << frame;
    EXPECT_TRUE(back->anim_isRecording());

    // cut inside the last key
    const auto cut = SelfRef::sCreate<QrealAnimator>("cut");
    const auto failure = kelotest::failureOf([&]() {
        // The last field of a key record is its 8-byte value, so cutting 3 bytes damages the last
        // key and leaves the first two whole.
        kelotest::readFrom(data.left(data.size() - 3), FileFooter::sCurrentVersion,
                           [&](kReadStream& src) { cut->anim_readKeys(src); });
    });
    EXPECT_NE(failure.find("Unexpected end of data"), std::string::npos) << failure;
    // The two whole keys are not added either: a read that fails leaves the number as it was,
    // without keys and not recording.
    EXPECT_EQ(cut->anim_getKeyCount(), 0);
    EXPECT_FALSE(cut->anim_isRecording());
}

// Keys read below groups reach the groups' records of frames, and their
// mirroring keys stand for the keys read.
TEST_F(QrealFixture, ReadKeysReachTheGroupsAbove)
{
    addKey(0, 1);
    addKey(5, 3);
    const auto data = kelotest::written([&](kWriteStream& dst) { anim->anim_writeKeys(dst); });

    const auto outer = SelfRef::sCreate<ShiftedGroup>("outer");
    const auto inner = SelfRef::sCreate<ShiftedGroup>("inner", 4);
    const auto back = SelfRef::sCreate<QrealAnimator>("back");
    inner->ca_addChild(back);
    outer->ca_addChild(inner);
    scene->ca_addChild(outer);
    // The tree stands before the keys are read, so the groups can learn of the keys through the
    // read alone.
    ASSERT_FALSE(outer->anim_hasKeys());
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { back->anim_readKeys(src); });
    EXPECT_EQ(inner->ca_getKeyFrames(), (std::vector<int>{1, 3}));
    // The inner group is shifted by 4, so its frames 1 and 3 are 5 and 7 in the outer one.
    EXPECT_EQ(outer->ca_getKeyFrames(), (std::vector<int>{5, 7}));
    const auto mirror = outer->anim_getKeyAtRelFrame(7);
    ASSERT_NE(mirror, nullptr);
    QList<Animator*> selected;
    // Selecting the mirroring key at frame 7 of the outer group has to reach the real key at 7 - 4
    // = 3, two levels below.
    mirror->addToSelection(selected);
    EXPECT_EQ(back->anim_getSelectedKeys(), QList<Key*>{back->anim_getKeyAtRelFrame(3)});
    EXPECT_TRUE(mirror->isSelected());
}

TEST_F(QrealFixture, XmlRoundTrip)
{
    records::XmlContext xml;
    const auto a = addKey(1.5, 3);
    const auto b = addKey(2, 9);
    a->setC1Enabled(true);
    a->setC1FrameVar(5);
    a->setC1ValueVar(1.75);
    a->setCtrlsMode(CtrlsMode::corner);
    const auto ele = anim->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Float");
    // Each key is written as c0, key, c1, with a semicolon between keys and a star for a disabled
    // handle. The frames attribute has the same shape, so the two lists can be matched entry by
    // entry.
    EXPECT_EQ(ele.attribute("values"), "* 1.5 1.75;* 2 *");
    EXPECT_EQ(ele.attribute("frames"), "* 3 5;* 9 *");
    // One mode for each key: the 2 is the corner mode set on the first.
    EXPECT_EQ(ele.attribute("ctrlModes"), "2;1");
    EXPECT_TRUE(ele.firstChildElement("Expression").isNull());

    const auto back = SelfRef::sCreate<QrealAnimator>("opacity");
    back->prp_readPropertyXKL(ele, xml.importer());
    ASSERT_EQ(back->anim_getKeyCount(), 2);
    const auto ra = back->anim_getKeyAtRelFrame<QrealKey>(3);
    // The star must come back as a disabled handle, not as one lying on the key.
    EXPECT_FALSE(ra->getC0Enabled());
    EXPECT_TRUE(ra->getC1Enabled());
    EXPECT_DOUBLE_EQ(ra->getC1Frame(), 5);
    EXPECT_EQ(ra->getCtrlsMode(), CtrlsMode::corner);
}

TEST(QrealAnimatorXml, ReadErrors)
{
    records::XmlContext xml;
    struct Case
    {
        QString values, frames, modes, value, message;
    };
    // Each case breaks one rule. The first has two values against three frames, the third has two
    // parts in an entry where three are needed.
    const QList<Case> cases = {
        {"1 2 3;4 5 6", "1 2 3;4 5 6;7 8 9", "1;1;1", "",
         "The values count does not match the frames count"},
        {"1 2 3", "1 2 3", "1;1", "", "The ctrlModes count does not match the frames count"},
        {"1 2", "1 2 3", "1", "", "Invalid values count 1 2"},
        {"1 2 3", "1 2", "1", "", "Invalid frames count 1 2"},
        {"1 x 3", "1 2 3", "1", "", "Invalid value x"},
        {"1 2 3", "1 2 3", "7", "", "Value outside of enum value range"},
        {"", "", "", "", "No values/frames and no value provided"},
        {"", "", "", "abc", "Invalid value abc"},
    };
    for (const auto& c : cases) {
        auto ele = xml.fDoc.createElement("Float");
        // An empty string in a case means that the attribute is missing, which is not the same as
        // present and empty.
        if (!c.values.isEmpty())
            ele.setAttribute("values", c.values);
        if (!c.frames.isEmpty())
            ele.setAttribute("frames", c.frames);
        if (!c.modes.isEmpty())
            ele.setAttribute("ctrlModes", c.modes);
        if (!c.value.isEmpty())
            ele.setAttribute("value", c.value);
        QrealAnimator anim("a");
        try {
            anim.prp_readPropertyXKL(ele, xml.importer());
            // Reached when the read did not throw, which is a failure in each of these cases.
            ADD_FAILURE() << c.message;
        } catch (const std::exception& e) {
            const QString text = e.what();
            // Compared from the end, so that a reader may put context before the message.
            EXPECT_TRUE(text.endsWith(c.message)) << text;
        }
    }
    // "* 5 *" in both lists gives a key with both handles on the key
    auto ele = xml.fDoc.createElement("Float");
    ele.setAttribute("values", "* 5 *");
    ele.setAttribute("frames", "* 4 *");
    ele.setAttribute("ctrlModes", "0");
    QrealAnimator anim("a");
    anim.prp_readPropertyXKL(ele, xml.importer());
    const auto key = anim.anim_getKeyAtRelFrame<QrealKey>(4);
    EXPECT_DOUBLE_EQ(key->getC0Frame(), 4);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 5);
}

} // namespace

// expressions driving a number

#include "../Expressions/expressiontree.h"

#include <cmath>

namespace {

using QrealExpression = ExpressionTree;

TEST_F(QrealExpression, EffectiveValueFollowsTheScript)
{
    int effective = 0;
    int base = 0;
    int changed = 0;
    QObject::connect(target.get(), &QrealAnimator::effectiveValueChanged, [&]() { effective++; });
    QObject::connect(target.get(), &QrealAnimator::baseValueChanged, [&]() { base++; });
    QObject::connect(target.get(), &QrealAnimator::expressionChanged, [&]() { changed++; });
    // The script gives text instead of a number at frame 7, which the checks further down use.
    target->setExpression(create("a = x;f = $frame", "return f == 7 ? 'no' : a * 100;"));
    // The bound x starts at 2, so the script gives 200. The number's own value stays 1, because a
    // script replaces what is shown and not what is stored.
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 200);
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 1);
    // clamped to the range of the number
    x->setCurrentBaseValue(30);
    // The script gives 30 * 100 = 3000, which the range of the number cuts to 1000. The same holds
    // when another frame is asked for.
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 1000);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(3), 1000);
    // a base change alone moves no effective value
    effective = 0;
    base = 0;
    target->setCurrentBaseValue(4);
    EXPECT_EQ(base, 1);
    EXPECT_EQ(effective, 0);
    // a result that is no number: the keyed value at other frames, the last number here
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(7), 4);
    // At the current frame the last good result stays, which is the 1000 from above. Asked for
    // from another frame, frame 7 had given the stored 4.
    scene->anim_setAbsFrame(7);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 1000);
    // detached: the own value again, announced by expressionChanged
    changed = 0;
    target->setExpression(nullptr);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 4);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(2), 4);
    // Removing the expression also has to drop the dependency on what it was bound to.
    EXPECT_FALSE(target->prp_dependsOn(x.get()));
}

TEST_F(QrealExpression, BoundChangesReachTheNumber)
{
    addKey(x.get(), 0, 0);
    addKey(x.get(), 10, 10);
    target->setExpression(create("a = x", "return a + 0.5;"));
    EXPECT_TRUE(target->prp_dependsOn(x.get()));
    EXPECT_FALSE(target->prp_dependsOn(y.get()));
    QList<iValueRange> reported;
    QObject::connect(target.get(), &Property::prp_absFrameRangeChanged,
                     [&](const iValueRange& range, bool) { reported << range; });
    // At frame 4 x reads 4 on its way from 0 to 10, so the script gives 4.5.
    scene->anim_setAbsFrame(4);
    EXPECT_NEAR(target->getEffectiveValue(), 4.5, 1e-6);
    // With 20 at frame 10, x reads 8 at frame 4. The number must show 8.5 without being touched
    // and report the frames that changed.
    x->anim_getKeyAtRelFrame<QrealKey>(10)->setValue(20);
    EXPECT_NEAR(target->getEffectiveValue(), 8.5, 1e-6);
    EXPECT_FALSE(reported.isEmpty());
    // identical ranges of the number include those of its script
    EXPECT_EQ(target->prp_getIdenticalRelRange(4), (iValueRange{4, 4}));
    // From its last key at frame 10 on, x stays the same, so the script does too, without an end.
    EXPECT_EQ(target->prp_getIdenticalRelRange(30), (iValueRange{10, iValueRange::EMAX}));
}

TEST_F(QrealExpression, SettingAnExpressionIsOneUndoStep)
{
    const auto stack = scene->getUndoRedoStack();
    scene->newUndoRedoSet();
    // The action form records an undo step, and the set is closed after it so that the step can be
    // taken back alone.
    target->setExpressionAction(create("", "return 9;"));
    scene->newUndoRedoSet();
    EXPECT_EQ(stack->undoText(), "Undo Change Expression");
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 9);
    scene->undo();
    EXPECT_FALSE(target->hasExpression());
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 1);
    scene->redo();
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 9);

    // Clearing goes through the same action with a null expression, and its undo has to bring the
    // script back.
    target->setExpressionAction(nullptr);
    scene->newUndoRedoSet();
    EXPECT_EQ(stack->undoText(), "Undo Change Expression");
    scene->undo();
    EXPECT_EQ(target->getExpressionScriptString(), "return 9;");
    scene->redo();
    EXPECT_FALSE(target->hasExpression());
}

// keys of the number as (frame, value), in frame order
QList<QPair<int, qreal>> keyValues(const QrealAnimator* anim)
{
    QList<QPair<int, qreal>> result;
    // The cast holds because the keys of a number animator are QrealKeys.
    for (const auto k : anim->anim_getKeys())
        result << qMakePair(k->getRelFrame(), static_cast<QrealKey*>(k)->getValue());
    return result;
}

TEST_F(QrealExpression, BakeIntoKeys)
{
    // A null expected function means that there is no value to compare. The keys flag tells
    // whether the bake should leave keys or a plain value.
    struct Case
    {
        QString bindings;
        QString script;
        qreal accuracy;
        std::function<qreal(int)> expected; // at the sampled frames
        bool keys;
    };
    // odd frames give no number: left out, never a key of no number
    const auto evenOnly = "if (f % 2 == 1) return NaN; return f * f / 10;";
    // A result that changes with the frame becomes keys. One that is the same throughout becomes
    // the plain value: 42, or 5 + 1 = 6 with the bound y at 5. The script with 100 in it gives no
    // number in the whole range from 0 to 10 and so leaves no keys.
    const QList<Case> cases = {
        {"f = $frame", "return 2 * f;", 1, [](int f) { return 2. * f; }, true},
        {"f = $frame", evenOnly, 0.5, [](int f) { return f * f / 10.; }, true},
        {"f = $frame", evenOnly, 1, [](int f) { return f * f / 10.; }, true},
        {"f = $frame", "return f < 100 ? 'x' : 1;", 1, nullptr, false},
        {"", "return 42;", 1, [](int) { return 42.; }, false},
        {"a = y", "return a + 1;", 1, [](int) { return 6.; }, false},
    };
    for (const auto& c : cases) {
        const auto anim = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "baked");
        // In the tree before its expression is made, because the binding to y is looked up from
        // the place of the number.
        box->ca_addChild(anim);
        anim->setExpression(Expression::sCreate(c.bindings, "", c.script, anim.get(),
                                                Expression::sQrealAnimatorTester));
        anim->applyExpression({0, 10}, c.accuracy, false);
        EXPECT_FALSE(anim->hasExpression()) << c.script;
        EXPECT_EQ(anim->anim_hasKeys(), c.keys) << c.script;
        for (const auto& key : keyValues(anim.get()))
            EXPECT_TRUE(std::isfinite(key.second)) << c.script << " at " << key.first;
        if (c.expected) {
            // Even frames alone are compared, since two of the scripts give no number at odd ones.
            for (int f = 0; f <= 10; f += 2) {
                EXPECT_NEAR(anim->getEffectiveValue(f), c.expected(f), 0.5)
                    << c.script << " at " << f;
            }
        }
        box->ca_removeChild(anim);
    }
}

TEST_F(QrealExpression, BakeOfTheKeyedValueIsNotStatic)
{
    addKey(target.get(), 0, 0);
    addKey(target.get(), 10, 10);
    // The script reads the number's own keyed value and no other property. Its result still
    // changes with the frame, 5 * 2 = 10 at frame 5 and 20 at frame 10, so it must not be baked as
    // one constant.
    target->setExpression(create("v = $value", "return v * 2;"));
    scene->newUndoRedoSet();
    // The last argument is true here, where an undo entry is expected. The sets around the call
    // keep the setup out of that entry.
    target->applyExpression({0, 10}, 1, true);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Apply Expression");
    EXPECT_FALSE(target->hasExpression());
    EXPECT_NEAR(target->getEffectiveValue(5), 10, 0.2);
    EXPECT_NEAR(target->getEffectiveValue(10), 20, 1e-6);
    // undo brings back the expression and the keys it replaced
    scene->undo();
    EXPECT_TRUE(target->hasExpression());
    EXPECT_EQ(keyValues(target.get()), (QList<QPair<int, qreal>>{{0, 0.}, {10, 10.}}));
}

TEST_F(QrealExpression, BakeEndsInAShiftedBox)
{
    // x stays the same on [0, 10], y on [10, 20]: together one frame, at 10
    box->setShift(50);
    // The pairs are (frame, value), the reverse of what addKey takes, so they are swapped in the
    // call.
    for (const auto& k : QList<QPair<int, qreal>>{{-30, 0}, {0, 5}, {10, 5}, {40, 9}})
        addKey(x.get(), k.second, k.first);
    for (const auto& k : QList<QPair<int, qreal>>{{-30, 0}, {10, 3}, {20, 3}, {40, 8}})
        addKey(y.get(), k.second, k.first);
    target->setExpression(create("a = x;b = y", "return a + b;"));
    // Asks for the next stretch that is longer than one frame. A walk that accepted the single
    // frame at 10 could stay there.
    const auto next = target->getExpression()->nextNonUnaryIdenticalRelRange(20);
    EXPECT_NE(next.min, next.max);
    // The range is in the number's own frames and spans all keys of x and y, so the shift of the
    // box must not enter into it.
    target->applyExpression({-30, 40}, 1, false);
    EXPECT_TRUE(target->anim_hasKeys());
    for (const int f : {-30, 0, 5, 15, 40})
        EXPECT_NEAR(target->getEffectiveValue(f), x->getEffectiveValue(f) + y->getEffectiveValue(f),
                    0.5)
            << f;
}

TEST_F(QrealExpression, BakeRefusedStillRemovesTheExpression)
{
    // One key of the number's own, 3 at frame 5, which each refused bake has to leave alone.
    addKey(target.get(), 3, 5);
    // The accuracy is zero, negative or too small in three of the cases, and the range runs
    // backwards in the other.
    for (const auto& args : QList<QPair<iValueRange, qreal>>{
             {{0, 10}, 0}, {{0, 10}, -1}, {{10, 0}, 1}, {{0, 10}, 0.00001}}) {
        // Set anew each time round, because a refused bake still takes the expression away.
        target->setExpression(create("f = $frame", "return f;"));
        target->applyExpression(args.first, args.second, false);
        EXPECT_FALSE(target->hasExpression());
        EXPECT_EQ(keyValues(target.get()), (QList<QPair<int, qreal>>{{5, 3.}}));
    }
    // an invalid expression bakes nothing
    target->setExpression(create("a = top left.x", "return a;"));
    // Takes the bound property out of the tree, which leaves the expression without its source.
    topLeft->ca_removeChild(topLeftX);
    // Runs the queued calls first, so that the bake meets the state left after the removal.
    SimpleTask::sProcessAll();
    target->applyExpression({0, 10}, 1, false);
    EXPECT_FALSE(target->hasExpression());
    EXPECT_EQ(keyValues(target.get()), (QList<QPair<int, qreal>>{{5, 3.}}));
}

TEST_F(QrealExpression, RoundTripsInBothFormats)
{
    target->setExpression(create("a = top left.x;f = $frame", "return a + f;", "var k = 1;"));
    const auto copy = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "copy");
    // The copy goes into the same box, as its binding to "top left.x" is looked up from there when
    // the deferred build runs.
    box->ca_addChild(copy);

    const auto data = kelotest::written([&](kWriteStream& dst) { target->prp_writeProperty(dst); });
    records::Bytes head;
    // No keys, the value 1 and the flag that announces the three texts. The texts follow and are
    // not compared here.
    head << qint32(0) << 1. << char(1);
    EXPECT_TRUE(data.startsWith(head.fData));
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { copy->prp_readProperty(src); });
    // built only by the deferred calls, once the whole tree is there
    EXPECT_FALSE(copy->hasExpression());
    SimpleTask::sProcessAll();
    ASSERT_TRUE(copy->hasExpression());
    scene->anim_setAbsFrame(3);
    // The bound x is 7 and the frame is 3, which gives 10.
    EXPECT_DOUBLE_EQ(copy->getEffectiveValue(), 10);
    // Byte equality also shows that the texts went through the build without being changed.
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { copy->prp_writeProperty(dst); }), data);

    records::XmlContext xml;
    const auto ele = target->prp_writePropertyXKL(xml.exporter());
    const auto expr = ele.firstChildElement("Expression");
    QStringList tags;
    for (auto child = expr.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags << child.tagName() + "=" + child.text();
    // The bindings are written in a normal form, each ended by a semicolon and a line break,
    // although the source had one semicolon between them.
    EXPECT_EQ(tags,
              (QStringList{"Definitions=var k = 1;", "Bindings=a = top left.x;\nf = $frame;\n",
                           "Script=return a + f;"}));
    const auto xmlCopy = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "xml copy");
    box->ca_addChild(xmlCopy);
    xmlCopy->prp_readPropertyXKL(ele, xml.importer());
    EXPECT_FALSE(xmlCopy->hasExpression());
    SimpleTask::sProcessAll();
    ASSERT_TRUE(xmlCopy->hasExpression());
    EXPECT_DOUBLE_EQ(xmlCopy->getEffectiveValue(), 10);
    // Each element is copied whole into a document of its own, since importNode is needed to move
    // a node between documents and toString then covers just that element.
    QDomDocument a, b;
    a.appendChild(a.importNode(ele, true));
    b.appendChild(b.importNode(xmlCopy->prp_writePropertyXKL(xml.exporter()), true));
    EXPECT_EQ(a.toString(), b.toString());
}

TEST_F(QrealExpression, TextsThatDoNotBuildAreReportedAndKept)
{
    // written by hand: keys, value, the flag and three texts, no expanded rows
    const auto data = kelotest::written([&](kWriteStream& dst) {
        // The binding names something that is not in the tree, so the record reads well and fails
        // when the expression is built.
        dst << 0 << 2.5 << true << QString("a = nowhere;\n") << QString("") << QString("return a;");
        dst << 0;
    });
    const auto anim = SelfRef::sCreate<QrealAnimator>("broken");
    box->ca_addChild(anim);
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { anim->prp_readProperty(src); });
    SimpleTask::sProcessAll();
    EXPECT_FALSE(anim->hasExpression());
    EXPECT_DOUBLE_EQ(anim->getEffectiveValue(), 2.5);
    // One message for the one failed build, and the stored value goes on being shown.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains(
        "Binding could not be resolved:\n'nowhere'"));
    // saving again loses nothing of what was read
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { anim->prp_writeProperty(dst); }), data);
    // a deferred build for a property that is gone does not run
    const auto data2 = data;
    {
        // Lives in this block alone, so it is released while its build is still queued.
        const auto gone = SelfRef::sCreate<QrealAnimator>("gone");
        kelotest::readFrom(data2, FileFooter::sCurrentVersion,
                           [&](kReadStream& src) { gone->prp_readProperty(src); });
    }
    // Clears the message of the first failure, so that an empty list speaks for the released
    // number.
    kelotest::clearShownMessages();
    SimpleTask::sProcessAll();
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(MenuFixture, KeyEntriesActOnEverySelectedAnimatorOnce)
{
    QList<qsptr<QrealAnimator>> anims;
    for (int i = 0; i < 3; i++) {
        anims << SelfRef::sCreate<QrealAnimator>(QString("v%1").arg(i));
        scene->ca_addChild(anims.last());
        // With false the first is selected alone, and with true the next two join it, so all three
        // are selected in the end.
        anims.last()->prp_selectionChangeTriggered(i > 0);
    }
    TypeMenu<Property> menu(&qmenu, scene.get(), nullptr);
    for (const auto& anim : anims) {
        anim->setExpression(
            Expression::sCreate("", "", "return 1;", anim.get(), Expression::sQrealAnimatorTester));
        // The setup runs three times on one menu, once for each selected number. The entries must
        // still appear once, and each must act once on a number.
        anim->prp_setupTreeViewMenu(&menu);
    }
    // the expression entries and the key entries once, each with its separator
    EXPECT_EQ(qmenu.actions().count(), 9);
    {
        // Exists in this block alone, so that the service is gone for the check after it.
        struct Dialogs : DialogsInterface
        {
            // Mutable because the overridden methods that fill it are const.
            mutable QStringList asked;
            std::shared_ptr<ShaderEffectCreator>
            execShaderChoice(const QString&,
                             const QList<std::shared_ptr<ShaderEffectCreator>>&) const override
            {
                return nullptr;
            }
            void showExpressionDialog(QrealAnimator* t) const override
            {
                asked << "edit " + t->prp_getName();
            }
            void showApplyExpressionDialog(QrealAnimator* t) const override
            {
                asked << "apply " + t->prp_getName();
            }
            void showDurationSettingsDialog(const QList<DurationRectangle*>&) const override {}
            bool execAnimationToPaint(const AnimationBox*, int&, int&, int&) const override
            {
                return false;
            }
            void showSceneSettingsDialog(Canvas*) const override {}
            void displayMessageToUser(const QString&, int) const override {}
            void showStatusMessage(const QString&, int) const override {}
        } dialogs;
        EXPECT_TRUE(action("Apply Expression...")->isEnabled());
        // One click asks for each number in turn. A repeated setup that added targets again would
        // leave names twice in the list.
        action("Set Expression")->trigger();
        action("Apply Expression...")->trigger();
        EXPECT_EQ(dialogs.asked, QStringList({"edit v0", "edit v1", "edit v2", "apply v0",
                                              "apply v1", "apply v2"}));
    }
    // with no dialogs service left the entries do nothing
    action("Set Expression")->trigger();
    // Closes the open set, so that clearing the three expressions forms a set of its own.
    scene->newUndoRedoSet();
    action("Clear Expression")->trigger();
    for (const auto& anim : anims)
        EXPECT_FALSE(anim->hasExpression());
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Change Expression");
    // One undo gives all three their expressions back, as they were cleared by one action.
    scene->undo();
    for (const auto& anim : anims)
        EXPECT_TRUE(anim->hasExpression());
    action("Add Key(s)")->trigger();
    for (const auto& anim : anims)
        EXPECT_EQ(anim->anim_getKeyCount(), 1);

    // Removes the old entries, since the ones below are looked up by text and the same texts come
    // back.
    qmenu.clear();
    TypeMenu<Property> second(&qmenu, scene.get(), nullptr);
    // Set up from the first row alone. The entries act on the selection, so deleting below still
    // reaches all three numbers.
    anims.first()->prp_setupTreeViewMenu(&second);
    // The keys were just added at the current frame, so there is nothing left to add.
    EXPECT_FALSE(action("Add Key(s)")->isEnabled());
    action("Delete Key(s)")->trigger();
    for (const auto& anim : anims)
        EXPECT_FALSE(anim->anim_hasKeys());
}

// What a number shows and what drives it.
QString shownAndDriven(const QrealAnimator& anim)
{
    // Puts the shown value and the three texts into one string, so that one comparison covers them
    // all. The texts are filled in by a single call, because with separate calls a percent sign
    // and digit in one text could be taken for a place to fill.
    return QString("value %1, expression %2 [%3|%4|%5]")
        .arg(anim.getEffectiveValue())
        .arg(anim.hasExpression())
        .arg(anim.getExpressionBindingsString(), anim.getExpressionDefinitionsString(),
             anim.getExpressionScriptString());
}

// A number pasted through its row's menu is the copied one whole, its expression or the lack
// of one included: a plain value pasted over a scripted number shows, and undo and redo give
// back each state as it was.
TEST_F(MenuFixture, APastedNumberBringsItsExpressionOrNoneUntilUndone)
{
    struct Case
    {
        const char* what;
        // An empty script means a number without an expression. The others use k = 40 from the
        // definitions, so they show 42 and 37.
        QString sourceScript;
        QString targetScript;
        // the source read from a file whose expression does not build: its texts are kept
        bool unbuilt = false;
    };
    const Case cases[] = {
        {"a value over an expression", "", "return k + 2;"},
        {"an expression over a value", "return k + 2;", ""},
        {"an expression over another", "return k + 2;", "return k - 3;"},
        {"texts that do not build over an expression", "", "return k - 3;", true},
    };
    // written by hand: keys, value, the flag and three texts, no expanded rows
    const auto unbuilt = kelotest::written([&](kWriteStream& dst) {
        dst << 0 << 2.5 << true << QString("a = nowhere;\n") << QString("") << QString("return a;");
        dst << 0;
    });
    // the menu of a row, as a right click on it builds it, with its entry by text
    const auto entry = [this](QrealAnimator& anim, const QString& text) {
        // Cleared first, so that the lookup by text finds the entry of this row and not one left
        // from the row before.
        qmenu.clear();
        // Selects this row alone. Otherwise the entry could act on a number selected earlier as
        // well.
        anim.prp_selectionChangeTriggered(false);
        TypeMenu<Property> menu(&qmenu, scene.get(), nullptr);
        anim.prp_setupTreeViewMenu(&menu);
        return action(text);
    };
    // what the view does once a chosen entry or Ctrl+Z has run
    const auto finishAction = [this]() {
        document.actionFinished();
        scene->newUndoRedoSet();
    };
    const auto scripted = [](QrealAnimator& anim, const qreal value, const QString& script) {
        // The stored value is set even when a script hides it, so that undo and redo have both to
        // bring back.
        anim.setCurrentBaseValue(value);
        if (!script.isEmpty())
            anim.setExpression(Expression::sCreate("", "var k = 40;", script, &anim,
                                                   Expression::sQrealAnimatorTester));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = SelfRef::sCreate<QrealAnimator>("source");
        const auto target = SelfRef::sCreate<QrealAnimator>("target");
        scene->ca_addChild(source);
        scene->ca_addChild(target);
        // Source and target store different values, 8 and 5, so a paste that copied the expression
        // but not the value, or the reverse, can be told apart.
        scripted(*source, 8, c.sourceScript);
        scripted(*target, 5, c.targetScript);
        if (c.unbuilt) {
            kelotest::readFrom(unbuilt, FileFooter::sCurrentVersion,
                               [&](kReadStream& src) { source->prp_readProperty(src); });
        }
        finishAction();
        // Both states are taken before the copy. In the first case the target shows 42 from its
        // script and has to show 8 after the paste, with no script left.
        const QString copied = shownAndDriven(*source);
        const QString before = shownAndDriven(*target);

        entry(*source, "Copy")->trigger();
        finishAction();
        QAction* const paste = entry(*target, "Paste");
        // Checks the pointer as well as the state, since the entry is triggered next.
        ASSERT_TRUE(paste && paste->isEnabled());
        paste->trigger();
        finishAction();
        EXPECT_EQ(shownAndDriven(*target), copied);
        // Undo, redo and undo again: the second undo shows that the redo left a state which can be
        // taken back once more.
        for (const bool undo : {true, false, true}) {
            undo ? scene->undo() : scene->redo();
            finishAction();
            EXPECT_EQ(shownAndDriven(*target), undo ? before : copied) << undo;
        }

        // Both are taken out of the scene because the next case adds numbers with the same names.
        scene->ca_removeChild(source);
        scene->ca_removeChild(target);
    }
    // each build of the texts said why it failed
    kelotest::clearShownMessages();
}

} // namespace

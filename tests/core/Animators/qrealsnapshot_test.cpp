/*
 * Checks snapshots of a number animator, which are lists of scaled keys that answer values by
 * themselves, and the iterator that walks over them in samples. Some tests build a snapshot by
 * hand with appendKey, so the expected numbers follow from the arguments; others fill an animator
 * in a scene and look at what makeSnapshot took from it. Frames and values are multiplied as keys
 * enter the snapshot, so lookups must use scaled frames. The iterator carries its own position, so
 * its checks depend on the order of calls.
 */
#include "testanimators.h"

#include "Animators/qrealanimator.h"
#include "Animators/qrealsnapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SnapshotFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QrealAnimator> anim = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "volume");
    void SetUp() override { scene->ca_addChild(anim); }

    std::shared_ptr<QrealKey> addKey(qreal value, int frame)
    {
        const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim.get());
        anim->anim_appendKey(key);
        return key;
    }
    // a curved segment: the handles ease out of prev and into next
    void curve(QrealKey* prev, QrealKey* next, qreal c1Value, qreal c0Value)
    {
        // Dividing by 3. keeps the result fractional. Keys at 30 and 45 give a third of 5, so the
        // handles land on 35 and 40, in order between their keys.
        const qreal third = (next->getRelFrame() - prev->getRelFrame()) / 3.;
        prev->setC1Enabled(true);
        prev->setC1FrameVar(prev->getRelFrame() + third);
        prev->setC1ValueVar(c1Value);
        next->setC0Enabled(true);
        next->setC0FrameVar(next->getRelFrame() - third);
        next->setC0ValueVar(c0Value);
    }
    QList<qreal> keyFrames(const QrealSnapshot& snapshot)
    {
        QList<qreal> result;
        for (const auto& key : snapshot.keys())
            result << key.keyFrame;
        return result;
    }
};

// keys at 0 and 10 with handles on the straight line between them
QrealSnapshot straightLine(qreal frameMultiplier = 1)
{
    // The current value 3 matches neither key, so an answer that ignored the keys would show. The
    // arguments of appendKey are pairs of frame and value: c0 handle, key, c1 handle.
    QrealSnapshot snapshot(3, frameMultiplier, 1);
    snapshot.appendKey(0, 0, 0, 0, 10 / 3., 10 / 3.);
    snapshot.appendKey(20 / 3., 20 / 3., 10, 10, 10, 10);
    return snapshot;
}

} // namespace

TEST(QrealSnapshotTest, ValuesWithoutOneAndTwoKeys)
{
    // Without keys the current value answers at any frame, scaled by the value multiplier: 4 * 0.5
    // = 2.
    QrealSnapshot empty(4, 1, 0.5);
    for (const qreal frame : {-100., 0., 7.5, 1e6})
        EXPECT_DOUBLE_EQ(empty.getValue(frame), 2);

    // A single key holds its value 9 on both sides of its frame, and the current value 4 no longer
    // counts.
    QrealSnapshot one(4, 1, 1);
    one.appendKey(5, 9, 5, 9, 5, 9);
    for (const qreal frame : {-100., 5., 7.5})
        EXPECT_DOUBLE_EQ(one.getValue(frame), 9);

    const auto line = straightLine();
    EXPECT_NEAR(line.getValue(5), 5, 0.01);
    EXPECT_NEAR(line.getValue(2.5), 2.5, 0.01);
    EXPECT_DOUBLE_EQ(line.getValue(-3), 0);
    EXPECT_DOUBLE_EQ(line.getValue(12), 10);
    EXPECT_DOUBLE_EQ(line.getValue(10), 10);
}

TEST(QrealSnapshotTest, MultipliersScaleAppendedKeys)
{
    // Key and handle frames both double: the key moves from 10 to 20, its handle from 20 / 3 to 40
    // / 3. The middle value 5 is then found at frame 10.
    const auto doubled = straightLine(2);
    ASSERT_EQ(doubled.keys().count(), 2);
    EXPECT_DOUBLE_EQ(doubled.keys().at(1).keyFrame, 20);
    EXPECT_DOUBLE_EQ(doubled.keys().at(1).c0Frame, 40 / 3.);
    EXPECT_NEAR(doubled.getValue(10), 5, 0.01);

    QrealSnapshot percent(50, 1, 0.01);
    percent.appendKey(1, 200, 2, 300, 3, 400);
    EXPECT_DOUBLE_EQ(percent.currentValue(), 0.5);
    const auto& key = percent.keys().first();
    EXPECT_DOUBLE_EQ(key.c0Value, 2);
    EXPECT_DOUBLE_EQ(key.keyValue, 3);
    EXPECT_DOUBLE_EQ(key.c1Value, 4);
    EXPECT_DOUBLE_EQ(key.keyFrame, 2);
}

TEST(QrealSnapshotTest, KeySearch)
{
    QrealSnapshot snapshot(0, 1, 1);
    for (const qreal frame : {0, 10, 20, 30, 40})
        snapshot.appendKey(frame, 0, frame, 0, frame, 0);
    // An exact hit on an inner key gives the same id twice, and a frame between keys gives its two
    // neighbours. At or before the first key the answer is 0 and -1, at or after the last -1 and
    // 4, so callers must handle -1 on either side.
    const struct
    {
        qreal frame;
        int prev;
        int next;
    } cases[] = {
        {-5, 0, -1}, {0, 0, -1}, {5, 0, 1},   {10, 1, 1},  {15, 1, 2},
        {20, 2, 2},  {35, 3, 4}, {40, -1, 4}, {45, -1, 4},
    };
    for (const auto& c : cases) {
        int prev;
        int next;
        snapshot.getPrevAndNextKeyId(c.frame, prev, next);
        EXPECT_EQ(prev, c.prev) << "frame " << c.frame;
        EXPECT_EQ(next, c.next) << "frame " << c.frame;
    }
    const QrealSnapshot::KeySnaphot* prevKey;
    const QrealSnapshot::KeySnaphot* nextKey;
    snapshot.getPrevAndNextKey(25, prevKey, nextKey);
    EXPECT_EQ(prevKey, &snapshot.keys().at(2));
    EXPECT_EQ(nextKey, &snapshot.keys().at(3));
    // A search range whose lower id 3 lies above its upper id 2 is empty, so both pointers come
    // back null.
    snapshot.getPrevAndNextKey(25, prevKey, nextKey, 3, 2);
    EXPECT_EQ(prevKey, nullptr);
    EXPECT_EQ(nextKey, nullptr);
}

TEST_F(SnapshotFixture, FollowsTheAnimatorWithinTolerance)
{
    const auto a = addKey(0, 0);
    const auto b = addKey(100, 30);
    const auto c = addKey(-50, 45);
    addKey(-50, 60);
    curve(a.get(), b.get(), 0, 100);
    curve(b.get(), c.get(), 180, -20);

    const auto snapshot = anim->makeSnapshot(2, 0.5);
    ASSERT_EQ(snapshot.keys().count(), 4);
    for (qreal frame = -10; frame <= 70; frame += 0.75) {
        // The frame multiplier 2 puts animator frame 15 at 30 in the snapshot, and the value there
        // is half the animator's. The loop also reaches past both end keys, at 0 and 60.
        const qreal expected = 0.5 * anim->getBaseValue(frame);
        EXPECT_NEAR(snapshot.getValue(2 * frame), expected, 0.1) << "frame " << frame;
    }
    // the iterator runs straight between samples of the curve taken every step
    QrealSnapshot::Iterator it(0, 4, &snapshot);
    EXPECT_FALSE(it.staticValue());
    for (qreal pos = 0; pos <= 140; pos += 0.5) {
        // At position 5.5 the sample starts at 4, so the expected value lies 1.5 / 4 of the way
        // from the value at 4 to the one at 8.
        const qreal sample = 4 * std::floor(pos / 4);
        const qreal prev = snapshot.getValue(sample);
        const qreal next = snapshot.getValue(sample + 4);
        const qreal expected = prev + (pos - sample) / 4 * (next - prev);
        ASSERT_NEAR(it.getValueAndProgress(0.5), expected, 1e-3) << "position " << pos;
    }
}

TEST_F(SnapshotFixture, WithoutKeysHoldsTheCurrentValue)
{
    anim->setCurrentBaseValue(40);
    const auto snapshot = anim->makeSnapshot(48000 / 24., 0.01);
    EXPECT_TRUE(snapshot.keys().isEmpty());
    EXPECT_DOUBLE_EQ(snapshot.getValue(123456), 0.4);
    QrealSnapshot::Iterator it(0, 1000, &snapshot);
    EXPECT_TRUE(it.staticValue());
    for (int i = 0; i < 3000; i++)
        ASSERT_DOUBLE_EQ(it.getValueAndProgress(1), 0.4);
}

TEST_F(SnapshotFixture, RangedSnapshotKeepsTheKeysAroundTheRange)
{
    for (const int frame : {0, 10, 20, 30, 40})
        addKey(frame, frame);
    // The snapshot reaches out to the nearest key strictly outside each end of the range, since a
    // curve inside it depends on them. A key on the bound is not enough: 20 to 20 still takes 10
    // and 30.
    const struct
    {
        int min;
        int max;
        QList<qreal> frames;
    } cases[] = {
        {15, 25, {10, 20, 30}},
        {20, 20, {10, 20, 30}},
        {-10, -5, {0}},
        {50, 60, {40}},
        // nothing after the range: through the last key
        {35, 60, {30, 40}},
        // nothing before it: from the first key
        {-10, 5, {0, 10}},
        {-100, 100, {0, 10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        const auto snapshot = anim->makeSnapshot(c.min, c.max, 1, 1);
        EXPECT_EQ(keyFrames(snapshot), c.frames) << "range " << c.min << " " << c.max;
    }
    const auto values = anim->makeSnapshot(35, 60, 1, 1);
    EXPECT_NEAR(values.getValue(37), 37, 0.05);

    const auto none = SelfRef::sCreate<QrealAnimator>("none");
    EXPECT_TRUE(none->makeSnapshot(0, 10, 1, 1).keys().isEmpty());
}

TEST(QrealSnapshotIteratorTest, InterpolatesBetweenSamples)
{
    QrealSnapshot rising(0, 1, 1);
    // Handles lying on their keys still give a straight line, because frame and value ease by the
    // same amount. The value is the position / 1000, or 0.001 a step, and must not jump where
    // samples meet at 1000, 2000 and so on.
    rising.appendKey(0, 0, 0, 0, 0, 0);
    rising.appendKey(10000, 10, 10000, 10, 10000, 10);
    QrealSnapshot::Iterator it(0, 1000, &rising);
    qreal last = it.getValueAndProgress(1);
    EXPECT_NEAR(last, 0, 1e-4);
    for (int pos = 1; pos < 5000; pos++) {
        const qreal value = it.getValueAndProgress(1);
        ASSERT_NEAR(value - last, 0.001, 1e-6) << "position " << pos;
        ASSERT_NEAR(value, pos / 1000., 1e-4) << "position " << pos;
        last = value;
    }
    // a negative progress answers the value and stays
    const qreal here = it.getValueAndProgress(-1);
    // The position is 5000 after the loop. Had a call moved it, the next value would differ by
    // about 0.001.
    EXPECT_DOUBLE_EQ(it.getValueAndProgress(-1), here);
    EXPECT_DOUBLE_EQ(it.getValueAndProgress(0), here);

    QrealSnapshot flat(0, 1, 1);
    flat.appendKey(0, 5, 0, 5, 0, 5);
    flat.appendKey(10000, 5.00005, 10000, 5.00005, 10000, 5.00005);
    QrealSnapshot::Iterator flatIt(0, 1000, &flat);
    EXPECT_FALSE(flatIt.staticValue());
    // The samples differ by only 0.000005, and the iterator holds one instead of interpolating.
    // Integer division gives the held sample: position 1000 still uses the one at 0, since 999 /
    // 1000 is 0, and 1001 uses the one at 1000.
    for (int pos = 0; pos < 2500; pos++)
        ASSERT_DOUBLE_EQ(flatIt.getValueAndProgress(1), flat.getValue(1000 * ((pos - 1) / 1000)));
}

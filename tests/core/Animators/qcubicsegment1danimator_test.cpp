/*
 * Checks an animator whose value is a one-dimensional cubic curve: blending between keys, change
 * signals, undoable edits, and the binary and XKL forms. The fixture hangs the animator into a
 * scene, which drives its frame and records its undo steps, and collects each emitted curve. Keys
 * are added through the fixture, and tests that look at the undo history first close the setup
 * with newUndoRedoSet. The storage tests write the animator or a key, read the result into a fresh
 * one and compare, or read damaged input and check the error.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/qcubicsegment1danimator.h"
#include "core/ziptestutils.h"

#include <gtest/gtest.h>

using ziptest::chainOf;

namespace {

using CurveKey = InterpolationKeyT<qCubicSegment1D>;

// Every test gets its own scene, animator and list of emitted curves. Tests that count emissions
// clear the list first, since their setup may have filled it.
struct CurveFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<qCubicSegment1DAnimator> anim = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
    QList<qCubicSegment1D> emitted;
    void SetUp() override
    {
        // As a child of the scene the animator follows the scene's frame and finds the undo stack.
        scene->ca_addChild(anim);
        QObject::connect(anim.get(), &qCubicSegment1DAnimator::currentValueChanged,
                         [this](const qCubicSegment1D& seg) { emitted << seg; });
    }

    // Returns the key, so a test can go on to set its handles. Keys made here start with both
    // handles disabled.
    std::shared_ptr<CurveKey> addKey(const qCubicSegment1D& value, int frame)
    {
        const auto key = StdSelfRef::sCreate<CurveKey>(value, frame, anim.get());
        anim->anim_appendKey(key);
        return key;
    }
    // Gives null when there is no key at the frame, which tests use to see that a key is gone.
    CurveKey* keyAt(int frame) { return anim->anim_getKeyAtRelFrame<CurveKey>(frame); }

    QDomElement writeXkl()
    {
        auto exporter = xml.exporter();
        return anim->prp_writePropertyXKL_impl(exporter);
    }
    // Runs the read and returns its error messages. An empty list means success, and the last
    // entry is the specific cause.
    QStringList readXkl(qCubicSegment1DAnimator& target, const QDomElement& ele)
    {
        auto importer = xml.importer();
        return chainOf([&] { target.prp_readPropertyXKL_impl(ele, importer); });
    }
    // Builds the element by hand, so a test can feed attribute texts the writer would not produce.
    QDomElement element(const QList<std::pair<QString, QString>>& attributes)
    {
        auto ele = xml.fDoc.createElement("CubicSegment1D");
        for (const auto& a : attributes)
            ele.setAttribute(a.first, a.second);
        return ele;
    }
    records::XmlContext xml;
};

void expectSame(const qCubicSegment1D& a, const qCubicSegment1D& b)
{
    EXPECT_DOUBLE_EQ(a.p0(), b.p0());
    EXPECT_DOUBLE_EQ(a.c1(), b.c1());
    EXPECT_DOUBLE_EQ(a.c2(), b.c2());
    EXPECT_DOUBLE_EQ(a.p1(), b.p1());
}

// Blending from the flat curve to the rising one with weight w gives c1 = 4w, c2 = 8w and p1 =
// 12w, so a single component is enough to read off the weight.
const qCubicSegment1D gFlat(0, 0, 0, 0);
const qCubicSegment1D gRise(0, 4, 8, 12);

} // namespace

TEST_F(CurveFixture, ValuesAroundKeys)
{
    // Without keys the set value holds at every frame, here checked at frame 50.
    anim->setCurrentValue(gRise);
    expectSame(anim->getValueAtRelFrame(50), gRise);
    addKey(gFlat, 0);
    addKey(gRise, 10);
    // Outside the keys the nearest one holds: frame -5 shows the first curve and frame 25 the
    // last. There is no extrapolation.
    expectSame(anim->getValueAtRelFrame(-5), gFlat);
    expectSame(anim->getValueAtRelFrame(10), gRise);
    expectSame(anim->getValueAtRelFrame(25), gRise);
    // disabled handles: the weight is linear in time
    const auto quarter = anim->getValueAtRelFrame(2.5);
    // Frame 2.5 is a quarter of the way from 0 to 10, so the weight is 0.25 and the components are
    // 1, 2 and 3. At 7.5 the last one is 12 * 0.75 = 9.
    EXPECT_NEAR(quarter.c1(), 1, 1e-3);
    EXPECT_NEAR(quarter.c2(), 2, 1e-3);
    EXPECT_NEAR(quarter.p1(), 3, 1e-3);
    EXPECT_NEAR(anim->getValueAtRelFrame(7.5).p1(), 9, 1e-3);
}

TEST_F(CurveFixture, HandlesShapeTheBlendWeight)
{
    const auto a = addKey(gFlat, 0);
    addKey(gRise, 10);
    // time holds at the first key for a while, so the blend starts late
    a->setC1Enabled(true);
    // The handle reaches out to frame 8 while its value stays at 0, the time of its own key, which
    // flattens the start of the curve.
    a->setC1FrameVar(8);
    a->setC1ValueVar(0);
    // A linear blend would give 3 at this frame. Staying below half of that shows the delay, and
    // the check above 0 shows that the blend has begun all the same.
    EXPECT_LT(anim->getValueAtRelFrame(2.5).p1(), 1.5);
    EXPECT_GT(anim->getValueAtRelFrame(2.5).p1(), 0);
}

TEST_F(CurveFixture, FrameChangesFollowKeysAndSignal)
{
    // With no keys the curve is the same at every frame, so moving to another one emits nothing.
    anim->anim_setAbsFrame(5);
    EXPECT_TRUE(emitted.isEmpty());

    addKey(gFlat, 0);
    addKey(gRise, 10);
    int parentSignals = 0;
    QObject::connect(scene.get(), &Property::prp_currentFrameChanged,
                     [&](UpdateReason) { parentSignals++; });
    // Adding the keys may have emitted curves already, so the list restarts before the frame
    // change.
    emitted.clear();
    scene->anim_setAbsFrame(10);
    expectSame(anim->getCurrentValue(), gRise);
    ASSERT_FALSE(emitted.isEmpty());
    expectSame(emitted.last(), gRise);
    // Only a lower bound, because the test needs the change to reach the scene and not a certain
    // number of reports.
    EXPECT_GE(parentSignals, 1);

    // a frame past the last key shows the same curve: no frame-change report
    parentSignals = 0;
    emitted.clear();
    int ownSignals = 0;
    QObject::connect(anim.get(), &Property::prp_currentFrameChanged,
                     [&](UpdateReason) { ownSignals++; });
    // The frame is set on the animator directly and not through the scene.
    anim->anim_setAbsFrame(20);
    EXPECT_EQ(ownSignals, 0);
    // The two signals differ here: the current value is still emitted once, although the
    // frame-change report stays out because the curve is unchanged.
    EXPECT_EQ(emitted.count(), 1);
}

TEST_F(CurveFixture, KeyValueTransformUndoAndCancel)
{
    addKey(gFlat, 0);
    addKey(gFlat, 10);
    // The scene stands on the second key, so the edits below change that key's value and not a
    // base value.
    scene->anim_setAbsFrame(10);
    scene->newUndoRedoSet();

    anim->prp_startTransform();
    // This passing value shows that a transform keeps only its start and its end: the undo returns
    // to the flat curve and not to this one.
    anim->setCurrentValue(qCubicSegment1D(1, 1, 1, 1));
    anim->setCurrentValue(gRise);
    anim->prp_finishTransform();
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo KeyFrame Change");
    expectSame(keyAt(10)->getValue(), gRise);
    // Halfway to the edited key the weight is 0.5, so p1 is 6. The frames between the keys must
    // follow the new key value.
    EXPECT_NEAR(anim->getValueAtRelFrame(5).p1(), 6, 1e-3);

    scene->undo();
    expectSame(keyAt(10)->getValue(), gFlat);
    // Key and current value are checked separately, because undo has to bring both back in step.
    expectSame(anim->getCurrentValue(), gFlat);
    EXPECT_NEAR(anim->getValueAtRelFrame(5).p1(), 0, 1e-9);
    scene->redo();
    expectSame(keyAt(10)->getValue(), gRise);
    expectSame(anim->getCurrentValue(), gRise);

    // A cancelled transform restores the value from its start in the key and in the shown curve,
    // and leaves nothing to record.
    anim->prp_startTransform();
    anim->setCurrentValue(gFlat);
    anim->prp_cancelTransform();
    expectSame(keyAt(10)->getValue(), gRise);
    expectSame(anim->getCurrentValue(), gRise);
    EXPECT_FALSE(scene->newUndoRedoSet());

    // a finish without a start records nothing
    keyAt(10)->finishValueTransform();
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(CurveFixture, PlainValueTransformAndRecording)
{
    // There are no keys yet, so this edits the base value. Its undo step is named after the
    // property, not after a key change.
    anim->setCurrentValue(gFlat);
    scene->newUndoRedoSet();
    anim->prp_startTransform();
    anim->setCurrentValue(gRise);
    anim->prp_finishTransform();
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo width Change");
    scene->undo();
    expectSame(anim->getCurrentValue(), gFlat);
    scene->redo();
    expectSame(anim->getCurrentValue(), gRise);

    // while recording an edit off the keys first keys the shown value
    addKey(gFlat, 0);
    addKey(gRise, 10);
    scene->anim_setAbsFrame(5);
    // The key appears at the start of the transform, before any value is set. It takes the curve
    // shown at frame 5, halfway between the keys, so p1 is 6.
    anim->prp_startTransform();
    ASSERT_NE(keyAt(5), nullptr);
    EXPECT_NEAR(keyAt(5)->getValue().p1(), 6, 1e-3);
    EXPECT_FALSE(keyAt(5)->getC0Enabled());
    anim->setCurrentValue(gFlat);
    anim->prp_finishTransform();
    scene->newUndoRedoSet();
    // The new key and the edit form one step, so a single undo removes the key instead of only
    // restoring its value.
    scene->undo();
    EXPECT_EQ(keyAt(5), nullptr);
}

TEST_F(CurveFixture, AddKeyOnOccupiedFrameDoesNothing)
{
    addKey(gRise, 3);
    scene->newUndoRedoSet();
    // Frame 3 already has a key. A second one must not appear, and since nothing changes there is
    // no undo step either.
    anim->anim_addKeyAtRelFrame(3);
    EXPECT_EQ(anim->anim_getKeyCount(), 1);
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(CurveFixture, RemovingAllKeysKeepsTheShownCurve)
{
    addKey(gFlat, 0);
    addKey(gRise, 10);
    // Frame 5 shows the halfway curve, and this is the one that has to survive without keys.
    scene->anim_setAbsFrame(5);
    scene->newUndoRedoSet();
    anim->anim_removeAllKeys();
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_FALSE(anim->anim_hasKeys());
    EXPECT_NEAR(anim->getCurrentValue().p1(), 6, 1e-3);
    // The kept curve is now the value at every frame. With the keys, frame 40 would show p1 = 12.
    EXPECT_NEAR(anim->getValueAtRelFrame(40).p1(), 6, 1e-3);
    scene->undo();
    EXPECT_EQ(anim->anim_getKeyCount(), 2);
    // Undo brings back both keys, and the current curve is the same as before because the frame
    // has not moved.
    EXPECT_NEAR(anim->getCurrentValue().p1(), 6, 1e-3);
}

TEST_F(CurveFixture, BinaryRecordsRoundTrip)
{
    // The values differ from each other and from the defaults set by the fixture's plain keys, so
    // a swapped or skipped field shows up in the copy.
    const auto key = addKey(qCubicSegment1D(0.5, 1, 2, 3), 7);
    key->setC1Enabled(true);
    key->setC1FrameVar(9.5);
    key->setC1ValueVar(8.25);
    key->setCtrlsMode(CtrlsMode::corner);
    const QByteArray keyRecord = kelotest::written([&](kWriteStream& dst) { key->writeKey(dst); });
    // The key takes 182 bytes, of which the curve is the last 48.
    ASSERT_EQ(keyRecord.size(), 134 + 48);
    // The copy starts without a frame or value of its own, so what is checked below has to come
    // from the record.
    const auto copy = StdSelfRef::sCreate<CurveKey>(anim.get());
    kelotest::readFrom(keyRecord, 30, [&](kReadStream& src) { copy->readKey(src); });
    EXPECT_EQ(copy->getRelFrame(), 7);
    expectSame(copy->getValue(), key->getValue());
    EXPECT_FALSE(copy->getC0Enabled());
    EXPECT_TRUE(copy->getC1Enabled());
    EXPECT_DOUBLE_EQ(copy->getC1Frame(), 9.5);
    EXPECT_DOUBLE_EQ(copy->getC1Value(), 8.25);
    // the curve closes the record
    EXPECT_EQ(keyRecord.mid(134 + 16, 8), (records::Bytes() << 0.5).fData);

    addKey(gRise, 20);
    // Frame 30 is past the last key at 20, so the current curve is the rising one when the record
    // is written.
    scene->anim_setAbsFrame(30);
    const QByteArray record =
        kelotest::written([&](kWriteStream& dst) { anim->prp_writeProperty_impl(dst); });
    // For two keys this is 4 + 2 * 182 + 48 = 416 bytes.
    ASSERT_EQ(record.size(), 4 + 2 * (134 + 48) + 48);
    const auto read = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
    kelotest::readFrom(record, 30, [&](kReadStream& src) { read->prp_readProperty_impl(src); });
    ASSERT_EQ(read->anim_getKeyCount(), 2);
    expectSame(read->anim_getKeyAtRelFrame<CurveKey>(20)->getValue(), gRise);
    expectSame(read->getCurrentValue(), gRise);
    // Writing the read animator again must give the same bytes, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { read->prp_writeProperty_impl(dst); }),
              record);
}

TEST_F(CurveFixture, BinaryKeyFrameOutsideTheWorkingSpanFailsTheRead)
{
    const auto key = addKey(gRise, 7);
    QByteArray record = kelotest::written([&](kWriteStream& dst) { key->writeKey(dst); });
    // The record opens with the key's frame.
    for (const int frame : {2000000000, -2000000000}) {
        // Overwrites only the four bytes of the frame, so the rest of the record stays valid and
        // the read can fail for no other reason.
        record.replace(0, 4, (records::Bytes() << frame).fData);
        const auto copy = StdSelfRef::sCreate<CurveKey>(anim.get());
        const auto chain = chainOf(
            [&] { kelotest::readFrom(record, 30, [&](kReadStream& src) { copy->readKey(src); }); });
        // Stops the test before last() is called on an empty list.
        ASSERT_FALSE(chain.isEmpty());
        EXPECT_TRUE(chain.last().startsWith("Key frame " + QString::number(frame) + " is outside"))
            << chain.last().toStdString();
    }
}

TEST_F(CurveFixture, XklWithoutKeysWritesTheValue)
{
    anim->setCurrentValue(qCubicSegment1D(0, 1 / 3., 2 / 3., 1));
    const auto ele = writeXkl();
    EXPECT_EQ(ele.tagName(), "CubicSegment1D");
    // Without keys the value is the only attribute, so none of the key lists is written.
    EXPECT_EQ(ele.attributes().count(), 1);
    // Numbers are written with six significant digits, so 1/3 comes back from XKL only
    // approximately, unlike from the binary record.
    EXPECT_EQ(ele.attribute("value"), "0 0.333333 0.666667 1");

    const auto read = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
    // runs of blanks between the numbers are skipped
    EXPECT_TRUE(readXkl(*read, element({{"value", " 0  0.5 1   2 "}})).isEmpty());
    expectSame(read->getCurrentValue(), qCubicSegment1D(0, 0.5, 1, 2));
}

TEST_F(CurveFixture, XklKeysRoundTripWithDisabledHandles)
{
    const auto a = addKey(gFlat, 0);
    const auto b = addKey(gRise, 24);
    // The handles are placed relative to each key. For the key at 24 they lie at frames 16 and 32
    // with values 18 and 26.5.
    for (const auto& key : {a, b}) {
        key->setC0Enabled(true);
        key->setC1Enabled(true);
        key->setC0FrameVar(key->getRelFrame() - 8);
        key->setC0ValueVar(key->getRelFrame() - 6);
        key->setC1FrameVar(key->getRelFrame() + 8);
        key->setC1ValueVar(key->getRelFrame() + 2.5);
    }
    b->setCtrlsMode(CtrlsMode::corner);
    auto ele = writeXkl();
    // Keys are separated by semicolons. Each entry of frames holds the handle before the key, the
    // key itself and the handle after it, and ctrlValues holds the two handle values in the same
    // order.
    EXPECT_EQ(ele.attribute("values"), "0 0 0 0;0 4 8 12");
    EXPECT_EQ(ele.attribute("frames"), "-8 0 8;16 24 32");
    EXPECT_EQ(ele.attribute("ctrlModes"), "1;2");
    EXPECT_EQ(ele.attribute("ctrlValues"), "-6 2.5;18 26.5");

    // One outer handle of each key goes off. Both its frame and its value are then written as "*",
    // so its position is not stored.
    a->setC0Enabled(false);
    b->setC1Enabled(false);
    ele = writeXkl();
    EXPECT_EQ(ele.attribute("frames"), "* 0 8;16 24 *");
    EXPECT_EQ(ele.attribute("ctrlValues"), "* 2.5;18 *");

    // Reads into a fresh animator, so nothing of the keys above can be left over in the result.
    const auto read = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
    ASSERT_TRUE(readXkl(*read, ele).isEmpty());
    ASSERT_EQ(read->anim_getKeyCount(), 2);
    const auto ra = read->anim_getKeyAtRelFrame<CurveKey>(0);
    const auto rb = read->anim_getKeyAtRelFrame<CurveKey>(24);
    expectSame(rb->getValue(), gRise);
    EXPECT_FALSE(ra->getC0Enabled());
    EXPECT_TRUE(ra->getC1Enabled());
    EXPECT_DOUBLE_EQ(ra->getC1Frame(), 8);
    EXPECT_DOUBLE_EQ(ra->getC1Value(), 2.5);
    // a disabled handle lies on its key
    EXPECT_DOUBLE_EQ(ra->getC0Clamped().getRawXValue(), 0);
    EXPECT_DOUBLE_EQ(ra->getC0Clamped().getRawYValue(), 0);
    EXPECT_TRUE(rb->getC0Enabled());
    EXPECT_FALSE(rb->getC1Enabled());
    EXPECT_DOUBLE_EQ(rb->getC0Frame(), 16);
    EXPECT_DOUBLE_EQ(rb->getC0Value(), 18);
    EXPECT_EQ(rb->getCtrlsMode(), CtrlsMode::corner);
    EXPECT_EQ(ra->getCtrlsMode(), CtrlsMode::symmetric);

    // one "*" of a pair is enough to disable the handle
    const auto half = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
    // The first handle has a frame but no value and the second a value but no frame. Both must end
    // up disabled.
    ASSERT_TRUE(readXkl(*half, element({{"values", "0 0 0 0"},
                                        {"frames", "-3 0 *"},
                                        {"ctrlModes", "0"},
                                        {"ctrlValues", "* 5"}}))
                    .isEmpty());
    EXPECT_FALSE(half->anim_getKeyAtRelFrame<CurveKey>(0)->getC0Enabled());
    EXPECT_FALSE(half->anim_getKeyAtRelFrame<CurveKey>(0)->getC1Enabled());
}

TEST_F(CurveFixture, XklReadFailures)
{
    // Most rows damage one attribute and keep the others valid, so the message can be traced to
    // one check. The limits are inclusive of 10000000, and 10000001 is the first frame refused.
    const struct
    {
        QString values;
        QString frames;
        QString ctrlModes;
        QString ctrlValues;
        QString error;
    } cases[] = {
        {"0 0 0 0", "0 1 2", "3", "0 0", "Value outside of enum value range"},
        {"0 0 0 0", "0 1 2", "-1", "0 0", "Value outside of enum value range"},
        // out of range before narrowing: no wrap into a valid mode
        {"0 0 0 0", "0 1 2", "65536", "0 0", "Value outside of enum value range"},
        {"0 0 0 0", "0 1 2", "x", "0 0", "Invalid value x"},
        {"0 0 0 0", "0 1 2;3 4 5", "0;0", "0 0;0 0",
         "The values count does not match the frames count"},
        {"0 0 0 0;1 1 1 1", "0 1 2;3 4 5", "0", "0 0;0 0",
         "The ctrlModes count does not match the frames count"},
        {"0 0 0 0;1 1 1 1", "0 1 2;3 4 5", "0;0", "0 0",
         "The ctrlValues count does not match the frames count"},
        {"0 0 0 0", "0  1 2", "0", "0 0", "Invalid frames count 0  1 2"},
        {"0 0 0 0", "0 1 2", "0", "0 0 0", "Invalid ctrlValues count 0 0 0"},
        {"0 1 2", "0 1 2", "0", "0 0", "Invalid value count '0 1 2'"},
        {"0 0 0 0", "0 1.5 2", "0", "0 0", "Invalid value 1.5"},
        {"", "", "", "", "Invalid frames count "},
        // Found by fuzzing: frames whose difference overflows an int.
        {"0 0 0 0;1 1 1 1", "* -2000000000 *;* 2000000000 *", "0;0", "* *;* *",
         "Key frame -2000000000 is outside -10000000 to 10000000"},
        {"0 0 0 0", "* 10000001 *", "0", "* *",
         "Key frame 10000001 is outside -10000000 to 10000000"},
    };
    for (const auto& c : cases) {
        // A new animator for each row, so the check for keys below speaks about this read alone.
        const auto read = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
        const auto chain = readXkl(*read, element({{"values", c.values},
                                                   {"frames", c.frames},
                                                   {"ctrlModes", c.ctrlModes},
                                                   {"ctrlValues", c.ctrlValues}}));
        ASSERT_FALSE(chain.isEmpty()) << c.error;
        EXPECT_EQ(chain.last(), c.error);
        // The list lengths are compared before any key is made: the rows with unequal counts leave
        // no key, although their first entry is valid.
        EXPECT_FALSE(read->anim_hasKeys()) << c.error;
    }
    // An element without attributes fails with its own message, and the animator is then used
    // again for the next read.
    const auto read = SelfRef::sCreate<qCubicSegment1DAnimator>("width");
    EXPECT_EQ(readXkl(*read, element({})).last(), "No values/frames and no value provided");
    // keys before the bad entry stay
    const auto chain = readXkl(*read, element({{"values", "0 0 0 0;1 1 1 1"},
                                               {"frames", "0 1 2;3 4"},
                                               {"ctrlModes", "0;0"},
                                               {"ctrlValues", "0 0;0 0"}}));
    EXPECT_EQ(chain.last(), "Invalid frames count 3 4");
    // Here the counts match and entries are read in order, so the key at frame 1 is already in
    // place when "3 4" fails. A failed read is not rolled back.
    EXPECT_EQ(read->anim_getKeyCount(), 1);
}

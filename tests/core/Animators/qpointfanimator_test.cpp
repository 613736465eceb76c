/*
 * Checks a two-coordinate animator through its x and y number animators: values, transforms, keys,
 * script arrays and saved records are set on the pair and read back from the two children, or the
 * other way round. A fixture owns the scene and puts the animator into it before each test, so
 * that changes can be gathered into undo sets. The undo tests close the open set before the change
 * and again after it, and then step back. The record tests read into a second animator built with
 * the same names and bounds as the first.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"

#include <QJSEngine>
#include <gtest/gtest.h>

namespace {

// The point is a child of the scene because the undo tests drive the scene's own stack and expect
// changes of the point to land there.
struct PointFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QPointFAnimator> point = SelfRef::sCreate<QPointFAnimator>("position");
    void SetUp() override { scene->ca_addChild(point); }

    // The value comes before the frame, as in the key's constructor: addKey(x, 10, 5) puts the
    // value 10 at frame 5.
    static void addKey(QrealAnimator* anim, qreal value, int frame)
    {
        anim->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, anim));
    }
    static QList<int> frames(QrealAnimator* anim)
    {
        QList<int> result;
        for (const auto key : anim->anim_getKeys())
            result << key->getRelFrame();
        return result;
    }
    // The frame must hold a key, since the result of the lookup is dereferenced at once.
    static qreal keyValue(QrealAnimator* anim, int frame)
    {
        return anim->anim_getKeyAtRelFrame<QrealKey>(frame)->getValue();
    }
};

TEST_F(PointFixture, ForwardsValuesToBothCoordinates)
{
    EXPECT_EQ(point->getXAnimator()->prp_getName(), "x");
    EXPECT_EQ(point->getYAnimator()->prp_getName(), "y");
    EXPECT_EQ(point->getBaseValue(), QPointF(0, 0));
    QList<qreal> xs;
    QList<qreal> ys;
    QObject::connect(point->getXAnimator(), &QrealAnimator::baseValueChanged,
                     [&](qreal v) { xs << v; });
    QObject::connect(point->getYAnimator(), &QrealAnimator::baseValueChanged,
                     [&](qreal v) { ys << v; });
    // One call on the pair gives one signal per coordinate, so each list ends with a single entry.
    point->setBaseValue({3, 4});
    EXPECT_EQ(xs, QList<qreal>{3});
    EXPECT_EQ(ys, QList<qreal>{4});

    // One range serves both coordinates: 500 is cut to 100 and -500 to -100.
    point->setValuesRange(-100, 100);
    point->setBaseValue({500, -500});
    EXPECT_EQ(point->getBaseValue(), QPointF(100, -100));

    // the full constructor sets bounds per coordinate before the value
    const auto bounded = SelfRef::sCreate<QPointFAnimator>(
        QPointF(50, -50), QPointF(0, -10), QPointF(10, 0), QPointF(0.5, 2), "shear");
    // Each coordinate has its own bounds here: 50 in [0, 10] becomes 10, and -50 in [-10, 0]
    // becomes -10.
    EXPECT_EQ(bounded->getBaseValue(), QPointF(10, -10));
    EXPECT_DOUBLE_EQ(bounded->getXAnimator()->getPrefferedValueStep(), 0.5);
    EXPECT_DOUBLE_EQ(bounded->getYAnimator()->getPrefferedValueStep(), 2);
}

TEST_F(PointFixture, SavedValueTransformsAndCancel)
{
    point->setBaseValue({2, 3});
    point->prp_startTransform();
    EXPECT_TRUE(point->getBeingTransformed());
    // Increments count from the values saved at the start of the transform and do not add up. The
    // second call gives 2 + 5 = 7 and 3 - 1 = 2, as if the first had not run.
    point->incSavedValueToCurrentValue(1, 1);
    point->incSavedValueToCurrentValue(5, -1);
    EXPECT_EQ(point->getBaseValue(), QPointF(7, 2));
    // Factors apply to the saved values too: 2 * 2 = 4 and 3 * 10 = 30, not 14 and 20.
    point->multSavedValueToCurrentValue(2, 10);
    EXPECT_EQ(point->getBaseValue(), QPointF(4, 30));
    point->prp_cancelTransform();
    EXPECT_FALSE(point->getBeingTransformed());
    EXPECT_EQ(point->getBaseValue(), QPointF(2, 3));
}

TEST_F(PointFixture, ApplyTransformWithoutKeysIsUndoable)
{
    point->setBaseValue({1, 2});
    // Closes the set holding the setup, so that the undo below takes back the transform alone.
    scene->newUndoRedoSet();
    QMatrix shift;
    shift.translate(10, 0);
    point->applyTransform(shift);
    EXPECT_EQ(point->getBaseValue(), QPointF(11, 2));
    EXPECT_FALSE(point->getXAnimator()->anim_hasKeys());
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(point->getBaseValue(), QPointF(1, 2));
    scene->redo();
    EXPECT_EQ(point->getBaseValue(), QPointF(11, 2));
}

TEST_F(PointFixture, ApplyTransformKeysBothCoordinates)
{
    const auto x = point->getXAnimator();
    const auto y = point->getYAnimator();
    addKey(x, 0, 0);
    addKey(x, 10, 10);
    addKey(y, 4, 5);
    scene->newUndoRedoSet();
    QMatrix m;
    // QMatrix puts each new operation before the earlier ones, so the point is rotated first and
    // moved after: (5, 4) turns to (-4, 5) and ends at (96, 5).
    m.translate(100, 0);
    m.rotate(90); // (x, y) -> (100 - y, x)
    // A rotated coordinate depends on both old ones, so x and y each need keys at the union of
    // their frames, with the missing ones interpolated before the mapping.
    point->applyTransform(m);
    EXPECT_EQ(frames(x), (QList<int>{0, 5, 10}));
    EXPECT_EQ(frames(y), (QList<int>{0, 5, 10}));
    // before: x 0, 5, 10 along its keys; y 4 everywhere
    const QList<QPointF> expected{{96, 0}, {96, 5}, {96, 10}};
    const QList<int> keyFrames{0, 5, 10};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(keyValue(x, keyFrames[i]), expected[i].x(), 1e-9) << keyFrames[i];
        EXPECT_NEAR(keyValue(y, keyFrames[i]), expected[i].y(), 1e-9) << keyFrames[i];
    }
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_NEAR(keyValue(x, 10), 10, 1e-9);
    EXPECT_NEAR(keyValue(y, 5), 4, 1e-9);
}

TEST_F(PointFixture, ScriptValuesAreArrays)
{
    point->setBaseValue({1.5, -2});
    QJSEngine engine;
    for (const QJSValue& value :
         {point->prp_getBaseJSValue(engine), point->prp_getEffectiveJSValue(engine),
          point->prp_getBaseJSValue(engine, 3), point->prp_getEffectiveJSValue(engine, 3)}) {
        ASSERT_TRUE(value.isArray());
        EXPECT_EQ(value.property("length").toInt(), 2);
        EXPECT_DOUBLE_EQ(value.property(0).toNumber(), 1.5);
        EXPECT_DOUBLE_EQ(value.property(1).toNumber(), -2);
    }
}

TEST_F(PointFixture, RoundTripsInBothFormats)
{
    const auto src =
        SelfRef::sCreate<QPointFAnimator>(QPointF(3, 4), QPointF(-50, -50), QPointF(50, 50),
                                          QPointF(1, 1), "horizontal", "vertical", "offset");
    // Just y gets keys, so one record covers a plain coordinate and a keyed one.
    addKey(src->getYAnimator(), -7, 2);
    addKey(src->getYAnimator(), 9.5, 12);

    const auto check = [&](QPointFAnimator& dst) {
        EXPECT_DOUBLE_EQ(dst.getXAnimator()->getCurrentBaseValue(), 3);
        // The frames are asserted first because keyValue needs the keys to exist. A failed ASSERT
        // leaves this lambda, not the test around it.
        ASSERT_EQ(frames(dst.getYAnimator()), (QList<int>{2, 12}));
        EXPECT_DOUBLE_EQ(keyValue(dst.getYAnimator(), 2), -7);
        EXPECT_DOUBLE_EQ(keyValue(dst.getYAnimator(), 12), 9.5);
    };

    const auto data = kelotest::written([&](kWriteStream& dst) { src->prp_writeProperty(dst); });
    // Starts at (0, 0), so the 3 that check expects for x can come from nowhere but the record.
    QPointFAnimator fromStream(QPointF(), QPointF(-50, -50), QPointF(50, 50), QPointF(1, 1),
                               "horizontal", "vertical", "offset");
    kelotest::readFrom(data, 19, [&](kReadStream& s) { fromStream.prp_readProperty(s); });
    check(fromStream);

    records::XmlContext xml;
    const auto ele = src->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Vec2");
    QStringList tags;
    for (auto c = ele.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    // The coordinate tags are fixed: they stay X and Y although the children are named horizontal
    // and vertical.
    EXPECT_EQ(tags, (QStringList{"X", "Y"}));
    QPointFAnimator fromXml(QPointF(), QPointF(-50, -50), QPointF(50, 50), QPointF(1, 1),
                            "horizontal", "vertical", "offset");
    fromXml.prp_readPropertyXKL(ele, xml.importer());
    check(fromXml);
}

TEST_F(PointFixture, NestedPointTakesItsGroupTag)
{
    StaticComplexAnimator group("gradient");
    const auto start = SelfRef::sCreate<QPointFAnimator>("start point");
    group.ca_addChild(start);
    start->setBaseValue({-1, 8});
    records::XmlContext xml;
    const auto ele = group.prp_writePropertyXKL(xml.exporter());
    // Within a group the tag is made from the name, "start point" giving StartPoint, where a point
    // written alone is tagged Vec2.
    const auto child = ele.firstChildElement("StartPoint");
    ASSERT_FALSE(child.isNull());
    EXPECT_FALSE(child.firstChildElement("X").isNull());

    StaticComplexAnimator other("gradient");
    const auto read = SelfRef::sCreate<QPointFAnimator>("start point");
    other.ca_addChild(read);
    other.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_EQ(read->getBaseValue(), QPointF(-1, 8));
}

} // namespace

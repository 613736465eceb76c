/*
 * Checks how animated numbers, points and a box transform are written as SVG. The exported lists
 * are first tested for their form, then played back by a small evaluator and compared with the
 * animator's own value at each frame, within 0.5. That way the tests do not depend on the exact
 * spline numbers. Values that do not change over the exported range are expected as plain
 * attributes, and transforms as nested groups.
 */
#include "testanimators.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Expressions/expression.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

namespace {

// Empty parts are skipped, and a part that is not a number counts as 0.
QList<double> numbers(const QString& text, const QChar separator)
{
    QList<double> out;
    for (const QString& part : text.split(separator, Qt::SkipEmptyParts))
        out << part.toDouble();
    return out;
}

// The value a spline-timed animation gives at the time fraction t, computed the way an SVG
// player does: the key times pick the step, the step's key spline eases it. part picks one
// number of values like "x y".
double smilValueAt(const QDomElement& anim, const double t, const int part = 0)
{
    const QList<double> times = numbers(anim.attribute("keyTimes"), ';');
    QList<double> values;
    // An entry with too few numbers gives 0 for the missing part, since value() then answers an
    // empty string.
    for (const QString& entry : anim.attribute("values").split(';'))
        values << entry.split(' ', Qt::SkipEmptyParts).value(part).toDouble();
    const QStringList splines = anim.attribute("keySplines").split(';');
    int i = 0;
    // Stops at the last step that starts at or before t; the bound keeps i + 1 a valid index. With
    // times 0, 0.5, 1 and t = 0.5, i becomes 1, so a shared boundary belongs to the later step.
    while (i + 2 < times.count() && t >= times.at(i + 1))
        i++;
    if (t >= times.last())
        return values.last();
    const double span = times.at(i + 1) - times.at(i);
    // A step without length counts as finished, which avoids dividing by zero.
    const double p = span > 0 ? (t - times.at(i)) / span : 1;
    const QList<double> c = numbers(splines.at(i), ' ');
    // One coordinate of a cubic curve from 0 to 1 with the inner controls a and b. The term of the
    // starting point is zero and is left out.
    const auto bezier = [](const double a, const double b, const double s) {
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    // The spline gives time and progress as functions of s, so s has to be found for the time p
    // first. With controls between 0 and 1 the time never falls as s grows, so halving the
    // interval works, and 60 halvings are finer than a double can tell. The same s then gives the
    // progress.
    double lo = 0;
    double hi = 1;
    for (int k = 0; k < 60; k++) {
        const double mid = (lo + hi) / 2;
        (bezier(c.at(0), c.at(2), mid) < p ? lo : hi) = mid;
    }
    const double eased = bezier(c.at(1), c.at(3), (lo + hi) / 2);
    return values.at(i) + eased * (values.at(i + 1) - values.at(i));
}

// What SMIL asks of the lists: one time per value, one spline fewer, times rising from
// 0 to 1, every spline number in 0 to 1.
void expectValidSplineAnimation(const QDomElement& anim)
{
    // A failed fatal check leaves only this helper; the calling test goes on.
    ASSERT_FALSE(anim.isNull());
    EXPECT_EQ(anim.attribute("calcMode"), "spline");
    const QList<double> times = numbers(anim.attribute("keyTimes"), ';');
    const int count = anim.attribute("values").split(';').count();
    // split() returns at least one entry, so equal counts also mean that times is not empty when
    // first() and last() are called.
    ASSERT_EQ(times.count(), count);
    EXPECT_EQ(anim.attribute("keySplines").split(';').count(), count - 1);
    EXPECT_EQ(times.first(), 0);
    EXPECT_EQ(times.last(), 1);
    for (int i = 1; i < times.count(); i++)
        EXPECT_LE(times.at(i - 1), times.at(i)) << anim.attribute("keyTimes");
    for (const QString& spline : anim.attribute("keySplines").split(';')) {
        const QList<double> c = numbers(spline, ' ');
        ASSERT_EQ(c.count(), 4) << spline;
        for (const double v : c) {
            EXPECT_GE(v, 0) << spline;
            EXPECT_LE(v, 1) << spline;
        }
    }
}

// One key for addKeys(). The offsets count frames in x and value in y, with the incoming control
// first and the outgoing one second.
struct KeySpec
{
    KeySpec(const int f, const double v, const QPointF& in = {}, const QPointF& out = {})
        : frame(f), value(v), c0(in), c1(out)
    {
    }
    int frame;
    double value;
    // the controls relative to the key; none when both are zero
    QPointF c0;
    QPointF c1;
};

void addKeys(QrealAnimator* const anim, const QList<KeySpec>& keys)
{
    for (const KeySpec& spec : keys) {
        const auto key = StdSelfRef::sCreate<QrealKey>(spec.value, spec.frame, anim);
        anim->anim_appendKey(key);
        // A zero offset leaves the control disabled. Others become absolute: a key of 100 at frame
        // 10 with the offset (-4, 0) gets its control at frame 6 and value 100.
        if (!spec.c0.isNull()) {
            key->setC0Enabled(true);
            key->setC0Frame(spec.frame + spec.c0.x());
            key->setC0Value(spec.value + spec.c0.y());
        }
        if (!spec.c1.isNull()) {
            key->setC1Enabled(true);
            key->setC1Frame(spec.frame + spec.c1.x());
            key->setC1Value(spec.value + spec.c1.y());
        }
    }
}

struct GraphSvg : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QrealAnimator> anim = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "x");

    void SetUp() override { scene->ca_addChild(anim); }
};

TEST_F(GraphSvg, SplineStepsPlayBackTheKeyedValues)
{
    struct Case
    {
        const char* what;
        QList<KeySpec> keys;
        iValueRange exported;
        // spline entries, and the key times, that must appear
        int splines;
        // Compared with the whole keyTimes attribute, not just with its beginning.
        QString timesStart;
    };
    // Key times are fractions of the exported range: a first key at frame 4 of 0 to 10 gives 0.4,
    // a last key at frame 5 gives 0.5. The inner extreme rises from 0 to 60 at frame 5 and falls
    // back. Spline numbers must stay in 0 to 1, so one step cannot go up and down again, and the
    // segment is split at 0.5. For the range 5 to 15 the curve is cut at both ends and stays one
    // step.
    const Case cases[] = {
        {"an eased rise", {{0, 0, {}, {4, 0}}, {10, 100, {-4, 0}, {}}}, {0, 10}, 1, "0;1"},
        {"a falling segment mirrors its controls",
         {{0, 100, {}, {4, 0}}, {10, 0, {-4, 0}, {}}},
         {0, 10},
         1,
         "0;1"},
        {"an inner extreme splits the segment",
         {{0, 0, {}, {3, 80}}, {10, 0, {-3, 80}, {}}},
         {0, 10},
         2,
         "0;0.5;1"},
        {"a first key after the export's start gives a leading flat step",
         {{4, 0, {}, {2, 0}}, {10, 60, {-2, 0}, {}}},
         {0, 10},
         2,
         "0;0.4;1"},
        {"a first key before the export's start is cut there",
         {{0, 0, {}, {4, 0}}, {20, 100, {-4, 0}, {}}},
         {5, 15},
         1,
         "0;1"},
        {"the last key before the export's end holds to it",
         {{0, 0, {}, {1, 0}}, {5, 50, {-1, 0}, {}}},
         {0, 10},
         2,
         "0;0.5;1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anim->anim_removeAllKeys();
        addKeys(anim.get(), c.keys);
        SvgExporter exp(c.exported, 10, false);
        auto parent = exp.createElement("rect");
        anim->saveQrealSVG(exp, parent, c.exported, "x", 1);
        const QDomElement a = parent.firstChildElement("animate");
        expectValidSplineAnimation(a);
        // An animated value must not also be written as a fixed attribute.
        EXPECT_FALSE(parent.hasAttribute("x"));
        EXPECT_EQ(a.attribute("keySplines").split(';').count(), c.splines)
            << a.attribute("keySplines");
        EXPECT_EQ(a.attribute("keyTimes"), c.timesStart);
        const int span = c.exported.max - c.exported.min;
        for (int f = c.exported.min; f <= c.exported.max; f++) {
            // Turns a scene frame into the time fraction of the export: in the range 5 to 15,
            // frame 10 is 0.5.
            const double t = double(f - c.exported.min) / span;
            EXPECT_NEAR(smilValueAt(a, t), anim->getEffectiveValue(f), 0.5) << "frame " << f;
        }
    }
}

TEST_F(GraphSvg, ConstantOverTheRangeOrOneFrameIsAnAttribute)
{
    addKeys(anim.get(), {{0, 3}, {4, 3}, {8, 9}});
    SvgExporter exp({0, 10}, 10, false);
    auto flat = exp.createElement("rect");
    // The value is 3 from frame 0 to 4, and the multiplier 2 makes it 6. The change after frame 4
    // lies outside the range and must not lead to an animation.
    anim->saveQrealSVG(exp, flat, {0, 4}, "x", 2);
    EXPECT_EQ(flat.attribute("x"), "6");
    EXPECT_TRUE(flat.firstChildElement().isNull());

    SvgExporter single({6, 6}, 10, false);
    auto one = single.createElement("g");
    // Frame 6 is halfway between the keys 3 at 4 and 9 at 8, which gives 6. The last argument
    // wraps the number as a transform function.
    anim->saveQrealSVG(single, one, {6, 6}, "transform", 1, true, "rotate");
    EXPECT_EQ(one.attribute("transform"), "rotate(6)");
    EXPECT_TRUE(one.firstChildElement().isNull());
}

TEST_F(GraphSvg, AShiftedAnimatorAnimatesAtItsSceneFrames)
{
    // keys at its own frames 0 and 10 play at the scene's 5 and 15
    const auto group = SelfRef::sCreate<StaticComplexAnimator>("group");
    scene->ca_addChild(group);
    const auto shifted = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "shifted");
    group->ca_addChild(shifted);
    group->prp_setInheritedFrameShift(5, scene.get());
    addKeys(shifted.get(), {{0, 0}, {10, 100}});
    SvgExporter exp({0, 20}, 10, false);
    auto parent = exp.createElement("rect");
    shifted->saveQrealSVG(exp, parent, {0, 20}, "x", 1);
    const QDomElement a = parent.firstChildElement("animate");
    expectValidSplineAnimation(a);
    // The keys play at 5 and 15 of 20, so at 0.25 and 0.75, with flat steps before and after them.
    // The playback below is compared at absolute frames for the same reason.
    EXPECT_EQ(a.attribute("keyTimes"), "0;0.25;0.75;1");
    for (int f = 0; f <= 20; f++)
        EXPECT_NEAR(smilValueAt(a, f / 20.), shifted->getEffectiveValueAtAbsFrame(f), 0.5) << f;
}

TEST_F(GraphSvg, AnExpressionIsWrittenAsItsKeysAndKept)
{
    anim->setExpression(Expression::sCreate("f = $frame", "", "return 3 * f;", anim.get(),
                                            Expression::sQrealAnimatorTester));
    ASSERT_TRUE(anim->hasValidExpression());
    SvgExporter exp({0, 10}, 10, false);
    auto parent = exp.createElement("rect");
    anim->saveQrealSVG(exp, parent, {0, 10}, "x", 1);
    const QDomElement a = parent.firstChildElement("animate");
    expectValidSplineAnimation(a);
    for (int f = 0; f <= 10; f++)
        EXPECT_NEAR(smilValueAt(a, f / 10.), 3 * f, 0.5) << f;
    // Writing must leave the animator as it was: the expression is still set and no keys stay
    // behind.
    EXPECT_TRUE(anim->hasExpression());
    EXPECT_FALSE(anim->anim_hasKeys());
}

TEST_F(GraphSvg, PointsWithOneOrBothCoordinatesAnimated)
{
    const auto point = SelfRef::sCreate<QPointFAnimator>("pos");
    scene->ca_addChild(point);
    point->setBaseValue(QPointF(3, 7));
    // Only x gets keys, so y stays at its base value of 7.
    addKeys(point->getXAnimator(), {{0, 0}, {10, 100}});
    SvgExporter exp({0, 10}, 10, false);
    const QDomElement child = exp.createElement("rect");

    // One animated coordinate needs no second group: each entry pairs the changing x with the
    // fixed 7.
    const QDomElement onlyX = saveSVG_Split(point.get(), {0, 10}, 1, 0, "translate", exp, child);
    EXPECT_TRUE(onlyX.firstChildElement("g").isNull());
    const QDomElement ax = onlyX.firstChildElement("animateTransform");
    expectValidSplineAnimation(ax);
    EXPECT_EQ(ax.attribute("type"), "translate");
    for (const QString& entry : ax.attribute("values").split(';'))
        EXPECT_TRUE(entry.endsWith(" 7")) << entry;
    EXPECT_EQ(onlyX.firstChildElement("rect"), child);

    addKeys(point->getYAnimator(), {{0, 10}, {10, 20}});
    // With both coordinates animated, x goes on the outer group and y on the inner one. Each fills
    // the other coordinate with 1, which changes nothing in a scale, so the two groups together
    // give the point's own pair.
    const QDomElement both = saveSVG_Split(point.get(), {0, 10}, 1, 1, "scale", exp, child);
    const QDomElement inner = both.firstChildElement("g");
    ASSERT_FALSE(inner.isNull());
    // The comparison is by node identity, so this shows that the very same child now sits in the
    // inner group.
    EXPECT_EQ(inner.firstChildElement("rect"), child);
    for (int f = 0; f <= 10; f++) {
        const double t = f / 10.;
        const QDomElement outerAnim = both.firstChildElement("animateTransform");
        const QDomElement innerAnim = inner.firstChildElement("animateTransform");
        EXPECT_NEAR(smilValueAt(outerAnim, t, 0), point->getEffectiveValue(f).x(), 0.5);
        EXPECT_EQ(smilValueAt(outerAnim, t, 1), 1);
        EXPECT_EQ(smilValueAt(innerAnim, t, 0), 1);
        EXPECT_NEAR(smilValueAt(innerAnim, t, 1), point->getEffectiveValue(f).y(), 0.5);
    }
}

TEST(BoxTransformSvg, StaticTransformFromOutsideIn)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto transform = SelfRef::sCreate<BoxTransformAnimator>();
    scene->ca_addChild(transform);
    transform->setPosition(10, 20);
    transform->setRotation(30);
    transform->setPivot(5, 5);
    SvgExporter exp({0, 10}, 10, false);
    const QDomElement child = exp.createElement("rect");
    QDomElement ele = transform->saveSVG(exp, {0, 10}, child);
    QStringList chain;
    while (ele != child) {
        QString text = ele.attribute("transform");
        if (ele.hasAttribute("opacity"))
            text += " opacity " + ele.attribute("opacity");
        chain << text;
        // Each wrapper must hold exactly one node. This also ends the loop if the child is never
        // met, because a null element has no child nodes.
        ASSERT_EQ(ele.childNodes().count(), 1) << chain.join(" | ");
        ele = ele.firstChildElement();
    }
    // SVG applies the innermost transform first: content is shifted by minus the pivot, skewed,
    // scaled, rotated, moved to its position and shifted back by the pivot. Scale and skew get
    // their groups even when they change nothing, and the opacity sits on the innermost group.
    EXPECT_EQ(chain, QStringList({"translate(5 5)", "translate(10 20)", "rotate(30)", "scale(1 1)",
                                  "skewX(0) skewY(0)", "translate(-5 -5) opacity 1"}));
}

} // namespace

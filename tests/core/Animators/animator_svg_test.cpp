/*
 * Checks how an animator writes its value into an SVG element. A value that holds over the
 * exported frames becomes a plain attribute, and one that changes becomes a child element with
 * lists of values and key times. Each test sets keys or a constant on the animator, calls saveSVG
 * with a function that turns a frame into text, and reads the attributes back from the element.
 */
#include "testanimators.h"

#include "Animators/qrealanimator.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

namespace {

struct SvgFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QrealAnimator> anim = SelfRef::sCreate<QrealAnimator>("x");
    qsptr<QrealAnimator> other = SelfRef::sCreate<QrealAnimator>("y");
    // Frames 0 to 10 at 10 frames per second without looping, which gives the duration of 1s
    // expected below. It is declared before the element because members are initialised in that
    // order and the element is created by it.
    SvgExporter exp{{0, 10}, 10, false};
    QDomElement parent = exp.createElement("rect");

    void SetUp() override
    {
        scene->ca_addChild(anim);
        scene->ca_addChild(other);
    }
    // In each point x is the frame and y the value.
    static void addKeys(QrealAnimator* a, const QList<QPointF>& frameValues)
    {
        for (const auto& fv : frameValues)
            a->anim_appendKey(StdSelfRef::sCreate<QrealKey>(fv.y(), int(fv.x()), a));
    }
    // The returned function keeps the plain pointer, so the animator must outlive it. Values are
    // cut to four significant digits, which keeps the expected strings short.
    std::function<QString(int)> valueAt(QrealAnimator* a)
    {
        return [a](int frame) { return QString::number(a->getBaseValue(frame), 'g', 4); };
    }
    // Null when saveSVG added no child, that is, when the value went into an attribute.
    QDomElement animation() const { return parent.firstChildElement(); }
};

TEST_F(SvgFixture, ConstantValueIsAPlainAttribute)
{
    anim->setCurrentBaseValue(3);
    anim->saveSVG(exp, parent, {0, 10}, "x", valueAt(anim.get()));
    EXPECT_EQ(parent.attribute("x"), "3");
    EXPECT_TRUE(animation().isNull());

    // a transform joins what the element already holds; nothing leads with a blank
    parent.setAttribute("transform", "translate(1 2)");
    anim->saveSVG(exp, parent, {0, 10}, "transform", valueAt(anim.get()), true, "rotate");
    EXPECT_EQ(parent.attribute("transform"), "translate(1 2) rotate(3)");
    auto bare = exp.createElement("g");
    anim->saveSVG(exp, bare, {0, 10}, "transform", valueAt(anim.get()), true, "scale");
    EXPECT_EQ(bare.attribute("transform"), "scale(3)");

    // a literal calc mode stays a calc mode, not the transform form
    auto literal = exp.createElement("rect");
    // A string literal converts to bool by a built-in conversion, which C++ prefers over building
    // a QString, so this call could easily end up in the overload that takes the transform flag.
    anim->saveSVG(exp, literal, {0, 10}, "x", valueAt(anim.get()), "linear", {});
    EXPECT_EQ(literal.attribute("x"), "3");

    // one exported frame has nothing to animate over
    addKeys(anim.get(), {{0, 0}, {10, 10}});
    // The export covers frame 4 alone, where the line from 0 to 10 has the value 4.
    SvgExporter single({4, 4}, 24, false);
    auto ele = single.createElement("rect");
    anim->saveSVG(single, ele, {4, 4}, "x", valueAt(anim.get()));
    EXPECT_EQ(ele.attribute("x"), "4");
    EXPECT_TRUE(ele.firstChildElement().isNull());
}

TEST_F(SvgFixture, KeyTimesFollowIdenticalRanges)
{
    struct Case
    {
        const char* what;
        QList<QPointF> keys;
        iValueRange range;
        QString values;
        QString keyTimes;
    };
    // A stretch with one value is written by its two ends, and a changing one frame by frame. In
    // the second case 0 to 4 gives 0;0 at times 0 and 0.4, then frames 5 to 10 follow singly. The
    // last case asks for 20 frames but stops at the exporter's 10.
    const Case cases[] = {
        {"linear over the whole export",
         {{0, 0}, {10, 10}},
         {0, 10},
         "0;1;2;3;4;5;6;7;8;9;10",
         "0;0.1;0.2;0.3;0.4;0.5;0.6;0.7;0.8;0.9;1"},
        {"constant, then changing",
         {{0, 0}, {4, 0}, {10, 6}},
         {0, 10},
         "0;0;1;2;3;4;5;6",
         "0;0.4;0.5;0.6;0.7;0.8;0.9;1"},
        {"changing, then held to the end", {{0, 0}, {2, 4}}, {0, 10}, "0;2;4;4", "0;0.1;0.2;1"},
        {"range beyond the exported frames",
         {{0, 0}, {10, 10}},
         {0, 20},
         "0;1;2;3;4;5;6;7;8;9;10",
         "0;0.1;0.2;0.3;0.4;0.5;0.6;0.7;0.8;0.9;1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anim->anim_removeAllKeys();
        // A fresh element for each case, as the animation child of the case before would otherwise
        // be found first.
        parent = exp.createElement("rect");
        addKeys(anim.get(), c.keys);
        anim->saveSVG(exp, parent, c.range, "x", valueAt(anim.get()));
        const auto ele = animation();
        ASSERT_EQ(ele.tagName(), "animate");
        EXPECT_FALSE(parent.hasAttribute("x"));
        EXPECT_EQ(ele.attribute("values"), c.values);
        EXPECT_EQ(ele.attribute("keyTimes"), c.keyTimes);
        EXPECT_EQ(ele.attribute("calcMode"), "linear");
        EXPECT_EQ(ele.attribute("attributeName"), "x");
        EXPECT_EQ(ele.attribute("dur"), "1s");
        EXPECT_EQ(ele.attribute("fill"), "freeze");
        EXPECT_FALSE(ele.hasAttribute("type"));
    }
}

TEST_F(SvgFixture, InfluencerSplitsAConstantStretch)
{
    anim->setCurrentBaseValue(2);
    // The animator itself stays at 2, but the influencer changes between frames 3 and 6. The held
    // stretches are therefore 0 to 3 and 6 to 10, with 4 and 5 written singly, which makes six
    // equal values.
    addKeys(other.get(), {{0, 0}, {3, 0}, {6, 5}});
    anim->saveSVG(exp, parent, {0, 10}, "x", valueAt(anim.get()), "discrete", {other.get()});
    const auto ele = animation();
    ASSERT_FALSE(ele.isNull());
    EXPECT_EQ(ele.attribute("calcMode"), "discrete");
    EXPECT_EQ(ele.attribute("values"), "2;2;2;2;2;2");
    EXPECT_EQ(ele.attribute("keyTimes"), "0;0.3;0.4;0.5;0.6;1");
}

TEST_F(SvgFixture, AnimatedTransformLoops)
{
    // Four frames at 2 frames per second last 2s, and each frame is a quarter of the time. A
    // looping export repeats instead of freezing at the end, so there must be no fill attribute.
    SvgExporter looping({0, 4}, 2, true);
    auto ele = looping.createElement("g");
    addKeys(anim.get(), {{0, 0}, {4, 90}});
    anim->saveSVG(looping, ele, {0, 4}, "transform", valueAt(anim.get()), true, "rotate");
    const auto a = ele.firstChildElement();
    ASSERT_EQ(a.tagName(), "animateTransform");
    EXPECT_EQ(a.attribute("type"), "rotate");
    EXPECT_EQ(a.attribute("dur"), "2s");
    EXPECT_EQ(a.attribute("repeatCount"), "indefinite");
    EXPECT_FALSE(a.hasAttribute("fill"));
    EXPECT_EQ(a.attribute("keyTimes"), "0;0.25;0.5;0.75;1");
    EXPECT_FALSE(ele.hasAttribute("transform"));
}

} // namespace

#include "svgexporter.h"
#include "svgexporthelpers.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {

TEST(SvgExportHelpers, AddressIdsAndLoopAttributes)
{
    EXPECT_EQ(SvgExportHelpers::ptrToStr(reinterpret_cast<const void*>(0xabc)),
              "0x0000000000000abc");
    const int object = 0;
    const QString id = SvgExportHelpers::ptrToStr(&object);
    EXPECT_EQ(id.length(), 18);
    EXPECT_EQ(id, SvgExportHelpers::ptrToStr(&object));

    QDomDocument doc;
    auto looping = doc.createElement("animate");
    SvgExportHelpers::assignLoop(looping, true);
    EXPECT_EQ(looping.attribute("repeatCount"), "indefinite");
    EXPECT_FALSE(looping.hasAttribute("fill"));
    auto held = doc.createElement("animate");
    SvgExportHelpers::assignLoop(held, false);
    EXPECT_EQ(held.attribute("fill"), "freeze");
    EXPECT_FALSE(held.hasAttribute("repeatCount"));
}

TEST(SvgExportHelpers, VisibilityOverPartOfTheExport)
{
    const struct
    {
        iValueRange export_;
        iValueRange visible;
        QString values;
        QString keyTimes;
        QString dur;
    } cases[] = {
        {{0, 100}, {20, 59}, "hidden;visible;hidden;hidden", "0;0.2;0.6;1", "4s"},
        {{0, 100}, {0, 59}, "visible;hidden;hidden", "0;0.6;1", "4s"},
        {{0, 100}, {20, 99}, "hidden;visible;hidden", "0;0.2;1", "4s"},
        {{0, 100}, {20, 500}, "hidden;visible;hidden", "0;0.2;1", "4s"},
        // a start before the export keeps the key times within [0, 1]
        {{10, 110}, {-50, 59}, "visible;hidden;hidden", "0;0.5;1", "4s"},
        {{0, 50}, {0, 9}, "visible;hidden;hidden", "0;0.2;1", "2s"},
    };
    for (const auto& c : cases) {
        SvgExporter exp(c.export_, 25, true);
        auto ele = exp.createElement("text");
        SvgExportHelpers::assignVisibility(exp, ele, c.visible);
        EXPECT_EQ(ele.attribute("visibility"), "hidden");
        const auto anim = ele.firstChildElement("animate");
        ASSERT_FALSE(anim.isNull()) << c.values.toStdString();
        EXPECT_EQ(anim.attribute("attributeName"), "visibility");
        EXPECT_EQ(anim.attribute("values"), c.values);
        EXPECT_EQ(anim.attribute("keyTimes"), c.keyTimes);
        EXPECT_EQ(anim.attribute("dur"), c.dur);
        EXPECT_EQ(anim.attribute("repeatCount"), "indefinite");
        EXPECT_FALSE(anim.hasAttribute("calcMode"));
    }

    SvgExporter exp({0, 100}, 25, false);
    auto whole = exp.createElement("text");
    SvgExportHelpers::assignVisibility(exp, whole, {-5, 100});
    EXPECT_FALSE(whole.hasAttribute("visibility"));
    EXPECT_TRUE(whole.firstChildElement().isNull());

    SvgExporter single({7, 7}, 25, false);
    auto missed = single.createElement("text");
    SvgExportHelpers::assignVisibility(single, missed, {8, 9});
    EXPECT_EQ(missed.attribute("visibility"), "hidden");
    EXPECT_TRUE(missed.firstChildElement().isNull());
}

} // namespace

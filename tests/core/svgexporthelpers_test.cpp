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

} // namespace

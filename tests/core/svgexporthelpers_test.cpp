/*
 * Checks the building blocks of the SVG export on exporters that have no scene and write no file.
 * Each exporter serves as the document, the frame range and the store of ids; the helpers add
 * attributes or child elements to it, and the tests read those back from the DOM. Covered are
 * definition ids, loop attributes, visibility animations and embedded images.
 */
#include "svgexporter.h"
#include "svgexporthelpers.h"

#include "support/kelotest.h"

#include <QDomDocument>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Ids are counted per kind in the order asked, whatever the objects' addresses: a valid XML
// name, and the same again in the next export.
TEST(SvgExportHelpers, DefinitionIdsAndLoopAttributes)
{
    // Only the addresses matter. The higher one is asked for first, so numbering by address would
    // give different ids from numbering by request.
    const int objects[2] = {};
    SvgExporter exp({0, 0});
    EXPECT_EQ(exp.defId("filter", &objects[1]), "filter1");
    EXPECT_EQ(exp.defId("gradient", &objects[1]), "gradient1");
    EXPECT_EQ(exp.defId("filter", &objects[0]), "filter2");
    EXPECT_EQ(exp.defId("filter", &objects[1]), "filter1");
    // The extra number is part of what identifies a definition: the same object with 7 and with 3
    // gets two ids, numbered by request and not by that value.
    EXPECT_EQ(exp.defId("frame", &objects[0], 7), "frame1");
    EXPECT_EQ(exp.defId("frame", &objects[0], 3), "frame2");
    // The counters belong to one exporter: the object that was filter2 above is filter1 here.
    SvgExporter next({0, 0});
    EXPECT_EQ(next.defId("filter", &objects[0]), "filter1");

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
    // Key times are frame offsets divided by max - min, and hiding starts on the frame after the
    // last visible one. For export 0..100 and visible 20..59 that gives 20/100 = 0.2 and (59 +
    // 1)/100 = 0.6, and 100 frames at 25 per second last 4s. With visible 20..99 the end falls on
    // 100/100 = 1, so no separate hiding step is listed.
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
        // The plain attribute is hidden even where the first animated value is visible; the
        // animation overrides it while it applies.
        EXPECT_EQ(ele.attribute("visibility"), "hidden");
        const auto anim = ele.firstChildElement("animate");
        ASSERT_FALSE(anim.isNull()) << c.values.toStdString();
        EXPECT_EQ(anim.attribute("attributeName"), "visibility");
        EXPECT_EQ(anim.attribute("values"), c.values);
        EXPECT_EQ(anim.attribute("keyTimes"), c.keyTimes);
        EXPECT_EQ(anim.attribute("dur"), c.dur);
        EXPECT_EQ(anim.attribute("repeatCount"), "indefinite");
        // Visibility can't be interpolated, so its values switch at the key times without a
        // calcMode.
        EXPECT_FALSE(anim.hasAttribute("calcMode"));
    }

    SvgExporter exp({0, 100}, 25, false);
    auto whole = exp.createElement("text");
    // A range that covers the whole export, here -5..100 over 0..100, leaves the element
    // untouched.
    SvgExportHelpers::assignVisibility(exp, whole, {-5, 100});
    EXPECT_FALSE(whole.hasAttribute("visibility"));
    EXPECT_TRUE(whole.firstChildElement().isNull());

    // shown on no exported frame, one frame or many: hidden, with no animation whose
    // key times would run outside 0..1 or backwards
    const struct
    {
        iValueRange export_;
        iValueRange visible;
    } missing[] = {{{7, 7}, {8, 9}}, {{10, 20}, {0, 8}}, {{10, 20}, {0, 9}}, {{0, 10}, {11, 30}}};
    // By the same arithmetic, 7..7 has a span of 0 to divide by, 0..8 in 10..20 would end at (9 -
    // 10)/10 = -0.1, 0..9 would end at exactly 0, and 11..30 in 0..10 would start at 1.1.
    for (const auto& c : missing) {
        SvgExporter exp(c.export_, 25, false);
        auto missed = exp.createElement("text");
        SvgExportHelpers::assignVisibility(exp, missed, c.visible);
        EXPECT_EQ(missed.attribute("visibility"), "hidden") << c.visible.min;
        EXPECT_TRUE(missed.firstChildElement().isNull()) << c.visible.min;
    }
}

TEST(SvgExportHelpers, EmbeddedImagesDecodeBackAndFailuresAreReportedOnce)
{
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    // One red pixel with unequal coordinates shows up swapped axes or color channels after
    // decoding.
    frame.setPixelColor(5, 7, QColor(255, 0, 0));
    SvgExporter exp({0, 10}, 24, false);
    SvgExportHelpers::defImage(exp, frame, "frame");
    const QDomElement image = exp.defs().lastChildElement("image");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.attribute("id"), "frame");
    EXPECT_EQ(image.attribute("x"), "0");
    EXPECT_EQ(image.attribute("y"), "0");
    EXPECT_EQ(image.attribute("width"), "1920");
    EXPECT_EQ(image.attribute("height"), "1080");
    const QString href = image.attribute("xlink:href");
    const QString prefix = "data:image/png;base64,";
    ASSERT_TRUE(href.startsWith(prefix));
    // compressed: a plain frame at full quality would take megabytes
    EXPECT_LT(href.size(), 100000);
    EXPECT_FALSE(href.contains(QChar(0)));
    const QImage decoded =
        QImage::fromData(QByteArray::fromBase64(href.mid(prefix.size()).toLatin1()));
    EXPECT_EQ(decoded.size(), frame.size());
    EXPECT_EQ(decoded.pixelColor(5, 7), QColor(255, 0, 0));
    // the document stays well-formed
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(exp.doc().toString()));

    kelotest::clearShownMessages();
    // Both null images go to the same exporter. Each call still adds an element with its id and
    // zero size but no href, while only one message appears for the two.
    SvgExportHelpers::defImage(exp, QImage(), "none");
    SvgExportHelpers::defImage(exp, QImage(), "none2");
    const QDomElement empty = exp.defs().lastChildElement("image");
    EXPECT_EQ(empty.attribute("id"), "none2");
    EXPECT_EQ(empty.attribute("width"), "0");
    EXPECT_EQ(empty.attribute("height"), "0");
    EXPECT_FALSE(empty.hasAttribute("xlink:href"));
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(asDataUri(QImage()).isEmpty());
}

} // namespace

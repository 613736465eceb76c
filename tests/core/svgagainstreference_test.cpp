/*
 * Compares pictures of SVG files drawn in two ways: by the scene and by a separate reference
 * converter. One test goes from file to scene, importing small drawings; the other goes from scene
 * to file, exporting a scene and letting the converter draw the result. Both work at 128 by 128
 * pixels, write into the fixture's temporary directory and pass when the mean difference stays
 * within one shared limit.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "Ora/creatorora.h"
#include "svgexporter.h"
#include "svgimporter.h"

#include "core/svgrendercompare.h"
#include "support/kelotest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Small drawings imported and drawn beside the reference converter's picture of the same
// file; each one fails when a rule of SVG that it shows is read wrongly.
namespace {

constexpr QSize kSize(128, 128);
constexpr double kMaxMeanLevels = 2;

// The size in the root matches kSize and there is no viewBox, so one user unit is one pixel and
// coordinates in the cases can be read as pixels.
QString svgOf(const QString& content)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\">" + content +
           "</svg>";
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // A short write counts as failure too. The file is closed on return, before anyone reads it.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each test gets a directory of its own, but within a test the cases reuse the same file names, so
// a case has to be finished before the next one writes.
class SvgAgainstReference : public ::testing::Test
{
protected:
    QImage reference(const QString& svgPath)
    {
        return svgrender::reference(svgPath, kSize, dir.filePath("reference.png"));
    }

    // the file imported into a scene and drawn there
    QImage imported(const QString& svgPath)
    {
        return svgrender::scene(kSize, [&](Canvas& scene) {
            // Gradients in the file are created in the scene the box is going into. When no box
            // comes back the scene stays empty, and the comparison is what reports it.
            const auto box = ImportSVG::loadSVGFile(
                svgPath, [&scene]() -> Gradient* { return scene.createNewGradient(); });
            if (box)
                scene.addContained(box);
        });
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SvgAgainstReference, ImportDrawsAsTheConverterDoes)
{
    // Numbers behind some cases: at 96 pixels an inch, 0.25in and 18pt are both 24 pixels, 25.4mm
    // and 2.54cm are both 96, and 4.5pt is 6. A stroke of 3 under scale(2) is 6 pixels wide, and
    // would be 12 if scaled twice. The default fill shows in two squares running the same way
    // round: the nonzero rule fills the inner one, while the even-odd rule would leave a hole.
    const struct
    {
        // Names the case in a failure, as the drawings themselves are hard to tell apart there.
        const char* rule;
        // Only what goes inside the root element; svgOf adds the rest. In the opacity cases shapes
        // or strokes overlap, since only there does fading the whole differ from fading each part.
        const char* content;
    } cases[] = {
        {"style declarations trimmed",
         "<rect x='16' y='16' width='96' height='96' style='stroke:none; fill:#000000'/>"},
        {"style over presentation attribute",
         "<rect x='16' y='16' width='96' height='96' fill='#ffffff' style='fill:#000000'/>"},
        {"transform list with exponents",
         "<g transform='translate(64 64) scale(2)'><rect x='-16' y='-16' width='32' height='32' "
         "fill='#0000ff' transform='rotate(4.5e1) scale(1e0)'/></g>"},
        {"stroke width scaled once",
         "<rect x='10' y='10' width='40' height='40' fill='none' stroke='#ff0000' "
         "transform='scale(2)' style='stroke-width:3'/>"},
        {"radial gradient ends at r",
         "<defs><radialGradient id='g' gradientUnits='userSpaceOnUse' cx='64' cy='64' r='40'>"
         "<stop offset='0' stop-color='#ffffff'/><stop offset='1' stop-color='#000080'/>"
         "</radialGradient></defs><rect width='128' height='128' fill='url(#g)'/>"},
        {"black nonzero fill by default",
         "<path d='M16 16 H112 V112 H16 Z M40 40 H88 V88 H40 Z'/>"},
        {"lengths with units",
         "<rect x='0.25in' y='18pt' width='25.4mm' height='2.54cm' fill='#008000' "
         "stroke='#000000' style='stroke-width:4.5pt'/>"},
        {"presentation stroke width and opacity",
         "<rect x='24' y='24' width='80' height='80' fill='none' stroke='#000000' "
         "stroke-width='12' opacity='0.5'/>"},
        {"stop offsets in the shape's box",
         "<defs><linearGradient id='l'><stop offset='25%' stop-color='#ff0000'/>"
         "<stop offset='0.75' stop-color='#0000ff'/></linearGradient></defs>"
         "<rect x='16' y='32' width='96' height='64' fill='url(#l)'/>"},
        {"group opacity composites as one",
         "<g opacity='0.5'><rect x='16' y='16' width='64' height='64' fill='#ff0000'/>"
         "<rect x='48' y='48' width='64' height='64' fill='#0000ff'/></g>"},
        {"shape opacity fades fill and stroke as one",
         "<rect x='24' y='24' width='80' height='80' fill='#ff0000' stroke='#0000ff' "
         "stroke-width='24' opacity='0.5'/>"
         "<circle cx='64' cy='64' r='20' fill='#00ff00' stroke='#000000' stroke-width='10' "
         "style='opacity:0.4'/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const QString path = dir.filePath("drawing.svg");
        ASSERT_TRUE(writeFile(path, svgOf(c.content).toUtf8()));
        const QImage expected = reference(path);
        // Without a reference there is nothing to compare, so the test ends here and the remaining
        // cases do not run.
        ASSERT_FALSE(expected.isNull()) << "the converter did not draw the file";
        const QImage drawn = imported(path);
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_LE(svgrender::meanDifference(drawn, expected), kMaxMeanLevels);
    }
}

// What the scene draws is what the export writes: a plain group's opacity takes no
// part in either, a layer's does in both.
TEST_F(SvgAgainstReference, ExportWritesWhatTheSceneDraws)
{
    for (const kBoxType type : {kBoxType::group, kBoxType::layer}) {
        SCOPED_TRACE(type == kBoxType::group ? "group" : "layer");
        // Builds the scene for either container type, so that the two runs differ in nothing but
        // the type.
        const auto build = [type](Canvas& scene) {
            const auto container = SelfRef::sCreate<ContainerBox>("half", type);
            for (const auto& [corner, colour] :
                 {std::make_pair(QPointF(16, 16), QColor(Qt::red)),
                  std::make_pair(QPointF(48, 48), QColor(Qt::blue))}) {
                const auto box = SelfRef::sCreate<RectangleBox>();
                // The squares cover 16 to 80 and 48 to 112 on both axes. They overlap from 48 to
                // 80, where opacity applied to the container as a whole looks different from
                // opacity applied to each square.
                box->setTopLeftPos(corner);
                box->setBottomRightPos(corner + QPointF(64, 64));
                box->getFillSettings()->setPaintType(PaintType::flat);
                box->getFillSettings()->setCurrentColor(colour);
                container->addContained(box);
            }
            container->setOpacity(50);
            scene.addContained(container);
        };
        const QString path = dir.filePath("scene.svg");
        // The export runs inside the callback, while the scene exists, so the file and the picture
        // come from the same objects.
        const QImage drawn = svgrender::scene(kSize, [&](Canvas& scene) {
            build(scene);
            SvgExporter exporter(path, &scene, {0, 0}, 24, true, true, false);
            exporter.nextStep();
            // A timeout leaves only this lambda. The test then goes on, and the check of the
            // reference picture has to catch a file that was not written.
            ASSERT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }));
        });
        const QImage expected = reference(path);
        ASSERT_FALSE(expected.isNull());
        // The order is turned round here: the scene's picture is the one under test only as far as
        // the exported file agrees with it.
        EXPECT_LE(svgrender::meanDifference(drawn, expected), kMaxMeanLevels);
    }
}

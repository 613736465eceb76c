/*
 * Checks the stroke settings of an outline: width, cap, join, paint and brush, with their undo
 * steps and their binary, XML and SVG forms. The paint type decides which child properties exist,
 * and switching to brush paint takes the document's current outline brush. Tests of saving write
 * one animator and read the result into a fresh one, so nothing can be left over from the source.
 * Brushes are looked up by collection and name, which is why the fixture installs a collection
 * first.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/brushsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/updatestrokesettings.h"
#include "Paint/brushcollectiondata.h"
#include "Paint/simplebrushwrapper.h"
#include "ReadWrite/filefooter.h"
#include "document.h"
#include "svgexporter.h"

#include "support/brushes.h"

#include <gtest/gtest.h>

namespace {

const QByteArray& sBrushFile = kelotest::gDefaultBrushFile;

// An outline in a scene, with brush collections installed for one test.
struct OutlineFixture : public ::testing::Test
{
    OutlineFixture()
    {
        // Adding the outline to the scene would otherwise show up in the first undo set that a
        // test examines.
        scene->ca_addChild(outline);
        scene->newUndoRedoSet();
    }

    // Members are built in this order and destroyed in reverse, so the brushes are installed
    // before the document and the scene exist and outlive both, as well as the outline.
    const kelotest::InstalledBrushes brushes{{{"Classic", {"pen", "ink"}}}, sBrushFile};
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<OutlineSettingsAnimator> outline = SelfRef::sCreate<OutlineSettingsAnimator>(nullptr);
};

TEST_F(OutlineFixture, NewOutlineIsOneRoundPixelWide)
{
    EXPECT_EQ(outline->getCurrentStrokeWidth(), 1);
    EXPECT_EQ(outline->getCapStyle(), kStrokeStyle::Cap::round);
    EXPECT_EQ(outline->getJoinStyle(), kStrokeStyle::Join::round);
    EXPECT_EQ(childNames(*outline), QStringList{"thickness"});
    // Setting the cap and join an outline already has records nothing, as the check below shows.
    outline->setCapStyle(kStrokeStyle::Cap::round);
    outline->setJoinStyle(kStrokeStyle::Join::round);
    EXPECT_FALSE(scene->newUndoRedoSet());
    // A width of 0.0001 still counts as a line, while 0.00005 counts as none.
    outline->setCurrentStrokeWidth(0.0001);
    EXPECT_TRUE(outline->nonZeroLineWidth());
    OutlineSettingsAnimator thin(nullptr);
    thin.setCurrentStrokeWidth(0.00005);
    EXPECT_FALSE(thin.nonZeroLineWidth());
}

TEST_F(OutlineFixture, BrushPaintTakesTheDefaultBrushAndShowsItsSettingsLast)
{
    const auto pen = BrushCollectionData::sFindBrush("Classic", "pen");
    // The default has to be set before the switch to brush paint, since the switch is what picks
    // it up.
    document.setOutlineBrush(pen);
    outline->setPaintType(PaintType::flat);
    outline->setPaintType(PaintType::brush);
    EXPECT_EQ(outline->getBrushSettings()->getBrush(), pen);
    EXPECT_EQ(childNames(*outline), (QStringList{"thickness", "color", "brush settings"}));
    // Without paint, colour and brush settings leave the list of children, and only the thickness
    // remains.
    outline->setPaintType(PaintType::none);
    EXPECT_EQ(childNames(*outline), QStringList{"thickness"});
}

TEST_F(OutlineFixture, BrushChangeIsOneStepAndUndoSkipsADestroyedBrush)
{
    const auto brushSettings = outline->getBrushSettings();
    outline->setPaintType(PaintType::brush);
    int emitted = 0;
    QObject::connect(brushSettings, &BrushSettingsAnimator::brushChanged, [&]() { emitted++; });
    // This brush belongs to no collection, and the test holds the pointer that owns it, so it can
    // be destroyed while undo still refers to it.
    auto temporary = StdSelfRef::sCreate<SimpleBrushWrapper>("Tmp", "t", nullptr, sBrushFile);
    brushSettings->setBrush(temporary.get());
    // Ends the step that sets the temporary brush, so the change to the pen becomes a step of its
    // own.
    scene->newUndoRedoSet();
    const auto pen = BrushCollectionData::sFindBrush("Classic", "pen");
    brushSettings->setBrush(pen);
    brushSettings->setBrush(pen);
    scene->newUndoRedoSet();
    // One signal for the temporary brush and one for the pen. Setting the pen a second time
    // changes nothing and emits none.
    EXPECT_EQ(emitted, 2);
    // Destroys the brush that the undo step would go back to.
    temporary.reset();
    EXPECT_EQ(brushSettings->getBrush(), pen);
    scene->undo();
    // The step leads back to a brush that is gone, so the result must be no brush instead of a
    // pointer to freed memory.
    EXPECT_EQ(brushSettings->getBrush(), nullptr);
}

TEST_F(OutlineFixture, BrushSnapshotCopiesTheBrushAndScalesTheWidthCurve)
{
    UpdateStrokeSettings settings;
    outline->setCurrentStrokeWidth(4);
    outline->setPaintType(PaintType::brush);
    // Writes the outline width into the settings. This has to happen before the brush settings are
    // asked, as they scale their width curve by it.
    outline->setupStrokeSettings(0, settings);
    EXPECT_EQ(settings.fOutlineWidth, 4);
    // without a brush nothing of the brush is written
    outline->getBrushSettings()->setupStrokeSettings(0, settings);
    EXPECT_FALSE(settings.fStrokeBrush);
    // The width curve is still at its initial 0, although the outline width is already 4.
    EXPECT_EQ(settings.fWidthCurve.p0(), 0);

    const auto pen = BrushCollectionData::sFindBrush("Classic", "pen");
    outline->getBrushSettings()->setBrush(pen);
    outline->getBrushSettings()->setupStrokeSettings(0, settings);
    ASSERT_TRUE(settings.fStrokeBrush);
    // The snapshot holds a brush of its own, so it does not share the installed one.
    EXPECT_NE(settings.fStrokeBrush.get(), pen);
    EXPECT_EQ(settings.fStrokeBrush->getBrushName(), "pen");
    // The width curve is level at 1 by default, so each of its four control points becomes 1 * 4 =
    // 4.
    for (const double v : {settings.fWidthCurve.p0(), settings.fWidthCurve.c1(),
                           settings.fWidthCurve.c2(), settings.fWidthCurve.p1()})
        EXPECT_EQ(v, 4);
    // Only the width curve is scaled: the pressure curve still ends at 1.
    EXPECT_EQ(settings.fPressureCurve.p1(), 1);
}

TEST_F(OutlineFixture, BrushPaintKeepsItsColourInBothFormats)
{
    document.setOutlineBrush(BrushCollectionData::sFindBrush("Classic", "ink"));
    outline->setPaintType(PaintType::brush);
    // The alpha of 128 shows that opacity is kept along with the colour.
    outline->setCurrentColor(QColor(255, 0, 0, 128));
    // Butt differs from the round cap of a new outline, so a reader that skipped the attribute
    // would be noticed.
    outline->setCapStyle(kStrokeStyle::Cap::butt);

    records::XmlContext xml;
    const auto ele = outline->prp_writePropertyXKL(xml.exporter());
    // Brush paint has to write both elements, because the colour is not part of the brush
    // settings.
    EXPECT_FALSE(ele.firstChildElement("Color").isNull());
    EXPECT_FALSE(ele.firstChildElement("BrushSettings").isNull());
    EXPECT_EQ(ele.attribute("stroke-linecap"), "butt");
    OutlineSettingsAnimator fromXml(nullptr);
    fromXml.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_EQ(fromXml.getColor(), QColor(255, 0, 0, 128));
    EXPECT_EQ(fromXml.getCapStyle(), kStrokeStyle::Cap::butt);
    EXPECT_EQ(fromXml.getBrushSettings()->getBrush()->getBrushName(), "ink");

    // The binary form is written and read by the same pair of methods. The reader is told the
    // current file version, so it expects the layout just written.
    const auto data =
        kelotest::written([&](kWriteStream& dst) { outline->prp_writeProperty_impl(dst); });
    OutlineSettingsAnimator binary(nullptr);
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { binary.prp_readProperty_impl(src); });
    EXPECT_EQ(binary.getColor(), QColor(255, 0, 0, 128));
    EXPECT_EQ(binary.getBrushSettings()->getBrush()->getBrushName(), "ink");
}

TEST_F(OutlineFixture, MissingBrushKeepsItsNamesAcrossASave)
{
    const auto pen = BrushCollectionData::sFindBrush("Classic", "pen");
    // The default is deliberately another brush than the one in use. A reader that fell back on
    // the default would yield ink, not the missing pen.
    document.setOutlineBrush(BrushCollectionData::sFindBrush("Classic", "ink"));
    outline->setPaintType(PaintType::brush);
    outline->getBrushSettings()->setBrush(pen);

    struct Format
    {
        // Each entry copies an outline through one file format, so that the steps below run the
        // same way for both.
        const char* name;
        std::function<void(OutlineSettingsAnimator& from, OutlineSettingsAnimator& to)> copy;
    };
    const Format formats[] = {
        {"binary",
         [](OutlineSettingsAnimator& from, OutlineSettingsAnimator& to) {
             const auto data =
                 kelotest::written([&](kWriteStream& dst) { from.prp_writeProperty_impl(dst); });
             kelotest::readFrom(data, FileFooter::sCurrentVersion,
                                [&](kReadStream& src) { to.prp_readProperty_impl(src); });
         }},
        {"zipped XML",
         [](OutlineSettingsAnimator& from, OutlineSettingsAnimator& to) {
             records::XmlContext xml;
             to.prp_readPropertyXKL(from.prp_writePropertyXKL(xml.exporter()), xml.importer());
         }},
    };
    // Keeps the full collections for putting back later. They refer to the same brushes, so the
    // pointer to the pen can still be compared afterwards.
    const auto installed = BrushCollectionData::sData;
    for (const auto& format : formats) {
        // opened where the brush is not installed, and saved again there
        for (auto& collection : BrushCollectionData::sData) {
            // The pen is the first brush of the collection, so removing the first entry takes away
            // the one in use and leaves the ink.
            if (collection.fName == "Classic")
                collection.fBrushes.removeFirst();
        }
        OutlineSettingsAnimator opened(nullptr);
        format.copy(*outline, opened);
        // The brush cannot be found, yet the outline must stay brush painted and not fall back on
        // another paint.
        EXPECT_EQ(opened.getBrushSettings()->getBrush(), nullptr) << format.name;
        EXPECT_EQ(opened.getPaintType(), PaintType::brush) << format.name;
        OutlineSettingsAnimator resaved(nullptr);
        // The second save starts from an outline without a brush pointer, so it succeeds only if
        // the names that were read have been kept.
        format.copy(opened, resaved);

        // back where it is installed, the brush is found again
        BrushCollectionData::sData = installed;
        OutlineSettingsAnimator back(nullptr);
        format.copy(resaved, back);
        EXPECT_EQ(back.getBrushSettings()->getBrush(), pen) << format.name;
    }
}

TEST_F(OutlineFixture, XmlWithoutCapAndJoinReadsSquareAndBevel)
{
    outline->setCurrentStrokeWidth(3);
    records::XmlContext xml;
    auto ele = outline->prp_writePropertyXKL(xml.exporter());
    // Without these attributes the reader must choose square and bevel, not the round cap and join
    // that a new outline has.
    ele.removeAttribute("stroke-linecap");
    ele.removeAttribute("stroke-linejoin");
    OutlineSettingsAnimator read(nullptr);
    read.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_EQ(read.getCapStyle(), kStrokeStyle::Cap::square);
    EXPECT_EQ(read.getJoinStyle(), kStrokeStyle::Join::bevel);
    EXPECT_EQ(read.getCurrentStrokeWidth(), 3);
}

// What is drawn is what is written: a dashed outline with round caps must not
// export with butt ends and shorter dashes.
TEST_F(OutlineFixture, SvgStrokeCarriesPaintWidthCapAndJoin)
{
    const struct
    {
        kStrokeStyle::Cap cap;
        kStrokeStyle::Join join;
        const char* capName;
        const char* joinName;
    } cases[] = {{kStrokeStyle::Cap::round, kStrokeStyle::Join::miter, "round", "miter"},
                 {kStrokeStyle::Cap::butt, kStrokeStyle::Join::round, "butt", "round"},
                 {kStrokeStyle::Cap::square, kStrokeStyle::Join::bevel, "square", "bevel"}};
    outline->setPaintType(PaintType::flat);
    outline->setCurrentColor(Qt::red);
    outline->setCurrentStrokeWidth(2);
    // The same outline is reused, so each case also shows that a later cap and join replace the
    // earlier ones.
    for (const auto& c : cases) {
        outline->setCapStyle(c.cap);
        outline->setJoinStyle(c.join);
        SvgExporter exp({0, 0});
        QDomElement path = exp.createElement("path");
        // The last argument selects between writing a stroke, as here, and writing the outline's
        // paint as a fill, as further down.
        outline->saveSVG(exp, path, {0, 0}, false);
        EXPECT_EQ(path.attribute("stroke"), "#ff0000");
        EXPECT_EQ(path.attribute("stroke-width"), "2");
        EXPECT_EQ(path.attribute("stroke-linecap"), c.capName);
        EXPECT_EQ(path.attribute("stroke-linejoin"), c.joinName);
        // Exactly the four attributes checked above are written, so anything extra fails too.
        EXPECT_EQ(path.attributes().count(), 4);
    }
    SvgExporter exp({0, 0});
    QDomElement asFill = exp.createElement("path");
    outline->saveSVG(exp, asFill, {0, 0}, true);
    EXPECT_EQ(asFill.attribute("fill"), "#ff0000");
    // As a fill only the paint is written: width, cap and join would mean nothing on a shape that
    // is filled.
    EXPECT_EQ(asFill.attributes().count(), 1);
}

} // namespace

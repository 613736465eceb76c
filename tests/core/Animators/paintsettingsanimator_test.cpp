/*
 * Exercises the fill and outline paint of a box: switching paint types, undo, finding the gradient
 * a record names, round trips through both save formats, SVG output and the values handed to
 * rendering. A shared fixture holds a scene with one box and three gradients, and tests that need
 * a reading side build a second scene that starts without gradients. In the round trips the
 * scene's gradients are written ahead of the paint, because writing them gives out the temporary
 * ids by which the paint names its gradient. Those ids are cleared once the write is done, and
 * queued tasks are run before the paint that was read is checked.
 */
#include "recordhelpers.h"
#include "streamtable.h"
#include "testanimators.h"

#include "Animators/advancedtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/gradientpoints.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/sceneboundgradient.h"
#include "Animators/updatestrokesettings.h"
#include "Boxes/boundingbox.h"
#include "Expressions/expression.h"
#include "Paint/brushcollectiondata.h"
#include "Paint/simplebrushwrapper.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/filefooter.h"
#include "document.h"
#include "propertyclipboard.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

namespace {

class PaintedBox : public BoundingBox
{
public:
    // Both members are initialised after the base class and before this body runs, so they already
    // exist when they are added as children.
    PaintedBox() : BoundingBox("box", kBoxType::vectorPath)
    {
        ca_addChild(fill);
        ca_addChild(outline);
    }
    const qsptr<FillSettingsAnimator> fill = SelfRef::sCreate<FillSettingsAnimator>(this);
    const qsptr<OutlineSettingsAnimator> outline = SelfRef::sCreate<OutlineSettingsAnimator>(this);
};

// A gradient that claims whatever ids a record should carry.
class IdGradient : public Gradient
{
public:
    // Either id may be -1, meaning that the record carries none of that kind. The object belongs
    // to no scene, so a reader can only match it to a scene gradient through these two numbers.
    IdGradient(int rwId, int documentId) : mRWId(rwId), mDocumentId(documentId) {}
    int getReadWriteId() const override { return mRWId; }
    int getDocumentId() const override { return mDocumentId; }

private:
    const int mRWId;
    const int mDocumentId;
};

// Gives the message of an exception derived from std::exception, or an empty string when nothing
// was thrown. Other thrown types pass through to the test framework. Callers search the result for
// an expected text, so a call that wrongly succeeds fails there as well.
QString errorOf(const std::function<void()>& func)
{
    try {
        func();
    } catch (const std::exception& e) {
        return e.what();
    }
    return QString();
}

struct PaintFixture : public ::testing::Test
{
    PaintFixture()
    {
        // The rectangle is x, y, width and height, so its corners are (10, 20) and (40, 60). Tests
        // below expect gradient points at exactly these places.
        box->setRelBoundingRect({10, 20, 30, 40});
        scene->ca_addChild(box);
        for (const auto& color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            const auto gradient = scene->createNewGradient();
            gradient->addColor(color);
            gradient->addColor(Qt::white);
            gradients << gradient;
        }
        // Closes the undo set of the setup, so that a test's own undo does not take back the box
        // or the gradients.
        scene->newUndoRedoSet();
    }
    // The destructor body runs before the members are destroyed, so tasks still queued by a test
    // finish while the scene, the box and the gradients exist.
    ~PaintFixture() override { SimpleTask::sProcessAll(); }

    // Turns the fixture box's fill into a radial gradient fill between the two points. The points
    // must come last: giving the fill its first gradient moves them to the corners of the box and
    // would overwrite positions set earlier.
    FillSettingsAnimator& radialFill(int gradient, const QPointF& start, const QPointF& end)
    {
        auto& fill = *box->fill;
        fill.setPaintType(PaintType::gradient);
        fill.setGradient(gradients[gradient]);
        fill.setGradientType(GradientType::radial);
        fill.setGradientPointsPos(start, end);
        return fill;
    }

    // a box of a second scene with the same three gradients read back
    struct ReadScene
    {
        qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
        qsptr<PaintedBox> box = SelfRef::sCreate<PaintedBox>();
        // The scene holds no gradients and the box has no rectangle yet. A test has to read or
        // create the gradients it needs, and set a rectangle if it depends on one.
        ReadScene() { scene->ca_addChild(box); }
    };

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<PaintedBox> box = SelfRef::sCreate<PaintedBox>();
    // Plain pointers in order of creation, whose first stops are red, green and blue. The scene
    // holds the gradients, so an entry must not be relied on after its gradient is removed from
    // there.
    QList<SceneBoundGradient*> gradients;
};

TEST_F(PaintFixture, LeavingGradientPaintIsTwoStepsThatUndoTogether)
{
    auto& fill = *box->fill;
    fill.setPaintType(PaintType::gradient);
    fill.setGradient(gradients[1]);
    // Ends the set here so that the undo further down returns to the gradient paint and not to the
    // state before it.
    scene->newUndoRedoSet();
    EXPECT_EQ(childNames(fill), (QStringList{"gradient", "gradient points", "transform"}));
    EXPECT_TRUE(fill.getGradientPoints()->enabled());

    fill.setPaintType(PaintType::flat);
    EXPECT_EQ(childNames(fill), QStringList{"color"});
    // Leaving the gradient type drops the gradient too. That is a second change beside the type,
    // and both land in the one set closed below.
    EXPECT_EQ(fill.getGradient(), nullptr);
    EXPECT_FALSE(fill.getGradientPoints()->enabled());
    // The return value tells whether the set held changes: true after the switch to flat, false
    // after the repeated call. Since the empty set adds no undo step, the undo that follows takes
    // back the switch itself.
    EXPECT_TRUE(scene->newUndoRedoSet());
    // the same type again records nothing
    fill.setPaintType(PaintType::flat);
    EXPECT_FALSE(scene->newUndoRedoSet());

    scene->undo();
    EXPECT_EQ(fill.getPaintType(), PaintType::gradient);
    EXPECT_EQ(fill.getGradient(), gradients[1]);
    EXPECT_EQ(childNames(fill), (QStringList{"gradient", "gradient points", "transform"}));
    EXPECT_TRUE(fill.getGradientPoints()->enabled());
    scene->redo();
    EXPECT_EQ(fill.getPaintType(), PaintType::flat);
    EXPECT_EQ(fill.getGradient(), nullptr);
}

TEST_F(PaintFixture, FirstGradientPutsThePointsOnTheBoxCornersAndAnotherKeepsThem)
{
    auto& fill = *box->fill;
    fill.setPaintType(PaintType::gradient);
    fill.setGradient(gradients[0]);
    const auto points = fill.getGradientPoints();
    EXPECT_EQ(points->getStartPoint(0), QPointF(10, 20));
    // The far corner is the origin plus the size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(points->getEndPoint(0), QPointF(40, 60));
    // Positions unlike the corners show whether the next gradient resets the points. They must
    // survive, since a gradient was already set at that moment.
    fill.setGradientPointsPos({1, 2}, {3, 4});
    fill.setGradient(gradients[2]);
    EXPECT_EQ(points->getStartPoint(0), QPointF(1, 2));
    EXPECT_EQ(points->getEndPoint(0), QPointF(3, 4));
    // removing the gradient from the scene takes it out of the fill
    scene->removeGradient(gradients[2]->ref<SceneBoundGradient>());
    EXPECT_EQ(fill.getGradient(), nullptr);
    // The points and the transform leave the child list together with the gradient.
    EXPECT_EQ(fill.ca_getNumberOfChildren(), 0);
}

TEST_F(PaintFixture, FillWithTheSecondSceneGradientRoundTripsInBothFormats)
{
    // Uses the middle gradient, so a reader that falls back to the first or the last one is
    // caught.
    auto& fill = radialFill(1, {1, 2}, {3, 4});

    struct Format
    {
        const char* name;
        std::function<void(ReadScene&)> roundTrip;
    };
    const Format formats[] = {
        {"binary",
         [&](ReadScene& to) {
             // The order matters on both sides. Writing the gradients sets the ids that the fill's
             // record then stores, and reading them first gives the second scene gradients that
             // carry the same ids for the fill to look up.
             const auto data = tabled::write([&](kWriteStream& dst) {
                 scene->writeGradients(dst);
                 fill.prp_writeProperty(dst);
             });
             scene->clearGradientRWIds();
             tabled::read(data, [&](kReadStream& src) {
                 to.scene->readGradients(src);
                 to.box->fill->prp_readProperty(src);
             });
             to.scene->clearGradientRWIds();
         }},
        {"zipped XML",
         [&](ReadScene& to) {
             records::XmlContext xml;
             const auto gradientsEle = scene->writeGradientsXKL(xml.exporter());
             const auto fillEle = fill.prp_writePropertyXKL(xml.exporter());
             scene->clearGradientRWIds();
             to.scene->readGradientsXKL(gradientsEle, xml.importer());
             to.box->fill->prp_readPropertyXKL(fillEle, xml.importer());
             to.scene->clearGradientRWIds();
         }},
    };
    for (const auto& format : formats) {
        // A fresh scene for each format keeps the gradient count at three; a shared one would
        // collect the gradients of both reads.
        ReadScene to;
        format.roundTrip(to);
        SimpleTask::sProcessAll();
        const auto& read = *to.box->fill;
        ASSERT_EQ(to.scene->getGradients().count(), 3) << format.name;
        // Compares addresses within the reading scene, so the fill must share that scene's
        // gradient and not hold an equal copy or the writer's object.
        EXPECT_EQ(read.getGradient(), to.scene->getGradients().at(1).get()) << format.name;
        EXPECT_EQ(read.getGradient()->getFirstQGradientStopQColor(), QColor(Qt::green));
        EXPECT_EQ(read.getPaintType(), PaintType::gradient) << format.name;
        EXPECT_EQ(read.getGradientType(), GradientType::radial) << format.name;
        EXPECT_EQ(read.getGradientPoints()->getEndPoint(0), QPointF(3, 4)) << format.name;
        // Ids left on either scene could match a record that is read later, so both sides must be
        // back at -1, which stands for no id.
        for (const auto& canvas : {scene, to.scene}) {
            for (const auto& gradient : canvas->getGradients())
                EXPECT_EQ(gradient->getReadWriteId(), -1) << format.name;
        }
    }
}

TEST_F(PaintFixture, ReadWriteIdDecidesAloneAndDocumentIdServesOnlyWithoutOne)
{
    struct Case
    {
        const char* name;
        int rwId;
        int documentIdOf;
        bool idsAssigned; // the scene is being read, its gradients carry their indices
        bool ownBytes;    // the clipboard's, not a file's
        int expected;     // index of the gradient found, -1 for none
    };
    // The first case stores read/write id 2 beside the document id of gradient 0 and must find
    // gradient 2, so the read/write id wins. The second stores 7, which matches nothing, and must
    // find nothing although gradient 0's document id is in the record as well.
    const Case cases[] = {
        {"matching read/write id", 2, 0, true, false, 2},
        {"unmatched read/write id", 7, 0, false, false, -1},
        {"document id alone, pasted", -1, 1, false, true, 1},
        // a file's document ids are another process's numbers
        {"document id alone, from a file", -1, 1, false, false, -1},
        {"no ids", -1, -1, false, false, -1},
    };
    for (const auto& c : cases) {
        // Document ids are handed out while the program runs, so the table names a gradient by
        // index and the real number is fetched here.
        const int documentId =
            c.documentIdOf == -1 ? -1 : gradients[c.documentIdOf]->getDocumentId();
        const auto source = SelfRef::sCreate<PaintedBox>();
        scene->ca_addChild(source);
        source->fill->setPaintType(PaintType::gradient);
        source->fill->setGradientVar(SelfRef::sCreate<IdGradient>(c.rwId, documentId).get());
        const auto data =
            kelotest::written([&](kWriteStream& dst) { source->fill->prp_writeProperty(dst); });
        // Done for its side effect of numbering the scene's gradients 0, 1 and 2; the bytes are
        // dropped. It has to come before the read, which looks the stored id up among these
        // numbers.
        if (c.idsAssigned)
            kelotest::written([&](kWriteStream& dst) { scene->writeGradients(dst); });

        const auto target = SelfRef::sCreate<PaintedBox>();
        scene->ca_addChild(target);
        const auto reader = [&](kReadStream& src) { target->fill->prp_readProperty(src); };
        // The two helpers present the same bytes as this process's own or as those of a file in
        // the current format. That difference alone decides between the third and fourth cases,
        // which store the same ids.
        if (c.ownBytes)
            kelotest::readOwnBytes(data, reader);
        else
            kelotest::readFrom(data, FileFooter::sCurrentVersion, reader);
        SimpleTask::sProcessAll();
        Gradient* const expected = c.expected == -1 ? nullptr : gradients[c.expected];
        EXPECT_EQ(target->fill->getGradient(), expected) << c.name;
        // The paint type is kept even when no gradient is found, so the fill stays a gradient fill
        // that has no gradient.
        EXPECT_EQ(target->fill->getPaintType(), PaintType::gradient) << c.name;
        // Puts the ids back to -1, or the numbering from one case would help a later one find a
        // gradient.
        for (const auto gradient : gradients)
            gradient->clearReadWriteId();
    }
}

TEST_F(PaintFixture, ValuesOutsideTheirEnumerationsFailTheReadNamingTheValue)
{
    auto& outline = *box->outline;
    outline.setPaintType(PaintType::flat);
    // Size of the bytes that the helper adds around an empty record. Taking it off other sizes
    // leaves the length of the record itself.
    const int empty = kelotest::written([](kWriteStream&) {}).size();
    const int colorSize = kelotest::written([&](kWriteStream& dst) {
                              outline.getColorAnimator()->prp_writeProperty(dst);
                          }).size() -
                          empty;
    const auto data =
        kelotest::written([&](kWriteStream& dst) { outline.prp_writeProperty_impl(dst); });
    // End of the outline's own record. Offsets from the start and from here hold as long as the
    // helper's extra bytes follow the record and none precede it.
    const int end = data.size() - empty;
    struct Case
    {
        int offset;
        int size;
        qint32 value;
        QString error;
    };
    // The paint type and the gradient type are two bytes each, right after the colour. The last
    // nine bytes are the cap style in four, the join style in one and the composition mode in
    // four, which gives end - 9, end - 5 and end - 4. A change to the record's layout has to be
    // followed here.
    const Case cases[] = {
        {colorSize, 2, 4, "Invalid paint type 4"},
        {colorSize + 2, 2, -1, "Invalid gradient type -1"},
        {end - 9, 4, 3, "Invalid cap style 3"},
        {end - 5, 1, 7, "Invalid join style 7"},
        {end - 4, 4, 99, "Invalid composition mode 99"},
    };
    for (const auto& c : cases) {
        auto damaged = data;
        // Overwrites as many bytes as it inserts, so the fields behind keep their places. The
        // bytes come from the front of the 32-bit value, its low end on a little-endian machine: 4
        // becomes 04 00, and -1 becomes ff ff, which is still -1 as a signed 16-bit number.
        damaged.replace(c.offset, c.size, reinterpret_cast<const char*>(&c.value), c.size);
        OutlineSettingsAnimator read(nullptr);
        const auto error = errorOf([&]() {
            kelotest::readFrom(damaged, FileFooter::sCurrentVersion,
                               [&](kReadStream& src) { read.prp_readProperty_impl(src); });
        });
        EXPECT_NE(error.indexOf(c.error), -1) << error;
    }

    records::XmlContext xml;
    // One value is a number outside the enumeration and the other is no number at all; the message
    // has to quote either. The element is written anew each time, so the earlier damage is not
    // carried along.
    for (const auto& attribute : {std::make_pair("type", "9"), std::make_pair("type", "x")}) {
        auto ele = outline.prp_writePropertyXKL(xml.exporter());
        ele.setAttribute(attribute.first, attribute.second);
        OutlineSettingsAnimator read(nullptr);
        const auto error = errorOf([&]() { read.prp_readPropertyXKL(ele, xml.importer()); });
        EXPECT_NE(error.indexOf(attribute.second), -1) << error;
    }
}

// An unanimated paint is read once and held; every kind of change must reach the
// held values, or renders keep painting the old colour or width.
TEST_F(PaintFixture, HeldPaintFollowsEveryChange)
{
    using Edit = std::function<void(ReadScene&, OutlineSettingsAnimator&)>;
    struct Case
    {
        const char* name;
        Edit before; // ahead of the first, holding, read
        Edit edit;
    };
    const auto nothing = [](ReadScene&, OutlineSettingsAnimator&) {};
    // Each edit takes a different way to the paint: setters, undo, keys, a script, the colour
    // model, the clipboard and a change of paint type.
    const Case cases[] = {
        {"colour set", nothing,
         [](ReadScene&, OutlineSettingsAnimator& o) { o.setCurrentColor(Qt::red); }},
        {"width set", nothing,
         [](ReadScene&, OutlineSettingsAnimator& o) { o.setCurrentStrokeWidth(5); }},
        {"colour change undone",
         [](ReadScene& f, OutlineSettingsAnimator& o) {
             // The change is made and closed as an undo set ahead of the holding read, so the
             // values held are the changed ones and the undo has to replace them.
             const auto red = o.getColorAnimator()->getVal1Animator();
             red->prp_startTransform();
             red->setCurrentBaseValue(0.5);
             red->prp_finishTransform();
             f.scene->newUndoRedoSet();
         },
         [](ReadScene& f, OutlineSettingsAnimator&) { f.scene->undo(); }},
        {"width keyed", nothing,
         [](ReadScene& f, OutlineSettingsAnimator& o) {
             const auto width = o.getLineWidthAnimator();
             width->anim_saveCurrentValueAsKey();
             // The second key is saved at frame 10 and then given 9, so the width now depends on
             // the frame and one held value can no longer serve both. The scene goes back to frame
             // 0 afterwards.
             f.scene->anim_setAbsFrame(10);
             width->anim_saveCurrentValueAsKey();
             width->setCurrentBaseValue(9);
             f.scene->anim_setAbsFrame(0);
         }},
        {"width scripted", nothing,
         [](ReadScene&, OutlineSettingsAnimator& o) {
             const auto width = o.getLineWidthAnimator();
             width->setExpression(
                 Expression::sCreate("", "", "return 3;", width, Expression::sQrealAnimatorTester));
         }},
        {"colour model changed", nothing,
         [](ReadScene&, OutlineSettingsAnimator& o) {
             o.getColorAnimator()->setColorMode(ColorMode::hsv);
         }},
        {"pasted over", nothing,
         [](ReadScene&, OutlineSettingsAnimator& o) {
             OutlineSettingsAnimator source(nullptr);
             source.setPaintType(PaintType::flat);
             source.setCurrentColor(Qt::green);
             source.setCurrentStrokeWidth(4);
             PropertyClipboard(&source).paste(&o);
         }},
        {"colour set while unpainted",
         [](ReadScene&, OutlineSettingsAnimator& o) { o.setPaintType(PaintType::none); },
         [](ReadScene&, OutlineSettingsAnimator& o) {
             o.setCurrentColor(Qt::blue);
             o.setPaintType(PaintType::flat);
         }},
    };
    for (const auto& c : cases) {
        ReadScene f;
        auto& outline = *f.box->outline;
        outline.setPaintType(PaintType::flat);
        outline.setCurrentColor(Qt::black);
        f.scene->newUndoRedoSet();
        c.before(f, outline);
        UpdateStrokeSettings held;
        // This read is there to make the outline hold its values; its result is not compared.
        // Without it the edit would find nothing held and the case would prove nothing.
        outline.setupStrokeSettings(0, held);
        c.edit(f, outline);
        // Frame 10 matters for the keyed width, where a value held from frame 0 would be wrong.
        for (const int frame : {0, 10}) {
            UpdateStrokeSettings settings;
            outline.setupStrokeSettings(frame, settings);
            kStrokeStyle stroker;
            outline.setStrokerSettingsForRelFrameSk(frame, &stroker);
            // The expected values are asked from the animators themselves, so one check fits every
            // case in the table.
            const qreal width = outline.getLineWidthAnimator()->getEffectiveValue(frame);
            EXPECT_EQ(settings.fPaintColor, outline.getColorAnimator()->getColor(frame))
                << c.name << " at " << frame;
            EXPECT_EQ(settings.fOutlineWidth, width) << c.name << " at " << frame;
            // The stroker is compared in float, so the expected width is narrowed the same way
            // before the comparison.
            EXPECT_EQ(stroker.width, float(width)) << c.name << " at " << frame;
        }
    }
}

TEST_F(PaintFixture, RadialSvgRadiusIsTheDistanceOfThePoints)
{
    // The points are 3 apart across and 4 down, so the radius is the square root of 9 + 16, which
    // is 5.
    auto& fill = radialFill(0, {0, 0}, {3, 4});
    SvgExporter exp({0, 0});
    QDomElement path = exp.createElement("path");
    fill.saveSVG(exp, path, {0, 0}, "fill");
    const auto radial = exp.defs().firstChildElement("radialGradient");
    EXPECT_EQ(radial.attribute("r"), "5");
    EXPECT_EQ(radial.attribute("cx"), "0");
    EXPECT_EQ(radial.attribute("gradientUnits"), "userSpaceOnUse");
    EXPECT_EQ(path.attribute("fill"), "url(#" + radial.attribute("id") + ")");
    // The reference has the form of a hash sign and an id; mid(1) drops the sign to leave the id
    // under which the exporter filed the scene gradient.
    EXPECT_EQ(radial.attribute("xlink:href").mid(1), exp.defId("gradient", gradients[0]));

    fill.setGradient(nullptr);
    // Saves to the same path element again, so the earlier url value has to be replaced and not
    // merely left out.
    fill.saveSVG(exp, path, {0, 0}, "fill");
    EXPECT_EQ(path.attribute("fill"), "black");
}

// The colour, gradient and brush parts are made on first use; until then the records hold their
// first values. Parts the paint does not use keep what they were given across a save.
TEST_F(PaintFixture, PartsThePaintDoesNotUseRoundTripInBothFormats)
{
    // Appends a key straight to the animator, whatever the scene's current frame is.
    const auto keyX = [](QrealAnimator* value, int frame, qreal x) {
        value->anim_appendKey(StdSelfRef::sCreate<QrealKey>(x, frame, value));
    };
    // a scene of its own for each case, with three gradients
    struct Source : ReadScene
    {
        QList<SceneBoundGradient*> gradients;
        Source()
        {
            for (const auto& color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
                gradients << scene->createNewGradient();
                gradients.last()->addColor(color);
            }
        }
    };
    struct Case
    {
        const char* name;
        std::function<void(Source&)> set;
        // true when the read box has what was set; XML keeps only the parts the paint uses
        std::function<bool(PaintedBox&)> kept;
        bool xmlKeeps;
        // binary records name a gradient by this process's own number too, which the
        // read scene's gradient does not share
        bool binaryNamesAGradient = false;
    };
    const Case cases[] = {
        {"untouched", [](Source&) {},
         [](PaintedBox& b) {
             return b.fill->getPaintType() == PaintType::none &&
                    b.fill->getGradientPoints()->getEndPoint(0) == QPointF();
         },
         true},
        {"colour of a fill without paint", [](Source& f) { f.box->fill->setCurrentColor(Qt::red); },
         [](PaintedBox& b) { return b.fill->getColor() == QColor(Qt::red); }, false},
        {"keyed gradient points under a flat fill",
         [&](Source& f) {
             f.box->fill->setPaintType(PaintType::gradient);
             f.box->fill->setGradient(f.gradients[0]);
             // The points are keyed while the gradient is in use, then the type goes back to flat.
             // That drops the gradient but must leave the key, here 7 at frame 5, in the binary
             // record.
             keyX(f.box->fill->getGradientPoints()->startAnimator()->getXAnimator(), 5, 7);
             f.box->fill->setPaintType(PaintType::flat);
         },
         [](PaintedBox& b) {
             const auto x = b.fill->getGradientPoints()->startAnimator()->getXAnimator();
             return x->anim_getKeyCount() == 1 && x->getEffectiveValue(5) == 7;
         },
         false},
        {"keyed gradient transform under a gradient outline",
         [&](Source& f) {
             // The outline still uses its gradient when it is saved, so XML keeps the keyed
             // rotation, and the binary record names a gradient, which sets the last flag.
             f.box->outline->setPaintType(PaintType::gradient);
             f.box->outline->setGradient(f.gradients[2]);
             keyX(f.box->outline->getGradientTransformAnimator()->getRotAnimator(), 3, 45);
         },
         [](PaintedBox& b) {
             const auto rotation = b.outline->getGradientTransformAnimator()->getRotAnimator();
             return b.outline->getGradient() && rotation->anim_getKeyCount() == 1 &&
                    rotation->getEffectiveValue(3) == 45;
         },
         true, true},
        {"brush curve under a flat outline",
         [](Source& f) {
             f.box->outline->getBrushSettings()->getWidthAnimator()->setCurrentValue(
                 qCubicSegment1D(1, 2, 3, 4));
             f.box->outline->setPaintType(PaintType::flat);
         },
         [](PaintedBox& b) {
             // The four numbers are the start value, the two control values and the end value, so
             // c2 is the third, 3.
             return b.outline->getBrushSettings()->getWidthAnimator()->getCurrentValue().c2() == 3;
         },
         false},
    };
    struct Format
    {
        const char* name;
        // the records of the fill and the outline, with the scene's gradients ahead
        std::function<QByteArray(Canvas&, PaintedBox&)> write;
        std::function<void(const QByteArray&, ReadScene&)> read;
        bool xml;
    };
    const Format formats[] = {
        {"binary",
         [](Canvas& scene, PaintedBox& b) {
             const auto data = tabled::write([&](kWriteStream& dst) {
                 scene.writeGradients(dst);
                 b.fill->prp_writeProperty(dst);
                 b.outline->prp_writeProperty(dst);
             });
             scene.clearGradientRWIds();
             return data;
         },
         [](const QByteArray& data, ReadScene& to) {
             tabled::read(data, [&](kReadStream& src) {
                 to.scene->readGradients(src);
                 to.box->fill->prp_readProperty(src);
                 to.box->outline->prp_readProperty(src);
             });
         },
         false},
        {"zipped XML",
         [](Canvas& scene, PaintedBox& b) {
             records::XmlContext xml;
             // A document has one root element, so the three records go under a common one. The
             // reader has no lookup by name and takes them by position: gradients, fill, outline.
             auto root = xml.fDoc.createElement("Paint");
             root.appendChild(scene.writeGradientsXKL(xml.exporter()));
             root.appendChild(b.fill->prp_writePropertyXKL(xml.exporter()));
             root.appendChild(b.outline->prp_writePropertyXKL(xml.exporter()));
             xml.fDoc.appendChild(root);
             scene.clearGradientRWIds();
             return xml.fDoc.toByteArray();
         },
         [](const QByteArray& data, ReadScene& to) {
             // Parses the bytes in a context of its own, so what arrives has passed through the
             // file form and shares no elements with the writer.
             records::XmlContext xml;
             xml.fDoc.setContent(data);
             const auto root = xml.fDoc.documentElement();
             auto ele = root.firstChildElement();
             to.scene->readGradientsXKL(ele, xml.importer());
             ele = ele.nextSiblingElement();
             to.box->fill->prp_readPropertyXKL(ele, xml.importer());
             to.box->outline->prp_readPropertyXKL(ele.nextSiblingElement(), xml.importer());
         },
         true},
    };
    for (const auto& c : cases) {
        for (const auto& format : formats) {
            SCOPED_TRACE(std::string(c.name) + ", " + format.name);
            Source source;
            c.set(source);
            const QByteArray written = format.write(*source.scene, *source.box);
            ReadScene to;
            format.read(written, to);
            SimpleTask::sProcessAll();
            // The second write numbers the gradients afresh, so ids left from the read are removed
            // before it.
            to.scene->clearGradientRWIds();
            // read back and written again, the file is the same
            if (format.xml || !c.binaryNamesAGradient) {
                // Compared before the checks below ask the box for its parts. This way the rewrite
                // covers a box whose unused parts no test code has requested since the read.
                EXPECT_EQ(format.write(*to.scene, *to.box), written);
            }
            if (!format.xml || c.xmlKeeps) {
                EXPECT_TRUE(c.kept(*to.box));
            }
        }
    }
}

// A paint read from a file that never used a gradient or a brush makes them when its type
// first needs them: they show as its children, and undo takes them out again.
TEST_F(PaintFixture, GradientAndBrushPaintAfterAReadShowTheirPartsAndUndo)
{
    const auto data = tabled::write([&](kWriteStream& dst) {
        scene->writeGradients(dst);
        box->fill->prp_writeProperty(dst);
        box->outline->prp_writeProperty(dst);
    });
    scene->clearGradientRWIds();
    ReadScene to;
    // The box of the second scene starts without a rectangle. The first gradient needs one to
    // place its points, and the end point (40, 60) expected below comes from it.
    to.box->setRelBoundingRect({10, 20, 30, 40});
    tabled::read(data, [&](kReadStream& src) {
        to.scene->readGradients(src);
        to.box->fill->prp_readProperty(src);
        to.box->outline->prp_readProperty(src);
    });
    SimpleTask::sProcessAll();
    // Closes whatever the read recorded, so the undo below stops at the state just read.
    to.scene->newUndoRedoSet();
    auto& fill = *to.box->fill;
    auto& outline = *to.box->outline;
    EXPECT_EQ(childNames(fill), QStringList());

    fill.setPaintType(PaintType::gradient);
    fill.setGradient(to.scene->getGradients().at(1).get());
    outline.setPaintType(PaintType::brush);
    // The fill's type, its gradient and the outline's type form one set, so a single undo reverses
    // the three and a single redo restores them.
    to.scene->newUndoRedoSet();
    EXPECT_EQ(childNames(fill), (QStringList{"gradient", "gradient points", "transform"}));
    EXPECT_EQ(childNames(outline), (QStringList{"thickness", "color", "brush settings"}));
    EXPECT_EQ(fill.getGradientPoints()->getEndPoint(0), QPointF(40, 60));
    EXPECT_TRUE(fill.getGradientPoints()->enabled());

    to.scene->undo();
    EXPECT_EQ(fill.getPaintType(), PaintType::none);
    EXPECT_EQ(childNames(fill), QStringList());
    // Thickness belongs to the outline whatever its paint, so it stays when the colour and the
    // brush settings go.
    EXPECT_EQ(childNames(outline), QStringList{"thickness"});
    EXPECT_FALSE(fill.getGradientPoints()->enabled());
    to.scene->redo();
    EXPECT_EQ(childNames(fill), (QStringList{"gradient", "gradient points", "transform"}));
    EXPECT_EQ(childNames(outline), (QStringList{"thickness", "color", "brush settings"}));
}

} // namespace

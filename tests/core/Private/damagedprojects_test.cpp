#include "Animators/boxtargetproperty.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Boxes/circle.h"
#include "Boxes/nullobject.h"
#include "Boxes/rectanglebox.h"
#include "TransformEffects/followobjecteffect.h"
#include "TransformEffects/targettransformeffect.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"
#include "document.h"

#include "support/damagedproject.h"
#include "support/kelotest.h"
#include "support/projectfile.h"
#include "support/regressioninputs.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Project files that once crashed or misbehaved when opened (tests/data/regression-inputs):
// each opens cleanly or fails with a clear error that leaves the document as it was.
namespace {

QString input(const char* name)
{
    return kelotest::regressionInput(name);
}

// One scene already open, whose state a failed read must leave alone.
struct OpenDocument
{
    OpenDocument()
    {
        open = document.createNewScene();
        open->prp_setName("open");
        document.setActiveScene(open);
    }

    void expectUnchanged() const
    {
        ASSERT_EQ(document.getScenes().count(), 1);
        EXPECT_EQ(document.getScenes().first().get(), open);
        EXPECT_EQ(document.getActiveScene(), open);
        EXPECT_EQ(open->getContainedBoxes().count(), 0);
    }

    Document document;
    Canvas* open = nullptr;
};

TEST(DamagedProjects, NullObjectProjectsOpenAndClose)
{
    const struct
    {
        const char* file;
        void (*load)(Document&, const QString&);
    } cases[] = {{"kl-null-object-close.kl", &kelotest::loadKl},
                 {"null-object-close.xkl", &kelotest::loadXkl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto document = std::make_unique<Document>();
        ASSERT_EQ(kelotest::failureChainOf([&]() { c.load(*document, input(c.file)); }), "");
        ASSERT_EQ(document->getScenes().count(), 1);
        const Canvas* const scene = document->getScenes().first().get();
        ASSERT_EQ(scene->getNullObjects().count(), 1);
        EXPECT_EQ(scene->getContainedBoxes().first(), scene->getNullObjects().first());
        document.reset();
    }
}

// Any part of a project failing after its null object was read empties the
// document of what the read added.
TEST(DamagedProjects, ReadFailingAfterANullObjectLeavesTheDocumentAsItWas)
{
    QByteArray bytes;
    {
        Document source;
        source.createNewScene()->addContained(SelfRef::sCreate<NullObject>());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        kelotest::writeKl(source, &buffer);
    }
    // the render queue's count follows the document section's checkpoint, which
    // holds its own position: one job there is refused after the scenes are read
    int renderJobs = -1;
    for (int at = 0; at + 20 <= bytes.size(); at++) {
        qint64 checkpoint;
        qint64 next;
        memcpy(&checkpoint, bytes.constData() + at, 8);
        memcpy(&next, bytes.constData() + at + 12, 8);
        if (checkpoint == at && next == at + 12)
            renderJobs = at + 8;
    }
    ASSERT_NE(renderJobs, -1);
    bytes[renderJobs] = 1;

    OpenDocument target;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto failure =
        kelotest::failureChainOf([&]() { kelotest::readKl(target.document, &buffer); });
    EXPECT_NE(failure.find("Render queue entries are not supported yet"), std::string::npos)
        << failure;
    target.expectUnchanged();
}

// The group the circle follows fails to read and is dropped: the circle stays,
// following nothing, as with a target missing from the file.
TEST(DamagedProjects, LinkToADroppedBoxResolvesToNothing)
{
    kelotest::clearShownMessages();
    Document document;
    ASSERT_EQ(kelotest::failureChainOf(
                  [&]() { kelotest::loadKl(document, input("kl-dangling-read-id-target.kl")); }),
              "");
    ASSERT_EQ(document.getScenes().count(), 1);
    const auto boxes = document.getScenes().first()->getContainedBoxes();
    ASSERT_EQ(boxes.count(), 1);
    const auto circle = dynamic_cast<Circle*>(boxes.first());
    ASSERT_TRUE(circle);
    const auto effects = circle->getTransformEffectCollection();
    ASSERT_EQ(effects->ca_getNumberOfChildren(), 1);
    const auto follow = effects->ca_getChildAt<TargetTransformEffect>(0);
    EXPECT_EQ(follow->targetProperty()->getTarget(), nullptr);
    // the dropped group was reported by name, with why
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    const QString text = kelotest::shownMessages().first().text;
    EXPECT_TRUE(text.contains("the object \"G\" in \"") &&
                text.contains("Error reading ContainerBox basic properties"))
        << text.toStdString();
}

// A file names its link targets by write id; the document id written beside it is a
// run-time number of the process that saved, so a write id that names nothing leaves the
// link empty even where a box of this process has that document id.
TEST(DamagedProjects, LinkResolvesByWriteIdAloneWhenReadFromAFile)
{
    Document source;
    Canvas* const scene = source.createNewScene();
    const auto target = SelfRef::sCreate<Circle>();
    scene->addContained(target);
    const auto follower = SelfRef::sCreate<Circle>();
    scene->addContained(follower);
    const auto follow = SelfRef::sCreate<FollowObjectEffect>();
    follower->getTransformEffectCollection()->addChild(follow);
    follow->targetProperty()->setTarget(target.get());
    const auto written = [&source]() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        kelotest::writeKl(source, &buffer);
        return bytes;
    };
    QByteArray bytes = written();
    follow->targetProperty()->setTarget(nullptr);
    const QByteArray unlinked = written();
    follow->targetProperty()->setTarget(target.get());
    // the link's pair (write id, document id) is where the two differ: its write id is
    // made one that names nothing
    ASSERT_EQ(bytes.size(), unlinked.size());
    int at = 0;
    while (at < bytes.size() && bytes.at(at) == unlinked.at(at))
        at++;
    ASSERT_LT(at + 8, bytes.size());
    EXPECT_EQ(bytes.mid(at + 8), unlinked.mid(at + 8));
    const int documentId = target->getDocumentId();
    ASSERT_EQ(memcmp(bytes.constData() + at + 4, &documentId, 4), 0);
    const int nowhere = 987654;
    memcpy(bytes.data() + at, &nowhere, 4);

    Document read;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_EQ(kelotest::failureChainOf([&]() { kelotest::readKl(read, &buffer); }), "");
    ASSERT_EQ(BoundingBox::sGetBoxByDocumentId(documentId), target.get());
    const auto boxes = read.getScenes().first()->getContainedBoxes();
    ASSERT_EQ(boxes.count(), 2);
    const auto effects = boxes.first()->getTransformEffectCollection();
    const auto effect =
        effects->ca_getNumberOfChildren() == 1
            ? effects->ca_getChildAt<TargetTransformEffect>(0)
            : boxes.last()->getTransformEffectCollection()->ca_getChildAt<TargetTransformEffect>(0);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->targetProperty()->getTarget(), nullptr);
}

// Refused quickly and without building what the file claims.
TEST(DamagedProjects, OversizedContentIsRefusedWithACause)
{
    const struct
    {
        const char* file;
        void (*load)(Document&, const QString&);
        const char* cause;
    } cases[] = {
        {"xkl-document-xml-256MiB.xkl", &kelotest::loadXkl, "exceeds the limit"},
        {"kl-huge-scene-click-overflow.kl", &kelotest::loadKl, "Invalid scene width 2000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OpenDocument target;
        QElapsedTimer timer;
        timer.start();
        const auto failure =
            kelotest::failureChainOf([&]() { c.load(target.document, input(c.file)); });
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
        EXPECT_NE(failure.find(input(c.file).toStdString()), std::string::npos) << failure;
        target.expectUnchanged();
    }
}

// Stored values outside what their type holds fail their record's read, named, before
// anything uses them.
TEST(DamagedProjects, ValuesOutsideTheirRangeAreRefusedByValue)
{
    const struct
    {
        const char* file;
        const char* cause;
    } cases[] = {
        {"kl-path-mode-out-of-range.kl", "Invalid path mode 63"},
        {"kl-sound-range-overflow.kl", "Invalid frame -2147483648 (-10000000 to 10000000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Document document;
        kelotest::clearShownMessages();
        // the box's own failure is told where its record is skipped, or ends the read
        std::string told =
            kelotest::failureChainOf([&]() { kelotest::loadKl(document, input(c.file)); });
        for (const auto& message : kelotest::shownMessages())
            told += "\n" + message.whole().toStdString();
        EXPECT_NE(told.find(c.cause), std::string::npos) << told;
        printf("TOLD %s\n", told.c_str());
        kelotest::clearShownMessages();
    }
}

// A path's brush curves past what the brush check holds a brush to, or the library takes, in
// either format, the curve's own value or a key's: the path is left out, or the zipped-XML
// project refused, with the reason; never drawn without end.
TEST(DamagedProjects, BrushCurvesPastTheirBoundsLeaveTheirPathOut)
{
    // values no curve holds otherwise, each written as four of them
    constexpr double kSpacing = 37.25;
    constexpr double kPressure = 0.3125;
    const auto four = [](double v) { return qCubicSegment1D(v, v, v, v); };
    QTemporaryDir dir;
    {
        Document source;
        Canvas* const scene = source.createNewScene();
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        // the brush settings are written with brush paint
        box->getStrokeSettings()->setPaintType(PaintType::brush);
        BrushSettingsAnimator* const brush = box->getStrokeSettings()->getBrushSettings();
        brush->getSpacingAnimator()->setCurrentValue(four(kSpacing));
        // the damaged key is not the one shown, whose value is written as the curve's own too
        qCubicSegment1DAnimator* const pressure = brush->getPressureAnimator();
        for (const auto& [frame, value] : {std::pair{3, kPressure}, {10, 0.5}}) {
            pressure->anim_appendKey(StdSelfRef::sCreate<InterpolationKeyT<qCubicSegment1D>>(
                four(value), frame, pressure));
        }
        scene->anim_setAbsFrame(10);
        kelotest::saveKl(source, dir.filePath("whole.kl"));
        kelotest::saveXkl(source, dir.filePath("whole.xkl"));
    }
    const QString xklEntry = "scenes/0/objects/0/properties.xml";
    const auto damaged = [&](const char* format, double value, double to) {
        const QString path = dir.filePath(QString("damaged.") + format);
        QFile::remove(path);
        if (QString(format) == "xkl") {
            QByteArray xml = kelotest::archiveEntry(dir.filePath("whole.xkl"), xklEntry);
            const auto text = [](double v) {
                return qCubicSegment1DAnimator::sToText(qCubicSegment1D(v, v, v, v)).toUtf8();
            };
            EXPECT_EQ(xml.count(text(value)), 1);
            kelotest::copyArchiveReplacing(dir.filePath("whole.xkl"), path, xklEntry,
                                           xml.replace(text(value), text(to)));
            return path;
        }
        QFile whole(dir.filePath("whole.kl"));
        whole.open(QIODevice::ReadOnly);
        QByteArray bytes = whole.readAll();
        const auto doubles = [](double v) {
            const double values[] = {v, v, v, v};
            return QByteArray(reinterpret_cast<const char*>(values), sizeof(values));
        };
        EXPECT_EQ(bytes.count(doubles(value)), 1);
        bytes.replace(doubles(value), doubles(to));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    };
    const struct
    {
        const char* format;
        double value;
        double to;
        const char* cause;
    } cases[] = {
        {"kl", kSpacing, 1e9, "Invalid spacing curve 1e+09 1e+09 1e+09 1e+09: outside 0 to 100"},
        {"xkl", kSpacing, 1e9, "Invalid spacing curve 1e+09 1e+09 1e+09 1e+09: outside 0 to 100"},
        {"kl", kPressure, 5, "Invalid pressure curve 5 5 5 5: outside 0 to 1"},
        {"xkl", kPressure, -0.5, "Invalid pressure curve -0.5 -0.5 -0.5 -0.5: outside 0 to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.cause);
        Document document;
        kelotest::clearShownMessages();
        const QString path = damaged(c.format, c.value, c.to);
        std::string told =
            kelotest::failureChainOf([&]() { kelotest::loadProject(document, path); });
        for (const auto& message : kelotest::shownMessages())
            told += "\n" + message.whole().toStdString();
        EXPECT_NE(told.find(c.cause), std::string::npos) << told;
        // a zipped-XML project that fails in part is refused whole
        if (QString(c.format) == "xkl") {
            EXPECT_EQ(document.getScenes().count(), 0);
            continue;
        }
        EXPECT_NE(told.find("Left out the object \"RectangleBox\""), std::string::npos) << told;
        ASSERT_EQ(document.getScenes().count(), 1);
        EXPECT_EQ(document.getScenes().first()->getContainedBoxes().count(), 0);
    }
}

} // namespace

/*
 * Checks a gradient that keeps its stops as an ordered list of colour animators. Positions are not
 * stored but follow from the order, and the stops can be asked for as they are now or at a given
 * frame. The fixture's gradient sits in a scene, which supplies the current frame and the undo
 * stack, while the gradients that read records back stand alone. Results are compared through two
 * helpers that split stops into positions and colours.
 */
#include "recordhelpers.h"
#include "streamtable.h"
#include "testanimators.h"

#include "Animators/gradient.h"
#include "Animators/qrealanimator.h"
#include "ReadWrite/filefooter.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

namespace {

struct GradientFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<Gradient> gradient = SelfRef::sCreate<Gradient>();
    // Joining the scene before each test body is what lets later edits reach the scene's undo
    // stack and lets keys follow its frame.
    void SetUp() override { scene->ca_addChild(gradient); }

    void addColors(const QList<QColor>& colors)
    {
        for (const auto& color : colors)
            gradient->addColor(color);
    }
};

QList<qreal> positions(const QGradientStops& stops)
{
    QList<qreal> result;
    for (const auto& stop : stops)
        result << stop.first;
    return result;
}

QList<QColor> colors(const QGradientStops& stops)
{
    QList<QColor> result;
    for (const auto& stop : stops)
        result << stop.second;
    return result;
}

TEST_F(GradientFixture, StopsSpreadEvenlyInListOrder)
{
    struct Case
    {
        int count;
        QList<qreal> expected;
    };
    // Stop i of n sits at i / (n - 1), so the second of five is at 1/4 = 0.25. A single stop sits
    // at 0, where that division would have no meaning. All these fractions are exact in binary, so
    // the lists can be compared for equality.
    const Case cases[] = {
        {0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 0.5, 1}}, {5, {0, 0.25, 0.5, 0.75, 1}}};
    for (const auto& c : cases) {
        gradient->ca_removeAllChildren();
        for (int i = 0; i < c.count; i++)
            gradient->addColor(QColor(i, 0, 0));
        EXPECT_EQ(positions(gradient->getQGradientStops()), c.expected) << c.count;
        EXPECT_EQ(positions(gradient->getQGradientStops(0.)), c.expected) << c.count;
    }
}

TEST_F(GradientFixture, CacheFollowsStopChangesAndEndsAnswerBlackWhenEmpty)
{
    EXPECT_EQ(gradient->getFirstQGradientStopQColor(), QColor(Qt::black));
    EXPECT_EQ(gradient->getLastQGradientStopQColor(), QColor(Qt::black));
    addColors({Qt::red, Qt::green, Qt::blue});
    EXPECT_EQ(gradient->getFirstQGradientStopQColor(), QColor(Qt::red));
    EXPECT_EQ(gradient->getLastQGradientStopQColor(), QColor(Qt::blue));
    // The stops have been read just before, so an outdated cache would still answer blue here.
    gradient->replaceColor(2, Qt::yellow);
    EXPECT_EQ(gradient->getLastQGradientStopQColor(), QColor(Qt::yellow));
    EXPECT_EQ(colors(gradient->getQGradientStops()),
              (QList<QColor>{Qt::red, Qt::green, Qt::yellow}));
}

TEST_F(GradientFixture, IndexOutsideTheListAnswersBlackOrFails)
{
    addColors({Qt::red, Qt::green});
    // Reading a colour outside the list is forgiven and gives black, below zero as well as past
    // the end. Changing one, or starting a change, throws instead.
    EXPECT_EQ(gradient->getColorAt(-1), QColor(Qt::black));
    EXPECT_EQ(gradient->getColorAt(2), QColor(Qt::black));
    EXPECT_EQ(gradient->getColorAt(1), QColor(Qt::green));
    try {
        gradient->replaceColor(2, Qt::white);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(QString(e.what()).indexOf("Index outside of range"), -1) << e.what();
    }
    EXPECT_THROW(gradient->startColorIdTransform(-1), std::exception);
}

TEST_F(GradientFixture, StopsAtAFrameFollowTheirKeys)
{
    addColors({Qt::black, Qt::white});
    const auto stop = gradient->ca_getChildAt<ColorAnimator>(1);
    // Recording starts at frame 0 with white. At frame 10 a key is saved and then turned black, so
    // the stop has two different keys.
    stop->anim_setRecording(true);
    scene->anim_setAbsFrame(10);
    stop->anim_saveCurrentValueAsKey();
    stop->setColor(QColor(0, 0, 0));
    // Both calls name their frame, so the first must give white although the scene stands at 10.
    const auto atZero = gradient->getQGradientStops(0.);
    const auto atTen = gradient->getQGradientStops(10.);
    EXPECT_EQ(atZero.at(1).second, QColor(Qt::white));
    EXPECT_EQ(atTen.at(1).second, QColor(Qt::black));
}

TEST_F(GradientFixture, AddColorIsAnUndoStep)
{
    // Closes the set that adding the gradient to the scene may have filled, so the undo below
    // removes only the colour.
    scene->newUndoRedoSet();
    gradient->addColor(Qt::red);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Insert color");
    scene->undo();
    EXPECT_EQ(gradient->ca_getNumberOfChildren(), 0);
    // Undo has to refresh the stops too, not only the list of children.
    EXPECT_TRUE(gradient->getQGradientStops().isEmpty());
    scene->redo();
    EXPECT_EQ(gradient->getFirstQGradientStopQColor(), QColor(Qt::red));
}

TEST_F(GradientFixture, BrokenMiddleStopIsSkippedAndTheStreamGoesOn)
{
    addColors({Qt::red, Qt::green, Qt::blue});
    // The length of one stop's record, found by writing a stop and subtracting what the writer
    // produces for no content at all.
    const auto stop = gradient->ca_getChildAt(0);
    const int stopSize =
        kelotest::written([&](kWriteStream& dst) { stop->prp_writeProperty(dst); }).size() -
        kelotest::written([](kWriteStream&) {}).size();
    // A marker written straight after the gradient. It reads back intact only if the reader ends
    // exactly where the gradient's record ends, in spite of the damage.
    const qint32 after = 0x7a7a7a7a;
    auto data = tabled::write([&](kWriteStream& dst) {
        gradient->prp_writeProperty_impl(dst);
        dst << after;
    });
    // the second stop starts with its red channel's key count
    const qint32 badCount = -1;
    // The record starts with a 32-bit stop count, followed by the first stop, so the second one
    // begins at 4 + stopSize. A count of -1 there makes green unreadable, while red before it and
    // blue after it must survive.
    data.replace(int(sizeof(qint32)) + stopSize, sizeof(qint32),
                 reinterpret_cast<const char*>(&badCount), sizeof(qint32));

    Gradient read;
    qint32 next = 0;
    tabled::read(data, [&](kReadStream& src) {
        read.prp_readProperty_impl(src);
        src >> next;
    });
    EXPECT_EQ(next, after);
    EXPECT_EQ(colors(read.getQGradientStops()), (QList<QColor>{Qt::red, Qt::blue}));
}

TEST_F(GradientFixture, EmptyGradientWritesCountZeroNoElementAndABlackSvgStop)
{
    records::Bytes zero;
    zero << qint32(0);
    const auto data =
        kelotest::written([&](kWriteStream& dst) { gradient->prp_writeProperty_impl(dst); });
    EXPECT_TRUE(data.startsWith(zero.fData));
    records::XmlContext xml;
    // Without stops there is no XML element at all, unlike the binary record, which still holds
    // its zero count.
    EXPECT_TRUE(gradient->prp_writePropertyXKL(xml.exporter()).isNull());

    // The SVG side still needs a usable definition, so an empty gradient gets exactly one black
    // stop at offset 0.
    SvgExporter exp({0, 10});
    gradient->saveSVG(exp);
    const auto svg = exp.defs().firstChildElement("linearGradient");
    ASSERT_FALSE(svg.isNull());
    const auto stop = svg.firstChildElement("stop");
    EXPECT_EQ(stop.attribute("offset"), "0");
    EXPECT_EQ(stop.attribute("stop-color"), "black");
    EXPECT_TRUE(stop.nextSiblingElement().isNull());
    EXPECT_EQ(svg.attribute("id"), "gradient1");
}

TEST_F(GradientFixture, RecordsRoundTripInBothFormats)
{
    // The half-transparent green shows that alpha survives both formats.
    addColors({Qt::red, QColor(0, 255, 0, 128), Qt::blue});
    const auto data =
        tabled::write([&](kWriteStream& dst) { gradient->prp_writeProperty_impl(dst); });
    Gradient binary;
    tabled::read(data, [&](kReadStream& src) { binary.prp_readProperty_impl(src); });
    EXPECT_EQ(colors(binary.getQGradientStops()), colors(gradient->getQGradientStops()));

    records::XmlContext xml;
    const auto ele = gradient->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Gradient");
    Gradient fromXml;
    fromXml.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_EQ(colors(fromXml.getQGradientStops()), colors(gradient->getQGradientStops()));
    EXPECT_EQ(fromXml.ca_getChildAt(0)->prp_getName(), "color");
}

TEST_F(GradientFixture, SvgStopsTakeExactOffsetsAndTheirColours)
{
    addColors({Qt::red, Qt::green, Qt::blue});
    // An export of a single frame leaves nothing to animate, so the colours can be read as plain
    // attributes of the stops.
    SvgExporter exp({0, 0});
    gradient->saveSVG(exp);
    const auto svg = exp.defs().firstChildElement("linearGradient");
    QStringList offsets;
    QStringList stopColors;
    for (auto s = svg.firstChildElement("stop"); !s.isNull(); s = s.nextSiblingElement("stop")) {
        offsets << s.attribute("offset");
        stopColors << s.attribute("stop-color");
    }
    EXPECT_EQ(offsets, (QStringList{"0", "0.5", "1"}));
    EXPECT_EQ(stopColors, (QStringList{"#ff0000", "#00ff00", "#0000ff"}));
}

} // namespace

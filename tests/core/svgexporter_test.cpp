/*
 * Runs whole SVG exports of a small scene into a temporary directory and checks what ends up on
 * disk. The fixture builds the scene afresh for each test that uses it; a test then makes an
 * exporter, starts it with nextStep and, where the export should run to an end, waits for it
 * before parsing the text or comparing bytes. Two tests place an older file at the target path
 * first, to show that only a completed export replaces it.
 */
#include "Animators/coloranimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/rectanglebox.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "svgexporter.h"

#include "support/filesizelimit.h"
#include "support/kelotest.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty, so a missing file fails a comparison with expected
// content just as an empty one does.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short or failed write makes the sizes differ and gives false. The file is closed on return, so
// the next reader sees all the bytes.
bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

qsptr<RectangleBox> rectangle(const QString& name, const QPointF& bottomRight)
{
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->prp_setName(name);
    box->setBottomRightPos(bottomRight);
    return box;
}

// A 64 x 48 scene with a red background, a gradient filling a rectangle, and a
// group holding a second rectangle.
class SceneSvg : public ::testing::Test
{
protected:
    // The values set here come back as literals in the tests: the canvas size as the viewBox "0 0
    // 64 48", the red background as "#ff0000", the two colors as two gradient stops.
    SceneSvg()
    {
        scene->setCanvasSize(64, 48);
        scene->getBgColorAnimator()->setColor(Qt::red);
        SceneBoundGradient* const gradient = scene->createNewGradient();
        gradient->addColor(Qt::green);
        gradient->addColor(Qt::blue);
        const auto filled = rectangle("filled", {30, 20});
        filled->getFillSettings()->setPaintType(PaintType::gradient);
        filled->getFillSettings()->setGradient(gradient);
        scene->addContained(filled);
        const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
        group->addContained(rectangle("inner", {10, 10}));
        scene->addContained(group);
    }

    // runs a whole export as the export dialog does and returns the file's text
    QString exported(bool background, bool fixedSize)
    {
        // The range {0, 0} is a single frame, which is enough for checking structure.
        SvgExporter exporter(path, scene.get(), {0, 0}, 24, background, fixedSize, false);
        exporter.nextStep();
        // Fatal assertions return without a value and can't be used in a function that returns a
        // QString, so a timeout is recorded here and the read below still happens.
        EXPECT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // Members are built from top to bottom and destroyed in reverse: the scheduler exists before
    // the scene and outlives it, and dir has to come before path, whose initializer uses it.
    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.svg");
};

TEST_F(SceneSvg, WritesAParsableDocumentFollowingTheFlags)
{
    struct Case
    {
        bool background;
        bool fixedSize;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.background << c.fixedSize);
        const QString text = exported(c.background, c.fixedSize);
        EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""))
            << qPrintable(text.left(60));
        QSvgRenderer renderer(text.toUtf8());
        EXPECT_TRUE(renderer.isValid());
        QDomDocument doc;
        // The second argument turns on namespace processing; without it the namespaceURI and
        // attributeNS lookups below would find nothing.
        ASSERT_TRUE(doc.setContent(text, true));

        const QDomElement svg = doc.documentElement();
        EXPECT_EQ(svg.tagName(), "svg");
        EXPECT_EQ(svg.namespaceURI(), "http://www.w3.org/2000/svg");
        EXPECT_EQ(svg.attribute("viewBox"), "0 0 64 48");
        // A missing attribute reads as an empty string, so "" here stands for no width being
        // written.
        EXPECT_EQ(svg.attribute("width"), c.fixedSize ? "64" : "");
        EXPECT_EQ(svg.attribute("height"), c.fixedSize ? "48" : "");
        // the scene's gradient holds the stops; the fill's own refers to it. Both
        // are defined after every element that uses them.
        const QDomElement defs = svg.lastChildElement();
        EXPECT_EQ(defs.tagName(), "defs");
        const QDomElement stops = defs.firstChildElement("linearGradient");
        EXPECT_EQ(stops.elementsByTagName("stop").count(), 2);
        const QDomElement fill = stops.nextSiblingElement("linearGradient");
        EXPECT_EQ(fill.attributeNS("http://www.w3.org/1999/xlink", "href"),
                  "#" + stops.attribute("id"));
        // Only direct children of the root are searched, so with the background off this also
        // requires that neither scene rectangle sits directly under the root.
        const QDomElement background = svg.firstChildElement("rect");
        EXPECT_EQ(!background.isNull(), c.background);
        if (c.background) {
            EXPECT_EQ(background.attribute("width"), "64");
            EXPECT_EQ(background.attribute("fill"), "#ff0000");
        }
        // both rectangles, one of them inside the group's element
        EXPECT_EQ(svg.elementsByTagName("rect").count(), c.background ? 3 : 2);
        bool nested = false;
        const auto groups = svg.elementsByTagName("g");
        // An element that encloses both rectangles counts 2 and doesn't match; one group with
        // exactly one rectangle somewhere below it is enough.
        for (int i = 0; i < groups.count(); i++)
            nested |= groups.at(i).toElement().elementsByTagName("rect").count() == 1;
        EXPECT_TRUE(nested);
    }
}

TEST_F(SceneSvg, UnwritablePathFailsBeforeAnythingIsQueued)
{
    // The directory "missing" is not created, so the file can't be opened for writing.
    const QString bad = dir.filePath("missing/scene.svg");
    SvgExporter exporter(bad, scene.get(), {0, 0}, 24, true, false, false);
    // The failure has to come out of nextStep itself. No wait follows, and the task count is still
    // zero afterwards.
    const std::string failure = kelotest::failureOf([&]() { exporter.nextStep(); });
    const QString message = "Could not open:\n\"" + bad + "\"";
    EXPECT_NE(failure.find(message.toStdString()), std::string::npos) << failure;
    EXPECT_EQ(exporter.taskCount(), 0);
    EXPECT_FALSE(exporter.done());
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(SceneSvg, TheFileHoldsTheHeaderAndTheIndentedDocumentOnlyOnceComplete)
{
    ASSERT_TRUE(writeBytes(path, "earlier"));
    SvgExporter exporter(path, scene.get(), {0, 10}, 24, true, false, false);
    exporter.nextStep();
    // nothing replaces the earlier file while the export runs
    EXPECT_EQ(readAll(path), "earlier");
    ASSERT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }));
    // The expected bytes are built from the exporter's own document after it is done, so this
    // compares the header and the indent of one space per level, not the drawing itself.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                "<!-- Created with kelo -->\n\n" +
                                exporter.doc().toString(1).toUtf8();
    EXPECT_EQ(readAll(path), expected);
    // A single entry shows that no helper file is left beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"scene.svg"});
}

TEST_F(SceneSvg, ACanceledOrFailedExportKeepsTheEarlierFile)
{
    ASSERT_TRUE(writeBytes(path, "earlier"));
    {
        // The inner scope destroys the canceled exporter before the file is read, so its teardown
        // is covered as well.
        SvgExporter exporter(path, scene.get(), {0, 10}, 24, true, false, false);
        exporter.nextStep();
        exporter.cancel();
    }
    EXPECT_EQ(readAll(path), "earlier");
    // Clears earlier messages so that the count of one below belongs to the failed write alone.
    kelotest::clearShownMessages();
    {
        // Declared before the exporter, so the limit still holds while the exporter is destroyed
        // and is gone once the block ends.
        const kelotest::FileSizeLimit limit(64);
        SvgExporter exporter(path, scene.get(), {0, 10}, 24, true, false, false);
        bool canceled = false;
        bool finished = false;
        // Both signals are connected before nextStep, so one emitted during that call isn't
        // missed. Waiting for either lets a wrong outcome end the wait at once and show up in the
        // two checks after it.
        QObject::connect(&exporter, &ComplexTask::canceled, [&canceled]() { canceled = true; });
        QObject::connect(&exporter, &ComplexTask::finishedAll, [&finished]() { finished = true; });
        exporter.nextStep();
        EXPECT_TRUE(kelotest::waitUntil([&]() { return canceled || finished; }));
        EXPECT_TRUE(canceled);
        EXPECT_FALSE(finished);
    }
    EXPECT_EQ(readAll(path), "earlier");
    // This one is fatal because first() below needs a non-empty list.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains("Could not write"))
        << kelotest::shownMessages().first().text.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"scene.svg"});
}

// Uses no fixture, since the scene must have nothing in it. The root and its defs element are
// expected even so.
TEST(SvgExport, AnEmptySceneIsAWholeDocument)
{
    TaskScheduler scheduler{1};
    const auto scene = SelfRef::sCreate<Canvas>();
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.svg");
    SvgExporter exporter(path, scene.get(), {0, 0}, 24, false, false, true);
    exporter.nextStep();
    ASSERT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readAll(path)));
    EXPECT_EQ(doc.documentElement().tagName(), "svg");
    EXPECT_EQ(doc.documentElement().lastChildElement().tagName(), "defs");
}

} // namespace

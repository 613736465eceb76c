/*
 * Tests boxes that take their content from files, namely images, image sequences and SVG links,
 * along with the records and projects that store them. Fixtures write small media into a temporary
 * directory, build boxes in a scene, save, and open the result in a second document to compare
 * paths, frame ranges, content and rendered colours. File handlers live in one shared FilesHandler
 * instance, so tests that move or remove media clear it before opening the project again;
 * otherwise handlers from the first document could still serve the second. Media problems are read
 * back from the list of shown messages, which has to be emptied before the step under test.
 */
#include "Animators/gradient.h"
#include "Animators/paintsettingsanimator.h"
#include "Boxes/boxfactory.h"
#include "Boxes/boxrenderdata.h"
#include "Boxes/imagebox.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/paintbox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/svglinkbox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/blureffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "Timeline/fixedlenanimationrect.h"
#include "XML/xklexporter.h"
#include "XML/xklzipfilesaver.h"
#include "canvas.h"
#include "document.h"
#include "mediafactories.h"
#include "support/imagebytes.h"
#include "support/kelotest.h"
#include "support/mediasource.h"
#include "support/projectfile.h"
#include "support/streams.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

QImage filled(const QColor& color, const QSize& size = {8, 6})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

const char* const gOneShape =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect x="1" y="1" width="4" height="4"/></svg>)svg";
// Two shapes at the top level are imported as one group, so a link to this file has one child.
const char* const gTwoShapes = R"svg(<svg xmlns="http://www.w3.org/2000/svg">
<rect x="1" y="1" width="4" height="4"/><circle cx="9" cy="9" r="2"/></svg>)svg";
const char* const gNoShape = R"svg(<svg xmlns="http://www.w3.org/2000/svg"></svg>)svg";
// The fill refers to a gradient defined in the file, so importing it must create a gradient and
// tie the shape's fill to it.
const char* const gGradientShape = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
  xmlns:xlink="http://www.w3.org/1999/xlink">
<defs><linearGradient id="g"><stop offset="0" stop-color="#ff0000"/>
<stop offset="1" stop-color="#0000ff"/></linearGradient></defs>
<rect x="0" y="0" width="10" height="10" fill="url(#g)"/></svg>)svg";

// Gives each test a scene of 40 by 30, an empty message list and a directory of its own. Paths
// passed to the write helpers are relative to that directory, and they return the full path to
// hand to a box.
class MediaBoxes : public ::testing::Test
{
protected:
    MediaBoxes()
    {
        scene = document.createNewScene();
        scene->setCanvasSize(40, 30);
        kelotest::clearShownMessages();
    }
    // The handlers outlive the fixture's document because their registry is static; clearing it
    // keeps one test's files out of the next.
    ~MediaBoxes() override { FilesHandler::sInstance->clear(); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        return kelotest::writeFile(dir.filePath(name), bytes);
    }
    QString writeImage(const QString& name, const QColor& color)
    {
        return write(name, kelotest::pngOf(filled(color)));
    }
    int messagesNaming(const QString& path) const
    {
        int count = 0;
        // Adds 0 or 1 per message, so a message naming the path twice still counts once.
        for (const auto& message : kelotest::shownMessages())
            count += message.whole().contains(path);
        return count;
    }
    // renders every visible scene and waits for the result
    void render(Document& doc, Canvas* shown)
    {
        doc.addVisibleScene(shown);
        doc.actionFinished();
        scheduler.waitTillFinished();
        // Finished tasks can leave events for this thread, and handling those can schedule more
        // tasks. The second wait covers them; without it a result could be read too early.
        QCoreApplication::processEvents();
        scheduler.waitTillFinished();
    }

    // The document is built on the scheduler, so the scheduler must be declared first and is
    // destroyed last.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
    QTemporaryDir dir;
};

TEST_F(MediaBoxes, RecordsAddThePathToThePlainBox)
{
    const QString image = writeImage("media/a.png", Qt::red);
    writeImage("media/frames/f0.png", Qt::red);
    const QString svg = write("media/link.svg", gTwoShapes);
    const struct
    {
        kBoxType type;
        const char* name;
        QString path;
    } cases[] = {
        {kBoxType::image, "Image", image},
        {kBoxType::svgLink, "Empty Link", svg},
        {kBoxType::imageSequence, "Image Sequence", dir.filePath("media/frames")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto box = createBoxOfNonCustomType(each.type);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getBoxType(), each.type);
        EXPECT_EQ(box->prp_getName(), each.name);
        // The three types share no setter for their source, so the cast picks the one to call;
        // what is neither an image nor a sequence in the table is a link.
        if (const auto image = qobject_cast<ImageBox*>(box.get()))
            image->setFilePathNoRename(each.path);
        else if (const auto sequence = qobject_cast<ImageSequenceBox*>(box.get()))
            sequence->setFolderPath(each.path);
        else
            static_cast<SvgLinkBox*>(box.get())->assignPath(each.path);
        EXPECT_EQ(box->prp_getName(), each.name) << "assigning a path does not rename";

        // as a project file lays them out
        int version = 0;
        // Writing starts at the base version and the box may raise it on the way, so the version
        // is taken after the box has been written, while the stream is still at hand.
        const QByteArray bytes = kelotest::written(
            [&](kWriteStream& dst) {
                box->writeBoundingBox(dst);
                version = dst.version();
            },
            {}, FileFooter::sBaseVersion);
        // only the newer record makes its file newer
        EXPECT_EQ(version, each.type == kBoxType::svgLink ? SvgLinkBox::sLayerStateVersion
                                                          : FileFooter::sBaseVersion);
        // Spells out the expected layout: the plain box record, then the path, then for a link one
        // flag for its layer state. The links here were never promoted, hence false. A change in
        // order or an extra field shows up as a difference in bytes.
        const QByteArray expected =
            kelotest::written([&](kWriteStream& dst) { box->BoundingBox::writeBoundingBox(dst); },
                              {}, FileFooter::sBaseVersion) +
            kelotest::written([&](kWriteStream& dst) {
                dst.writeFilePath(each.path);
                // a linked file says whether it is a layer
                if (each.type == kBoxType::svgLink)
                    dst << false;
            });
        EXPECT_EQ(bytes, expected);
        const auto read = createBoxOfNonCustomType(each.type);
        // at the version its file would have
        kelotest::readFrom(bytes, version, [&](kReadStream& src) { read->readBoundingBox(src); });
        EXPECT_EQ(kelotest::mediaSourceOf(read.get()), each.path);

        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(dir.filePath("project.xkl"));
        QDomDocument doc;
        const RuntimeIdToWriteId ids;
        const XklExporter exporter(doc, saver, ids, "scene/", "");
        const QDomElement element = box->prp_writePropertyXKL_impl(exporter);
        EXPECT_EQ(element.attribute("absSrc"), each.path);
        // The XKL element holds the path twice, absolute and relative to the project's directory;
        // for the image the second is media/a.png.
        EXPECT_EQ(element.attribute("relSrc"), QDir(dir.path()).relativeFilePath(each.path));
    }
}

// A stretch in a record outside what the program sets (the question offers -1000 % to
// 1000 %) is refused in both formats, and the box left out; one inside it is taken.
TEST_F(MediaBoxes, AStoredStretchOutsideItsRangeIsRefused)
{
    const QString frames = QFileInfo(writeImage("media/frames/f0.png", Qt::red)).path();
    // Each row gives one value for the binary record and as text for XKL. The limits themselves
    // are allowed, so -10 (-1000 %) is taken while 10.5 (1050 %) is not. NaN needs a row of its
    // own because comparisons with it are false, so a check written as below the minimum or above
    // the maximum would let it pass.
    const struct
    {
        double stored;
        QString text;
        bool taken;
    } cases[] = {
        {2, "2", true},
        {-10, "-10", true},
        {0, "0", true},
        {10.5, "10.5", false},
        {-1e300, "-1e300", false},
        {std::numeric_limits<double>::quiet_NaN(), "nan", false},
        {std::numeric_limits<double>::infinity(), "inf", false},
    };
    const auto plain = SelfRef::sCreate<ImageSequenceBox>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The record is put together by hand, box then stretch then folder, so that values reach
        // the reader without passing through a setter first.
        const QByteArray bytes = kelotest::written([&](kWriteStream& dst) {
            plain->BoundingBox::writeBoundingBox(dst);
            dst << c.stored;
            dst.writeFilePath(frames);
        });
        const auto read = SelfRef::sCreate<ImageSequenceBox>();
        // The text is empty when nothing was thrown, so it serves both as the verdict and as the
        // message of a failing check.
        const std::string failure = kelotest::failureOf([&]() {
            kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                               [&](kReadStream& src) { read->readBoundingBox(src); });
        });
        EXPECT_EQ(failure.empty(), c.taken) << failure;
        if (c.taken) {
            EXPECT_EQ(read->getStretch(), c.stored);
        }

        QDomDocument doc;
        QDomElement element = doc.createElement("Object");
        element.setAttribute("stretch", c.text);
        EXPECT_EQ(kelotest::failureOf([&]() { kBoxOrSound::sReadStretchXKL(element); }).empty(),
                  c.taken);
    }
}

// The record files held before links kept their layer state: the box and its path. It opens
// as a group, its name and effects as stored.
TEST_F(MediaBoxes, AnSvgLinkRecordWithoutLayerStateOpensAsAGroup)
{
    const QString svg = write("link.svg", gOneShape);
    const auto stored = SelfRef::sCreate<SvgLinkBox>();
    stored->assignPath(svg);
    // The stored link is a layer, yet the older record has no place for that. Finding a group
    // after reading shows that the state was not taken from the name or the effects.
    stored->promoteToLayer();
    stored->addRasterEffect(SelfRef::sCreate<BlurEffect>());
    stored->prp_setName("Group of one");
    // Writes the older layout by hand, without the layer flag. The checkpoint after it marks where
    // the record must end.
    const QByteArray older = kWriteStream::sWriteTabled([&](kWriteStream& dst) {
        stored->BoundingBox::writeBoundingBox(dst);
        dst.writeFilePath(svg);
        dst.writeCheckpoint();
    });
    const auto read = SelfRef::sCreate<SvgLinkBox>();
    // One version below the flag's introduction, the reader must not look for it. If it did, it
    // would eat into the checkpoint, and the check for the checkpoint would fail.
    kReadStream::sReadTabled(SvgLinkBox::sLayerStateVersion - 1, older, [&](kReadStream& src) {
        read->readBoundingBox(src);
        src.readCheckpoint("the record ends where it did");
    });
    EXPECT_FALSE(read->isLayer());
    EXPECT_EQ(read->prp_getName(), "Group of one");
    EXPECT_EQ(read->getFilePath(), svg);
    EXPECT_EQ(read->getRasterEffectCollection()->ca_getNumberOfChildren(), 1);
    // The child is not in the record; it comes from importing the linked file with its one shape.
    EXPECT_EQ(read->getContainedBoxesCount(), 1);
}

// Runs project tests once per file format. The parameter is the file extension, which becomes part
// of the project's name.
class MediaProjects : public MediaBoxes, public ::testing::WithParamInterface<const char*>
{
protected:
    void save(const Document& from, const QString& path) { kelotest::saveProject(from, path); }
    void load(Document& into, const QString& path) { kelotest::loadProject(into, path); }
    QString projectName() const { return QString("project.") + GetParam(); }
    // Adds one box of each kind. A box added later is listed earlier, so the scene then lists
    // link, sequence, image.
    void addAll(const QString& image, const QString& folder, const QString& svg)
    {
        const auto imageBox = SelfRef::sCreate<ImageBox>(image);
        scene->addContained(imageBox);
        const auto sequence = SelfRef::sCreate<ImageSequenceBox>();
        sequence->setFolderPath(folder);
        scene->addContained(sequence);
        const auto link = SelfRef::sCreate<SvgLinkBox>();
        link->assignPath(svg);
        scene->addContained(link);
    }
    // the box of the document's first scene by its name; null when it has none
    static BoundingBox* boxNamed(const Document& doc, const QString& name)
    {
        for (const auto box : doc.getScenes().at(0)->getContainedBoxes()) {
            if (box->prp_getName() == name)
                return box;
        }
        return nullptr;
    }
    // Lists the sources in the scene's box order, so comparing two documents checks the order of
    // the boxes as well as their paths.
    static QStringList paths(const Document& doc)
    {
        QStringList result;
        for (const auto box : doc.getScenes().at(0)->getContainedBoxes())
            result << kelotest::mediaSourceOf(box);
        return result;
    }
};

TEST_P(MediaProjects, AProjectMovedWithItsMediaFindsThem)
{
    // The comma expression writes the frame and then yields the folder holding it, since a
    // sequence is given a folder rather than a picture.
    addAll(writeImage("before/media/a.png", Qt::red),
           (writeImage("before/media/frames/f0.png", Qt::red), dir.filePath("before/media/frames")),
           write("before/media/link.svg", gGradientShape));
    save(document, dir.filePath("before/" + projectName()));
    // Renaming the parent directory makes the absolute paths in the project stale, while the media
    // keep their place relative to it. They can be found only from where the project now lies.
    ASSERT_TRUE(QDir().rename(dir.filePath("before"), dir.filePath("after")));
    FilesHandler::sInstance->clear();

    Document moved(scheduler);
    load(moved, dir.filePath("after/" + projectName()));
    const QString media = QFileInfo(dir.filePath("after/media")).absoluteFilePath();
    EXPECT_EQ(paths(moved),
              QStringList({media + "/link.svg", media + "/frames", media + "/a.png"}));
    const auto boxes = moved.getScenes().at(0)->getContainedBoxes();
    const auto link = qobject_cast<SvgLinkBox*>(boxes.at(0));
    ASSERT_TRUE(link);
    ASSERT_EQ(link->getContainedBoxesCount(), 1) << "imported afresh, never stored";
    EXPECT_EQ(link->gradients().count(), 1);
    const auto shape = link->getContainedBoxes().at(0);
    EXPECT_EQ(shape->getFillSettings()->getPaintType(), PaintType::gradient);
    // The fill must point at the very gradient object the link owns, not at an equal copy.
    EXPECT_EQ(shape->getFillSettings()->getGradient(), link->gradients().first().get());
    EXPECT_EQ(
        qobject_cast<ImageSequenceBox*>(boxes.at(1))->getAnimationFramesHandler()->getFrameCount(),
        1);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_P(MediaProjects, MissingOrUnreadableMediaOpenEmptyReportedOnceKeepingTheirPaths)
{
    const QString image = writeImage("gone.png", Qt::red);
    const QString folder = (writeImage("frames/f0.png", Qt::red), dir.filePath("frames"));
    const QString svg = write("gone.svg", gOneShape);
    // This file exists but cannot be decoded, unlike the other three sources, which are removed
    // below.
    const QString text = write("a.png", "not a picture\n");
    // Every source gets two boxes, so the single message expected per path also shows that users
    // of one file do not each report it.
    addAll(image, folder, svg);
    addAll(image, folder, svg);
    scene->addContained(SelfRef::sCreate<ImageBox>(text));
    scene->addContained(SelfRef::sCreate<ImageBox>(text));
    const QString project = dir.filePath(projectName());
    save(document, project);
    ASSERT_TRUE(QFile::remove(image));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::remove(svg));
    FilesHandler::sInstance->clear();
    // Drops messages from the setup, so the counts below cover just the opening and the rendering.
    kelotest::clearShownMessages();

    Document opened(scheduler);
    load(opened, project);
    const QStringList expected = paths(document);
    EXPECT_EQ(paths(opened), expected);
    Canvas* const shown = opened.getScenes().at(0).get();
    shown->setCanvasSize(40, 30);
    // Rendering makes the boxes ask for their pictures, which gives each of them the chance to
    // report a problem before the messages are counted.
    render(opened, shown);
    for (const QString& path : {image, folder, svg, text})
        EXPECT_EQ(messagesNaming(path), 1) << path.toStdString();
    for (const auto box : shown->getContainedBoxes()) {
        if (const auto link = qobject_cast<SvgLinkBox*>(box)) {
            EXPECT_EQ(link->getContainedBoxesCount(), 0);
        }
        if (const auto each = qobject_cast<ImageBox*>(box)) {
            // An image box may have no data handler, or one that holds no image; both count as
            // empty.
            EXPECT_TRUE(!each->getDataHandler() || !each->getDataHandler()->hasImage());
        }
    }

    // Saves the document whose media were not found. Its paths must survive this too, or one save
    // with the media away would lose the links for good.
    const QString again = dir.filePath("again." + QString(GetParam()));
    save(opened, again);
    Document reread(scheduler);
    load(reread, again);
    EXPECT_EQ(paths(reread), expected);
}

// A link made a layer opens as one with its effects, whatever its name says; one left a group
// stays a group.
TEST_P(MediaProjects, SvgLinksKeepTheirLayerStateAndTheirNames)
{
    const QString svg = write("shapes.svg", gTwoShapes);
    const struct
    {
        const char* name;
        bool layer;
    } cases[] = {{"Group of shapes", true}, {"Layer of shapes", false}};
    // The names say the opposite of the state, so a reader guessing the state from the name fails
    // in both rows.
    for (const auto& c : cases) {
        const auto link = SelfRef::sCreate<SvgLinkBox>();
        link->assignPath(svg);
        scene->addContained(link);
        if (c.layer)
            link->promoteToLayer();
        link->addRasterEffect(SelfRef::sCreate<BlurEffect>());
        // Named after the promotion and the effect, so the stored name is the one in the table
        // whatever those steps do to it.
        link->prp_setName(c.name);
    }
    save(document, dir.filePath(projectName()));
    Document opened(scheduler);
    load(opened, dir.filePath(projectName()));
    ASSERT_EQ(opened.getScenes().at(0)->getContainedBoxesCount(), int(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = qobject_cast<SvgLinkBox*>(boxNamed(opened, c.name));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->isLayer(), c.layer);
        EXPECT_EQ(link->getRasterEffectCollection()->ca_getNumberOfChildren(), 1);
        // Two shapes make one child, the group around them.
        EXPECT_EQ(link->getContainedBoxesCount(), 1);
    }
}

// An image sequence whose stretch rounds its length to no frame, at 10 % of three pictures or
// at 0 %, plays over one frame and is drawn there, the first picture at 10 % and the last at
// 0 %; so it comes back from its project, and so does one an earlier build saved with no frame.
TEST_P(MediaProjects, AStretchRoundingTheLengthToNoFrameLeavesOne)
{
    // Three different colours, so that the drawn colour tells which picture was used.
    writeImage("frames/f0.png", Qt::red);
    writeImage("frames/f1.png", Qt::green);
    writeImage("frames/f2.png", Qt::blue);
    const struct
    {
        const char* name;
        qreal stretch;
        // as earlier builds left it: ranges of no frame
        bool savedEmpty;
        QColor shown;
    } cases[] = {
        {"ten percent", 0.1, false, Qt::red},
        {"none", 0, false, Qt::blue},
        {"none saved empty", 0, true, Qt::blue},
    };
    // the colour the box is drawn in at frame 0 of its scene; none when it is not drawn
    const auto drawnIn = [this](Document& doc, Canvas* shown, const AnimationBox* box) {
        shown->anim_setAbsFrame(0);
        render(doc, shown);
        // Without render data or an image the result is an invalid colour, which equals none of
        // the expected ones, so a box that is not drawn fails the comparison.
        const BoxRenderData* const data = box->getRenderContainer().getSrcRenderData();
        if (!data || data->fRenderedImage.isNull())
            return QColor();
        const QImage& image = data->fRenderedImage;
        // The middle pixel keeps clear of the edges, where blending could change the colour.
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    for (const auto& c : cases) {
        const auto box = SelfRef::sCreate<ImageSequenceBox>();
        box->setFolderPath(dir.filePath("frames"));
        box->prp_setName(c.name);
        scene->addContained(box);
        box->setStretchAction(c.stretch);
        SCOPED_TRACE(c.name);
        // The text gives the visible range, then the range of the pictures. Three pictures at 0.1
        // make 0.3 frames, which rounds to 0 and is raised to one frame, 0 to 0.
        EXPECT_EQ(kelotest::framesOf(box.get()), "0 0 playing 0 0");
        EXPECT_EQ(drawnIn(document, scene, box.get()), c.shown);
        if (c.savedEmpty) {
            // A last frame of -1 with a first frame of 0 makes a range without frames. Both the
            // pictures' range and the visible one are set so, and opening the project must bring
            // them back to one frame.
            box->getAnimationDurationRect()->setMaxAnimRelFrame(-1);
            box->getAnimationDurationRect()->setValues({0, 0, -1});
        }
    }
    save(document, dir.filePath(projectName()));
    FilesHandler::sInstance->clear();

    Document opened(scheduler);
    load(opened, dir.filePath(projectName()));
    Canvas* const reopened = opened.getScenes().at(0).get();
    ASSERT_EQ(reopened->getContainedBoxesCount(), int(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = qobject_cast<ImageSequenceBox*>(boxNamed(opened, c.name));
        ASSERT_TRUE(box);
        // The range is corrected, not the stretch: 0.1 and 0 come back as they were stored.
        EXPECT_EQ(box->getStretch(), c.stretch);
        EXPECT_EQ(kelotest::framesOf(box), "0 0 playing 0 0");
        EXPECT_EQ(drawnIn(opened, reopened, box), c.shown);
    }
}

// Image sequences whose folder is gone when their project opens keep the ranges it holds, a
// trimmed start and an end where the stretched pictures end, through a save too; put back and
// reloaded, the pictures size them again.
TEST_P(MediaProjects, AMissingFolderKeepsTheRangesItsProjectHolds)
{
    for (const char* const name : {"f0.png", "f1.png", "f2.png"})
        writeImage(QString("frames/") + name, Qt::red);
    const auto trimmed = SelfRef::sCreate<ImageSequenceBox>();
    const auto stretched = SelfRef::sCreate<ImageSequenceBox>();
    for (const auto& box : {trimmed, stretched}) {
        box->setFolderPath(dir.filePath("frames"));
        scene->addContained(box);
    }
    // Cuts off the first of three frames, so 1 to 2 stays visible while the pictures still cover 0
    // to 2.
    trimmed->getAnimationDurationRect()->setMinRelFrame(1);
    stretched->setStretch(2);
    // The cast relies on the scenes of this test holding nothing but image sequences.
    const auto ranges = [](const Document& doc) {
        std::string frames;
        for (const auto box : doc.getScenes().at(0)->getContainedBoxes())
            frames += kelotest::framesOf(static_cast<AnimationBox*>(box)) + ", ";
        return frames;
    };
    // The stretched box was added last and so comes first: 3 pictures at stretch 2 make 6 frames,
    // 0 to 5.
    ASSERT_EQ(ranges(document), "0 5 playing 0 5, 1 2 playing 0 2, ");
    save(document, dir.filePath(projectName()));
    ASSERT_TRUE(QDir(dir.filePath("frames")).removeRecursively());
    FilesHandler::sInstance->clear();

    Document opened(scheduler);
    load(opened, dir.filePath(projectName()));
    EXPECT_EQ(ranges(opened), ranges(document));
    const QString again = dir.filePath("again." + QString(GetParam()));
    save(opened, again);
    Document reread(scheduler);
    load(reread, again);
    EXPECT_EQ(ranges(reread), ranges(document));

    // Two pictures come back instead of three, so new ranges can be told from kept ones.
    for (const char* const name : {"f0.png", "f1.png"})
        writeImage(QString("frames/") + name, Qt::red);
    // Just the stretched box is reloaded, but the other shares its folder and follows. Two
    // pictures at stretch 2 give 0 to 3; the trimmed box keeps its start at 1 and now ends there,
    // as its pictures cover 0 to 1.
    static_cast<AnimationBox*>(reread.getScenes().at(0)->getContainedBoxes().at(0))->reload();
    EXPECT_EQ(ranges(reread), "0 3 playing 0 3, 1 1 playing 0 1, ");
}

// Both formats run the same tests, and the extension is appended to each test's name, so a failure
// tells its format.
INSTANTIATE_TEST_SUITE_P(Formats, MediaProjects, ::testing::Values("kl", "xkl"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(MediaBoxes, SvgLinksHoldWhatTheFileImportsAs)
{
    const struct
    {
        const char* text;
        int children;
        bool group;
    } cases[] = {{gOneShape, 1, false}, {gTwoShapes, 1, true}, {gNoShape, 0, false}};
    // Numbered names give each case a file of its own, and so a handler not shared with the case
    // before. The box takes its name from the file, without the extension.
    int n = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        const QString name = QString("link%1").arg(n++);
        const auto made = createSvgLinkBox(write(name + ".svg", each.text));
        const auto link = qobject_cast<SvgLinkBox*>(made.get());
        ASSERT_TRUE(link);
        EXPECT_EQ(link->prp_getName(), name);
        ASSERT_EQ(link->getContainedBoxesCount(), each.children);
        // A file without shapes leaves the link empty, and there is no child at index 0 to ask.
        if (each.children) {
            EXPECT_EQ(link->getContainedBoxes().at(0)->isGroup(), each.group);
        }
    }
}

TEST_F(MediaBoxes, SvgLinkReloadsSwapTheContentOnlyOnSuccessAndRecordNoUndo)
{
    const QString path = write("link.svg", gGradientShape);
    document.addVisibleScene(scene);
    const auto link = SelfRef::sCreate<SvgLinkBox>();
    link->assignPath(path);
    scene->addContained(link);
    // Closes the undo set with the insertion, so that a step recorded by the reloads would stand
    // apart from it and be undone first.
    document.actionFinished();
    ASSERT_EQ(link->getContainedBoxesCount(), 1);
    // QPointer turns null once the box is deleted. With a raw pointer, a new child placed at the
    // same address could pass for the old one.
    const QPointer<BoundingBox> first = link->getContainedBoxes().at(0);

    // Reloads twice before the action is finished; the new content must replace the old each time
    // instead of piling up beside it.
    link->getFileHandler()->reloadAction();
    link->getFileHandler()->reloadAction();
    document.actionFinished();
    ASSERT_EQ(link->getContainedBoxesCount(), 1) << "two reloads, one child";
    EXPECT_EQ(link->gradients().count(), 1);
    BoundingBox* const shown = link->getContainedBoxes().at(0);
    EXPECT_NE(shown, first.data());
    EXPECT_EQ(shown->getFillSettings()->getGradient(), link->gradients().first().get());

    // the last step is the insertion: the rebuilds recorded none
    scene->undo();
    EXPECT_EQ(link->getParentGroup(), nullptr);
    scene->redo();
    EXPECT_EQ(link->getParentGroup(), scene);
    ASSERT_EQ(link->getContainedBoxesCount(), 1);
    // Undo and redo move the link out and back in with its content; the child is still the same
    // object, not imported anew.
    EXPECT_EQ(link->getContainedBoxes().at(0), shown);

    // An unfinished tag is not valid XML, so the import fails although the file is there.
    write("link.svg", "<svg");
    kelotest::clearShownMessages();
    link->getFileHandler()->reloadAction();
    ASSERT_EQ(link->getContainedBoxesCount(), 1) << "a failed reload keeps the content";
    EXPECT_EQ(link->getContainedBoxes().at(0), shown);
    EXPECT_EQ(link->gradients().count(), 1);
    EXPECT_EQ(messagesNaming(path), 1);
}

TEST_F(MediaBoxes, SequencesOfOneFolderShareTheHandlerNotTheFrameSource)
{
    writeImage("frames/f0.png", Qt::red);
    writeImage("frames/f1.png", Qt::green);
    qsptr<ImageSequenceBox> boxes[2];
    for (auto& box : boxes) {
        box = SelfRef::sCreate<ImageSequenceBox>();
        box->setFolderPath(dir.filePath("frames"));
        scene->addContained(box);
    }
    ASSERT_TRUE(boxes[0]->getFileHandler());
    EXPECT_EQ(boxes[0]->getFileHandler(), boxes[1]->getFileHandler());
    // One handler counts both boxes as users, but each box has its own frames handler, because a
    // sequence's playback belongs to the box.
    EXPECT_EQ(boxes[0]->getFileHandler()->userCount(), 2);
    EXPECT_NE(boxes[0]->getAnimationFramesHandler(), boxes[1]->getAnimationFramesHandler());
    EXPECT_EQ(boxes[1]->getAnimationFramesHandler()->getFrameCount(), 2);

    writeImage("frames/f2.png", Qt::blue);
    // Reloading the first box rereads the folder through the shared handler, and the length is
    // then checked on the second box, which was not reloaded itself.
    boxes[0]->reload();
    EXPECT_EQ(boxes[1]->getAnimationDurationRect()->getAnimationFrameDuration(), 3)
        << "both follow the folder's listing";
}

TEST_F(MediaBoxes, CreatePaintObjectWaitsForTheDecodedPicture)
{
    const QString path = writeImage("a.png", Qt::red);
    const auto image = SelfRef::sCreate<ImageBox>(path);
    scene->addContained(image);
    image->startPosTransform();
    // Moved away from the origin, so that the equal transforms below cannot come from two boxes
    // left at their defaults.
    image->moveByRel({5, 3});
    image->finishTransform();
    // The picture must not be decoded yet, or the test would not show that the paint object is
    // made once the data arrives.
    ASSERT_FALSE(image->getDataHandler()->hasImage());
    image->createPaintObject();
    ASSERT_TRUE(kelotest::waitUntil([&]() { return scene->getContainedBoxesCount() == 2; }));
    // The new paint box is placed in front of the image box in the scene's list.
    const auto paint = scene->getContainedBoxes().at(0)->toPaintBox();
    ASSERT_TRUE(paint);
    EXPECT_EQ(scene->getContainedBoxes().at(1), image.get()) << "the image box stays";
    EXPECT_EQ(paint->getRelativeTransformAtCurrentFrame(),
              image->getRelativeTransformAtCurrentFrame());
    // Converted to a known format so that the pixel can be compared directly; opaque red has the
    // same value with and without premultiplied alpha.
    const QImage painted = paint->getSurface()->getCurrentSurface()->toImage(false).convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.pixel(2, 2), QColor(Qt::red).rgba());

    // This box was never added to a scene, so there is no group to put a paint box into. Events
    // are processed before counting, to let a delayed creation show itself.
    const auto orphan = SelfRef::sCreate<ImageBox>(path);
    orphan->createPaintObject();
    QCoreApplication::processEvents();
    EXPECT_EQ(scene->getContainedBoxesCount(), 2) << "a box without container makes none";
}

} // namespace

/*
 * Exports small scenes to SVG and checks how pictures that change over time are written: image
 * files, folders of frames, video and painted surfaces. The fixture holds a 16 by 16 scene at 25
 * fps and a temporary folder. A test puts boxes into the scene, exports a frame range, parses the
 * written file back, and reads its "use" and "image" elements. Pictures are expected once each as
 * "image" definitions, which a "use" points to by id and switches between with "animate" children.
 * Key times are fractions of the exported range, so the expected numbers follow from the range and
 * the fps.
 */
#include "Boxes/imagebox.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/paintbox.h"
#include "Boxes/videobox.h"
#include "CacheHandlers/imagecachecontainer.h"
#include "FileCacheHandlers/fileshandler.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "svgexporter.h"

#include "support/kelotest.h"
#include "support/videoclips.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture of one colour. The default width of 6 is the number
// ImageBoxesOfOneFileUseOneDefinition expects in the exported definition, so the two have to
// change together.
QImage filled(const QColor& color, const QSize& size = {6, 4})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// One box's "use" element as exported: its href, and per animated attribute its values,
// key times, duration and calc mode.
struct UseElement
{
    QString href;
    QString x;
    QString y;
    // Keyed by attributeName, so a second "animate" for the same attribute would replace the
    // first, and an attribute without animation gives a null element from value().
    QMap<QString, QDomElement> animations;
};

class MediaSvg : public ::testing::Test
{
protected:
    MediaSvg()
    {
        scene = document.createNewScene();
        scene->setCanvasSize(16, 16);
        scene->setFps(25);
        kelotest::clearShownMessages();
    }
    // The file handler is reached through a static pointer and outlives each fixture, so it is
    // emptied here. The body of a destructor runs before the members go, so the document and the
    // scheduler still exist at this point.
    ~MediaSvg() override { FilesHandler::sInstance->clear(); }

    // Writes f0.png, f1.png and so on, each with its own shade of red so that no two frames hold
    // the same picture: frame 3 has red 120. Past seven frames the red would leave the range up to
    // 255 that QColor accepts.
    QString folder(const QString& name, int frames)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        for (int i = 0; i < frames; i++)
            filled(QColor(i * 40, 0, 0)).save(path + QString("/f%1.png").arg(i));
        return path;
    }
    qsptr<ImageSequenceBox> sequence(const QString& path)
    {
        const auto box = SelfRef::sCreate<ImageSequenceBox>();
        box->setFolderPath(path);
        scene->addContained(box);
        return box;
    }
    // exports the scene frames and parses the file back
    QDomDocument exported(const iValueRange& range, double fps = 25, bool loop = false)
    {
        const QString path = dir.filePath("scene.svg");
        SvgExporter exporter(path, scene, range, fps, false, false, loop);
        // Only starts the export. The rest runs through tasks, so done() is polled until it holds
        // or the wait gives up. The exporter is a local and has to stay alive for that whole time.
        exporter.nextStep();
        EXPECT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }, 20000));
        QFile file(path);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns a document. After a failure an empty document goes back, and the
        // caller's own counts then fail.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(&file));
        return doc;
    }
    static QList<UseElement> uses(const QDomDocument& doc)
    {
        QList<UseElement> result;
        const auto list = doc.elementsByTagName("use");
        for (int i = 0; i < list.count(); i++) {
            const QDomElement use = list.at(i).toElement();
            UseElement each{use.attribute("href"), use.attribute("x"), use.attribute("y"), {}};
            for (auto a = use.firstChildElement("animate"); !a.isNull();
                 a = a.nextSiblingElement("animate"))
                each.animations[a.attribute("attributeName")] = a;
            result << each;
        }
        return result;
    }
    // the ids of the "image" definitions, in document order
    static QStringList images(const QDomDocument& doc)
    {
        QStringList ids;
        const auto list = doc.elementsByTagName("image");
        for (int i = 0; i < list.count(); i++)
            ids << list.at(i).toElement().attribute("id");
        return ids;
    }
    static QStringList values(const QDomElement& animate)
    {
        return animate.attribute("values").split(';');
    }

    // The order of the members matters: the document is built from the scheduler, so the scheduler
    // comes first and is destroyed after it. The scene is a plain pointer to what the document
    // created.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
    QTemporaryDir dir;
};

TEST_F(MediaSvg, ImageBoxesOfOneFileUseOneDefinition)
{
    const QString path = dir.filePath("a.png");
    ASSERT_TRUE(filled(Qt::red).save(path));
    scene->addContained(SelfRef::sCreate<ImageBox>(path));
    scene->addContained(SelfRef::sCreate<ImageBox>(path));
    const QDomDocument doc = exported({0, 0});
    const auto used = uses(doc);
    ASSERT_EQ(used.count(), 2);
    EXPECT_EQ(used.at(0).href, used.at(1).href);
    ASSERT_EQ(images(doc).count(), 1);
    // The href of a "use" is the id of the definition with "#" before it, the form which the other
    // tests compare as well.
    EXPECT_EQ("#" + images(doc).first(), used.at(0).href);
    const QDomElement image = doc.elementsByTagName("image").at(0).toElement();
    EXPECT_EQ(image.attribute("width"), "6");
    EXPECT_TRUE(image.attribute("xlink:href").startsWith("data:image/png;base64,"));
}

TEST_F(MediaSvg, FrameSequencesSwitchAtTheFramesTheBoxShows)
{
    // Ranges run from frame 0 to 10, so one frame is a tenth of the duration. At stretch 2 the
    // picture changes at frames 1, 3, 5 and 7, as half a frame rounds up: frame 3 shows 1.5, hence
    // picture 2. The last picture stands twice in each list, once where it appears and once at key
    // time 1, which closes the animation.
    const struct
    {
        double stretch;
        bool loop;
        const char* keyTimes;
        QList<int> frames;
    } cases[] = {
        {1, false, "0;0.1;0.2;0.3;0.4;1", {0, 1, 2, 3, 4, 4}},
        {2, true, "0;0.1;0.3;0.5;0.7;1", {0, 1, 2, 3, 4, 4}},
        {-1, false, "0;0.1;0.2;0.3;0.4;1", {4, 3, 2, 1, 0, 0}},
    };
    const QString frames = folder("frames", 5);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.stretch);
        const auto box = sequence(frames);
        box->setStretch(each.stretch);
        const QDomDocument doc = exported({0, 10}, 25, each.loop);
        const auto used = uses(doc);
        ASSERT_EQ(used.count(), 1);
        const QDomElement animate = used.first().animations.value("href");
        ASSERT_FALSE(animate.isNull());
        EXPECT_EQ(animate.attribute("keyTimes"), each.keyTimes);
        // Ten frames at 25 fps last 10 / 25 = 0.4 seconds. A looping export repeats without end,
        // and one that does not loop freezes on its last picture.
        EXPECT_EQ(animate.attribute("dur"), "0.4s");
        EXPECT_EQ(animate.attribute(each.loop ? "repeatCount" : "fill"),
                  each.loop ? "indefinite" : "freeze");
        const QStringList ids = images(doc);
        EXPECT_EQ(ids.count(), 5) << "each frame defined once";
        QStringList expected;
        for (const int frame : each.frames)
            expected << "#" + ids.at(each.stretch < 0 ? 4 - frame : frame);
        EXPECT_EQ(values(animate), expected);
        EXPECT_EQ(used.first().href, expected.first());
        // The scene is shared by the cases, so the box has to go before the next one: a second
        // "use" in the export would fail the count of 1.
        scene->removeContained(box);
    }
}

// From frame 2 to frame 2 there is nothing to switch between, so the "use" carries no "animate",
// and of the five pictures in the folder just the one shown is defined.
TEST_F(MediaSvg, ASingleFrameExportWritesOnlyTheHref)
{
    sequence(folder("frames", 5));
    const QDomDocument doc = exported({2, 2});
    const auto used = uses(doc);
    ASSERT_EQ(used.count(), 1);
    EXPECT_TRUE(used.first().animations.isEmpty());
    ASSERT_EQ(images(doc).count(), 1);
    EXPECT_EQ(used.first().href, "#" + images(doc).first());
}

TEST_F(MediaSvg, VideoFramesExportLikeImageFrames)
{
    const QString clip = dir.filePath("clip.mp4");
    // 0.2 seconds at 25 fps make 5 frames, which the range 0 to 4 covers exactly. The steps are
    // then 1/4 wide, and the last picture first shows at key time 1, so it needs no closing repeat
    // as in the image sequences.
    kelotest::makeClip(clip, {32, 24}, 25, 0.2, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    const auto video = SelfRef::sCreate<VideoBox>();
    video->setFilePathNoRename(clip);
    scene->addContained(video);
    const QDomDocument doc = exported({0, 4});
    const auto used = uses(doc);
    ASSERT_EQ(used.count(), 1);
    const QDomElement animate = used.first().animations.value("href");
    EXPECT_EQ(animate.attribute("keyTimes"), "0;0.25;0.5;0.75;1");
    EXPECT_EQ(images(doc).count(), 5);
    EXPECT_EQ(doc.elementsByTagName("image").at(0).toElement().attribute("width"), "32");
}

// Adds a paint box with keys at frames 0, 12 and 36, each with its own colour and size, so that
// both the picture and its position change from key to key.
class PaintSvg : public MediaSvg
{
protected:
    PaintSvg()
    {
        paint = SelfRef::sCreate<PaintBox>();
        scene->addContained(paint);
        AnimatedSurface* const surface = paint->getSurface();
        // With recording on, a picture loaded at a frame becomes a key there. The frame has to be
        // set before each load, or the pictures would land on the same key.
        surface->anim_setRecording(true);
        for (const int frame : {0, 12, 36}) {
            surface->anim_setAbsFrame(frame);
            // each key's picture grows leftwards: its grid starts further left
            QImage image = filled(QColor(frame * 5, 0, 0), {64 + frame * 2, 8});
            surface->loadPixmap(image);
            // Shifts the picture left by as much as it grew, which keeps its right edge in place:
            // at frame 12 it is 64 + 24 = 88 wide and moves by -24. At frame 0 there is nothing to
            // shift.
            if (frame)
                surface->getCurrentSurface()->move(-frame * 2, 0);
        }
    }

    qsptr<PaintBox> paint;
};

TEST_F(PaintSvg, KeysSwitchPicturesAndPositionsDiscretely)
{
    // At 24 fps the 48 frames last 2 seconds, and the keys at 12 and 36 fall at 12 / 48 = 0.25 and
    // 36 / 48 = 0.75.
    const QDomDocument doc = exported({0, 48}, 24);
    const auto used = uses(doc);
    ASSERT_EQ(used.count(), 1);
    const auto& use = used.first();
    ASSERT_EQ(use.animations.count(), 3);
    for (const QString attribute : {"href", "x", "y"}) {
        SCOPED_TRACE(attribute.toStdString());
        const QDomElement animate = use.animations.value(attribute);
        EXPECT_EQ(animate.attribute("keyTimes"), "0;0.25;0.75;1");
        EXPECT_EQ(animate.attribute("dur"), "2s");
        EXPECT_EQ(values(animate).count(), 4);
        // The numbers in x and y would slide from key to key under the default linear mode, and
        // the picture would drift, so they need "discrete". An href cannot be interpolated and
        // switches in steps without it.
        EXPECT_EQ(animate.attribute("calcMode"), attribute == "href" ? "" : "discrete");
    }
    EXPECT_EQ(images(doc).count(), 3);
    EXPECT_EQ(
        values(use.animations.value("href")).mid(0, 3),
        QStringList({"#" + images(doc).at(0), "#" + images(doc).at(1), "#" + images(doc).at(2)}));
    const QStringList xs = values(use.animations.value("x"));
    EXPECT_EQ(xs.first(), use.x);
    EXPECT_LT(xs.at(2).toInt(), xs.at(0).toInt()) << "the grown key starts further left";
}

TEST_F(PaintSvg, AKeyBeforeTheRangeIsShownFromItsStart)
{
    const QDomDocument doc = exported({6, 48}, 24);
    const auto used = uses(doc);
    ASSERT_EQ(used.count(), 1);
    const QDomElement href = used.first().animations.value("href");
    // The range 6 to 48 is 42 frames long, so the keys lie at (12 - 6) / 42 = 0.142857 and (36 -
    // 6) / 42 = 0.714286. The key before the range moves to time 0.
    EXPECT_EQ(href.attribute("keyTimes"), "0;0.142857;0.714286;1");
    EXPECT_EQ(images(doc).count(), 3) << "the key at 0 shows at frame 6";
}

TEST_F(PaintSvg, AKeySurfaceOnDiskIsLoadedFirst)
{
    const auto key = paint->getSurface()->anim_getKeyAtRelFrame<ASKey>(12);
    ASSERT_TRUE(key);
    DrawableAutoTiledSurface& surface = key->dSurface();
    const QImage before = surface.toImage(false);
    // The order is needed to get the surface onto disk alone: save, wait until the file holds the
    // data, then free the memory. The export has to bring the picture back before it can write it.
    ASSERT_TRUE(surface.scheduleSaveToTmpFile());
    ASSERT_TRUE(kelotest::waitUntil([&]() { return surface.storesDataInTmpFile(); }));
    surface.free_RAM_k();
    ASSERT_FALSE(surface.storesDataInMemory());
    const QDomDocument doc = exported({0, 48}, 24);
    EXPECT_EQ(uses(doc).first().animations.value("href").attribute("keyTimes"), "0;0.25;0.75;1");
    ASSERT_EQ(images(doc).count(), 3);
    // The second definition belongs to the key at frame 12. Its width is compared with that of the
    // picture taken while the surface was still in memory.
    const QDomElement image = doc.elementsByTagName("image").at(1).toElement();
    EXPECT_EQ(image.attribute("width").toInt(), before.width());
}

// Paint objects with few keys: the export ends, and each picture that shows is defined once.
struct FewKeysCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // The frames that get a key. An empty list means a picture loaded without recording, so the
    // surface has no key at all.
    QList<int> keys;
    iValueRange range;
    // How many pictures show within the range, which can be fewer than there are keys.
    int pictures;
};

class PaintFewKeysSvg : public MediaSvg, public ::testing::WithParamInterface<FewKeysCase>
{
};

TEST_P(PaintFewKeysSvg, ExportEndsWithEachPictureOnce)
{
    const auto paint = SelfRef::sCreate<PaintBox>();
    scene->addContained(paint);
    AnimatedSurface* const surface = paint->getSurface();
    if (GetParam().keys.isEmpty()) {
        surface->loadPixmap(filled(Qt::red, {32, 8}));
    } else {
        surface->anim_setRecording(true);
        for (const int frame : GetParam().keys) {
            surface->anim_setAbsFrame(frame);
            surface->loadPixmap(filled(QColor(frame * 5, 0, 0), {32, 8}));
        }
    }
    ASSERT_EQ(surface->anim_getKeyCount(), GetParam().keys.count());

    const QDomDocument doc = exported(GetParam().range, 24);
    const auto used = uses(doc);
    ASSERT_EQ(used.count(), 1);
    const QStringList ids = images(doc);
    // Has to stop the test on failure, since the lines below take the first id, and the second one
    // when two pictures are expected.
    ASSERT_EQ(ids.count(), GetParam().pictures);
    EXPECT_EQ(used.first().href, "#" + ids.first());
    // One picture means nothing changes over the range, so the href alone is enough, however many
    // keys lie before the range.
    if (GetParam().pictures == 1) {
        EXPECT_TRUE(used.first().animations.isEmpty());
    } else {
        const QStringList hrefs = values(used.first().animations.value("href"));
        EXPECT_EQ(hrefs.mid(0, ids.count()), QStringList({"#" + ids.at(0), "#" + ids.at(1)}));
    }
}

// In the last case both keys come before frame 24. The one at 12 holds through the range and the
// one at 0 is never seen, so a single picture is expected.
INSTANTIATE_TEST_SUITE_P(Keys, PaintFewKeysSvg,
                         ::testing::Values(FewKeysCase{"Unkeyed", {}, {0, 48}, 1},
                                           FewKeysCase{"KeyedOnce", {0}, {0, 48}, 1},
                                           FewKeysCase{"KeyedTwice", {0, 12}, {0, 48}, 2},
                                           FewKeysCase{
                                               "KeyedTwiceBeforeTheRange", {0, 12}, {24, 48}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

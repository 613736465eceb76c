/*
 * Checks video boxes from creation and import to saving, loading and drawing, with small clips
 * made by ffmpeg for each test. Boxes get their frames through file handlers kept in one shared
 * FilesHandler, so tests that reopen a project clear it first and make the new document look for
 * the files again. Project tests run once for each file format. Drawing is checked by setting a
 * frame, ending the action, waiting for the scheduler and comparing the image with the decoded
 * clip.
 */
#include "Boxes/videobox.h"

#include "Boxes/boxfactory.h"
#include "Boxes/boxrenderdata.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/videodatahandler.h"
#include "FileCacheHandlers/videoframehandler.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "Timeline/fixedlenanimationrect.h"
#include "XML/xklexporter.h"
#include "XML/xklzipfilesaver.h"
#include "canvas.h"
#include "document.h"
#include "mediafactories.h"
#include "support/kelotest.h"
#include "support/mediasource.h"
#include "support/projectfile.h"
#include "support/streams.h"
#include "support/videoclips.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class VideoBoxes : public ::testing::Test
{
protected:
    // The canvas has the size of the clips, so a rendered frame can be compared with a decoded one
    // pixel by pixel. Messages are cleared because tests count them.
    VideoBoxes()
    {
        scene = document.createNewScene();
        scene->setCanvasSize(160, 120);
        kelotest::clearShownMessages();
    }
    // The handlers live in a shared instance that outlasts the test, so they are cleared before
    // the next one starts.
    ~VideoBoxes() override { FilesHandler::sInstance->clear(); }

    // The folder is put straight in front of the name, so it has to end with a slash, as in
    // "before/media/".
    QString makeClip(const QString& name, const QString& folder = QString())
    {
        const QString path = dir.path() + "/" + folder + name;
        QDir().mkpath(QFileInfo(path).path());
        kelotest::makeClip(path, {160, 120}, 25, 1, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
        return path;
    }
    void writeText(const QString& path)
    {
        QFile file(path);
        // A failed open leaves only this helper. The calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a video\n");
    }
    // Sets the path directly instead of importing, because createVideoForPath fails for an
    // unreadable file and some tests need boxes for exactly such files.
    qsptr<VideoBox> addVideo(const QString& path)
    {
        const auto box = SelfRef::sCreate<VideoBox>();
        box->setFilePathNoRename(path);
        scene->addContained(box);
        return box;
    }
    // what each box is shown on and plays, in the scene's order
    static std::string videoFrames(const Document& doc)
    {
        std::string frames;
        // Only the first scene is read, and the cast is unchecked, so that scene may hold nothing
        // but video boxes.
        for (const auto box : doc.getScenes().at(0)->getContainedBoxes())
            frames += kelotest::framesOf(static_cast<VideoBox*>(box)) + ", ";
        return frames;
    }
    // sorted, one a line
    std::string videoPaths(const Document& doc) const
    {
        QStringList paths;
        for (const auto& each : doc.getScenes()) {
            for (const auto box : each->getContainedBoxes())
                paths << static_cast<VideoBox*>(box)->getFilePath();
        }
        // Sorting makes the result independent of the order in which a loaded project lists its
        // boxes.
        paths.sort();
        return paths.join('\n').toStdString();
    }
    // the image the scene renders of the box at the frame
    QImage rendered(VideoBox* box, int frame)
    {
        // The order matters: the frame is set, ending the action lets the document react to it,
        // and only after the wait is the render data read. A box without render data gives a null
        // image.
        scene->anim_setAbsFrame(frame);
        document.actionFinished();
        scheduler.waitTillFinished();
        const auto data = box->getRenderContainer().getSrcRenderData();
        return data ? data->fRenderedImage : QImage();
    }

    // The document takes the scheduler by reference, so the scheduler is declared before it and
    // outlives it.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
    QTemporaryDir dir;
};

TEST_F(VideoBoxes, FactoryMakesAnEmptyVideoBox)
{
    const auto box = createBoxOfNonCustomType(kBoxType::video);
    ASSERT_TRUE(box);
    const auto video = qobject_cast<VideoBox*>(box.get());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->getBoxType(), kBoxType::video);
    EXPECT_EQ(video->prp_getName(), "Video");
    EXPECT_EQ(video->getAnimationFramesHandler(), nullptr);
    EXPECT_FALSE(video->shouldScheduleUpdate());
}

// The base's record, the stretch and the path; a stretch of 1 is left out of a project file
// and of an element, so that an older program reads them.
TEST_F(VideoBoxes, RecordsAddTheStretchAndThePath)
{
    // The second dot tells the complete base name, clip.final, from the shorter clip. The dot is
    // then dropped to make the name valid.
    const QString path = makeClip("clip.final.mp4");
    const auto box = SelfRef::sCreate<VideoBox>();
    box->setFilePath(path);
    // the complete base name, made a valid name
    EXPECT_EQ(box->prp_getName(), "clipfinal");
    box->setStretch(2);

    const QByteArray bytes =
        kelotest::written([&](kWriteStream& dst) { box->writeBoundingBox(dst); });
    // The expected bytes are put together from separately written parts, which pins both the order
    // and the types: the base record, the stretch as a double, then the path.
    const QByteArray boxRecord =
        kelotest::written([&](kWriteStream& dst) { box->BoundingBox::writeBoundingBox(dst); });
    const QByteArray pathRecord =
        kelotest::written([&](kWriteStream& dst) { dst.writeFilePath(path); });
    const QByteArray stretchRecord = kelotest::written([&](kWriteStream& dst) { dst << 2.0; });
    EXPECT_EQ(bytes, boxRecord + stretchRecord + pathRecord);

    const auto read = SelfRef::sCreate<VideoBox>();
    kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read->readBoundingBox(src); });
    EXPECT_EQ(read->getFilePath(), path);
    EXPECT_EQ(read->prp_getName(), "clipfinal") << "the path does not rename";
    EXPECT_EQ(read->getStretch(), 2);
    EXPECT_EQ(read->getFileHandler(), box->getFileHandler()) << "one handler per path";

    const auto saver = std::make_shared<XklZipFileSaver>();
    // The relative path is measured from the archive's folder. The clip lies beside the archive,
    // so relSrc is just its file name.
    saver->setPath(dir.path() + "/project.xkl");
    QDomDocument doc;
    const RuntimeIdToWriteId ids;
    const XklExporter exporter(doc, saver, ids, "scene/", "");
    const QDomElement element = box->prp_writePropertyXKL_impl(exporter);
    EXPECT_EQ(element.attribute("absSrc"), path);
    EXPECT_EQ(element.attribute("relSrc"), "clip.final.mp4");
    EXPECT_EQ(element.attribute("stretch"), "2");

    box->setStretch(1);
    // With a stretch of 1 the path follows the base record directly. The base record is written
    // for the same version on both sides, as its bytes may depend on it.
    const QByteArray unstretched = kelotest::written(
        [&](kWriteStream& dst) { box->writeBoundingBox(dst); }, {}, FileFooter::sBaseVersion);
    EXPECT_EQ(unstretched,
              kelotest::written([&](kWriteStream& dst) { box->BoundingBox::writeBoundingBox(dst); },
                                {}, FileFooter::sBaseVersion) +
                  pathRecord);
    EXPECT_FALSE(box->prp_writePropertyXKL_impl(exporter).hasAttribute("stretch"));
}

// The parameter is the file extension. Saving and loading are given only the path, so the
// extension is what tells the two formats apart.
class VideoProjects : public VideoBoxes, public ::testing::WithParamInterface<const char*>
{
protected:
    void save(const Document& from, const QString& path) { kelotest::saveProject(from, path); }
    void load(Document& into, const QString& path) { kelotest::loadProject(into, path); }
    QString projectName() const { return QString("project.") + GetParam(); }
};

TEST_P(VideoProjects, ProjectMovedWithItsMediaFindsThem)
{
    const QString clip = makeClip("clip.mp4", "before/media/");
    addVideo(clip);
    save(document, dir.path() + "/before/" + projectName());
    // Renaming the folder makes the clip's saved absolute path useless, while its place relative
    // to the project, media/clip.mp4, stays right.
    ASSERT_TRUE(QDir().rename(dir.path() + "/before", dir.path() + "/after"));
    // Without this the moved document could be given the handler that was made for the old path.
    FilesHandler::sInstance->clear();

    Document moved(scheduler);
    load(moved, dir.path() + "/after/" + projectName());
    const QString expected = QFileInfo(dir.path() + "/after/media/clip.mp4").absoluteFilePath();
    ASSERT_EQ(videoPaths(moved), expected.toStdString());
    const auto box = static_cast<VideoBox*>(moved.getScenes().at(0)->getContainedBoxes().at(0));
    EXPECT_TRUE(box->getAnimationFramesHandler());
    EXPECT_EQ(kelotest::shownMessages().count(), 0);
}

TEST_P(VideoProjects, UnreadableVideosOpenEmptyAreReportedOnceAndKeepTheirPathsAndRanges)
{
    const QString missing = makeClip("missing.mp4");
    const QString text = dir.path() + "/clip.mp4";
    writeText(text);
    // Each path is used by two boxes, which tells a report for each file from a report for each
    // box: four boxes must give two messages.
    for (const QString& path : {missing, missing, text, text})
        addVideo(path);
    const QString project = dir.path() + "/" + projectName();
    save(document, project);
    // The clip is removed only after the save, so the project holds the frame range of a clip that
    // can no longer be read.
    ASSERT_TRUE(QFile::remove(missing));
    FilesHandler::sInstance->clear();
    // Adding the boxes for the text file may have shown messages already, and only those from
    // loading are to be counted.
    kelotest::clearShownMessages();

    Document opened(scheduler);
    load(opened, project);
    // This is the sorted order that videoPaths gives, with clip.mp4 before missing.mp4.
    const std::string paths = QStringList{text, text, missing, missing}.join('\n').toStdString();
    EXPECT_EQ(videoPaths(opened), paths);
    // the missing clip's frames, as the project holds them
    EXPECT_EQ(videoFrames(opened), videoFrames(document));
    for (const auto box : opened.getScenes().at(0)->getContainedBoxes())
        EXPECT_EQ(static_cast<VideoBox*>(box)->getAnimationFramesHandler(), nullptr);
    int missingReports = 0;
    int textReports = 0;
    for (const auto& message : kelotest::shownMessages()) {
        // The result of contains counts as 0 or 1, so each sum is the number of messages that name
        // the file.
        missingReports += message.whole().contains(missing);
        textReports += message.whole().contains(text);
    }
    EXPECT_EQ(kelotest::shownMessages().count(), 2);
    EXPECT_EQ(missingReports, 1);
    EXPECT_EQ(textReports, 1);

    // The second round saves from a document that never managed to read the files, so paths and
    // ranges must survive without any help from the media.
    const QString again = dir.path() + "/again." + GetParam();
    save(opened, again);
    Document reread(scheduler);
    load(reread, again);
    EXPECT_EQ(videoPaths(reread), paths);
    EXPECT_EQ(videoFrames(reread), videoFrames(document));
}

// An imported clip with sound, as a user's camera gives, comes back drawing its frames.
TEST_P(VideoProjects, AReopenedProjectDrawsItsVideoFrames)
{
    const QString clip = dir.path() + "/clip.mp4";
    kelotest::runFfmpeg({"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=24:d=2",
                         "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "libx264",
                         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-y", clip});
    scene->setFps(24);
    // Two seconds at 24 frames each make 48 frames, numbered 0 to 47. With the scene at the clip's
    // rate, a scene frame shows the clip frame of the same number.
    scene->setFrameRange({0, 47});
    scene->addContained(createVideoForPath(clip));
    const QString project = dir.path() + "/" + projectName();
    save(document, project);
    FilesHandler::sInstance->clear();

    Document opened(scheduler);
    load(opened, project);
    Canvas* const reopened = opened.getScenes().at(0).get();
    opened.addVisibleScene(reopened);
    const auto box = static_cast<VideoBox*>(reopened->getContainedBoxes().at(0));
    const QList<QImage> frames = kelotest::decodedFrames(clip, {160, 120});
    // The first frame, the last of the first second and one from the second second. Each number is
    // also an index into the 48 decoded frames.
    for (const int frame : {0, 23, 30}) {
        SCOPED_TRACE(frame);
        reopened->anim_setAbsFrame(frame);
        opened.actionFinished();
        scheduler.waitTillFinished();
        const auto data = box->getRenderContainer().getSrcRenderData();
        ASSERT_TRUE(data);
        // Images of different formats never compare equal, so the decoded frame is first brought
        // to the premultiplied form.
        EXPECT_EQ(data->fRenderedImage, kelotest::premultiplied(frames.at(frame)));
    }
}

// The lambda names each instance after its extension, so a failing run shows which format it used.
INSTANTIATE_TEST_SUITE_P(Formats, VideoProjects, ::testing::Values("kl", "xkl"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(VideoBoxes, FilePutBackAndReloadedShowsItsFrames)
{
    const QString clip = makeClip("clip.mp4");
    const QString stored = dir.path() + "/stored.mp4";
    // The clip is moved away before the box is made, so the box starts with a path to a file that
    // does not exist.
    ASSERT_TRUE(QFile::rename(clip, stored));
    const auto box = addVideo(clip);
    document.addVisibleScene(scene);
    EXPECT_EQ(box->getAnimationFramesHandler(), nullptr);
    EXPECT_TRUE(rendered(box.get(), 3).isNull());
    EXPECT_EQ(kelotest::shownMessages().count(), 1);

    ASSERT_TRUE(QFile::rename(stored, clip));
    // The reload goes through the file handler, not the box, so the box has to pick up the new
    // frames by itself.
    box->getFileHandler()->reloadAction();
    ASSERT_TRUE(box->getAnimationFramesHandler());
    // The length could not be known while the file was missing. After the reload it must be the
    // clip's 25 frames.
    EXPECT_EQ(box->getAnimationDurationRect()->getAnimationFrameDuration(), 25);
    const QImage expected =
        kelotest::premultiplied(kelotest::decodedFrames(clip, {160, 120}).at(3));
    EXPECT_EQ(rendered(box.get(), 3), expected);
}

TEST_F(VideoBoxes, ImportingAnUnreadableVideoFailsLeavingNoHandler)
{
    const QString text = dir.path() + "/clip.mp4";
    writeText(text);
    // The text of the whole failure chain is searched, so the path may be named at any level of
    // it.
    const std::string failure = kelotest::failureChainOf([&]() { createVideoForPath(text); });
    EXPECT_NE(failure.find(text.toStdString()), std::string::npos) << failure;
    // A failed import must not leave its handler behind in the shared instance.
    EXPECT_TRUE(FilesHandler::sInstance->handlers().isEmpty());

    // A good clip imported after the failure shows that the failed attempt does not get in the way
    // of later ones.
    const QString clip = makeClip("good.mp4");
    const auto made = createVideoForPath(clip);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->prp_getName(), "good");
    EXPECT_TRUE(static_cast<VideoBox*>(made.get())->getAnimationFramesHandler());
}

} // namespace

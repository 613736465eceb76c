/*
 * Exercises how still pictures are loaded, shared, swapped out, reloaded and reported when
 * unreadable. A test writes small files into a temporary folder, gets a handler for the path from
 * the FilesHandler singleton, and follows its data handler from scheduleLoad() to getImage().
 * Image boxes and sequence frames on the same path meet in one data handler, so a load or reload
 * through one shows in the other. The singleton and the list of shown messages outlive a test, so
 * the fixture clears both.
 */
#include "Boxes/imagebox.h"
#include "CacheHandlers/imagecachecontainer.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/imagefilehandler.h"
#include "FileCacheHandlers/imagesequencefilehandler.h"
#include "Ora/creatorora.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "zipfilesaver.h"

#include "support/imagebytes.h"
#include "support/kelotest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The colours passed in are opaque, so premultiplied storage leaves them unchanged and pixel() can
// be compared exactly with QColor::rgba().
QImage filled(const QColor& color, const QSize& size = {8, 6})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QByteArray png(const QImage& image)
{
    return kelotest::pngOf(image);
}

class ImageFiles : public ::testing::Test
{
protected:
    ImageFiles() { kelotest::clearShownMessages(); }
    // This body runs before the members are destroyed, so the handlers are dropped while the
    // scheduler and the folder still exist.
    ~ImageFiles() override { FilesHandler::sInstance->clear(); }

    // The name is relative to the temporary folder and may include a subfolder, as in
    // "frames/f0.png". Writing an existing name again replaces the file behind a path that
    // handlers already know.
    QString write(const QString& name, const QByteArray& bytes)
    {
        return kelotest::writeFile(dir.filePath(name), bytes);
    }
    QString writeImage(const QString& name, const QColor& color)
    {
        return write(name, png(filled(color)));
    }
    ImageFileHandler* handlerOf(const QString& path)
    {
        return FilesHandler::sInstance->getFileHandler<ImageFileHandler>(path);
    }
    // the picture the data handler holds once its load finished; null when none came
    QImage loaded(ImageFileDataHandler* data)
    {
        // A null task means there is nothing to wait for: the picture is already held or an
        // earlier read failed. The lambda takes its own reference, so the flags can still be
        // polled after the handler lets the task go. Cancellation ends the wait too, as a
        // cancelled load would never report finished.
        if (const auto load = data->scheduleLoad()) {
            EXPECT_TRUE(kelotest::waitUntil(
                [load = load->ref<kTask>()]() { return load->finished() || load->isCanceled(); }));
        }
        return data->getImage();
    }
    int messagesNaming(const QString& path) const
    {
        int count = 0;
        // The bool adds 0 or 1, so a message that repeats the path still counts once.
        for (const auto& message : kelotest::shownMessages())
            count += message.text.contains(path);
        return count;
    }

    TaskScheduler scheduler{2};
    QTemporaryDir dir;
};

TEST_F(ImageFiles, BoxesOfOneFileShareOneHandlerAndOneLoad)
{
    const QString path = writeImage("a.png", Qt::red);
    const auto first = SelfRef::sCreate<ImageBox>(path);
    const auto second = SelfRef::sCreate<ImageBox>(path);
    ASSERT_TRUE(first->getFileHandler());
    EXPECT_EQ(first->getFileHandler(), second->getFileHandler());
    ImageFileDataHandler* const data = first->getDataHandler();
    ASSERT_TRUE(data);
    EXPECT_EQ(data, second->getDataHandler());
    kTask* const load = data->scheduleLoad();
    ASSERT_TRUE(load);
    // Nothing waits between the two requests, so the load is still pending and the same task is
    // returned. The call to loaded() below joins that task as well.
    EXPECT_EQ(second->getDataHandler()->scheduleLoad(), load) << "one read for both";
    const QImage image = loaded(data);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(second->getDataHandler()->scheduleLoad(), nullptr);
}

TEST_F(ImageFiles, AnImageBoxAndASequenceFrameShareDataAndAReloadClearsBoth)
{
    // This frame sorts before f1.png, which puts the shared file at index 1 of the sequence.
    writeImage("frames/f0.png", Qt::green);
    const QString shared = writeImage("frames/f1.png", Qt::red);
    const auto box = SelfRef::sCreate<ImageBox>(shared);
    const auto folder =
        FilesHandler::sInstance->getFileHandler<ImageSequenceFileHandler>(dir.filePath("frames"));
    ASSERT_EQ(folder->getFrameCount(), 2);
    EXPECT_EQ(folder->frames().at(1).get(), box->getDataHandler());
    ASSERT_FALSE(loaded(box->getDataHandler()).isNull());
    // The sequence never scheduled a load itself; the picture is there because the box's load
    // filled the shared data.
    EXPECT_TRUE(folder->getFrameAtFrame(1));
    box->reload();
    EXPECT_FALSE(folder->getFrameAtFrame(1)) << "the frame is read again too";
    EXPECT_FALSE(box->getDataHandler()->hasImage());
}

TEST_F(ImageFiles, ASwappedPictureComesBackWithoutReadingTheFile)
{
    const QString path = writeImage("a.png", Qt::red);
    ImageFileDataHandler* const data = handlerOf(path)->getDataHandler();
    ASSERT_FALSE(loaded(data).isNull());
    ImageCacheContainer* const container = data->getImageContainer();
    kTask* const save = container->scheduleSaveToTmpFile();
    ASSERT_TRUE(save);
    // The save has to land before the memory is freed, otherwise there would be no copy to bring
    // back.
    ASSERT_TRUE(kelotest::waitUntil([container]() { return container->storesDataInTmpFile(); }));
    container->free_RAM_k();
    EXPECT_FALSE(data->hasImage());
    EXPECT_EQ(data->getImageContainer(), container) << "kept while its file holds the picture";
    // Blue in the source file tells the two origins apart: red below can only come from the
    // temporary file.
    writeImage("a.png", Qt::blue);
    EXPECT_EQ(loaded(data).pixel(0, 0), QColor(Qt::red).rgba());
}

TEST_F(ImageFiles, AReloadDuringALoadNeverShowsTheOldPicture)
{
    const QString path = writeImage("a.png", Qt::red);
    ImageFileHandler* const handler = handlerOf(path);
    // The reference keeps the first task alive past the reload, so its end can be awaited.
    const auto first = handler->getDataHandler()->scheduleLoad()->ref<kTask>();
    writeImage("a.png", Qt::blue);
    handler->reloadAction();
    // A stale picture could only be installed once the old load completes, so the check below
    // would prove nothing before then.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return first->finished(); }));
    ImageFileDataHandler* const data = handler->getDataHandler();
    EXPECT_FALSE(data->hasImage()) << "the stale load installed its picture";
    EXPECT_EQ(loaded(data).pixel(0, 0), QColor(Qt::blue).rgba());
}

TEST_F(ImageFiles, AMissingFileIsReportedOnceAndShownAfterAReload)
{
    const QString path = dir.filePath("later.png");
    const auto first = SelfRef::sCreate<ImageBox>(path);
    const auto second = SelfRef::sCreate<ImageBox>(path);
    EXPECT_EQ(first->getFilePath(), path);
    EXPECT_FALSE(first->getDataHandler());
    EXPECT_EQ(messagesNaming(path), 1);
    writeImage("later.png", Qt::red);
    // Reloading through the second box is enough for the first to gain a data handler, since both
    // use the one handler of this path.
    second->reload();
    ASSERT_TRUE(first->getDataHandler());
    EXPECT_EQ(loaded(first->getDataHandler()).pixel(0, 0), QColor(Qt::red).rgba());
}

TEST_F(ImageFiles, UnreadablePicturesAreReportedOnceAndNotReadAgain)
{
    const QByteArray whole = png(filled(Qt::red, {64, 64}));
    // Each case pairs a file with a fragment its message must contain. The truncated PNG keeps its
    // beginning, so it fails in decoding. The huge one declares 20000 x 20000 pixels, which at 4
    // bytes each would take 1.6 billion bytes.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"text.png", "not a picture\n", "Could not"},
        {"truncated.png", whole.left(whole.size() / 2), "Could not decode"},
        {"huge.png", kelotest::pngDeclaring({20000, 20000}), "is 20000 x 20000 pixels"},
        {"capitals.ORA", {}, "Could not"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Clearing for each case lets the count of exactly one below apply to that file alone.
        kelotest::clearShownMessages();
        QByteArray bytes = each.bytes;
        if (bytes.isEmpty()) {
            // an OpenRaster file the suffix in capitals leaves to the plain reader
            OraImageQ ora;
            ora.width = 4;
            ora.height = 4;
            CreatorOra::save(dir.filePath(each.name), ora, true);
        } else {
            write(each.name, bytes);
        }
        const QString path = dir.filePath(each.name);
        ImageFileDataHandler* const data = handlerOf(path)->getDataHandler();
        ASSERT_TRUE(data);
        EXPECT_TRUE(loaded(data).isNull());
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_TRUE(kelotest::shownMessages().first().text.contains(path));
        EXPECT_TRUE(kelotest::shownMessages().first().text.contains(each.message))
            << kelotest::shownMessages().first().text.toStdString();
        EXPECT_EQ(data->scheduleLoad(), nullptr) << "not tried again before a reload";
    }
}

TEST_F(ImageFiles, LayeredFilesShowTheirMergedPicture)
{
    OraImageQ ora;
    ora.width = 8;
    ora.height = 6;
    const auto layer = std::make_shared<OraLayerPNGQ>();
    layer->src = "data/a.png";
    // The layer is 8 x 6 like the canvas, so the merged picture is blue everywhere.
    layer->image = filled(Qt::blue);
    ora.children << layer;
    const QString oraPath = dir.filePath("layers.ora");
    CreatorOra::save(oraPath, ora, true);

    const QString kraPath = dir.filePath("picture.kra");
    ZipFileSaver saver;
    saver.setZipPath(kraPath);
    const QByteArray merged = png(filled(Qt::green));
    saver.process(
        "mergedimage.png", [&](QIODevice* dst) { dst->write(merged); }, true);
    // A zip archive ends with its directory of entries, so it must be closed before anything reads
    // it.
    saver.close();

    for (const auto& [path, color] :
         {std::make_pair(oraPath, QColor(Qt::blue)), std::make_pair(kraPath, QColor(Qt::green))}) {
        SCOPED_TRACE(path.toStdString());
        ImageFileDataHandler* const data = handlerOf(path)->getDataHandler();
        const QImage image = loaded(data);
        // A null image has size 0 x 0, so a failed load stops here before pixel() is asked for a
        // point outside it.
        ASSERT_EQ(image.size(), QSize(8, 6));
        EXPECT_EQ(image.pixel(3, 3), color.rgba());
    }
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(ImageFiles, SequencesListImageFilesInCharacterOrder)
{
    // Names compare character by character, not by number: "frame_10" precedes "frame_2" because
    // '1' < '2', and "B" precedes "a" because capitals have lower codes. The last case leaves out
    // another suffix, a hidden file and a folder named like a picture, but accepts a suffix in
    // capitals.
    const struct
    {
        QStringList files;
        QStringList frames;
    } cases[] = {
        {{"frame_2.png", "frame_10.png", "frame_1.png"},
         {"frame_1.png", "frame_10.png", "frame_2.png"}},
        {{"a.png", "B.png"}, {"B.png", "a.png"}},
        {{"notes.txt", ".hidden.png", "x.png/", "shot.PNG"}, {"shot.PNG"}},
    };
    int folder = 0;
    for (const auto& each : cases) {
        const QString path = dir.filePath(QString("seq%1").arg(folder++));
        for (const QString& file : each.files) {
            // A trailing slash asks for a folder. Other names all get valid PNG bytes, even
            // notes.txt, so it is left out for its name and not its content. The mid() call strips
            // the temporary folder from the path because write() puts it back.
            if (file.endsWith('/'))
                QDir().mkpath(path + "/" + file);
            else
                write(path.mid(dir.path().size() + 1) + "/" + file, png(filled(Qt::red)));
        }
        const auto handler =
            FilesHandler::sInstance->getFileHandler<ImageSequenceFileHandler>(path);
        QStringList frames;
        for (const auto& data : handler->frames())
            frames << QFileInfo(data->getFilePath()).fileName();
        EXPECT_EQ(frames, each.frames);
        EXPECT_FALSE(handler->fileMissing());
    }
    const auto empty =
        FilesHandler::sInstance->getFileHandler<ImageSequenceFileHandler>(dir.filePath("none"));
    // A folder that does not exist still yields a handler, one with no frames that reports itself
    // missing.
    EXPECT_EQ(empty->getFrameCount(), 0);
    EXPECT_TRUE(empty->fileMissing());
}

} // namespace

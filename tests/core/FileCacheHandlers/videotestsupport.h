#ifndef VIDEOTESTSUPPORT_H
#define VIDEOTESTSUPPORT_H

#include "CacheHandlers/imagecachecontainer.h"
#include "FileCacheHandlers/filedatacachehandler.h"
#include "FileCacheHandlers/videodatahandler.h"
#include "FileCacheHandlers/videoframehandler.h"
#include "FileCacheHandlers/videostreamsdata.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "support/kelotest.h"
#include "support/videoclips.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A scheduler, a folder for clips and one video's frames read through a frame handler.
class VideoFixture : public ::testing::Test
{
protected:
    static constexpr QSize sSize{160, 120};

    QString clipPath(const QString& name) const { return dir.path() + "/" + name; }

    void open(const QString& path)
    {
        data = FileDataCacheHandler::sCreateDataHandler<VideoDataHandler>(path);
        ASSERT_TRUE(data);
        frames = SelfRef::sCreate<VideoFrameHandler>(data);
    }

    bool waitIdle()
    {
        return kelotest::waitUntil([this]() { return scheduler.allQuedTasksFinished(); }, 60000);
    }

    // queued together, as preview rendering does; true once all are done
    bool loadAll(const QList<int>& frameList)
    {
        const auto left = std::make_shared<int>(0);
        for (const int frame : frameList) {
            // the loader goes once it is done: followed while it lives
            if (const auto task = frames->scheduleFrameLoad(frame)) {
                (*left)++;
                task->addDependent({[left]() { (*left)--; }, [left]() { (*left)--; }});
            }
        }
        return kelotest::waitUntil([left]() { return *left == 0; }, 60000);
    }

    QImage load(int frame)
    {
        loadAll({frame});
        return cached(frame);
    }

    QImage cached(int frame) const
    {
        const auto container = frames->getFrameAtFrame(frame);
        return container ? container->getImage() : QImage();
    }

    int seeks() const { return frames->getStreams()->seeks; }

    // opens the clip, the tool's decode of its frames in expected
    void openBesideTheTool(const QString& path, const QSize size = sSize)
    {
        expected.clear();
        for (const QImage& frame : kelotest::decodedFrames(path, size))
            expected << kelotest::premultiplied(frame);
        open(path);
    }

    QList<int> cachedFrames() const
    {
        QList<int> frameList;
        for (const auto& entry : data->getCacheHandler().containers())
            frameList << entry.first.min;
        return frameList;
    }

    // the frames in the cache that differ from the tool's
    QList<int> wrongCachedFrames() const
    {
        QList<int> wrong;
        for (const int frame : cachedFrames()) {
            if (frame >= expected.count() || cached(frame) != expected.at(frame))
                wrong << frame;
        }
        return wrong;
    }

    TaskScheduler scheduler{2};
    QTemporaryDir dir;
    QSharedPointer<VideoDataHandler> data;
    QSharedPointer<VideoFrameHandler> frames;
    QList<QImage> expected;
};

#endif // VIDEOTESTSUPPORT_H

#ifndef RENDERFIXTURE_H
#define RENDERFIXTURE_H

#include "Render/renderhandler.h"
#include "Render/renderinstancesettings.h"
#include "Render/videoencoder.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class Canvas;
class Document;

// QuickTime run-length ARGB: lossless and quick at the tests' sizes.
OutputSettings qtrleOutput();
// 16-bit stereo WAV at 44.1 kHz, sound only.
OutputSettings wavOutput();

// The process's encoder and render handler, and a small scene of one
// circle moving across a transparent background, frames 0 to 47 at 24 fps.
class RenderFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;
    static constexpr int kLastFrame = 47;

    void SetUp() override;
    void TearDown() override;

    static Document& document();
    // the circle's x at frame keys; between keys it moves linearly
    Canvas* newScene(const QList<QPair<int, qreal>>& xKeys);
    // a flat circle whose x follows keys as newScene's does
    static void addMovingCircle(Canvas* scene, const QList<QPair<int, qreal>>& xKeys, qreal y,
                                qreal radius, const QColor& colour);
    // A 2 s stereo tone of a file at 44.1 kHz, heard from the scene's frame on.
    static void addTone(Canvas* scene, int frame);
    // A job of the fixture's scene, kept until the test ends.
    RenderInstanceSettings* newJob(const OutputSettings& output, const QString& destination);
    // Renders the job to its end, and a failure's box after it; its state then.
    RenderState render(RenderInstanceSettings& job);
    // The scene's own render of the frame.
    QImage sceneFrame(int frame);
    // "Delete Scene" on the active scene, confirmed, from the event loop as a click comes.
    static void deleteActiveSceneLater();
    QString path(const QString& name) const { return mDir.filePath(name); }
    // the folder's entries, hidden ones too
    QStringList entries() const;

    VideoEncoder* encoder = nullptr;
    RenderHandler* handler = nullptr;
    Canvas* scene = nullptr;

private:
    QTemporaryDir mDir;
    // a scene a test deleted is gone from it
    QList<QPointer<Canvas>> mScenes;
    std::vector<std::unique_ptr<RenderInstanceSettings>> mJobs;
};

#endif // RENDERFIXTURE_H

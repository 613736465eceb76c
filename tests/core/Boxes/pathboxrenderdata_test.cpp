#include "Animators/brushsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Boxes/pathboxrenderdata.h"
#include "Boxes/smartvectorpath.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Paint/brushcollectiondata.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include "support/brushes.h"
#include "support/golden.h"
#include "support/projectfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

// Before, such a frame aborted the program or ran for over a minute.
constexpr qint64 sFrameLimitMs = 1000;
constexpr unsigned sChildLimitSeconds = 20;
// How much of the far line the stroke of its visible part takes.
constexpr double sVisiblePart = 5000;

QByteArray penFile()
{
    QFile file(KELO_BRUSHES_DIR "/classic/pen.myb");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An open line from one point to another, its outline brushed with the installed pen in a
// scene of 200 by 100, whose renders reach half a scene beyond each edge.
struct BrushedLine
{
    BrushedLine(const QPointF& from, const QPointF& to, const double time)
    {
        scene->setCanvasSize(200, 100);
        kPath path;
        path.moveTo(float(from.x()), float(from.y()));
        path.lineTo(float(to.x()), float(to.y()));
        const auto line = SelfRef::sCreate<SmartVectorPath>();
        line->loadSkPath(path);
        scene->addContained(line);
        line->getFillSettings()->setPaintType(PaintType::none);
        const auto outline = line->getStrokeSettings();
        outline->setPaintType(PaintType::brush);
        outline->setCurrentStrokeWidth(3);
        const auto brush = outline->getBrushSettings();
        brush->setBrush(BrushCollectionData::sFindBrush("classic", "pen"));
        brush->getTimeAnimator()->setCurrentValue(qCubicSegment1D(time, time, time, time));
    }

    const kelotest::InstalledBrushes brushes{{{"classic", {"pen"}}}, penFile()};
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = document.createNewScene();
};

// Whether the scene's frame is drawn as a view shows it, through the document's pass; that
// pass waits on the scheduler's timing, so a render is timed by itself.
bool drawFrame(Document& document, TaskScheduler& scheduler, Canvas* scene)
{
    document.addVisibleScene(scene);
    document.actionFinished();
    scheduler.waitTillFinished();
    return scene->getSceneFramesHandler().getContainerAtFrame(0);
}

// What the line's render shows of the area its renders may cover.
QImage drawnLine(Canvas* scene)
{
    BoundingBox* const line = scene->getContainedBoxes().first();
    const auto data = line->createRenderData(0);
    line->setupRenderData(0, QMatrix(), data.get(), scene);
    data->aboutToProcess(Hardware::cpu);
    if (!data->finished())
        data->process();
    const QRect area = data->fMaxBoundsRect;
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(data->fGlobalRect.topLeft() - area.topLeft(), data->fRenderedImage);
    return image;
}

struct FarLine
{
    const char* name;
    QPointF from;
    QPointF to;
    double time; // of the whole line
};

// A line with a far end: reaching out of the library's range, or moving so fast that each
// step hands over a few hundred-millionths of a second; and the same ends at a brush's pace.
const FarLine sFarLines[] = {
    {"far in the range, brisk", {-1.5e8, 10}, {100, 10}, 1},
    {"beyond the range, brisk", {2e8, 10}, {0, 10}, 1},
    {"far in the range, slow", {-1.5e8, 10}, {100, 10}, 1.5e8 / 200},
    {"beyond the range, slow", {2e8, 10}, {0, 10}, 2e8 / 200},
};

// The frame drawn in a child, which exits with 0 when it is drawn in time; from a project file
// of the format when one is named.
[[noreturn]] void drawFarLineAndExit(const FarLine& far, const QString& format)
{
    alarm(sChildLimitSeconds);
    BrushedLine s(far.from, far.to, far.time);
    // a second document takes over the scheduler's passes
    std::optional<Document> opened;
    QTemporaryDir dir;
    Document* document = &s.document;
    if (!format.isEmpty()) {
        const QString path = dir.filePath("far." + format);
        kelotest::saveProject(s.document, path);
        document = &opened.emplace(s.scheduler);
        kelotest::loadProject(*document, path);
    }
    Canvas* const scene = document->getScenes().last().get();
    const bool framed = drawFrame(*document, s.scheduler, scene);
    QElapsedTimer timer;
    timer.start();
    drawnLine(scene);
    const qint64 ms = timer.elapsed();
    std::fprintf(stderr, "framed %d, drawn in %lld ms\n", framed, static_cast<long long>(ms));
    std::fflush(stderr);
    std::_Exit(!framed || ms > sFrameLimitMs);
}

} // namespace

// The library aborts on a position beyond its range, and stroking a line a hundred million
// pixels long took minutes; the frame is drawn in well under a second, in a child first, as the
// library's abort ends a process. What it shows is what a stroke of the line's part near the
// view shows, when that stroke moves at the same speed.
TEST(PathBoxBrushFar, AFarBrushedLineDrawsAtOnceWhatItsNearPartShows)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& far : sFarLines) {
        EXPECT_EXIT(drawFarLineAndExit(far, QString()), ::testing::ExitedWithCode(0), "")
            << far.name;
        if (HasFailure())
            continue;
        const QLineF whole(far.to, far.from);
        const double share = sVisiblePart / whole.length();
        const QPointF near = whole.pointAt(share);
        const BrushedLine farLine(far.from, far.to, far.time);
        QElapsedTimer timer;
        timer.start();
        const QImage drawn = drawnLine(farLine.scene);
        const qint64 ms = timer.elapsed();
        const QImage expected = drawnLine(BrushedLine(near, far.to, far.time * share).scene);
        std::printf("%s: drawn in %lld ms\n", far.name, static_cast<long long>(ms));
        EXPECT_LT(ms, sFrameLimitMs) << far.name;
        EXPECT_TRUE(kelotest::sameStrokeCover(drawn, expected)) << far.name;
        // at a brush's pace the line shows; at the speed of a hundred million pixels a second
        // the pen trails too far behind to show anything, in both
        if (far.time > 1) {
            EXPECT_GT(kelotest::markedPixels(expected), 200) << far.name;
        }
    }
}

// A project file holds any point of a path, so it reaches such a line as well.
TEST(PathBoxBrushFar, AFarBrushedLineFromAProjectFileDrawsItsFrameAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& far : {sFarLines[0], sFarLines[1]}) {
        for (const char* format : {"kl", "xkl"}) {
            EXPECT_EXIT(drawFarLineAndExit(far, format), ::testing::ExitedWithCode(0), "")
                << far.name << " " << format;
        }
    }
}

/*
 * Builds the shared scene of moving circles and times its frames. One list of circles, made on
 * first use, feeds the scene, where a circle becomes a box with a keyed centre, and is also open
 * to callers that draw or check circles themselves. setupScene has to come before renderFrame,
 * which moves the scene to a frame, starts the document's pass and waits for the tasks before it
 * takes the image. runFrames knows nothing of how a frame is drawn: it calls the function it is
 * given and turns wall time and CPU time into counters.
 */
#include "ellipsescene.h"

#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/circle.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <QElapsedTimer>

#include "threadcputime.h"

#include <random>

const QColor ellipsescene::kBackground(128, 128, 128);

const std::vector<ellipsescene::Ellipse>& ellipsescene::ellipses()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no new list.
    static const std::vector<Ellipse> result = []() {
        std::mt19937 random(20121214);
        // Centres stay 60 px or more inside the 1920 x 1080 canvas, but a radius can come close to
        // 90, so a circle may reach up to 30 px past an edge.
        std::uniform_real_distribution<qreal> x(60, 1860);
        std::uniform_real_distribution<qreal> y(60, 1020);
        std::uniform_real_distribution<qreal> radius(12, 90);
        std::uniform_int_distribution<int> channel(0, 255);
        std::vector<Ellipse> list;
        for (int i = 0; i < kEllipses; i++) {
            Ellipse e;
            e.from = QPointF(x(random), y(random));
            e.to = QPointF(x(random), y(random));
            e.radius = radius(random);
            e.color = QColor(channel(random), channel(random), channel(random));
            list.push_back(e);
        }
        return list;
    }();
    return result;
}

namespace {

using namespace ellipsescene;

// A key whose handles lie on it: the value moves linearly to the next key.
void linearKey(QrealAnimator* anim, const int frame, const qreal value)
{
    const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    key->setC0Enabled(false);
    key->setC1Enabled(false);
    anim->anim_appendKey(key);
}

void addEllipse(ContainerBox& into, const Ellipse& e)
{
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setRadius(e.radius);
    const auto center = circle->getCenterAnimator();
    // Two keys per axis give the same path as Ellipse::centerAt: at frame 12 of 48 both are a
    // quarter of the way from the first point to the second.
    linearKey(center->getXAnimator(), 0, e.from.x());
    linearKey(center->getXAnimator(), kLastFrame, e.to.x());
    linearKey(center->getYAnimator(), 0, e.from.y());
    linearKey(center->getYAnimator(), kLastFrame, e.to.y());
    circle->getFillSettings()->setPaintType(PaintType::flat);
    circle->getFillSettings()->setCurrentColor(e.color);
    circle->getStrokeSettings()->setPaintType(PaintType::none);
    into.addContained(circle);
}

} // namespace

void ellipsescene::addEllipses(ContainerBox& into)
{
    // each goes on top: the first ellipse ends at the bottom of the stack
    for (const auto& e : ellipses())
        addEllipse(into, e);
}

void ellipsescene::setupScene(Canvas& scene)
{
    scene.setCanvasSize(kWidth, kHeight);
    scene.setFps(24);
    scene.setFrameRange({0, kLastFrame});
    scene.setResolution(1);
    scene.getBgColorAnimator()->setColor(kBackground);
    addEllipses(scene);
}

QImage ellipsescene::renderFrame(Document& document, Canvas& scene, TaskScheduler& scheduler,
                                 const int frame)
{
    // The order matters: the frame is set first so that the pass is for this frame, and the wait
    // comes before the image is taken, since the tasks run on other threads.
    scene.anim_setAbsFrame(frame);
    document.actionFinished();
    scheduler.waitTillFinished();
    const auto shown = scene.getSceneFrame();
    // A scene without a frame gives a null image, which callers can tell by isNull().
    return shown ? shown->getImage() : QImage();
}

void ellipsescene::runFrames(benchmark::State& state, const std::function<void(int)>& drawFrame)
{
    double guiMicros = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // CPU time is read around the frame loop alone, while the wall timer also spans the
        // benchmark's own loop.
        const double cpuStart = threadCpuMicroseconds();
        for (int frame = 0; frame <= kLastFrame; frame++)
            drawFrame(frame);
        guiMicros += threadCpuMicroseconds() - cpuStart;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Totals cover all iterations: 10 iterations make 490 frames, and each counter is an average
    // over them.
    const double frames = double(kFrames) * state.iterations();
    state.counters["fps"] = frames / seconds;
    state.counters["gui_ms_per_frame"] = guiMicros / 1000 / frames;
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
}

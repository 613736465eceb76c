#ifndef ELLIPSESCENE_H
#define ELLIPSESCENE_H

#include <QColor>
#include <QImage>
#include <QPointF>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

class Canvas;
class ContainerBox;
class Document;
class TaskScheduler;

// The scene of 200 moving circles the render benchmarks share: 1920 x 1080, frames 0 to 48
// at 24 fps, each circle moving linearly from one point to another.
namespace ellipsescene {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLastFrame = 48;
constexpr int kFrames = kLastFrame + 1;
constexpr int kEllipses = 200;
extern const QColor kBackground;

struct Ellipse
{
    QPointF from;
    QPointF to;
    qreal radius;
    QColor color;

    QPointF centerAt(const int frame) const
    {
        const qreal t = qreal(frame) / kLastFrame;
        return from + (to - from) * t;
    }
};

// The same circles every run: every value uniform, from one seed.
const std::vector<Ellipse>& ellipses();

// Adds the circles to the container, the first at the bottom.
void addEllipses(ContainerBox& into);
// Sets the scene's size, frames and background and adds the circles to its root.
void setupScene(Canvas& scene);

// The scene frame of the frame, once the pass that renders it is done.
QImage renderFrame(Document& document, Canvas& scene, TaskScheduler& scheduler, int frame);

// Runs the 49 frames per iteration, counting frames per second and the GUI thread's
// CPU time per frame.
void runFrames(benchmark::State& state, const std::function<void(int)>& drawFrame);

} // namespace ellipsescene

#endif // ELLIPSESCENE_H

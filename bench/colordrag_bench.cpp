#include "benchsettings.h"
#include "ellipsescene.h"
#include "glwidgetwait.h"

#include "Animators/paintsettingsanimator.h"
#include "Boxes/boundingbox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/MainWindow/fillstrokesettings.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

// A colour dragged in the "Fill and Stroke" editor until the canvas shows it, against the same
// colours set straight on the fills.
namespace {

using namespace ellipsescene;

constexpr int kStripWidth = 200;

// A canvas window that notes the finished, current scene frame its last paint drew.
class FrameNotingWindow : public CanvasWindow
{
public:
    using CanvasWindow::CanvasWindow;
    // none when the paint drew no such frame
    const SceneFrameContainer* paintedFrame = nullptr;

protected:
    void renderSk(kCanvas* canvas) override
    {
        CanvasWindow::renderSk(canvas);
        const Canvas* const scene = getCurrentCanvas();
        const bool current = scene && !scene->isSceneFrameOutdated();
        paintedFrame = current ? scene->getSceneFrame() : nullptr;
    }
};

// The scene in a 1920 x 1080 canvas window, its first `selected` circles selected, the
// first of them the editor's current box.
struct ColorScene
{
    ColorScene(const int selected) : document(scheduler)
    {
        scene = document.createNewScene();
        setupScene(*scene);
        document.setActiveScene(scene);
        const auto& circles = scene->getContainedBoxes();
        for (int i = 0; i < selected && i < circles.count(); i++)
            scene->addBoxToSelection(circles.at(i));
        document.actionFinished();
        window.setCurrentCanvas(scene);
    }

    bool show()
    {
        if (benchutil::showFrameless(window, kWidth, kHeight) < 0)
            return false;
        window.resetTransformation();
        return benchutil::waitForSwap(window, [this]() { return window.paintedFrame; });
    }

    // ms from the change to the paint of a frame rendered after it: the frame shown before
    // stays alive until its successor replaces it, so a new frame has a new address
    double timeToFrame(const std::function<void()>& change)
    {
        const SceneFrameContainer* const before = scene->getSceneFrame();
        QElapsedTimer timer;
        timer.start();
        change();
        const auto shown = [&]() { return window.paintedFrame && window.paintedFrame != before; };
        if (!benchutil::waitForSwap(window, shown))
            return -1;
        return timer.nsecsElapsed() / 1e6;
    }

    const benchutil::BenchSettings settings;
    TaskScheduler scheduler{8};
    Document document;
    Canvas* scene = nullptr;
    FrameNotingWindow window{document};
};

// The strip positions of the steps, back and forth over the strip.
int stepX(const int step)
{
    const int span = kStripWidth - 20;
    const int along = (step * 7) % (2 * span);
    return 10 + (along < span ? along : 2 * span - along);
}

void sendMouse(QWidget* const strip, const QEvent::Type type, const int x,
               const Qt::MouseButton button, const Qt::MouseButtons buttons)
{
    const QPoint pos(x, strip->height() / 2);
    QMouseEvent event(type, pos, strip->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(strip, &event);
}

// Times each step, reporting the mean as the time and the first step and the 95th
// percentile of the later ones as counters.
void runSteps(benchmark::State& state, const std::function<double(int)>& step)
{
    int i = 0;
    const double firstMs = step(i++);
    if (firstMs < 0)
        return state.SkipWithError("the canvas did not show the first colour");
    std::vector<double> later;
    for (auto _ : state) {
        const double ms = step(i++);
        if (ms < 0)
            return state.SkipWithError("the canvas did not show a colour");
        later.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    std::sort(later.begin(), later.end());
    state.counters["first_ms"] = firstMs;
    state.counters["p95_ms"] = later.at(size_t(0.95 * (later.size() - 1)));
}

// One drag step to the hue strip of the editor, its button held, until the canvas shows it.
void BM_ColorDragResponse(benchmark::State& state)
{
    if (const QString why = benchutil::noWindows(); !why.isEmpty())
        return state.SkipWithError(why.toUtf8().constData());
    ColorScene s(int(state.range(0)));
    FillStrokeSettingsWidget editor(s.document);
    editor.setCurrentBox(s.scene->getContainedBoxes().first());
    ColorSettingsWidget* const colors = editor.colorEditor();
    colors->tabs()->setCurrentIndex(1);
    ColorValueRect* const hue = colors->strip(ColorParameter::hue);
    hue->setFixedWidth(kStripWidth);
    editor.show();
    if (!s.show())
        return state.SkipWithError("the canvas window showed no frame");
    sendMouse(hue, QEvent::MouseButtonPress, stepX(0), Qt::LeftButton, Qt::LeftButton);
    runSteps(state, [&](const int i) {
        return s.timeToFrame([&]() {
            sendMouse(hue, QEvent::MouseMove, stepX(i + 1), Qt::NoButton, Qt::LeftButton);
        });
    });
    sendMouse(hue, QEvent::MouseButtonRelease, stepX(0), Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_ColorDragResponse)
    ->Arg(1)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// The baseline: the same hues set straight on the selected fills, then the scenes updated.
void BM_ColorSetResponse(benchmark::State& state)
{
    if (const QString why = benchutil::noWindows(); !why.isEmpty())
        return state.SkipWithError(why.toUtf8().constData());
    ColorScene s(int(state.range(0)));
    if (!s.show())
        return state.SkipWithError("the canvas window showed no frame");
    const auto selected = s.scene->getSelectedBoxes();
    const QColor start = selected.first()->getFillSettings()->getColor();
    runSteps(state, [&](const int i) {
        const qreal hue = qreal(stepX(i + 1)) / kStripWidth;
        const QColor color =
            QColor::fromHsvF(hue, start.hsvSaturationF(), start.valueF(), start.alphaF());
        return s.timeToFrame([&]() {
            for (const auto box : selected)
                box->getFillSettings()->setCurrentColor(color);
            s.document.updateScenes();
        });
    });
}
BENCHMARK(BM_ColorSetResponse)
    ->Arg(1)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

} // namespace

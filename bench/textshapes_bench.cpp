/*
 * Times the preparation of one frame for a text box with a letter effect and for 1,000 vector path
 * boxes, each beside a baseline that does only the bare glyph or path work. The text and the box
 * places come from fixed seeds and are built once, so a benchmark and its baseline share them.
 * Scenes are built before the timed loop, which makes new render data each time and fills it in
 * for a frame number passed by hand. Items are characters or boxes, so the rates of a pair can be
 * compared.
 */
#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/SmartPath/smartpathkey.h"
#include "Animators/advancedtransformanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/textbox.h"
#include "Boxes/textboxrenderdata.h"
#include "Graphics/kstrokestyle.h"
#include "TextEffects/texteffect.h"
#include "TextEffects/texteffectcollection.h"
#include "canvas.h"

#include <QRawFont>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// text

constexpr int sLines = 125;
constexpr int sColumns = 80;

// 125 lines of 80 characters: words of 2 to 9 letters between single spaces.
const QString& benchText()
{
    // Built on the first call and kept. The fixed seed repeats the same text from run to run with
    // the same standard library.
    static const QString sText = []() {
        std::mt19937 random(1214);
        std::uniform_int_distribution<int> length(2, 9);
        std::uniform_int_distribution<int> letter('a', 'z');
        QStringList lines;
        for (int l = 0; l < sLines; l++) {
            QString line;
            // Both loops stop at 80 characters, so the last word is cut to fit: after 76
            // characters come a space and at most three letters. At 79 the space fills the line
            // and no letter follows.
            while (line.count() < sColumns) {
                if (!line.isEmpty())
                    line += ' ';
                for (int i = length(random); i > 0 && line.count() < sColumns; i--)
                    line += QChar(letter(random));
            }
            lines << line;
        }
        return lines.join('\n');
    }();
    return sText;
}

const kFont& benchFont()
{
    // Shared by both text benchmarks, so they work with the same face and size. Being static, it
    // also outlives the raw font reference the baseline takes.
    static const kFont sFont("DejaVu Sans", 40);
    return sFont;
}

// One frame's render tree of the text with an effect that turns and lifts its letters:
// layout, tree and effect, without queueing.
void BM_TextEffectSetup(benchmark::State& state)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TextBox>();
    scene->addContained(box);
    box->setFont(benchFont());
    box->setCurrentValue(benchText());
    const auto effect = SelfRef::sCreate<TextEffect>();
    effect->getTransformValues()->setRotation(30);
    effect->getTransformValues()->getPosAnimator()->setBaseValue(QPointF(0, -20));
    // the rise and fall repeat along every line
    effect->getPeriodicInfluence()->setCurrentBaseValue(1);
    effect->getPeriod()->setCurrentBaseValue(400);
    box->getTextEffects()->addChild(effect);
    for (auto _ : state) {
        // New data per iteration, so no lines laid out in the last pass are carried over. The cast
        // is unchecked and relies on a text box making TextBoxRenderData.
        const auto data = std::static_pointer_cast<TextBoxRenderData>(box->createRenderData(0));
        box->setupTextRenderTree(0, QMatrix(), data.get(), scene.get());
        benchmark::DoNotOptimize(data->fLines.count());
    }
    // One item is one character: 125 lines of 80 plus 124 line breaks make 10,124 per iteration.
    // The baseline counts the same number.
    state.SetItemsProcessed(state.iterations() * benchText().count());
}
BENCHMARK(BM_TextEffectSetup)->Unit(benchmark::kMillisecond);

// The glyph work alone: the outline and the advance of every glyph of the same text.
void BM_TextGlyphsBaseline(benchmark::State& state)
{
    const QRawFont& raw = benchFont().rawFont();
    // The raw font does no line layout, so the breaks are taken out first, off the clock.
    const QStringList lines = benchText().split('\n');
    for (auto _ : state) {
        for (const QString& line : lines) {
            const QVector<quint32> glyphs = raw.glyphIndexesForString(line);
            const QVector<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            for (const quint32 glyph : glyphs)
                benchmark::DoNotOptimize(raw.pathForGlyph(glyph).elementCount());
            benchmark::DoNotOptimize(advances.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * benchText().count());
}
BENCHMARK(BM_TextGlyphsBaseline)->Unit(benchmark::kMillisecond);

// path boxes

constexpr int sBoxes = 1000;
// Must stay even: curve() gives odd and even nodes different radii, and node 16 has to land on
// node 0 for the outline to close without a jump.
constexpr int sNodes = 16;
constexpr int sLastFrame = 100;

// A closed curve of 16 nodes around (cx, cy), wavier as wave grows.
kPath curve(const double cx, const double cy, const double radius, const double wave)
{
    kPath path;
    // Step 0 only moves to the start; steps 1 to 16 add one segment each, the last ending back at
    // the first node.
    for (int i = 0; i <= sNodes; i++) {
        const double a = 2 * M_PI * i / sNodes;
        // Odd nodes move out and even ones in by a fifth of the radius times wave: radius 50 gives
        // 60 and 40 at wave 1, 55 and 45 at 0.5, and 50 throughout at 0.
        const double r = radius * (1 + wave * ((i % 2) ? 0.2 : -0.2));
        const QPointF p(cx + r * std::cos(a), cy + r * std::sin(a));
        const QPointF t(-std::sin(a) * r * 0.2, std::cos(a) * r * 0.2);
        if (i == 0) {
            path.moveTo(float(p.x()), float(p.y()));
            continue;
        }
        const double b = 2 * M_PI * (i - 1) / sNodes;
        // The node before has the opposite parity, so the signs swap. This must equal r of the
        // step before, or the handle would not belong to the point the path has reached.
        const double rb = radius * (1 + wave * ((i % 2) ? -0.2 : 0.2));
        const QPointF q(cx + rb * std::cos(b), cy + rb * std::sin(b));
        const QPointF tq(-std::sin(b) * rb * 0.2, std::cos(b) * rb * 0.2);
        // The handles follow the tangent, forward from the earlier node and back from this one, so
        // segments meet without a corner.
        path.cubicTo(float(q.x() + tq.x()), float(q.y() + tq.y()), float(p.x() - t.x()),
                     float(p.y() - t.y()), float(p.x()), float(p.y()));
    }
    path.close();
    return path;
}

struct BoxPlace
{
    double cx;
    double cy;
    double radius;
};

const std::vector<BoxPlace>& places()
{
    static const std::vector<BoxPlace> sPlaces = []() {
        std::mt19937 random(1000);
        std::uniform_real_distribution<double> x(0, 1920), y(0, 1080), r(10, 60);
        std::vector<BoxPlace> result;
        // The braces fix the order of the three draws as x, y, radius; as plain function arguments
        // their order would be open.
        for (int i = 0; i < sBoxes; i++)
            result.push_back({x(random), y(random), r(random)});
        return result;
    }();
    return sPlaces;
}

// Appends a key with both control points switched off, so that the value is not eased between
// keys. Callers add keys in frame order, 0 and then 100.
void linearKey(QrealAnimator* const anim, const int frame, const qreal value)
{
    const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    key->setC0Enabled(false);
    key->setC1Enabled(false);
    anim->anim_appendKey(key);
}

qsptr<SmartVectorPath> pathBox(const BoxPlace& place, const bool shapeKeyed)
{
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    const auto path =
        box->getPathAnimator()->createNewPath(curve(place.cx, place.cy, place.radius, 0));
    if (shapeKeyed) {
        // Both keys have the same nodes at the same angles, wave 0 at frame 0 and wave 1 at frame
        // 100, so only the radii change between them.
        path->anim_appendKey(StdSelfRef::sCreate<SmartPathKey>(
            SmartPath(curve(place.cx, place.cy, place.radius, 0)), 0, path));
        path->anim_appendKey(StdSelfRef::sCreate<SmartPathKey>(
            SmartPath(curve(place.cx, place.cy, place.radius, 1)), sLastFrame, path));
    }
    box->getFillSettings()->setPaintType(PaintType::flat);
    box->getFillSettings()->setCurrentColor(QColor(40, 120, 200));
    box->getStrokeSettings()->setPaintType(PaintType::flat);
    box->getStrokeSettings()->setCurrentStrokeWidth(2);
    // With a still shape something else has to change per frame, so one colour channel is keyed
    // from 0 to 1, on top of the flat colour set above.
    if (!shapeKeyed) {
        const auto red = box->getFillSettings()->getColorAnimator()->getVal1Animator();
        linearKey(red, 0, 0);
        linearKey(red, sLastFrame, 1);
    }
    return box;
}

// The set-up of one frame of 1,000 vector paths, as the GUI thread does it before
// queueing: /shape with paths that change every frame, /paint with still shapes and
// a keyed fill colour, whose frames must reuse the paths.
void BM_PathBoxSetup(benchmark::State& state)
{
    const bool shapeKeyed = state.range(0) == 0;
    const auto scene = SelfRef::sCreate<Canvas>();
    // The boxes live through all iterations, so whatever a box keeps from one frame is there for
    // the next; only the render data is new.
    QList<qsptr<SmartVectorPath>> boxes;
    for (const auto& place : places()) {
        boxes << pathBox(place, shapeKeyed);
        scene->addContained(boxes.last());
    }
    // Runs from 1 to 100 and then from 1 again, so two iterations in a row never ask for the same
    // frame.
    int frame = 0;
    for (auto _ : state) {
        // the frame step itself is measured elsewhere: only the set-up is timed here
        frame = frame % sLastFrame + 1;
        for (const auto& box : boxes) {
            const auto data = box->createRenderData(frame);
            box->setupRenderData(frame, QMatrix(), data.get(), scene.get());
            // the bounds and the shown paths, as queueing sets them
            data->dataSet();
        }
    }
    state.SetLabel(shapeKeyed ? "shape" : "paint");
    state.SetItemsProcessed(state.iterations() * sBoxes);
}
BENCHMARK(BM_PathBoxSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same paths built and stroked through the graphics layer alone.
void BM_PathBoxSetupBaseline(benchmark::State& state)
{
    kStrokeStyle stroke;
    stroke.width = 2;
    for (auto _ : state) {
        for (const auto& place : places()) {
            // Wave 0.5 lies midway between the two shape keys of pathBox(), and the stroke width
            // of 2 is the same as there. The path is built inside the loop so that its cost counts
            // too.
            const kPath path = curve(place.cx, place.cy, place.radius, 0.5);
            benchmark::DoNotOptimize(gStrokePath(path, stroke).countPoints());
        }
    }
    state.SetItemsProcessed(state.iterations() * sBoxes);
}
BENCHMARK(BM_PathBoxSetupBaseline)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Times ImportSVG::loadSVGFile on generated text against building the same kinds of boxes directly
 * through their classes. element writes item i as SVG and madeBox makes item i in code; both
 * choose the kind from i % 3 and derive place, colour and gradient from the same formulas, so a
 * change to one needs the same change in the other. Both benchmarks work on a Scene and, with the
 * timer paused, take out the boxes and then the gradients, so that what one iteration made does
 * not burden the next.
 */
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/gradient.h"
#include "Animators/paintsettingsapplier.h"
#include "Animators/qrealaction.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "canvas.h"
#include "document.h"
#include "svgimporter.h"

#include <benchmark/benchmark.h>

// Importing generated SVG documents of paths of eight cubics with a style fill and stroke,
// rectangles filled with one of 20 gradients and rotated circles, in turn: in one
// transformed group, or in transformed groups of 10 inside groups of 10. Against the same
// boxes, paints, gradients and transforms made in code and appended to one group.
namespace {

// Shared by the ids written in the defs, the i % sGradients that refers to them and the baseline's
// list, so the three stay in step.
constexpr int sGradients = 20;

enum class Layout
{
    flat,
    nested
};

// Hues step by 37 degrees and wrap: item 10 gets 370 % 360 = 10. The baseline parses this same
// text back into a colour, so both sides carry the same rounding to 8 bits a channel.
QString colorText(const int i)
{
    return QColor::fromHsv((i * 37) % 360, 200, 220).name();
}

// eight cubics around a point
QString pathData(const int i)
{
    const double x = (i * 13) % 1900;
    const double y = (i * 7) % 1000;
    QString d = QString("M%1 %2").arg(x).arg(y);
    for (int c = 0; c < 8; c++) {
        // A curve ends at x + c * 3 + 3, where the next one begins. For i = 1 the path starts at
        // 13 7 and the first two curves are C13 2 15 12 16 7 and C16 2 18 12 19 8. madeBox repeats
        // these sums for its outline.
        d += QString(" C%1 %2 %3 %4 %5 %6")
                 .arg(x + c * 3)
                 .arg(y - 5)
                 .arg(x + c * 3 + 2)
                 .arg(y + 5)
                 .arg(x + c * 3 + 3)
                 .arg(y + (c % 2));
    }
    return d + " Z";
}

QString element(const int i)
{
    const double x = (i * 13) % 1900;
    const double y = (i * 7) % 1000;
    switch (i % 3) {
    case 0:
        return "<path d=\"" + pathData(i) + "\" style=\"fill:" + colorText(i) +
               ";stroke:#202020;stroke-width:2\"/>";
    case 1:
        // The reference has to match an id that document writes: item 22 is a rectangle, as 22 % 3
        // is 1, and uses g2.
        return QString("<rect x=\"%1\" y=\"%2\" width=\"20\" height=\"12\" fill=\"url(#g%3)\"/>")
            .arg(x)
            .arg(y)
            .arg(i % sGradients);
    default:
        return QString("<circle cx=\"%1\" cy=\"%2\" r=\"6\" transform=\"rotate(%3)\" "
                       "fill=\"%4\"/>")
            .arg(x)
            .arg(y)
            .arg(i % 90)
            .arg(colorText(i));
    }
}

// groups of 10 around runs of elements, and groups of 10 around those, up to one group
QString nestedGroups(const int first, const int count)
{
    // Ten or fewer elements are written bare, because the caller has already put a group around
    // them.
    if (count <= 10) {
        QString text;
        for (int i = first; i < first + count; i++)
            text += element(i);
        return text;
    }
    // Finds the smallest power of ten that splits the count into at most ten parts. For 1000 it
    // stops at 100: ten groups of 100, which the recursion splits into tens. When the count does
    // not divide evenly the last group is shorter, so 25 gives 10, 10 and 5.
    int span = 10;
    while (span * 10 < count)
        span *= 10;
    QString text;
    for (int i = first; i < first + count; i += span)
        text += "<g transform=\"translate(1,1)\">" +
                nestedGroups(i, qMin(span, first + count - i)) + "</g>";
    return text;
}

// Both layouts hold the same elements in the same order, 0 to count - 1, inside one translated
// group; they differ in the groups between.
QByteArray document(const Layout layout, const int count)
{
    QString text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\"><defs>";
    for (int g = 0; g < sGradients; g++) {
        text += QString("<linearGradient id=\"g%1\" x1=\"0\" y1=\"0\" x2=\"20\" y2=\"0\">"
                        "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" "
                        "stop-color=\"#000000\"/></linearGradient>")
                    .arg(g)
                    .arg(colorText(g));
    }
    text += "</defs><g transform=\"translate(10,10)\">";
    if (layout == Layout::flat) {
        for (int i = 0; i < count; i++)
            text += element(i);
    } else {
        text += nestedGroups(0, count);
    }
    return (text + "</g></svg>").toUtf8();
}

struct Scene
{
    Scene() : scene(document.createNewScene()) {}

    // what an import left in the scene goes, off the clock
    void clear()
    {
        // This is a copy of the list, so the loop does not walk the scene's own while
        // removeGradient takes entries out of it.
        const auto gradients = scene->getGradients();
        for (const auto& gradient : gradients)
            scene->removeGradient(gradient);
    }

    // Has to stay above scene: members are initialised in the order of declaration, and the
    // constructor calls createNewScene on the document.
    Document document;
    Canvas* scene;
};

void reportPerElement(benchmark::State& state, const int count)
{
    // The rate is millions of elements per second, and its inverse is microseconds per element:
    // 10,000 elements in 50 ms give 0.01 / 0.05 = 0.2, inverted 5.
    state.counters["us_per_element"] = benchmark::Counter(
        count * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SvgImport(benchmark::State& state, const Layout layout)
{
    const int count = int(state.range(0));
    const QByteArray bytes = document(layout, count);
    Scene target;
    // The importer gets its gradients from here, so they belong to the target's scene and not to
    // the returned box. That is why they need a clean-up of their own. The capture is by
    // reference, so target has to outlive the creator.
    const ImportSVG::GradientCreator creator = [&target]() -> Gradient* {
        return target.scene->createNewGradient();
    };
    for (auto _ : state) {
        auto imported = ImportSVG::loadSVGFile(bytes, creator);
        state.PauseTiming();
        // The boxes leave the scene and this reference to them is dropped before clear removes the
        // gradients that some of them are filled with.
        target.scene->addContained(imported);
        target.scene->removeContained(imported);
        imported.reset();
        target.clear();
        state.ResumeTiming();
    }
    reportPerElement(state, count);
}
// With two sizes, a us_per_element that rises from the first to the second shows a cost growing
// faster than the number of elements.
BENCHMARK_CAPTURE(BM_SvgImport, flat, Layout::flat)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SvgImport, nested, Layout::nested)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void fill(BoundingBox* const box, const QColor& color)
{
    ColorPaintSetting(PaintSetting::FILL,
                      ColorSetting(ColorMode::rgb, ColorParameter::all, color.redF(),
                                   color.greenF(), color.blueF(), 1, ColorSettingType::change))
        .apply(box);
    box->getFillSettings()->setPaintType(PaintType::flat);
}

// Takes gradients as bare pointers that the caller keeps alive. The list needs at least sGradients
// entries, since at() does not allow an index past its end.
qsptr<BoundingBox> madeBox(const int i, const QList<Gradient*>& gradients)
{
    const double x = (i * 13) % 1900;
    const double y = (i * 7) % 1000;
    switch (i % 3) {
    case 0: {
        const auto path = SelfRef::sCreate<SmartVectorPath>();
        path->planCenterPivotPosition();
        kPath outline;
        outline.moveTo(x, y);
        for (int c = 0; c < 8; c++)
            outline.cubicTo(x + c * 3, y - 5, x + c * 3 + 2, y + 5, x + c * 3 + 3, y + (c % 2));
        outline.close();
        path->getPathAnimator()->loadSkPath(outline);
        path->strokeWidthAction(QrealAction::sMakeSet(2));
        // Stands for the #202020 stroke of the text: hex 20 is 32 of 255, about 0.1255 a channel.
        ColorPaintSetting(PaintSetting::OUTLINE,
                          ColorSetting(ColorMode::rgb, ColorParameter::all, 0.125, 0.125, 0.125, 1,
                                       ColorSettingType::change))
            .apply(path.get());
        fill(path.get(), QColor(colorText(i)));
        return path;
    }
    case 1: {
        const auto rect = SelfRef::sCreate<RectangleBox>();
        rect->planCenterPivotPosition();
        rect->setTopLeftPos({x, y});
        // The corner is the text's width of 20 and height of 12 added to x and y: item 22 runs
        // from 286, 154 to 306, 166.
        rect->setBottomRightPos({x + 20, y + 12});
        GradientPaintSetting(PaintSetting::FILL, gradients.at(i % sGradients)).apply(rect.get());
        GradientTypePaintSetting(PaintSetting::FILL, GradientType::linear).apply(rect.get());
        GradientPtsPosSetting(PaintSetting::FILL, {0, 0}, {20, 0}).apply(rect.get());
        GradientTransformSetting(PaintSetting::FILL, QMatrix()).apply(rect.get());
        rect->getFillSettings()->setPaintType(PaintType::gradient);
        return rect;
    }
    default: {
        const auto circle = SelfRef::sCreate<Circle>();
        circle->setRadius(6);
        circle->setCenter({x, y});
        circle->planCenterPivotPosition();
        circle->getBoxTransformAnimator()->setRotation(i % 90);
        fill(circle.get(), QColor(colorText(i)));
        return circle;
    }
    }
}

void BM_SvgImportBoxesBaseline(benchmark::State& state)
{
    const int count = int(state.range(0));
    Scene target;
    for (auto _ : state) {
        // Filled anew in each iteration, because clear removes these gradients from the scene and
        // the pointers must not be used after that. Making them is timed, as the import also
        // creates its gradients on the clock.
        QList<Gradient*> gradients;
        for (int g = 0; g < sGradients; g++) {
            Gradient* const gradient = target.scene->createNewGradient();
            // The order of the colours is that of the text's stops, the item colour at offset 0
            // and black at 1.
            gradient->addColor(QColor(colorText(g)));
            gradient->addColor(Qt::black);
            gradients << gradient;
        }
        auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        group->getBoxTransformAnimator()->translate(10, 10);
        target.scene->addContained(group);
        // Inserting at the current count appends, so the boxes keep the order of the elements in
        // the text.
        for (int i = 0; i < count; i++)
            group->insertContained(group->getContainedBoxesCount(), madeBox(i, gradients));
        state.PauseTiming();
        target.scene->removeContained(group);
        group.reset();
        target.clear();
        state.ResumeTiming();
    }
    reportPerElement(state, count);
}
BENCHMARK(BM_SvgImportBoxesBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

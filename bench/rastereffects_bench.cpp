#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/boxrenderdata.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpieceblur.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/blureffect.h"
#include "RasterEffects/effectsubtaskspawner.h"
#include "RasterEffects/oileffect.h"
#include "RasterEffects/openglrastereffectcaller.h"
#include "ShaderEffects/shadereffect.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "ShaderEffects/shadereffectsfolder.h"
#include "canvas.h"
#include "document.h"
#include "ellipsescene.h"
#include "exceptions.h"
#include "freshrun.h"
#include "glhelpers.h"
#include "gpurendertools.h"
#include "sharedgpu.h"
#include "switchablecontext.h"

#include "Private/allowedcpus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <map>
#include <random>

namespace {

using namespace ellipsescene;

// What a case saw first in this process: its first frame and its first iteration.
struct Firsts
{
    double frameMs = -1;
    double iterationMsPerFrame = -1;
};

Firsts& firstsOf(const std::string& name)
{
    static std::map<std::string, Firsts> firsts;
    return firsts[name];
}

// Renders the 49 frames an iteration, every iteration anew, and reports the frames' times:
// the process's first frame and first iteration beside the later iterations of this run.
void runSceneFrames(benchmark::State& state, const std::string& caseName, Document& document,
                    Canvas& scene, TaskScheduler& scheduler)
{
    Firsts& firsts = firstsOf(caseName + std::to_string(state.range(0)));
    double laterMs = 0;
    int laterIterations = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        for (int frame = 0; frame <= kLastFrame; frame++) {
            // an edit reaching every frame drops those the last iteration kept
            if (frame == 0)
                scene.prp_afterWholeInfluenceRangeChanged();
            const QImage image = renderFrame(document, scene, scheduler, frame);
            benchmark::DoNotOptimize(image.constBits());
            if (firsts.frameMs < 0)
                firsts.frameMs = timer.nsecsElapsed() / 1e6;
        }
        const double msPerFrame = timer.nsecsElapsed() / 1e6 / kFrames;
        if (firsts.iterationMsPerFrame < 0) {
            firsts.iterationMsPerFrame = msPerFrame;
        } else {
            laterMs += msPerFrame;
            laterIterations++;
        }
    }
    state.counters["first_frame_ms"] = firsts.frameMs;
    state.counters["first_iteration_ms_per_frame"] = firsts.iterationMsPerFrame;
    if (laterIterations > 0) {
        state.counters["ms_per_frame"] = laterMs / laterIterations;
        state.counters["fps"] = 1000 * laterIterations / laterMs;
    }
}

// The blurred image of a box of the size, and the pieces and bands a frame cuts it into.
void reportBlurredImage(benchmark::State& state, const QSize& box, int radius)
{
    // the box's own margin of 2 and the blur's forced margin
    const int width = box.width() + 4 + 2 * radius;
    const int height = box.height() + 4 + 2 * radius;
    const double megapixels = width * height / 1e6;
    BlurEffectCaller caller(HardwareSupport::cpuOnly, radius);
    state.counters["pieces_per_frame"] =
        EffectSubTaskSpawner::sPieceCount(caller, AllowedCpus::sCount(), width, height);
    state.counters["bands_per_frame"] =
        kPieceBlur::sRowBands(height) + kPieceBlur::sColumnBands(width);
    state.counters["megapixels"] = megapixels;
    if (state.counters.count("ms_per_frame"))
        state.counters["ms_per_megapixel"] = state.counters["ms_per_frame"] / megapixels;
    state.counters["first_iteration_ms_per_megapixel"] =
        state.counters["first_iteration_ms_per_frame"] / megapixels;
}

qsptr<BlurEffect> cpuBlur(int radius)
{
    const auto blur = SelfRef::sCreate<BlurEffect>();
    blur->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(radius);
    // the GPU-only start goes to the CPU at the first press
    blur->switchInstanceHwSupport();
    return blur;
}

void linearKey(QrealAnimator* anim, int frame, qreal value)
{
    const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    key->setC0Enabled(false);
    key->setC1Enabled(false);
    anim->anim_appendKey(key);
}

void setupFrames(Canvas& scene)
{
    scene.setCanvasSize(kWidth, kHeight);
    scene.setFps(24);
    scene.setFrameRange({0, kLastFrame});
    scene.setResolution(1);
}

// A scene-sized rectangle whose colour changes on every frame, blurred on the CPU.
void BM_BlurEffect(benchmark::State& state)
{
    const int radius = int(state.range(0));
    TaskScheduler scheduler(8);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    setupFrames(*scene);
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->setTopLeftPos(QPointF(0, 0));
    box->setBottomRightPos(QPointF(kWidth, kHeight));
    box->getFillSettings()->setPaintType(PaintType::flat);
    const auto red = box->getFillSettings()->getColorAnimator()->getVal1Animator();
    linearKey(red, 0, 0);
    linearKey(red, kLastFrame, 1);
    box->getStrokeSettings()->setPaintType(PaintType::none);
    box->addRasterEffect(cpuBlur(radius));
    scene->addContained(box);
    runSceneFrames(state, "blur", document, *scene, scheduler);
    reportBlurredImage(state, QSize(kWidth, kHeight), radius);
}
BENCHMARK(BM_BlurEffect)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rewrites every pixel of a premultiplied image (colour to alpha minus colour) in rows
// from begin to end.
void rewriteRows(QImage& image, int begin, int end)
{
    const int width = image.width();
    for (int y = begin; y < end; y++) {
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; x++) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            line[x] = qRgba(a - qRed(p), a - qGreen(p), a - qBlue(p), a);
        }
    }
}

// Four passes over an image of a blurred image's size, each reading and rewriting every
// pixel in row bands run as CPU tasks on the scheduler: what the frame's memory traffic
// alone would cost. The first pass meets a fresh image.
void BM_ImagePassesBaseline(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const int width = kWidth + 4 + 2 * radius;
    const int height = kHeight + 4 + 2 * radius;
    TaskScheduler scheduler(8);
    constexpr int kBands = 32;
    double firstMs = 0;
    double laterMs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        // the bands share the pixels: detached once, here
        image.bits();
        for (int pass = 0; pass < 4; pass++) {
            timer.start();
            for (int band = 0; band < kBands; band++) {
                const int begin = height * band / kBands;
                const int end = height * (band + 1) / kBands;
                StdSelfRef::sCreate<kCustomCpuTask>(
                    nullptr, [&image, begin, end]() { rewriteRows(image, begin, end); }, nullptr,
                    nullptr)
                    ->queTask();
            }
            scheduler.waitTillFinished();
            (pass == 0 ? firstMs : laterMs) += timer.nsecsElapsed() / 1e6;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    const double iterations = double(state.iterations());
    state.counters["first_pass_ms"] = firstMs / iterations;
    state.counters["later_pass_ms"] = laterMs / iterations / 3;
    state.counters["four_passes_ms"] = (firstMs + laterMs) / iterations;
    state.counters["ms_per_megapixel"] = (firstMs + laterMs) / iterations / (width * height / 1e6);
}
BENCHMARK(BM_ImagePassesBaseline)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ellipse scene's circles in one layer, the layer blurred on the CPU; driven as
// BM_EllipseScene/8.
void BM_EllipseSceneBlur(benchmark::State& state)
{
    const int radius = int(state.range(0));
    TaskScheduler scheduler(8);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    setupFrames(*scene);
    scene->getBgColorAnimator()->setColor(kBackground);
    const auto layer = SelfRef::sCreate<ContainerBox>("layer", kBoxType::layer);
    addEllipses(*layer);
    if (radius > 0)
        layer->addRasterEffect(cpuBlur(radius));
    scene->addContained(layer);
    runSceneFrames(state, "ellipses", document, *scene, scheduler);
}
BENCHMARK(BM_EllipseSceneBlur)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A square picture of circles, the same for the same side: 200 circles a megapixel on an
// opaque ground, from one seed.
class CirclesRenderData : public BoxRenderData
{
public:
    CirclesRenderData(BoundingBox* box, const int side) : BoxRenderData(box), mSide(side) {}

    void updateRelBoundingRect() override { fRelBoundingRect = QRectF(0, 0, mSide, mSide); }
    void drawSk(kCanvas* canvas) override
    {
        canvas->drawRect(kRect(0, 0, float(mSide), float(mSide)), kPaint(QColor(230, 220, 190)));
        std::mt19937 random(20261216);
        std::uniform_real_distribution<float> position(0, float(mSide));
        std::uniform_real_distribution<float> radius(float(mSide) / 60, float(mSide) / 12);
        std::uniform_int_distribution<int> channel(0, 255);
        const int count = int(200 * qint64(mSide) * mSide / 1000000);
        for (int i = 0; i < count; i++) {
            const float x = position(random);
            const float y = position(random);
            const float r = radius(random);
            const QColor color(channel(random), channel(random), channel(random));
            canvas->drawCircle(x, y, r, kPaint(color));
        }
    }

private:
    const int mSide;
};

class CirclesBox : public BoundingBox
{
public:
    explicit CirclesBox(const int side) : BoundingBox("circles", kBoxType::rectangle), mSide(side)
    {
    }
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<CirclesRenderData>(this, mSide);
    }

private:
    const int mSide;
};

// Keeps the last frame's caller and render, to read the strokes and the image's size.
class WatchedOilEffect : public OilEffect
{
public:
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override
    {
        const auto caller = OilEffect::getEffectCaller(relFrame, resolution, influence, data);
        lastCaller = std::static_pointer_cast<OilEffectCaller>(caller);
        lastData = data->ref<BoxRenderData>();
        return caller;
    }
    mutable std::weak_ptr<OilEffectCaller> lastCaller;
    mutable std::weak_ptr<BoxRenderData> lastData;
};

// The default oil painting of a picture of range(0) megapixels at 100 strokes a
// megapixel, on the CPU, seeded; each iteration renders the frame anew.
void BM_OilEffect(benchmark::State& state)
{
    const int megapixels = int(state.range(0));
    const int side = int(std::lround(1000 * std::sqrt(megapixels)));
    TaskScheduler scheduler(8);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    scene->setCanvasSize(side, side);
    scene->setFrameRange({0, 1});
    scene->setResolution(1);
    const auto box = SelfRef::sCreate<CirclesBox>(side);
    const auto oil = SelfRef::sCreate<WatchedOilEffect>();
    oil->ca_getChildAt<QrealAnimator>(3)->setCurrentBaseValue(100 * megapixels);
    oil->setPaintingSeed(35);
    // the CPU-preferred start goes to the GPU only at the first press, to the CPU only at
    // the second
    oil->switchInstanceHwSupport();
    oil->switchInstanceHwSupport();
    box->addRasterEffect(oil);
    scene->addContained(box);
    // a failed render would wait on a message box: it ends the case instead
    QString failure;
    const auto previous = gSetMessageBoxHook(
        [&failure](bool, const QString&, const QString& text, const QString& details) {
            failure = details.isEmpty() ? text : details;
        });
    const auto restore = qScopeGuard([&previous]() { gSetMessageBoxHook(previous); });
    Firsts& firsts = firstsOf("oil" + std::to_string(megapixels));
    double laterMs = 0;
    int laterIterations = 0;
    int strokes = 0;
    int frame = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        frame = 1 - frame;
        box->prp_afterWholeInfluenceRangeChanged();
        const QImage image = renderFrame(document, *scene, scheduler, frame);
        benchmark::DoNotOptimize(image.constBits());
        const double ms = timer.nsecsElapsed() / 1e6;
        const auto caller = oil->lastCaller.lock();
        if (!failure.isEmpty())
            return state.SkipWithError(failure.toStdString().c_str());
        if (!caller)
            return state.SkipWithError("the frame had no oil painting");
        strokes = caller->strokesPainted();
        if (firsts.frameMs < 0) {
            firsts.frameMs = ms;
        } else {
            laterMs += ms;
            laterIterations++;
        }
    }
    const double perStroke = strokes > 0 ? 1. / strokes : 0;
    state.counters["strokes"] = strokes;
    state.counters["first_frame_ms"] = firsts.frameMs;
    state.counters["first_iteration_ms_per_megapixel"] = firsts.frameMs / megapixels;
    state.counters["first_iteration_ms_per_stroke"] = firsts.frameMs * perStroke;
    if (laterIterations > 0) {
        const double ms = laterMs / laterIterations;
        state.counters["ms_per_frame"] = ms;
        state.counters["ms_per_megapixel"] = ms / megapixels;
        state.counters["ms_per_stroke"] = ms * perStroke;
    }
    if (const auto data = oil->lastData.lock()) {
        const QImage& painted = data->fRenderedImage;
        state.counters["image_megapixels"] = painted.width() * double(painted.height()) / 1e6;
    }
}
BENCHMARK(BM_OilEffect)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A case's first iteration beside the mean of its later ones.
class FirstAndLater
{
public:
    void add(double ms)
    {
        if (mFirst < 0) {
            mFirst = ms;
            return;
        }
        mLater += ms;
        mLaterCount++;
    }
    void report(benchmark::State& state, const char* first, const char* later) const
    {
        state.counters[first] = mFirst;
        if (mLaterCount > 0)
            state.counters[later] = mLater / mLaterCount;
    }

private:
    double mFirst = -1;
    double mLater = 0;
    int mLaterCount = 0;
};

// What the shader cases load: a fragment shader reading nine taps, distinct per index by
// a weight, and its definition with two real properties (one a resolution-scaled uniform),
// a point from the effect's rectangle and a margin script.
QString nineTapShader(int index)
{
    return "#version 330 core\nin vec2 texCoord;\nout vec4 fragColor;\n"
           "uniform sampler2D texture;\nuniform float strength;\nuniform vec2 texel;\n"
           "void main() {\nvec4 sum = vec4(0.0);\n"
           "for (int x = -1; x <= 1; x++)\nfor (int y = -1; y <= 1; y++)\n"
           "sum += textureLod(texture, texCoord + vec2(x, y) * texel * strength, 0.0);\n"
           "fragColor = sum * " +
           QString::number(1.0 / (9.0 + index * 0.001), 'g', 9) + ";\n}\n";
}

const char* const kNineTapDefinition =
    "<ShaderEffect name=\"Nine taps\">"
    "<Properties><Property name=\"strength\" type=\"float\" ini=\"1\" glValue=\"true\" "
    "resolutionScaled=\"true\"/><Property name=\"amount\" type=\"float\" ini=\"2\"/></Properties>"
    "<glValues><glValue name=\"texel\" type=\"vec2\" value=\"[1/_kRect[2], 1/_kRect[3]]\"/>"
    "</glValues><Margin>amount</Margin></ShaderEffect>";

// The definitions written into the folder, from index 0 on; returns their ".gre" paths.
QStringList writeNineTapDefinitions(const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; i++) {
        const QString base = folder + "/taps" + QString::number(i);
        QFile gre(base + ".gre");
        QFile frag(base + ".frag");
        if (!gre.open(QIODevice::WriteOnly) || !frag.open(QIODevice::WriteOnly))
            return {};
        gre.write(kNineTapDefinition);
        frag.write(nineTapShader(i).toUtf8());
        paths << base + ".gre";
    }
    return paths;
}

// An offscreen context on this thread that shares the process's GL objects, current while
// it lives, with the textured square's vertex array, as the GPU thread's context has.
class LoadingContext
{
public:
    LoadingContext()
    {
        mSurface.setFormat(QSurfaceFormat::defaultFormat());
        mSurface.create();
        mContext.setShareContext(QOpenGLContext::globalShareContext());
        if (!mContext.create() || !mContext.makeCurrent(&mSurface))
            return;
        mGl = mContext.versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (!mGl || !mGl->initializeOpenGLFunctions()) {
            mGl = nullptr;
            return;
        }
        iniTexturedVShaderVAO(mGl, mVao);
        mSwitch.setContext(&mContext, mVao);
    }
    ~LoadingContext()
    {
        if (mGl)
            mGl->glDeleteVertexArrays(1, &mVao);
        mContext.doneCurrent();
    }
    QOpenGLFunctions_3_3_Core* gl() const { return mGl; }
    SwitchableContext& switchable() { return mSwitch; }

private:
    QOffscreenSurface mSurface;
    QOpenGLContext mContext;
    QOpenGLFunctions_3_3_Core* mGl = nullptr;
    GLuint mVao = 0;
    SwitchableContext mSwitch;
};

// The process's GPU objects, then a context to load on; null, the case skipped with the
// reason, when either cannot be had.
std::unique_ptr<LoadingContext> gpuAndContext(benchmark::State& state)
{
    const QString error = benchutil::ensureSharedGpu();
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    auto context = std::make_unique<LoadingContext>();
    if (!context->gl()) {
        state.SkipWithError("no OpenGL 3.3 core context");
        return nullptr;
    }
    return context;
}

// The scene-sized keyed rectangle of BM_BlurEffect under one loaded nine-tap shader effect,
// rendered through the scheduler with its GPU thread; also the GUI thread's time to make
// the frame's pass, once a frame beside the render.
void BM_ShaderEffectFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto loadingContext = gpuAndContext(state);
    if (!loadingContext)
        return;
    LoadingContext& loading = *loadingContext;
    const QStringList paths = writeNineTapDefinitions(folder.path(), 1);
    std::shared_ptr<ShaderEffectCreator> creator;
    try {
        creator = ShaderEffectCreator::sLoadFromFile(loading.gl(), paths.value(0));
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    TaskScheduler scheduler(8);
    scheduler.initializeGpu();
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    setupFrames(*scene);
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->setTopLeftPos(QPointF(0, 0));
    box->setBottomRightPos(QPointF(kWidth, kHeight));
    box->getFillSettings()->setPaintType(PaintType::flat);
    const auto red = box->getFillSettings()->getColorAnimator()->getVal1Animator();
    linearKey(red, 0, 0);
    linearKey(red, kLastFrame, 1);
    box->getStrokeSettings()->setPaintType(PaintType::none);
    const auto effect = creator->create();
    box->addRasterEffect(effect);
    scene->addContained(box);
    runSceneFrames(state, "shader", document, *scene, scheduler);

    // the GUI thread's part of a frame: the pass made with an engine from the pool
    QElapsedTimer timer;
    qint64 ns = 0;
    for (int frame = 0; frame <= kLastFrame; frame++) {
        timer.start();
        auto caller = effect->getEffectCaller(frame, 1, 1, nullptr);
        ns += timer.nsecsElapsed();
        benchmark::DoNotOptimize(caller.get());
    }
    state.counters["make_caller_us"] = ns / 1e3 / kFrames;
    scheduler.waitTillFinished();
}
// three iterations: the first beside two later ones
// the argument: one shader effect on the box
BENCHMARK(BM_ShaderEffectFrame)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor of BM_ShaderEffectFrame: per frame the fill drawn on the CPU, uploaded, drawn
// once through the same program with its uniforms set directly, and read back, on a
// context like the GPU thread's.
void BM_ShaderBareGL(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto loadingContext = gpuAndContext(state);
    if (!loadingContext)
        return;
    LoadingContext& context = *loadingContext;
    QOpenGLFunctions_3_3_Core* const gl = context.gl();
    const QStringList paths = writeNineTapDefinitions(folder.path(), 1);
    GLuint program = 0;
    gIniProgram(gl, program, GL_TEXTURED_VERT, QString(paths.value(0)).replace(".gre", ".frag"));
    const GLint texture = gl->glGetUniformLocation(program, "texture");
    const GLint strength = gl->glGetUniformLocation(program, "strength");
    const GLint texel = gl->glGetUniformLocation(program, "texel");
    // the box's image with the margin of 2 a side
    const int width = kWidth + 4;
    const int height = kHeight + 4;
    FirstAndLater times;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        for (int frame = 0; frame <= kLastFrame; frame++) {
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromRgbF(qreal(frame) / kLastFrame, 0, 0));
            gl->glViewport(0, 0, width, height);
            GpuRenderTools tools(gl, context.switchable(), image, QRect(-2, -2, width, height));
            tools.switchToOpenGL(gl);
            tools.requestTargetFbo().bind(gl);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            gl->glUseProgram(program);
            gl->glUniform1i(texture, 0);
            gl->glUniform1f(strength, 1);
            gl->glUniform2f(texel, 1.f / width, 1.f / height);
            drawSourceSquare(gl, tools);
            const QImage result = tools.getSrcTexture().imageSnapshot(gl);
            benchmark::DoNotOptimize(result.constBits());
        }
        times.add(timer.nsecsElapsed() / 1e6 / kFrames);
    }
    gl->glDeleteProgram(program);
    times.report(state, "first_iteration_ms_per_frame", "ms_per_frame");
}
BENCHMARK(BM_ShaderBareGL)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading a folder of range(0) definitions of distinct shaders: description, scripts and
// their engine check, compile, link and uniform look-up. The first pass of the process
// beside the later ones (Mesa's shader cache follows XDG_CACHE_HOME).
void BM_ShaderEffectsLoad(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto loadingContext = gpuAndContext(state);
    if (!loadingContext)
        return;
    LoadingContext& context = *loadingContext;
    if (writeNineTapDefinitions(folder.path(), int(state.range(0))).isEmpty())
        return state.SkipWithError("could not write the definitions");
    const auto saved = ShaderEffectCreator::sEffectCreators;
    FirstAndLater times;
    QElapsedTimer timer;
    for (auto _ : state) {
        ShaderEffectCreator::sEffectCreators.clear();
        ShaderEffectsFolder definitions(
            folder.path(),
            [&](const QString& grePath) {
                return ShaderEffectCreator::sLoadFromFile(context.gl(), grePath);
            },
            [](ShaderEffectCreator*, const QString&) {});
        timer.start();
        definitions.scan();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (definitions.loadedGrePaths().count() != state.range(0))
            return state.SkipWithError("a definition did not load");
        times.add(ms);
    }
    ShaderEffectCreator::sEffectCreators = saved;
    times.report(state, "first_pass_ms", "later_pass_ms");
}
BENCHMARK(BM_ShaderEffectsLoad)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of BM_ShaderEffectsLoad: the same shaders compiled and linked with the textured
// vertex shader alone.
void BM_ShaderCompileBaseline(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto loadingContext = gpuAndContext(state);
    if (!loadingContext)
        return;
    LoadingContext& context = *loadingContext;
    QStringList frags = writeNineTapDefinitions(folder.path(), int(state.range(0)));
    frags.replaceInStrings(".gre", ".frag");
    FirstAndLater times;
    QElapsedTimer timer;
    for (auto _ : state) {
        std::vector<GLuint> programs(size_t(frags.count()), 0);
        timer.start();
        for (int i = 0; i < frags.count(); i++)
            gIniProgram(context.gl(), programs[size_t(i)], GL_TEXTURED_VERT, frags[i]);
        context.gl()->glFinish();
        const double ms = timer.nsecsElapsed() / 1e6;
        for (const GLuint program : programs)
            context.gl()->glDeleteProgram(program);
        times.add(ms);
    }
    times.report(state, "first_pass_ms", "later_pass_ms");
}
BENCHMARK(BM_ShaderCompileBaseline)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A case's first frame and first iteration in a fresh kelo-bench.
void BM_FreshProcess(benchmark::State& state, const char* caseName)
{
    benchutil::FreshRun run;
    for (auto _ : state)
        run = benchutil::runFresh(caseName);
    if (!run.error.isEmpty())
        return state.SkipWithError(run.error.toStdString().c_str());
    for (const char* counter :
         {"first_frame_ms", "first_iteration_ms_per_frame", "first_iteration_ms_per_megapixel",
          "pieces_per_frame", "bands_per_frame", "first_iteration_ms_per_stroke", "strokes"}) {
        if (run.counters.count(counter))
            state.counters[counter] = run.counters.at(counter);
    }
}
BENCHMARK_CAPTURE(BM_FreshProcess, BlurEffect10, "BM_BlurEffect/10/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcess, BlurEffect100, "BM_BlurEffect/100/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcess, OilEffect1, "BM_OilEffect/1/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcess, OilEffect4, "BM_OilEffect/4/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcess, EllipseSceneBlur10, "BM_EllipseSceneBlur/10/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcess, EllipseSceneBlur100, "BM_EllipseSceneBlur/100/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcess, ShaderEffectFrame,
                  "BM_ShaderEffectFrame/1/iterations:3/real_time")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

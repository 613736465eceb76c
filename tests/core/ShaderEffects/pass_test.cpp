/*
 * Renders a 64 by 48 test box with shader effects through the task scheduler and checks the image,
 * the grown rectangle, the messages shown and the size of the script engine pool. queue() puts the
 * effects on the render data and hands it to the scheduler, waitAllFinished() waits for everything
 * queued, and render() does both for one box. A failed render ends as CANCELED, so tests look at
 * the state before they trust the image. The render data keeps the engine of its pass, so tests
 * that count pooled engines drop the data first and then wait.
 */
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ShaderEffects/shadereffectcaller.h"
#include "ShaderEffects/shadereffectdefinition.h"

#include "core/Boxes/filltestrenderdata.h"
#include "shaderfixture.h"

#include <QJSEngine>

using namespace shadertest;

namespace {

// Shader effects rendered by the task scheduler, their passes on its GPU thread.
class ShaderPipelineTest : public ShaderTest
{
protected:
    // The base class comes first because it sets up the GL stage the definitions are loaded on.
    // Without a share context the test is skipped before a scheduler exists, and TearDown() still
    // works because resetting an empty pointer does nothing.
    void SetUp() override
    {
        ShaderTest::SetUp();
        if (!QOpenGLContext::globalShareContext())
            GTEST_SKIP() << "no OpenGL share context";
        mScheduler = std::make_unique<TaskScheduler>(4);
        mScheduler->initializeGpu();
        ASSERT_TRUE(mScheduler->gpuAvailable());
    }

    void TearDown() override
    {
        // The scheduler goes before the base class gives back the list of definitions and takes
        // down the GL stage.
        mScheduler.reset();
        ShaderTest::TearDown();
    }

    // bounds: how far the image may grow, a scene's worth unless given
    std::shared_ptr<FillTestRenderData> queue(const RasterEffectCollection& list,
                                              const QColor& color, const QRect& bounds = QRect())
    {
        const auto data = StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 64, 48), color);
        if (!bounds.isNull())
            data->fMaxBoundsRect = bounds;
        // The effects and the bounds have to be on the data before queTask(), since the scheduler
        // may start on it at once.
        list.addEffects(0, data.get(), 1);
        data->queTask();
        return data;
    }

    bool waitAllFinished()
    {
        // This waits for all tasks of the scheduler, so after several queue() calls one wait
        // covers them all. It returns false when the wait gives up.
        return kelotest::waitUntil([this] { return mScheduler->allQuedTasksFinished(); });
    }

    std::shared_ptr<FillTestRenderData> render(const RasterEffectCollection& list,
                                               const QColor& color = QColor(255, 128, 0),
                                               const QRect& bounds = QRect())
    {
        const auto data = queue(list, color, bounds);
        // A wait that gives up is noted as a failure but the data is still returned, so the
        // caller's check of the state runs too.
        EXPECT_TRUE(waitAllFinished());
        return data;
    }

    std::unique_ptr<TaskScheduler> mScheduler;
};

// Counts the calls Qt posts to a script engine for values of that engine dropped on another
// thread: it frees them later on the engine's own thread, racing with whichever thread uses
// the engine then.
class DeferredScriptFrees : public QObject
{
public:
    // Qt passes events through a filter on the application object whoever their receiver is, as
    // long as that lives in the main thread. The engines therefore need not be known here.
    DeferredScriptFrees() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeferredScriptFrees() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall && qobject_cast<QJSEngine*>(watched))
            count++;
        // False lets the event go on to its receiver, so counting does not change when the values
        // are freed.
        return false;
    }
};

QString shownText()
{
    QStringList texts;
    for (const auto& message : kelotest::shownMessages())
        texts << message.whole();
    return texts.join("\n---\n");
}

} // namespace

// The shader computes alpha minus colour, so the opaque default (255, 128, 0) becomes (0, 127,
// 255). Two opposite corners are read as well as a point inside, which shows that the pass covers
// the image to its edges.
TEST_F(ShaderPipelineTest, AnInvertShaderDrawsTheBox)
{
    RasterEffectCollection list;
    list.addChild(loadNew("invert", gre(""), invertFrag())->create());
    const auto data = render(list);
    ASSERT_EQ(data->getState(), kTaskBase::FINISHED) << shownText().toStdString();
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(20, 30)})
        EXPECT_EQ(rawPixel(data->fRenderedImage, p.x(), p.y()), qRgba(0, 127, 255, 255));
}

// Each case renders with its own definition, as the margin is part of the ".gre" text. Margins are
// rounded up to whole pixels and those below zero count as none: 2.1 adds 3 on each side, so 64 by
// 48 becomes 70 by 54, and [1.5, -0.5] adds 2 left and right and nothing above or below. Four
// numbers are left, top, right and bottom: [1, 2, 3, 4] gives 64 + 1 + 3 = 68 by 48 + 2 + 4 = 54.
TEST_F(ShaderPipelineTest, MarginsFromTheScriptGrowTheImageOrFailTheRenderOnce)
{
    struct Case
    {
        QString margin; // empty: none
        QRect expected; // null: the render fails with the message
        QString message;
    };
    const QList<Case> cases = {
        {"", QRect(0, 0, 64, 48), ""},
        {"2.1", QRect(-3, -3, 70, 54), ""},
        {"[1.5, -0.5]", QRect(-2, 0, 68, 48), ""},
        {"[1, 2, 3, 4]", QRect(-1, -2, 68, 54), ""},
        {"[1, 2, 3]", QRect(), "Invalid Margin script"},
        {"'wide'", QRect(), "Invalid Margin script result type"},
        {"NaN", QRect(), "Invalid Margin script result type"},
        {"[Infinity, 1]", QRect(), "Invalid Margin script result type"},
        // saturated at the int range: in bounds that would take it, the renderer's side
        // limit names the effect
        {"1e12", QRect(), "The raster effect 'wide' needs an image of"},
        // the bounds, whose right and bottom edges are their last pixels
        {"1e12", QRect(-100, -200, 263, 447), ""},
    };
    // Counts up inside the loadNew() call, which gives each case files of its own. By the time the
    // bounds are chosen it is already one past the case's position, so it equals cases.count() for
    // the last case alone.
    int index = 0;
    for (const auto& c : cases) {
        // Messages of earlier cases would otherwise be counted in the check for exactly one
        // message.
        kelotest::clearShownMessages();
        const QString margin = c.margin.isEmpty() ? QString() : "<Margin>" + c.margin + "</Margin>";
        RasterEffectCollection list;
        list.addChild(loadNew("margin" + QString::number(index++), gre(margin, "wide"), passFrag())
                          ->create());
        // without limits of the scene's size but for the last case
        const QRect bounds = index == cases.count()
                                 ? QRect(-100, -200, 264, 448)
                                 : QRect(-1000000000, -1000000000, 2000000000, 2000000000);
        const auto data = render(list, QColor(255, 128, 0), bounds);
        // A null rectangle marks a case that must fail, and there is no image to compare then.
        if (c.expected.isNull()) {
            EXPECT_EQ(data->getState(), kTaskBase::CANCELED) << c.margin.toStdString();
            EXPECT_EQ(kelotest::shownMessages().count(), 1) << c.margin.toStdString();
            EXPECT_TRUE(shownText().contains(c.message)) << shownText().toStdString();
            continue;
        }
        ASSERT_EQ(data->getState(), kTaskBase::FINISHED) << shownText().toStdString();
        EXPECT_EQ(data->fGlobalRect, c.expected) << c.margin.toStdString();
        EXPECT_EQ(data->fRenderedImage.size(), c.expected.size()) << c.margin.toStdString();
    }
}

TEST_F(ShaderPipelineTest, TheScriptSeesTheRectangleTheEffectsBeforeItGrew)
{
    // Multiplying by step(0.0, rect.z) leaves the colour as it is for a width of zero or more, but
    // makes the shader use the uniform. A GLSL compiler may drop a uniform that has no effect.
    const auto creator = loadNew(
        "rect", gre("<glValues><glValue name=\"rect\" type=\"vec4\" value=\"_kRect\"/></glValues>"),
        fragment("uniform vec4 rect;", "fragColor = c * step(0.0, rect.z);"));
    RasterEffectCollection list;
    list.addChild(createRasterEffectForNonCustomType(RasterEffectType::BLUR));
    list.addChild(creator->create());
    auto data = render(list);
    ASSERT_EQ(data->getState(), kTaskBase::FINISHED) << shownText().toStdString();
    data.reset();
    // the engine the pass used, back in the pool once the render is gone
    ASSERT_TRUE(kelotest::waitUntil([&] { return creator->fProgram->enginePoolSize() == 1; }));
    // The values computed for the frame stay in the engine's script variables, so the rectangle
    // can be read back here without evaluating again.
    auto engine = creator->fProgram->takeJSEngine();
    const QVariantList rect = engine->getGlValue(0).toVariant().toList();
    ASSERT_EQ(rect.count(), 4);
    // How far the blur grows the box is taken from the left edge and not fixed by the test. With a
    // growth of 10 the rectangle would have to be (-10, -10, 84, 68).
    const int grown = -rect[0].toInt();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(rect, QVariantList({-grown, -grown, 64 + 2 * grown, 48 + 2 * grown}));
    creator->fProgram->giveBackJSEngine(std::move(engine));
}

// Both renders are held until the wait is over, so the first engine cannot come back in time to
// serve the second box. The pool therefore ends with two.
TEST_F(ShaderPipelineTest, TwoBoxesAtOnceUseTwoEnginesThatBothComeBack)
{
    const auto creator = loadNew("twice", gre(""), invertFrag());
    RasterEffectCollection list;
    list.addChild(creator->create());
    auto one = queue(list, Qt::red);
    auto two = queue(list, Qt::blue);
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(one->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(two->getState(), kTaskBase::FINISHED);
    one.reset();
    two.reset();
    EXPECT_TRUE(kelotest::waitUntil([&] { return creator->fProgram->enginePoolSize() == 2; }));
}

// Script values that die on another thread than the engine's are handed to Qt as posted calls, and
// this test expects none of those. It makes 4 rounds of 12 boxes on one shared definition, so that
// many passes overlap.
TEST_F(ShaderPipelineTest, ManyPassesAtOnceDropTheirScriptValuesOnTheThreadUsingTheEngine)
{
    // script values made in every step: arrays in the frame script, the margin and the
    // computed uniform
    const auto creator =
        loadNew("busy",
                gre("<Properties><Property name=\"amount\" type=\"float\" ini=\"2\"/></Properties>"
                    "<glValues><glValue name=\"texel\" type=\"vec2\" "
                    "value=\"[1 / _kRect[2], 1 / _kRect[3]]\"/></glValues>"
                    "<Script><Calculate>extern seen; seen = [amount, _kRect];</Calculate></Script>"
                    "<Margin>[amount, amount]</Margin>"),
                fragment("uniform vec2 texel;", "fragColor = c * step(0.0, texel.x);"));
    RasterEffectCollection list;
    list.addChild(creator->create());
    // Set up after the definition is loaded, so that calls delivered during the load are not
    // counted.
    const DeferredScriptFrees frees;
    for (int round = 0; round < 4; round++) {
        // The boxes go at the end of each round, which lets the next round meet engines that were
        // used before.
        std::vector<std::shared_ptr<FillTestRenderData>> boxes;
        for (int i = 0; i < 12; i++)
            boxes.push_back(queue(list, QColor(20 * i, 128, 0)));
        ASSERT_TRUE(waitAllFinished());
        for (const auto& box : boxes)
            ASSERT_EQ(box->getState(), kTaskBase::FINISHED) << shownText().toStdString();
    }
    // Calls still waiting in the event queue have not passed the filter yet, so they are delivered
    // before the count is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frees.count, 0);
}

// The script gives two numbers for a vec3, so setting the uniform fails in each frame. Ten frames
// are cancelled but one message is shown. The renders run one after another, and a single engine
// in the pool at the end shows that a failed pass returns its engine for the next to use.
TEST_F(ShaderPipelineTest, AFailingSetterIsReportedOncePerProgramVersionAndGivesItsEngineBack)
{
    const auto creator = loadNew(
        "vec3", gre("<glValues><glValue name=\"u\" type=\"vec3\" value=\"[1, 2]\"/></glValues>"),
        fragment("uniform vec3 u;", "fragColor = c * u.x;"));
    RasterEffectCollection list;
    list.addChild(creator->create());
    for (int frame = 0; frame < 10; frame++) {
        const auto data = render(list);
        EXPECT_EQ(data->getState(), kTaskBase::CANCELED);
    }
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(shownText().contains("Invalid value. Expected vec3.")) << shownText().toStdString();
    EXPECT_TRUE(kelotest::waitUntil([&] { return creator->fProgram->enginePoolSize() == 1; }));

    // a new version of the shader is a new chance, and a new report
    creator->reloadProgram(mGl, gShaderPathFor(creator->fGrePath));
    render(list);
    EXPECT_EQ(kelotest::shownMessages().count(), 2);

    // the stage's source is left as it was
    const auto caller = std::static_pointer_cast<ShaderEffectCaller>(
        list.childAt(0)->getEffectCaller(0, 1, 1, nullptr));
    caller->getMargin(kIRect(0, 0, 8, 6));
    const QImage image = filled(QColor(200, 100, 0));
    mGl->glViewport(0, 0, image.width(), image.height());
    // The tools are made here and not through runPass(), because the failure would leave that
    // helper before it could read the texture back.
    GpuRenderTools tools(mGl, mSwitch, image, QRect(QPoint(0, 0), image.size()));
    EXPECT_NE(kelotest::failureOf([&] { caller->processGpu(mGl, tools); }), "");
    // The source still holds the colour it was filled with, so the failed pass has not put its own
    // target in its place.
    EXPECT_EQ(rawPixel(tools.getSrcTexture().imageSnapshot(mGl), 2, 2), qRgba(200, 100, 0, 255));
}

// The shader writes an alpha of 0.5 with red and blue at 1.0, which premultiplied colour cannot
// hold. Alpha comes back as about 128, and red and blue are cut from 255 down to that same value.
// Green is 0.5 like alpha and needs no cut.
TEST_F(ShaderPipelineTest, ColourAboveAlphaIsHandedBackClamped)
{
    RasterEffectCollection list;
    list.addChild(
        loadNew("bright", gre(""), fragment("", "fragColor = vec4(1.0, 0.5, 1.0, c.a * 0.5);"))
            ->create());
    const auto data = render(list);
    ASSERT_EQ(data->getState(), kTaskBase::FINISHED) << shownText().toStdString();
    const QRgb p = rawPixel(data->fRenderedImage, 10, 10);
    // Half of 255 is 127.5, which may be rounded either way.
    EXPECT_NEAR(qAlpha(p), 128, 1);
    EXPECT_EQ(qRed(p), qAlpha(p));
    EXPECT_EQ(qGreen(p), qAlpha(p));
    EXPECT_EQ(qBlue(p), qAlpha(p));
}

TEST_F(ShaderPipelineTest, AFrameScriptThatNeverEndsFailsTheRenderNamingTheDefinition)
{
    // The limit is a static setting shared by the whole process, so the old value is kept and put
    // back as soon as the render is over, ahead of the checks.
    const int limit = ScriptWatchdog::sTimeLimit();
    ScriptWatchdog::sSetTimeLimit(100);
    const auto creator =
        loadNew("loop", gre("<Script><Calculate>while (true) {}</Calculate></Script>"), passFrag());
    RasterEffectCollection list;
    list.addChild(creator->create());
    const auto data = render(list);
    ScriptWatchdog::sSetTimeLimit(limit);
    EXPECT_EQ(data->getState(), kTaskBase::CANCELED);
    EXPECT_TRUE(shownText().contains("Script timed out after 100 ms")) << shownText().toStdString();
    EXPECT_TRUE(shownText().contains(creator->fGrePath)) << shownText().toStdString();
}

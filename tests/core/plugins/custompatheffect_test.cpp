/*
 * Tests path effects that come from a plug-in library, from their menu entry through saving and
 * loading to running in a task. The tests that need the real library call loadTestLibraryOnce
 * first and then take an effect from the process-wide registry through moveEffect. The format
 * tests write a collection as binary and as XML and read both back into fresh collections. The
 * failure test needs no library: FailingEffect misbehaves in a chosen way, and the test looks at
 * the callers and messages that come out.
 */
#include "PathEffects/custompatheffect.h"
#include "PathEffects/dashpatheffect.h"
#include "PathEffects/patheffectcollection.h"
#include "PathEffects/patheffectsmenu.h"
#include "PathEffects/patheffectstask.h"

#include "../Animators/recordhelpers.h"
#include "Animators/qrealanimator.h"
#include "Boxes/boxrenderdata.h"
#include "support/kelotest.h"

#include "testplugin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>

#include <QTemporaryDir>
#include <stdexcept>

// The process-wide path effect registry only grows: every test here sees the one test
// library loaded once through the settings folder's loader.
namespace {

// The folder is static so that it outlives the test that made it. The flag is set before the steps
// that can fail, so a failed load is not tried again by the next test. ASSERT macros return from
// this function only, which must therefore return void; the calling test carries on.
void loadTestLibraryOnce()
{
    static QTemporaryDir settings;
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    ASSERT_TRUE(QDir().mkpath(settings.path() + "/PathEffects"));
    ASSERT_TRUE(QFile::copy(KELO_TEST_PLUGIN_WHOLE, settings.path() + "/PathEffects/move.so"));
    gPathEffectsLoader(settings.path())->scan();
    ASSERT_EQ(PathEffectPlugins::sCreators.count(), 1);
}

// Needs loadTestLibraryOnce to have run, since the effect is looked up among the registered
// libraries.
qsptr<PathEffect> moveEffect()
{
    return PathEffectPlugins::sCreateForIdentifier(testPluginIdentifier());
}

// Is render data and a set of paths in one, so a single object can serve as the first two
// arguments of PathEffectsTask. Drawing and bounds do nothing because the test only reads fPath.
class ShapeRenderData : public BoxRenderData, public ShapePaths
{
public:
    ShapeRenderData() : BoxRenderData(nullptr) {}
    void drawSk(kCanvas*) override {}
    void updateRelBoundingRect() override {}
};

// an effect whose code fails, to see the guards at work
class FailingEffect : public CustomPathEffect
{
public:
    // The first three values make getEffectCaller itself fail; with the last one it succeeds and
    // the failure comes later, from the caller's apply.
    enum Failure
    {
        throwsOnCaller,
        throwsErrorOnCaller,
        noCaller,
        callerThrows
    };
    explicit FailingEffect(Failure failure) : CustomPathEffect("failing"), mFailure(failure) {}

    stdsptr<PathEffectCaller> getEffectCaller(qreal, qreal) const override;
    CustomIdentifier getIdentifier() const override { return testPluginIdentifier(); }

private:
    const Failure mFailure;
};

// Throws an int, which a handler for std::exception does not catch, so the guard needs a catch-all
// as well.
class ThrowingCaller : public PathEffectCaller
{
public:
    void apply(kPath&) override { throw 7; }
};

stdsptr<PathEffectCaller> FailingEffect::getEffectCaller(qreal, qreal) const
{
    // A thrown string literal is no std::exception either and has no what() to quote, so the
    // report is expected to say "Unknown error".
    if (mFailure == throwsOnCaller)
        throw "not an exception";
    if (mFailure == throwsErrorOnCaller)
        throw std::runtime_error("no caller at frame 0");
    if (mFailure == noCaller)
        return nullptr;
    return std::make_shared<ThrowingCaller>();
}

TEST(CustomPathEffect, LoadedFromTheSettingsFolderItFollowsSubdivideInTheMenus)
{
    loadTestLibraryOnce();
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, nullptr, nullptr);
    PathEffectsMenu::addPathEffectsToCollectionActionMenu(&menu);
    const auto add = menu.childMenu("Add Effect");
    ASSERT_TRUE(add);
    QStringList texts;
    for (const auto action : add->getQMenu()->actions())
        texts << action->text();
    // Ten built-in entries take positions 0 to 9, which puts the plug-in's entry at 10.
    ASSERT_EQ(texts.count(), 11);
    EXPECT_EQ(texts.at(9), "Subdivide");
    EXPECT_EQ(texts.at(10), "Move by (1, 2)");
}

TEST(CustomPathEffect, WritesItsIdentifierAfterTheCodeAndRoundTripsInBothFormats)
{
    loadTestLibraryOnce();
    const auto effect = moveEffect();
    ASSERT_TRUE(effect);
    // The bytes 0a 00 are 10 with the low byte first, the same number the XML form keeps in its
    // "type" attribute below. The identifier follows directly.
    const QByteArray expected =
        QByteArray::fromHex("0a00") +
        kelotest::written([](kWriteStream& dst) { testPluginIdentifier().write(dst); });
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { writePathEffectType(effect.get(), dst); }),
              expected);

    PathEffectCollection list;
    list.addChild(SelfRef::sCreate<DashPathEffect>());
    list.addChild(effect);
    const QByteArray bytes =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
    PathEffectCollection binary;
    kReadStream::sReadTabled(FileFooter::sCurrentVersion, bytes,
                             [&](kReadStream& src) { binary.prp_readProperty(src); });

    records::XmlContext ctx;
    const auto ele = list.prp_writePropertyXKL(ctx.exporter());
    const auto pluginEle = ele.childNodes().at(1).toElement();
    EXPECT_EQ(pluginEle.attribute("type"), "10");
    EXPECT_EQ(pluginEle.attribute("id"), "kelo.test.move");
    EXPECT_EQ(pluginEle.attribute("version"), "1.0.0");
    PathEffectCollection xml;
    xml.prp_readPropertyXKL(ele, ctx.importer());

    for (const auto read : {&binary, &xml}) {
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        EXPECT_EQ(read->childAt(0)->getEffectType(), PathEffectType::DASH);
        // The cast gives null if the entry was read back as another kind of effect, so it is
        // asserted before the path is read.
        const auto custom = read->childAt(1).dynamicCast<CustomPathEffect>();
        ASSERT_TRUE(custom);
        EXPECT_TRUE(custom->getPluginPath().endsWith("/move.so"));
    }
}

TEST(CustomPathEffect, RunsInATask)
{
    loadTestLibraryOnce();
    PathEffectCollection list;
    list.addChild(moveEffect());
    PathEffectCallerList callers;
    list.addEffects(0, callers, 1);
    const auto data = StdSelfRef::sCreate<ShapeRenderData>();
    data->fPath.moveTo(0, 0);
    // The callers go into the first of the four lists and the other three stay empty. The task is
    // driven by hand on this thread, process before finishedProcessing, and the path is read only
    // after both.
    const auto task = StdSelfRef::sCreate<PathEffectsTask>(
        data.get(), *data, std::move(callers), PathEffectCallerList(), PathEffectCallerList(),
        PathEffectCallerList());
    task->process();
    task->finishedProcessing();
    kPoint moved;
    ASSERT_TRUE(data->fPath.lastPoint(&moved));
    EXPECT_EQ(moved.toQPointF(), QPointF(1, 2));
}

TEST(CustomPathEffect, AnEntryNoPluginSupportsIsSkippedWithOneMessageInBothFormats)
{
    loadTestLibraryOnce();
    PathEffectCollection list;
    list.addChild(SelfRef::sCreate<DashPathEffect>());
    list.addChild(moveEffect());
    const auto last = SelfRef::sCreate<DashPathEffect>();
    list.addChild(last);
    // The value 7 marks the entry behind the unknown one, so the test can tell that this very
    // entry was read intact.
    last->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(7);

    CustomIdentifier unknown = testPluginIdentifier();
    unknown.fIdentifier = "kelo.test.gone";
    QByteArray bytes =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
    const QByteArray known =
        kelotest::written([](kWriteStream& dst) { testPluginIdentifier().write(dst); });
    const QByteArray gone = kelotest::written([&](kWriteStream& dst) { unknown.write(dst); });
    // Both identifiers must take the same number of bytes, as "kelo.test.move" and
    // "kelo.test.gone" do with 14 characters each. Replacing one with the other then leaves all
    // later bytes, and any stored positions, where they were.
    ASSERT_EQ(known.size(), gone.size());
    bytes.replace(known, gone);

    records::XmlContext ctx;
    auto ele = list.prp_writePropertyXKL(ctx.exporter());
    ele.childNodes().at(1).toElement().setAttribute("id", "kelo.test.gone");

    PathEffectCollection binary;
    PathEffectCollection xml;
    kelotest::clearShownMessages();
    kReadStream::sReadTabled(FileFooter::sCurrentVersion, bytes,
                             [&](kReadStream& src) { binary.prp_readProperty(src); });
    xml.prp_readPropertyXKL(ele, ctx.importer());
    // One message for the binary read and one for the XML read.
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    for (const auto& message : kelotest::shownMessages())
        EXPECT_TRUE(
            message.whole().contains("Unrecognized CustomPathEffect identifier kelo.test.gone"));
    for (const auto read : {&binary, &xml}) {
        // Three entries were written and the middle one is dropped, so the last dash effect is now
        // at index 1.
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        // the entry after the skipped one is read from its own start
        EXPECT_EQ(read->childAt(1)->ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 7);
    }
}

TEST(CustomPathEffect, AFailingEffectIsLeftOutOfTheFrameAndReportedOnce)
{
    PathEffectCollection list;
    list.addChild(SelfRef::sCreate<FailingEffect>(FailingEffect::throwsOnCaller));
    list.addChild(SelfRef::sCreate<FailingEffect>(FailingEffect::throwsErrorOnCaller));
    list.addChild(SelfRef::sCreate<FailingEffect>(FailingEffect::noCaller));
    kelotest::clearShownMessages();
    // Three effects over three frames make nine failures, yet only three messages may be shown:
    // one per effect, in the order of the list.
    for (int frame = 0; frame < 3; frame++) {
        PathEffectCallerList callers;
        list.addEffects(frame, callers, 1);
        EXPECT_TRUE(callers.isEmpty());
    }
    // each report keeps what the plug-in threw, whatever it was
    const auto& shown = kelotest::shownMessages();
    ASSERT_EQ(shown.count(), 3);
    for (const auto& message : shown)
        EXPECT_TRUE(message.whole().contains("failed in 'getEffectCaller'"))
            << message.text.toStdString();
    EXPECT_TRUE(shown.at(0).whole().contains("Unknown error")) << shown.at(0).whole().toStdString();
    EXPECT_TRUE(shown.at(1).whole().contains("no caller at frame 0"))
        << shown.at(1).text.toStdString();
    // Returning null throws nothing, so its report must not speak of an unknown error.
    EXPECT_FALSE(shown.at(2).whole().contains("Unknown error")) << shown.at(2).text.toStdString();

    // what a caller throws on the worker fails its task with an error, whatever it is
    const auto effect = SelfRef::sCreate<FailingEffect>(FailingEffect::callerThrows);
    effect->setPluginPath("/plugins/failing.so");
    // Getting the caller works here, because this kind of failure only throws once apply runs. The
    // path set above is what the resulting error has to name.
    const auto caller = effect->guardedEffectCaller(0, 1);
    ASSERT_TRUE(caller);
    kPath path;
    const auto failure = kelotest::failureOf([&] { caller->apply(path); });
    EXPECT_NE(failure.find("/plugins/failing.so"), std::string::npos) << failure;
}

} // namespace

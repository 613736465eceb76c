/*
 * Pins down the built-in path effects: their type codes, names and child order, their round trip
 * through the binary and element formats, and the callers they make. Effects are created from
 * plain integer codes, and their children are reached by index, so the child order checked in the
 * first test is what the later ones build on. Callers are compared by applying them to the same
 * sample path and comparing the resulting paths. The last two tests cover when an effect is left
 * out at zero influence, and when a cached chain caller has to be replaced.
 */
#include "PathEffects/dashpatheffect.h"
#include "PathEffects/displacepatheffect.h"
#include "PathEffects/duplicatepatheffect.h"
#include "PathEffects/linespatheffect.h"
#include "PathEffects/patheffectcollection.h"
#include "PathEffects/solidifypatheffect.h"
#include "PathEffects/spatialdisplacepatheffect.h"
#include "PathEffects/subdividepatheffect.h"
#include "PathEffects/subpatheffect.h"
#include "PathEffects/sumpatheffect.h"
#include "PathEffects/zigzagpatheffect.h"

#include "../Animators/recordhelpers.h"
#include "Animators/boolproperty.h"
#include "Animators/boolpropertycontainer.h"
#include "Animators/intanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/randomgrid.h"
#include "propertyclipboard.h"
#include "support/kelotest.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <QDomDocument>

namespace {

// the names of a property's children, depth first, children indented under their parent
QStringList childTree(const ComplexAnimator* complex, const QString& indent = QString())
{
    QStringList names;
    for (const auto& child : complex->ca_getChildren()) {
        names << indent + child->prp_getName();
        // Only a complex animator has children of its own. Each level adds two spaces, so "segment
        // length" inside "length inc" is listed as "  segment length".
        if (const auto inner = child->toComplexAnimator())
            names << childTree(inner, indent + "  ");
    }
    return names;
}

// The cast checks nothing, so codes outside the built-in range reach the factory as they are; the
// first test relies on this to see null for 10, 11 and -1.
qsptr<PathEffect> created(int code)
{
    return createNonCustomPathEffect(PathEffectType(code));
}

// The index follows the order listed in CodesNamesAndChildOrder, and T has to fit the child at
// that place. Callers use the result without a null check, so a change to an effect's child order
// means changing the indexes here too.
template <class T> T* child(const PathEffect& effect, int index)
{
    return effect.ca_getChildAt<T>(index);
}

// a closed curved contour and an open polyline
kPath samplePath()
{
    kPath path;
    path.addCircle(50, 50, 40);
    path.moveTo(0, 120);
    path.lineTo(60, 140);
    path.lineTo(120, 110);
    return path;
}

// apply changes the path in place, so each call starts from a fresh sample; two results are then
// equal only if the callers did the same thing to it.
kPath appliedBy(const stdsptr<PathEffectCaller>& caller)
{
    kPath path = samplePath();
    caller->apply(path);
    return path;
}

TEST(PathEffects, CodesNamesAndChildOrder)
{
    struct Case
    {
        const char* name;
        QStringList children;
        QString shown = QString(); // what the collapsed tree row shows
    };
    // The position of an entry is its type code, since the loop below indexes this array with the
    // code; "dash effect" has to stay at 1 and "subdivide effect" at 9.
    const Case cases[] = {
        {"displace effect",
         {"smooth seed", "max deviation", "length inc", "  segment length", "  smoothness"}},
        {"dash effect", {"size"}, "size"},
        {"duplicate effect", {"translation", "  x", "  y", "count"}},
        {"solidify effect", {"displacement"}, "displacement"},
        {"sum effect", {}},
        {"sub-path effect", {"path-wise", "min length", "max length"}},
        {"lines effect", {"angle", "distance"}},
        {"zigzag effect", {"angle", "distance"}},
        {"spatial displace effect",
         {"randomness grid", "  smooth seed", "  grid size", "max deviation", "length inc",
          "  segment length", "  smoothness"}},
        {"subdivide effect", {"count"}},
    };
    for (int code = 0; code < 10; code++) {
        SCOPED_TRACE(code);
        const auto effect = created(code);
        ASSERT_TRUE(effect);
        EXPECT_EQ(int(effect->getEffectType()), code);
        EXPECT_EQ(effect->prp_getName(), cases[code].name);
        EXPECT_EQ(childTree(effect.get()), cases[code].children);
        // An effect with no shown property returns null, which is turned into the empty string
        // that a case holds by default.
        const Property* const shown = effect->ca_getShownProperty();
        EXPECT_EQ(shown ? shown->prp_getName() : QString(), cases[code].shown);
    }
    // Code 10 stands for plug-in effects, which need an identifier and so cannot come from this
    // factory; 11 and -1 are no type at all.
    for (const int code : {10, 11, -1})
        EXPECT_FALSE(created(code)) << code;
}

TEST(PathEffects, EveryCodeReadsBackInBothFormats)
{
    for (int code = 0; code < 10; code++) {
        SCOPED_TRACE(code);
        const auto effect = created(code);
        const QByteArray bytes =
            kelotest::written([&](kWriteStream& dst) { writePathEffectType(effect.get(), dst); });
        // The code takes two bytes, low byte first: code 7 must give 07 00. Only the first of the
        // two zero bytes is replaced.
        EXPECT_EQ(bytes, QByteArray::fromHex("0000").replace(0, 1, QByteArray(1, char(code))));
        kelotest::readFrom(bytes, FileFooter::sCurrentVersion, [&](kReadStream& src) {
            EXPECT_EQ(readIdCreatePathEffect(src)->getEffectType(), effect->getEffectType());
        });
        QDomDocument doc;
        auto ele = doc.createElement("Effect");
        writePathEffectTypeXKL(effect.get(), ele);
        EXPECT_EQ(ele.attribute("type"), QString::number(code));
        EXPECT_EQ(readIdCreatePathEffectXKL(ele)->getEffectType(), effect->getEffectType());
    }
    // the decimal code is narrowed to its low 16 bits
    QDomDocument doc;
    auto ele = doc.createElement("Effect");
    // 65537 is 65536 + 1, so its low 16 bits are 1, the code of the dash effect.
    ele.setAttribute("type", "65537");
    EXPECT_EQ(readIdCreatePathEffectXKL(ele)->getEffectType(), PathEffectType::DASH);
}

TEST(PathEffects, ABadMiddleEntryIsSkippedInBothFormats)
{
    PathEffectCollection list;
    list.addChild(SelfRef::sCreate<SumPathEffect>());
    list.addChild(SelfRef::sCreate<SubdividePathEffect>());
    const auto last = SelfRef::sCreate<DashPathEffect>();
    // The value 7 sits in the entry after the damaged one. Reading it back shows that the reader
    // picked up again at the right place and did not merely create an effect of the right type.
    child<QrealAnimator>(*last, 0)->setCurrentBaseValue(7);
    list.addChild(last);

    // the subdivide entry's code, 09 00, becomes 0B 00
    QByteArray bytes =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
    // The first match is taken, so nothing written ahead of the subdivide entry may contain the
    // bytes 09 00, or the wrong place would be damaged.
    const int at = bytes.indexOf(QByteArray::fromHex("0900"));
    ASSERT_GE(at, 0);
    bytes[at] = 11;
    records::XmlContext ctx;
    auto ele = list.prp_writePropertyXKL(ctx.exporter());
    // Child nodes follow the order of the list, so node 1 is the subdivide effect. The two formats
    // get different bad codes, which lets the messages below be told apart.
    ele.childNodes().at(1).toElement().setAttribute("type", "-1");

    // Messages are shared between tests, so old ones are dropped before counting. The binary read
    // runs first and must therefore give message 0, the element read message 1.
    kelotest::clearShownMessages();
    PathEffectCollection binary;
    kReadStream::sReadTabled(FileFooter::sCurrentVersion, bytes,
                             [&](kReadStream& src) { binary.prp_readProperty(src); });
    PathEffectCollection xml;
    xml.prp_readPropertyXKL(ele, ctx.importer());
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    EXPECT_TRUE(kelotest::shownMessages().at(0).text.contains("Invalid path effect type '11'"));
    EXPECT_TRUE(kelotest::shownMessages().at(1).text.contains("Invalid path effect type '-1'"));
    for (const auto read : {&binary, &xml}) {
        // Three entries were written and the middle one is lost, so the dash effect moves up from
        // index 2 to index 1.
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        EXPECT_EQ(read->childAt(0)->getEffectType(), PathEffectType::SUM);
        EXPECT_EQ(child<QrealAnimator>(*read->childAt(1), 0)->getCurrentBaseValue(), 7);
    }
}

TEST(PathEffects, ListsKeepValuesAndHiddenEffectsInBothFormats)
{
    PathEffectCollection list;
    const auto hidden = SelfRef::sCreate<DashPathEffect>();
    child<QrealAnimator>(*hidden, 0)->setCurrentBaseValue(7);
    // Hiding keeps an effect out of the callers but must not keep it out of the saved data; both
    // its value and its hidden state have to come back.
    hidden->setVisible(false);
    list.addChild(hidden);
    list.addChild(SelfRef::sCreate<SumPathEffect>());

    const QByteArray bytes =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
    PathEffectCollection binary;
    kReadStream::sReadTabled(FileFooter::sCurrentVersion, bytes,
                             [&](kReadStream& src) { binary.prp_readProperty(src); });
    records::XmlContext ctx;
    PathEffectCollection xml;
    xml.prp_readPropertyXKL(list.prp_writePropertyXKL(ctx.exporter()), ctx.importer());

    for (const auto read : {&binary, &xml}) {
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        EXPECT_FALSE(read->childAt(0)->isVisible());
        EXPECT_EQ(child<QrealAnimator>(*read->childAt(0), 0)->getCurrentBaseValue(), 7);
        EXPECT_TRUE(read->childAt(1)->isVisible());
        EXPECT_EQ(read->childAt(1)->getEffectType(), PathEffectType::SUM);
    }
}

TEST(PathEffects, ZeroInfluenceAndWhatTheInfluenceScales)
{
    using Expect = std::function<stdsptr<PathEffectCaller>(const PathEffect&)>;
    struct Case
    {
        const char* name;
        int code;
        std::function<void(PathEffect&)> prepare;
        // True when the effect still makes a caller at an influence that counts as zero, because
        // it changes the path even then.
        bool keptAtZero;
        // the caller the effect must make at influence 0.5
        Expect atHalf;
    };
    const auto none = [](PathEffect&) {};
    const Case cases[] = {
        {"displace", 0, none, false,
         [](const PathEffect& e) {
             // The seed is taken from the effect under test, so the expected caller displaces by
             // the same random sequence whatever the seed is.
             const double seed = child<QrealAnimator>(e, 0)->getEffectiveValue(0);
             return std::make_shared<DisplaceEffectCaller>(seed, 10, 20, 0, false);
         }},
        {"displace resampling", 0,
         [](PathEffect& e) { child<BoolPropertyContainer>(e, 2)->setValue(true); }, true,
         [](const PathEffect& e) {
             const double seed = child<QrealAnimator>(e, 0)->getEffectiveValue(0);
             return std::make_shared<DisplaceEffectCaller>(seed, 10, 20, 0, true);
         }},
        {"dash", 1, none, false,
         [](const PathEffect&) { return std::make_shared<DashEffectCaller>(2.5f); }},
        {"duplicate", 2, none, false,
         [](const PathEffect&) { return std::make_shared<DuplicateEffectCaller>(1, 5, 5); }},
        {"duplicate of none", 2,
         [](PathEffect& e) { child<IntAnimator>(e, 1)->setCurrentBaseValue(0); }, true,
         [](const PathEffect&) { return std::make_shared<DuplicateEffectCaller>(0, 5, 5); }},
        {"solidify", 3, none, false,
         [](const PathEffect&) { return std::make_shared<SolidifyEffectCaller>(2.5); }},
        {"sum", 4, none, false,
         [](const PathEffect&) { return std::make_shared<SumEffectCaller>(); }},
        {"sub-path", 5, [](PathEffect& e) { child<QrealAnimator>(e, 2)->setCurrentBaseValue(50); },
         false,
         [](const PathEffect&) { return std::make_shared<SubPathEffectCaller>(false, 0, 0.75); }},
        {"lines", 6, none, true,
         [](const PathEffect&) { return std::make_shared<LinesEffectCaller>(0, 10); }},
        {"zigzag", 7, none, true,
         [](const PathEffect&) { return std::make_shared<ZigZagEffectCaller>(0, 10); }},
        {"spatial displace", 8, none, false,
         [](const PathEffect& e) {
             const auto grid = child<RandomGrid>(e, 0);
             return std::make_shared<SpatialDisplaceEffectCaller>(grid->getBaseSeed(0), 100, 10, 20,
                                                                  0, false);
         }},
        {"subdivide", 9, none, false,
         [](const PathEffect&) { return std::make_shared<SubdivideEffectCaller>(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathEffectCollection list;
        const auto effect = created(c.code);
        c.prepare(*effect);
        list.addChild(effect);
        // One influence on each side of the 0.0001 limit: the first counts as zero, the second
        // does not.
        for (const qreal influence : {0.00005, 0.001}) {
            PathEffectCallerList callers;
            list.addEffects(0, callers, influence);
            // The conditional operator binds more loosely than ||, so this expects 1 if either
            // side holds and 0 otherwise.
            EXPECT_EQ(callers.count(), influence > 0.0001 || c.keptAtZero ? 1 : 0) << influence;
        }
        // The caller is asked for directly, not through the list, so this comparison does not
        // depend on whether the list would leave the effect out.
        EXPECT_EQ(appliedBy(effect->getEffectCaller(0, 0.5)), appliedBy(c.atHalf(*effect)));
    }
}

// A chain's caller is made again only when the effect's values may have changed; one
// made before, which a task may still run, keeps the values it was made with.
TEST(PathEffects, AChainCallerServesEveryFrameUntilAValueChanges)
{
    struct Case
    {
        const char* name;
        int code;
        std::function<void(PathEffect&)> change;
        // True when the change leaves a key on the animator, after which frames may no longer
        // share a caller.
        bool keyed;
    };
    const Case cases[] = {
        {"dash size", 1, [](PathEffect& e) { child<QrealAnimator>(e, 0)->setCurrentBaseValue(7); },
         false},
        {"duplicate step", 2,
         [](PathEffect& e) {
             child<QPointFAnimator>(e, 0)->setBaseValue({3, 4});
         },
         false},
        {"duplicate count", 2,
         [](PathEffect& e) { child<IntAnimator>(e, 1)->setCurrentBaseValue(3); }, false},
        {"displace resampling", 0,
         [](PathEffect& e) { child<BoolPropertyContainer>(e, 2)->setValue(true); }, false},
        {"sub-path end", 5,
         [](PathEffect& e) { child<QrealAnimator>(e, 2)->setCurrentBaseValue(40); }, false},
        {"sub-path path-wise", 5, [](PathEffect& e) { child<BoolProperty>(e, 0)->setValue(true); },
         false},
        {"zigzag angle", 7,
         [](PathEffect& e) { child<QrealAnimator>(e, 0)->setCurrentBaseValue(45); }, false},
        {"subdivide count", 9,
         [](PathEffect& e) { child<IntAnimator>(e, 0)->setCurrentBaseValue(2); }, false},
        {"values pasted in", 1,
         [](PathEffect& e) {
             // The new value arrives through the clipboard and not through a setter on the child,
             // and it must still make the old caller out of date.
             const auto source = created(1);
             child<QrealAnimator>(*source, 0)->setCurrentBaseValue(9);
             PropertyClipboard(source.get()).paste(&e);
         },
         false},
        {"path-wise pasted in", 5,
         [](PathEffect& e) {
             const auto on = SelfRef::sCreate<BoolProperty>("path-wise");
             on->setValue(true);
             PropertyClipboard(on.get()).paste(child<BoolProperty>(e, 0));
         },
         false},
        {"a key", 1,
         [](PathEffect& e) { child<QrealAnimator>(e, 0)->anim_saveCurrentValueAsKey(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathEffectCollection list;
        const auto effect = created(c.code);
        list.addChild(effect);
        const auto before = effect->chainCaller(0, 1);
        // Recorded before the change, so that a caller whose values were altered afterwards would
        // show up as a different path.
        const kPath madeBefore = appliedBy(before);
        PathEffectCallerList callers;
        list.addEffects(12, callers, 1);
        // The same object must come back for frame 12 as for frame 0, since nothing is keyed yet.
        // The list has to use the chain's caller and not make one of its own.
        EXPECT_EQ(callers.value(0), before);
        // The influence is part of what a caller is made with, so another influence needs another
        // caller.
        EXPECT_NE(effect->chainCaller(0, 0.5), before);

        c.change(*effect);
        const auto after = effect->chainCaller(0, 1);
        // The local "before" still owns the old caller, so a new one cannot reuse its address and
        // the pointers can be compared.
        EXPECT_NE(after, before);
        EXPECT_EQ(appliedBy(before), madeBefore);
        // A caller made without the chain gives the reference, so this catches a new object that
        // was built from old values.
        EXPECT_EQ(appliedBy(after), appliedBy(effect->getEffectCaller(0, 1)));
        // Without a key, frame 5 gets the caller of frame 0. With one, the two frames must get
        // separate callers, even though a single key gives both the same value.
        EXPECT_EQ(effect->chainCaller(5, 1) == after, !c.keyed);
    }
}

} // namespace

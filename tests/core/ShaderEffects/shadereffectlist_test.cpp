#include "Animators/qrealanimator.h"
#include "RasterEffects/rastereffectcollection.h"
#include "RasterEffects/rastereffectmenucreator.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "core/Animators/recordhelpers.h"
#include "core/Boxes/testbox.h"
#include "core/nodialogs.h"

#include "shaderfixture.h"

using namespace shadertest;

namespace {

// Answers the shader choice as the test says, and notes what it was offered.
struct ScriptedChoice : NoDialogs
{
    // Mutable because the dialog function that fills it is const.
    mutable QList<std::shared_ptr<ShaderEffectCreator>> offered;
    std::function<std::shared_ptr<ShaderEffectCreator>(
        const QList<std::shared_ptr<ShaderEffectCreator>>&)>
        answer;

    std::shared_ptr<ShaderEffectCreator>
    execShaderChoice(const QString&,
                     const QList<std::shared_ptr<ShaderEffectCreator>>& options) const override
    {
        offered = options;
        // An unset answer means that the user chose nothing, which is handed back as null.
        return answer ? answer(options) : nullptr;
    }
};

// The starting value 3 differs from the 7 set in the round trip test, so a value that was lost
// shows up there. The kinds, a float and a vec2, are the ones the choice test asks for.
const QString kTwoProperties = "<Properties><Property name=\"a\" type=\"float\" ini=\"3\"/>"
                               "<Property name=\"p\" type=\"vec2\"/></Properties>";

class ShaderEffectListTest : public ShaderTest
{
protected:
    // the list written and read back in both formats
    QList<std::shared_ptr<RasterEffectCollection>> roundTrips(const RasterEffectCollection& list)
    {
        const QByteArray bytes =
            kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
        const auto binary = std::make_shared<RasterEffectCollection>();
        kReadStream::sReadTabled(bytes, [&](kReadStream& src) { binary->prp_readProperty(src); });
        // One context serves both directions, as the importer has to read what the exporter wrote.
        records::XmlContext xml;
        const auto element = std::make_shared<RasterEffectCollection>();
        element->prp_readPropertyXKL(list.prp_writePropertyXKL(xml.exporter()), xml.importer());
        return {binary, element};
    }
};

} // namespace

TEST_F(ShaderEffectListTest, CodeThreeRoundTripsInBothFormatsWithItsValues)
{
    const auto creator = loadNew("two", gre(kTwoProperties, "two"), passFrag());
    RasterEffectCollection list;
    // The blur comes first so that the shader effect is read from the middle of the data and not
    // from its start.
    list.addChild(createRasterEffectForNonCustomType(RasterEffectType::BLUR));
    const auto effect = creator->create();
    // The first child is the float property "a", which makes the unchecked cast valid.
    static_cast<QrealAnimator*>(effect->ca_getChildAt(0))->setCurrentBaseValue(7);
    list.addChild(effect);
    for (const auto& read : roundTrips(list)) {
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        const auto shader = dynamic_cast<ShaderEffect*>(read->childAt(1).get());
        ASSERT_TRUE(shader);
        // The copy must refer to the very definition that is loaded, not to a second one made from
        // the file.
        EXPECT_EQ(shader->getCreator(), creator.get());
        EXPECT_EQ(static_cast<QrealAnimator*>(shader->ca_getChildAt(0))->getCurrentBaseValue(), 7);
    }
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(ShaderEffectListTest, AMissingShaderLeavesTheOtherEffectsAndIsReportedOnceByPath)
{
    const auto creator = loadNew("gone", gre(kTwoProperties, "gone"), passFrag());
    RasterEffectCollection list;
    list.addChild(createRasterEffectForNonCustomType(RasterEffectType::BLUR));
    list.addChild(creator->create());
    list.addChild(createRasterEffectForNonCustomType(RasterEffectType::SHADOW));
    // The effect was made before this and stays in the list, so it can still be written. Reading
    // finds no definition any more, as if the shader had been removed since the file was saved.
    ShaderEffectCreator::sEffectCreators.clear();
    for (const auto& read : roundTrips(list)) {
        // The shadow stands after the missing effect, so it can be read correctly only if the
        // reader gets past the whole data of the shader, its property values included.
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        EXPECT_EQ(read->childAt(0)->getType(), RasterEffectType::BLUR);
        EXPECT_EQ(read->childAt(1)->getType(), RasterEffectType::SHADOW);
    }
    // once per read
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    for (const auto& message : kelotest::shownMessages()) {
        EXPECT_TRUE(message.text.contains("No compatible ShaderEffect found for gone"));
        EXPECT_TRUE(message.text.contains(creator->fGrePath));
    }
}

TEST_F(ShaderEffectListTest, SeveralCandidatesGoToTheChoiceAndNoChoiceFailsAsMissing)
{
    const auto first = loadNew("first", gre(kTwoProperties, "first"), passFrag());
    // No definition has this path, so the kinds of the properties decide who is a candidate, and
    // the name decides the order.
    ShaderEffectCreator::Identifier id{"/moved/other.gre", "other", {floatProperty, vec2Property}};
    ScriptedChoice dialogs;
    // one candidate: taken without a question
    EXPECT_EQ(createShaderEffect(id)->getCreator(), first.get());
    EXPECT_TRUE(dialogs.offered.isEmpty());

    const auto second = loadNew("second", gre(kTwoProperties, "other"), passFrag());
    // Taking the second option tells a real choice apart from code that simply uses the first
    // candidate.
    dialogs.answer = [](const auto& options) { return options.at(1); };
    EXPECT_EQ(createShaderEffect(id)->getCreator(), first.get());
    // the one of the same name first
    EXPECT_EQ(dialogs.offered, QList<std::shared_ptr<ShaderEffectCreator>>({second, first}));

    // With two candidates and no choice made, the effect fails with the same message as one that
    // has no candidate at all.
    dialogs.answer = nullptr;
    EXPECT_NE(kelotest::failureOf([&] {
                  createShaderEffect(id);
              }).find("No compatible ShaderEffect found for other"),
              std::string::npos);
    // Neither definition has a single colour property, so now there is no candidate left.
    id.types = {colorProperty};
    EXPECT_NE(kelotest::failureOf([&] {
                  createShaderEffect(id);
              }).find("No compatible ShaderEffect found for other"),
              std::string::npos);
}

TEST_F(ShaderEffectListTest, ShadersFollowThePluginsInTheMenusUnderTheirPaths)
{
    // The four paths are a plain submenu, a nested one, one with an empty part in the middle and
    // none at all.
    loadNew("c", gre("", "InColor", "Color"), passFrag());
    loadNew("ab", gre("", "Deep", "a/b"), passFrag());
    loadNew("aab", gre("", "Gap", "a//b"), passFrag());
    loadNew("top", gre("", "Top"), passFrag());
    QStringList entries;
    RasterEffectMenuCreator::forEveryEffect(
        [&](const QString& name, const QString& path,
            const RasterEffectMenuCreator::EffectCreator& create) {
            entries << (path.isEmpty() ? name : path + "/" + name);
            // The creating function is tried for one entry, to see that it makes a shader effect.
            if (name == "Deep") {
                EXPECT_TRUE(dynamic_cast<ShaderEffect*>(create().get()));
            }
        });
    ASSERT_GE(entries.count(), 4);
    // The number of effects that come before the shaders is not fixed here, so the last four
    // entries are compared. They appear in the order in which they were loaded.
    EXPECT_EQ(entries.mid(entries.count() - 4),
              QStringList({"Color/InColor", "a/b/Deep", "a//b/Gap", "Top"}));

    QMenu qMenu;
    const auto scene = SelfRef::sCreate<Canvas>();
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    RasterEffectMenuCreator::addEffects<BoundingBox>(&menu, &BoundingBox::addRasterEffect);
    const auto color = menu.childMenu("Color");
    ASSERT_TRUE(color);
    EXPECT_EQ(color->getQMenu()->actions().last()->text(), "InColor");
    const auto a = menu.childMenu("a");
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->childMenu("b"));
    EXPECT_EQ(a->childMenu("b")->getQMenu()->actions().last()->text(), "Deep");
    // The path "a//b" is not shortened to "a/b": its empty part becomes a submenu with an empty
    // name, and "b" below it is a different menu from the one that holds "Deep".
    ASSERT_TRUE(a->childMenu(""));
    ASSERT_TRUE(a->childMenu("")->childMenu("b"));
    // A shader without a menu path goes into the top menu itself.
    EXPECT_EQ(qMenu.actions().last()->text(), "Top");
}

// Boxes are placed with a label, their effect and whether a reload should reach them, and the
// signals each effect sends are then counted. Two boxes should be reached, one directly in the
// scene and one inside a group. The other three each miss a single condition: the program,
// visibility or the range.
TEST_F(ShaderEffectListTest, AReloadRendersAgainOnlyVisibleBoxesInRangeThatUseTheProgram)
{
    const auto used = loadNew("used", gre(""), passFrag());
    const auto other = loadNew("other", gre(""), passFrag());
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    scene->addContained(group);
    struct Placed
    {
        const char* what;
        qsptr<ShaderEffect> effect;
        bool expected;
    };
    QList<Placed> placed;
    // Adds a box with its own effect to the parent and notes what is expected. The box is returned
    // so that the caller can still hide it or limit its range.
    const auto place = [&](ContainerBox* parent, const char* what,
                           const std::shared_ptr<ShaderEffectCreator>& creator, bool expected) {
        const auto box = SelfRef::sCreate<TestBox>();
        parent->addContained(box);
        const auto effect = creator->create();
        box->addRasterEffect(effect);
        placed << Placed{what, effect, expected};
        return box;
    };
    place(scene.get(), "visible", used, true);
    place(group.get(), "in a group", used, true);
    place(scene.get(), "another program", other, false);
    place(scene.get(), "hidden", used, false)->setVisible(false);
    const auto late = place(scene.get(), "out of its range", used, false);
    const auto range = SelfRef::sCreate<DurationRectangle>(*late);
    range->setValues({0, 10, 20});
    late->setDurationRectangle(range, false);

    // The counters are connected after all boxes are set up, so that signals sent while adding,
    // hiding or limiting them do not count.
    QList<int> changes;
    for (int i = 0; i < placed.count(); i++) {
        changes << 0;
        QObject::connect(placed[i].effect.get(), &Property::prp_absFrameRangeChanged,
                         [&changes, i] { changes[i]++; });
    }
    // The program alone is passed, and the scene has to find the boxes that use it, those inside
    // groups included. How often an effect signals is left open, so the check is for more than
    // zero.
    scene->updateIfUsesProgram(used->fProgram.get());
    for (int i = 0; i < placed.count(); i++)
        EXPECT_EQ(changes[i] > 0, placed[i].expected) << placed[i].what;
}

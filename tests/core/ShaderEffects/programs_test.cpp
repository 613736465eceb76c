/*
 * Checks the life of a shader program and how a stored effect finds its definition again. The
 * first tests draw an 8 by 6 image straight through the effect's caller, without the scheduler,
 * and tell from one pixel which version of the shader ran. Reloads go through the definition's
 * creator: a new caller takes the program of that moment, while an older one keeps its own. The
 * later tests cover the engine pool, the identifier written in the binary and XML formats, and the
 * choice of definitions that fit an identifier.
 */
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ShaderEffects/shadereffectcaller.h"
#include "ShaderEffects/shadereffectdefinition.h"

#include "shaderfixture.h"

#include <QDomDocument>

using namespace shadertest;

namespace {

class ShaderProgramTest : public ShaderTest
{
protected:
    // Makes a new caller for the effect's present program. The margin is asked for before the
    // caller is used for a pass, with a rectangle of the same 8 by 6 size that filled() gives its
    // images.
    std::shared_ptr<ShaderEffectCaller> callerOf(const qsptr<ShaderEffect>& effect)
    {
        auto caller =
            std::static_pointer_cast<ShaderEffectCaller>(effect->getEffectCaller(0, 1, 1, nullptr));
        caller->getMargin(kIRect(0, 0, 8, 6));
        return caller;
    }

    QRgb drawn(const qsptr<ShaderEffect>& effect)
    {
        // A fresh caller for each drawing makes the result follow the latest reload.
        const auto caller = callerOf(effect);
        return rawPixel(runPass(*caller, filled(QColor(200, 100, 0))), 3, 3);
    }

    QByteArray written(const std::function<void(kWriteStream&)>& write)
    {
        return kWriteStream::sWriteTabled(write);
    }
};

// The two possible results for the fill colour (200, 100, 0): inverted it is 255 - 200 = 55, 255 -
// 100 = 155 and 255 - 0 = 255, and the passing shader leaves it alone.
const QRgb kInverted = qRgba(55, 155, 255, 255);
const QRgb kSame = qRgba(200, 100, 0, 255);

} // namespace

TEST_F(ShaderProgramTest, AReloadThatFailsKeepsTheShaderAndAFixedOneLoads)
{
    const auto creator = loadNew("reload", gre(""), invertFrag());
    const QString frag = gShaderPathFor(creator->fGrePath);
    const auto effect = creator->create();
    EXPECT_EQ(drawn(effect), kInverted);

    // The bare word without a semicolon is not valid GLSL, so the new program cannot be built.
    writeFile(frag, "#version 330 core\nvoid main() { broken }\n");
    const auto chain = failureChainOf([&] { creator->reloadProgram(mGl, frag); });
    // The chain runs from the outermost failure inwards. Its first two entries are compared, so at
    // least that many must exist before they are indexed, and more may follow.
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain[0], "Failed to load a new version of '" + frag.toStdString() + "'");
    EXPECT_EQ(chain[1], "Could not initialize a program for ShaderEffectProgram");
    // The first load counts as version 1 and a failed reload does not raise it. The good reload
    // further down makes it 2.
    EXPECT_EQ(creator->fProgram->version(), 1);
    EXPECT_EQ(drawn(effect), kInverted);

    writeFile(frag, passFrag());
    creator->reloadProgram(mGl, frag);
    EXPECT_EQ(creator->fProgram->version(), 2);
    EXPECT_EQ(drawn(effect), kSame);
    checkGLErrors(mGl, "after the reloads");
}

TEST_F(ShaderProgramTest, APassMadeBeforeAReloadDrawsWithItsOwnProgram)
{
    const auto creator = loadNew("held", gre(""), invertFrag());
    const QString frag = gShaderPathFor(creator->fGrePath);
    const auto effect = creator->create();
    auto before = callerOf(effect);
    const GLuint old = before->programId;

    writeFile(frag, passFrag());
    creator->reloadProgram(mGl, frag);
    // The ids must differ because GL does not hand out a program name again while the old program
    // still exists.
    EXPECT_NE(creator->fProgram->programId, old);
    // the old program lives while the pass names it
    EXPECT_TRUE(mGl->glIsProgram(old));
    // The file and the definition already hold the passing shader, so an inverted pixel can come
    // from the old program alone.
    EXPECT_EQ(rawPixel(runPass(*before, filled(QColor(200, 100, 0))), 3, 3), kInverted);
    checkGLErrors(mGl, "the held program");
    // The caller is the last to hold the old program, so letting go of it deletes the program. GL
    // goes on reporting a deleted program as long as it is in use, so the check below also needs
    // it to be unbound.
    before.reset();
    EXPECT_FALSE(mGl->glIsProgram(old));
    EXPECT_EQ(drawn(effect), kSame);
}

TEST_F(ShaderProgramTest, EnginesComeFromThePoolLastInFirstOut)
{
    const auto creator = loadNew("pool", gre(""), passFrag());
    const ShaderEffectProgram& program = *creator->fProgram;
    // the load checks the scripts without an engine of the definition's own
    ASSERT_EQ(program.enginePoolSize(), 0);
    auto a = program.takeJSEngine();
    auto b = program.takeJSEngine();
    ASSERT_NE(a, b);
    // The address is noted now because the pointer is moved into the pool below.
    const ShaderEffectJS* const last = b.get();
    // The order matters: b goes back last, so b has to be the next one out.
    program.giveBackJSEngine(std::move(a));
    program.giveBackJSEngine(std::move(b));
    EXPECT_EQ(program.enginePoolSize(), 2);
    EXPECT_EQ(program.takeJSEngine().get(), last);
}

TEST_F(ShaderProgramTest, IdentifiersInBothFormatsNameBeforePath)
{
    const auto three = loadNew(
        "three",
        gre("<Properties><Property name=\"f\" type=\"float\"/><Property name=\"v\" type=\"vec2\"/>"
            "<Property name=\"c\" type=\"color\"/></Properties>",
            "Three"),
        passFrag());
    const auto none = loadNew("none", gre("", "None"), passFrag());

    // The layout is spelled out by hand: name, path, number of properties, then one number for
    // each kind, here 0 for float, 2 for vec2 and 3 for color. Files already saved depend on this
    // order, and a round trip alone would not notice a change made to writer and reader together.
    const QByteArray expected = written(
        [&](kWriteStream& dst) { dst << QString("Three") << three->fGrePath << 3 << 0 << 2 << 3; });
    EXPECT_EQ(written([&](kWriteStream& dst) { three->writeIdentifier(dst); }), expected);

    // The definition without properties is the edge case, with an empty list of kinds that still
    // has to be read back as compatible.
    for (const auto& creator : {three, none}) {
        const QByteArray bytes = written([&](kWriteStream& dst) { creator->writeIdentifier(dst); });
        ShaderEffectCreator::Identifier read;
        kReadStream::sReadTabled(
            bytes, [&](kReadStream& src) { read = ShaderEffectCreator::sReadIdentifier(src); });
        EXPECT_EQ(read.name, creator->fName);
        EXPECT_EQ(read.grePath, creator->fGrePath);
        EXPECT_TRUE(creator->compatible(read.types));

        QDomDocument document;
        QDomElement element = document.createElement("Effect");
        creator->writeIdentifierXKL(element);
        const auto fromXml = ShaderEffectCreator::sReadIdentifierXKL(element);
        EXPECT_EQ(fromXml.grePath, creator->fGrePath);
        EXPECT_TRUE(creator->compatible(fromXml.types));
        EXPECT_EQ(element.attribute("properties"), creator == three ? "0,2,3" : "");
    }
}

// The kinds of the properties must match in all cases. Among those that do, a definition with the
// stored path is the sole answer. Otherwise all that fit are returned, so "glow" with one float
// gives e1 and also e2, whose name differs. The list is empty when no definition has those kinds,
// as with a float and an int together.
TEST_F(ShaderProgramTest, CandidatesForAStoredEffect)
{
    const QString oneFloat = "<Properties><Property name=\"a\" type=\"float\"/></Properties>";
    const QString oneInt = "<Properties><Property name=\"a\" type=\"int\"/></Properties>";
    const auto e1 = loadNew("e1", gre(oneFloat, "glow"), passFrag());
    const auto e2 = loadNew("e2", gre(oneFloat, "bloom"), passFrag());
    const auto e3 = loadNew("e3", gre(oneInt, "glow"), passFrag());
    using List = QList<std::shared_ptr<ShaderEffectCreator>>;
    struct Case
    {
        QString path;
        QString name;
        QList<ShaderPropertyType> types;
        List expected;
    };
    const QList<Case> cases = {
        {"/elsewhere/glow.gre", "glow", {floatProperty}, {e1, e2}},
        {"/elsewhere/glow.gre", "glow", {intProperty}, {e3}},
        {"/elsewhere/glow.gre", "glow", {ShaderPropertyType(5)}, {}},
        // the path's own definition wins over the name
        {e2->fGrePath, "glow", {floatProperty}, {e2}},
        // but not when its kinds differ
        {e3->fGrePath, "glow", {floatProperty}, {e1, e2}},
        {"", "", {floatProperty, intProperty}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShaderEffectCreator::sGetBestCompatibleEffects({c.path, c.name, c.types}),
                  c.expected)
            << c.path.toStdString() << " " << c.name.toStdString();
    }
}

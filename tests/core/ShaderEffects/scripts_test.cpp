/*
 * Checks the script side of a shader effect without any drawing. A blueprint turns the frame
 * script, the property names, the computed values and the margin into the text of one JavaScript
 * class, and a ShaderEffectJS runs that class in an engine. For a frame the properties and the
 * scene rectangle are set first, then evaluate() runs the script, and after that the values and
 * the margin are read. The tests compare the text itself, the numbers it yields and the messages
 * of scripts that fail or never end.
 */
#include "ShaderEffects/shadereffectjs.h"

#include "core/gltestcontext.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ShaderEffectJS::Blueprint>
blueprint(const QString& calculate, const QList<ShaderEffectJS::GlValueBlueprint>& values,
          const QStringList& properties = {}, const QString& margin = QString())
{
    auto result = ShaderEffectJS::Blueprint::sCreate("", calculate, properties, values, margin);
    // The path is set after the blueprint is made, and the messages of script errors name it.
    result->grePath = "/defs/count.gre";
    return result;
}

} // namespace

TEST(ShaderEffectScripts, ClassTextOfTheWorkedExampleByteForByte)
{
    const auto made = ShaderEffectJS::Blueprint::sCreate("", "extern n; n = n + 1;", {"radius"},
                                                         {{"r2", "radius*radius"}}, "radius");
    // The extern is declared at class level, outside _kEvaluate, which is why it lives on between
    // frames. Its mention in the script is left as a plain "n;", so the line count of the script
    // stays the same. Within _kEvaluate the frame script runs first, then the computed values,
    // then the margin, so each can use what was worked out before it.
    const QStringList lines = {"function _kClass() {",
                               "var n;",
                               "var radius;",
                               "",
                               "var _kRect;",
                               "",
                               "this._kSet = function(_radius) {",
                               "radius=_radius;",
                               "};",
                               "var r2;",
                               "var _kMargin;",
                               "",
                               "this._kEvaluate = function() {",
                               "n; n = n + 1;r2=radius*radius;",
                               "_kMargin=radius;",
                               "};",
                               "",
                               "this._kSetSceneRect = function(_x, _y, _w, _h) {",
                               "_kRect = [_x, _y, _w, _h];",
                               "};",
                               "",
                               "this._kGet_r2 = function() {",
                               "return r2;",
                               "};",
                               "",
                               "this._kGet_kMargin = function() {",
                               "return _kMargin;",
                               "};",
                               "",
                               "}"};
    EXPECT_EQ(made->source, lines.join('\n'));
    EXPECT_EQ(made->glValueNames, QStringList({"r2"}));
    EXPECT_TRUE(made->definesMargin);

    // and it runs: radius 3 gives r2 9 and a margin of 3
    ShaderEffectJS js(*made);
    // The values have to be set before evaluate(), which computes r2 and the margin from them and
    // stores both. The getters just return what was stored.
    js.setValues({QJSValue(3)});
    js.evaluate();
    EXPECT_EQ(js.getGlValue(0).toInt(), 9);
    EXPECT_EQ(js.getMarginValue().toInt(), 3);
}

TEST(ShaderEffectScripts, WithoutPropertiesOrMarginTheSetterTakesNothingAndTheMarginIsZero)
{
    const auto made = blueprint("", {});
    EXPECT_TRUE(made->source.contains("\nthis._kSet = function() {\n"));
    EXPECT_FALSE(made->source.contains("_kMargin"));
    ShaderEffectJS js(*made);
    js.setValues({});
    js.setSceneRect(kIRect(1, 2, 11, 22));
    js.evaluate();
    // A class text without a margin has no _kMargin to read, yet the caller still gets a number,
    // zero, and needs no special case.
    const QJSValue margin = js.getMarginValue();
    EXPECT_TRUE(margin.isNumber());
    EXPECT_EQ(margin.toInt(), 0);
}

TEST(ShaderEffectScripts, AnExternLivesOnInItsEngineOnlyAndTheRectIsLeftTopWidthHeight)
{
    // The variable is undefined in the first frame, so the script starts it at 0 and makes it 1.
    // The second call in the same engine finds 1 and makes it 2, while the other engine has its
    // own variable and stays at 1.
    const auto made = blueprint("extern n; if (n === undefined) n = 0; n = n + 1;\n",
                                {{"count", "n"}, {"rect", "_kRect"}});
    ShaderEffectJS first(*made);
    ShaderEffectJS second(*made);
    // kIRect takes its edges, left, top, right and bottom, but the script sees a size: 16 - (-4) =
    // 20 wide and 26 - 6 = 20 high.
    first.setSceneRect(kIRect(-4, 6, 16, 26));
    first.evaluate();
    first.evaluate();
    second.evaluate();
    EXPECT_EQ(first.getGlValue(0).toInt(), 2);
    EXPECT_EQ(second.getGlValue(0).toInt(), 1);
    const QJSValue rect = first.getGlValue(1);
    ASSERT_TRUE(rect.isArray());
    EXPECT_EQ(rect.toVariant().toList(), QVariantList({-4, 6, 20, 20}));
}

TEST(ShaderEffectScripts, ErrorsOfTheFrameFailWithTheirLineAndTheDefinitionsPath)
{
    ShaderEffectJS js(*blueprint("var a = 1;\nnull.x;\n", {}, {"p"}));
    const auto chain = failureChainOf([&] { js.evaluate(); });
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], "Script error in the ShaderEffect of '/defs/count.gre'");
    // The first 39 characters end just before the "e" of "line", and the number is checked on its
    // own below.
    EXPECT_EQ(chain[1].substr(0, 39), "Uncaught exception in _kEvaluate at lin");
    // the class text's line: the frame script starts on line 11
    EXPECT_NE(chain[1].find("at line 12:\nTypeError"), std::string::npos) << chain[1];
}

TEST(ShaderEffectScripts, AFrameScriptThatNeverEndsIsStopped)
{
    const int limit = ScriptWatchdog::sTimeLimit();
    ScriptWatchdog::sSetTimeLimit(100);
    // Making the object is harmless, as the loop sits inside _kEvaluate and starts with
    // evaluate().
    ShaderEffectJS js(*blueprint("while (true) {}", {}));
    const auto chain = failureChainOf([&] { js.evaluate(); });
    ASSERT_EQ(chain.size(), 2u);
    // Unlike a thrown error, a script that was stopped is reported without a line number.
    EXPECT_EQ(chain[1], "Uncaught exception in _kEvaluate:\nScript timed out after 100 ms");
    ScriptWatchdog::sSetTimeLimit(limit);
}

/*
 * Runs small generated shader effects through GL and reads back the uniforms they set. Each case
 * writes an effect description and a fragment shader as text, loads them, creates the effect and
 * asks it for a caller; getMargin and then setupProgram run on that caller before the program is
 * read. One test follows property values through scaling and on into a script, another feeds
 * script results to typed uniforms and expects some to be refused. The last checks the script text
 * written for points and colours.
 */
#include "Animators/coloranimator.h"
#include "Animators/intanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "ShaderEffects/shadereffectcaller.h"
#include "ShaderEffects/shaderpropertycreators.h"
#include "ShaderEffects/shadervaluehandler.h"

#include "shaderfixture.h"

using namespace shadertest;

namespace {

class ShaderValuesTest : public ShaderTest
{
protected:
    // the uniform's components as the program holds them
    std::vector<double> uniform(GLuint program, const char* name, bool integral, int count)
    {
        // GL answers -1 for a uniform the linker dropped as unused, so the shaders built below
        // must really use every uniform that is read here.
        const GLint location = mGl->glGetUniformLocation(program, name);
        EXPECT_GE(location, 0) << name;
        std::vector<double> result;
        // Integer uniforms are fetched as integers and the others as floats, but both end as
        // doubles so that one comparison serves every type.
        if (integral) {
            // Four slots hold the widest type, a vec4. GL fills only as many as the uniform has,
            // and count must not exceed four.
            GLint v[4] = {};
            mGl->glGetUniformiv(program, location, v);
            result.assign(v, v + count);
        } else {
            GLfloat v[4] = {};
            mGl->glGetUniformfv(program, location, v);
            result.assign(v, v + count);
        }
        return result;
    }
};

} // namespace

TEST_F(ShaderValuesTest, PropertiesReachTheScriptAndTheirUniformsScaledAsFlagged)
{
    struct Case
    {
        const char* type;
        const char* flags;
        double resolution;
        double influence;
        // Compared exactly after a trip through a 32-bit float, so only numbers that a float holds
        // without rounding belong here.
        std::vector<double> expected;
    };
    // The float is set to 10: with both flags 10 * 0.5 * 0.4 gives 2, without flags it stays 10.
    // Integers are rounded after scaling, halves upwards: 3 * 0.5 = 1.5 becomes 2 and -3 * 0.5 =
    // -1.5 becomes -1. The point (4, 8) at influence 0.25 gives (1, 2).
    const QList<Case> cases = {
        {"float", "resolutionScaled=\"true\" influenceScaled=\"true\"", 0.5, 0.4, {2}},
        {"float", "", 0.5, 0.4, {10}},
        {"int", "resolutionScaled=\"true\"", 0.5, 1, {2}},
        {"int", "resolutionScaled=\"true\" min=\"-10\"", 0.5, 1, {-1}},
        {"vec2", "influenceScaled=\"true\"", 1, 0.25, {1, 2}},
        {"color", "", 0.5, 0.25, {1, 0, 0, 1}},
    };
    const QMap<QString, QString> glsl = {
        {"float", "float"}, {"int", "int"}, {"vec2", "vec2"}, {"color", "vec4"}};
    int index = 0;
    for (const auto& c : cases) {
        const QString type = c.type;
        // An expression of type float that reads p, whatever its type; one component is enough to
        // keep a whole vector in the linked program.
        const QString use = type == "float" ? "p" : type == "int" ? "float(p)" : "p.x";
        const auto creator = loadNew(
            "values" + QString::number(index++),
            gre("<Properties><Property name=\"p\" type=\"" + type + "\" glValue=\"true\" " +
                c.flags + "/></Properties><glValues><glValue name=\"seen\" type=\"" +
                (type == "color" ? QString("vec4") : glsl[type]) + "\" value=\"p\"/></glValues>"),
            fragment("uniform " + glsl[type] + " p;\nuniform " + glsl[type] + " seen;",
                     "fragColor = c * " + use + " + vec4(seen" +
                         (type == "float" || type == "int" ? "" : ".x") + ");"));
        const auto effect = creator->create();
        // The description declares a single property, so child 0 is p. The static casts below are
        // unchecked and must match the animator made for each type.
        Property* const property = effect->ca_getChildAt(0);
        // The integer case with a negative expectation starts from -3, the other from 3.
        if (type == "float")
            static_cast<QrealAnimator*>(property)->setCurrentBaseValue(10);
        else if (type == "int")
            static_cast<IntAnimator*>(property)->setCurrentIntValue(c.expected[0] < 0 ? -3 : 3);
        else if (type == "vec2")
            static_cast<QPointFAnimator*>(property)->setBaseValue(QPointF(4, 8));
        else
            static_cast<ColorAnimator*>(property)->setColor(Qt::red);
        const auto caller = std::static_pointer_cast<ShaderEffectCaller>(
            effect->getEffectCaller(0, c.resolution, c.influence, nullptr));
        // a setter per glValue property, then one per computed value
        ASSERT_EQ(caller->uniformSetters.count(), 2);
        // The caller is driven by hand here, without rendering: margin first, then the program
        // setup that writes the uniforms.
        caller->getMargin(kIRect(0, 0, 4, 4));
        caller->setupProgram(mGl);
        const bool integral = type == "int";
        const int count = int(c.expected.size());
        EXPECT_EQ(uniform(caller->programId, "p", integral, count), c.expected)
            << c.type << c.flags;
        // what the script was handed, read back through the computed value
        EXPECT_EQ(uniform(caller->programId, "seen", integral, count), c.expected)
            << c.type << c.flags;
        checkGLErrors(mGl, "uniforms");
    }
}

TEST_F(ShaderValuesTest, ComputedValuesAreCheckedAgainstTheirTypeWhenThePassRuns)
{
    struct Case
    {
        const char* type;
        const char* script;
        // The type's name is part of the message looked for, as in "Expected vec3.", so a refusal
        // for another reason fails the test.
        std::vector<double> expected; // empty: refused with the type's message
    };
    // Arrays must have exactly the type's length, and a string is no number even if it reads like
    // one. Integers round halves upwards, so 2.5 gives 3, -2.5 gives -2 and -0.5 gives 0; NaN,
    // infinity and 1e12, which is beyond 32 bits, are refused.
    const QList<Case> cases = {
        {"vec3", "[1, 2]", {}},
        {"int", "2.5", {3}},
        {"int", "-2.5", {-2}},
        {"ivec2", "[0.49, -0.5]", {0, 0}},
        {"float", "'3'", {}},
        {"int", "NaN", {}},
        {"ivec2", "[1, Infinity]", {}},
        {"int", "1e12", {}},
        {"vec4", "[1, 2, 3, 4, 5]", {}},
        {"vec2", "[0.25, -8]", {0.25, -8}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const QString type = c.type;
        // True for int and ivec2 alike, which both have to be read back as integers.
        const bool integral = type.startsWith("i");
        const QString use = type.contains("vec") ? "float(u.x)" : "float(u)";
        const auto creator =
            loadNew("computed" + QString::number(index++),
                    gre("<glValues><glValue name=\"u\" type=\"" + type + "\" value=\"" + c.script +
                        "\"/></glValues>"),
                    fragment("uniform " + type + " u;", "fragColor = c * " + use + ";"));
        const auto effect = creator->create();
        const auto caller =
            std::static_pointer_cast<ShaderEffectCaller>(effect->getEffectCaller(0, 1, 1, nullptr));
        // made without a look at the value: it is computed later
        ASSERT_EQ(caller->uniformSetters.count(), 1);
        caller->getMargin(kIRect(0, 0, 4, 4));
        // Only setupProgram is wrapped, so a bad value has to be reported there and not while the
        // effect is created or its margin asked for.
        const std::string failure = kelotest::failureOf([&] { caller->setupProgram(mGl); });
        if (c.expected.empty()) {
            EXPECT_NE(failure.find("Invalid value. Expected " + type.toStdString() + "."),
                      std::string::npos)
                << c.type << " " << c.script << ": " << failure;
            // A refused value leaves no uniform worth reading.
            continue;
        }
        EXPECT_EQ(failure, "") << c.type << " " << c.script;
        EXPECT_EQ(uniform(caller->programId, "u", integral, int(c.expected.size())), c.expected)
            << c.type << " " << c.script;
    }
}

TEST(ShaderValueTexts, ScriptTextsOfPointsAndColours)
{
    // Numbers are written in their shortest form, and a colour becomes four components from 0 to 1
    // with alpha last.
    EXPECT_EQ(vec2ValScript("offset", QPointF(0.5, 2)), "offset = [0.5,2]");
    EXPECT_EQ(colorValScript("tint", Qt::red), "tint = [1,0,0,1]");
}

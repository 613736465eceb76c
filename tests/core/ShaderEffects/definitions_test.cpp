/*
 * Covers the reading of an effect definition, a ".gre" description paired with a ".frag" shader.
 * Broken pairs are written to disc and loaded, and the nested failures are compared from the
 * outermost message inwards; sound pairs are loaded and inspected for the values their attributes
 * turned into. ShaderEffectCreator::sEffectCreators is the shared list that loads register in, so
 * its size tells whether a load left anything behind. The last test needs no files and feeds
 * single attributes straight to the text parsers.
 */
#include "ShaderEffects/shadereffectdefinition.h"
#include "ShaderEffects/shaderpropertycreators.h"
#include "ShaderEffects/shadervaluehandler.h"

#include "shaderfixture.h"

#include <QDomDocument>

using namespace shadertest;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DefinitionTest : public ShaderTest
{
};

// A definition that must fail to load, with the messages it must fail with.
struct Broken
{
    // Printed with a failed check, since the loop alone would not tell which case it was.
    const char* what;
    QString greText;
    QString fragText;               // null: no ".frag"
    std::vector<std::string> chain; // "@" stands for the ".gre" path, "#" for the ".frag"
};

// Parses into the caller's document, so that the owner of the returned element outlives this call.
// The attributes are pasted in as they are and must already be valid XML.
QDomElement element(QDomDocument& document, const QString& attributes)
{
    document.setContent("<Property " + attributes + "/>");
    return document.documentElement();
}

} // namespace

TEST_F(DefinitionTest, BrokenDefinitionsReportTheirWholeChainAndRegisterNothing)
{
    const QString oneFloat = fragment("uniform float a;", "fragColor = c * a;");
    const QList<Broken> cases = {
        {"a float's min that is no number",
         gre("<Properties><Property name=\"radius\" type=\"float\" min=\"abc\"/></Properties>"),
         passFrag(),
         {"Property 0 is invalid.", "Error while parsing Property 'radius' of type float.",
          "Invalid 'min' value \"abc\" for 'radius'.\nExpected number",
          "Can not convert \"abc\" to double"}},
        {"an infinite max",
         gre("<Properties><Property name=\"a\" type=\"float\" max=\"inf\"/></Properties>"),
         passFrag(),
         {"Property 0 is invalid.", "Error while parsing Property 'a' of type float.",
          "Invalid 'max' value \"inf\" for 'a'.\nExpected number",
          "Can not convert \"inf\" to double"}},
        {"a nan step on an int",
         gre("<Properties><Property name=\"n\" type=\"int\" step=\"nan\"/></Properties>"),
         passFrag(),
         {"Property 0 is invalid.", "Error while parsing Property 'n' of type int.",
          "Invalid 'step' value \"nan\" for 'n'.\nExpected integer",
          "Can not convert \"nan\" to int"}},
        {"two margins, one inside the script",
         gre("<Margin value=\"1\"/><Script><Margin value=\"2\"/></Script>"),
         passFrag(),
         {"Multiple 'Margin' definitions"}},
        {"a glValue given both ways",
         gre("<glValues><glValue name=\"g\" type=\"float\" value=\"1\">2</glValue></glValues>"),
         passFrag(),
         {"Value 0 is invalid.", "Two 'g' values defined."}},
        {"a name that starts with a digit",
         gre("<Properties><Property name=\"a\" type=\"float\"/><Property name=\"1x\" "
             "type=\"float\"/></Properties>"),
         passFrag(),
         {"Property 1 is invalid.", "Invalid Property name '1x'."}},
        {"a missing shader, named before the description is read",
         "not even XML",
         QString(),
         {"ShaderEffect shader file (#) does not exist."}},
        {"a colour without brackets",
         gre("<Properties><Property name=\"t\" type=\"color\" ini=\"1, 0, 0\"/></Properties>"),
         passFrag(),
         {"Property 0 is invalid.", "Error while parsing Property 't' of type color.",
          "Invalid 'ini' value \"1, 0, 0\" for 't'.\nExpected \"[r, g, b, a]\"."}},
        {"a glValue the shader never uses",
         gre("<glValues><glValue name=\"g\" type=\"float\" value=\"1\"/></glValues>"),
         passFrag(),
         {"Could not create a program for ShaderEffect 'effect'",
          "'g' does not correspond to an active uniform variable."}},
        {"a shader that does not compile",
         gre(""),
         "#version 330 core\nvoid main() { nope; }\n",
         {"Could not create a program for ShaderEffect 'effect'",
          "Could not initialize a program for ShaderEffectProgram"}},
        {"Definitions that never end",
         gre("<Script><Definitions>while (true) {}</Definitions></Script>"),
         passFrag(),
         {"Script error in the ShaderEffect of '@'",
          "Uncaught exception in kObj:\nScript timed out after 100 ms"}},
        {"a script that does not parse",
         gre("<Script><Calculate>var = ;</Calculate></Script>"),
         passFrag(),
         {"Script error in the ShaderEffect of '@'"}},
        {"another root",
         "<Effect/>",
         passFrag(),
         {"Unrecognized root Effect in ShaderEffect source."}},
    };
    // The limit is shared by all scripts in the process, so the old value is kept to be put back
    // after the loop.
    const int limit = ScriptWatchdog::sTimeLimit();
    // Lets the endless loop among the cases end quickly, and is the number its expected message
    // quotes.
    ScriptWatchdog::sSetTimeLimit(100);
    int index = 0;
    for (const auto& c : cases) {
        // A new name for each case, so that files left by one case cannot serve the next.
        const QString grePath = write("broken" + QString::number(index++), c.greText, c.fragText);
        auto chain = failureChainOf([&] { load(grePath); });
        // Stops at a chain that is too short, because the loop below reads one actual message for
        // each expected one.
        ASSERT_GE(chain.size(), c.chain.size()) << c.what;
        for (size_t i = 0; i < c.chain.size(); i++) {
            // The paths are known only once the files are written, so the placeholders are filled
            // in here.
            QString expected = QString::fromStdString(c.chain[i]);
            expected.replace("@", grePath).replace("#", gShaderPathFor(grePath));
            // When the actual chain goes on past the list, the last listed message is compared by
            // its beginning only. With two messages listed and three thrown, the first must match
            // in full and the second need only start as written. With equal counts each one must
            // match in full.
            if (i + 1 == c.chain.size() && c.chain.size() < chain.size())
                EXPECT_EQ(QString::fromStdString(chain[i]).left(expected.size()), expected)
                    << c.what;
            else
                EXPECT_EQ(QString::fromStdString(chain[i]), expected) << c.what;
        }
        // A failed load must not leave a half-made effect in the list.
        EXPECT_TRUE(ShaderEffectCreator::sEffectCreators.isEmpty()) << c.what;
    }
    ScriptWatchdog::sSetTimeLimit(limit);
}

TEST_F(DefinitionTest, LoadsWithDefaultsAndReadsUnlistedGlTypesAsFloat)
{
    const auto bare = loadNew("bare", gre("", "bare", "a/b"), passFrag());
    EXPECT_EQ(bare->fName, "bare");
    EXPECT_EQ(bare->fMenuPath, "a/b");
    EXPECT_TRUE(bare->fPropertyCreators.isEmpty());
    // No Margin was written, so the blueprint must not claim to define one.
    EXPECT_FALSE(bare->fProgram->jsBlueprint->definesMargin);

    // The first name shows that an underscore may lead and that digits are fine after the first
    // character.
    const auto full =
        loadNew("full",
                gre("<Properties><Property name=\"_r2\" type=\"float\" step=\"0.01\"/>"
                    "<Property name=\"n\" type=\"int\" step=\"0\"/>"
                    "<Property name=\"p\" type=\"vec2\" ini=\"5\"/></Properties>"
                    "<glValues><glValue name=\"m\" type=\"mat4\" value=\"1\"/></glValues>"),
                fragment("uniform float m;", "fragColor = c * m;"));
    // Stops before the indexing below if a property is missing; the creators keep the order of the
    // description.
    ASSERT_EQ(full->fPropertyCreators.count(), 3);
    // The list holds pointers to a common base, so the cast also checks which type of creator the
    // property's type led to. A wrong one gives null, caught before it is used.
    const auto real = std::dynamic_pointer_cast<QrealAnimatorCreator>(full->fPropertyCreators[0]);
    ASSERT_TRUE(real);
    // The written step of 0.01 comes out as 0.1, while the int property below keeps its step of 0.
    EXPECT_DOUBLE_EQ(real->fStep, 0.1);
    EXPECT_EQ(std::dynamic_pointer_cast<IntAnimatorCreator>(full->fPropertyCreators[1])->fStep, 0);
    // A single number stands for both coordinates.
    EXPECT_EQ(std::dynamic_pointer_cast<QPointFAnimatorCreator>(full->fPropertyCreators[2])->fIni,
              QPointF(5, 5));
    // "mat4" is not among the types a glValue knows and falls back to float. The shader declares m
    // as a float and uses it, as an inactive uniform would make the load fail.
    EXPECT_EQ(full->fProgram->valueHandlers.at(0)->fType, GLValueType::Float);
    // none of the three is a uniform
    EXPECT_EQ(full->fProgram->propertyLocations, QList<GLint>({-1, -1, -1}));
    // One entry for each of the two loads above.
    EXPECT_EQ(ShaderEffectCreator::sEffectCreators.count(), 2);
}

// A plain test without the shader fixture, as parsing text needs no GL context.
TEST(ShaderValueTexts, PointsColoursAndFlagsReadAsWritten)
{
    QDomDocument document;
    struct Point
    {
        QString text;
        QPointF expected;
    };
    // A comma, a blank and a bar all separate the two numbers, with or without blanks around them.
    for (const auto& c : QList<Point>{{"5", {5, 5}},
                                      {"[3,4]", {3, 4}},
                                      {"[3 4]", {3, 4}},
                                      {"[ 3 , 4 ]", {3, 4}},
                                      {"[-0.5|2]", {-0.5, 2}}}) {
        const auto e = element(document, "ini=\"" + c.text + "\"");
        EXPECT_EQ(attrToQPointF(e, "p", "ini", "0", true), c.expected) << c.text.toStdString();
    }
    // Blanks are accepted inside the brackets but not in front of them.
    const auto blank = element(document, "ini=\" [3,4]\"");
    // The message quotes the text unchanged, leading blank included, so the reader can see what
    // was refused.
    EXPECT_NE(kelotest::failureOf([&] {
                  attrToQPointF(blank, "p", "ini", "0", true);
              }).find("Invalid 'ini' value \" [3,4]\" for 'p'.\nExpected \"[x, y]\" or \"x\"."),
              std::string::npos);

    struct Colour
    {
        QString text;
        QColor expected;
    };
    // Three numbers leave the colour opaque; a fourth sets its alpha.
    for (const auto& c : QList<Colour>{{"[1, 0, 0]", QColor::fromRgbF(1, 0, 0)},
                                       {"[1, 0, 0, 0.5]", QColor::fromRgbF(1, 0, 0, 0.5)},
                                       {"[0 1 0]", QColor::fromRgbF(0, 1, 0)}}) {
        const auto e = element(document, "ini=\"" + c.text + "\"");
        EXPECT_EQ(attrToQColor(e, "t", "ini", "[0, 0, 0]"), c.expected) << c.text.toStdString();
    }

    struct Flag
    {
        QString text;
        int expected; // -1: refused
    };
    // Surrounding blanks are dropped, but the word itself must be in lower case, and numbers do
    // not count as flags.
    for (const auto& c : QList<Flag>{{" true ", 1}, {"false", 0}, {"True", -1}, {"1", -1}}) {
        const auto e = element(document, "glValue=\"" + c.text + "\"");
        // Gives only the text of the failure, so accepted flags are parsed a second time below to
        // compare their value.
        const std::string failure =
            kelotest::failureOf([&] { attrToBool(e, "p", "glValue", "false"); });
        if (c.expected < 0)
            EXPECT_NE(failure.find("Expected \"true\" or \"false\""), std::string::npos)
                << c.text.toStdString();
        else
            EXPECT_EQ(attrToBool(e, "p", "glValue", "false"), bool(c.expected))
                << c.text.toStdString();
    }
}

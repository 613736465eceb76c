/*
 * Feeds binding texts to the parser against the property tree of the shared fixture and compares
 * either the resulting map, flattened to one line, or the text of the exception. Paths are looked
 * up as seen from `target`, so the results depend on where properties sit in that tree. Later
 * tests change the tree first, by removing a sibling or attaching an expression, to pin down
 * search order and the refusal of cycles. The last test needs no tree: it calls the scanners
 * directly, which work along one text through a shared position.
 */
#include "expressiontree.h"

#include "Expressions/framebinding.h"
#include "Expressions/propertybinding.h"
#include "Expressions/propertybindingparser.h"
#include "Expressions/valuebinding.h"

namespace {

using ParserTest = ExpressionTree;

// name -> kind and path, in map order, e.g. "a:$frame b:x"
QString describe(const PropertyBindingMap& map)
{
    QStringList parts;
    // Order comes from the names and not from the text: "b=y;a = $frame" gives "a:$frame b:y", and
    // "A" sorts before "a".
    for (const auto& entry : map)
        parts << entry.first + ":" + entry.second->path();
    return parts.join(' ');
}

TEST_F(ParserTest, TextsToBindingsAndErrors)
{
    // A row fills either bindings or error; both stay empty where the text holds no binding at
    // all.
    struct Case
    {
        QString text;
        QString bindings; // when it parses
        QString error;    // when it fails
    };
    // Empty definitions between separators are skipped, but one of spaces alone is an error, so "a
    // = x;" passes and "a = x;  " does not. What follows a complete value is dropped, as in
    // "$framey + 1". `target`, `flag` and `top left` do exist in the tree, yet fail with the same
    // message as an unknown name.
    const QList<Case> cases = {
        {"", "", ""},
        {";;\n\r\n\r", "", ""},
        {"a = x", "a:x", ""},
        {"b=y;a = $frame", "a:$frame b:y", ""},
        {"a = $framey + 1", "a:$frame", ""},
        {"v = $value", "v:$value", ""},
        {"a = x\nb = y\r\nc = x\rd = y", "a:x b:y c:x d:y", ""},
        {"  // a comment = x;a = x", "a:x", ""},
        {"a = x// here", "a:x", ""},
        {"a = x + y", "a:x", ""},
        {"a = x;A = y", "A:y a:x", ""},
        {"left = top left.x;right = top left.x;", "left:top left.x right:top left.x", ""},
        {"_1 = x", "_1:x", ""},
        {"a = x;  ", "", "Invalid binding definition:\n'  '"},
        {"\ta = x", "", "Invalid binding definition:\n'\ta = x'"},
        {"= x", "", "Invalid binding definition:\n'= x'"},
        {"a b = x", "", "Invalid binding definition:\n'a b = x'"},
        {"a x", "", "Invalid binding definition:\n'a x'"},
        {"a = $Frame", "", "Binding could not be resolved:\n''"},
        {"a = ", "", "Binding could not be resolved:\n''"},
        {"a =  nothing ", "", "Binding could not be resolved:\n'nothing '"},
        {"a = target", "", "Binding could not be resolved:\n'target'"},
        {"a = flag", "", "Binding could not be resolved:\n'flag'"},
        {"a = top left", "", "Binding could not be resolved:\n'top left'"},
        {"a = x;a = y", "", "a is already defined"},
    };
    for (const auto& c : cases) {
        // Stays empty when the parser throws, since the assignment is then never reached;
        // describe() gives "" for the failing rows.
        PropertyBindingMap map;
        const QString error = failure(
            [&]() { map = PropertyBindingParser::parseBindings(c.text, nullptr, target.get()); });
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(describe(map), c.bindings) << c.text;
    }
}

TEST_F(ParserTest, PathsResolveFromTheParentUpwards)
{
    // the sibling "x" wins over the scene's "x"
    auto map = PropertyBindingParser::parseBindings("a = x", nullptr, target.get());
    // The cast does no check at run time; it holds because a path, unlike $frame or $value, yields
    // a PropertyBinding.
    auto bound = qSharedPointerCast<PropertyBinding>(map.at("a"));
    // Both candidates are named "x", so the pointer tells which one was taken.
    EXPECT_EQ(bound->getBoundProperty(), x.get());
    map = PropertyBindingParser::parseBindings("a = top left.x", nullptr, target.get());
    bound = qSharedPointerCast<PropertyBinding>(map.at("a"));
    EXPECT_EQ(bound->getBoundProperty(), topLeftX.get());
    // without the sibling, the search goes on up the tree
    box->ca_removeChild(x);
    map = PropertyBindingParser::parseBindings("a = x", nullptr, target.get());
    bound = qSharedPointerCast<PropertyBinding>(map.at("a"));
    EXPECT_EQ(bound->getBoundProperty(), farX.get());

    // a validator refuses
    EXPECT_EQ(failure([&]() {
                  // "y" resolves when no validator is given, so the refusal here comes from the
                  // validator's false alone.
                  PropertyBindingParser::parseBindings(
                      "a = y", [](Property*) { return false; }, target.get());
              }),
              "Binding could not be resolved:\n'y'");
    // without a parent nothing resolves, frames and values still do
    QrealAnimator loose("loose");
    EXPECT_EQ(failure([&]() { PropertyBindingParser::parseBindings("a = y", nullptr, &loose); }),
              "Binding could not be resolved:\n'y'");
    EXPECT_EQ(
        describe(PropertyBindingParser::parseBindings("f = $frame;v = $value", nullptr, &loose)),
        "f:$frame v:$value");
}

TEST_F(ParserTest, NoCycleOfBindings)
{
    // y follows target, so target may not follow y; x follows nothing
    y->setExpression(Expression::sCreate("t = target", "", "return t;", y.get(),
                                         Expression::sQrealAnimatorTester));
    EXPECT_EQ(failure([&]() { create("a = y", "return a;"); }),
              "Binding could not be resolved:\n'y'");
    // x sits beside y but has no expression, which ties the refusal above to what y follows.
    EXPECT_NO_THROW(create("a = x", "return a;"));
}

TEST(BindingScanners, MovePastWhatTheyTake)
{
    // Positions in the text: name at 2 to 5, space at 6, "=" at 7, "$frame" at 8 to 13, length 14.
    int pos = 0;
    const QString text = "  ab_9 =$frame";
    skipSpaces(text, pos);
    EXPECT_EQ(pos, 2);
    QString name = "old";
    EXPECT_FALSE(checkComment(text, pos));
    EXPECT_TRUE(parseBindingName(text, pos, name));
    EXPECT_EQ(name, "ab_9");
    EXPECT_EQ(pos, 6);
    // At the space there is no name: the output is cleared, so "ab_9" does not linger, and the
    // position stays.
    EXPECT_FALSE(parseBindingName(text, pos, name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(pos, 6);
    skipSpaces(text, pos);
    EXPECT_TRUE(parseBindingAssignment(text, pos));
    // A scanner that does not match leaves the position alone, so the next kind can be tried at
    // the same place.
    EXPECT_FALSE(parseValue(text, pos));
    EXPECT_EQ(remaining(text, pos), 6);
    EXPECT_TRUE(parseFrame(text, pos));
    EXPECT_EQ(remaining(text, pos), 0);
    pos = 12;
    // Asks for 5 characters where 2 are left: the result is cut short and the position stops at
    // the text's length.
    EXPECT_EQ(parse(text, pos, 5), "me");
    EXPECT_EQ(pos, 14);

    // a path ends one past its first other character
    QString path;
    pos = 0;
    // The path takes characters 0 to 9, the "*" at 10 ends it and is passed over too, leaving the
    // position at 11.
    parseBinding("top left.x*2", pos, path);
    EXPECT_EQ(path, "top left.x");
    EXPECT_EQ(pos, 11);
    // letters and digits of any script
    path.clear();
    pos = 0;
    parseBinding(QString::fromUtf8("łódź.٣x"), pos, path);
    EXPECT_EQ(path, QString::fromUtf8("łódź.٣x"));
}

} // namespace

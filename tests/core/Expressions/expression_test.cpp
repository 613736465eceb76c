#include "expressiontree.h"

#include "../Animators/recordhelpers.h"
#include "support/mutations.h"

#include "Expressions/propertybinding.h"
#include "Expressions/scriptwatchdog.h"

#include <QElapsedTimer>

namespace {

using ExpressionTest = ExpressionTree;

TEST_F(ExpressionTest, ScriptsToValuesAndErrors)
{
    struct Case
    {
        QString bindings;
        QString definitions;
        QString script;
        QVariant value; // at frame 0 when created
        QString error;  // the failure's start when not created
    };
    const QList<Case> cases = {
        {"", "", "return 4;", 4., ""},
        {"b = y;a = x", "", "return a - b;", -3., ""}, // parameters a, b in name order
        {"p = top left.x", "function twice(v) { return 2*v; }", "return twice(p);", 14., ""},
        {"", "var k = 3;", "return k\n+ 1;", 4., ""},
        {"v = $value", "", "return v * 10;", 10., ""},
        {"p = pos", "", "return p[0] * 10 + p[1] + p.length;", 36., ""},
        {"px = pos.x", "", "return px;", 3., ""},
        // the script is a function body: a comment or a brace cannot reach outside it
        {"", "", "return 1; // done", 1., ""},
        // the engine gives no line for a body that does not parse: none is said
        {"", "", "return 1;}\n2;{", QVariant(), "Uncaught exception in Script:\nSyntaxError"},
        {"", "", "return 1;}\nwhile(true){}\n{", QVariant(),
         "Uncaught exception in Script:\nSyntaxError"},
        {"a = x", "", "return a;}) + (function(a){ return 2;", QVariant(),
         "Uncaught exception in Script:\nSyntaxError"},
        {"", "", "return;", QVariant(), "Invalid return type"},
        {"", "", "return '5';", QVariant(), "Invalid return type"},
        {"", "", "return q;", QVariant(), "Script test error:\nReferenceError: q is not defined"},
        {"", "", "throw new Error('no');", QVariant(), "Script test error:\nError: no"},
        {"", "x = ;\nvar y;", "return 1;", QVariant(),
         "Uncaught exception in Definitions at line 1:\n"},
        {"", "var a = 1;\nthrow new Error('bad');", "return 1;", QVariant(),
         "Uncaught exception in Definitions at line 2:\nError: bad"},
        {"a = nowhere", "", "return 1;", QVariant(), "Binding could not be resolved:\n'nowhere'"},
    };
    for (const auto& c : cases) {
        QSharedPointer<Expression> expr;
        const QString error =
            failure([&]() { expr = create(c.bindings, c.script, c.definitions); });
        if (c.value.isValid()) {
            ASSERT_TRUE(expr) << c.script << error;
            EXPECT_TRUE(error.isEmpty());
            expr->setAbsFrame(0);
            EXPECT_DOUBLE_EQ(expr->evaluate().toNumber(), c.value.toDouble()) << c.script;
        } else {
            EXPECT_TRUE(error.startsWith(c.error)) << c.script << " gave: " << error;
            // the messages meant for the user carry no source location
            if (!c.error.isEmpty()) {
                EXPECT_FALSE(error.contains("expression.cpp")) << error;
            }
        }
    }
}

TEST_F(ExpressionTest, PartsFormRefusesAnUncallableFunction)
{
    PropertyBindingMap bindings;
    auto engine = std::make_unique<QJSEngine>();
    const QString error = failure([&]() {
        Expression::sCreate("", "return 1;", std::move(bindings), std::move(engine), QJSValue(3));
    });
    EXPECT_TRUE(error.contains("sCreate()")) << error;
    EXPECT_TRUE(error.endsWith("Uncallable script:\nreturn 1;")) << error;

    // the editor's way: the steps one by one, then the parts
    auto steps = std::make_unique<QJSEngine>();
    auto map = PropertyBindingParser::parseBindings("a = x", nullptr, target.get());
    Expression::sAddDefinitionsTo("var k = 10;", *steps);
    QJSValue function;
    Expression::sAddScriptTo("return a + k;", map, *steps, function,
                             Expression::sQrealAnimatorTester);
    const auto expr = Expression::sCreate("var k = 10;", "return a + k;", std::move(map),
                                          std::move(steps), std::move(function));
    expr->setAbsFrame(0);
    EXPECT_DOUBLE_EQ(expr->evaluate().toNumber(), 12);
}

TEST_F(ExpressionTest, FrameBindingAtCurrentAndOtherFrames)
{
    box->setShift(10);
    // the test call sees the frame before any move
    const QString error = failure(
        [&]() { create("f = $frame", "if (f > 1e8) throw new Error('at ' + f); return f;"); });
    EXPECT_EQ(error, "Script test error:\nError: at 123456789.12345679");

    const auto expr = create("f = $frame", "return f;");
    EXPECT_TRUE(expr->setAbsFrame(25));                // the first move always reports
    EXPECT_DOUBLE_EQ(expr->evaluate().toNumber(), 15); // relative to the shifted box
    EXPECT_DOUBLE_EQ(expr->evaluate(3.5).toNumber(), 3.5);
    EXPECT_FALSE(expr->setAbsFrame(25));
    EXPECT_TRUE(expr->setAbsFrame(26));
    EXPECT_FALSE(expr->isStatic());
    EXPECT_EQ(expr->identicalRelRange(30), (iValueRange{20, 20}));
}

TEST_F(ExpressionTest, PropertyBindingReadsTheSameAbsoluteFrame)
{
    // target in a box shifted by 10, y in the scene without shift
    const auto sceneY = SelfRef::sCreate<QrealAnimator>("sy");
    scene->ca_addChild(sceneY);
    addKey(sceneY.get(), 0, 0);
    addKey(sceneY.get(), 100, 100);
    box->setShift(10);
    const auto expr = create("s = sy", "return s;");
    // relative frame 5 of the target is absolute frame 15
    EXPECT_NEAR(expr->evaluate(5).toNumber(), 15, 1e-6);
    // keyed: the identical range around a frame between the keys is the frame itself
    EXPECT_EQ(expr->identicalRelRange(50), (iValueRange{40, 40}));
    EXPECT_FALSE(expr->isStatic());

    // straight to a property: no context, its own frames, whole ranges
    const auto direct = PropertyBinding::sCreate(sceneY.get());
    QJSEngine engine;
    EXPECT_NEAR(direct->getJSValue(engine, 30).toNumber(), 30, 1e-6);
    EXPECT_EQ(direct->identicalRelRange(30), iValueRange::EMINMAX);
    EXPECT_FALSE(direct->setAbsFrame(30));
}

TEST_F(ExpressionTest, RangesAndStatic)
{
    struct Case
    {
        QString bindings;
        bool isStatic;
        iValueRange identicalAt50;
        iValueRange nextAt50;
    };
    // x keyed 0 at 0, 10 at 20, 10 at 60, 20 at 80: constant from 20 to 60
    addKey(x.get(), 0, 0);
    addKey(x.get(), 10, 20);
    addKey(x.get(), 10, 60);
    addKey(x.get(), 20, 80);
    const QList<Case> cases = {
        {"", true, iValueRange::EMINMAX, iValueRange::EMINMAX},
        {"a = y", true, iValueRange::EMINMAX, iValueRange::EMINMAX},
        {"a = x", false, {20, 60}, {20, 60}},
        {"f = $frame", false, {50, 50}, {iValueRange::EMAX / 2, iValueRange::EMAX}},
        {"a = x;f = $frame", false, {50, 50}, {iValueRange::EMAX / 2, 60}},
    };
    for (const auto& c : cases) {
        const auto expr = create(c.bindings, "return 1;");
        EXPECT_EQ(expr->isStatic(), c.isStatic) << c.bindings;
        EXPECT_TRUE(expr->isValid());
        EXPECT_EQ(expr->identicalRelRange(50), c.identicalAt50) << c.bindings;
        EXPECT_EQ(expr->nextNonUnaryIdenticalRelRange(50), c.nextAt50) << c.bindings;
    }
}

TEST_F(ExpressionTest, ValueBindingFollowsTheKeys)
{
    // a plain value is constant
    EXPECT_TRUE(create("v = $value", "return v;")->isStatic());
    // keyed, the value changes between differing keys
    addKey(target.get(), 0, 0);
    addKey(target.get(), 10, 10);
    const auto expr = create("v = $value", "return v;");
    EXPECT_FALSE(expr->isStatic());
    EXPECT_EQ(expr->identicalRelRange(5), (iValueRange{5, 5}));
    // the attached expression does not feed its own "$value" ranges
    target->setExpression(expr);
    EXPECT_EQ(expr->identicalRelRange(5), (iValueRange{5, 5}));
    EXPECT_EQ(target->prp_getIdenticalRelRange(20), (iValueRange{10, iValueRange::EMAX}));
}

TEST_F(ExpressionTest, BindingsTextRebuildsAndParsesBack)
{
    const auto expr = create("x=$frame\n  b = top left.x // corner\nv = $value;a = y", "return 1;");
    const QString text = expr->bindingsString();
    EXPECT_EQ(text, "a = y;\nb = top left.x;\nv = $value;\nx = $frame;\n");
    EXPECT_EQ(create(text, "return 1;")->bindingsString(), text);
}

TEST_F(ExpressionTest, RenamedOrRemovedBoundProperty)
{
    target->setExpression(create("a = top left.x", "return a;"));
    const auto expr = target->getExpression();
    topLeftX->prp_setName("left");
    // the path follows once the deferred calls ran
    EXPECT_EQ(target->getExpressionBindingsString(), "a = top left.x;\n");
    SimpleTask::sProcessAll();
    EXPECT_EQ(target->getExpressionBindingsString(), "a = top left.left;\n");
    EXPECT_TRUE(expr->isValid());
    topLeft->prp_setName("corner");
    SimpleTask::sProcessAll();
    EXPECT_EQ(target->getExpressionBindingsString(), "a = corner.left;\n");
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 7);

    // out of the tree: invalid, null, the own value stays
    topLeft->ca_removeChild(topLeftX);
    SimpleTask::sProcessAll();
    EXPECT_FALSE(expr->isValid());
    EXPECT_FALSE(target->hasValidExpression());
    EXPECT_TRUE(expr->evaluate().isNull());
    // back in (as an undo would put it): valid again
    topLeft->ca_addChild(topLeftX);
    SimpleTask::sProcessAll();
    EXPECT_TRUE(expr->isValid());
    topLeftX->setCurrentBaseValue(9);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 9);
}

struct TimeLimit
{
    explicit TimeLimit(int ms) : fOld(ScriptWatchdog::sTimeLimit())
    {
        ScriptWatchdog::sSetTimeLimit(ms);
    }
    ~TimeLimit() { ScriptWatchdog::sSetTimeLimit(fOld); }
    const int fOld;
};

TEST_F(ExpressionTest, EndlessScriptsTimeOut)
{
    const TimeLimit limit(50);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failure([&]() { create("", "while (true) {}"); }),
              "Script test error:\nScript timed out after 50 ms");
    EXPECT_EQ(failure([&]() { create("", "return 1;", "for (;;) {}"); }),
              "Uncaught exception in Definitions:\nScript timed out after 50 ms");

    // hangs only from frame 5 on; the test call at the starting frame returns
    target->setExpression(create("f = $frame", "if (f >= 5 && f < 1e6) for (;;) {} return f;"));
    scene->anim_setAbsFrame(2);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 2);
    scene->anim_setAbsFrame(6);
    // the property falls back to its own value and the error is reported once
    EXPECT_TRUE(target->getExpression()->timedOut());
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 1);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(8), 1);
    scene->anim_setAbsFrame(7);
    EXPECT_DOUBLE_EQ(target->getEffectiveValue(), 1);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Script timed out after 50 ms"));
    EXPECT_LT(timer.elapsed(), 5000);

    // the engine of the next expression runs normally
    const auto next = create("", "return 3;");
    EXPECT_DOUBLE_EQ(next->evaluate().toNumber(), 3);
}

// Read from a zipped-XML number property: the script's text ends the function
// early and loops at the top level. The read must finish, leaving no expression.
TEST_F(ExpressionTest, ScriptReadFromAFileCannotLeaveItsFunction)
{
    const TimeLimit limit(200);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString("<Value value=\"1\"><Expression><Definitions/>"
                                       "<Bindings/><Script>return 1;}\nwhile(true){}\n{</Script>"
                                       "</Expression></Value>")));
    records::XmlContext context;
    QElapsedTimer timer;
    timer.start();
    target->prp_readPropertyXKL(doc.documentElement(), context.importer());
    SimpleTask::sProcessAll();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(target->getExpression());
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Uncaught exception in Script"))
        << kelotest::shownMessages().first().text;
}

// Seeded damage to the three texts of an expression as a file holds them:
// each creation gives an expression or an error, within the time limit.
TEST_F(ExpressionTest, DamagedTextsCreateOrFailCleanly)
{
    const TimeLimit limit(10);
    // Bindings, definitions and script, apart by a separator byte.
    const QByteArray valid = "a = x;\nb = top left.x;\n\x01"
                             "function twice(v) { return 2*v; }\x01"
                             "return twice(a) + b;";
    const QList<QByteArray> tokens = {"}",  "{",  ")",      "(",      "\x01",
                                      ";",  "=",  "$frame", "$value", "while(true){}",
                                      "//", "/*", "'",      "\\"};
    QElapsedTimer timer;
    timer.start();
    int created = 0;
    const int errors = kelotest::readMutations(
        valid, 800, 1219,
        [&](const QByteArray& bytes) {
            const QStringList texts = QString::fromUtf8(bytes).split('\x01');
            const auto expr = create(texts.value(0), texts.value(2), texts.value(1));
            expr->setAbsFrame(3);
            expr->evaluate();
            created++;
        },
        tokens);
    EXPECT_GT(errors, 0);
    EXPECT_GT(created, 0);
    EXPECT_LT(timer.elapsed(), 60000);
    kelotest::clearShownMessages();
}

} // namespace

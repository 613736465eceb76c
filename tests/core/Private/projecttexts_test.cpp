#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/textbox.h"
#include "Expressions/expression.h"
#include "canvas.h"
#include "document.h"

#include "support/kelotest.h"
#include "support/projectfile.h"
#include "support/regressioninputs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The UTF-16 units, so that a failure shows what differs.
std::string units(const QString& text)
{
    std::string result;
    for (const QChar c : text)
        result += QString::number(c.unicode(), 16).rightJustified(4, '0').toStdString() + " ";
    return result;
}

QrealAnimator* scripted(const TextBox& box)
{
    return box.getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
}

// One scene named by the value holding a text box that shows it, and a script that carries it
// in a comment. (A box's name keeps ASCII letters, digits, blanks and underscores alone.)
void fill(Document& document, const QString& value)
{
    Canvas* const scene = document.createNewScene();
    scene->prp_setName(value);
    const auto box = SelfRef::sCreate<TextBox>();
    box->setCurrentValue(value);
    QrealAnimator* const x = scripted(*box);
    x->setExpression(
        Expression::sCreate("", "", "return 1; //" + value, x, Expression::sQrealAnimatorTester));
    scene->addContained(box);
}

void expectTexts(const Document& document, const QString& value)
{
    ASSERT_EQ(document.getScenes().count(), 1);
    const Canvas& scene = *document.getScenes().first();
    EXPECT_EQ(units(scene.prp_getName()), units(value)) << "scene name";
    ASSERT_EQ(scene.getContainedBoxes().count(), 1);
    const auto box = dynamic_cast<const TextBox*>(scene.getContainedBoxes().first());
    ASSERT_TRUE(box);
    EXPECT_EQ(units(box->getCurrentValue()), units(value)) << "text";
    EXPECT_EQ(units(scripted(*box)->getExpressionScriptString()), units("return 1; //" + value))
        << "script";
}

// Saved in the first format and read, then saved in the second and read.
void roundTrip(const QString& value, const char* const first, const char* const second)
{
    QTemporaryDir dir;
    Document written;
    fill(written, value);
    const QString once = dir.filePath(QString("once.") + first);
    ASSERT_EQ(kelotest::failureChainOf([&] { kelotest::saveProject(written, once); }), "");
    Document read;
    ASSERT_EQ(kelotest::failureChainOf([&] { kelotest::loadProject(read, once); }), "");
    expectTexts(read, value);
    const QString twice = dir.filePath(QString("twice.") + second);
    ASSERT_EQ(kelotest::failureChainOf([&] { kelotest::saveProject(read, twice); }), "");
    Document converted;
    ASSERT_EQ(kelotest::failureChainOf([&] { kelotest::loadProject(converted, twice); }), "");
    expectTexts(converted, value);
}

} // namespace

// Every string a project holds comes back as it was, from either format and through a
// conversion to the other, whatever it starts with and whatever characters it holds: the
// binary format keeps UTF-16 as it is, the zipped XML carries what XML cannot hold beside
// what it can.
TEST(ProjectTexts, EveryStringComesBackAsItWasThroughBothFormatsAndBothConversions)
{
    const QChar nul(0);
    const struct
    {
        const char* what;
        QString value;
    } cases[] = {
        {"a leading byte-order mark", QString(QChar::ByteOrderMark) + "mark"},
        {"a byte-order mark alone", QString(QChar::ByteOrderMark)},
        {"a leading swapped mark", QString(QChar(0xfffe)) + "mark"},
        {"U+0000 leading and inside", QString(nul) + "ma" + nul + "rk"},
        {"control characters and U+FFFF", QString("\x01mark\x1f") + QChar(0xffff)},
        {"a lone high surrogate leading", QString(QChar(0xd800)) + "mark"},
        {"a lone low surrogate trailing", "mark" + QString(QChar(0xdc00))},
        {"a lone high surrogate trailing", "mark" + QString(QChar(0xdbff))},
        {"surrogates in the wrong order", QString(QChar(0xdc00)) + QChar(0xd800)},
        {"a leading mark and a lone surrogate",
         QString(QChar::ByteOrderMark) + QChar(0xd800) + "mark"},
        {"carriage returns", "line\r\nend\r"},
        {"a pair and plain text", QString::fromUtf8("m\xf0\x9f\x98\x80rk \xc3\xa9")},
    };
    const char* const formats[] = {"kl", "xkl"};
    for (const auto& c : cases) {
        for (const char* const first : formats) {
            for (const char* const second : formats) {
                SCOPED_TRACE(std::string(c.what) + ": ." + first + " then ." + second);
                roundTrip(c.value, first, second);
            }
        }
    }
}

// An archive written before texts kept their leading mark reads as it always did: its text
// lost the mark then. From there on it saves as it reads.
TEST(ProjectTexts, AnOlderArchiveWhoseTextLostItsMarkReadsAsBefore)
{
    Document read;
    kelotest::loadXkl(read, kelotest::regressionInput("xkl-text-leading-feff.xkl"));
    const auto textOf = [](const Document& document) {
        const auto& boxes = document.getScenes().first()->getContainedBoxes();
        const auto box = boxes.isEmpty() ? nullptr : dynamic_cast<const TextBox*>(boxes.first());
        return box ? box->getCurrentValue() : QString("no text box");
    };
    EXPECT_EQ(textOf(read), "mark");
    QTemporaryDir dir;
    for (const char* const format : {"kl", "xkl"}) {
        const QString path = dir.filePath(QString("saved.") + format);
        kelotest::saveProject(read, path);
        Document again;
        kelotest::loadProject(again, path);
        EXPECT_EQ(textOf(again), "mark") << format;
    }
}

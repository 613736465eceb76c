/*
 * Tests the text box: where its layout puts lines, words and letters, how its font and alignment
 * are undone, and what its records and SVG hold. Layout tests build the expected path by hand from
 * glyph runs placed at computed positions and compare it exactly with the box's own path. Undo
 * tests share a fixture whose scene closes a step on request and tells whether anything was
 * recorded. Record tests write a box, or raw bytes in the same field order, and read them back
 * into a new one. The tests share one font, so the expected widths depend on that family's
 * metrics.
 */
#include "Animators/qrealanimator.h"
#include "Animators/qstringanimator.h"
#include "Boxes/boxfactory.h"
#include "Boxes/textbox.h"
#include "Private/Tasks/domeletask.h"
#include "Private/ksettings.h"
#include "ReadWrite/filefooter.h"
#include "TextEffects/texteffect.h"
#include "TextEffects/texteffectcollection.h"
#include "canvas.h"
#include "modalhooks.h"
#include "skia/skiahelpers.h"
#include "support/kelotest.h"
#include "support/streams.h"
#include "svgexporter.h"
#include "undoredostack.h"
#include "xklroundtrip.h"

#include <QTemporaryDir>

#include <QDomDocument>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

namespace {

const QString sFamily = "DejaVu Sans";
constexpr float sSize = 40;

// No style is given, so the font has the default one, which the undo tests expect to be normal().
kFont testFont()
{
    return kFont(sFamily, sSize);
}

// The letter spacing is a share of the font size and the word spacing a factor on the width of a
// space. At size 40, 0.2 adds 8 after a letter and 1.5 makes a space half as wide again. The
// defaults of 0 and 1 change nothing.
qsptr<TextBox> textBox(const QString& text, const qreal letters = 0, const qreal words = 1)
{
    const auto box = SelfRef::sCreate<TextBox>();
    box->setFont(testFont());
    box->setCurrentValue(text);
    box->getLettersSpacingAnimator()->setCurrentBaseValue(letters);
    box->getWordsSpacingAnimator()->setCurrentBaseValue(words);
    return box;
}

// Positions are computed in double and narrowed to float here, as the last step. The paths are
// compared for equality, so rounding any earlier could make equal layouts differ.
kPath glyphs(const QString& text, const double x, const double y)
{
    kPath path;
    SkiaHelpers::textToPath(testFont(), float(x), float(y), text, path);
    return path;
}

double advance(const QString& text)
{
    return horizontalAdvance(testFont(), text);
}

// runs of text at baseline starts, appended in order as the layout appends them
kPath runs(const QList<QPair<QString, QPointF>>& pieces)
{
    kPath result;
    for (const auto& piece : pieces)
        result.addPath(glyphs(piece.first, piece.second.x(), piece.second.y()));
    return result;
}

// layout

TEST(TextLayout, LineBreaksKeepEmptyLines)
{
    // A "\r\n" pair is one break, while "\r\r" is two and leaves an empty line between. Empty text
    // still has one line, and a break at the end opens another.
    const struct
    {
        QString text;
        int lines;
    } cases[] = {
        {"a\r\nb", 2}, {"a\n\nb", 3}, {"a\r\rb", 3}, {"", 1}, {"a\n", 2},
    };
    const kFont font = testFont();
    for (const auto& c : cases) {
        const TextLines layout =
            layoutTextLines(c.text, font, 0, 1, 1, Qt::AlignLeft, Qt::AlignTop);
        // Must stop the test on a mismatch, because the loop below indexes the starts by the
        // expected count.
        ASSERT_EQ(layout.fLines.count(), c.lines) << c.text.toStdString();
        for (int i = 0; i < c.lines; i++)
            EXPECT_DOUBLE_EQ(layout.fStarts.at(i).y(), i * layout.fLineStep);
    }
    // Lines are counted even when blank, but blank text draws nothing, so the path is empty.
    EXPECT_TRUE(textBox("")->getRelativePath(0).isEmpty());
    EXPECT_TRUE(textBox("   \n\n")->getRelativePath(0).isEmpty());
}

TEST(TextLayout, SpacingsChooseWholeLinesWordsOrLetters)
{
    // kerning pulls V under A in a whole run, never between separate letters
    const QString text = "AV AV";
    const double space = advance(" ");
    const kPath whole = glyphs(text, 0, 0);
    // Each word is still one run and keeps its kerning. The second starts after the first word's
    // width and one space widened by 1.5.
    const kPath words = runs({{"AV", {0, 0}}, {"AV", {advance("AV") + 1.5 * space, 0}}});
    const double step = advance("A") + 0.2 * sSize;
    // Two letters with their spacing, then a space three times as wide, which gets no letter
    // spacing itself. The step measured on A is used for V too, so this holds while both have the
    // same advance in the test font.
    const double secondWord = 2 * step + space * 3;
    const kPath letters = runs(
        {{"A", {0, 0}}, {"V", {step, 0}}, {"A", {secondWord, 0}}, {"V", {secondWord + step, 0}}});
    // If kerning did not change this text, the whole and the separate layouts would be equal and
    // the cases below could not tell them apart.
    ASSERT_NE(whole, letters);

    // The first row is 0.00005 away from neutral in both spacings and must still give the whole
    // line, so the choice is made with a tolerance. The last row sets both, and letter spacing
    // decides the mode.
    const struct
    {
        qreal letters;
        qreal words;
        const kPath& expected;
    } cases[] = {
        {0.00005, 1.00005, whole},
        {0, 1.5, words},
        {0.2, 3, letters},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textBox(text, c.letters, c.words)->getRelativePath(0), c.expected)
            << c.letters << " " << c.words;
}

TEST(TextLayout, WordModeMovesOnlyXForLeadingRepeatedAndTrailingSpaces)
{
    const double step = advance(" ") * 1.5;
    // The two leading spaces put "a" at 2 steps and the two between the words add 2 more before
    // "b". The trailing space moves nothing that is drawn.
    const kPath expected =
        runs({{"a", {2 * step, 0}}, {"b", {2 * step + advance("a") + 2 * step, 0}}});
    EXPECT_EQ(textBox("  a  b ", 0, 1.5)->getRelativePath(0), expected);
}

TEST(TextLayout, TabsAreCharactersNotSpaces)
{
    const kFont font = testFont();
    const double width = horizontalAdvance(font, "a\tb");
    // word spacing leaves a tab alone; letter spacing counts it
    EXPECT_DOUBLE_EQ(horizontalAdvance(font, "a\tb", 0, 3), width);
    // All three characters, the tab among them, gain 0.5 × 40 = 20, so the text grows by 60.
    EXPECT_NEAR(horizontalAdvance(font, "a\tb", 0.5), width + 3 * 0.5 * sSize, 1e-3);
    // The space between the letters grows by the word factor, 3 - 1 = 2 extra widths, and takes no
    // letter spacing. That leaves 2 × 20 for the two letters.
    EXPECT_NEAR(horizontalAdvance(font, "a b", 0.5, 3),
                horizontalAdvance(font, "a b") + 2 * advance(" ") + 2 * 0.5 * sSize, 1e-3);
}

TEST(TextLayout, AlignmentsPlaceLinesAgainstTheOrigin)
{
    const kFont font = testFont();
    // The empty middle line makes the last text line number 2, so the checks also cover a line
    // without width.
    const QString text = "wide line\n\nab";
    const double wide = horizontalAdvance(font, "wide line");
    const double narrow = horizontalAdvance(font, "ab");
    // ascent counted upwards as negative, as the layout takes it
    const double glyphHeight = double(font.descent()) - font.ascent();
    // firstY is counted in block heights: 0 at the top, -1 when the block sits above the origin
    // and -0.5 when centred. In the last row the start is -wide / 2 plus the free room wide -
    // narrow, which gives wide / 2 - narrow.
    const struct
    {
        Qt::Alignment h;
        Qt::Alignment v;
        double firstX;
        double lastX;
        double firstY;
    } cases[] = {
        {Qt::AlignLeft, Qt::AlignTop, 0, 0, 0},
        {Qt::AlignRight, Qt::AlignBottom, -wide, -narrow, -1},
        {Qt::AlignCenter, Qt::AlignCenter, -wide / 2, -narrow / 2, -0.5},
        // an unknown value shifts by half the widest line and right-aligns within it
        {Qt::AlignJustify, Qt::AlignTop, -wide / 2, wide / 2 - narrow, 0},
    };
    for (const auto& c : cases) {
        const TextLines layout = layoutTextLines(text, font, 0, 1, 1, c.h, c.v);
        // Three lines have two steps between them, and the glyph height of one line is added once.
        const double height = 2 * layout.fLineStep + glyphHeight;
        EXPECT_NEAR(layout.fStarts.at(0).x(), c.firstX, 1e-3) << int(c.h);
        EXPECT_NEAR(layout.fStarts.at(2).x(), c.lastX, 1e-3) << int(c.h);
        EXPECT_NEAR(layout.fStarts.at(0).y(), c.firstY * height, 1e-3) << int(c.v);
        // The distance between lines must not depend on the vertical alignment, which moves the
        // block as a whole.
        EXPECT_NEAR(layout.fStarts.at(2).y() - layout.fStarts.at(0).y(), 2 * layout.fLineStep,
                    1e-9);
    }
}

TEST(TextLayout, NegativeSpacingsOverlapAndNeverMakeTheBlockNegative)
{
    const kFont font = testFont();
    // A spacing of -5 takes 5 × 40 = 200 from each of the two letters, far more than their own
    // widths, so the line's width is below zero.
    const double width = horizontalAdvance(font, "ab", -5);
    ASSERT_LT(width, 0);
    const TextLines layout = layoutTextLines("ab", font, -5, 1, 1, Qt::AlignRight, Qt::AlignTop);
    // the widest width is clamped to 0, so the line ends at -width
    EXPECT_NEAR(layout.fStarts.at(0).x(), -width, 1e-3);
    const auto box = textBox("ab", -0.5);
    // With -0.5 the second letter starts 20 before the end of the first, so the two overlap
    // instead of being pushed apart.
    const kPath expected = runs({{"a", {0, 0}}, {"b", {advance("a") - 0.5 * sSize, 0}}});
    EXPECT_EQ(box->getRelativePath(0), expected);
}

TEST(TextLayout, RightToLeftSupportShapesLinesAndWordsThroughQtOnly)
{
    const bool hadSettings = kSettings::sInstance != nullptr;
    // Declared before the rollback and so destroyed after it: the flag is put back while the
    // settings object still exists. Settings are made here only if none were there yet.
    std::unique_ptr<kSettings> settings;
    if (!hadSettings)
        settings = std::make_unique<kSettings>(2, intKB(1 << 20), GpuVendor::unrecognized);
    QScopedValueRollback<bool> rtl(kSettings::sInstance->rtlTextSupport, true);
    const auto box = textBox("AV AV");
    kPath line;
    box->textToPath(0, 0, "AV AV", line);
    kPath viaQt;
    // The line is added to an empty path, as the layout does it, so that both sides of the
    // comparison are built in the same way.
    viaQt.addPath(line);
    EXPECT_EQ(box->getRelativePath(0), viaQt);
    // letters still come from the glyph outlines
    box->getLettersSpacingAnimator()->setCurrentBaseValue(0.2);
    // The word factor is still 1, so one plain space separates the words: the second A starts at 2
    // steps plus a space and the last V one step further.
    const double step = advance("A") + 0.2 * sSize;
    EXPECT_EQ(box->getRelativePath(0), runs({{"A", {0, 0}},
                                             {"V", {step, 0}},
                                             {"A", {2 * step + advance(" "), 0}},
                                             {"V", {3 * step + advance(" "), 0}}}));
}

TEST(TextLayout, SpacingsAndTextAreComparedBetweenFrames)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = textBox("a");
    scene->addContained(box);
    EXPECT_FALSE(box->differenceInEditPathBetweenFrames(0, 10));
    const auto words = box->getWordsSpacingAnimator();
    // Saves the value 1 as a key at frame 0. The second key is saved at frame 10 and then changed
    // to 2, so the spacing differs between those frames.
    words->anim_saveCurrentValueAsKey();
    scene->anim_setAbsFrame(10);
    words->anim_saveCurrentValueAsKey();
    words->setCurrentBaseValue(2);
    EXPECT_TRUE(box->differenceInEditPathBetweenFrames(0, 10));
    // Both frames come after the last key, where the value stays at 2, so nothing differs between
    // them.
    EXPECT_FALSE(box->differenceInEditPathBetweenFrames(20, 30));
}

// fonts, alignments and their undo

class TextBoxInScene : public ::testing::Test
{
protected:
    TextBoxInScene()
    {
        // Adding the box is itself a step. Closing it here makes the first recordedStep() in a
        // test answer for that test's changes alone.
        mScene->addContained(mBox);
        mScene->newUndoRedoSet();
    }

    // Asking also closes the step, so each call covers what changed since the one before.
    bool recordedStep() { return mScene->newUndoRedoSet(); }

    const qsptr<Canvas> mScene = SelfRef::sCreate<Canvas>();
    const qsptr<TextBox> mBox = textBox("a");
};

TEST_F(TextBoxInScene, SameFontOrAlignmentRecordsNothing)
{
    // These setters pass values the box already holds, including the left and top alignment of a
    // new box, so no step may come of them.
    mBox->setFont(testFont());
    mBox->setFontSize(sSize);
    mBox->setTextHAlignment(Qt::AlignLeft);
    mBox->setTextVAlignment(Qt::AlignTop);
    EXPECT_FALSE(recordedStep());
    // A real change as a control: it shows that recordedStep() does notice an alignment.
    mBox->setTextHAlignment(Qt::AlignRight);
    EXPECT_TRUE(recordedStep());
    mScene->undo();
    EXPECT_EQ(mBox->getTextHAlignment(), Qt::AlignLeft);
}

TEST_F(TextBoxInScene, UndoingAFamilyChangeRestoresFamilyAndStyle)
{
    const kFontStyle bold = kFontStyle::bold();
    // The name has to be kept as given even if no such font is found. Family and style change
    // together, so a single undo restores both, and the size is not touched.
    mBox->setFontFamilyAndStyle("No Such Family", bold);
    EXPECT_TRUE(recordedStep());
    EXPECT_EQ(mBox->getFontFamily(), "No Such Family");
    EXPECT_EQ(mBox->getFontStyle(), bold);
    mScene->undo();
    EXPECT_EQ(mBox->getFontFamily(), sFamily);
    EXPECT_EQ(mBox->getFontStyle(), kFontStyle::normal());
    mScene->redo();
    EXPECT_EQ(mBox->getFontFamily(), "No Such Family");
    EXPECT_EQ(mBox->getFontSize(), sSize);
}

TEST_F(TextBoxInScene, EditorChangesTextInOneStepAndCancelChangesNothing)
{
    bool accept = true;
    QString shownTitle;
    // The setter returns the hook that was there before. It is kept because this one refers to
    // local variables and must not stay installed after the test.
    const auto old =
        ModalHooks::sSetTextEditorHook([&](QString& text, const QString& title, QWidget*) {
            shownTitle = title;
            text = "edited";
            return accept;
        });
    mBox->openTextEditor(nullptr);
    EXPECT_EQ(shownTitle, "Text text");
    EXPECT_EQ(mBox->getCurrentValue(), "edited");
    EXPECT_TRUE(recordedStep());
    // The hook captured this by reference, so it answers false from now on, as a cancelled editor
    // does.
    accept = false;
    mBox->openTextEditor(nullptr);
    EXPECT_EQ(mBox->getCurrentValue(), "edited");
    EXPECT_FALSE(recordedStep());
    // Takes back the accepted edit, the one step recorded since the fixture was set up.
    mScene->undo();
    EXPECT_EQ(mBox->getCurrentValue(), "a");
    ModalHooks::sSetTextEditorHook(old);
}

// records

struct FontFields
{
    Qt::Alignment h;
    Qt::Alignment v;
    float size;
    QString family;
    kFontStyle style;
};

void expectFields(const TextBox& box, const FontFields& f)
{
    EXPECT_EQ(box.getTextHAlignment(), f.h);
    EXPECT_EQ(box.getTextVAlignment(), f.v);
    EXPECT_EQ(box.getFontSize(), f.size);
    EXPECT_EQ(box.getFontFamily(), f.family);
    // The style is compared field by field, so a failure names the part that was lost.
    EXPECT_EQ(box.getFontStyle().weight, f.style.weight);
    EXPECT_EQ(box.getFontStyle().width, f.style.width);
    EXPECT_EQ(box.getFontStyle().slant, f.style.slant);
}

// The values here and those in sStyled must be kept the same, since the record tests compare a box
// made here with that constant.
qsptr<TextBox> styledBox()
{
    const auto box = textBox("stored");
    box->setTextHAlignment(Qt::AlignCenter);
    box->setTextVAlignment(Qt::AlignBottom);
    box->setFont(kFont("Unmatched Family", 33.5f, kFontStyle{700, 3, kFontStyle::italic}));
    return box;
}

const FontFields sStyled{Qt::AlignCenter, Qt::AlignBottom, 33.5f, "Unmatched Family",
                         kFontStyle{700, 3, kFontStyle::italic}};

TEST(TextBoxRecord, BinaryRoundTripKeepsFontFieldsAndText)
{
    const auto written = styledBox();
    const QByteArray data =
        kelotest::written([&](kWriteStream& dst) { written->writeBoundingBox(dst); });
    TextBox read;
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read.readBoundingBox(src); });
    expectFields(read, sStyled);
    EXPECT_EQ(read.getCurrentValue(), "stored");
    // The written box entered a static list that numbers boxes. It is emptied so that later writes
    // do not count on from it.
    BoundingBox::sClearWriteBoxes();
}

TEST(TextBoxRecord, ZippedXmlRoundTripKeepsFontFieldsAndText)
{
    // The directory and the saved file are removed when this object goes out of scope, so the load
    // has to happen inside the test.
    QTemporaryDir dir;
    const QString file = dir.filePath("text.xkl");
    const auto root = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    const auto written = styledBox();
    const auto effect = SelfRef::sCreate<TextEffect>();
    effect->getInfluence()->setCurrentBaseValue(0.25);
    // The effect is attached before saving, and its influence of 0.25 is the mark that shows it
    // was read back with its value.
    written->getTextEffects()->addChild(effect);
    root->addContained(written);
    xklroundtrip::save(*root, file);
    const auto read = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    xklroundtrip::load(file, *read);
    // Stops the test if nothing was loaded, because first() needs a list that is not empty.
    ASSERT_EQ(read->getContainedBoxesCount(), 1);
    const auto box = qobject_cast<TextBox*>(read->getContainedBoxes().first());
    ASSERT_TRUE(box);
    expectFields(*box, sStyled);
    EXPECT_EQ(box->getCurrentValue(), "stored");
    ASSERT_EQ(box->getTextEffects()->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(box->getTextEffects()->childAt(0)->getInfluence()->getCurrentBaseValue(), 0.25);
}

// the text box's own fields with the style given by writeStyle
QByteArray textRecord(const std::function<void(kWriteStream&)>& writeStyle)
{
    // The order is fixed by the reader: both alignments as 32-bit integers, the size as a double,
    // the family, then the style. The style comes last, so a case can replace its format without
    // moving the other fields.
    return kelotest::written([&](kWriteStream& dst) {
        const qint32 h = Qt::AlignRight;
        const qint32 v = Qt::AlignTop;
        dst.write(&h, sizeof(h));
        dst.write(&v, sizeof(v));
        dst << 20.0;
        dst << QString("Old Family");
        writeStyle(dst);
    });
}

TEST(TextBoxRecord, OldFilesAndOutOfRangeStylesReadAsValidStyles)
{
    const struct
    {
        int version;
        std::function<void(kWriteStream&)> style;
        kFontStyle expected;
    } cases[] = {
        // version 16 stored a style name, which is replaced by the normal style
        {16, [](kWriteStream& dst) { dst << QString("Bold Italic"); }, kFontStyle::normal()},
        {FileFooter::sCurrentVersion,
         [](kWriteStream& dst) {
             // weight 2000, width 12, slant 7
             const quint32 packed = 2000u | 12u << 16 | 7u << 24;
             // The weight fills the low 16 bits, the width the next 8 and the slant the top 8. On
             // reading, each part is brought into its range: 2000 becomes 1000, 12 becomes 9 and 7
             // becomes oblique.
             dst.write(&packed, sizeof(packed));
         },
         kFontStyle{1000, 9, kFontStyle::oblique}},
    };
    for (const auto& c : cases) {
        TextBox read;
        // The version decides how the bytes after the family are taken, as a style name or as a
        // packed number, so it must match the record's own form.
        kelotest::readFrom(textRecord(c.style), c.version,
                           [&](kReadStream& src) { read.readTextRecord(src); });
        expectFields(read, {Qt::AlignRight, Qt::AlignTop, 20.f, "Old Family", c.expected});
    }
}

TEST(TextBoxRecord, TheFactoryMakesTextBoxesFromTheirCode)
{
    const auto box = createBoxOfNonCustomType(kBoxType::text);
    ASSERT_TRUE(qobject_cast<TextBox*>(box.get()));
    EXPECT_EQ(box->prp_getName(), "Text");
}

// SVG

QDomElement exported(const TextBox& box, const iValueRange& range = {0, 10})
{
    static SvgExporter exporter({0, 10});
    const auto task = StdSelfRef::sCreate<DomEleTask>(exporter, range);
    box.saveSVG(exporter, task.get());
    return task->element();
}

QDomElement fontAttributes(const kFontStyle& style)
{
    QDomDocument doc;
    auto ele = doc.createElement("g");
    saveTextAttributesSVG(ele, 12, "Family", style);
    return ele;
}

TEST(TextBoxSvg, WeightAndStretchAttributes)
{
    // Weights go to the nearest hundred and stay within 100 to 900: 649 gives 600, 650 gives 700,
    // written as "bold", 40 gives 100 and 950 gives 900. For 400 nothing is written, and a missing
    // attribute reads as an empty string.
    const struct
    {
        int weight;
        QString expected;
    } weights[] = {{700, "bold"}, {400, ""},    {950, "900"},
                   {40, "100"},   {649, "600"}, {650, "bold"}};
    for (const auto& w : weights) {
        const QDomElement ele = fontAttributes(kFontStyle{w.weight, 5, 0});
        EXPECT_EQ(ele.attribute("font-weight"), w.expected) << w.weight;
        EXPECT_FALSE(ele.hasAttribute("font-stretch"));
    }
    // Entry width - 1 belongs to each width from 1 to 9. The empty one in the middle is width 5,
    // the normal width, for which no attribute is written.
    const QString stretches[] = {
        "ultra-condensed", "extra-condensed", "condensed",      "semi-condensed", "",
        "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded"};
    for (int width = 1; width <= 9; width++)
        EXPECT_EQ(fontAttributes(kFontStyle{400, width, 0}).attribute("font-stretch"),
                  stretches[width - 1]);
    EXPECT_EQ(fontAttributes(kFontStyle{400, 5, 1}).attribute("font-style"), "italic");
    EXPECT_EQ(fontAttributes(kFontStyle{400, 5, 2}).attribute("font-style"), "oblique");
    EXPECT_FALSE(fontAttributes(kFontStyle()).hasAttribute("font-style"));
}

TEST(TextBoxSvg, GroupWithFontAnchorAndSpacings)
{
    const auto box = textBox("one\ntwo", 0.1, 3);
    box->setTextHAlignment(Qt::AlignRight);
    const QDomElement g = exported(*box);
    EXPECT_EQ(g.tagName(), "g");
    EXPECT_EQ(g.attribute("font-size"), "40");
    EXPECT_EQ(g.attribute("font-family"), sFamily);
    EXPECT_EQ(g.attribute("text-anchor"), "end");
    const QDomElement text = g.firstChildElement("text");
    EXPECT_EQ(text.attribute("letter-spacing"), "0.1em");
    // A word factor of 1 is neutral and is written as 0em, as the second export below shows. The
    // factor 3 here comes out as 0.5em.
    EXPECT_EQ(text.attribute("word-spacing"), "0.5em");
    EXPECT_EQ(text.elementsByTagName("tspan").count(), 2);

    box->setTextHAlignment(Qt::AlignJustify);
    box->getWordsSpacingAnimator()->setCurrentBaseValue(1);
    const QDomElement other = exported(*box);
    // attribute() gives an empty string for a missing attribute too, so its presence is checked
    // apart from its value.
    EXPECT_TRUE(other.hasAttribute("text-anchor"));
    EXPECT_EQ(other.attribute("text-anchor"), "");
    EXPECT_EQ(other.firstChildElement("text").attribute("word-spacing"), "0em");
}

TEST(TextBoxSvg, TextChangingOnceGivesTwoTimedElements)
{
    const auto box = textBox("first");
    const auto text = box->getTextAnimator();
    text->anim_setRecording(true);
    box->anim_setAbsFrame(5);
    // Start and finish enclose the change, so that with recording on it is stored as a key at
    // frame 5 while the text at frame 0 stays "first".
    text->prp_startTransform();
    box->setCurrentValue("second");
    text->prp_finishTransform();
    box->anim_setAbsFrame(0);
    const QDomElement g = exported(*box);
    const QDomNodeList texts = g.elementsByTagName("text");
    ASSERT_EQ(texts.count(), 2);
    // Each text element needs at least one timing child, either a set or an animate. The check
    // fails only when both lists are empty.
    for (int i = 0; i < 2; i++)
        EXPECT_FALSE(texts.at(i).toElement().elementsByTagName("set").isEmpty() &&
                     texts.at(i).toElement().elementsByTagName("animate").isEmpty())
            << i;
}

} // namespace

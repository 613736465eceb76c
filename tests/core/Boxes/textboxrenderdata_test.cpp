/*
 * Renders a text box that has text effects and checks the tree of data this gives, in which lines
 * hold words and words hold letters. A fixture puts the box in a scene, queues its current frame
 * and waits for the scheduler, so that tests read positions, opacity, effects and paths from
 * finished data. Tests change the box first and render afterwards, and render again after a change
 * to see what it does.
 */
#include "core/Boxes/pathshapes.h"
#include "core/PathEffects/recordingpatheffect.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/textbox.h"
#include "Boxes/textboxrenderdata.h"
#include "Graphics/kblendmode.h"
#include "Graphics/kcanvas.h"
#include "PathEffects/patheffectcollection.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcollection.h"
#include "TextEffects/texteffect.h"
#include "TextEffects/texteffectcollection.h"
#include "canvas.h"
#include "skia/skiahelpers.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

double advance(const kFont& font, const QString& text)
{
    return horizontalAdvance(font, text);
}

// Keeps the largest alpha of all pixels, so 255 means that at least one pixel is opaque. An image
// without pixels gives 0.
int maxAlpha(const QImage& image)
{
    int result = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++)
            result = qMax(result, qAlpha(image.pixel(x, y)));
    }
    return result;
}

class TextRenderTree : public ::testing::Test
{
protected:
    TextRenderTree()
    {
        // The size of 40 is used again by the letter spacing test, where 0.1 of it makes a step of
        // 4.
        mBox->setFont(kFont("DejaVu Sans", 40));
        mScene->addContained(mBox);
    }

    void addEffect() { mBox->getTextEffects()->addChild(SelfRef::sCreate<TextEffect>()); }

    // sets up and queues the current frame, then waits for every element
    std::shared_ptr<BoxRenderData> render()
    {
        const auto data = mBox->createRenderData(0);
        mBox->setupRenderData(0, QMatrix(), data.get(), mScene.get());
        data->queTask();
        // This has to be a non-fatal check, since a fatal one cannot stand in a function that
        // returns a value. The data is returned even when the wait fails.
        EXPECT_TRUE(kelotest::waitUntil([&]() { return mScheduler.allQuedTasksFinished(); }));
        return data;
    }

    // The cast gives null when the box rendered something other than a text tree, which is the
    // case for a box without text effects.
    std::shared_ptr<TextBoxRenderData> renderTree()
    {
        return std::dynamic_pointer_cast<TextBoxRenderData>(render());
    }

    // The scheduler is declared first so that it exists before the scene and the box and is
    // destroyed after them.
    TaskScheduler mScheduler{1};
    const qsptr<Canvas> mScene = SelfRef::sCreate<Canvas>();
    const qsptr<TextBox> mBox = SelfRef::sCreate<TextBox>();
};

TEST_F(TextRenderTree, WithoutEffectsTheBoxRendersOnePath)
{
    mBox->setCurrentValue("ab");
    EXPECT_TRUE(std::dynamic_pointer_cast<PathBoxRenderData>(render()));
    addEffect();
    EXPECT_TRUE(renderTree());
    mBox->getTextEffects()->removeChild(mBox->getTextEffects()->childAt(0));
    EXPECT_FALSE(std::dynamic_pointer_cast<TextBoxRenderData>(render()));
}

TEST_F(TextRenderTree, LinesWordsAndLettersAtTheLetterLayoutsPlaces)
{
    // The text splits into the lines "ab  c", an empty one and " d", so the lines hold two words,
    // no word and one word.
    mBox->setCurrentValue("ab  c\n\n d");
    mBox->getLettersSpacingAnimator()->setCurrentBaseValue(0.1);
    mBox->getWordsSpacingAnimator()->setCurrentBaseValue(2);
    addEffect();
    const auto tree = renderTree();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->fLines.count(), 3);
    EXPECT_EQ(tree->fChildrenRenderData.count(), 3);

    const kFont& font = mBox->getFont();
    // Letter spacing is a fraction of the font size, here 4, while word spacing multiplies the
    // width of a space, here by 2.
    const double letterStep = 0.1 * 40;
    const double spaceStep = 2 * advance(font, " ");
    const auto& first = tree->fLines.at(0);
    ASSERT_EQ(first->fWords.count(), 2);
    const auto& ab = first->fWords.at(0);
    ASSERT_EQ(ab->fLetters.count(), 2);
    EXPECT_EQ(ab->fLetters.at(1)->fLayoutPosition.x(), advance(font, "a") + letterStep);
    const auto& c = first->fWords.at(1);
    // The word c starts after "ab", measured with its letter spacing, and after two widened
    // spaces.
    const double cx = horizontalAdvance(font, "ab", 0.1) + 2 * spaceStep;
    EXPECT_NEAR(c->fLayoutPosition.x(), cx, 1e-4);
    EXPECT_EQ(c->fLetters.count(), 1);
    EXPECT_EQ(c->fChildrenRenderData.count(), 1);

    // the empty line still takes its place, without words
    const auto& empty = tree->fLines.at(1);
    EXPECT_TRUE(empty->fWords.isEmpty());
    EXPECT_TRUE(empty->finished());
    const auto& last = tree->fLines.at(2);
    EXPECT_DOUBLE_EQ(last->fLayoutPosition.y() - empty->fLayoutPosition.y(),
                     empty->fLayoutPosition.y() - first->fLayoutPosition.y());
    ASSERT_EQ(last->fWords.count(), 1);
    // The leading space makes no word of its own but shifts d by one widened space.
    EXPECT_NEAR(last->fWords.at(0)->fLayoutPosition.x(), spaceStep, 1e-4);
    EXPECT_TRUE(tree->finished());

    // each letter is the glyph at its place
    const auto& d = last->fWords.at(0)->fLetters.at(0);
    kPath glyph;
    SkiaHelpers::textToPath(font, float(d->fLayoutPosition.x()), float(d->fLayoutPosition.y()), "d",
                            glyph);
    EXPECT_EQ(d->fillPath, glyph);
    EXPECT_EQ(d->fCurrentPosition, d->fLayoutPosition);
}

TEST_F(TextRenderTree, BoxOpacityBlendAndRasterEffectsActOnceOnTheWholeText)
{
    // One character keeps the tree to a single line, word and letter, so index 0 reaches each
    // level.
    mBox->setCurrentValue("H");
    mBox->getBoxTransformAnimator()->setOpacity(50);
    mBox->setBlendModeSk(kBlendMode::kMultiply);
    mBox->addRasterEffect(SelfRef::sCreate<KeepImageEffect>());
    addEffect();
    const auto tree = renderTree();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->fOpacity, 50);
    EXPECT_EQ(tree->fBlendMode, kBlendMode::kMultiply);
    EXPECT_TRUE(tree->effectsRenderer().hasEffects() || tree->step() == 1);
    const auto& line = tree->fLines.at(0);
    const auto& word = line->fWords.at(0);
    const auto& letter = word->fLetters.at(0);
    // Below the box each level must stay neutral. If the line repeated the box's 50 percent, the
    // text would end up at 25.
    for (const BoxRenderData* element :
         std::initializer_list<const BoxRenderData*>{line.get(), word.get(), letter.get()}) {
        EXPECT_EQ(element->fOpacity, 100);
        EXPECT_EQ(element->fBlendMode, kBlendMode::kSrcOver);
        EXPECT_EQ(element->step(), 0);
        EXPECT_FALSE(element->effectsRenderer().hasEffects());
    }
    // the levels below draw opaque; the whole text is laid on at half alpha once
    mBox->setBlendModeSk(kBlendMode::kSrcOver);
    // The rendered image does not carry the box's opacity, so its strongest pixel is still 255.
    // The opacity comes in when the data is drawn on the parent.
    const auto drawn = render();
    EXPECT_EQ(maxAlpha(drawn->fRenderedImage), 255);
    QImage parent(drawn->fGlobalRect.size(), QImage::Format_ARGB32_Premultiplied);
    parent.fill(Qt::transparent);
    {
        kCanvas canvas(&parent);
        // Moves the corner of the global rectangle to pixel 0, 0, since the parent image is only
        // as large as that rectangle.
        canvas.translate(-drawn->fGlobalRect.left(), -drawn->fGlobalRect.top());
        drawn->drawOnParentLayer(&canvas);
    }
    // Half of 255 is 127.5, and the tolerance leaves room for rounding.
    EXPECT_NEAR(maxAlpha(parent), 128, 2);
}

TEST_F(TextRenderTree, LettersTakeTheBoxsPathEffectsAndStartTasksOnlyForThem)
{
    mBox->setCurrentValue("ab");
    addEffect();
    auto tree = renderTree();
    // The letter belongs to this first tree, so it is not read again once tree is replaced by the
    // second render.
    const auto& letter = tree->fLines.at(0)->fWords.at(0)->fLetters.at(0);
    EXPECT_TRUE(letter->fPathEffects.isEmpty());
    EXPECT_EQ(letter->fillPath, letter->editPath);

    const auto effect = SelfRef::sCreate<RecordingPathEffect>("moves", true);
    effect->amount()->setCurrentBaseValue(5);
    mBox->addPathEffect(effect);
    tree = renderTree();
    const auto& moved = tree->fLines.at(0)->fWords.at(0)->fLetters.at(0);
    // the recording effect moved the letter's path by its amount on a worker
    EXPECT_TRUE(moved->fPathEffects.isEmpty());
    EXPECT_TRUE(moved->finished());
    // The list of effects is empty in both renders, so only the changed path shows that the effect
    // has run.
    EXPECT_NE(moved->fillPath, moved->editPath);
}

TEST_F(TextRenderTree, ShownPathIsTheWholeTextAtTheCurrentFrame)
{
    mBox->setCurrentValue("ab");
    addEffect();
    // The returned tree is not needed. The test looks at the paths the box itself holds once the
    // render is done.
    renderTree();
    EXPECT_FALSE(mBox->pathsOutdated());
    EXPECT_EQ(mBox->getEditPath(), mBox->getRelativePath(0));
    EXPECT_EQ(mBox->getFillPath(), mBox->getRelativePath(0));
}

} // namespace

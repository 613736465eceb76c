/*
 * Checks how text effects spread their influence over letters, words and lines, and how their
 * guides are edited and drawn. The first tests apply an effect to a hand-built render tree and
 * work the influence back from how far an element moved, so they need no text layout. Later ones
 * put an effect into a real text box, whose font size gives the guides their scale, then drag
 * guide points or look at painted pixels. Applying an effect changes the tree in place and a
 * second one builds on the first, so a fresh start needs a new tree.
 */
#include "core/Boxes/pathshapes.h"
#include "core/PathEffects/recordingpatheffect.h"

#include "Animators/advancedtransformanimator.h"
#include "Animators/comboboxproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/textbox.h"
#include "Boxes/textboxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/movablepoint.h"
#include "MovablePoints/pointshandler.h"
#include "PathEffects/patheffectcollection.h"
#include "RasterEffects/rastereffectcollection.h"
#include "TextEffects/texteffect.h"
#include "TextEffects/texteffectcollection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Full influence moves an element by this much, so displacement divided by it gives the influence
// directly.
constexpr qreal sLift = 100;

// A render tree built by hand: one line of one word per x given, each word one letter,
// all at their layout places.
class EffectTree
{
public:
    // Lines lie 60 apart in y and repeat the same places. A word and its letter share one
    // position, so either target samples the guide at the same x.
    explicit EffectTree(const QList<QPointF>& places, int lines = 1)
    {
        // Assigned in the body because mBox is declared after fData: in the initialiser list the
        // box would not be constructed yet.
        fData = StdSelfRef::sCreate<TextBoxRenderData>(&mBox);
        for (int l = 0; l < lines; l++) {
            const auto line = StdSelfRef::sCreate<LineRenderData>(&mBox);
            init(*line, QPointF(0, l * 60));
            for (const QPointF& place : places) {
                const auto word = StdSelfRef::sCreate<WordRenderData>(&mBox);
                init(*word, place + QPointF(0, l * 60));
                const auto letter = StdSelfRef::sCreate<LetterRenderData>(&mBox);
                init(*letter, place + QPointF(0, l * 60));
                word->fLetters << letter;
                line->fWords << word;
            }
            fData->fLines << line;
        }
    }

    LetterRenderData& letter(int i, int line = 0) const
    {
        return *fData->fLines.at(line)->fWords.at(i)->fLetters.at(0);
    }
    WordRenderData& word(int i) const { return *fData->fLines.at(0)->fWords.at(i); }
    LineRenderData& line(int i) const { return *fData->fLines.at(i); }

    std::shared_ptr<TextBoxRenderData> fData;

private:
    template <class E> static void init(E& element, const QPointF& place)
    {
        // Layout and current place start equal, so any later difference between them is the work
        // of an effect. Opacity is in percent.
        element.fLayoutPosition = place;
        element.fCurrentPosition = place;
        element.fOpacity = 100;
    }

    TextBox mBox;
};

// an effect that lifts its elements by sLift and fades them out, in proportion
qsptr<TextEffect> liftingEffect()
{
    const auto effect = SelfRef::sCreate<TextEffect>();
    effect->getTransformValues()->getPosAnimator()->setBaseValue(QPointF(0, -sLift));
    effect->getTransformValues()->setOpacity(0);
    return effect;
}

// Upwards is negative y, so layout minus current is positive for a lifted element: from 0 to -50
// gives 50 / 100 = 0.5. It holds only for effects that move by sLift.
template <class E> qreal influenceOf(const E& element)
{
    return (element.fLayoutPosition.y() - element.fCurrentPosition.y()) / sLift;
}

// The default guide climbs from 0 at x = -40 to 1 at x = -10, so -25 is half way up and gives 0.5.
// The outer places, -50 and 60, lie off the slopes and give 0. Opacity follows the same influence:
// 0.5 leaves 50 percent.
TEST(TextEffect, DefaultGuideRisesHoldsAndFalls)
{
    const QList<qreal> xs{-50, -25, 0, 35, 60};
    const QList<qreal> expected{0, 0.5, 1, 0.5, 0};
    QList<QPointF> places;
    for (const qreal x : xs)
        places << QPointF(x, 0);
    EffectTree tree(places);
    liftingEffect()->apply(tree.fData.get());
    for (int i = 0; i < xs.count(); i++) {
        const LetterRenderData& letter = tree.letter(i);
        EXPECT_NEAR(influenceOf(letter), expected.at(i), 1e-6) << xs.at(i);
        EXPECT_NEAR(letter.fOpacity, 100 * (1 - expected.at(i)), 1e-6) << xs.at(i);
    }
    // the untouched ones keep their place and opacity exactly
    EXPECT_EQ(tree.letter(0).fRelTransform, QMatrix());
    EXPECT_EQ(tree.letter(0).fOpacity, 100);
}

// The influences multiply, and two of them count twice. Halving the effect's own influence takes
// the result from 0.5 to 0.125 in the last two cases, and halving the diminish influence takes it
// from 1 to 0.25. The minimum lifts the element outside the guide to 1 in the fourth case, but
// does nothing once the effect's influence, or both guides' influences, are 0.
TEST(TextEffect, InfluencesCombineAsTheGuidesAndMinimumSay)
{
    // at x = 12.5 the diminish guide is 1 and the periodic one 0.5; at -50 both are 0
    const struct
    {
        qreal influence;
        qreal minimum;
        qreal diminish;
        qreal periodic;
        qreal atTop;
        qreal outside;
        bool applied;
    } cases[] = {
        {1, 0, 1, 0, 1, 0, true},       {0, 1, 1, 0, 0, 0, false},     {1, 1, 0, 0, 0, 0, false},
        {1, 1, 1, 0, 1, 1, true},       {1, 0, 0.5, 0, 0.25, 0, true}, {1, 0, 1, 1, 0.5, 0, true},
        {0.5, 0, 1, 1, 0.125, 0, true},
    };
    for (const auto& c : cases) {
        // Each case gets a new tree, since moves and recorded path effects from the previous one
        // would otherwise add up.
        EffectTree tree({{12.5, 0}, {-50, 0}});
        const auto effect = liftingEffect();
        effect->getInfluence()->setCurrentBaseValue(c.influence);
        effect->getMinInfluence()->setCurrentBaseValue(c.minimum);
        effect->getDiminishInfluence()->setCurrentBaseValue(c.diminish);
        effect->getPeriodicInfluence()->setCurrentBaseValue(c.periodic);
        // applies even at zero influence, so it shows which elements were visited
        effect->getPathEffects()->addChild(SelfRef::sCreate<RecordingPathEffect>("any", false));
        effect->apply(tree.fData.get());
        const auto trace = QString("%1 %2 %3 %4")
                               .arg(c.influence)
                               .arg(c.minimum)
                               .arg(c.diminish)
                               .arg(c.periodic)
                               .toStdString();
        EXPECT_NEAR(influenceOf(tree.letter(0)), c.atTop, 1e-6) << trace;
        EXPECT_NEAR(influenceOf(tree.letter(1)), c.outside, 1e-6) << trace;
        // The second letter has influence 0 in most cases, so its position cannot tell a visit
        // from a skip. The recorded path effect can.
        EXPECT_EQ(tree.letter(1).fPathEffects.count(), c.applied ? 1 : 0) << trace;
    }
}

// The flag given to a recording effect says whether it is left out at zero influence. The letter
// at -50 has none and so receives "keeps" but neither "skips" nor the raster effect; the letter at
// 0 has full influence and receives the path and raster effects.
TEST(TextEffect, ZeroInfluenceElementsGetOnlyEffectsThatAskForIt)
{
    EffectTree tree({{-50, 0}, {0, 0}});
    const auto effect = liftingEffect();
    effect->getPathEffects()->addChild(SelfRef::sCreate<RecordingPathEffect>("skips", true));
    effect->getOutlineEffects()->addChild(SelfRef::sCreate<RecordingPathEffect>("keeps", false));
    effect->getRasterEffects()->addChild(SelfRef::sCreate<KeepImageEffect>());
    effect->apply(tree.fData.get());
    const LetterRenderData& untouched = tree.letter(0);
    EXPECT_TRUE(untouched.fPathEffects.isEmpty());
    EXPECT_EQ(tagsAndFrames(untouched.fOutlineEffects),
              (QList<QPair<QString, qreal>>{{"keeps", 0}}));
    EXPECT_FALSE(untouched.effectsRenderer().hasEffects());
    const LetterRenderData& lifted = tree.letter(1);
    EXPECT_EQ(lifted.fPathEffects.count(), 1);
    // Nothing was added to the fill list, so an entry here would mean that effects land in the
    // wrong list.
    EXPECT_TRUE(lifted.fFillEffects.isEmpty());
    EXPECT_TRUE(lifted.effectsRenderer().hasEffects());
}

// Keys lie half a period apart and alternate between 0 and 1, starting with a 0. The first is the
// shift moved by whole periods into the range above -50 up to 0: 10 becomes 10 - 50 = -40, -10
// stays, and 50 becomes 0.
TEST(TextEffect, PeriodicKeysStartWithinOnePeriodBeforeZero)
{
    const struct
    {
        qreal shift;
        QList<qreal> first;
    } cases[] = {{10, {-40, -15, 10, 35}}, {-10, {-10, 15, 40}}, {50, {0, 25, 50}}};
    for (const auto& c : cases) {
        const QrealSnapshot guide = cyclicalGuide(1, 50, c.shift, 0.5, 100);
        for (int i = 0; i < c.first.count(); i++) {
            EXPECT_DOUBLE_EQ(guide.keys().at(i).keyFrame, c.first.at(i)) << c.shift;
            EXPECT_DOUBLE_EQ(guide.keys().at(i).keyValue, i % 2) << c.shift;
        }
        // keyed up to two periods past the width
        EXPECT_LT(guide.keys().last().keyFrame - 25, 2 * 50 + 100);
        // Together the two bounds place the last key from 175 up to, but not including, 225, which
        // is within half a period of 2 * 50 + 100 = 200.
        EXPECT_GE(guide.keys().last().keyFrame + 25, 2 * 50 + 100);
        EXPECT_NEAR(guide.getValue(c.shift + 25), 1, 1e-9);
        EXPECT_NEAR(guide.getValue(c.shift + 12.5), 0.5, 1e-3);
    }
    // smoothness 0 is a triangle wave, scaled by the effect's influence
    const QrealSnapshot halved = cyclicalGuide(0.5, 40, 0, 0, 0);
    // A half period is 20, so 5 is a quarter of the way up: 0.25 * 0.5 = 0.125.
    EXPECT_NEAR(halved.getValue(5), 0.125, 1e-3);
}

// At full influence the point one unit right of the pivot is scaled to 3 units, turned to point
// down and moved by 10: (6 + 10, 5 + 3) = (16, 8). Scale is blended from 1, not from 0, so half
// the influence gives 1 + 0.5 * (3 - 1) = 2.
TEST(TextEffect, TransformTurnsAndScalesAboutThePositionAndPivot)
{
    TextEffect effect;
    const auto values = effect.getTransformValues();
    values->getPosAnimator()->setBaseValue(QPointF(10, 0));
    values->setRotation(90);
    values->setScale(3, 3);
    values->setPivot(1, 0);
    const QPointF position(5, 5);
    // the pivot is at (6, 5); (7, 5) lies one unit to its right
    EXPECT_EQ(effect.getTransform(0, 1, position).map(QPointF(7, 5)), QPointF(16, 8));
    // half the influence: half the move and turn, scale 2
    const QPointF half = effect.getTransform(0, 0.5, position).map(QPointF(7, 5));
    EXPECT_NEAR(half.x(), 6 + 5 + 2 * std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(half.y(), 5 + 2 * std::sin(M_PI / 4), 1e-9);
}

// The move takes the letter to x = 100, beyond the guide's fall. If the second effect sampled the
// guide there it would not turn at all, and p would be (101, 0) instead of (100, 1).
TEST(TextEffect, SecondEffectTurnsAboutTheMovedPlaceButReadsTheLayoutPlace)
{
    EffectTree tree({{0, 0}});
    const auto move = SelfRef::sCreate<TextEffect>();
    move->getTransformValues()->getPosAnimator()->setBaseValue(QPointF(100, 0));
    const auto turn = SelfRef::sCreate<TextEffect>();
    turn->getTransformValues()->setRotation(90);
    move->apply(tree.fData.get());
    turn->apply(tree.fData.get());
    const LetterRenderData& letter = tree.letter(0);
    EXPECT_EQ(letter.fCurrentPosition, QPointF(100, 0));
    // a point right of the glyph's origin ends up below the moved origin
    const QPointF p = letter.fRelTransform.map(QPointF(1, 0));
    EXPECT_NEAR(p.x(), 100, 1e-9);
    EXPECT_NEAR(p.y(), 1, 1e-9);
}

// A letter travels with the line or word that is targeted, but the raster effect and the fade stay
// on the target itself. That is why the letter's renderer has no effects and its opacity remains
// 100 while its word drops to 0.
TEST(TextEffect, WordsAndLinesAreMovedWithTheirLetters)
{
    EffectTree tree({{0, 0}}, 2);
    const auto effect = liftingEffect();
    effect->getTarget()->setCurrentValue(int(TextEffectTarget::lines));
    effect->getRasterEffects()->addChild(SelfRef::sCreate<KeepImageEffect>());
    effect->apply(tree.fData.get());
    // lines sit on the guide by their y: 0 gets all of it, 60 none
    EXPECT_NEAR(influenceOf(tree.line(0)), 1, 1e-9);
    EXPECT_NEAR(influenceOf(tree.letter(0, 0)), 1, 1e-9);
    EXPECT_TRUE(tree.line(0).effectsRenderer().hasEffects());
    EXPECT_NEAR(influenceOf(tree.line(1)), 0, 1e-9);
    EXPECT_FALSE(tree.letter(0, 0).effectsRenderer().hasEffects());

    EffectTree words({{0, 0}, {-50, 0}});
    effect->getTarget()->setCurrentValue(int(TextEffectTarget::words));
    effect->apply(words.fData.get());
    EXPECT_NEAR(influenceOf(words.word(0)), 1, 1e-9);
    EXPECT_NEAR(influenceOf(words.letter(0)), 1, 1e-9);
    EXPECT_NEAR(words.letter(0).fOpacity, 100, 1e-9);
    EXPECT_NEAR(words.word(0).fOpacity, 0, 1e-9);
    EXPECT_NEAR(influenceOf(words.word(1)), 0, 1e-9);
}

// Without a text box above it an effect has no font size to scale by, and both guide lengths are
// 0.
TEST(TextEffect, GuidesTakeTheirScaleFromTheTextBoxAbove)
{
    TextEffect loose;
    EXPECT_EQ(loose.getGuideLineHeight(), 0);
    EXPECT_EQ(loose.getGuideLineWidth(), 0);
    TextBox box;
    box.setFontSize(40);
    const auto effect = SelfRef::sCreate<TextEffect>();
    box.getTextEffects()->addChild(effect);
    EXPECT_EQ(effect->getGuideLineHeight(), 40);
}

// The child order is the order of the binary record. Collapsed rows edit the effect's,
// the diminish guide's and the periodic guide's influence, and the effect lists stay
// in the tree while empty so that effects can be dropped on them.
TEST(TextEffect, TreeShape)
{
    TextEffect effect;
    const auto names = [](const ComplexAnimator* group) {
        QStringList result;
        for (const auto& child : group->ca_getChildren())
            result << child->prp_getName();
        return result;
    };
    EXPECT_EQ(names(&effect),
              QStringList({"influence", "target", "min influence", "diminish", "periodic",
                           "transform", "path base effects", "fill effects", "outline base effects",
                           "outline effects", "raster effects"}));
    // The children are fetched by index here and below, so adding or moving one shifts these
    // numbers as well as the list of names.
    const auto diminish = effect.ca_getChildAt<ComplexAnimator>(3);
    const auto periodic = effect.ca_getChildAt<ComplexAnimator>(4);
    EXPECT_EQ(names(diminish),
              QStringList({"influence", "point 1", "point 2", "point 3", "point 4", "smoothness"}));
    EXPECT_EQ(names(periodic), QStringList({"influence", "period", "shift", "smoothness"}));
    // Indexes 6 to 10 are the five effect lists, all empty in this new effect.
    for (int i = 6; i < 11; i++)
        EXPECT_TRUE(effect.ca_getChildAt(i)->SWT_isVisible()) << i;

    const struct
    {
        ComplexAnimator* row;
        Property* shown;
    } rows[] = {
        {&effect, effect.ca_getChildAt(0)},
        {diminish, effect.getDiminishInfluence()},
        {periodic, effect.getPeriodicInfluence()},
        {effect.ca_getChildAt<ComplexAnimator>(5), nullptr},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.row->ca_getRowProperty(), r.shown) << r.row->prp_getName().toStdString();
}

// the guide points and their drawing

TEST(TextEffectGuides, PointsMapGuideValuesToTextUnits)
{
    // For letters, x is the place along the text and the value runs upwards, scaled by the font
    // size: (-10, 1) shows at (-10, -40), and a drag to y = -20 stores 20 / 40 = 0.5. For lines
    // the axes swap: the place runs down y and the value along x, so (5, 0.5) shows at (20, 5).
    // Dragging to x = 400 would give 10 and is held at 1.
    TextBox box;
    box.setFontSize(40);
    const auto effect = SelfRef::sCreate<TextEffect>();
    box.getTextEffects()->addChild(effect);
    MovablePoint* const point = effect->getPointsHandler()->getPointAt(1);
    EXPECT_EQ(point->getRelativePos(), QPointF(-10, -40));
    point->setRelativePos(QPointF(5, -20));
    EXPECT_EQ(effect->getGuidePoint(1)->getBaseValue(), QPointF(5, 0.5));

    effect->getTarget()->setCurrentValue(int(TextEffectTarget::lines));
    EXPECT_EQ(point->getRelativePos(), QPointF(20, 5));
    point->setRelativePos(QPointF(30, 7));
    EXPECT_EQ(effect->getGuidePoint(1)->getBaseValue(), QPointF(7, 0.75));
    // the value stays within the guide's range
    point->setRelativePos(QPointF(400, 7));
    EXPECT_EQ(effect->getGuidePoint(1)->getBaseValue(), QPointF(7, 1));
}

// With a scale of 0, turning a drag into a value would divide by zero, as 4 / 0 or 0 / 0 for the
// two targets tried. The whole drag is ignored, including the place along the text, so the point
// keeps its default (20, 1).
TEST(TextEffectGuides, WithoutAFontSizeDraggingLeavesTheValue)
{
    TextEffect effect;
    for (const auto target : {TextEffectTarget::letters, TextEffectTarget::lines}) {
        effect.getTarget()->setCurrentValue(int(target));
        MovablePoint* const point = effect.getPointsHandler()->getPointAt(2);
        for (const QPointF to : {QPointF(3, 4), QPointF(0, 0)}) {
            point->setRelativePos(to);
            const QPointF value = effect.getGuidePoint(2)->getBaseValue();
            EXPECT_EQ(value, QPointF(20, 1));
        }
    }
}

// Paints the guides of an effect that sits in a box with font size 40. The box is needed because
// the guides take their height from it.
class GuideDrawing : public ::testing::Test
{
protected:
    GuideDrawing()
    {
        mBox.setFontSize(40);
        mBox.getTextEffects()->addChild(mEffect);
    }

    // the canvas origin sits at (100, 100) of the image
    QImage draw(const CanvasMode mode)
    {
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        kCanvas canvas(&image);
        canvas.translate(100, 100);
        // wide strokes, so their colour shows whole at the pixels looked at
        mEffect->prp_drawCanvasControls(&canvas, mode, 4, false);
        return image;
    }

    // Looks at the 3 by 3 pixels around the place, so a stroke may be a pixel off. The place must
    // lie at least one pixel inside the image.
    static bool reddish(const QImage& image, const int x, const int y)
    {
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                if (c.alpha() > 0 && c.red() > 150 && c.blue() < 100)
                    return true;
            }
        }
        return false;
    }

    TextBox mBox;
    const qsptr<TextEffect> mEffect = SelfRef::sCreate<TextEffect>();
};

TEST_F(GuideDrawing, OnlyThePointModeOfAVisibleEffectDraws)
{
    const QImage empty = draw(CanvasMode::boxTransform);
    EXPECT_FALSE(reddish(empty, 75, 80));
    const QImage shown = draw(CanvasMode::pointTransform);
    // half way up the rise from (-40, 0) to (-10, -40)
    EXPECT_TRUE(reddish(shown, 75, 80));
    // Canvas (0, 40) is where the periodic wave has its trough. The wave's influence is 0 by
    // default, so nothing may be drawn there; the next test turns it on and looks at the same
    // pixel.
    EXPECT_FALSE(reddish(shown, 100, 140));
    mEffect->setVisible(false);
    EXPECT_FALSE(reddish(draw(CanvasMode::pointTransform), 75, 80));
}

// Value 0 lies 40 below the baseline and value 1 on it. With the default period of 50 and shift of
// 0, the trough is at canvas (0, 40) and the crest at (25, 0), each 100 further on in image
// pixels.
TEST_F(GuideDrawing, PeriodicWaveRunsOneFontSizeBelowTheBaseline)
{
    mEffect->getPeriodicInfluence()->setCurrentBaseValue(1);
    const QImage shown = draw(CanvasMode::pointTransform);
    // the first trough is at the shift, value 0 one font size down
    EXPECT_TRUE(reddish(shown, 100, 140));
    // the first crest, value 1, lies on the baseline half a period on
    EXPECT_TRUE(reddish(shown, 125, 100));
}

} // namespace

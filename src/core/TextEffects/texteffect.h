#ifndef TEXTEFFECT_H
#define TEXTEFFECT_H

#include "Animators/qrealsnapshot.h"
#include "Boxes/keffect.h"

#include <QMatrix>
#include <QPointF>

class AdvancedTransformAnimator;
class BoxRenderData;
class ComboBoxProperty;
class LetterRenderData;
class LineRenderData;
class PathEffectCollection;
class QPointFAnimator;
class QrealAnimator;
class RasterEffectCollection;
class TextBox;
class TextBoxRenderData;
class WordRenderData;

// the level of a text's render tree an effect works on
enum class TextEffectTarget : short
{
    letters = 0,
    words = 1,
    lines = 2
};

bool ptXLess(const QPointF& a, const QPointF& b);
// A step through four points sorted by x, flat at each point with smoothness 1.
QrealSnapshot diminishGuide(qreal scale, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                            const QPointF& p4, qreal smoothness);
// 0 at shift and every whole period from it, 1 half way between, keyed from at most
// one period before 0 to two periods past width.
QrealSnapshot cyclicalGuide(qreal scale, qreal period, qreal shift, qreal smoothness, qreal width);

// Moves, turns, scales and fades the letters, words or lines of a text box, each by
// an influence that two guides give at its place along the text, and hands them its
// own path and raster effects with that influence.
class TextEffect : public kEffect
{
    Q_OBJECT
public:
    TextEffect();
    ~TextEffect() override;

    QMimeData* SWT_createMimeData() override;
    // drags of raster effects go to the effect's own raster effects
    bool SWT_dropSupport(const QMimeData* data) override;
    bool SWT_drop(const QMimeData* data) override;
    void prp_drawCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale,
                                bool ctrlShiftPressed) override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    // the list holding text effects makes nothing but text effects
    void writeIdentifier(kWriteStream&) const override {}
    void writeIdentifierXKL(QDomElement&) const override {}

    // one frame's text render data, at its relative frame
    void apply(TextBoxRenderData* data) const;
    void applyToLetter(LetterRenderData* letter, qreal influence) const;
    void applyToWord(WordRenderData* word, qreal influence) const;
    void applyToLine(LineRenderData* line, qreal influence) const;
    // the effect's transform, weighted by influence, about position
    QMatrix getTransform(qreal relFrame, qreal influence, const QPointF& position) const;

    // the font size and the last rendered width of the text box holding the effect,
    // 0 without one
    qreal getGuideLineHeight() const;
    qreal getGuideLineWidth() const;
    TextEffectTarget target() const;
    TextBox* getTextBox() const;

    QrealAnimator* getInfluence() const { return mInfluence.get(); }
    ComboBoxProperty* getTarget() const { return mTarget.get(); }
    QrealAnimator* getMinInfluence() const { return mMinInfluence.get(); }
    QrealAnimator* getDiminishInfluence() const { return mDiminishInfluence.get(); }
    QPointFAnimator* getGuidePoint(int index) const { return mPoints[index].get(); }
    QrealAnimator* getDiminishSmoothness() const { return mDiminishSmoothness.get(); }
    QrealAnimator* getPeriodicInfluence() const { return mPeriodicInfluence.get(); }
    QrealAnimator* getPeriod() const { return mPeriod.get(); }
    QrealAnimator* getShift() const { return mShift.get(); }
    QrealAnimator* getPeriodicSmoothness() const { return mPeriodicSmoothness.get(); }
    AdvancedTransformAnimator* getTransformValues() const { return mTransform.get(); }
    PathEffectCollection* getPathEffects() const { return mPathEffects.get(); }
    PathEffectCollection* getFillEffects() const { return mFillEffects.get(); }
    PathEffectCollection* getOutlineBaseEffects() const { return mOutlineBaseEffects.get(); }
    PathEffectCollection* getOutlineEffects() const { return mOutlineEffects.get(); }
    RasterEffectCollection* getRasterEffects() const { return mRasterEffects.get(); }

private:
    // the transform and opacity of one element at its frame
    template <class E> void applyTransformTo(E* element, qreal influence) const;
    void addRasterEffects(BoxRenderData* element, qreal influence) const;

    qsptr<QrealAnimator> mInfluence;
    qsptr<ComboBoxProperty> mTarget;
    qsptr<QrealAnimator> mMinInfluence;
    qsptr<StaticComplexAnimator> mDiminish;
    qsptr<QrealAnimator> mDiminishInfluence;
    qsptr<QPointFAnimator> mPoints[4];
    qsptr<QrealAnimator> mDiminishSmoothness;
    qsptr<StaticComplexAnimator> mPeriodic;
    qsptr<QrealAnimator> mPeriodicInfluence;
    qsptr<QrealAnimator> mPeriod;
    qsptr<QrealAnimator> mShift;
    qsptr<QrealAnimator> mPeriodicSmoothness;
    qsptr<AdvancedTransformAnimator> mTransform;
    qsptr<PathEffectCollection> mPathEffects;
    qsptr<PathEffectCollection> mFillEffects;
    qsptr<PathEffectCollection> mOutlineBaseEffects;
    qsptr<PathEffectCollection> mOutlineEffects;
    qsptr<RasterEffectCollection> mRasterEffects;
};

#endif // TEXTEFFECT_H

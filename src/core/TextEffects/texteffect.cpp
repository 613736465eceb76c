/*
 * Weights a text effect over the letters, words or lines of one frame's render data. The applying
 * code turns the animated values into two guides, a bump through four points and a wave, and
 * blends them into an influence for each element at its layout position. That influence scales the
 * transform and opacity and goes along with the path and raster effects. The canvas drawing
 * repeats the handle arithmetic of both guides, so a change to a guide's shape has to be made in
 * both places.
 */
#include "texteffect.h"

#include "Animators/advancedtransformanimator.h"
#include "Animators/comboboxproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/textbox.h"
#include "Boxes/textboxrenderdata.h"
#include "MovablePoints/pointshandler.h"
#include "PathEffects/patheffectcollection.h"
#include "RasterEffects/rastereffectcollection.h"
#include "kmimedata.h"
#include "simplemath.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"
#include "texteffectcollection.h"
#include "texteffectpoint.h"

#include <algorithm>
#include <cmath>

namespace {

qsptr<QrealAnimator> unitValue(const qreal value, const QString& name)
{
    return SelfRef::sCreate<QrealAnimator>(value, 0, 1, 0.1, name);
}

qsptr<PathEffectCollection> pathEffects(const QString& name)
{
    const auto list = SelfRef::sCreate<PathEffectCollection>();
    list->prp_setName(name);
    // shown while empty, so effects can be dropped on them
    list->ca_setHiddenWhenEmpty(false);
    return list;
}

} // namespace

bool ptXLess(const QPointF& a, const QPointF& b)
{
    return a.x() < b.x();
}

// Each key's handles reach towards its neighbours by the smoothness times the gap, at the key's
// own height. With points at x -40, -10, 20 and 50 and smoothness 0.5, the key at -10 gets handles
// at -25 and 5. The points are sorted first, since they can be dragged past each other.
QrealSnapshot diminishGuide(const qreal scale, const QPointF& p1, const QPointF& p2,
                            const QPointF& p3, const QPointF& p4, const qreal smoothness)
{
    QList<QPointF> pts{p1, p2, p3, p4};
    std::sort(pts.begin(), pts.end(), ptXLess);
    QrealSnapshot result(0, 1, scale);
    for (int i = 0; i < pts.count(); i++) {
        const QPointF& pt = pts.at(i);
        // The end points count as their own neighbours, so their outer handles lie on the key
        // itself.
        const QPointF& prev = pts.at(qMax(0, i - 1));
        const QPointF& next = pts.at(qMin(pts.count() - 1, i + 1));
        result.appendKey(pt.x() - smoothness * (pt.x() - prev.x()), pt.y(), pt.x(), pt.y(),
                         pt.x() + smoothness * (next.x() - pt.x()), pt.y());
    }
    return result;
}

// The period must be above 0, as it divides the shift and steps the loop; the animator's lower
// bound of 1 sees to that.
QrealSnapshot cyclicalGuide(const qreal scale, const qreal period, const qreal shift,
                            const qreal smoothness, const qreal width)
{
    QrealSnapshot result(0, 1, scale);
    // Steps by whole periods so that the first low key lies at or before 0 and less than a period
    // from it: shift 70 with period 50 gives n = 2 and a start at -30, shift -70 gives n = -1 and
    // a start at -20.
    const int n = int(std::ceil(shift / period));
    const qreal end = 2 * period + width;
    const qreal h = period / 2;
    const qreal handle = smoothness * h;
    for (qreal x = shift - n * period; x < end; x += period) {
        result.appendKey(x - handle, 0, x, 0, x + handle, 0);
        result.appendKey(x + h - handle, 1, x + h, 1, x + h + handle, 1);
    }
    return result;
}

// The target names stand in the order of TextEffectTarget, because target() casts the chosen
// index. The diminish influence starts at 1 and the periodic one at 0, so a new effect follows the
// four points alone.
TextEffect::TextEffect()
    : kEffect("text effect"), mInfluence(unitValue(1, "influence")),
      mTarget(
          SelfRef::sCreate<ComboBoxProperty>("target", QStringList{"letters", "words", "lines"})),
      mMinInfluence(unitValue(0, "min influence")),
      mDiminish(SelfRef::sCreate<StaticComplexAnimator>("diminish")),
      mDiminishInfluence(unitValue(1, "influence")),
      mDiminishSmoothness(unitValue(0.5, "smoothness")),
      mPeriodic(SelfRef::sCreate<StaticComplexAnimator>("periodic")),
      mPeriodicInfluence(unitValue(0, "influence")),
      mPeriod(SelfRef::sCreate<QrealAnimator>(50, 1, 9999, 5, "period")),
      mShift(SelfRef::sCreate<QrealAnimator>(0, -9999, 9999, 5, "shift")),
      mPeriodicSmoothness(unitValue(0.5, "smoothness")),
      mTransform(SelfRef::sCreate<AdvancedTransformAnimator>()),
      mPathEffects(pathEffects("path base effects")), mFillEffects(pathEffects("fill effects")),
      mOutlineBaseEffects(pathEffects("outline base effects")),
      mOutlineEffects(pathEffects("outline effects")),
      mRasterEffects(SelfRef::sCreate<RasterEffectCollection>())
{
    mRasterEffects->ca_setHiddenWhenEmpty(false);
    const QPointF defaults[4] = {{-40, 0}, {-10, 1}, {20, 1}, {50, 0}};
    mDiminish->ca_addChild(mDiminishInfluence);
    for (int i = 0; i < 4; i++) {
        // only the guide's value is bounded; x is a distance along the text
        mPoints[i] = SelfRef::sCreate<QPointFAnimator>("point " + QString::number(i + 1));
        mPoints[i]->getYAnimator()->setValueRange(0, 1);
        mPoints[i]->getYAnimator()->setPrefferedValueStep(0.1);
        mPoints[i]->setBaseValue(defaults[i]);
        mDiminish->ca_addChild(mPoints[i]);
    }
    mDiminish->ca_addChild(mDiminishSmoothness);

    mPeriodic->ca_addChild(mPeriodicInfluence);
    mPeriodic->ca_addChild(mPeriod);
    mPeriodic->ca_addChild(mShift);
    mPeriodic->ca_addChild(mPeriodicSmoothness);

    ca_addChild(mInfluence);
    ca_addChild(mTarget);
    ca_addChild(mMinInfluence);
    ca_addChild(mDiminish);
    ca_addChild(mPeriodic);
    ca_addChild(mTransform);
    ca_addChild(mPathEffects);
    ca_addChild(mFillEffects);
    ca_addChild(mOutlineBaseEffects);
    ca_addChild(mOutlineEffects);
    ca_addChild(mRasterEffects);
    // collapsed rows show the value that matters most
    ca_setRowProperty(mInfluence.get());
    mDiminish->ca_setRowProperty(mDiminishInfluence.get());
    mPeriodic->ca_setRowProperty(mPeriodicInfluence.get());

    // Each canvas point keeps a plain pointer to this effect, so the points must not be used once
    // the effect is gone.
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    for (const auto& point : mPoints)
        handler->appendPt(StdSelfRef::sCreate<TextEffectPoint>(point.get(), this));
    setPointsHandler(handler);
}

TextEffect::~TextEffect() = default;

TextEffectTarget TextEffect::target() const
{
    return TextEffectTarget(short(mTarget->getCurrentValue()));
}

// Climbs to the nearest text box above; null while the effect is not in one, which the two size
// getters turn into 0.
TextBox* TextEffect::getTextBox() const
{
    for (auto parent = getParent(); parent; parent = parent->getParent()) {
        if (const auto box = qobject_cast<TextBox*>(parent))
            return box;
    }
    return nullptr;
}

qreal TextEffect::getGuideLineHeight() const
{
    const auto box = getTextBox();
    return box ? box->getFontSize() : 0;
}

qreal TextEffect::getGuideLineWidth() const
{
    const auto box = getTextBox();
    return box ? box->getRelBoundingRect().width() : 0;
}

// applying

void TextEffect::apply(TextBoxRenderData* const data) const
{
    const qreal f = data->fRelFrame;
    const qreal v = mInfluence->getEffectiveValue(f);
    // An influence near zero leaves the frame untouched, even when the minimum influence is above
    // 0. The same holds below when both guide weights are zero.
    if (isZero4Dec(v))
        return;
    const qreal m = mMinInfluence->getEffectiveValue(f);
    const qreal d = mDiminishInfluence->getEffectiveValue(f);
    const qreal p = mPeriodicInfluence->getEffectiveValue(f);
    if (isZero4Dec(d + p))
        return;
    // s lifts each guide by the part of the weight that it does not hold itself. At full
    // influence, d = 1 and p = 0 make a the diminish guide and b a constant 1; with d = 1 and p =
    // 0.5, b runs from 0.5 to 1 as the wave runs from 0 to 1.
    const qreal s = qMin(1., d + p);
    const QrealSnapshot diminish =
        diminishGuide(v, mPoints[0]->getEffectiveValue(f), mPoints[1]->getEffectiveValue(f),
                      mPoints[2]->getEffectiveValue(f), mPoints[3]->getEffectiveValue(f),
                      mDiminishSmoothness->getEffectiveValue(f));
    const QrealSnapshot periodic =
        cyclicalGuide(v, mPeriod->getEffectiveValue(f), mShift->getEffectiveValue(f),
                      mPeriodicSmoothness->getEffectiveValue(f), getGuideLineWidth());
    const auto influenceAt = [&](const qreal x) {
        const qreal a = diminish.getValue(x) * d + s - d;
        const qreal b = periodic.getValue(x) * p + s - p;
        return qMax(qMin(1., a * b), m);
    };

    // Lines are placed by y and their words are then not visited; words and letters are placed by
    // x. The guides are read at the layout position, while the transform turns about the current
    // one.
    const TextEffectTarget level = target();
    for (const auto& line : data->fLines) {
        if (level == TextEffectTarget::lines) {
            applyToLine(line.get(), influenceAt(line->fLayoutPosition.y()));
            continue;
        }
        for (const auto& word : line->fWords) {
            if (level == TextEffectTarget::words) {
                applyToWord(word.get(), influenceAt(word->fLayoutPosition.x()));
                continue;
            }
            if (level != TextEffectTarget::letters)
                return;
            for (const auto& letter : word->fLetters)
                applyToLetter(letter.get(), influenceAt(letter->fLayoutPosition.x()));
        }
    }
}

// Qt puts each later call in front, so a point is first moved by -c, then scaled, turned and moved
// to its place. The pivot is relative to position and not weighted. Influence 0 gives the
// identity; at 0.5 a scale of 2 becomes 1.5 and a turn of 90 degrees becomes 45.
QMatrix TextEffect::getTransform(const qreal relFrame, const qreal influence,
                                 const QPointF& position) const
{
    const QPointF c = position + mTransform->getPivot(relFrame);
    const QPointF t = mTransform->getPosAnimator()->getEffectiveValue(relFrame);
    const qreal r = mTransform->getRotAnimator()->getEffectiveValue(relFrame);
    const QPointF scale = mTransform->getScaleAnimator()->getEffectiveValue(relFrame);
    QMatrix result;
    result.translate(c.x() + influence * t.x(), c.y() + influence * t.y());
    result.rotate(influence * r);
    result.scale(1 + influence * (scale.x() - 1), 1 + influence * (scale.y() - 1));
    result.translate(-c.x(), -c.y());
    return result;
}

template <class E> void TextEffect::applyTransformTo(E* const element, const qreal influence) const
{
    if (isZero4Dec(influence))
        return;
    const qreal f = element->fRelFrame;
    const qreal opacity = mTransform->getOpacity(f);
    element->applyTransform(getTransform(f, influence, element->fCurrentPosition));
    // Opacity is in percent and is blended towards 1: 40 at influence 0.5 gives 0.7. Multiplying
    // lets several effects on one element combine.
    element->fOpacity *= (opacity * 0.01 - 1) * influence + 1;
}

void TextEffect::addRasterEffects(BoxRenderData* const element, const qreal influence) const
{
    mRasterEffects->addEffects(element->fRelFrame, element, influence);
}

// Only letters take path effects; words and lines get the transform and raster effects alone. The
// effects are handed over even at an influence near 0, where the transform is skipped.
void TextEffect::applyToLetter(LetterRenderData* const letter, const qreal influence) const
{
    applyTransformTo(letter, influence);
    const qreal f = letter->fRelFrame;
    mPathEffects->addEffects(f, letter->fPathEffects, influence);
    mFillEffects->addEffects(f, letter->fFillEffects, influence);
    mOutlineBaseEffects->addEffects(f, letter->fOutlineBaseEffects, influence);
    mOutlineEffects->addEffects(f, letter->fOutlineEffects, influence);
    addRasterEffects(letter, influence);
}

void TextEffect::applyToWord(WordRenderData* const word, const qreal influence) const
{
    applyTransformTo(word, influence);
    addRasterEffects(word, influence);
}

void TextEffect::applyToLine(LineRenderData* const line, const qreal influence) const
{
    applyTransformTo(line, influence);
    addRasterEffects(line, influence);
}

// the tree view

QMimeData* TextEffect::SWT_createMimeData()
{
    return new kMimeData(QList<QObject*>{this});
}

bool TextEffect::SWT_dropSupport(const QMimeData* const data)
{
    return mRasterEffects->SWT_dropSupport(data);
}

bool TextEffect::SWT_drop(const QMimeData* const data)
{
    // A drop that the raster effects do not support is turned down before it reaches them.
    if (!mRasterEffects->SWT_dropSupport(data))
        return false;
    return mRasterEffects->SWT_drop(data);
}

void TextEffect::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    // The type is marked when the first effect fills the menu, so further effects sharing the menu
    // do not add the entry again.
    if (menu->hasActionsForType<TextEffect>())
        return;
    menu->addedActionsForType<TextEffect>();
    kEffect::prp_setupTreeViewMenu(menu);
    const auto remove = menu->addAction("Delete Effect(s)");
    menu->connectAction<TextEffect>(this, remove, [](TextEffect* effect) {
        if (const auto list = dynamic_cast<TextEffectCollection*>(effect->getParent()))
            list->removeChild(effect->ref<TextEffect>());
    });
}

// the guides on the canvas

void TextEffect::prp_drawCanvasControls(kCanvas* const canvas, const CanvasMode mode,
                                        const float invScale, const bool ctrlShiftPressed)
{
    if (mode != CanvasMode::pointTransform || !isVisible())
        return;
    QPointF pts[4];
    for (int i = 0; i < 4; i++)
        pts[i] = mPoints[i]->getEffectiveValue();
    // The same order as in diminishGuide(), so that the curve joins the points from left to right
    // however they were dragged.
    std::sort(pts, pts + 4, ptXLess);
    const qreal s = mDiminishSmoothness->getEffectiveValue();
    const qreal h = getGuideLineHeight();

    kPath diminish;
    diminish.moveTo(float(pts[0].x()), float(-h * pts[0].y()));
    // The control points match the guide's handles: with s = 0.5 both lie half way between a and b
    // in x, one at the height of a and one at that of b. y is negated because the canvas runs
    // downwards, so value 1 lies at -h.
    for (int i = 1; i < 4; i++) {
        const QPointF& a = pts[i - 1];
        const QPointF& b = pts[i];
        diminish.cubicTo(float((1 - s) * a.x() + s * b.x()), float(-h * a.y()),
                         float((1 - s) * b.x() + s * a.x()), float(-h * b.y()), float(b.x()),
                         float(-h * b.y()));
    }
    const float minX = float(pts[0].x());
    const float maxX = float(pts[3].x());
    kPath top;
    top.moveTo(minX, float(-h)).lineTo(maxX, float(-h));
    kPath base;
    base.moveTo(minX, 0).lineTo(maxX, 0);

    kPath wave;
    // The wave hangs below the baseline, with value 0 at h and value 1 at 0, apart from the
    // diminish curve above it. It is drawn only while it has weight.
    if (!isZero4Dec(mPeriodicInfluence->getEffectiveValue())) {
        const qreal period = mPeriod->getEffectiveValue();
        const qreal shift = mShift->getEffectiveValue();
        const qreal sp = mPeriodicSmoothness->getEffectiveValue();
        const int n = int(std::ceil(shift / period));
        const qreal x0 = shift - n * period;
        const qreal end = getGuideLineWidth() + period;
        const qreal q = period / 2;
        wave.moveTo(float(x0), float(h));
        for (qreal x = x0 + q; x < end; x += period) {
            wave.cubicTo(float((1 - sp) * (x - q) + sp * x), float(h),
                         float(sp * (x - q) + (1 - sp) * x), 0, float(x), 0);
            wave.cubicTo(float((1 - sp) * x + sp * (x + q)), 0, float(sp * x + (1 - sp) * (x + q)),
                         float(h), float(x + q), float(h));
        }
    }

    // The class name is needed, as TextEffect::getTransform() hides the base method. For lines the
    // quarter turn is applied first and takes (x, y) to (-y, x), which puts the guides where
    // TextEffectPoint puts its points.
    QTransform transform = toSkMatrix(Property::getTransform());
    // lines are placed down the text: the guides run down it too
    if (target() == TextEffectTarget::lines)
        transform = QTransform(0, 1, -1, 0, 0, 0) * transform;
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    SkiaHelpers::drawOutlineOverlay(canvas, top, invScale, transform, true, 5 * invScale, blue);
    SkiaHelpers::drawOutlineOverlay(canvas, base, invScale, transform, true, 5 * invScale, blue);
    SkiaHelpers::drawOutlineOverlay(canvas, diminish, invScale, transform, red);
    if (!wave.isEmpty())
        SkiaHelpers::drawOutlineOverlay(canvas, wave, invScale, transform, red);
    kEffect::prp_drawCanvasControls(canvas, CanvasMode::pointTransform, invScale, ctrlShiftPressed);
}

/*
 * Describes how a brush paints an outline, with one brush and four curves along the stroke, and
 * fills in the stroke settings for a given frame. The brush is kept as a plain pointer beside a
 * weak reference, and getBrush hands out the pointer only while that reference lives. setBrush is
 * the undoable way in; the readers use setReadBrush, which adds no undo and keeps the names of a
 * brush it cannot find, so that the next save can write them back.
 */
#include "brushsettingsanimator.h"

#include "Paint/brushcollectiondata.h"
#include "Paint/brushcost.h"
#include "Paint/brushreach.h"
#include "Paint/simplebrushwrapper.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xklexporthelpers.h"
#include "qcubicsegment1danimator.h"
#include "updatestrokesettings.h"

#include <QDomElement>

#include <limits>

namespace {

qsptr<qCubicSegment1DAnimator> constantCurve(const QString& name, const double highest,
                                             const QString& why)
{
    const auto curve = SelfRef::sCreate<qCubicSegment1DAnimator>(name);
    curve->setValueRange(0, highest, why);
    // All four control values are 1, so the curve is flat at 1 along the whole stroke until it is
    // edited.
    curve->setCurrentValue(qCubicSegment1D(1, 1, 1, 1));
    return curve;
}

// passes null once the brush is gone
std::function<void()> brushSetter(BrushSettingsAnimator* settings, SimpleBrushWrapper* brush)
{
    // Held weakly, so an undo step does not keep the brush alive. For a null brush the reference
    // stays empty, which counts as expired, so null is passed on then too.
    std::weak_ptr<StdSelfRef> ref;
    if (brush)
        ref = brush->weakSelf();
    return [settings, ref, brush]() { settings->setBrush(ref.expired() ? nullptr : brush); };
}

} // namespace

BrushSettingsAnimator::BrushSettingsAnimator()
    : StaticComplexAnimator(QStringLiteral("brush settings")),
      // What the brush check holds a brush to, or the library takes: past them a stroke may
      // never end, and the library complains of a step back in time.
      mWidthCurve(constantCurve(QStringLiteral("width"), BrushReach::sMaxDabRadius,
                                "no dab is larger, even on an outline one pixel wide")),
      mPressureCurve(constantCurve(QStringLiteral("pressure"), BrushCost::sPressureTop,
                                   "the pressure the brush check reads a brush over")),
      mSpacingCurve(
          constantCurve(QStringLiteral("spacing"),
                        BrushCost::sSettingLimit(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS),
                        "the most dabs a radius the brush check lets a brush make")),
      mTimeCurve(constantCurve(QStringLiteral("time"), std::numeric_limits<double>::infinity(),
                               "the seconds a segment of the outline takes"))
{
    ca_addChild(mWidthCurve);
    ca_addChild(mPressureCurve);
    ca_addChild(mSpacingCurve);
    ca_addChild(mTimeCurve);
}

SimpleBrushWrapper* BrushSettingsAnimator::getBrush() const
{
    return mBrushRef.expired() ? nullptr : mBrush;
}

void BrushSettingsAnimator::setBrush(SimpleBrushWrapper* brush)
{
    // Read through getBrush, so a brush that is already gone counts as none and its stale pointer
    // is neither compared nor recorded.
    const auto oldBrush = getBrush();
    if (brush == oldBrush)
        return;
    prp_pushUndoRedoName(prp_getName() + " Change");
    UndoRedo ur;
    ur.fUndo = brushSetter(this, oldBrush);
    ur.fRedo = brushSetter(this, brush);
    prp_addUndoRedo(ur);
    // The names of a missing brush are left alone here. A live brush takes precedence over them
    // when saving, and if undo goes back to no brush they are written again.
    setBrushVar(brush);
    prp_afterWholeInfluenceRangeChanged();
    emit brushChanged(brush);
}

void BrushSettingsAnimator::setBrushVar(SimpleBrushWrapper* brush)
{
    if (brush)
        mBrushRef = brush->ref<StdSelfRef>();
    else
        mBrushRef.reset();
    mBrush = brush;
}

void BrushSettingsAnimator::setReadBrush(const QString& collection, const QString& name)
{
    const auto brush = BrushCollectionData::sFindBrush(collection, name);
    setBrushVar(brush);
    // A brush that was found clears the names kept from an earlier read, so they only ever tell of
    // the latest one.
    mMissingCollection = brush ? QString() : collection;
    mMissingName = brush ? QString() : name;
}

QString BrushSettingsAnimator::savedCollectionName() const
{
    const auto brush = getBrush();
    return brush ? brush->getCollectionName() : mMissingCollection;
}

QString BrushSettingsAnimator::savedBrushName() const
{
    const auto brush = getBrush();
    return brush ? brush->getBrushName() : mMissingName;
}

void BrushSettingsAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    // The curves come first, then the collection and the brush name; the reader relies on this
    // order.
    StaticComplexAnimator::prp_writeProperty_impl(dst);
    dst << savedCollectionName();
    dst << savedBrushName();
}

void BrushSettingsAnimator::prp_readProperty_impl(kReadStream& src)
{
    StaticComplexAnimator::prp_readProperty_impl(src);
    QString collection;
    QString name;
    src >> collection;
    src >> name;
    setReadBrush(collection, name);
}

QDomElement BrushSettingsAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = StaticComplexAnimator::prp_writePropertyXKL_impl(exp);
    auto brushEle = XklExportHelpers::brushToElement(getBrush(), exp.getDocument());
    // The missing names can outlast the choice of another brush, so they are written only while
    // there is no brush.
    if (!getBrush() && hasMissingBrush()) {
        brushEle.setAttribute("collection", mMissingCollection);
        brushEle.setAttribute("name", mMissingName);
    }
    ele.appendChild(brushEle);
    return ele;
}

void BrushSettingsAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    StaticComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
    // Without a Brush element both names are empty, so nothing is kept as missing.
    const auto brushEle = ele.firstChildElement("Brush");
    setReadBrush(brushEle.attribute("collection"), brushEle.attribute("name"));
}

void BrushSettingsAnimator::setupStrokeSettings(const qreal relFrame,
                                                UpdateStrokeSettings& settings) const
{
    const auto brush = getBrush();
    if (!brush)
        return;
    // The stroke gets a duplicate, not the brush held here. It can be null, and the curves below
    // are filled in all the same.
    settings.fStrokeBrush = brush->createDuplicate();
    // the outline then draws nothing; saying so at every frame would flood the user
    if (!settings.fStrokeBrush && brush->takeDuplicateReport()) {
        gPrintException(false, "Could not load the brush '" + brush->getCollectionName() + "/" +
                                   brush->getBrushName() + "': its outline is not drawn");
    }
    settings.fTimeCurve = mTimeCurve->getValueAtRelFrame(relFrame);
    const auto width = mWidthCurve->getValueAtRelFrame(relFrame);
    const double w = settings.fOutlineWidth;
    // The width curve is a factor on the outline width, not a length: values from 0.5 to 1 on an
    // outline of 10 give 5 to 10. Scaling all four control values scales the curve at every point.
    // The caller must have set fOutlineWidth before this call.
    settings.fWidthCurve =
        qCubicSegment1D(width.p0() * w, width.c1() * w, width.c2() * w, width.p1() * w);
    // Pressure and spacing, like time, do not depend on the outline width and go over unscaled.
    settings.fPressureCurve = mPressureCurve->getValueAtRelFrame(relFrame);
    settings.fSpacingCurve = mSpacingCurve->getValueAtRelFrame(relFrame);
}

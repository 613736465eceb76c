/*
 * Holds how a path's outline is drawn: width, cap, join, composition mode and, for brush paint,
 * brush settings, on top of the paint kept by the base class. Callers take the stroke for the
 * current frame or for a given one, and while values are held the width comes from a stored copy.
 * The brush settings are made by getBrushSettings on first need, so other code must go through it
 * or allow for null. The binary record and the XML element each have a write and a read method
 * that must stay in step.
 */
#include "outlinesettingsanimator.h"

#include "Paint/simplebrushwrapper.h"
#include "ReadWrite/defaultrecord.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "brushsettingsanimator.h"
#include "document.h"
#include "qrealaction.h"
#include "qrealanimator.h"
#include "simplemath.h"
#include "updatestrokesettings.h"

#include <QDomElement>

namespace {

// the composition modes QPainter knows, the raster operations included
constexpr int sLastCompositionMode = QPainter::RasterOp_NotDestination;

const char* capName(const kStrokeStyle::Cap cap)
{
    switch (cap) {
    case kStrokeStyle::Cap::butt:
        return "butt";
    case kStrokeStyle::Cap::round:
        return "round";
    default:
        return "square";
    }
}

const char* joinName(const kStrokeStyle::Join join)
{
    switch (join) {
    case kStrokeStyle::Join::miter:
        return "miter";
    case kStrokeStyle::Join::round:
        return "round";
    default:
        return "bevel";
    }
}

// Any text but the two names, a missing attribute included, gives square.
kStrokeStyle::Cap capFromName(const QString& name)
{
    if (name == "butt")
        return kStrokeStyle::Cap::butt;
    if (name == "round")
        return kStrokeStyle::Cap::round;
    return kStrokeStyle::Cap::square;
}

// Any text but the two names, a missing attribute included, gives bevel.
kStrokeStyle::Join joinFromName(const QString& name)
{
    if (name == "miter")
        return kStrokeStyle::Join::miter;
    if (name == "round")
        return kStrokeStyle::Join::round;
    return kStrokeStyle::Join::bevel;
}

// Built at the first call and then shared. It takes the place of brush settings that have not been
// made when a record is written or read.
const DefaultRecord& defaultBrushRecord()
{
    static const DefaultRecord record([]() { return SelfRef::sCreate<BrushSettingsAnimator>(); });
    return record;
}

} // namespace

OutlineSettingsAnimator::OutlineSettingsAnimator(BoundingBox* target)
    : PaintSettingsAnimator(QStringLiteral("outline"), target),
      mLineWidth(SelfRef::sCreate<QrealAnimator>(1, 0, 999, 1, QStringLiteral("thickness")))
{
    // Only the width becomes a child here; the brush settings join the children when the paint
    // type turns to brush.
    ca_addChild(mLineWidth);
}

// Makes the settings even though it is const, which is why mBrushSettings is mutable. A handler
// that was set earlier is connected at that point, provided its context object still lives.
BrushSettingsAnimator* OutlineSettingsAnimator::getBrushSettings() const
{
    if (!mBrushSettings) {
        mBrushSettings = SelfRef::sCreate<BrushSettingsAnimator>();
        if (mBrushChanged && mBrushChangedContext) {
            QObject::connect(mBrushSettings.get(), &BrushSettingsAnimator::brushChanged,
                             mBrushChangedContext.data(), mBrushChanged);
        }
    }
    return mBrushSettings.get();
}

void OutlineSettingsAnimator::setBrushChangedHandler(
    QObject* const context, const std::function<void(SimpleBrushWrapper*)>& handler)
{
    // Kept even when no brush settings exist yet, so that getBrushSettings can connect the handler
    // later; settings that already exist are connected at once below.
    mBrushChangedContext = context;
    mBrushChanged = handler;
    if (mBrushSettings) {
        QObject::connect(mBrushSettings.get(), &BrushSettingsAnimator::brushChanged, context,
                         handler);
    }
}

qreal OutlineSettingsAnimator::getCurrentStrokeWidth() const
{
    return mLineWidth->getEffectiveValue();
}

void OutlineSettingsAnimator::setCurrentStrokeWidth(const qreal width)
{
    mLineWidth->setCurrentBaseValue(width);
}

void OutlineSettingsAnimator::strokeWidthAction(const QrealAction& action)
{
    // The action's value is read only for a set step; the other steps open, finish or cancel the
    // transform around it.
    switch (action.fType) {
    case QrealAction::Type::startTransform:
        mLineWidth->prp_startTransform();
        break;
    case QrealAction::Type::set:
        mLineWidth->setCurrentBaseValue(action.fValue);
        break;
    case QrealAction::Type::finishTransform:
        mLineWidth->prp_finishTransform();
        break;
    case QrealAction::Type::cancelTransform:
        mLineWidth->prp_cancelTransform();
        break;
    }
}

bool OutlineSettingsAnimator::nonZeroLineWidth() const
{
    return !isZero4Dec(getCurrentStrokeWidth());
}

void OutlineSettingsAnimator::setCapStyle(const kStrokeStyle::Cap cap)
{
    // Setting the present cap again leaves no undo step and causes no update.
    if (cap == mCapStyle)
        return;
    // Recorded before the field changes, while mCapStyle is still the old value. Undo and redo
    // come back through this setter, so the range update below runs for them too.
    prp_addValueUndoRedo(prp_getName() + " Change", mCapStyle, cap,
                         [this](const kStrokeStyle::Cap c) { setCapStyle(c); });
    mCapStyle = cap;
    prp_afterWholeInfluenceRangeChanged();
}

void OutlineSettingsAnimator::setJoinStyle(const kStrokeStyle::Join join)
{
    if (join == mJoinStyle)
        return;
    // Same order as in setCapStyle: the old join must be recorded before it is overwritten.
    prp_addValueUndoRedo(prp_getName() + " Change", mJoinStyle, join,
                         [this](const kStrokeStyle::Join j) { setJoinStyle(j); });
    mJoinStyle = join;
    prp_afterWholeInfluenceRangeChanged();
}

void OutlineSettingsAnimator::setStrokerSettingsSk(kStrokeStyle* stroker) const
{
    stroker->width = static_cast<float>(getCurrentStrokeWidth());
    stroker->cap = mCapStyle;
    stroker->join = mJoinStyle;
}

// Stores the width's current value for widthAt to use while values hold; mHeldWidth is mutable
// because this method is const.
void OutlineSettingsAnimator::holdValues() const
{
    PaintSettingsAnimator::holdValues();
    mHeldWidth = mLineWidth->getEffectiveValue();
}

// While values hold, relFrame is ignored and the held width is returned whatever the frame.
qreal OutlineSettingsAnimator::widthAt(const qreal relFrame) const
{
    return valuesHold() ? mHeldWidth : mLineWidth->getEffectiveValue(relFrame);
}

void OutlineSettingsAnimator::setStrokerSettingsForRelFrameSk(const qreal relFrame,
                                                              kStrokeStyle* stroker) const
{
    // Only the width depends on the frame; cap and join have one value for the whole time line.
    stroker->width = static_cast<float>(widthAt(relFrame));
    stroker->cap = mCapStyle;
    stroker->join = mJoinStyle;
}

void OutlineSettingsAnimator::setupStrokeSettings(const qreal relFrame,
                                                  UpdateStrokeSettings& settings) const
{
    setupPaintSettings(relFrame, settings);
    settings.fOutlineWidth = widthAt(relFrame);
}

void OutlineSettingsAnimator::duplicateStrokeSettingsNotAnim(OutlineSettingsAnimator* source)
{
    // A null source is still passed to the paint copy but leaves the width alone. The width takes
    // the source's current value, not its keys.
    duplicatePaintSettingsNotAnim(source);
    if (source)
        mLineWidth->setCurrentBaseValue(source->getCurrentStrokeWidth());
}

void OutlineSettingsAnimator::saveSVG(SvgExporter& exp, QDomElement& parent,
                                      const iValueRange& range, const bool asFill) const
{
    PaintSettingsAnimator::saveSVG(exp, parent, range, asFill ? "fill" : "stroke");
    // An outline exported as a filled shape has its width, ends and corners in the shape already,
    // so the stroke attributes are left out.
    if (asFill)
        return;
    // the ends and corners of dashes and open paths look as they render here
    parent.setAttribute("stroke-linecap", capName(mCapStyle));
    parent.setAttribute("stroke-linejoin", joinName(mJoinStyle));
    const auto width = mLineWidth.get();
    width->saveSVG(
        exp, parent, range, "stroke-width",
        [width](const int relFrame) { return QString::number(width->getEffectiveValue(relFrame)); },
        QString("linear"));
}

// paint type

void OutlineSettingsAnimator::showHideChildrenBeforeChaningPaintType(const PaintType newType)
{
    PaintSettingsAnimator::showHideChildrenBeforeChaningPaintType(newType);
    // Relies on getPaintType still giving the old type: the brush child leaves with the old type
    // and comes back with the new one, so brush to brush removes and adds it again.
    if (getPaintType() == PaintType::brush)
        ca_removeChild(mBrushSettings);
    if (newType == PaintType::brush) {
        // Called only so that mBrushSettings exists before it is added.
        getBrushSettings();
        ca_addChild(mBrushSettings);
    }
}

void OutlineSettingsAnimator::setPaintType(const PaintType type)
{
    PaintSettingsAnimator::setPaintType(type);
    // The type is tested first, so other paints do not cause brush settings to be made.
    if (type != PaintType::brush || getBrushSettings()->getBrush())
        return;
    // a brush saved here but not installed stays named rather than replaced
    if (mBrushSettings->hasMissingBrush())
        return;
    // Without a document the brush is set to null.
    const auto document = Document::sInstance;
    mBrushSettings->setBrush(document ? document->getOutlineBrush() : nullptr);
}

QDomElement OutlineSettingsAnimator::writeBrushPaint(const XklExporter& exp) const
{
    return getBrushSettings()->prp_writePropertyXKL(exp);
}

void OutlineSettingsAnimator::readBrushPaint(const QDomElement& ele, const XklImporter& imp)
{
    // When the element is absent, no brush settings are made.
    const auto brushEle = ele.firstChildElement("BrushSettings");
    if (!brushEle.isNull())
        getBrushSettings()->prp_readPropertyXKL(brushEle, imp);
}

// records

void OutlineSettingsAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    // The order is fixed: paint, width, brush, then the cap in four bytes, the join in one and the
    // mode in four. prp_readProperty_impl takes the same order and sizes, so a change to one needs
    // the same change to the other.
    PaintSettingsAnimator::prp_writeProperty_impl(dst);
    mLineWidth->prp_writeProperty(dst);
    // The pointer may be null here; the default record then fills the brush's place and the layout
    // stays the same.
    defaultBrushRecord().write(dst, mBrushSettings.get());
    const qint32 cap = static_cast<qint32>(mCapStyle);
    const qint8 join = static_cast<qint8>(mJoinStyle);
    const qint32 mode = static_cast<qint32>(mOutlineCompositionMode);
    dst.write(&cap, sizeof(cap));
    dst.write(&join, sizeof(join));
    dst.write(&mode, sizeof(mode));
}

void OutlineSettingsAnimator::prp_readProperty_impl(kReadStream& src)
{
    PaintSettingsAnimator::prp_readProperty_impl(src);
    mLineWidth->prp_readProperty(src);
    // The callback gives the record a way to make the brush settings when they do not exist yet.
    defaultBrushRecord().read(src, mBrushSettings.get(), [this]() { return getBrushSettings(); });
    qint32 cap;
    qint8 join;
    qint32 mode;
    src.read(&cap, sizeof(cap));
    src.read(&join, sizeof(join));
    src.read(&mode, sizeof(mode));
    // The numbers come from a file, so each is checked against the first and last enumerator
    // before it is kept.
    mCapStyle =
        gCheckedEnum(int(cap), kStrokeStyle::Cap::butt, kStrokeStyle::Cap::square, "cap style");
    mJoinStyle =
        gCheckedEnum(int(join), kStrokeStyle::Join::miter, kStrokeStyle::Join::bevel, "join style");
    mOutlineCompositionMode = gCheckedEnum(
        int(mode), QPainter::CompositionMode_SourceOver,
        static_cast<QPainter::CompositionMode>(sLastCompositionMode), "composition mode");
}

QDomElement OutlineSettingsAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = PaintSettingsAnimator::prp_writePropertyXKL_impl(exp);
    ele.appendChild(mLineWidth->prp_writeNamedPropertyXKL("Width", exp));
    ele.setAttribute("stroke-linecap", capName(mCapStyle));
    ele.setAttribute("stroke-linejoin", joinName(mJoinStyle));
    return ele;
}

void OutlineSettingsAnimator::prp_readPropertyXKL_impl(const QDomElement& ele,
                                                       const XklImporter& imp)
{
    PaintSettingsAnimator::prp_readPropertyXKL_impl(ele, imp);
    const auto widthEle = ele.firstChildElement("Width");
    // Without a Width element the width keeps its present value, whereas cap and join are always
    // set from their attributes.
    if (!widthEle.isNull())
        mLineWidth->prp_readPropertyXKL(widthEle, imp);
    mCapStyle = capFromName(ele.attribute("stroke-linecap"));
    mJoinStyle = joinFromName(ele.attribute("stroke-linejoin"));
}

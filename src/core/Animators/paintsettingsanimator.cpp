/*
 * Keeps the paint of a box side in step with its type and hands it to rendering, records and SVG.
 * Changing the type or gradient swaps child animators, refreshes the gradient points and asks the
 * target box to update. Colour, points and transform are made lazily, so they may be null until a
 * getter makes them. Reading a record restores the values at once but leaves the gradient to a
 * scheduled task, which binds it without an undo step. setupPaintSettings fills in the values for
 * one frame, from a held colour while nothing needs the frame.
 */
#include "paintsettingsanimator.h"

#include "Boxes/boundingbox.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/defaultrecord.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/readorigin.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"
#include "advancedtransformanimator.h"
#include "canvas.h"
#include "coloranimator.h"
#include "gradient.h"
#include "gradientpoints.h"
#include "qpointfanimator.h"
#include "qrealanimator.h"
#include "sceneboundgradient.h"
#include "svgexporter.h"
#include "updatepaintsettings.h"

#include <QDomElement>

namespace {

// Numbers read from streams and XML pass through here before they are used as a type. The bounds
// are named enumerators, so a type added outside none to brush needs them changed too.
PaintType checkedPaintType(const int value)
{
    return gCheckedEnum(value, PaintType::none, PaintType::brush, "paint type");
}

GradientType checkedGradientType(const int value)
{
    return gCheckedEnum(value, GradientType::linear, GradientType::radial, "gradient type");
}

// a number attribute of the paint's SVG element, animated where the value changes
void saveNumberSVG(const QrealAnimator* value, SvgExporter& exp, QDomElement& ele,
                   const iValueRange& range, const QString& attrName)
{
    value->saveSVG(
        exp, ele, range, attrName,
        [value](const int relFrame) { return QString::number(value->getEffectiveValue(relFrame)); },
        QString("linear"));
}

qsptr<ColorAnimator> newColor()
{
    return SelfRef::sCreate<ColorAnimator>(QStringLiteral("color"));
}

// what a colour holds when made
QColor firstColor()
{
    // Read once from a temporary animator, so a paint without a colour animator can answer with
    // the colour it would start with and need not make one.
    static const QColor color = newColor()->getColor();
    return color;
}

const DefaultRecord& defaultColorRecord()
{
    static const DefaultRecord record([]() { return newColor(); });
    return record;
}

// The points are made without a target box, so one record serves the paints of different boxes.
// Writing and reading share it and so work from the same first values.
const DefaultRecord& defaultPointsRecord()
{
    static const DefaultRecord record([]() { return SelfRef::sCreate<GradientPoints>(nullptr); });
    return record;
}

const DefaultRecord& defaultTransformRecord()
{
    static const DefaultRecord record(
        []() { return SelfRef::sCreate<AdvancedTransformAnimator>(); });
    return record;
}

} // namespace

PaintSettingsAnimator::PaintSettingsAnimator(const QString& name, BoundingBox* target)
    : ComplexAnimator(name), mTarget(target)
{
}

// The parent check leaves alone a gradient that currently sits under another parent, such as
// another paint using it.
PaintSettingsAnimator::~PaintSettingsAnimator()
{
    // a shared gradient goes back under its scene instead of pointing at nothing
    if (mGradient && mGradient->getParent() == this)
        mGradient->setParent(nullptr);
}

void PaintSettingsAnimator::setPaintType(const PaintType type)
{
    if (type == mPaintType)
        return;
    prp_addValueUndoRedo(prp_getName() + " Change", mPaintType, type,
                         [this](const PaintType t) { setPaintType(t); });
    // Must run while mPaintType still holds the old type, because it picks the children to remove
    // from that. The points are updated only after the assignment, since updateGradientPoint looks
    // at the new type.
    showHideChildrenBeforeChaningPaintType(type);
    mPaintType = type;
    updateGradientPoint();
    if (mTarget)
        mTarget->requestGlobalFillStrokeUpdateIfSelected();
    prp_afterWholeInfluenceRangeChanged();
    SWT_setDisabled(type == PaintType::none);
}

void PaintSettingsAnimator::showHideChildrenBeforeChaningPaintType(const PaintType newType)
{
    // Dropping the gradient records an undoable step of its own, after the step for the type.
    // Going from gradient to flat thus leaves two steps, and undoing them in reverse order
    // restores the gradient first and the type second.
    if (mPaintType == PaintType::gradient)
        setGradient(nullptr);
    // Going from flat to brush removes the colour here and adds the same animator back below, so
    // its value and keys carry over.
    if (mPaintType == PaintType::flat || mPaintType == PaintType::brush)
        ca_removeChild(mColor);
    if (newType == PaintType::flat || newType == PaintType::brush) {
        getColorAnimator();
        ca_addChild(mColor);
    }
}

QDomElement PaintSettingsAnimator::writeBrushPaint(const XklExporter&) const
{
    return QDomElement();
}

void PaintSettingsAnimator::readBrushPaint(const QDomElement&, const XklImporter&) {}

Gradient* PaintSettingsAnimator::getGradient() const
{
    return mGradient.data();
}

void PaintSettingsAnimator::setGradient(Gradient* gradient)
{
    if (gradient == mGradient.data())
        return;
    // Only a paint without a gradient gets its points placed on the box. Swapping one gradient for
    // another keeps the points where the user has them.
    if (gradient && !mGradient)
        resetGradientPoints();
    // The steps hold guarded pointers: if the gradient is deleted while a step is still on the
    // undo stack, the step sets no gradient instead of using a dangling one.
    const QPointer<Gradient> oldGradient = mGradient;
    const QPointer<Gradient> newGradient = gradient;
    UndoRedo ur;
    ur.fUndo = [this, oldGradient]() { setGradientVar(oldGradient.data()); };
    ur.fRedo = [this, newGradient]() { setGradientVar(newGradient.data()); };
    prp_addUndoRedo(ur);
    setGradientVar(gradient);
}

// The plain setter behind the undo steps and the lookup after reading. It records nothing and
// leaves the positions of the points alone.
void PaintSettingsAnimator::setGradientVar(Gradient* gradient)
{
    if (gradient == mGradient.data())
        return;
    if (mGradient) {
        ca_removeChild(mGradient->ref<Gradient>());
        ca_removeChild(mGradientPoints);
        ca_removeChild(mGradientTransform);
    }
    mGradient = gradient;
    mGradientConnections.clear();
    if (gradient) {
        // Both are made before they are added as children, and setupPaintSettings relies on this
        // when it uses mGradientPoints without a null check.
        getGradientPoints();
        getGradientTransformAnimator();
        ca_addChild(gradient->ref<Gradient>());
        ca_addChild(mGradientPoints);
        ca_addChild(mGradientTransform);
        mGradientConnections << connect(gradient, &Property::prp_currentFrameChanged, this,
                                        [this]() { updateGradientPoint(); });
        // The gradient has to be let go while it still exists. Once mGradient has turned null by
        // itself, the removal block above is skipped and the points and transform would stay
        // behind as children.
        mGradientConnections << connect(gradient, &Gradient::removed, this,
                                        [this]() { setGradient(nullptr); });
    }
    updateGradientPoint();
    if (mTarget)
        mTarget->requestGlobalFillStrokeUpdateIfSelected();
}

void PaintSettingsAnimator::setGradientType(const GradientType type)
{
    if (type == mGradientType)
        return;
    prp_addValueUndoRedo(prp_getName() + " Change", mGradientType, type,
                         [this](const GradientType t) { setGradientType(t); });
    mGradientType = type;
    prp_afterWholeInfluenceRangeChanged();
}

ColorAnimator* PaintSettingsAnimator::getColorAnimator() const
{
    if (!mColor)
        mColor = newColor();
    return mColor.get();
}

QColor PaintSettingsAnimator::getColor() const
{
    return mColor ? mColor->getColor() : firstColor();
}

QColor PaintSettingsAnimator::getColor(const qreal relFrame) const
{
    return mColor ? mColor->getColor(relFrame) : firstColor();
}

void PaintSettingsAnimator::setCurrentColor(const QColor& color)
{
    getColorAnimator()->setColor(color);
}

GradientPoints* PaintSettingsAnimator::getGradientPoints() const
{
    if (!mGradientPoints)
        mGradientPoints = SelfRef::sCreate<GradientPoints>(mTarget);
    return mGradientPoints.get();
}

AdvancedTransformAnimator* PaintSettingsAnimator::getGradientTransformAnimator() const
{
    if (!mGradientTransform)
        mGradientTransform = SelfRef::sCreate<AdvancedTransformAnimator>();
    return mGradientTransform.get();
}

QMatrix PaintSettingsAnimator::getGradientTransform(const qreal relFrame) const
{
    // one never made is the identity it would be made with
    if (!mGradientTransform)
        return QMatrix();
    return mGradientTransform->getRelativeTransformAtFrame(relFrame);
}

void PaintSettingsAnimator::setGradientTransform(const TransformValues& values)
{
    getGradientTransformAnimator()->setValues(values);
}

void PaintSettingsAnimator::applyTransform(const QMatrix& transform)
{
    getGradientPoints()->applyTransform(transform);
}

void PaintSettingsAnimator::setGradientPointsPos(const QPointF& start, const QPointF& end)
{
    getGradientPoints()->setPositions(start, end);
}

void PaintSettingsAnimator::resetGradientPoints()
{
    const auto points = getGradientPoints();
    points->anim_setRecording(false);
    // A rectangle at (10, 20) sized 100 by 50 puts the start at (10, 20) and the end at (110, 70).
    // Without a target both points land on (0, 0).
    const QRectF rect = mTarget ? mTarget->getRelBoundingRect() : QRectF();
    points->setPositions(rect.topLeft(), rect.bottomRight());
}

void PaintSettingsAnimator::updateGradientPoint()
{
    // Needs both the type and the gradient, which may be set in either order, so both setters call
    // this. Points that were never made are not made just to be disabled.
    if (mPaintType == PaintType::gradient && mGradient) {
        const auto points = getGradientPoints();
        points->setColors(mGradient->getFirstQGradientStopQColor(),
                          mGradient->getLastQGradientStopQColor());
        points->enable();
    } else if (mGradientPoints) {
        mGradientPoints->disable();
    }
}

void PaintSettingsAnimator::duplicatePaintSettingsNotAnim(PaintSettingsAnimator* source)
{
    if (!source) {
        setPaintType(PaintType::none);
        return;
    }
    // The type goes first, so that the matching children are in place before their values are set.
    // The gradient itself is shared with the source, not copied, and the positions of the source's
    // points are not taken over.
    setPaintType(source->getPaintType());
    if (source->getPaintType() == PaintType::flat) {
        setCurrentColor(source->getColor());
    } else if (source->getPaintType() == PaintType::gradient) {
        setGradient(source->getGradient());
        setGradientType(source->getGradientType());
    }
}

void PaintSettingsAnimator::prp_afterChangedAbsRange(const iValueRange& range, const bool clip)
{
    // Cleared before the base class handles the change, so that whatever reacts to it reads the
    // colour anew instead of the held one.
    mValuesHeld = false;
    ComplexAnimator::prp_afterChangedAbsRange(range, clip);
}

bool PaintSettingsAnimator::valuesHold() const
{
    if (anim_needsFrame())
        return false;
    if (!mValuesHeld) {
        holdValues();
        mValuesHeld = true;
    }
    return true;
}

void PaintSettingsAnimator::holdValues() const
{
    mHeldColor = getColor();
}

void PaintSettingsAnimator::setupPaintSettings(const qreal relFrame,
                                               UpdatePaintSettings& settings) const
{
    settings.fPaintType = mPaintType;
    // only flat and brush paint use the colour, and only then is it a child
    // whose changes pass here
    if (mPaintType == PaintType::flat || mPaintType == PaintType::brush)
        settings.fPaintColor = valuesHold() ? mHeldColor : getColor(relFrame);
    if (!mGradient || mPaintType != PaintType::gradient)
        return;
    // scene gradients count in scene frames
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    // The stops are taken at the absolute frame, but the points and transform belong to this paint
    // and are taken at the relative one. For a box shifted by 10 frames these differ by 10.
    settings.updateGradient(
        mGradient->getQGradientStops(absFrame), mGradientPoints->getStartPoint(relFrame),
        mGradientPoints->getEndPoint(relFrame), mGradientType, getGradientTransform(relFrame));
}

// records

void PaintSettingsAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    // The order here is the record's format and prp_readProperty_impl must follow it exactly. All
    // parts are written whatever the paint type, with -1 for both ids when there is no gradient.
    defaultColorRecord().write(dst, mColor.get());
    dst.write(&mPaintType, sizeof(PaintType));
    dst.write(&mGradientType, sizeof(GradientType));
    dst << (mGradient ? mGradient->getReadWriteId() : -1);
    dst << (mGradient ? mGradient->getDocumentId() : -1);
    defaultPointsRecord().write(dst, mGradientPoints.get());
    defaultTransformRecord().write(dst, mGradientTransform.get());
}

void PaintSettingsAnimator::prp_readProperty_impl(kReadStream& src)
{
    // The colour may be read while it is not a child, when its change would not arrive through
    // prp_afterChangedAbsRange, so the held value is dropped by hand.
    mValuesHeld = false;
    defaultColorRecord().read(src, mColor.get(), [this]() { return getColorAnimator(); });
    short paintType;
    src.read(&paintType, sizeof(PaintType));
    const PaintType type = checkedPaintType(paintType);
    short gradientType;
    src.read(&gradientType, sizeof(GradientType));
    mGradientType = checkedGradientType(gradientType);
    int rwId;
    int documentId;
    src >> rwId >> documentId;
    // a document id names a gradient of the process that wrote it, never of a file's
    scheduleGradientLookup(rwId, gReadsFromThisProcess(src) ? documentId : -1);
    // a part still holding its first values is not made for it, nor emptied
    // when it was made
    defaultPointsRecord().read(src, mGradientPoints.get(),
                               [this]() { return getGradientPoints(); });
    if (src.klFileVersion() > 7) {
        defaultTransformRecord().read(src, mGradientTransform.get(),
                                      [this]() { return getGradientTransformAnimator(); });
    }
    // Comes last so that the colour already holds its read value when it is added as a child. If
    // the type is unchanged this returns early and the children stay as they are.
    setPaintType(type);
}

void PaintSettingsAnimator::scheduleGradientLookup(const int rwId, const int documentId)
{
    SimpleTask::sScheduleContexted(this, [this, rwId, documentId]() {
        // Asked for when the task runs rather than when it is scheduled, as a paint being read may
        // not be in a scene yet. Without a scene the current gradient is kept.
        const auto scene = getParentScene();
        if (!scene)
            return;
        // a read/write id names a gradient of this file only: one it does not
        // match must not bind a gradient of this run by its document id
        Gradient* gradient = nullptr;
        // With ids 3 and 7 only read/write id 3 is tried, with -1 and 7 the document id is used,
        // and with -1 and -1 the paint ends up without a gradient.
        if (rwId != -1)
            gradient = scene->getGradientWithRWId(rwId);
        else if (documentId != -1)
            gradient = scene->getGradientWithDocumentId(documentId);
        // setGradient would not do here: on a paint without a gradient it resets the points to the
        // box corners, overwriting the positions just read, and it adds an undo step.
        setGradientVar(gradient);
    });
}

QDomElement PaintSettingsAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement(prp_tagNameXKL());
    ele.setAttribute("type", static_cast<int>(mPaintType));
    // Unlike the binary record, this holds only what the current type uses, so a paint of type
    // none writes just its type attribute.
    switch (mPaintType) {
    case PaintType::flat:
        ele.appendChild(getColorAnimator()->prp_writePropertyXKL(exp));
        break;
    case PaintType::gradient: {
        auto gradientEle = exp.createElement("Gradient");
        gradientEle.setAttribute("type", static_cast<int>(mGradientType));
        gradientEle.setAttribute("id", mGradient ? mGradient->getReadWriteId() : -1);
        ele.appendChild(gradientEle);
        ele.appendChild(
            getGradientTransformAnimator()->prp_writeNamedPropertyXKL("Transform", exp));
        ele.appendChild(getGradientPoints()->prp_writeNamedPropertyXKL("GradientPoints", exp));
        break;
    }
    case PaintType::brush: {
        // the colour paints the brush strokes
        ele.appendChild(getColorAnimator()->prp_writePropertyXKL(exp));
        const auto brushEle = writeBrushPaint(exp);
        if (!brushEle.isNull())
            ele.appendChild(brushEle);
        break;
    }
    case PaintType::none:
        break;
    }
    return ele;
}

void PaintSettingsAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    mValuesHeld = false;
    const PaintType type = checkedPaintType(XmlExportHelpers::stringToInt(ele.attribute("type")));
    if (type == PaintType::gradient) {
        const auto gradientEle = ele.firstChildElement("Gradient");
        const int gradientType = XmlExportHelpers::stringToInt(gradientEle.attribute("type"));
        mGradientType = checkedGradientType(gradientType);
        const int rwId = XmlExportHelpers::stringToInt(gradientEle.attribute("id"));
        // This format stores no document id, so -1 is passed for it and only the read/write id can
        // find a gradient.
        scheduleGradientLookup(rwId, -1);
        const auto transformEle = ele.firstChildElement("Transform");
        if (!transformEle.isNull())
            getGradientTransformAnimator()->prp_readPropertyXKL(transformEle, imp);
        const auto pointsEle = ele.firstChildElement("GradientPoints");
        if (!pointsEle.isNull())
            getGradientPoints()->prp_readPropertyXKL(pointsEle, imp);
    } else if (type == PaintType::brush) {
        readBrushPaint(ele, imp);
    }
    if (type == PaintType::flat || type == PaintType::brush) {
        const auto colorEle = ele.firstChildElement("Color");
        if (!colorEle.isNull())
            getColorAnimator()->prp_readPropertyXKL(colorEle, imp);
    }
    setPaintType(type);
}

// SVG

void PaintSettingsAnimator::saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                                    const QString& attrName) const
{
    switch (mPaintType) {
    case PaintType::none:
        parent.setAttribute(attrName, "none");
        break;
    case PaintType::flat:
    case PaintType::brush:
        getColorAnimator()->saveColorSVG(exp, parent, range, attrName);
        break;
    case PaintType::gradient:
        if (mGradient)
            saveGradientSVG(exp, parent, range, attrName);
        else
            parent.setAttribute(attrName, "black");
        break;
    }
}

void PaintSettingsAnimator::saveGradientSVG(SvgExporter& exp, QDomElement& parent,
                                            const iValueRange& range, const QString& attrName) const
{
    // The paint gets an element of its own with just the geometry and takes its colour stops by
    // reference from the gradient's element. Several paints can thus share one gradient and still
    // place it differently.
    const QString gradientId = exp.defId("gradient", mGradient.data());
    const QString id = exp.defId("paint", this);
    const auto start = getGradientPoints()->startAnimator();
    const auto end = getGradientPoints()->endAnimator();
    QDomElement ele;
    if (mGradientType == GradientType::linear) {
        ele = exp.createElement("linearGradient");
        saveNumberSVG(start->getXAnimator(), exp, ele, range, "x1");
        saveNumberSVG(start->getYAnimator(), exp, ele, range, "y1");
        saveNumberSVG(end->getXAnimator(), exp, ele, range, "x2");
        saveNumberSVG(end->getYAnimator(), exp, ele, range, "y2");
    } else {
        ele = exp.createElement("radialGradient");
        saveNumberSVG(start->getXAnimator(), exp, ele, range, "cx");
        saveNumberSVG(start->getYAnimator(), exp, ele, range, "cy");
        // the distance of the two points, animated where either moves
        start->saveSVG(exp, ele, range, "r",
                       [start, end](const int relFrame) {
                           // A start at (10, 20) and an end at (13, 24) differ by (3, 4), which
                           // gives a radius of 5.
                           const QPointF d = end->getEffectiveValue(relFrame) -
                                             start->getEffectiveValue(relFrame);
                           return QString::number(std::sqrt(d.x() * d.x() + d.y() * d.y()));
                       },
                       QString("linear"), {end});
    }
    ele.setAttribute("gradientUnits", "userSpaceOnUse");
    ele.setAttribute("xlink:href", "#" + gradientId);
    ele.setAttribute("id", id);
    exp.defs().appendChild(ele);
    parent.setAttribute(attrName, QString("url(#%1)").arg(id));
}

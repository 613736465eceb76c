/*
 * Resolves a dotted path to a number or point property and serves its values and ranges to an
 * expression. The property found goes to bindProperty, which stores it with its path and connects
 * to its signals; these are passed on as currentValueChanged and relRangeChanged, with ranges
 * turned into the context's relative frames. Renames and moves go through mPathUpdater to
 * refreshPath, which rewrites the path from the bound property and looks it up again. A value
 * needs both the valid flag and a living property, otherwise the script gets null.
 */
#include "propertybinding.h"

#include "Animators/complexanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/internallinkboxbase.h"

PropertyBinding::PropertyBinding(const Validator& validator, const Property* context)
    : PropertyBindingBase(context), mPathUpdater([this]() { refreshPath(); }), mValidator(validator)
{
    if (context) {
        connect(context, &Property::prp_pathChanged, this, [this]() { mPathUpdater.schedule(); });
    }
}

bool PropertyBinding::sBindable(const Property* property)
{
    if (!property)
        return false;
    return qobject_cast<const QrealAnimator*>(property) ||
           qobject_cast<const QPointFAnimator*>(property);
}

QSharedPointer<PropertyBinding>
PropertyBinding::sCreate(const QString& path, const Validator& validator, const Property* context)
{
    const auto found = sFindPropertyToBind(path, validator, context);
    if (!found || !sBindable(found))
        return nullptr;
    const auto result = QSharedPointer<PropertyBinding>(new PropertyBinding(validator, context));
    result->bindProperty(path, found);
    return result;
}

QSharedPointer<PropertyBinding> PropertyBinding::sCreate(Property* property)
{
    // Without a context setAbsFrame does nothing, the range queries give EMINMAX, and a frame
    // passed to getJSValue is taken as the bound property's own.
    const auto result = QSharedPointer<PropertyBinding>(new PropertyBinding(nullptr, nullptr));
    result->bindProperty("", property);
    return result;
}

// Null stands for every refusal: no context or parent, nothing found, the context itself, a cycle,
// or a validator that says no. The type is not tested here; sCreate and refreshPath apply
// sBindable to the result.
Property* PropertyBinding::sFindPropertyToBind(const QString& path, const Validator& validator,
                                               const Property* context)
{
    if (!context)
        return nullptr;
    const auto parent = context->getParent();
    if (!parent)
        return nullptr;
    const QStringList names = path.split('.');
    Property* found = parent->ca_findPropertyWithPathRec(0, names, nullptr);
    // a link's copy of an expression binds what its target's binds
    if (!found) {
        if (const auto counterpart = gLinkCounterpart(context)) {
            if (const auto counterpartParent = counterpart->getParent())
                found = counterpartParent->ca_findPropertyWithPathRec(0, names, nullptr);
            if (found == counterpart)
                return nullptr;
        }
    }
    if (!found || found == context)
        return nullptr;
    // a property that already follows the context would close a cycle
    if (found->prp_dependsOn(context))
        return nullptr;
    if (validator && !validator(found))
        return nullptr;
    return found;
}

QJSValue PropertyBinding::getJSValue(QJSEngine& e)
{
    if (!mBindPathValid || !mBoundProperty)
        return QJSValue(QJSValue::NullValue);
    return mBoundProperty->prp_getEffectiveJSValue(e);
}

QJSValue PropertyBinding::getJSValue(QJSEngine& e, qreal relFrame)
{
    if (!mBindPathValid || !mBoundProperty)
        return QJSValue(QJSValue::NullValue);
    qreal boundRelFrame = relFrame;
    if (mContext) {
        // The two properties may count frames from different origins, so the frame goes through
        // absolute time: with the context shifted by 10 and the bound property by 4, frame 5
        // becomes 15 and then 11.
        const qreal absFrame = mContext->prp_relFrameToAbsFrameF(relFrame);
        boundRelFrame = mBoundProperty->prp_absFrameToRelFrameF(absFrame);
    }
    return mBoundProperty->prp_getEffectiveJSValue(e, boundRelFrame);
}

iValueRange PropertyBinding::identicalRelRange(int absFrame)
{
    if (!mBindPathValid || !mBoundProperty || !mContext)
        return iValueRange::EMINMAX;
    // The bound property is asked in its own relative frame but answers in absolute frames, which
    // are then made relative to the context.
    const int boundRelFrame = mBoundProperty->prp_absFrameToRelFrame(absFrame);
    const auto absRange = mBoundProperty->prp_getIdenticalAbsRange(boundRelFrame);
    return mContext->prp_absRangeToRelRange(absRange);
}

iValueRange PropertyBinding::nextNonUnaryIdenticalRelRange(int absFrame)
{
    if (!mBindPathValid || !mBoundProperty || !mContext)
        return iValueRange::EMINMAX;
    const int boundRelFrame = mBoundProperty->prp_absFrameToRelFrame(absFrame);
    const auto absRange = mBoundProperty->prp_nextNonUnaryIdenticalAbsRange(boundRelFrame);
    return mContext->prp_absRangeToRelRange(absRange);
}

bool PropertyBinding::dependsOn(const Property* prop)
{
    if (!mBoundProperty)
        return false;
    // Counts indirect dependencies too and ignores the valid flag: a property kept while its path
    // is broken is still a dependency.
    return mBoundProperty == prop || mBoundProperty->prp_dependsOn(prop);
}

bool PropertyBinding::bindProperty(const QString& path, Property* property)
{
    // A refusal leaves the previous binding untouched. Null skips the validator and unbinds, after
    // which the getters give null.
    if (property && mValidator && !mValidator(property))
        return false;
    mBindPath = path;
    mBoundProperty = property;
    mBindPathConn.clear();
    if (property) {
        setBindPathValid(true);
        mBindPathConn << connect(
            property, &Property::prp_absFrameRangeChanged, this,
            [this](const iValueRange& absRange, bool) {
                const auto range = mContext ? mContext->prp_absRangeToRelRange(absRange) : absRange;
                // With the current frame at 12, a change of 0 to 10 reports only the range, while
                // a change of 10 to 20 reports the value as well.
                if (mContextRelFrame >= range.min && mContextRelFrame <= range.max) {
                    emit currentValueChanged();
                }
                emit relRangeChanged(range);
            });
        mBindPathConn << connect(property, &Property::prp_currentFrameChanged, this,
                                 [this]() { emit currentValueChanged(); });
        mBindPathConn << connect(property, &Property::prp_pathChanged, this,
                                 [this]() { mPathUpdater.schedule(); });
    }
    emit currentValueChanged();
    emit relRangeChanged(iValueRange::EMINMAX);
    return true;
}

void PropertyBinding::setPath(const QString& path)
{
    mBindPath = path;
    reloadBindProperty();
}

void PropertyBinding::reloadBindProperty()
{
    bindProperty(mBindPath, sFindPropertyToBind(mBindPath, mValidator, mContext));
}

void PropertyBinding::setBindPathValid(bool valid)
{
    if (valid == mBindPathValid)
        return;
    mBindPathValid = valid;
    emit currentValueChanged();
    emit relRangeChanged(iValueRange::EMINMAX);
}

// the path of bound as seen from context: the names below where their full paths part
static QString sRelativePath(const Property* const context, const Property* const bound)
{
    QStringList boundPath;
    bound->prp_getFullPath(boundPath);
    QStringList contextPath;
    context->prp_getFullPath(contextPath);
    const int common = qMin(boundPath.count(), contextPath.count());
    int dropped = 0;
    while (dropped < common && boundPath.at(dropped) == contextPath.at(dropped))
        dropped++;
    // Full paths A.B.x for the context and A.C.y for the bound property share only A, which leaves
    // "C.y"; a sibling A.B.y leaves just "y".
    return boundPath.mid(dropped).join('.');
}

void PropertyBinding::updateBindPath()
{
    // Once the bound property is gone the old path stays, so refreshPath can still look for a
    // replacement under it.
    if (!mBoundProperty || !mContext)
        return;
    mBindPath = sRelativePath(mContext, mBoundProperty);
    // a link's copy keeps the path its target's expression has, while it still leads there
    if (const auto counterpart = gLinkCounterpart(mContext)) {
        const QString throughTarget = sRelativePath(counterpart, mBoundProperty);
        if (sFindPropertyToBind(throughTarget, mValidator, mContext) == mBoundProperty)
            mBindPath = throughTarget;
    }
}

void PropertyBinding::refreshPath()
{
    const QPointer<Property> remembered = mBoundProperty;
    updateBindPath();
    const auto found = sFindPropertyToBind(mBindPath, mValidator, mContext);
    // When the lookup fails only the flag drops: property and connections stay, so a later path
    // change can make the same binding valid again. A different result, such as another property
    // now reached by that path, is bound anew.
    if (!found || !sBindable(found))
        setBindPathValid(false);
    else if (found == remembered)
        setBindPathValid(true);
    else
        bindProperty(mBindPath, found);
}

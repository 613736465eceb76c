/*
 * Holds what the kinds of blend effect share: the clip path target, the split of a box into a part
 * that stays and a part that moves, and the stored type code. The split rests on movedPart():
 * without a source the whole box moves, with one only the part inside the clip path does. Render
 * entries are split by moveElsewhere(), direct drawing by clipOwnPlace() and drawMoved().
 */
#include "blendeffect.h"

#include "Animators/boxtargetproperty.h"
#include "Boxes/boundingbox.h"
#include "Boxes/containerboxrenderdata.h"
#include "Boxes/pathbox.h"
#include "Graphics/kcanvas.h"
#include "ReadWrite/kreadstream.h"
#include "blendeffectcollection.h"

#include <QDomElement>

// the first version whose effect records end with the on/off switch
static constexpr int sFirstSwitchVersion = 13;

BlendEffect::BlendEffect(const QString& name, const BlendEffectType type)
    : kEffect(name), mType(type), mClipPathTarget(SelfRef::sCreate<BoxTargetProperty>("clip path"))
{
    mClipPathTarget->setValidator([](BoundingBox* box) { return box && box->toPathBox(); });
    connect(mClipPathTarget.get(), &BoxTargetProperty::targetSet, this,
            &BlendEffect::clipTargetSet);
    // Added in the base constructor, so it comes before any child a subclass adds; child order is
    // also the order of the binary record.
    ca_addChild(mClipPathTarget);
}

void BlendEffect::clipTargetSet(BoundingBox* const box)
{
    mClipBox = box;
    // Cleared before the null check, so that removing the target also lets go of the previous box.
    mClipBoxConn.clear();
    if (!box)
        return;
    // an edit of the clip box re-renders the frames it touches
    mClipBoxConn << connect(box, &Property::prp_absFrameRangeChanged, this,
                            &BlendEffect::prp_afterChangedAbsRange);
}

PathBox* BlendEffect::clipPathSource() const
{
    BoundingBox* const target = mClipPathTarget->getTarget();
    return target ? target->toPathBox() : nullptr;
}

kPath BlendEffect::clipPath(const qreal relFrame) const
{
    PathBox* const source = clipPathSource();
    if (!source)
        return kPath();
    // the clip box may be shifted in time against this effect's box
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    return source->getAbsolutePath(source->prp_absFrameToRelFrameF(absFrame));
}

std::optional<kPath> BlendEffect::movedPart(const qreal relFrame) const
{
    // No value and an empty path mean opposite things: no value moves the whole box, an empty path
    // moves nothing.
    if (!isPathValid())
        return std::nullopt;
    return clipPath(relFrame);
}

void BlendEffect::clipOwnPlace(const qreal relFrame, kCanvas* const canvas) const
{
    if (const auto clip = movedPart(relFrame))
        PathClipOp{*clip, PathClipOp::Op::difference}.applyTo(*canvas);
    else
        canvas->clipPath(kPath());
}

ChildRenderData BlendEffect::moveElsewhere(ChildRenderData& data, const qreal relFrame) const
{
    // Built from the render data alone, so clips that earlier effects put on data are not passed
    // on to the copy.
    ChildRenderData copy(data.fData);
    copy.fIsMain = false;
    if (const auto clip = movedPart(relFrame)) {
        // The two clips complement each other: what the own place loses is what the copy shows.
        data.clip({*clip, PathClipOp::Op::difference});
        copy.clip({*clip, PathClipOp::Op::intersect});
    } else {
        data.clip({kPath(), PathClipOp::Op::intersect});
    }
    return copy;
}

void BlendEffect::drawMoved(const BoundingBox* const box, kCanvas* const canvas,
                            const kFilterQuality quality, const std::optional<kPath>& clip)
{
    // Save and restore keep the clip from affecting whatever is drawn on the canvas next.
    canvas->save();
    if (clip)
        canvas->clipPath(*clip);
    box->drawPixmapSk(canvas, quality);
    canvas->restore();
}

void BlendEffect::writeIdentifier(kWriteStream& dst) const
{
    sWriteCode(dst, qint32(mType));
}

void BlendEffect::writeIdentifierXKL(QDomElement& ele) const
{
    sWriteCodeXKL(ele, qint32(mType));
}

void BlendEffect::prp_readProperty_impl(kReadStream& src)
{
    // Older records hold the children only. Reading a switch from them would take bytes that
    // belong to whatever follows.
    if (src.klFileVersion() < sFirstSwitchVersion)
        StaticComplexAnimator::prp_readProperty_impl(src);
    else
        kEffect::prp_readProperty_impl(src);
}

void BlendEffect::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    setupDeleteMenu<BlendEffect, BlendEffectCollection>(menu);
}

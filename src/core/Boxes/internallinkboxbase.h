#ifndef INTERNALLINKBOXBASE_H
#define INTERNALLINKBOXBASE_H

#include "boxrenderdata.h"
#include "conncontext.h"
#include "containerbox.h"

#include <QPointer>

// Whether drawing `from` draws `box`: `from` is `box`, or its link targets or
// contents lead there. Loops already present are walked once.
bool gLinkLeadsTo(BoundingBox* from, const BoundingBox* box);
// The first box that is no link along the targets from `box`; null when the
// chain ends without a target or runs in a loop.
BoundingBox* gFinalLinkTarget(BoundingBox* box);
// A new link of kind L showing box, placed where the box is.
template <class L, class B> qsptr<BoundingBox> gCreatePlacedLink(B* const box, const bool innerLink)
{
    const auto link = SelfRef::sCreate<L>(box, innerLink);
    box->copyTransformationTo(link.get());
    return link;
}
// The links of one loop meet it in the same walk: they are named in one message.
void gReportLinkLoop(const QString& linkName);
// A link's properties are copies of its target's: the property at the same place in the box
// the link of property (its nearest box) finally shows. Null outside a link or without one.
Property* gLinkCounterpart(const Property* property);
// Whether property lies in a link that shows no box yet, as every link does while its file
// is read.
bool gInLinkShowingNothing(const Property* property);
// A link shows a box now: the expressions of its copies that waited for one are built.
void gBuildWaitingExpressions(BoundingBox* link);
// Whether an outer link's name is one its targets gave it ("Link", "Star Link 0", "Empty
// Link 1"), which follows the target; any other name is the user's and stays.
bool gNamedAfterTarget(const QString& name);

// A box that shows another box of the project, its link target. An outer link
// is one the user or a file makes; an inner link mirrors one object of a linked
// group and follows it in transform, opacity, blending and visibility.
//
// A target chain may close a loop (a file, or a later move, may make one): each
// walk along the targets treats a link it is already inside as targetless and
// reports the loop once.
template <class T> class InternalLinkBoxBase : public T
{
protected:
    template <class... Args>
    explicit InternalLinkBoxBase(const bool innerLink, Args&&... args)
        : T(std::forward<Args>(args)...), mInnerLink(innerLink)
    {
    }

    // one bit per walk, so that a walk may use another on the same link
    enum Walk : unsigned
    {
        wShift = 1u << 0,
        wInfluence = 1u << 1,
        wIdentical = 1u << 2,
        wDuration = 1u << 3,
        wRender = 1u << 4,
        wTransform = 1u << 5,
        wBlend = 1u << 6,
        wFrame = 1u << 7,
        wChange = 1u << 8,
        wShape = 1u << 9,
        wSvg = 1u << 10,
        wHardware = 1u << 11,
        wFlipBook = 1u << 12,
        wPathDifference = 1u << 13,
        wCenter = 1u << 14,
        wContained = 1u << 15,
    };

    // The target for the length of one walk; null when the walk is already
    // inside this link.
    class TargetWalk
    {
    public:
        TargetWalk(const InternalLinkBoxBase* link, const Walk walk)
            : mLink(link), mWalk(walk), mEntered(!(link->mWalks & walk))
        {
            if (mEntered)
                mLink->mWalks |= walk;
            else
                mLink->reportLoop();
        }
        ~TargetWalk()
        {
            if (mEntered)
                mLink->mWalks &= ~mWalk;
        }
        TargetWalk(const TargetWalk&) = delete;
        TargetWalk& operator=(const TargetWalk&) = delete;

        T* target() const { return mEntered ? mLink->mLinkTarget.data() : nullptr; }

    private:
        const InternalLinkBoxBase* const mLink;
        const Walk mWalk;
        const bool mEntered;
    };

public:
    bool isLink() const override { return true; }
    bool isInnerLink() const { return mInnerLink; }
    T* getLinkTarget() const override { return mLinkTarget.data(); }

    int prp_getRelFrameShift() const override
    {
        const TargetWalk walk(this, wShift);
        const int own = T::prp_getRelFrameShift();
        if (const auto target = walk.target())
            return target->prp_getRelFrameShift() + own;
        return own;
    }

    iValueRange prp_relInfluenceRange() const override
    {
        const TargetWalk walk(this, wInfluence);
        const iValueRange own = T::prp_relInfluenceRange();
        if (const auto target = walk.target())
            return own * target->prp_relInfluenceRange();
        return own;
    }

    iValueRange prp_getIdenticalRelRange(const int relFrame) const override
    {
        const TargetWalk walk(this, wIdentical);
        iValueRange range = iValueRange::EMINMAX;
        const auto target = walk.target();
        if (!target || !this->isVisible())
            return range;
        range = range * T::prp_getIdenticalRelRange(relFrame);
        return range * target->prp_getIdenticalRelRange(relFrame);
    }

    bool isFrameInDurationRect(const int relFrame) const override
    {
        const TargetWalk walk(this, wDuration);
        const auto target = walk.target();
        return target && T::isFrameInDurationRect(relFrame) &&
               target->isFrameInDurationRect(relFrame);
    }

    bool isFrameFInDurationRect(const double relFrame) const override
    {
        const TargetWalk walk(this, wDuration);
        const auto target = walk.target();
        return target && T::isFrameFInDurationRect(relFrame) &&
               target->isFrameFInDurationRect(relFrame);
    }

    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        const TargetWalk walk(this, wRender);
        const auto target = walk.target();
        if (!target)
            return nullptr;
        const auto data = target->createRenderData();
        if (!data)
            return nullptr;
        data->setParentBox(this);
        // an inner link leaves the target there, so blend effects inside a
        // linked group still find the boxes they name
        if (!mInnerLink)
            data->fBoxIdentifier = this;
        return data;
    }

    QPointF getRelCenterPosition() override
    {
        const TargetWalk walk(this, wCenter);
        if (const auto target = walk.target())
            return target->getRelCenterPosition();
        return QPointF(0, 0);
    }

    bool relPointInsidePath(const QPointF& relPos) const override
    {
        const TargetWalk walk(this, wShape);
        const auto target = walk.target();
        return target && target->relPointInsidePath(relPos);
    }

    QMatrix getRelativeTransformAtFrame(const qreal relFrame) const override
    {
        if (!mInnerLink)
            return T::getRelativeTransformAtFrame(relFrame);
        const TargetWalk walk(this, wTransform);
        if (const auto target = walk.target())
            return target->getRelativeTransformAtFrame(relFrame);
        return QMatrix();
    }

    QMatrix getInheritedTransformAtFrame(const qreal relFrame) const override
    {
        if (!mInnerLink)
            return T::getInheritedTransformAtFrame(relFrame);
        if (const auto parent = this->getParentGroup())
            return parent->getTotalTransformAtFrame(relFrame);
        return QMatrix();
    }

    QMatrix getTotalTransformAtFrame(const qreal relFrame) const override
    {
        if (!mInnerLink)
            return T::getTotalTransformAtFrame(relFrame);
        const auto parent = this->getParentGroup();
        if (!parent)
            return QMatrix();
        const TargetWalk walk(this, wTransform);
        const auto target = walk.target();
        if (!target)
            return QMatrix();
        return target->getRelativeTransformAtFrame(relFrame) *
               parent->getTotalTransformAtFrame(relFrame);
    }

    HardwareSupport hardwareSupport() const override
    {
        const TargetWalk walk(this, wHardware);
        if (const auto target = walk.target())
            return target->hardwareSupport();
        return T::hardwareSupport();
    }

    // the plain box record: a linked group's contents come from its target
    void writeBoundingBox(kWriteStream& dst) const override { BoundingBox::writeBoundingBox(dst); }
    void readBoundingBox(kReadStream& src) override { BoundingBox::readBoundingBox(src); }

    kBlendMode getBlendMode() const override
    {
        if (!mInnerLink)
            return T::getBlendMode();
        const TargetWalk walk(this, wBlend);
        if (const auto target = walk.target())
            return target->getBlendMode();
        return T::getBlendMode();
    }

    qreal getOpacity(const qreal relFrame) const override
    {
        if (!mInnerLink)
            return T::getOpacity(relFrame);
        const TargetWalk walk(this, wBlend);
        if (const auto target = walk.target())
            return target->getOpacity(relFrame);
        return T::getOpacity(relFrame);
    }

    void saveSVG(SvgExporter& exp, DomEleTask* eleTask) const override
    {
        const TargetWalk walk(this, wSvg);
        if (const auto target = walk.target())
            target->saveSVG(exp, eleTask);
    }

    void blendSetup(ChildRenderData& data, const int index, const qreal relFrame,
                    QList<ChildRenderData>& delayed) const override
    {
        if (!mInnerLink)
            return T::blendSetup(data, index, relFrame, delayed);
        const TargetWalk walk(this, wBlend);
        if (const auto target = walk.target())
            target->blendSetup(data, index, relFrame, delayed);
    }

    void detachedBlendSetup(kCanvas* canvas, const kFilterQuality quality, int& index,
                            QList<DelayedDrawFunc>& delayed) const override
    {
        if (!mInnerLink)
            return T::detachedBlendSetup(canvas, quality, index, delayed);
        const TargetWalk walk(this, wBlend);
        if (const auto target = walk.target())
            target->detachedBlendSetup(canvas, quality, index, delayed);
    }

protected:
    // Stores the target and makes the connections every kind of link needs;
    // the kinds add their own to the returned context.
    ConnContext& assignLinkTarget(T* const target)
    {
        mLinkTarget = target;
        mTargetConns.clear();
        mLoopReported = false;
        // files hold no mark of a name the user gave, so the name itself tells
        const bool renamed = !mInnerLink && gNamedAfterTarget(this->prp_getName());
        if (!target) {
            if (renamed)
                this->rename("Empty Link 0");
            return mTargetConns;
        }
        if (mInnerLink) {
            this->setVisible(target->isVisible());
            mTargetConns << QObject::connect(target, &kBoxOrSound::visibilityChanged, this,
                                             [this](bool visible) { this->setVisible(visible); });
        } else if (renamed) {
            this->rename(target->prp_getName() + " Link 0");
        }
        gBuildWaitingExpressions(this);
        mTargetConns << QObject::connect(target, &Property::prp_absFrameRangeChanged, this,
                                         [this, target](const iValueRange& range) {
                                             // a loop would echo the change around it for ever
                                             const TargetWalk walk(this, wChange);
                                             if (walk.target())
                                                 this->prp_afterChangedRelRange(
                                                     target->prp_absRangeToRelRange(range), true);
                                         });
        return mTargetConns;
    }

    // once per target, and after the walk that found it
    void reportLoop() const
    {
        if (mLoopReported)
            return;
        mLoopReported = true;
        gReportLinkLoop(this->prp_getName());
    }

private:
    QPointer<T> mLinkTarget;
    const bool mInnerLink;
    ConnContext mTargetConns;
    mutable unsigned mWalks = 0;
    mutable bool mLoopReported = false;
};

#endif // INTERNALLINKBOXBASE_H

/*
 * Implements a link to a scene, whether its target is the scene itself or another link that ends
 * at one. finalScene follows the chain and gives null when no scene is at its end, which its
 * callers test. The link adds clip and frame remapping properties beside its transform, passes its
 * current frame on to the scene, and fills a LinkCanvasRenderData of its own instead of asking the
 * target for data.
 */
#include "internallinkcanvas.h"

#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/frameremapping.h"
#include "canvas.h"
#include "linkcanvasrenderdata.h"
#include "typemenu.h"

InternalLinkCanvas::InternalLinkCanvas(ContainerBox* const target, const bool innerLink)
    : InternalLinkGroupBox(target, innerLink),
      mClipToCanvas(SelfRef::sCreate<BoolProperty>("clip")),
      mFrameRemapping(SelfRef::sCreate<QrealFrameRemapping>())
{
    // only what ends at a scene, and never a scene that would hold this link
    getBoxTargetProperty()->setValidator([this](BoundingBox* box) {
        // The final target is null for a chain that ends nowhere or loops, so it is tested before
        // toCanvas is called on it.
        return box->toContainerBox() && !gLinkLeadsTo(box, this) && gFinalLinkTarget(box) &&
               gFinalLinkTarget(box)->toCanvas();
    });
    setBoxType(kBoxType::internalLinkCanvas);
    mFrameRemapping->disableAction();
    BoxTransformAnimator* const transform = getBoxTransformAnimator();
    ca_prependChild(transform, mClipToCanvas);
    ca_prependChild(transform, mFrameRemapping);
}

Canvas* InternalLinkCanvas::finalScene() const
{
    const auto target = gFinalLinkTarget(getLinkTarget());
    return target ? target->toCanvas() : nullptr;
}

bool InternalLinkCanvas::clipToCanvas() const
{
    return mClipToCanvas->getValue();
}

void InternalLinkCanvas::enableFrameRemappingAction()
{
    // Without a scene there is no frame range to remap within, and remapping stays as it is.
    if (const auto scene = finalScene()) {
        const iValueRange range = scene->getFrameRange();
        mFrameRemapping->enableAction(range.min, range.max, range.min);
    }
}

void InternalLinkCanvas::disableFrameRemappingAction()
{
    mFrameRemapping->disableAction();
}

void InternalLinkCanvas::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    // Several links may fill one menu: the first adds the actions, and the callback takes the link
    // as an argument instead of capturing this one.
    if (!menu->hasActionsForType<InternalLinkCanvas>()) {
        menu->addedActionsForType<InternalLinkCanvas>();
        menu->addCheckableAction<InternalLinkCanvas>("Frame Remapping", mFrameRemapping->enabled(),
                                                     [](InternalLinkCanvas* link, bool enable) {
                                                         if (enable)
                                                             link->enableFrameRemappingAction();
                                                         else
                                                             link->disableFrameRemappingAction();
                                                     });
        menu->addSeparator();
    }
    InternalLinkGroupBox::prp_setupTreeViewMenu(menu);
}

void InternalLinkCanvas::anim_setAbsFrame(const int absFrame)
{
    // The base goes first, so that anim_getCurrentRelFrame below already belongs to the new frame.
    InternalLinkGroupBox::anim_setAbsFrame(absFrame);
    // a scene that holds this link would set its frame here again
    const TargetWalk walk(this, wFrame);
    if (!walk.target())
        return;
    if (const auto scene = finalScene())
        scene->anim_setAbsFrame(anim_getCurrentRelFrame());
}

std::shared_ptr<BoxRenderData> InternalLinkCanvas::createRenderData()
{
    return StdSelfRef::sCreate<LinkCanvasRenderData>(this);
}

qsptr<BoundingBox> InternalLinkCanvas::createLink(const bool innerLink)
{
    return gCreatePlacedLink<InternalLinkCanvas>(this, innerLink);
}

bool InternalLinkCanvas::relPointInsidePath(const QPointF& relPos) const
{
    // A clipped link is hit anywhere in its rectangle, even where the scene shows nothing.
    if (clipToCanvas())
        return getRelBoundingRect().contains(relPos);
    return InternalLinkGroupBox::relPointInsidePath(relPos);
}

void InternalLinkCanvas::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                         BoxRenderData* const data, Canvas* const scene)
{
    // Calls BoundingBox directly, past the group link's setup, because the children are gathered
    // below.
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    // The cast relies on createRenderData making this type; a link that targets this one gets its
    // data from there too.
    const auto linkData = static_cast<LinkCanvasRenderData*>(data);
    const auto linked = finalScene();
    if (!linked) {
        // a chain that ends nowhere, or at no scene, draws nothing
        linkData->fChildrenRenderData.clear();
        return;
    }
    const TargetWalk walk(this, wRender);
    if (!walk.target())
        return;
    processChildrenData(mFrameRemapping->frame(relFrame), getTotalTransformAtFrame(relFrame), data,
                        scene);
    linked->setupSceneRenderData(relFrame, linkData);
    // an inner link clips as the scene link it mirrors does
    const auto mirrored = dynamic_cast<InternalLinkCanvas*>(getLinkTarget());
    // Both conditions count: a link inside a linked group reads the clip setting of the scene link
    // it copies, while a scene link merely pointed at another one keeps its own.
    const bool mirrors = getParentGroup() && getParentGroup()->isLink() && mirrored;
    linkData->fClipToCanvas = mirrors ? mirrored->clipToCanvas() : clipToCanvas();
}

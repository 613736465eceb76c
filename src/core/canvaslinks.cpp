#include "canvas.h"

#include "Boxes/internallinkcanvas.h"
#include "exceptions.h"

qsptr<BoundingBox> Canvas::createLink(const bool innerLink)
{
    return SelfRef::sCreate<InternalLinkCanvas>(this, innerLink);
}

QPointF Canvas::getRelCenterPosition()
{
    return QRectF(0, 0, mWidth, mHeight).center();
}

void Canvas::createLinkBoxForSelected()
{
    ContainerBox* const group = getCurrentGroup();
    if (!group)
        return;
    pushUndoRedoName("Create Link");
    // the list changes as links go in: the selection as it stood is linked
    const QList<BoundingBox*> selected = getSelectedBoxes();
    for (const auto box : selected) {
        // a link inside what it shows would draw itself
        if (gLinkLeadsTo(box, group))
            continue;
        group->insertContained(0, box->createLink(false));
    }
}

void Canvas::addLinkOf(Canvas* const scene)
{
    ContainerBox* const group = getCurrentGroup();
    if (!scene || !group)
        return;
    // a scene that already shows this group would show itself through the link
    if (gLinkLeadsTo(scene, group))
        RuntimeThrow("\"" + scene->prp_getName() + "\" already shows \"" + group->prp_getName() +
                     "\", so a link to it there would show itself.");
    const auto link = scene->createLink(false);
    group->addContained(link);
    link->centerPivotPosition();
}

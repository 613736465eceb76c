#include "canvas.h"

#include "Boxes/internallinkcanvas.h"

qsptr<BoundingBox> Canvas::createLink(const bool innerLink)
{
    return SelfRef::sCreate<InternalLinkCanvas>(this, innerLink);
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

/*
 * Writes copied boxes to a clipboard and reads them back into a container, comparing its box count
 * before and after to learn how many arrived.
 */
#include "boxesclipboard.h"

#include "Boxes/containerbox.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "canvas.h"
#include "exceptions.h"

BoxesClipboard::BoxesClipboard(const QList<BoundingBox*>& boxes) : Clipboard(ClipboardType::boxes)
{
    write([&boxes](kWriteStream& dst) {
        dst << int(boxes.count());
        for (int i = boxes.count() - 1; i >= 0; i--) {
            // The end of an entry is known only once its box is written, so its place is planned
            // here and filled in by assignFuturePos.
            const auto entryEnd = dst.planFuturePos();
            dst << true;
            boxes.at(i)->writeIdentifier(dst);
            boxes.at(i)->writeBoundingBox(dst);
            dst.writeCheckpoint();
            dst.assignFuturePos(entryEnd);
        }
    });
    BoundingBox::sClearWriteBoxes();
}

void BoxesClipboard::pasteTo(ContainerBox* container) const
{
    const int before = container->getContainedBoxesCount();
    try {
        read([container](kReadStream& src) { container->readAllContained(src); });
    } catch (const std::exception& e) {
        // the boxes read before the failure stay pasted
        gPrintExceptionCritical(e);
    }
    const int pasted = container->getContainedBoxesCount() - before;
    Canvas* const scene = container->getParentScene();
    if (!scene)
        return;
    // Pasted boxes are at the front of the list: with two pasted, they are indices 0 and 1.
    scene->changeBoxSelection([&]() {
        for (int i = 0; i < pasted; i++)
            scene->addBoxToSelection(container->getContainedBoxes().at(i));
    });
}

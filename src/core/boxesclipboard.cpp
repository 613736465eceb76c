#include "boxesclipboard.h"

#include "Boxes/boundingbox.h"
#include "ReadWrite/kwritestream.h"

BoxesClipboard::BoxesClipboard(const QList<BoundingBox*>& boxes) : Clipboard(ClipboardType::boxes)
{
    write([&boxes](kWriteStream& dst) {
        dst << int(boxes.count());
        for (int i = boxes.count() - 1; i >= 0; i--) {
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

/*
 * Builds the keyed rectangle scene and saves it to a temporary folder, keeping the file's bytes. A
 * second save without keys gives the size that the keys alone add.
 */
#include "klproject.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "canvas.h"
#include "document.h"

#include "support/projectfile.h"

#include <QFile>

void benchutil::fillKlProject(Document& document, const int keysPerBox)
{
    Canvas* const scene = document.createNewScene();
    for (int i = 0; i < kKlBoxCount; i++) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setBottomRightPos(QPointF(20, 10));
        QrealAnimator* const x = box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        // Keys are appended in rising frame order; box 3 has the value 5 at frame 4. Zero keys
        // skips the loop.
        for (int frame = 0; frame < keysPerBox; frame++)
            x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(i + frame * 0.5, frame, x));
        scene->addContained(box);
    }
}

benchutil::SavedKlProject::SavedKlProject()
{
    Document document;
    fillKlProject(document, kKlKeysPerBox);
    kelotest::saveKl(document, path());
    QFile file(path());
    file.open(QIODevice::ReadOnly);
    bytes = file.readAll();
    Document unkeyed;
    fillKlProject(unkeyed, 0);
    const QString unkeyedPath = dir.filePath("unkeyed.kl");
    kelotest::saveKl(unkeyed, unkeyedPath);
    // Both files hold the same boxes, so their size difference, spread over 100,000 keys, leaves
    // out what the rectangles cost.
    bytesPerKey = double(bytes.size() - QFile(unkeyedPath).size()) / (kKlBoxCount * kKlKeysPerBox);
}

benchutil::SavedKlProject& benchutil::savedKlProject()
{
    static SavedKlProject project;
    return project;
}

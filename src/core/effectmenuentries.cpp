#include "effectmenuentries.h"

#include "canvas.h"

void EffectMenuEntries::connectToSelectedBoxes(TypeMenu<Property>* menu, QAction* action,
                                               const std::function<void(BoundingBox*)>& fn)
{
    // a scene command: it acts on the selection once, whichever box built the entry
    const QPointer<Canvas> scene = menu->getScene();
    menu->connectAction(action, action, [scene, fn]() {
        if (!scene)
            return;
        for (const auto box : scene->getSelectedBoxes())
            fn(box);
    });
}

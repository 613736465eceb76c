/*
 * Supplies the parts of the type menu that need the full Canvas class, which the header only
 * declares.
 */
#include "typemenu.h"

#include "Boxes/boundingbox.h"
#include "canvas.h"

QObject* gTypeMenuSceneObject(Canvas* scene)
{
    return scene;
}

template <>
QList<QPointer<Property>> TypeMenu<Property>::sSelected(QObject* const sceneObj,
                                                        const TypeMenuTargets targets)
{
    QList<QPointer<Property>> result;
    // The cast holds because the menu passes in the pointer it got from gTypeMenuSceneObject,
    // which was a Canvas.
    const auto scene = static_cast<Canvas*>(sceneObj);
    if (targets == TypeMenuTargets::boxes) {
        for (const auto box : scene->getSelectedBoxes())
            result << box;
    } else {
        for (const auto prop : scene->getSelectedProps())
            result << prop;
    }
    return result;
}

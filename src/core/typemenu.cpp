#include "typemenu.h"

#include "canvas.h"

QObject* gTypeMenuSceneObject(Canvas* scene)
{
    return scene;
}

template <> QList<QPointer<Property>> TypeMenu<Property>::sSelected(QObject* sceneObj)
{
    QList<QPointer<Property>> result;
    const auto scene = static_cast<Canvas*>(sceneObj);
    for (const auto prop : scene->getSelectedProps())
        result << prop;
    return result;
}

#include "patheffect.h"

#include "ReadWrite/kwritestream.h"
#include "kmimedata.h"
#include "patheffectcollection.h"

#include <QDomElement>

PathEffect::PathEffect(const QString& name, const PathEffectType type) : kEffect(name), mType(type)
{
}

void PathEffect::writeIdentifier(kWriteStream& dst) const
{
    const qint16 type = qint16(mType);
    dst.write(&type, sizeof(type));
}

void PathEffect::writeIdentifierXKL(QDomElement& ele) const
{
    ele.setAttribute("type", int(mType));
}

QMimeData* PathEffect::SWT_createMimeData()
{
    return new kMimeData(QList<QObject*>{this});
}

void PathEffect::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    if (menu->hasActionsForType<PathEffect>())
        return;
    menu->addedActionsForType<PathEffect>();
    kEffect::prp_setupTreeViewMenu(menu);
    const auto remove = menu->addAction("Delete Effect(s)");
    menu->connectAction<PathEffect>(this, remove, [](PathEffect* effect) {
        if (const auto list = dynamic_cast<PathEffectCollection*>(effect->getParent()))
            list->removeChild(effect->ref<PathEffect>());
    });
}

void PathEffect::apply(const qreal relFrame, const qreal influence, kPath& path) const
{
    getEffectCaller(relFrame, influence)->apply(path);
}

/*
 * Gives path effects their stored type code, their menu entry and the handing out of callers. A
 * chain asks chainCaller, which keeps the last caller of a built-in effect that does not vary by
 * frame; changing a value or reading the effect from a file drops it. A task that already holds a
 * dropped caller keeps it alive through its own pointer.
 */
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
    // Two bytes, the width that readIdCreatePathEffect reads back before anything else.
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
        // An effect whose parent is not a path effect list stays where it is.
        if (const auto list = dynamic_cast<PathEffectCollection*>(effect->getParent()))
            list->removeChild(effect->ref<PathEffect>());
    });
}

void PathEffect::apply(const qreal relFrame, const qreal influence, kPath& path) const
{
    // Makes a caller for this one call and leaves the kept one alone.
    getEffectCaller(relFrame, influence)->apply(path);
}

stdsptr<PathEffectCaller> PathEffect::chainCaller(const qreal relFrame, const qreal influence) const
{
    // a plug-in's caller may keep state of its own while it runs, so it is never shared
    if (mType == PathEffectType::CUSTOM || anim_needsFrame()) {
        mKeptCaller.reset();
        return getEffectCaller(relFrame, influence);
    }
    // Influences are compared exactly, so the smallest difference makes a new caller, which
    // replaces the kept one.
    if (!mKeptCaller || mKeptInfluence != influence) {
        mKeptCaller = getEffectCaller(relFrame, influence);
        mKeptInfluence = influence;
    }
    return mKeptCaller;
}

// every change of a value below the effect passes here
void PathEffect::prp_afterChangedAbsRange(const iValueRange& range, const bool clip)
{
    // Dropped before the base class passes the change on, so whatever asks for a caller in
    // response gets the new values.
    mKeptCaller.reset();
    kEffect::prp_afterChangedAbsRange(range, clip);
}

// values read in place tell nobody
void PathEffect::prp_readProperty_impl(kReadStream& src)
{
    mKeptCaller.reset();
    kEffect::prp_readProperty_impl(src);
}

void PathEffect::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    mKeptCaller.reset();
    kEffect::prp_readPropertyXKL_impl(ele, imp);
}

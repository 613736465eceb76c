/*
 * Creates transform effects from their type codes and runs a box's list of them over the values
 * its transform is built from. applyEffects passes the same references from effect to effect, in
 * list order, so each works on what the earlier ones left. If the list is entered again while it
 * is being applied, the inner call changes nothing and the loop is reported. Reports gather in a
 * list shared by all collections and come out as one message. The rest reads the list from files
 * and fills its menu.
 */
#include "transformeffectcollection.h"

#include "Boxes/boundingbox.h"
#include "followobjecteffect.h"
#include "followobjectrelativeeffect.h"
#include "followpatheffect.h"
#include "parenteffect.h"
#include "trackeffect.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTimer>

// the first version whose files hold transform effect lists
static constexpr int sFirstListVersion = 24;

qsptr<TransformEffect> createTransformEffectForType(const TransformEffectType type)
{
    switch (type) {
    case TransformEffectType::track:
        return SelfRef::sCreate<TrackEffect>();
    case TransformEffectType::followPath:
        return SelfRef::sCreate<FollowPathEffect>();
    case TransformEffectType::followObject:
        return SelfRef::sCreate<FollowObjectEffect>();
    case TransformEffectType::followObjectRelative:
        return SelfRef::sCreate<FollowObjectRelativeEffect>();
    case TransformEffectType::parent:
        return SelfRef::sCreate<ParentEffect>();
    }
    // Reached by a code that matches no case, which a file can supply since the readers below cast
    // the number unchecked.
    RuntimeThrow("Invalid transform effect type '" + std::to_string(int(type)) + "'");
}

qsptr<TransformEffect> readIdCreateTransformEffect(kReadStream& src)
{
    return createTransformEffectForType(TransformEffectType(kEffect::sReadCode(src)));
}

qsptr<TransformEffect> readIdCreateTransformEffectXKL(const QDomElement& ele)
{
    return createTransformEffectForType(TransformEffectType(kEffect::sReadCodeXKL(ele)));
}

void writeTransformEffectType(TransformEffect* effect, kWriteStream& dst)
{
    effect->writeIdentifier(dst);
}

void writeTransformEffectTypeXKL(TransformEffect* effect, QDomElement& ele)
{
    effect->writeIdentifierXKL(ele);
}

TransformEffectCollection::TransformEffectCollection()
    : DynamicComplexAnimator(QStringLiteral("transform effects"))
{
}

void TransformEffectCollection::applyEffects(qreal relFrame, qreal& pivotX, qreal& pivotY,
                                             qreal& posX, qreal& posY, qreal& rot, qreal& scaleX,
                                             qreal& scaleY, qreal& shearX, qreal& shearY,
                                             QMatrix& postTransform, BoundingBox* box) const
{
    // An effect's target can ask for this box's transform while it is being worked out. Leaving
    // the values as they are ends the recursion, and the outer call then carries on.
    if (mApplying) {
        reportLoop();
        return;
    }
    // The flag is put back on every way out, an exception included; if it stayed set, later calls
    // would all be taken for loops.
    const QScopedValueRollback<bool> applying(mApplying, true);
    const int count = ca_getNumberOfChildren();
    for (int i = 0; i < count; i++) {
        const auto effect = ca_getChildAt<TransformEffect>(i);
        if (!effect->isVisible())
            continue;
        effect->applyEffect(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX,
                            shearY, postTransform, box);
    }
}

// boxes whose loops were met since the last report
static QStringList sLoopingBoxes;

static void sReportLoops()
{
    gPrintException("The transform effects of '" + sLoopingBoxes.join("', '") +
                    "' follow boxes whose transforms depend on their own; where they loop "
                    "they are left out");
    // Emptying the list lets reportLoop start a new timer for the next loop it meets.
    sLoopingBoxes.clear();
}

void TransformEffectCollection::reportLoop() const
{
    // A looping list is met again at each evaluation, so it reports once and then stays silent
    // while the flag is set.
    if (mLoopReported)
        return;
    mLoopReported = true;
    const auto box = firstBoxAbove();
    // The message waits for the event loop, and only the first box starts the timer. If boxes A
    // and B are both met before it fires, one message names both.
    if (sLoopingBoxes.isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), &sReportLoops);
    sLoopingBoxes << (box ? box->prp_getName() : prp_getName());
}

void TransformEffectCollection::prp_readProperty(kReadStream& src)
{
    // Older files hold no data for these lists, so nothing may be taken from the stream, or
    // whatever is read next would start at the wrong place.
    if (src.klFileVersion() < sFirstListVersion)
        return;
    DynamicComplexAnimator::prp_readProperty(src);
}

void TransformEffectCollection::prp_readProperty_impl(kReadStream& src)
{
    DynamicComplexAnimator::prp_readProperty_impl(src);
    // a flag the first version with these lists wrote and nothing uses
    if (src.klFileVersion() == sFirstListVersion) {
        bool unused;
        // The value is dropped, but it has to be read to leave the stream at the start of the data
        // that follows.
        src >> unused;
    }
}

// adds an entry appending a new effect of class E to each selected list
template <class E>
static void sAddEffectEntry(TypeMenu<Property>* menu, QObject* context, const QString& text)
{
    const auto action = menu->addAction(text);
    menu->connectAction<TransformEffectCollection>(
        context, action,
        [](TransformEffectCollection* list) { list->addChild(SelfRef::sCreate<E>()); });
}

void TransformEffectCollection::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The entries act by type on the selected lists, so one set serves them all; marking the type
    // as added keeps another list from adding the same entries to this menu.
    if (!menu->hasActionsForType<TransformEffectCollection>()) {
        menu->addedActionsForType<TransformEffectCollection>();
        sAddEffectEntry<TrackEffect>(menu, this, "Add Track Effect");
        sAddEffectEntry<FollowPathEffect>(menu, this, "Add Follow Path Effect");
        sAddEffectEntry<FollowObjectEffect>(menu, this, "Add Follow Object Effect");
        sAddEffectEntry<FollowObjectRelativeEffect>(menu, this,
                                                    "Add Follow Object Relative Effect");
        sAddEffectEntry<ParentEffect>(menu, this, "Add Parent Effect");
        menu->addSeparator();
    }
    // Comes last so that the base class's entries stand below the separator, and runs even when
    // the effect entries were already there.
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}

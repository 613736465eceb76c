#ifndef PATHEFFECTCOLLECTION_H
#define PATHEFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "patheffect.h"

// Codes 0 to 9 give a new built-in effect; every other code gives null.
qsptr<PathEffect> createNonCustomPathEffect(PathEffectType type);
// A new effect with default values for the code (and, for plug-in effects, the
// identifier) read; the effect's own record follows and is the caller's to read.
qsptr<PathEffect> readIdCreatePathEffect(kReadStream& src);
qsptr<PathEffect> readIdCreatePathEffectXKL(const QDomElement& ele);
void writePathEffectType(PathEffect* effect, kWriteStream& dst);
void writePathEffectTypeXKL(PathEffect* effect, QDomElement& ele);

// One chain of path effects of a box, applied first to last. The list is a child
// property of its owner, which names it for its role.
class PathEffectCollection
    : public DynamicComplexAnimator<PathEffect, writePathEffectType, readIdCreatePathEffect,
                                    writePathEffectTypeXKL, readIdCreatePathEffectXKL>
{
    Q_OBJECT
public:
    PathEffectCollection();

    bool hasEffects() const { return ca_hasChildren(); }
    // Appends the frame's callers of the visible effects, leaving out at an influence
    // within 1e-4 of zero those that ask for it. list is only appended to.
    void addEffects(qreal relFrame, PathEffectCallerList& list, qreal influence) const;
    // One entry without its end position or tree-view state, appended at the end.
    void readPathEffect(kReadStream& src);

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
};

#endif // PATHEFFECTCOLLECTION_H

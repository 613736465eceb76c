#ifndef PATHEFFECT_H
#define PATHEFFECT_H

#include "Boxes/keffect.h"
#include "Graphics/kpath.h"
#include "patheffectcaller.h"

// The kind of a path effect as both file formats store it (16 bits).
enum class PathEffectType : qint16
{
    DISPLACE = 0,
    DASH = 1,
    DUPLICATE = 2,
    SOLIDIFY = 3,
    SUM = 4,
    SUB = 5,
    LINES = 6,
    ZIGZAG = 7,
    SPATIAL_DISPLACE = 8,
    SUBDIVIDE = 9,
    CUSTOM = 10
};

// An animated rewrite of a box's geometry. It never touches a path itself: for each
// frame it hands over a caller holding its values at that frame, which a worker
// applies while the effect may already have changed.
class PathEffect : public kEffect
{
    Q_OBJECT
protected:
    PathEffect(const QString& name, PathEffectType type);

public:
    // Never null: lists keep the result and tasks call it without a test. relFrame is
    // relative to the box whose list is asked; influence weighs the values.
    virtual stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const = 0;

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;
    QMimeData* SWT_createMimeData() override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    // this effect alone, at once, on the calling thread
    void apply(qreal relFrame, qreal influence, kPath& path) const;

    PathEffectType getEffectType() const { return mType; }

private:
    const PathEffectType mType;
};

#endif // PATHEFFECT_H

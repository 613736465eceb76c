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

    // The caller that a chain runs. A built-in effect whose values hold at every frame
    // hands out the one it made last for the same influence: a caller never changes once
    // made, so it serves each frame and task until a value of the effect changes.
    stdsptr<PathEffectCaller> chainCaller(qreal relFrame, qreal influence) const;

    PathEffectType getEffectType() const { return mType; }

    void prp_readProperty_impl(kReadStream& src) override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

protected:
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;

private:
    const PathEffectType mType;
    // what chainCaller handed out last, and for which influence
    mutable stdsptr<PathEffectCaller> mKeptCaller;
    mutable qreal mKeptInfluence = 0;
};

#endif // PATHEFFECT_H

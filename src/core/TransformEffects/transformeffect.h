#ifndef TRANSFORMEFFECT_H
#define TRANSFORMEFFECT_H

#include "Boxes/keffect.h"

#include <QMatrix>

class BoundingBox;

// Stored in files as a 32-bit code.
enum class TransformEffectType : qint32
{
    track,
    followPath,
    followObject,
    followObjectRelative,
    parent
};

// An effect that changes, frame by frame, the values a box's transform is built
// from. Effects of a list see the values left by those before them.
class TransformEffect : public kEffect
{
    Q_OBJECT
protected:
    TransformEffect(const QString& name, TransformEffectType type);

public:
    // leaves every argument unchanged while switched off or without a box
    virtual void applyEffect(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                             qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                             QMatrix& postTransform, BoundingBox* box) = 0;

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    TransformEffectType getType() const { return mType; }

private:
    const TransformEffectType mType;
};

#endif // TRANSFORMEFFECT_H

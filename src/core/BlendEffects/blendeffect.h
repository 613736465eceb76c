#ifndef BLENDEFFECT_H
#define BLENDEFFECT_H

#include "Boxes/keffect.h"
#include "Graphics/kfilterquality.h"
#include "Graphics/kpath.h"
#include "conncontext.h"
#include "delayedblendfuncs.h"

#include <QPointer>

#include <functional>
#include <optional>

class BoundingBox;
class BlendEffect;
class BoxTargetProperty;
class PathBox;
class kCanvas;
struct ChildRenderData;

// Stored in files as a 32-bit code.
enum class BlendEffectType : qint32
{
    move,
    targeted
};

// An effect that changes where its box is drawn among the other children of its
// container. It draws nothing itself: containers consult it while they build a
// layer's drawing list, draw their children directly or rebuild a box list.
class BlendEffect : public kEffect
{
    Q_OBJECT
protected:
    BlendEffect(const QString& name, BlendEffectType type);

public:
    virtual void blendSetup(ChildRenderData& data, int index, qreal relFrame,
                            QList<ChildRenderData>& delayed) const = 0;
    virtual void detachedBlendUISetup(qreal relFrame, int index,
                                      QList<DelayedPlacementFunc>& delayed) = 0;
    virtual void detachedBlendSetup(const BoundingBox* box, qreal relFrame, kCanvas* canvas,
                                    kFilterQuality quality, int index,
                                    QList<DelayedDrawFunc>& delayed) const = 0;
    virtual void drawBlendSetup(qreal relFrame, kCanvas* canvas) const = 0;

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    BlendEffectType getType() const { return mType; }

    BoxTargetProperty* getClipPathProperty() const { return mClipPathTarget.get(); }
    // the "clip path" target when it is a path box
    PathBox* clipPathSource() const;
    bool isPathValid() const { return clipPathSource(); }
    // the clip box's outline in scene units at the scene frame of relFrame; empty
    // without a source
    kPath clipPath(qreal relFrame) const;

protected:
    // the clip path when there is a source: only what lies inside it moves
    std::optional<kPath> movedPart(qreal relFrame) const;
    // the box is about to be drawn at its own place: keep there what does not move
    void clipOwnPlace(qreal relFrame, kCanvas* canvas) const;
    // an entry drawn elsewhere, sharing the render data; the own place loses the
    // part that moves
    ChildRenderData moveElsewhere(ChildRenderData& data, qreal relFrame) const;
    // draws the box's last image, only the moved part
    static void drawMoved(const BoundingBox* box, kCanvas* canvas, kFilterQuality quality,
                          const std::optional<kPath>& clip);

private:
    void clipTargetSet(BoundingBox* box);

    const BlendEffectType mType;
    const qsptr<BoxTargetProperty> mClipPathTarget;
    QPointer<BoundingBox> mClipBox;
    ConnContext mClipBoxConn;
};

#endif // BLENDEFFECT_H

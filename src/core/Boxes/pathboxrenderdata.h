#ifndef PATHBOXRENDERDATA_H
#define PATHBOXRENDERDATA_H

#include "Animators/updatestrokesettings.h"
#include "Graphics/kpath.h"
#include "Graphics/kstrokestyle.h"
#include "PathEffects/patheffectstask.h"
#include "boxrenderdata.h"

// One frame of a path box: its five paths, its stroker and its paint, copied on
// the GUI thread. A plainly painted shape is drawn straight onto its parent's
// layer; anything else is drawn into a bitmap of its own first.
class PathBoxRenderData : public BoxRenderData
{
public:
    explicit PathBoxRenderData(BoundingBox* box);
    ~PathBoxRenderData() override;

    void drawSk(kCanvas* canvas) override;
    void updateRelBoundingRect() override;
    void setupRenderData() override;
    void copyFrom(BoxRenderData* source) override;
    void drawOnParentLayer(kCanvas* canvas, kPaint& paint) override;
    bool boundsOnParentLayer(QRect& bounds) const override;
    QPointF getCenterPosition() override;
    using BoxRenderData::drawOnParentLayer;

    // whether nothing forces a bitmap: no forced rasterizing (a motion-blur
    // sample), no brush, no raster effect and plain source-over blending
    bool canDrawDirectly() const;

    // runs the callers on a worker before this data is drawn; the bounds wait for it
    void quePathEffectsTask(PathEffectCallerList&& base, PathEffectCallerList&& fill,
                            PathEffectCallerList&& outlineBase, PathEffectCallerList&& outline);

    // what a path-effects task rewrites, reached through the names below
    ShapePaths& shapePaths() { return mShapePaths; }

private:
    ShapePaths mShapePaths;
    // the box's, once a path-effects task wrote the outline
    std::shared_ptr<SparePaths> mSpares;

public:
    kPath editPath;
    kPath& path = mShapePaths.fPath;
    kPath& fillPath = mShapePaths.fFillPath;
    kPath& outlineBasePath = mShapePaths.fOutlineBasePath;
    kPath& outlinePath = mShapePaths.fOutlinePath;
    kStrokeStyle& stroker = mShapePaths.fStroker;
    UpdatePaintSettings paintSettings;
    UpdateStrokeSettings strokeSettings;
    bool directDraw = false;

private:
    void paintBrushStroke();
};

#endif // PATHBOXRENDERDATA_H

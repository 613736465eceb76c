#ifndef PATHBOX_H
#define PATHBOX_H

#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Graphics/kpath.h"
#include "boxwithpatheffects.h"

class PathBoxRenderData;
class SimpleBrushWrapper;
class SvgExporter;

// The base of every vector shape. A shape only says what its path is at a
// frame and whether it changes between two frames; the path box turns that
// into the paths drawn each frame, keeps the shown frame's paths and reuses
// them while nothing that shapes them changed.
//
// The reuse rests on one contract: every shape kind connects each value its path
// is made from to setPathsOutdated (or calls it when the value changes), or the
// shown paths stay those of the old value.
class PathBox : public BoxWithPathEffects
{
    Q_OBJECT
public:
    PathBox(const QString& name, kBoxType type);
    ~PathBox() override;

    // what the shape supplies
    virtual bool differenceInEditPathBetweenFrames(int frame1, int frame2) const = 0;
    virtual kPath getRelativePath(qreal relFrame) const = 0;

    PathBox* toPathBox() override { return this; }
    std::shared_ptr<BoxRenderData> createRenderData() override;
    using BoundingBox::createRenderData;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    void updateCurrentPreviewDataFromRenderData(BoxRenderData* data) override;
    HardwareSupport hardwareSupport() const override;
    bool relPointInsidePath(const QPointF& relPos) const override;
    void drawHoveredSk(kCanvas* canvas, float invScale) override;
    // a new path added on top of the parent group; the paths are those of the current
    // frame, computed here when the shown ones are stale
    SmartVectorPath* objectToVectorPathBox() override;
    SmartVectorPath* strokeToVectorPathBox() override;

    FillSettingsAnimator* getFillSettings() const override { return mFillSettings.get(); }
    OutlineSettingsAnimator* getStrokeSettings() const override { return mStrokeSettings.get(); }

    void setPathsOutdated(UpdateReason reason);
    void setOutlinePathOutdated(UpdateReason reason);
    void setFillPathOutdated(UpdateReason reason);

    // the callers of the box's and its ancestors' effects, when the scene shows
    // path effects; the lists are left untouched otherwise
    void addPathEffects(qreal relFrame, Canvas* scene, PathEffectCallerList& base,
                        PathEffectCallerList& fill, PathEffectCallerList& outlineBase,
                        PathEffectCallerList& outline);
    void setupStrokerSettings(PathBoxRenderData* data, qreal relFrame) const;
    void setupPaintSettings(PathBoxRenderData* data, qreal relFrame) const;
    bool differenceInOutlinePathBetweenFrames(int frame1, int frame2) const;

    // the shown frame's paths
    const kPath& getRelativePath() const { return mPath; }
    kPath getAbsolutePath() const;
    kPath getAbsolutePath(qreal relFrame) const;
    kPath getParentCoordinatesPath(qreal relFrame) const;
    const kPath& getEditPath() const { return mEditPath; }
    const kPath& getFillPath() const { return mFillPath; }
    const kPath& getOutlineBasePath() const { return mOutlineBasePath; }
    const kPath& getOutlinePath() const { return mOutlinePath; }
    qreal getPathsFrame() const { return mPathsFrame; }
    bool pathsOutdated() const { return mPathsOutdated; }
    bool fillPathOutdated() const { return mFillPathOutdated; }
    bool outlinePathOutdated() const { return mOutlinePathOutdated; }

    // box data, paint and all four effect lists
    void copyPathBoxDataTo(PathBox* target) const;
    // for the result of a path operation, whose paths carry the base effects already
    void copyDataToOperationResult(PathBox* target) const;
    // full copies, keys included; a null source leaves no paint
    void duplicateFillSettingsFrom(FillSettingsAnimator* source);
    void duplicateStrokeSettingsFrom(OutlineSettingsAnimator* source);
    void duplicatePaintSettingsFrom(FillSettingsAnimator* fill, OutlineSettingsAnimator* outline);
    // the current values only
    void duplicateFillSettingsNotAnimatedFrom(FillSettingsAnimator* source);
    void duplicateStrokeSettingsNotAnimatedFrom(OutlineSettingsAnimator* source);

    void saveFillSettingsSVG(SvgExporter& exp, QDomElement& ele, const iValueRange& range) const;
    void saveStrokeSettingsSVG(SvgExporter& exp, QDomElement& ele, const iValueRange& range,
                               bool asFill) const;
    void savePathBoxSVG(SvgExporter& exp, QDomElement& ele, const iValueRange& range) const;
signals:
    void brushChanged(SimpleBrushWrapper* brush);

protected:
    // a property of the shape itself, placed after the paint settings and before
    // the effect lists
    void insertShapeChild(const qsptr<Property>& child);
    // the shape of the current frame for a box that renders in pieces: edit, base
    // and fill paths become it, the outline paths stay
    void refreshShownEditPath(const kPath& editPath);

private:
    enum class Source
    {
        computed,
        reused
    };
    enum class PathSource
    {
        fresh,
        cachedWithBaseEffects,
        cache
    };
    struct Plan
    {
        PathSource path;
        Source fill;
        Source outline;
    };
    Plan planPaths(qreal relFrame) const;
    // what of the box's own can differ between frames
    struct OwnFrameDependence
    {
        bool shape = false;
        bool stroke = false;
        quint8 roles = 0;
    };
    OwnFrameDependence ownFrameDependence() const;
    bool lineWidthDiffersBetweenFrames(int frame1, int frame2) const;
    // the box's own base effects changed, not its shape
    void setBaseEffectsOutdated(UpdateReason reason);
    // the shown paths, unless they do not stand for the current frame
    bool shownPathsStale() const;
    kPath currentEditPath() const;
    kPath currentOutlinePath() const;
    qsptr<SmartVectorPath> addVectorPathOnTop(const kPath& path);
    void setupPaths(const Plan& plan, qreal relFrame, PathBoxRenderData* data, Canvas* scene);

    // the callers of one role of the box and its groups, while the scene shows them
    void collectEffects(PathEffectRole role, qreal relFrame, Canvas* scene,
                        PathEffectCallerList& list) const;

    const QSharedPointer<FillSettingsAnimator> mFillSettings;
    const QSharedPointer<OutlineSettingsAnimator> mStrokeSettings;

    kPath mEditPath;
    kPath mPath;
    kPath mFillPath;
    kPath mOutlineBasePath;
    kPath mOutlinePath;
    qreal mPathsFrame = 0;
    bool mPathsOutdated = true;
    // the shape's own path changed, not only what the base effects make of it
    bool mEditPathOutdated = true;
    bool mOutlinePathOutdated = true;
    bool mFillPathOutdated = true;
};

#endif // PATHBOX_H

#ifndef CANVAS_H
#define CANVAS_H

#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/usedrange.h"
#include "CanvasTools/canvasgesture.h"
#include "Graphics/kfilterquality.h"
#include "Graphics/kpathops.h"
#include "MovablePoints/normalsegment.h"
#include "Segments/ctrlsmode.h"
#include "canvasalign.h"
#include "canvasbase.h"
#include "canvasmode.h"
#include "conncontextobjlist.h"
#include "imagelimits.h"
#include "smartPointers/stdpointer.h"
#include "smartPointers/usepointer.h"
#include "undoredostack.h"
#include "valueinput.h"

#include <QPointer>
#include <QSize>
#include <functional>
#include <initializer_list>
#include <memory>

class CanvasRenderData;
class CanvasTool;
class CanvasTools;
struct ToolCursor;
class DrawPath;
class kCanvas;
struct kKeyEvent;
struct kMouseEvent;
class PaintTarget;
class PathPivot;
class QMenu;
class QTabletEvent;
class TimelineMovable;
class SmartNodePoint;
class ColorAnimator;
class Document;
class GraphAnimator;
class kCanvas;
struct kRect;
class NullObject;
class SceneFrameContainer;
class SceneBoundGradient;
class SoundComposition;
class XklZipFileSaver;
class XklReadBoxesHandler;
class ZipFileLoader;
class RuntimeIdToWriteId;
class SmartNodePoint;
class SmartVectorPath;
struct kMouseEvent;

// One scene: the outermost layer of its box tree, with its size, frame range
// and frame rate, its undo history and its selections.
class Canvas : public CanvasBase
{
    Q_OBJECT
public:
    Canvas(Document& document, int width, int height, int frameCount, qreal fps);
    // a scene of no document, for tools that need only the tree and the undo stack
    Canvas();
    ~Canvas() override;

    Canvas* toCanvas() override { return this; }
    // links: a scene link showing this scene; an outer link of each selected
    // box on top of the current group, as one undo set
    qsptr<BoundingBox> createLink(bool innerLink) override;
    void createLinkBoxForSelected();
    // the middle of the scene's rectangle, from its size: the bounds a render leaves are
    // missing while the scene was never drawn and stale once it is resized
    QPointF getRelCenterPosition() override;
    Document* getDocument() const { return mDocument; }

    // shows the cached render of the new frame, or plans one
    void anim_setAbsFrame(int frame) override;
    // drops the cached renders the change reaches
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;
    void anim_scaleTime(int pivotAbsFrame, qreal scale) override;
    int getCurrentFrame() const { return anim_getCurrentAbsFrame(); }

    QSize getCanvasSize() const { return QSize(mWidth, mHeight); }
    int getCanvasWidth() const { return mWidth; }
    int getCanvasHeight() const { return mHeight; }
    // A side past this is refused wherever a size comes in: a scene renders as one
    // picture, which has no larger side.
    static constexpr int sMaxSide = ImageLimits::sMaxSide;
    // throws naming the side that is not within 1 to sMaxSide
    static void sCheckSize(int width, int height);
    // a size sCheckSize refuses fails and keeps the old size
    void setCanvasSize(int width, int height);
    // where a clipped scene finds boxes: the scene and half its size around it
    QRectF pickArea() const;
    const iValueRange& getFrameRange() const { return mRange; }
    void setFrameRange(const iValueRange& range);
    qreal getResolution() const { return mResolution; }
    // renders everything again; a factor that is not positive and finite is refused
    void setResolution(qreal resolution);
    qint64 getByteCountPerFrame() const;
    // what a resolution or fps must be
    static bool sPositiveAndFinite(qreal value);
    ColorAnimator* getBgColorAnimator() const { return mBackgroundColor.get(); }

    bool getRasterEffectsVisible() const { return mRasterEffectsVisible; }
    void setRasterEffectsVisible(bool visible) { mRasterEffectsVisible = visible; }
    bool getPathEffectsVisible() const { return mPathEffectsVisible; }
    void setPathEffectsVisible(bool visible) { mPathEffectsVisible = visible; }
    bool getClipToCanvas() const { return mClipToCanvasSize; }
    void setClipToCanvas(bool clip) { mClipToCanvasSize = clip; }

    void setPreviewing(bool previewing) { mPreviewing = previewing; }
    void setRenderingPreview(bool rendering) { mRenderingPreview = rendering; }
    void setOutputRendering(bool rendering) { mRenderingOutput = rendering; }
    bool isPreviewing() const { return mPreviewing; }
    bool isRenderingPreview() const { return mRenderingPreview; }
    bool isRenderingOutput() const { return mRenderingOutput; }

    // queues the work needed to show the current frame; called by each scheduling pass
    void queTasks() override;

    // tool mode, pivot, keyboard transforms and pointer input
    CanvasMode getCurrentCanvasMode() const { return mCurrentMode; }
    void setCanvasMode(CanvasMode mode);
    // the pointer the mode's tool shows over the scene
    ToolCursor toolCursor(CanvasMode mode) const;
    void updatePaintBox();
    void updatePivot();
    void updatePivotIfNeeded();
    PathPivot* getRotPivot() const { return mRotPivot.get(); }
    TransformMode getTransformMode() const { return mGesture.transformMode; }
    bool isTransformRunning() const { return mGesture.transformMode != TransformMode::none; }
    ValueInput& getValueInput() { return mValueInput; }
    const ValueInput& getValueInput() const { return mValueInput; }
    PaintTarget& getPaintTarget() const;
    // the painting subsystem installs its target here; null restores the inert one
    void setPaintTarget(std::unique_ptr<PaintTarget> target);

    // the current tool's own keys
    bool handlePaintModeKeyPress(const kKeyEvent& e);
    bool handleModifierChange(const kKeyEvent& e);
    bool handleTransormationInputKeyEvent(const kKeyEvent& e);
    bool startMovingAction(const kKeyEvent& e);
    bool startScalingAction(const kKeyEvent& e);
    bool startRotatingAction(const kKeyEvent& e);

    void selectAllAction();
    void selectAllBoxesAction();
    void deselectAllBoxesAction();
    void selectAllPointsAction();
    void invertSelectionAction();
    void clearSelectionAction();
    void selectOnlyLastPressedBox();
    void selectOnlyLastPressedPoint();
    void startSelectionAtPoint(const QPointF& pos);
    void moveSecondSelectionPoint(const QPointF& pos);
    bool isSelecting() const { return mGesture.selecting; }
    const QRectF& getSelectionRect() const { return mGesture.selectionRect; }

    void deleteAction();
    void copyAction();
    void cutAction();
    void pasteAction();
    void duplicateAction();
    void clearParentForSelected();
    void setParentToLastSelected();
    void makePointCtrlsSymmetric();
    void makePointCtrlsSmooth();
    void makePointCtrlsCorner();
    void newEmptyPaintFrameAction();

    void mousePressEvent(const kMouseEvent& e);
    void mouseReleaseEvent(const kMouseEvent& e);
    void mouseMoveEvent(const kMouseEvent& e);
    void mouseDoubleClickEvent(const kMouseEvent& e);
    void tabletEvent(const QTabletEvent* event, const QPointF& pos);
    void handleLeftButtonMousePress(const kMouseEvent& e);
    void handleLeftMouseRelease(const kMouseEvent& e);
    void handleRightButtonMouseRelease(const kMouseEvent& e);
    void addActionsToMenu(QMenu* menu);
    void newPaintBox(const QPointF& pos);
    void updateTransformation(const kKeyEvent& e);
    void cancelCurrentTransform();

    // the pivot first in the move modes, then the points of the selected boxes
    MovablePoint* getPointAtAbsPos(const QPointF& absPos, CanvasMode mode, qreal invScale);
    void updateHovered(const kMouseEvent& e);
    void updateHoveredPoint(const kMouseEvent& e);
    void updateHoveredEdge(const kMouseEvent& e);
    void updateHoveredBox(const kMouseEvent& e);
    void clearHovered();
    void clearHoveredEdge();
    MovablePoint* getHoveredPoint() const { return mHoveredPoint; }
    BoundingBox* getHoveredBox() const { return mHoveredBox; }
    const NormalSegment& getHoveredNormalSegment() const { return mHoveredNormalSegment; }
    const NormalSegment& getCurrentNormalSegment() const { return mGesture.currentNormalSegment; }
    BoundingBox* getPressedBox() const { return mGesture.pressedBox; }

    void handleMovePathMousePressEvent(const kMouseEvent& e);
    void handleMovePathMouseMove(const kMouseEvent& e);
    void handleMovePathMouseRelease(const kMouseEvent& e);
    void handleMovePointMousePressEvent(const kMouseEvent& e);
    void handleMovePointMouseMove(const kMouseEvent& e);
    void handleMovePointMouseRelease(const kMouseEvent& e);
    QPointF getMoveByValueForEvent(const kMouseEvent& e);
    void scaleSelected(const kMouseEvent& e);
    void rotateSelected(const kMouseEvent& e);

    void handleAddSmartPointMousePress(const kMouseEvent& e);
    void handleAddSmartPointMouseMove(const kMouseEvent& e);
    void handleAddSmartPointMouseRelease(const kMouseEvent& e);
    SmartNodePoint* getCurrentSmartEndPoint() const;
    void setCurrentSmartEndPoint(SmartNodePoint* point);
    void clearCurrentSmartEndPoint() { setCurrentSmartEndPoint(nullptr); }

    void drawPathFinish(double invScale);
    void drawPathClear();
    const DrawPath& getDrawPath() const;
    SmartNodePoint* getDrawPathFirst() const;
    int getManualDrawPathState() const;
    // the freehand stroke's samples, splits and fit, drawn over the scene
    void drawDrawPathOverlay(kCanvas* canvas, float invScale, float widgetSize) const;

    // always a group of this scene: when it leaves the scene its nearest
    // ancestor still in the scene takes over
    ContainerBox* getCurrentGroup() const { return mCurrentContainer; }
    void setCurrentBoxesGroup(ContainerBox* group);
    void setCurrentGroupParentAsCurrentGroup();

    // animators the graph editor of a view shows; an animator may be listed twice
    void addSelectedForGraph(int viewId, GraphAnimator* animator);
    bool removeSelectedForGraph(int viewId, GraphAnimator* animator);
    ConnContextObjList<GraphAnimator*>* getSelectedForGraph(int viewId) const;

    const QList<NullObject*>& getNullObjects() const { return mNullObjects; }
    void addNullObject(NullObject* obj) { mNullObjects << obj; }
    void removeNullObject(NullObject* obj) { mNullObjects.removeOne(obj); }

    // shows a frame before undo or redo acts; true when the frame changed
    void setFrameChangeFunc(const std::function<bool(int)>& func) { mFrameChangeFunc = func; }

    UndoRedoStack* getUndoRedoStack() const { return mUndoRedoStack.get(); }
    bool newUndoRedoSet() { return mUndoRedoStack->newCollection(); }
    void undo() { mUndoRedoStack->undo(); }
    void redo() { mUndoRedoStack->redo(); }
    UndoBlockGuard blockUndoRedo() { return mUndoRedoStack->blockUndoRedo(); }
    void addUndoRedo(const QString& name, const std::function<void()>& undo,
                     const std::function<void()>& redo);
    void pushUndoRedoName(const QString& name) const;

    const QList<Property*>& getSelectedProps() const { return mSelectedProps; }
    void addToSelectedProps(Property* prop);
    void removeFromSelectedProps(Property* prop);

    qreal getFps() const { return mFps; }
    // an fps that is not positive and finite keeps the old one
    void setFps(qreal fps);
    // What rate fields show and take: 23.976, 29.97 and 59.94 as typed. A rate shows rounded
    // (a video's 24000/1001 as 23.976); a field left as it showed keeps the exact rate.
    static constexpr int sFpsDecimals = 3;

    // topmost first: by each box's index in its own parent
    const QList<BoundingBox*>& getSelectedBoxes() const { return mSelectedBoxes; }
    // the selected boxes, then the selected sounds: what the range drags move
    QList<kBoxOrSound*> getSelectedBoxesAndSounds() const;
    // each selected box's pivot to the centre of its bounds, as one undo set
    void centerPivotForSelected();
    // also the sounds: what clears the selection or selects boxes alone leaves none picked
    void clearBoxesSelection();
    void clearSoundsSelection();
    // empties the lists, leaving the boxes' selected flags alone
    void clearBoxesSelectionList();
    void deselectAllBoxes();
    void addBoxToSelection(BoundingBox* box);
    void removeBoxFromSelection(BoundingBox* box);
    void sortSelectedBoxesDesc();
    bool isBoxSelectionEmpty() const { return mSelectedBoxes.isEmpty(); }
    BoundingBox* getLastSelectedBox() const { return mLastSelectedBox; }
    // the mean pivot of the selected boxes in scene coordinates
    QPointF getSelectedBoxesAbsPivotPos() const;
    BoundingBox* getCurrentBox() const { return mCurrentBox; }
    void setCurrentBox(BoundingBox* box);
    // a selected box's own report; the pivot, scale or rotate step of a drag when one runs
    void selectedBoxNotice(BoundingBox* box, kBoxOrSound::SelectionNotice notice);
    bool pivotScaleOrRotateStep(const kMouseEvent& e);
    // a complete, undoable rotation about each box's own pivot or the scene pivot point
    void rotateSelectedBoxesStartAndFinish(qreal degrees);
    // runs change, announcing the box selection's changes once when it ends
    void changeBoxSelection(const std::function<void()>& change);
    // announces a change of the box selection now, or at the end of the running change
    void announceBoxSelection();

    // operations on the selected boxes and points; each walks the selection as it
    // stood when it started
    void removeSelectedBoxesAndClearList();
    void raiseSelectedBoxes();
    void lowerSelectedBoxes();
    void raiseSelectedBoxesToTop();
    void lowerSelectedBoxesToBottom();
    // a selected box that holds the current group stays where it is
    void groupSelectedBoxes();
    void ungroupSelectedBoxes();
    void alignSelectedBoxes(Qt::Alignment alignment, AlignPivot pivot, AlignRelativeTo relativeTo);
    void flipSelectedBoxesHorizontally();
    void flipSelectedBoxesVertically();
    // the values are totals since the transform started
    void rotateSelectedBy(qreal degrees, const QPointF& absOrigin, bool startTransform);
    void scaleSelectedBy(qreal sx, qreal sy, const QPointF& absOrigin, bool startTransform);
    void scaleSelectedBy(qreal s, const QPointF& absOrigin, bool startTransform);
    void moveSelectedBoxesByAbs(const QPointF& by, bool startTransform);
    void finishSelectedBoxesTransform();
    void cancelSelectedBoxesTransform();
    NormalSegment getSegment(const kMouseEvent& e) const;
    // with clipping on, nothing is found outside the band around the scene
    BoundingBox* getBoxAt(const QPointF& absPos) override;
    // the scene's own keys and those of the selected boxes
    bool anim_nextRelFrameWithKey(int relFrame, int& nextRelFrame) override;
    bool anim_prevRelFrameWithKey(int relFrame, int& prevRelFrame) override;

    void setSelectedTextAlignment(Qt::Alignment alignment);
    void setSelectedTextVAlignment(Qt::Alignment alignment);
    void setSelectedFontFamilyAndStyle(const QString& family, const kFontStyle& style);
    void setSelectedFontSize(qreal size);
    void setSelectedCapStyle(kStrokeStyle::Cap cap);
    void setSelectedJoinStyle(kStrokeStyle::Join join);
    void setSelectedStrokeBrush(SimpleBrushWrapper* brush);
    void resetSelectedTranslation();
    void resetSelectedScale();
    void resetSelectedRotation();
    void applyPaintSettingToSelected(const PaintSettingsApplier& setting);
    void applyStrokeBrushWidthActionToSelected(const SegAction& action);
    void applyStrokeBrushPressureActionToSelected(const SegAction& action);
    void applyStrokeBrushSpacingActionToSelected(const SegAction& action);
    void applyStrokeBrushTimeActionToSelected(const SegAction& action);
    void strokeWidthAction(const QrealAction& action) override;
    void startSelectedStrokeColorTransform() override;
    void startSelectedFillColorTransform() override;
    void convertSelectedBoxesToPath();
    void convertSelectedPathStrokesToPath();
    // kept for the callers that bind them; they change nothing
    void applyCurrentTransformToSelected() {}
    void shiftAllPoints(int by) { Q_UNUSED(by) }
    void shiftAllPointsForAllKeys(int by) { Q_UNUSED(by) }
    void revertAllPoints() {}
    void revertAllPointsForAllKeys() {}

    // new paths from the selected path boxes, selected in their place; a failed
    // operation makes nothing, is reported once and keeps the selection
    void selectedPathsUnion();
    void selectedPathsDifference();
    void selectedPathsIntersection();
    void selectedPathsDivision();
    void selectedPathsExclusion();
    void selectedPathsCombine();
    void selectedPathsBreakApart();
    // in the current group; an empty result falls back to the combine; null on failure
    SmartVectorPath* getPathResultingFromOperation(kPathOp op);
    SmartVectorPath* getPathResultingFromCombine();

    void clearPointsSelectionOrDeselect();
    void selectAndAddContainedPointsToSelection(const QRectF& absRect);
    void removeSelectedPointsAndClearList();
    void startSelectedPointsTransform();
    void finishSelectedPointsTransform();
    void cancelSelectedPointsTransform();
    void moveSelectedPointsByAbs(const QPointF& by, bool startTransform);
    void rotateSelectedPointsBy(qreal degrees, const QPointF& absOrigin, bool startTransform);
    void scaleSelectedPointsBy(qreal sx, qreal sy, const QPointF& absOrigin, bool startTransform);
    QPointF getSelectedPointsAbsPivotPos() const;
    // highest node id first, so edits leave the lower ids valid
    QList<SmartNodePoint*> getSortedSelectedNodes() const;
    void setPointCtrlsMode(CtrlsMode mode);
    void makeSegmentCurve();
    void makeSegmentLine();
    bool connectPoints();
    void disconnectPoints();
    void mergePoints();
    void subdivideSegments();

    // the selected canvas points in the order they were added; each selected point
    // carries the way out of this list
    const QList<MovablePoint*>& getSelectedPoints() const { return mSelectedPoints; }
    void addPointToSelection(MovablePoint* point);
    void removePointFromSelection(MovablePoint* point);
    void clearPointsSelection();
    bool isPointSelectionEmpty() const { return mSelectedPoints.isEmpty(); }
    int getPointsSelectionCount() const { return mSelectedPoints.count(); }

    // the point under the last mouse press, while it lives
    MovablePoint* getPressedPoint() const { return mPressedPoint; }
    void setPressedPoint(MovablePoint* point);
    void clearLastPressedPoint();

    // whether boxes turn and scale about their own pivots (the document's choice)
    bool getPivotLocal() const;
    // the pivot stays where a scale or rotation started, and a selected pivot stays put
    void schedulePivotUpdate();
    bool isPivotUpdateNeeded() const { return mPivotUpdateNeeded; }

    // drags in the timeline of the visibility ranges of every selected box and sound: the
    // whole range, its first frame or its last frame; a range shared by several selected
    // objects (a video's and its sound's) moves once
    void startDurationRectPosTransformForAllSelected();
    void finishDurationRectPosTransformForAllSelected();
    void cancelDurationRectPosTransformForAllSelected();
    void moveDurationRectForAllSelected(int by);
    void startMinFramePosTransformForAllSelected();
    void finishMinFramePosTransformForAllSelected();
    void cancelMinFramePosTransformForAllSelected();
    void moveMinFrameForAllSelected(int by);
    void startMaxFramePosTransformForAllSelected();
    void finishMaxFramePosTransformForAllSelected();
    void cancelMaxFramePosTransformForAllSelected();
    void moveMaxFrameForAllSelected(int by);
    // whether those drags move the movable: a selected range or one of its ends
    bool selectedRangesHold(const TimelineMovable* movable) const;

    std::shared_ptr<BoxRenderData> createRenderData() override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    // The scene's own part of a scene render's set-up: its size and its
    // background at the frame rendered, which need not be the current one.
    void setupSceneRenderData(qreal relFrame, CanvasRenderData* data) const;
    // keeps a finished scene render as a scene frame and shows it when it
    // stands for the current frame better than the shown one
    void renderDataFinished(BoxRenderData* data) override;
    // the scene renders only while its shown frame does not stand for the current one
    bool shouldScheduleUpdate() override { return mSceneFrameOutdated; }
    bool isSceneFrameOutdated() const { return mSceneFrameOutdated; }
    // drawing and export of the whole scene
    // Draws the scene, its cached frame or its boxes' last renders, and the editing
    // overlays; viewTransform maps the scene to the view's pixels in drawRect.
    void renderSk(kCanvas* canvas, const QRect& drawRect, const QMatrix& viewTransform,
                  bool mouseGrabbing);
    // how the shown frame is sampled at a view scale of m11
    kFilterQuality displayFilterQuality(qreal m11) const;
    // the root element's attributes, the gradients, the background, then the boxes
    void saveSceneSVG(SvgExporter& exporter) const;

    // The scene frame the views show; it counts as in use while shown.
    void setSceneFrame(const std::shared_ptr<SceneFrameContainer>& frame);
    // the cached frame holding relFrame, or none
    void setSceneFrame(int relFrame);
    SceneFrameContainer* getSceneFrame() const { return mSceneFrame.get(); }
    // a cached frame being read back from its temporary file; shown once read
    void setLoadingSceneFrame(const std::shared_ptr<SceneFrameContainer>& frame);
    SceneFrameContainer* getLoadingSceneFrame() const { return mLoadingSceneFrame.get(); }
    HddCachableCacheHandler& getSceneFramesHandler() { return mSceneFramesHandler; }
    // the frames kept in memory while shown around the playhead
    UsedRange& getSceneFramesUsedRange() { return mSceneFramesUsedRange; }
    // the scene's sound, mixed per second, and the cache of its mixed seconds
    SoundComposition* getSoundComposition() const { return mSoundComposition.get(); }
    HddCachableCacheHandler* getSoundCacheHandler() const;

    // current frame, clipping, size, fps and frame range: 29 bytes
    void writeSettings(kWriteStream& dst) const;
    // a size below 1 or an fps that is not positive and finite fails the read
    void readSettings(kReadStream& src);
    // the gradients, then the tree; files up to version 19 keep the settings after it
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;
    void writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                            const RuntimeIdToWriteId& ids, const QString& path) const override;
    void readBoxOrSoundXKL(XklReadBoxesHandler& handler, ZipFileLoader& fileLoader,
                           const QString& path, const RuntimeIdToWriteId& ids) override;

    // the gradients the scene's boxes fill and stroke with
    const QList<qsptr<SceneBoundGradient>>& getGradients() const { return mGradients; }
    SceneBoundGradient* createNewGradient();
    void addGradient(const qsptr<SceneBoundGradient>& gradient);
    void removeGradient(const qsptr<SceneBoundGradient>& gradient);
    SceneBoundGradient* getGradientWithRWId(int rwId) const;
    SceneBoundGradient* getGradientWithDocumentId(int id) const;
    void writeGradients(kWriteStream& dst) const;
    void readGradients(kReadStream& src);
    // "Gradients" holding each gradient with stops, its list index as "id"
    QDomElement writeGradientsXKL(const XklExporter& exp) const;
    void readGradientsXKL(const QDomElement& ele, const XklImporter& imp);
    // the same as the entry "gradients.xml" of the scene's folder
    void writeGradientsEntryXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                const RuntimeIdToWriteId& ids, const QString& path) const;
    void readGradientsEntryXKL(XklReadBoxesHandler& boxesHandler, ZipFileLoader& fileLoader,
                               const RuntimeIdToWriteId& ids, const QString& path);
    // once the boxes have resolved their references: a deferred call
    void clearGradientRWIds() const;
signals:
    void currentBoxChanged(BoundingBox*);
    void selectedPaintSettingsChanged();
    void objectSelectionChanged();
    void pointSelectionChanged();
    void gradientCreated(SceneBoundGradient* gradient);
    void gradientRemoved(SceneBoundGradient* gradient);
    void requestUpdate();
    void newFrameRange(iValueRange);
    void currentFrameChanged(int);
    void currentContainerSet(ContainerBox*);
    void dimensionsChanged(int, int);
    void fpsChanged(qreal);

private:
    Canvas(Document* document, int width, int height, int frameCount, qreal fps);
    void removeSceneFramesIn(const iValueRange& range);
    void followCurrentGroupAncestors();
    void currentGroupAncestorMoved();
    SceneFrameContainer* getSceneFrameAt(int relFrame) const;
    // the selected boxes and sounds, one per visibility range
    QList<kBoxOrSound*> selectedRangeHolders() const;

    QList<NullObject*> mNullObjects;
    // tool mode and input state
    CanvasTool& currentTool() const;
    bool ignoresPointer() const;
    void duplicateScene();
    void mapToDifferentFps(QWidget* parent);
    void showContextMenu(const kMouseEvent& e);
    void addLinkOf(Canvas* scene);
    void pivotDrag(const kMouseEvent& e);
    CanvasMode mCurrentMode = CanvasMode::boxTransform;
    CanvasGesture mGesture;
    std::unique_ptr<CanvasTools> mTools;
    std::shared_ptr<PathPivot> mRotPivot;
    QPointer<BoundingBox> mHoveredBox;
    StdPointer<MovablePoint> mHoveredPoint;
    NormalSegment mHoveredNormalSegment;
    ValueInput mValueInput;
    Document* const mDocument;
    bool mDrawnSinceQue = true;
    quint32 mLastFinishedState = 0;
    qsptr<ColorAnimator> mBackgroundColor;
    iValueRange mRange;
    qreal mResolution = 0.5;
    QPointer<BoundingBox> mCurrentBox;
    QPointer<ContainerBox> mCurrentContainer;
    // the current group and its ancestors below the scene, nearest first
    QList<QPointer<ContainerBox>> mCurrentGroupAncestors;
    ConnContext mCurrentGroupConns;
    bool mPreviewing = false;
    bool mRenderingPreview = false;
    bool mRenderingOutput = false;
    bool mSceneFrameOutdated = false;
    bool mClipToCanvasSize = false;
    bool mRasterEffectsVisible = true;
    bool mPathEffectsVisible = true;
    int mWidth;
    int mHeight;
    qreal mFps;
    HddCachableCacheHandler mSceneFramesHandler;
    UsedRange mSceneFramesUsedRange{&mSceneFramesHandler};
    QSharedPointer<SoundComposition> mSoundComposition;
    UsePointerT<std::shared_ptr, SceneFrameContainer> mSceneFrame;
    UsePointerT<std::shared_ptr, SceneFrameContainer> mLoadingSceneFrame;
    std::function<bool(int)> mFrameChangeFunc;
    QSharedPointer<UndoRedoStack> mUndoRedoStack;
    QList<Property*> mSelectedProps;
    QList<std::shared_ptr<ConnContext>> mSelectedPropsConns;
    std::map<int, std::shared_ptr<ConnContextObjList<GraphAnimator*>>> mSelectedForGraph;
    bool mPivotUpdateNeeded = false;
    // the stack changes the box selection was last sorted at
    quint64 mSelectionSortedAt = 0;
    void insertSelectedBox(BoundingBox* box);
    void forgetSelectedBox(BoundingBox* box);
    void afterBoxLeftSelection();
    int selectedBoxIndex(BoundingBox* box) const;
    void selectPathOperationResults(std::initializer_list<kPathOp> ops);
    void startSelectedPointsTransformAbout(const QPointF& absOrigin);
    void setSelectedSegmentsCtrlsEnabled(bool enabled);
    QList<qsptr<SceneBoundGradient>> mGradients;
    // parts of renderSk
    void drawSelectionControls(kCanvas* canvas, float invScale);
    void drawHoverAndRubberBand(kCanvas* canvas, float invScale, float dash);
};

// The light and clear squares behind a scene whose background lets them through;
// they keep their size on screen when the view zooms out.
void drawTransparencyMesh(kCanvas* canvas, const kRect& rect);

#endif // CANVAS_H

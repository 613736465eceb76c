/*
 * Holds the core of a scene: its size, rate and range, the current group, selected properties,
 * cached frames, gradients, and their saving and loading. A change, or a move to a frame not held
 * in memory, marks the shown frame outdated, which lets the scene render again. renderDataFinished
 * wraps the finished render in a scene frame, caches it if the scene's state is still the same,
 * and shows it if it suits the current frame better. Adding and removing gradients is recorded in
 * the undo stack, which is blocked while gradients are read. Gradients carry temporary ids during
 * saving and loading, cleared by a deferred call.
 */
#include "canvas.h"

#include "Animators/coloranimator.h"
#include "Animators/graphanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/boundingbox.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "CanvasTools/canvastools.h"
#include "MovablePoints/movablepoint.h"
#include "MovablePoints/pathpivot.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/simpletask.h"
#include "Sound/ksound.h"
#include "Sound/soundcomposition.h"
#include "Timeline/durationrectangle.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklzipfilesaver.h"
#include "actions.h"
#include "canvasrenderdata.h"
#include "document.h"
#include "painttarget.h"
#include "sceneactions.h"
#include "skia/skqtconversions.h"
#include "svgexporter.h"
#include "zipfileloader.h"

#include <QDomElement>
#include <QTextStream>

#include <cmath>

Canvas::Canvas(Document& document, int width, int height, int frameCount, qreal fps)
    : Canvas(&document, width, height, frameCount, fps)
{
}

Canvas::Canvas() : Canvas(nullptr, 1920, 1080, 200, 24) {}

// The document may be null; the scene then keeps its default tool mode and follows no mode
// changes.
Canvas::Canvas(Document* document, int width, int height, int frameCount, qreal fps)
    : CanvasBase("Scene"), mDocument(document),
      mBackgroundColor(SelfRef::sCreate<ColorAnimator>("color")), mRange{0, frameCount},
      mCurrentContainer(this), mWidth(width), mHeight(height), mFps(fps)
{
    setParentSceneSelf(this);
    // The lambda looks at mFrameChangeFunc on each call, so that function may be set long after
    // the stack is made. Until then the answer is false: the frame did not change.
    mUndoRedoStack = SelfRef::sCreate<UndoRedoStack>([this](int frame) {
        if (!mFrameChangeFunc)
            return false;
        return mFrameChangeFunc(frame);
    });
    mBackgroundColor->setColor(QColor(75, 75, 75, 255));
    ca_addChild(mBackgroundColor);
    mSoundComposition = QSharedPointer<SoundComposition>::create(this);
    // mCurrentContainer already points at this scene, so only the flag is missing;
    // setCurrentBoxesGroup would also clear selections and emit a signal.
    setIsCurrentGroup_k(true);
    mTools = std::make_unique<CanvasTools>(*this, mGesture);
    mRotPivot = StdSelfRef::sCreate<PathPivot>(this);
    if (mDocument) {
        // a scene made or read while a tool is chosen takes input with that tool
        mCurrentMode = mDocument->getCanvasMode();
        connect(mDocument, &Document::canvasModeSet, this, &Canvas::setCanvasMode);
    }
}

Canvas::~Canvas()
{
    // points outliving the scene must not call back into it
    clearPointsSelection();
    clearBoxesSelection();
    // the boxes are freed by the base class, when this scene's members are gone
    mNullObjects.clear();
    forgetParentScene();
}

HddCachableCacheHandler* Canvas::getSoundCacheHandler() const
{
    return &mSoundComposition->getCacheHandler();
}

void Canvas::queTasks()
{
    const auto actions = Actions::sInstance;
    // a render to a file or a preview needs the scene's own frames, drag or not
    const bool rendering = mRenderingOutput || mRenderingPreview;
    if (actions && actions->smoothChange && mCurrentContainer && !rendering) {
        // during a drag at most one batch of the current group per drawing
        if (!mDrawnSinceQue)
            return;
        mCurrentContainer->queChildrenTasks();
    } else {
        ContainerBox::queTasks();
    }
    // Lowered after either branch, so during a drag the next pass returns early until a drawing
    // raises the flag again. It starts out true, so the first pass is not held back.
    mDrawnSinceQue = false;
}

void Canvas::sCheckSize(const int width, const int height)
{
    // Both limits are themselves allowed: 1 passes and 0 throws. Width is checked first, so it is
    // the side named when both are wrong.
    const auto check = [](const int side, const char* name) {
        if (side < 1 || side > sMaxSide)
            RuntimeThrow(
                QString("Invalid scene %1 %2 (1 to %3)").arg(name).arg(side).arg(sMaxSide));
    };
    check(width, "width");
    check(height, "height");
}

void Canvas::setCanvasSize(int width, int height)
{
    sCheckSize(width, height);
    if (width == mWidth && height == mHeight)
        return;
    mWidth = width;
    mHeight = height;
    // Both sides have to be stored before this call and the signal, since whatever reacts to them
    // may read the new size.
    prp_afterWholeInfluenceRangeChanged();
    emit dimensionsChanged(width, height);
}

bool Canvas::sPositiveAndFinite(qreal value)
{
    // isfinite turns down NaN and both infinities; the comparison turns down zero and negative
    // values.
    return std::isfinite(value) && value > 0;
}

void Canvas::setFps(qreal fps)
{
    if (!sPositiveAndFinite(fps))
        return;
    mFps = fps;
    emit fpsChanged(fps);
}

void Canvas::setFrameRange(const iValueRange& range)
{
    mRange = range;
    emit newFrameRange(range);
}

void Canvas::setResolution(qreal resolution)
{
    if (!sPositiveAndFinite(resolution))
        return;
    mResolution = resolution;
    prp_afterWholeInfluenceRangeChanged();
    updateAllBoxes(UpdateReason::userChange);
}

QRectF Canvas::pickArea() const
{
    // A scene of 1920 by 1080 gives a rectangle from (-960, -540) to (2880, 1620). The halving is
    // done on ints, so a width of 5 starts at -2 and ends at 8.
    return QRectF(-(mWidth / 2), -(mHeight / 2), 2.0 * mWidth, 2.0 * mHeight);
}

qint64 Canvas::getByteCountPerFrame() const
{
    // a large scene at a high resolution overflows 32 bits
    const qint64 width = qint64(std::ceil(mWidth * mResolution));
    const qint64 height = qint64(std::ceil(mHeight * mResolution));
    // Four bytes for each pixel, with the sides rounded up: 1920 by 1080 at a resolution of 0.5
    // takes 960 * 540 * 4 = 2073600 bytes.
    return width * height * 4;
}

void Canvas::anim_scaleTime(int pivotAbsFrame, qreal scale)
{
    ContainerBox::anim_scaleTime(pivotAbsFrame, scale);
    const auto scaled = [pivotAbsFrame, scale](int frame) {
        return int(std::floor((frame - pivotAbsFrame) * scale + 0.5));
    };
    SceneActions::setFrameRange(*this, {scaled(mRange.min), scaled(mRange.max)});
}

// The group must not be null, while the old one may be gone already, in which case its QPointer
// reads as null. The signal goes out last, so that receivers find the selections cleared and the
// new group's ancestors followed.
void Canvas::setCurrentBoxesGroup(ContainerBox* group)
{
    if (mCurrentContainer)
        mCurrentContainer->setIsCurrentGroup_k(false);
    // what was picked in the old group cannot stay picked in the new one
    clearBoxesSelection();
    clearPointsSelection();
    clearLastPressedPoint();
    mCurrentContainer = group;
    group->setIsCurrentGroup_k(true);
    followCurrentGroupAncestors();
    emit currentContainerSet(group);
}

// Falls back to the scene when the current group has no parent or has been destroyed.
void Canvas::setCurrentGroupParentAsCurrentGroup()
{
    ContainerBox* const parent = mCurrentContainer ? mCurrentContainer->getParentGroup() : nullptr;
    setCurrentBoxesGroup(parent ? parent : this);
}

// Rebuilds the list and the connections from scratch. A group also leaves the scene when one of
// its ancestors is moved, hence a connection to each of them. The walk stops below the scene, so
// both stay empty while the scene itself is the current group.
void Canvas::followCurrentGroupAncestors()
{
    mCurrentGroupConns.clear();
    mCurrentGroupAncestors.clear();
    for (ContainerBox* group = mCurrentContainer; group && group != this;
         group = group->getParentGroup()) {
        mCurrentGroupAncestors << group;
        mCurrentGroupConns << connect(group, &kBoxOrSound::parentChanged, this,
                                      &Canvas::currentGroupAncestorMoved);
    }
}

static bool isInScene(const ContainerBox* group, const Canvas* scene)
{
    // The walk starts with the group itself, so a scene counts as being in itself; a null group is
    // in no scene.
    for (; group; group = group->getParentGroup()) {
        if (group == scene)
            return true;
    }
    return false;
}

void Canvas::currentGroupAncestorMoved()
{
    if (isInScene(mCurrentContainer, this))
        return;
    // new boxes must not land in a group outside the scene
    for (const auto& ancestor : mCurrentGroupAncestors) {
        // Returning at once matters, because setCurrentBoxesGroup clears and refills the very list
        // this loop walks. An ancestor destroyed meanwhile reads as null and is passed over.
        if (isInScene(ancestor, this))
            return setCurrentBoxesGroup(ancestor);
    }
    setCurrentBoxesGroup(this);
}

void Canvas::addSelectedForGraph(int viewId, GraphAnimator* animator)
{
    auto& list = mSelectedForGraph[viewId];
    if (!list)
        list = std::make_shared<ConnContextObjList<GraphAnimator*>>();
    // The connection is stored with the animator's entry. When the animator is destroyed, its
    // pointer serves only as a key to find the entry and is not followed.
    list->addObj(animator) << connect(
        animator, &QObject::destroyed, this,
        [this, viewId, animator]() { removeSelectedForGraph(viewId, animator); });
}

bool Canvas::removeSelectedForGraph(int viewId, GraphAnimator* animator)
{
    const auto it = mSelectedForGraph.find(viewId);
    if (it == mSelectedForGraph.end())
        return false;
    return it->second->removeObj(animator);
}

ConnContextObjList<GraphAnimator*>* Canvas::getSelectedForGraph(int viewId) const
{
    // A lookup with find leaves the map alone, where the index operator would add an empty entry
    // for a view that has none.
    const auto it = mSelectedForGraph.find(viewId);
    return it == mSelectedForGraph.end() ? nullptr : it->second.get();
}

void Canvas::anim_setAbsFrame(int frame)
{
    if (frame == anim_getCurrentAbsFrame())
        return;
    ContainerBox::anim_setAbsFrame(frame);
    // gradients no box uses are not below the scene's children, yet their
    // editors show them at the scene's frame
    for (const auto& gradient : mGradients)
        gradient->anim_setAbsFrame(frame);
    if (mCurrentMode == CanvasMode::paint)
        getPaintTarget().setupOnionSkin();
    // There are three cases: a frame held in memory is shown at once, one moved to its temporary
    // file is read back first, and one not cached is planned as a new render. In the last two the
    // old picture stays on view and counts as outdated.
    const auto cached = getSceneFrameAt(anim_getCurrentRelFrame());
    if (cached && cached->storesDataInMemory()) {
        setSceneFrame(cached->ref<SceneFrameContainer>());
        mSceneFrameOutdated = false;
    } else if (cached) {
        // the shown frame stays until this one is read back
        setLoadingSceneFrame(cached->ref<SceneFrameContainer>());
        mSceneFrameOutdated = true;
    } else {
        mSceneFrameOutdated = true;
        planUpdate(UpdateReason::frameChange);
    }
    mUndoRedoStack->setFrame(frame);
    emit currentFrameChanged(frame);
    schedulePivotUpdate();
}

void Canvas::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    ContainerBox::prp_afterChangedAbsRange(range, clip);
    removeSceneFramesIn(range);
    // a new state even when the current frame is untouched, so that a render
    // of a changed frame already underway is not cached
    planUpdate(UpdateReason::userChange);
    // The frames in the range are gone by now, so a frame found here was not touched by the
    // change. After a change to frames 10 to 20, a cached frame at 30 is kept and the view at 30
    // is not outdated.
    if (getSceneFrameAt(anim_getCurrentRelFrame()))
        return;
    mSceneFrameOutdated = true;
}

SceneFrameContainer* Canvas::getSceneFrameAt(int relFrame) const
{
    // The cast relies on this handler holding nothing but scene frames, which is what
    // renderDataFinished puts into it.
    return static_cast<SceneFrameContainer*>(mSceneFramesHandler.getContainerAtFrame(relFrame));
}

void Canvas::removeSceneFramesIn(const iValueRange& range)
{
    // The containers are gathered first because taking one out changes the map that the iterators
    // walk.
    QList<HddCachableRangeCont*> overlapping;
    const auto end = mSceneFramesHandler.upperBound(range.max);
    for (auto it = mSceneFramesHandler.lowerBound(range.min); it != end; it++)
        overlapping << it->second.get();
    for (const auto cont : overlapping) {
        // This has to come before takeContainer, which may let go of the last reference to the
        // container.
        mSceneFramesUsedRange.removeIfInRange(cont);
        // a frame still shown lives on through the scene's own reference
        mSceneFramesHandler.takeContainer(cont);
    }
}

void Canvas::addUndoRedo(const QString& name, const std::function<void()>& undo,
                         const std::function<void()>& redo)
{
    mUndoRedoStack->addUndoRedo(name, undo, redo);
}

void Canvas::pushUndoRedoName(const QString& name) const
{
    mUndoRedoStack->pushName(name);
}

void Canvas::addToSelectedProps(Property* prop)
{
    // The two lists run in parallel: the connections of a property sit at the property's own
    // index. Each entry has its own context, so dropping the entry also ends its connections.
    const auto conn = std::make_shared<ConnContext>();
    mSelectedProps << prop;
    mSelectedPropsConns << conn;
    *conn << connect(prop, &Property::prp_parentChanged, this, [this, prop]() {
        if (!mSelectedProps.contains(prop))
            return;
        removeFromSelectedProps(prop);
        prop->prp_setSelected(false);
    });
    // A property goes with its box once no undo step holds the box: the next selection
    // would call into what is left of it.
    *conn << connect(prop, &QObject::destroyed, this,
                     [this, prop]() { removeFromSelectedProps(prop); });
}

void Canvas::removeFromSelectedProps(Property* prop)
{
    const int id = mSelectedProps.indexOf(prop);
    // A property that is not listed is ignored, so it does no harm when a property is removed from
    // the selection before it is destroyed.
    if (id == -1)
        return;
    mSelectedProps.removeAt(id);
    mSelectedPropsConns.removeAt(id);
}

QList<kBoxOrSound*> Canvas::getSelectedBoxesAndSounds() const
{
    QList<kBoxOrSound*> objects;
    for (const auto box : mSelectedBoxes)
        objects << box;
    // a sound is selected among the properties
    for (const auto prop : mSelectedProps) {
        // tokSound gives null for a property that is not a sound, so the others drop out here.
        if (const auto sound = prop->tokSound())
            objects << sound;
    }
    return objects;
}

QList<kBoxOrSound*> Canvas::selectedRangeHolders() const
{
    // a video's sound shares the video's range: moved once per holder, it would move twice
    QList<kBoxOrSound*> holders;
    QList<const DurationRectangle*> ranges;
    for (const auto object : getSelectedBoxesAndSounds()) {
        // Ranges are told apart by address, and the first object found with a range stands for it.
        // Boxes are listed before sounds, so a selected video stands for its sound. Objects with
        // no range are left out, which lets selectedRangesHold use each holder's range without a
        // null check.
        const DurationRectangle* const range = object->getDurationRectangle();
        if (!range || ranges.contains(range))
            continue;
        ranges << range;
        holders << object;
    }
    return holders;
}

bool Canvas::selectedRangesHold(const TimelineMovable* const movable) const
{
    for (const auto object : selectedRangeHolders()) {
        DurationRectangle* const range = object->getDurationRectangle();
        // Compared by address: the movable has to be the range object itself or one of its two end
        // objects, not merely one at the same frame.
        if (movable == range || movable == &range->getMinFrame() ||
            movable == &range->getMaxFrame())
            return true;
    }
    return false;
}

// This and the similar calls below work out the holders anew from the selection as it stands. If
// the selection changed between a start and its finish or cancel, the latter would reach other
// objects than the start did.
void Canvas::startDurationRectPosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->startDurationRectPosTransform();
}

void Canvas::finishDurationRectPosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->finishDurationRectPosTransform();
}

void Canvas::cancelDurationRectPosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->cancelDurationRectPosTransform();
}

void Canvas::startMinFramePosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->startMinFramePosTransform();
}

void Canvas::finishMinFramePosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->finishMinFramePosTransform();
}

void Canvas::cancelMinFramePosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->cancelMinFramePosTransform();
}

void Canvas::startMaxFramePosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->startMaxFramePosTransform();
}

void Canvas::finishMaxFramePosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->finishMaxFramePosTransform();
}

void Canvas::cancelMaxFramePosTransformForAllSelected()
{
    for (const auto object : selectedRangeHolders())
        object->cancelMaxFramePosTransform();
}

void Canvas::moveDurationRectForAllSelected(int by)
{
    for (const auto object : selectedRangeHolders())
        object->moveDurationRect(by);
}

void Canvas::moveMinFrameForAllSelected(int by)
{
    for (const auto object : selectedRangeHolders())
        object->moveMinFrame(by);
}

void Canvas::moveMaxFrameForAllSelected(int by)
{
    for (const auto object : selectedRangeHolders())
        object->moveMaxFrame(by);
}

bool Canvas::getPivotLocal() const
{
    const auto document = Document::sInstance;
    // With no document instance boxes use their own pivots.
    return document ? document->localPivot : true;
}

void Canvas::setSceneFrame(const std::shared_ptr<SceneFrameContainer>& frame)
{
    // Showing a frame also ends the wait for one being read back, so the scene no longer holds on
    // to it as the next to show. The frame may be null, which leaves nothing shown.
    mLoadingSceneFrame.reset();
    mSceneFrame = frame;
    emit requestUpdate();
}

void Canvas::setSceneFrame(int relFrame)
{
    const auto cached = getSceneFrameAt(relFrame);
    // When nothing is cached at relFrame the shown frame is cleared; the old one does not stay.
    setSceneFrame(cached ? cached->ref<SceneFrameContainer>() : nullptr);
}

void Canvas::setLoadingSceneFrame(const std::shared_ptr<SceneFrameContainer>& frame)
{
    // Without this check, asking repeatedly for the same frame would schedule its read again each
    // time. Passing null just drops the frame being waited for.
    if (mLoadingSceneFrame == frame.get())
        return;
    mLoadingSceneFrame = frame;
    if (frame)
        frame->scheduleLoadFromTmpFile();
}

// How far relFrame lies from the frames a scene frame stands for.
static int distanceFrom(const SceneFrameContainer& frame, int relFrame)
{
    if (frame.inRange(relFrame))
        return 0;
    // Outside the range the nearer end counts: frame 25 against a range of 10 to 20 gives the
    // smaller of 15 and 5, so 5.
    return qMin(qAbs(relFrame - frame.getRangeMin()), qAbs(relFrame - frame.getRangeMax()));
}

// A render is current when the scene's state has not changed since the render was set up. One of
// an older state is still of use while nothing later has finished, but is dropped once a later
// state has, or a slow render could replace a newer picture.
void Canvas::renderDataFinished(BoxRenderData* const data)
{
    const bool current = data->fBoxStateId == getStateId();
    if (current)
        removeRenderDataAtRelFrame(data->fRelFrame);
    else if (data->fBoxStateId < mLastFinishedState)
        return;
    mLastFinishedState = data->fBoxStateId;
    // Rounds to the nearest whole frame, with halves going up: 12.4 gives 12 and 12.5 gives 13.
    // The scene frame then covers the whole range over which the scene looks the same, so one
    // render can serve a still stretch.
    const int rendered = int(std::floor(data->fRelFrame + 0.5));
    const iValueRange range = prp_getIdenticalRelRange(rendered);
    // a render of an older state may be shown but is never cached
    const auto frame = StdSelfRef::sCreate<SceneFrameContainer>(
        this, data, range, current ? &mSceneFramesHandler : nullptr);
    // The used range takes the frame only when the cache has accepted it, so it does not track a
    // container that the cache lacks.
    if (current && mSceneFramesHandler.addContainer(frame))
        mSceneFramesUsedRange.addIfInRange(frame.get());
    // During a preview or a render to a file the frame has been cached above, but the view is left
    // alone.
    if (mPreviewing || mRenderingOutput)
        return;
    const int relFrame = anim_getCurrentRelFrame();
    if (mSceneFrame) {
        // With frame 30 current, a shown frame covering 10 to 20 is 10 away, and a render covering
        // only 28 is 2 away and replaces it. A render of a newer state replaces the shown frame at
        // any distance; one of the same or an older state has to be strictly nearer.
        const bool nearer =
            distanceFrom(*frame, relFrame) < distanceFrom(*mSceneFrame.get(), relFrame);
        const bool newer = mSceneFrame->getStateId() < data->fBoxStateId;
        if (!nearer && !newer)
            return;
    }
    // a current render made for another frame does not stand for this one
    mSceneFrameOutdated = !current || !frame->inRange(relFrame);
    setSceneFrame(frame);
}

SceneBoundGradient* Canvas::createNewGradient()
{
    pushUndoRedoName("Create Gradient");
    // addGradient puts a shared pointer into mGradients, which keeps the object alive after this
    // local one goes, so the plain pointer returned remains usable.
    const auto gradient = SelfRef::sCreate<SceneBoundGradient>(this);
    addGradient(gradient);
    return gradient.get();
}

void Canvas::addGradient(const qsptr<SceneBoundGradient>& gradient)
{
    mGradients.append(gradient);
    // a gradient no box uses hangs under its scene
    if (!gradient->getParentScene())
        gradient->setParent(this);
    emit gradientCreated(gradient.get());
    // Both steps hold the shared pointer, so a gradient taken off the list lives on with its undo
    // entry, and adding it back brings back the same object.
    addUndoRedo(
        "Create Gradient", [this, gradient]() { removeGradient(gradient); },
        [this, gradient]() { addGradient(gradient); });
}

void Canvas::removeGradient(const qsptr<SceneBoundGradient>& gradient)
{
    // A gradient that is not in the list is ignored, with no signals and no undo entry.
    if (!mGradients.removeOne(gradient))
        return;
    pushUndoRedoName("Remove Gradient");
    emit gradient->removed();
    emit gradientRemoved(gradient.get());
    addUndoRedo(
        "Remove Gradient", [this, gradient]() { addGradient(gradient); },
        [this, gradient]() { removeGradient(gradient); });
}

// These ids are temporary: they serve a single write or read, and clearGradientRWIds later clears
// them. The result is null when no gradient has the id, so callers must check it.
SceneBoundGradient* Canvas::getGradientWithRWId(int rwId) const
{
    for (const auto& gradient : mGradients) {
        if (gradient->getReadWriteId() == rwId)
            return gradient.get();
    }
    return nullptr;
}

SceneBoundGradient* Canvas::getGradientWithDocumentId(int id) const
{
    for (const auto& gradient : mGradients) {
        if (gradient->getDocumentId() == id)
            return gradient.get();
    }
    return nullptr;
}

void Canvas::writeGradients(kWriteStream& dst) const
{
    dst << int(mGradients.count());
    for (int i = 0; i < mGradients.count(); i++)
        mGradients.at(i)->write(i, dst);
}

void Canvas::readGradients(kReadStream& src)
{
    // each holds its id and its stop count at least
    const int count = src.readCount(2 * sizeof(int), "gradient");
    // createNewGradient records an undo entry for each gradient, which loading must not do. The
    // guard has to live until the loop ends.
    const auto block = blockUndoRedo();
    for (int i = 0; i < count; i++)
        createNewGradient()->read(src);
}

QDomElement Canvas::writeGradientsXKL(const XklExporter& exp) const
{
    auto ele = exp.createElement("Gradients");
    for (int i = 0; i < mGradients.count(); i++) {
        // A gradient that yields a null element is skipped but still uses up its index: if the
        // second of three is skipped, the elements carry ids 0 and 2. The ids thus keep matching
        // those set in writeBoxOrSoundXKL.
        const auto gradientEle = mGradients.at(i)->writeXKL(i, exp);
        if (!gradientEle.isNull())
            ele.appendChild(gradientEle);
    }
    return ele;
}

void Canvas::readGradientsXKL(const QDomElement& ele, const XklImporter& imp)
{
    const auto block = blockUndoRedo();
    // A null parent element has no children, so a document without "Gradients" adds nothing and
    // raises no error.
    for (auto gradientEle = ele.firstChildElement("Gradient"); !gradientEle.isNull();
         gradientEle = gradientEle.nextSiblingElement("Gradient")) {
        createNewGradient()->readXKL(gradientEle, imp);
    }
}

void Canvas::writeGradientsEntryXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                    const RuntimeIdToWriteId& ids, const QString& path) const
{
    QDomDocument doc;
    const auto exp = XklExporter::sCreate<XklExporter>(doc, fileSaver, ids, path, QString());
    doc.appendChild(writeGradientsXKL(*exp));
    // The name is joined on without a separator, so path must be empty or end with a slash.
    fileSaver->getZipSaver().processXml(path + "gradients.xml", doc, true);
}

void Canvas::readGradientsEntryXKL(XklReadBoxesHandler& boxesHandler, ZipFileLoader& fileLoader,
                                   const RuntimeIdToWriteId& ids, const QString& path)
{
    QDomDocument doc;
    // malformed or oversized XML fails the read instead of leaving no gradients
    fileLoader.processXml(path + "gradients.xml", doc);
    const XklImporter imp(boxesHandler, fileLoader, ids, path);
    readGradientsXKL(doc.firstChildElement("Gradients"), imp);
}

void Canvas::saveSceneSVG(SvgExporter& exporter) const
{
    QDomElement& svg = exporter.svg();
    svg.setAttribute("xmlns", "http://www.w3.org/2000/svg");
    svg.setAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    svg.setAttribute("viewBox", QString("0 0 %1 %2").arg(mWidth).arg(mHeight));
    if (exporter.fixedSize()) {
        svg.setAttribute("width", mWidth);
        svg.setAttribute("height", mHeight);
    }
    for (const auto& gradient : mGradients)
        gradient->saveSVG(exporter);
    if (exporter.background()) {
        auto rect = exporter.createElement("rect");
        rect.setAttribute("width", mWidth);
        rect.setAttribute("height", mHeight);
        mBackgroundColor->saveColorSVG(exporter, rect, exporter.absRange(), "fill");
        // Appended before the boxes are saved, so that it lies beneath them: SVG paints later
        // siblings on top. It has no x or y because both default to 0.
        svg.appendChild(rect);
    }
    const auto task = StdSelfRef::sCreate<DomEleTask>(exporter, exporter.absRange());
    exporter.addNextTask(task);
    saveBoxesSVG(exporter, task.get(), svg);
    // Queued only now, after saveBoxesSVG has been handed the task, so the boxes can still work
    // with it before it may run.
    task->queTask();
}

void Canvas::clearGradientRWIds() const
{
    // the ids stay valid until the whole project is written or read
    const auto gradients = mGradients;
    // The captured copy of the list shares ownership, so gradients removed from the scene before
    // this runs still exist and get their ids cleared. The context argument is not const, hence
    // the cast in this const method.
    SimpleTask::sScheduleContexted(const_cast<Canvas*>(this), [gradients]() {
        for (const auto& gradient : gradients)
            gradient->clearReadWriteId();
    });
}

void Canvas::writeSettings(kWriteStream& dst) const
{
    // readSettings takes the values in exactly this order and with these types; a change to one
    // side alone would make saved scenes unreadable.
    dst << anim_getCurrentAbsFrame();
    dst << mClipToCanvasSize;
    dst << mWidth;
    dst << mHeight;
    dst << mFps;
    dst << mRange;
}

void Canvas::readSettings(kReadStream& src)
{
    int frame;
    bool clip;
    int width;
    int height;
    qreal fps;
    iValueRange range;
    // Everything goes into locals first, so a refused size or fps throws while the scene still has
    // its old settings.
    src >> frame >> clip >> width >> height >> fps >> range;
    sCheckSize(width, height);
    if (!sPositiveAndFinite(fps))
        RuntimeThrow("Invalid scene fps " + QString::number(fps));
    mClipToCanvasSize = clip;
    mWidth = width;
    mHeight = height;
    mFps = fps;
    setFrameRange(range);
    // The frame goes last, when the size, rate and range it belongs to are in place.
    anim_setAbsFrame(frame);
}

void Canvas::writeBoundingBox(kWriteStream& dst) const
{
    // The gradients and their ids have to come before the tree, in the order in which
    // readBoundingBox expects them.
    writeGradients(dst);
    CanvasBase::writeBoundingBox(dst);
    clearGradientRWIds();
}

void Canvas::readBoundingBox(kReadStream& src)
{
    // The two checks overlap: version 5 has settings after the tree but no gradients, version 12
    // has both, and version 20 has gradients but no settings here.
    const int version = src.klFileVersion();
    if (version > 5)
        readGradients(src);
    CanvasBase::readBoundingBox(src);
    if (version <= 19)
        readSettings(src);
    clearGradientRWIds();
}

void Canvas::writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                const RuntimeIdToWriteId& ids, const QString& path) const
{
    // The list indices serve as ids and are set before the boxes are written, so that a box can
    // name its gradient. The same indices go into the gradients' own entry afterwards.
    for (int i = 0; i < mGradients.count(); i++)
        mGradients.at(i)->setReadWriteId(i);
    CanvasBase::writeBoxOrSoundXKL(fileSaver, ids, path);
    writeGradientsEntryXKL(fileSaver, ids, path);
    clearGradientRWIds();
}

void Canvas::readBoxOrSoundXKL(XklReadBoxesHandler& handler, ZipFileLoader& fileLoader,
                               const QString& path, const RuntimeIdToWriteId& ids)
{
    CanvasBase::readBoxOrSoundXKL(handler, fileLoader, path, ids);
    readGradientsEntryXKL(handler, fileLoader, ids, path);
    clearGradientRWIds();
}

std::shared_ptr<BoxRenderData> Canvas::createRenderData()
{
    return BoxRenderData::sCreate<CanvasRenderData>(renderDataSpare(), this);
}

void Canvas::setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                             Canvas* scene)
{
    ContainerBox::setupRenderData(relFrame, parentTransform, data, scene);
    // The cast holds because createRenderData makes a CanvasRenderData; data of another type must
    // not be passed in.
    setupSceneRenderData(relFrame, static_cast<CanvasRenderData*>(data));
}

void Canvas::setupSceneRenderData(qreal relFrame, CanvasRenderData* data) const
{
    data->fBgColor = toSkColor(mBackgroundColor->getColor(relFrame));
    data->fSceneWidth = mWidth;
    data->fSceneHeight = mHeight;
}

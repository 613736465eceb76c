/*
 * Applies brush, crop and move gestures to the current surface of one paint box, records them for
 * undo and draws the result with its onion skin. setPaintBox binds the box, and from then on the
 * signals of its animated surface bring each new current surface to setPaintDrawable, which
 * reports pending changes of the old one before it lets go. Gestures run as press, move, release,
 * with positions mapped into the box's own coordinates. A press or release may first create a key
 * and so swap the surface, which is why surfaces are looked up after startTransform.
 */
#include "painttarget.h"

#include "Boxes/paintbox.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/simplebrushwrapper.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "cpuvectorstate.h"
#include "document.h"
#include "skia/skqtconversions.h"

#include <mypaint-brush.h>
#include <omp.h>

#include <cmath>

namespace {

constexpr int sOnionRange = 20;

void actionFinished()
{
    if (const auto document = Document::sInstance)
        document->actionFinished();
}

} // namespace

// mLife carries no data: onion skin callbacks hold weak references to it and so notice that the
// target is gone. omp_set_dynamic acts on the calling thread, so the target has to be constructed
// on the thread that paints.
PaintTarget::PaintTarget(Canvas* const scene) : mScene(scene), mLife(std::make_shared<char>())
{
    // The thread that paints sizes its OpenMP teams by the machine's load: a stroke
    // step's few tiles are not worth waiting for workers that other programs, or our
    // own renderers, keep off the cores.
    omp_set_dynamic(1);
}

// Gives back the use that setPaintDrawable counted for the surface still held.
PaintTarget::~PaintTarget()
{
    if (const auto surface = currentSurface())
        surface->decInUse();
}

bool PaintTarget::hasPaintBox() const
{
    return mPaintBox;
}

bool PaintTarget::hasLiveSurface() const
{
    return mAnimatedSurface && currentSurface();
}

AnimatedSurface* PaintTarget::animatedSurface() const
{
    return mAnimatedSurface.data();
}

PaintBox* PaintTarget::paintBox() const
{
    return mPaintBox.data();
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Pixels left of the origin thus cover the same span as those right of it.
int PaintTarget::sRound(const qreal value)
{
    return int(std::floor(value + 0.5));
}

QPoint PaintTarget::roundedRelPos(const QPointF& pos) const
{
    const QPointF rel = absPosToRelPos(pos);
    return {sRound(rel.x()), sRound(rel.y())};
}

void PaintTarget::reportChanges()
{
    const auto surface = currentSurface();
    if (!mChanged || !surface)
        return;
    // the file swapped out before the change no longer holds the tiles
    surface->afterDataReplaced();
    // The range is looked up from mSurfaceFrame, the frame the surface was taken for, because the
    // animation may already stand on another frame when the change is reported.
    if (const auto animated = mAnimatedSurface.data())
        animated->prp_afterChangedRelRange(animated->prp_getIdenticalRelRange(mSurfaceFrame), true);
    mChanged = false;
}

void PaintTarget::setPaintBox(PaintBox* const box)
{
    if (box == mPaintBox)
        return;
    if (const auto previous = mPaintBox.data())
        previous->setDrawnInScene(true);
    // This has to happen while mAnimatedSurface is still the old one. setPaintDrawable reports
    // too, but for a new box it runs after the member has been replaced.
    reportChanges();
    mPaintBox = box;
    mConnections.clear();
    if (!box) {
        setPaintDrawable(nullptr, 0);
        mAnimatedSurface.clear();
        // Cleared after setPaintDrawable, which sets the skin up again as long as mAnimatedSurface
        // is set.
        mOnionSkin.clear();
        return;
    }
    box->setDrawnInScene(false);
    const auto animated = box->getSurface();
    mAnimatedSurface = animated;
    // Qt ends a connection when its context object dies; without a scene the animated surface
    // itself takes that part.
    const QObject* const context = mScene ? static_cast<QObject*>(mScene.data()) : animated;
    mConnections << QObject::connect(animated, &AnimatedSurface::currentSurfaceChanged, context,
                                     [this, animated](DrawableAutoTiledSurface* surface) {
                                         setPaintDrawable(surface,
                                                          animated->anim_getCurrentRelFrame());
                                     });
    // a neighbour's new picture must show in the onion skin
    mConnections << QObject::connect(animated, &AnimatedSurface::framesChanged, context,
                                     [this, animated](const iValueRange& frames) {
                                         // A change within the frames that share the current
                                         // picture concerns that picture alone and no neighbour.
                                         // If it is shown on frames 10 to 14, a change of 10 to 14
                                         // is skipped and one of 15 to 19 renews the skin.
                                         const auto shown = animated->prp_getIdenticalRelRange(
                                             animated->anim_getCurrentRelFrame());
                                         if (!shown.contains(frames))
                                             setupOnionSkin();
                                     });
    setPaintDrawable(animated->getCurrentSurface(), animated->anim_getCurrentRelFrame());
}

void PaintTarget::setPaintDrawable(DrawableAutoTiledSurface* const surface, const int frame)
{
    // Runs before the members below change, since it reads the old surface and its frame.
    reportChanges();
    if (const auto held = currentSurface())
        held->decInUse();
    mCurrentSurface = surface;
    mSurfaceFrame = frame;
    if (surface) {
        surface->incInUse();
        // A surface whose data is swapped out is loaded first. One in memory that has tiles but no
        // bitmaps yet gets them now, and an empty one needs none.
        if (!surface->storesDataInMemory())
            surface->scheduleLoadFromTmpFile();
        else if (surface->tileBitmaps().columnCount == 0 &&
                 !surface->tilesData().tileBoundingRect().isEmpty())
            surface->updateTileBitmaps();
    }
    // reportChanges leaves the flag set when there was no surface to report, and it must not pass
    // on to the new one.
    mChanged = false;
    if (mAnimatedSurface)
        setupOnionSkin();
}

// Without a surface or box the position comes back unmapped. For a box that is merely moved by
// (100, 50), the point (130, 60) becomes (30, 10).
QPointF PaintTarget::absPosToRelPos(const QPointF& pos) const
{
    const auto box = mPaintBox.data();
    if (!currentSurface() || !box)
        return pos;
    return box->getTotalTransform().inverted().map(pos);
}

// While recording, an edit on a frame without a key gets a key of its own. Callers must fetch
// currentSurface() afterwards, as a pointer taken earlier would still lead to the previous
// drawing.
void PaintTarget::startTransform()
{
    const auto animated = mAnimatedSurface.data();
    if (!animated || !animated->anim_isRecording() || animated->anim_getKeyOnCurrentFrame())
        return;
    // the new key becomes current through currentSurfaceChanged
    animated->anim_saveCurrentValueAsKey();
}

void PaintTarget::newEmptyFrame()
{
    const auto animated = mAnimatedSurface.data();
    if (!animated)
        return;
    if (animated->anim_hasKeys())
        return animated->newEmptyFrame();
    // The picture shown without keys is kept as a key at the box's first frame, whichever side
    // of it the scene stands. On that frame or before it, the empty one goes on the next frame,
    // which the scene goes to: the next drawing of a frame-by-frame animation.
    const int here = animated->anim_getCurrentRelFrame();
    const int first = firstRelFrame();
    // With the first frame at 0 and the scene at 5, the picture is kept at 0 and the empty frame
    // goes to 5. With the scene at 0, the empty frame goes to 1 and the scene follows.
    if (here > first)
        return animated->newEmptyFrame(here, first);
    animated->newEmptyFrame(first + 1, first);
    if (!mScene)
        return;
    // The scene moves by the distance between the relative frames. At absolute frame 30, with here
    // 2 and first 10, the target is 30 + 11 - 2 = 39.
    const int frame = mScene->anim_getCurrentAbsFrame() + first + 1 - here;
    Document* const document = mScene->getDocument();
    if (document && document->getActiveScene() == mScene)
        document->setActiveSceneFrame(frame);
    else
        mScene->anim_setAbsFrame(frame);
}

// The start of a duration rectangle takes precedence over that of the scene's range, and 0 serves
// without either. mAnimatedSurface is used unchecked, so the caller must have tested it.
int PaintTarget::firstRelFrame() const
{
    int first = mScene ? mScene->getFrameRange().min : 0;
    if (mPaintBox && mPaintBox->hasDurationRectangle())
        first = mPaintBox->getDurationRectangle()->getMinAbsFrame();
    return mAnimatedSurface->prp_absFrameToRelFrame(first);
}

QSharedPointer<BoundingBox> PaintTarget::createPaintBox()
{
    return SelfRef::sCreate<PaintBox>();
}

// Needs a current surface and a brush; both callers check for them first.
void PaintTarget::strokeTo(const QPointF& pos, const qreal pressure, const qreal xTilt,
                           const qreal yTilt, const double dtime, SimpleBrushWrapper* const brush)
{
    const auto surface = currentSurface();
    const QPointF rel = absPosToRelPos(pos);
    MyPaintSurface* const target = surface->surface().getMyPaintSurface();
    // the scene's drawing leaves the vector registers dirty on this thread
    gClearUpperVectorState();
    mypaint_surface_begin_atomic(target);
    mypaint_brush_stroke_to(brush->getBrush(), target, float(rel.x()), float(rel.y()),
                            float(pressure), float(xTilt), float(yTilt), dtime);
    MyPaintRectangle roi{0, 0, 0, 0};
    mypaint_surface_end_atomic(target, &roi);
    // A step that put down no paint gives an empty rectangle and leaves mStrokeRect as it was.
    // Otherwise the areas add up: (10, 10, 20, 20) and (25, 5, 10, 10) become (10, 5, 25, 25).
    if (roi.width <= 0 || roi.height <= 0)
        return;
    const QRect changed(roi.x, roi.y, roi.width, roi.height);
    surface->pixelRectChanged(changed);
    mStrokeRect = mStrokeRect.isNull() ? changed : mStrokeRect.united(changed);
}

void PaintTarget::paintPress(const QPointF& pos, const unsigned long timestamp,
                             const qreal pressure, const qreal xTilt, const qreal yTilt,
                             SimpleBrushWrapper* const brush)
{
    startTransform();
    if (!currentSurface() || !brush)
        return;
    // Without the reset the brush would carry on from the state and place in which the last stroke
    // left it.
    mypaint_brush_reset(brush->getBrush());
    mypaint_brush_new_stroke(brush->getBrush());
    mStrokeRect = QRect();
    strokeTo(pos, pressure, xTilt, yTilt, 1.0, brush);
    mLastTimestamp = timestamp;
    mChanged = true;
}

void PaintTarget::paintMove(const QPointF& pos, const unsigned long timestamp, const qreal pressure,
                            const qreal xTilt, const qreal yTilt, SimpleBrushWrapper* const brush)
{
    if (currentSurface() && brush) {
        // Timestamps are in milliseconds and the brush takes seconds: 1016 after 1000 gives 0.016.
        const double dtime = double(timestamp - mLastTimestamp) / 1000;
        strokeTo(pos, pressure, xTilt, yTilt, dtime, brush);
    }
    // Kept up even when nothing was painted, so that a later step does not count the idle time as
    // its own.
    mLastTimestamp = timestamp;
}

// The release position itself is not painted. The undo step covers the area gathered since
// paintPress.
void PaintTarget::paintRelease()
{
    addUndoRedo("Paint", mStrokeRect);
}

void PaintTarget::addUndoRedo(const QString& name, const QRect& pixRect)
{
    const auto animated = mAnimatedSurface.data();
    if (!animated || !currentSurface())
        return;
    animated->addUndoRedo(name, pixRect);
    actionFinished();
}

void PaintTarget::cropPress(const QPointF& pos)
{
    const QPoint corner = roundedRelPos(pos);
    // Both corners of a QRect are inclusive, so this is one pixel rather than an empty rectangle,
    // and draw shows the frame from the press on.
    mCropRect = QRect(corner, corner);
}

void PaintTarget::cropMove(const QPointF& pos)
{
    mCropRect.setBottomRight(roundedRelPos(pos));
}

void PaintTarget::cropRelease(const QPointF& pos)
{
    cropMove(pos);
    startTransform();
    // Set after startTransform, since a new key leads to setPaintDrawable, which clears the flag.
    mChanged = true;
    const auto surface = currentSurface();
    if (mAnimatedSurface && surface) {
        surface->surface().triggerAllChange();
        // the tiles' own extent: their bitmaps may not be made yet
        const QRect tiles = surface->tilesData().tileBoundingRect();
        // Taken before the crop, as the undo step has to cover all the old tiles, including those
        // the crop removes.
        const QRect before =
            tiles.isEmpty() ? QRect() : DrawableAutoTiledSurface::tileRectToPixRect(tiles);
        // The pointer may have gone left of or above the press, which leaves the corners swapped
        // until here.
        surface->crop(mCropRect.normalized());
        addUndoRedo("Crop", before);
    }
    mCropRect = QRect();
}

void PaintTarget::movePress(const QPointF& pos)
{
    // Stored in box coordinates, so that the offset comes out in the picture's own pixels: in a
    // box scaled by 2, a drag of 40 moves the picture by 20.
    mMovePressPos = absPosToRelPos(pos);
}

// The tiles stay where they are during the drag; draw shifts the picture by mMoveOffset until the
// release moves it for good.
void PaintTarget::moveMove(const QPointF& pos)
{
    startTransform();
    const QPointF offset = absPosToRelPos(pos) - mMovePressPos;
    // kept as floats, as the drag shows it
    mMoveOffset = QPointF(float(offset.x()), float(offset.y()));
}

void PaintTarget::moveRelease(const QPointF& pos)
{
    moveMove(pos);
    mChanged = true;
    if (const auto surface = currentSurface()) {
        // a picture moved where its surface would hold more tiles than a project reads back
        // would not open again
        const QPoint by = surface->tilesData().boundedMove(mMoveOffset);
        const int dx = by.x();
        const int dy = by.y();
        surface->move(dx, dy);
        if (const auto animated = mAnimatedSurface.data()) {
            const StdPointer<DrawableAutoTiledSurface> target(surface);
            const QPointer<AnimatedSurface> owner(animated);
            // Undo and redo use the same whole pixels with opposite signs, so (5, -3) is undone
            // exactly by (-5, 3). The step may run after the surface or its owner has gone, hence
            // the two tests.
            const auto shift = [target, owner](int x, int y) {
                const auto surface = target.get();
                if (!surface)
                    return;
                surface->move(x, y);
                if (owner)
                    owner->afterChangedCurrentContent();
            };
            animated->prp_pushUndoRedoName("Move");
            animated->prp_addUndoRedo(
                {[shift, dx, dy]() { shift(-dx, -dy); }, [shift, dx, dy]() { shift(dx, dy); }});
        }
        actionFinished();
    }
    // The tiles have moved by now; an offset left in place would make draw shift them a second
    // time.
    mMoveOffset = QPointF();
}

void PaintTarget::draw(kCanvas* const canvas, const QMatrix& viewTransform, const float invScale,
                       const QRect& drawRect, const kFilterQuality quality, const bool onionVisible)
{
    const auto box = mPaintBox.data();
    if (!mAnimatedSurface || !box)
        return;
    const QMatrix total = box->getTotalTransform();
    // Maps the view rectangle back to the scene and then into the box, rounded outwards. At zoom 2
    // with the box moved by (10, 0), (0, 0, 200, 100) becomes (-10, 0, 100, 50).
    const QRect visible = total.inverted()
                              .mapRect(viewTransform.inverted().mapRect(QRectF(drawRect)))
                              .toAlignedRect();
    // The matrix is still on the canvas when draw returns, so the caller has to save and restore
    // around the call.
    canvas->concat(toSkMatrix(total));
    if (onionVisible)
        mOnionSkin.draw(canvas);
    kPaint paint;
    paint.setFilterQuality(quality);
    if (const auto surface = currentSurface()) {
        surface->updateDirtyBitmaps();
        surface->drawOnCanvas(canvas, mMoveOffset, &visible, &paint);
    }
    if (mCropRect.isNull())
        return;
    // The right and bottom edges of a QRect are its last pixels, hence the 1 added: from 2 to 5 is
    // a width of 4.
    const QRectF frame(mCropRect.topLeft(), QSizeF(mCropRect.right() - mCropRect.left() + 1,
                                                   mCropRect.bottom() - mCropRect.top() + 1));
    paint.setStyle(kPaint::Style::stroke);
    paint.setAntiAlias(true);
    paint.setColor(Qt::black);
    // The wide black line under a narrower white one stays visible on dark and light pictures.
    // invScale offsets the view's zoom: at 0.5 the black line is 0.75 units wide.
    paint.setStrokeWidth(1.5f * invScale);
    canvas->drawRect(toSkRect(frame), paint);
    paint.setColor(Qt::white);
    paint.setStrokeWidth(0.75f * invScale);
    canvas->drawRect(toSkRect(frame), paint);
}

QRect PaintTarget::tilePixelRect() const
{
    // drawn after the surface, whose drawing brought the bitmaps in step
    const auto surface = currentSurface();
    if (!surface)
        return QRect();
    const QRect tiles = surface->tileBoundingRect();
    return tiles.isEmpty() ? QRect() : DrawableAutoTiledSurface::tileRectToPixRect(tiles);
}

void PaintTarget::setupOnionSkin()
{
    const auto animated = mAnimatedSurface.data();
    if (!animated)
        return;
    // Each pending load holds a copy of the callback and so of the marker: the
    // last load to finish sets the skin up again, once.
    const auto marker = std::make_shared<bool>(true);
    const std::weak_ptr<char> life = mLife;
    // With three loads pending, the first two to finish still see other copies of the marker and
    // return. life is tested before mAnimatedSurface, because reading a member of a destroyed
    // target would be invalid.
    const auto callback = [this, life, marker]() {
        if (marker.use_count() > 1 || life.expired() || !mAnimatedSurface)
            return;
        setupOnionSkin();
    };
    animated->setupOnionSkinFor(animated->anim_getCurrentRelFrame(), sOnionRange, mOnionSkin,
                                callback);
}

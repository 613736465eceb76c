#ifndef PAINTTARGET_H
#define PAINTTARGET_H

#include "Graphics/kfilterquality.h"
#include "Paint/onionskin.h"
#include "conncontext.h"
#include "smartPointers/stdpointer.h"

#include <QPointF>
#include <QPointer>
#include <QRect>

#include <memory>

class AnimatedSurface;
class BoundingBox;
class Canvas;
class DrawableAutoTiledSurface;
class QMatrix;
class kCanvas;
class PaintBox;
class SimpleBrushWrapper;
template <class T> class QSharedPointer;

// A scene's link to the paint box being painted: it turns the paint tool's input
// into brush strokes, crops and moves on the surface shown at the current frame,
// records each as one undo step, and draws that surface with its onion skin.
// The operations are virtual so that a test can stand in for the scene's target.
// GUI thread only.
class PaintTarget
{
    Q_DISABLE_COPY(PaintTarget)
public:
    explicit PaintTarget(Canvas* scene = nullptr);
    virtual ~PaintTarget();

    virtual void setPaintBox(PaintBox* box);
    virtual bool hasPaintBox() const;
    // a surface of the paint box that can take strokes at the current frame
    virtual bool hasLiveSurface() const;
    virtual void newEmptyFrame();
    // a new paint box for the scene to place
    virtual QSharedPointer<BoundingBox> createPaintBox();

    virtual void paintPress(const QPointF& pos, unsigned long timestamp, qreal pressure,
                            qreal xTilt, qreal yTilt, SimpleBrushWrapper* brush);
    virtual void paintMove(const QPointF& pos, unsigned long timestamp, qreal pressure, qreal xTilt,
                           qreal yTilt, SimpleBrushWrapper* brush);
    virtual void paintRelease();
    virtual void movePress(const QPointF& pos);
    virtual void moveMove(const QPointF& pos);
    virtual void moveRelease(const QPointF& pos);
    virtual void cropPress(const QPointF& pos);
    virtual void cropMove(const QPointF& pos);
    virtual void cropRelease(const QPointF& pos);
    void cropCancel() { mCropRect = QRect(); }
    void moveCancel() { mMoveOffset = QPointF(); }

    // Draws the live surface (and its onion skins) over the scene, leaving the
    // canvas in surface pixels; the scene calls it only while hasLiveSurface().
    virtual void draw(kCanvas* canvas, const QMatrix& viewTransform, float invScale,
                      const QRect& drawRect, kFilterQuality quality, bool onionVisible);
    // the pixels the current surface's tiles cover, empty without a surface
    virtual QRect tilePixelRect() const;
    // refills the onion skin around the animated surface's current frame
    virtual void setupOnionSkin();

    void setPaintDrawable(DrawableAutoTiledSurface* surface, int frame);
    QPointF absPosToRelPos(const QPointF& pos) const;
    void addUndoRedo(const QString& name, const QRect& pixRect);

    DrawableAutoTiledSurface* currentSurface() const { return mCurrentSurface.get(); }
    AnimatedSurface* animatedSurface() const;
    PaintBox* paintBox() const;
    const OnionSkin& onionSkin() const { return mOnionSkin; }
    const QRect& cropRect() const { return mCropRect; }
    const QPointF& moveOffset() const { return mMoveOffset; }
    const QRect& strokeRect() const { return mStrokeRect; }

protected:
    // One atomic section of the stroke, dtime in seconds since the last one.
    virtual void strokeTo(const QPointF& pos, qreal pressure, qreal xTilt, qreal yTilt,
                          double dtime, SimpleBrushWrapper* brush);

private:
    void startTransform();
    void reportChanges();
    static int sRound(qreal value);
    QPoint roundedRelPos(const QPointF& pos) const;

    QRect mCropRect;
    QPointF mMovePressPos;
    QPointF mMoveOffset;
    QRect mStrokeRect;
    unsigned long mLastTimestamp = 0;
    int mSurfaceFrame = 0;
    ConnContext mConnections;
    QPointer<PaintBox> mPaintBox;
    QPointer<AnimatedSurface> mAnimatedSurface;
    OnionSkin mOnionSkin;
    StdPointer<DrawableAutoTiledSurface> mCurrentSurface;
    bool mChanged = false;
    QPointer<Canvas> mScene;
    // the paint box's first frame, in its surface's frames
    int firstRelFrame() const;
    // tells the onion skin's pending loads whether this target still exists
    const std::shared_ptr<char> mLife;
};

#endif // PAINTTARGET_H

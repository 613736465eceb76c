#ifndef RENDERCONTAINER_H
#define RENDERCONTAINER_H

#include "Graphics/kfilterquality.h"

#include <QImage>
#include <QMatrix>
#include <QRect>
#include <QTransform>

#include <memory>

class BoxRenderData;
class kCanvas;

// The last finished render of a box: shown between renders, and carried along
// when the box moves or the resolution changes by a paint transform from where
// it was rendered to where the box is now. GUI thread only.
class RenderContainer
{
public:
    // Takes over a finished render and hands back the one it replaces. When the
    // data has lost its self-reference the earlier render data stays (the other
    // values are replaced first) and it fails.
    std::shared_ptr<BoxRenderData> setSrcRenderData(BoxRenderData* data);
    void updatePaintTransformGivenNewTotalTransform(const QMatrix& newTotal);
    void drawSk(kCanvas* canvas, kFilterQuality quality) const;
    void clear();

    bool isExpired() const { return mExpired; }
    // Written by the box only.
    void setExpired(bool expired) { mExpired = expired; }

    BoxRenderData* getSrcRenderData() const { return mSrcRenderData.get(); }
    const QImage& image() const { return mImage; }
    const QTransform& paintTransform() const { return mPaintTransform; }
    const QRect& globalRect() const { return mGlobalRect; }
    qreal resolution() const { return mResolution; }
    bool antialias() const { return mAntialias; }
    const QMatrix& renderTransform() const { return mRenderTransform; }

private:
    bool mExpired = false;
    bool mAntialias = false;
    qreal mResolution = 1;
    QRect mGlobalRect;
    QMatrix mRenderTransform;
    QTransform mPaintTransform;
    std::shared_ptr<BoxRenderData> mSrcRenderData;
    QImage mImage;
};

#endif // RENDERCONTAINER_H

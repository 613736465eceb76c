#ifndef EFFECTSUBTASKSPAWNER_H
#define EFFECTSUBTASKSPAWNER_H

#include "Graphics/krect.h"
#include "rastereffectcaller.h"

#include <exception>
#include <memory>

class BoxRenderData;

// Cuts one CPU raster effect of a render into rectangular pieces that the CPU
// workers process in parallel, and moves the render on when the last piece is back.
class EffectSubTaskSpawner
{
public:
    static void sSpawn(const std::shared_ptr<RasterEffectCaller>& caller,
                       const std::shared_ptr<BoxRenderData>& data);

    // The pieces count pieces of rect split into, in the order they are made;
    // right and bottom exclusive.
    static QList<kIRect> sSplit(const kIRect& rect, int count);
    // How many pieces an image of the size is cut into for the caller: a few for each
    // thread it allows (1 to the available threads) when the image is large enough, and
    // none shorter than the caller's least side while there is more than one.
    static int sPieceCount(const RasterEffectCaller& caller, int available, int width, int height);

    // What one piece reads and writes: with a destination (dstBits not null) the whole
    // source and the tile of the destination, else the tile of the source twice, once
    // read-only, for an effect that works in place.
    static CpuRenderTools sPieceTools(uchar* srcBits, int width, int height, int srcStride,
                                      uchar* dstBits, int dstStride, const kIRect& tile);

    static constexpr int sPiecesPerThread = 4;
    static constexpr int sMinPieceArea = 22500;
};

// The state of one spawn; it owns itself and is freed when its last piece is
// accounted for.
class EffectSubTaskSpawner_priv
{
    friend class EffectSubTaskSpawner;

public:
    EffectSubTaskSpawner_priv(const std::shared_ptr<RasterEffectCaller>& caller,
                              const std::shared_ptr<BoxRenderData>& data);
    EffectSubTaskSpawner_priv(const EffectSubTaskSpawner_priv&) = delete;
    EffectSubTaskSpawner_priv& operator=(const EffectSubTaskSpawner_priv&) = delete;

    void initialize();
    void spawn();
    void splitSpawn(CpuRenderData& data, const kIRect& rect, int count);
    // GUI thread, once per piece whether it succeeded, failed or was canceled.
    void decRemaining_k();

private:
    struct Piece
    {
        CpuRenderData fData;
        std::exception_ptr fFailure;
    };

    void processPiece(Piece& piece);
    void pieceFinished(Piece& piece);
    void finish();

    const bool mSrcDstSeparation;
    int mRemaining = 0;
    std::shared_ptr<RasterEffectCaller> mCaller;
    std::shared_ptr<BoxRenderData> mRenderData;
    // The image the pieces work on, taken from the render data; it goes back
    // unless the effect succeeded.
    QImage mImage;
    QImage mDst;
    uchar* mSrcBits = nullptr;
    uchar* mDstBits = nullptr;
    std::exception_ptr mFailure;
};

#endif // EFFECTSUBTASKSPAWNER_H

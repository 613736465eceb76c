#ifndef CPUPIXELPASS_H
#define CPUPIXELPASS_H

#include "rastereffectcaller.h"

#include <QRgb>

// Runs a pixel rule over one CPU piece, row by row from the top and each row from the
// left: fn(pixel, x, y) gets the source pixel at (x, y) of the whole image and returns
// the piece's pixel there.
template <class F>
void gForEachPiecePixel(CpuRenderTools& tools, const CpuRenderData& data, const F& fn)
{
    const kIRect& tile = data.fTexTile;
    for (int y = tile.top; y < tile.bottom; y++) {
        const auto src = reinterpret_cast<const QRgb*>(tools.fSrcBtmp.constScanLine(y));
        const auto dst = reinterpret_cast<QRgb*>(tools.fDstBtmp.scanLine(y - tile.top));
        for (int x = tile.left; x < tile.right; x++)
            dst[x - tile.left] = fn(src[x], x, y);
    }
}

#endif // CPUPIXELPASS_H

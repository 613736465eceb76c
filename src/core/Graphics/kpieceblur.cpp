#include "kpieceblur.h"

#include "kextendedbox.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace {

// A pixel as four 32-bit fixed-point channels with 8 fractional bits, in memory order (blue,
// green, red, alpha). Sums of whole numbers are exact: a running sum gives the same value
// whichever pixel the line started at, so pieces of one image join without seams.
using Px = __m128i;
constexpr int kFraction = 8;

constexpr int kPasses = 3;
// Below this sigma boxes cannot match the Gaussian: a sampled kernel blurs.
constexpr float kDirectSigma = 2.f;
// Columns are blurred in strips gathered into lines, a cache line of pixels at a time.
constexpr int kStrip = 16;

inline Px loadPx(quint32 p)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_cvtsi32_si128(int(p));
    v = _mm_unpacklo_epi8(v, zero);
    v = _mm_unpacklo_epi16(v, zero);
    return _mm_slli_epi32(v, kFraction);
}

inline quint32 storePx(Px v)
{
    v = _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << (kFraction - 1))), kFraction);
    // rounding may carry a colour past its alpha
    const __m128i alpha = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i above = _mm_cmpgt_epi32(v, alpha);
    v = _mm_or_si128(_mm_andnot_si128(above, v), _mm_and_si128(above, alpha));
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return quint32(_mm_cvtsi128_si32(v));
}

inline Px* px(qint32* p)
{
    return reinterpret_cast<Px*>(p);
}

// One extended box with running sums: in holds radius + 1 zeros before and after n pixels.
void boxPass(const Px* in, Px* out, int n, int r, float endWeight, float scale)
{
    const __m128 vScale = _mm_set1_ps(scale);
    const __m128 vEnd = _mm_set1_ps(endWeight * scale);
    Px sum = _mm_setzero_si128();
    for (int i = 0; i < r; i++)
        sum = _mm_add_epi32(sum, in[i]);
    for (int i = 0; i < n; i++) {
        const Px before = in[i - r - 1];
        // the difference first: one addition a pixel waits for the one before
        sum = _mm_add_epi32(sum, _mm_sub_epi32(in[i + r], before));
        const Px ends = _mm_add_epi32(before, in[i + r + 1]);
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), vScale),
                                    _mm_mul_ps(_mm_cvtepi32_ps(ends), vEnd));
        out[i] = _mm_cvtps_epi32(v);
    }
}

void kernelPass(const Px* in, Px* out, int n, const std::vector<float>& kernel)
{
    const int k = int(kernel.size()) / 2;
    for (int i = 0; i < n; i++) {
        __m128 sum = _mm_setzero_ps();
        const Px* at = in + i - k;
        for (size_t j = 0; j < kernel.size(); j++)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(kernel[j]), _mm_cvtepi32_ps(at[j])));
        out[i] = _mm_cvtps_epi32(sum);
    }
}

// Grows a buffer to hold at least n pixels.
qint32* reserve(std::vector<qint32>& buffer, size_t pixels)
{
    if (buffer.size() < pixels * 4)
        buffer.resize(pixels * 4);
    return buffer.data();
}

quint32* reservePixels(std::vector<quint32>& buffer, size_t pixels)
{
    if (buffer.size() < pixels)
        buffer.resize(pixels);
    return buffer.data();
}

} // namespace

// Per thread: the buffers of the last piece serve the next one.
struct kPieceBlur::Scratch
{
    std::vector<qint32> line;
    std::vector<qint32> tmp;
    std::vector<quint32> rows;
    std::vector<quint32> strip;

    static Scratch& sGet()
    {
        static thread_local Scratch scratch;
        return scratch;
    }
};

kPieceBlur::kPieceBlur(const float sigma)
{
    // nothing to spread: a kernel of one tap copies
    if (!(sigma > 0.f)) {
        mKernel = {1.f};
        return;
    }
    if (sigma < kDirectSigma) {
        // reading within 3 sigma leaves out under 0.3 % of the weight
        const int k = std::max(1, int(std::ceil(sigma * 3)));
        mKernel.resize(2 * k + 1);
        double sum = 0;
        for (int i = -k; i <= k; i++)
            sum += mKernel[i + k] = float(std::exp(-0.5 * i * i / (double(sigma) * sigma)));
        for (auto& w : mKernel)
            w = float(w / sum);
        mReach = k;
        return;
    }
    const auto box = kExtendedBox::sFor(sigma, kPasses);
    mBoxRadius = box.radius;
    mEndWeight = box.endWeight;
    mScale = box.scale;
    mReach = kPasses * box.reach();
}

int kPieceBlur::guard() const
{
    return mKernel.empty() ? mBoxRadius + 1 : int(mKernel.size()) / 2;
}

void kPieceBlur::blurLine(qint32* line, qint32* tmp, const int n) const
{
    const int g = guard();
    Px* a = px(line) + g;
    Px* b = px(tmp) + g;
    // other lines and blurs of the buffers may have left pixels where the guards lie
    for (Px* p : {a, b}) {
        std::fill(p - g, p, _mm_setzero_si128());
        std::fill(p + n, p + n + g, _mm_setzero_si128());
    }
    if (!mKernel.empty())
        return kernelPass(a, b, n, mKernel);
    // three passes: a to b, b to a, a to b
    boxPass(a, b, n, mBoxRadius, mEndWeight, mScale);
    boxPass(b, a, n, mBoxRadius, mEndWeight, mScale);
    boxPass(a, b, n, mBoxRadius, mEndWeight, mScale);
}

void kPieceBlur::blur(const QImage& src, const kIRect& area, QImage& dst) const
{
    const int w = area.width();
    const int h = area.height();
    if (w <= 0 || h <= 0)
        return;
    const int r = mReach;
    const int g = guard();
    // Each line spans the reach on both sides, zero where it leaves the image, so every
    // pass sees what a blur of the whole image would and the area's results are exact.
    const int rowLength = w + 2 * r;
    const int rowCount = h + 2 * r;
    Scratch& scratch = Scratch::sGet();
    const size_t lineSize = size_t(std::max(rowLength, rowCount) + 2 * g);
    qint32* const line = reserve(scratch.line, lineSize);
    qint32* const tmp = reserve(scratch.tmp, lineSize);
    quint32* const rows = reservePixels(scratch.rows, size_t(rowCount) * w);

    // Rows first, into the area's columns of rows reaching r above and below it.
    const int srcW = src.width();
    const int srcH = src.height();
    const int x0 = area.left - r;
    const int inFrom = std::clamp(-x0, 0, rowLength);
    const int inTo = std::clamp(srcW - x0, inFrom, rowLength);
    Px* const lineAt = px(line) + g;
    const Px* const result = px(tmp) + g;
    for (int k = 0; k < rowCount; k++) {
        quint32* const out = rows + size_t(k) * w;
        const int y = area.top - r + k;
        if (y < 0 || y >= srcH || inFrom == inTo) {
            std::fill(out, out + w, 0u);
            continue;
        }
        const auto in = reinterpret_cast<const quint32*>(src.constScanLine(y)) + x0;
        std::fill(lineAt, lineAt + inFrom, _mm_setzero_si128());
        for (int i = inFrom; i < inTo; i++)
            lineAt[i] = loadPx(in[i]);
        std::fill(lineAt + inTo, lineAt + rowLength, _mm_setzero_si128());
        blurLine(line, tmp, rowLength);
        for (int i = 0; i < w; i++)
            out[i] = storePx(result[r + i]);
    }

    // Then the columns of those rows, a strip at a time: each column gathered into a line,
    // its results kept until the strip's rows are written a cache line at a time.
    uchar* const dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    quint32* const strip = reservePixels(scratch.strip, size_t(kStrip) * h);
    for (int c0 = 0; c0 < w; c0 += kStrip) {
        const int cols = std::min(kStrip, w - c0);
        for (int c = 0; c < cols; c++) {
            const quint32* in = rows + c0 + c;
            for (int k = 0; k < rowCount; k++, in += w)
                lineAt[k] = loadPx(*in);
            blurLine(line, tmp, rowCount);
            quint32* const out = strip + size_t(c) * h;
            for (int y = 0; y < h; y++)
                out[y] = storePx(result[r + y]);
        }
        for (int y = 0; y < h; y++) {
            auto out = reinterpret_cast<quint32*>(dstBits + y * dstStride) + c0;
            for (int c = 0; c < cols; c++)
                out[c] = strip[size_t(c) * h + y];
        }
    }
}

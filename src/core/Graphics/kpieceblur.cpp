#include "kpieceblur.h"

#include "kextendedbox.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace {

// Pixels are blurred as 32-bit fixed-point channels with 8 fractional bits. Sums of whole
// numbers are exact: a running sum gives the same value whichever pixel its line started
// at, so pieces of one image join without seams.
constexpr int kFraction = 8;

constexpr int kPasses = 3;
// Below this sigma boxes cannot match the Gaussian: a sampled kernel blurs.
constexpr float kDirectSigma = 2.f;
// Rows are blurred this many at a time, their channels side by side, and columns in
// strips this wide: independent lanes that wide vector units take at once.
constexpr int kRowBlock = 8;
constexpr int kColumnStrip = 16;

inline void loadPx(quint32 p, qint32* lanes)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_cvtsi32_si128(int(p));
    v = _mm_unpacklo_epi8(v, zero);
    v = _mm_unpacklo_epi16(v, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_slli_epi32(v, kFraction));
}

inline quint32 storePx(const qint32* lanes)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
    v = _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << (kFraction - 1))), kFraction);
    // rounding may carry a colour past its alpha
    const __m128i alpha = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i above = _mm_cmpgt_epi32(v, alpha);
    v = _mm_or_si128(_mm_andnot_si128(above, v), _mm_and_si128(above, alpha));
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return quint32(_mm_cvtsi128_si32(v));
}

// Eight lanes at once: one AVX2 register, or two SSE2 ones. Unaligned.
using V8i = qint32 __attribute__((vector_size(32), aligned(4)));
using V8f = float __attribute__((vector_size(32), aligned(4)));

inline V8i& at8(qint32* p)
{
    return *reinterpret_cast<V8i*>(p);
}

inline const V8i& at8(const qint32* p)
{
    return *reinterpret_cast<const V8i*>(p);
}

// One extended box along n positions of `lanes` independent values each (a multiple of
// 8), stored position after position; in holds radius + 1 positions of zeros before and
// after.
[[gnu::target_clones("avx2", "default")]] void boxPass(const qint32* __restrict in,
                                                       qint32* __restrict out,
                                                       qint32* __restrict sum, int n, int lanes,
                                                       int r, float scale, float endScale)
{
    std::fill(sum, sum + lanes, 0);
    for (int i = 0; i < r; i++) {
        for (int l = 0; l < lanes; l += 8)
            at8(sum + l) += at8(in + ptrdiff_t(i) * lanes + l);
    }
    for (int i = 0; i < n; i++) {
        const qint32* const before = in + ptrdiff_t(i - r - 1) * lanes;
        const qint32* const last = in + ptrdiff_t(i + r) * lanes;
        const qint32* const after = last + lanes;
        qint32* const o = out + ptrdiff_t(i) * lanes;
        for (int l = 0; l < lanes; l += 8) {
            // the difference first: one addition a position waits for the one before
            const V8i s = at8(sum + l) + (at8(last + l) - at8(before + l));
            at8(sum + l) = s;
            const V8i ends = at8(before + l) + at8(after + l);
            // every value is at least 0: adding a half before truncating rounds
            const V8f v = __builtin_convertvector(s, V8f) * scale +
                          __builtin_convertvector(ends, V8f) * endScale + 0.5f;
            at8(o + l) = __builtin_convertvector(v, V8i);
        }
    }
}

[[gnu::target_clones("avx2", "default")]] void kernelPass(const qint32* __restrict in,
                                                          qint32* __restrict out, int n, int lanes,
                                                          const float* __restrict kernel, int taps)
{
    const int k = taps / 2;
    for (int i = 0; i < n; i++) {
        qint32* const o = out + ptrdiff_t(i) * lanes;
        for (int l = 0; l < lanes; l += 8) {
            V8f acc = {};
            for (int j = 0; j < taps; j++)
                acc += __builtin_convertvector(at8(in + ptrdiff_t(i - k + j) * lanes + l), V8f) *
                       kernel[j];
            at8(o + l) = __builtin_convertvector(acc + 0.5f, V8i);
        }
    }
}

template <class T> T* reserve(std::vector<T>& buffer, size_t size)
{
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

} // namespace

// Per thread: the buffers of the last piece serve the next one.
struct kPieceBlur::Scratch
{
    std::vector<qint32> line;
    std::vector<qint32> tmp;
    std::vector<qint32> sum;
    std::vector<quint32> rows;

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

qint32* kPieceBlur::blurLines(Scratch& scratch, const int n, const int lanes) const
{
    const int g = guard();
    const size_t guardSize = size_t(g) * lanes;
    qint32* const a = scratch.line.data() + guardSize;
    qint32* const b = scratch.tmp.data() + guardSize;
    // other lines and blurs of the buffers may have left values where the guards lie
    for (qint32* p : {a, b}) {
        std::fill(p - guardSize, p, 0);
        std::fill(p + size_t(n) * lanes, p + size_t(n) * lanes + guardSize, 0);
    }
    qint32* const sum = reserve(scratch.sum, size_t(lanes));
    if (!mKernel.empty()) {
        kernelPass(a, b, n, lanes, mKernel.data(), int(mKernel.size()));
        return b;
    }
    const float endScale = mEndWeight * mScale;
    // three passes: a to b, b to a, a to b
    boxPass(a, b, sum, n, lanes, mBoxRadius, mScale, endScale);
    boxPass(b, a, sum, n, lanes, mBoxRadius, mScale, endScale);
    boxPass(a, b, sum, n, lanes, mBoxRadius, mScale, endScale);
    return b;
}

void kPieceBlur::reserveLines(Scratch& scratch, const int length) const
{
    const int lanes = 4 * std::max(kRowBlock, kColumnStrip);
    const size_t lineSize = size_t(length + 2 * guard()) * lanes;
    reserve(scratch.line, lineSize);
    reserve(scratch.tmp, lineSize);
}

void kPieceBlur::blurRows(Scratch& scratch, const QImage& src, const int left, const int width,
                          const int top, const int count, uchar* const out,
                          const qsizetype outStride) const
{
    const int r = mReach;
    const int g = guard();
    // Each row spans the reach on both sides, zero where it leaves the image, so every
    // pass sees what a blur of the whole row would.
    const int rowLength = width + 2 * r;
    reserveLines(scratch, rowLength);
    const int srcW = src.width();
    const int srcH = src.height();
    const int x0 = left - r;
    const int inFrom = std::clamp(-x0, 0, rowLength);
    const int inTo = std::clamp(srcW - x0, inFrom, rowLength);
    constexpr int rowLanes = 4 * kRowBlock;
    for (int k0 = 0; k0 < count; k0 += kRowBlock) {
        const int block = std::min(kRowBlock, count - k0);
        qint32* const line = scratch.line.data() + size_t(g) * rowLanes;
        for (int b = 0; b < kRowBlock; b++) {
            const int y = top + k0 + b;
            const bool inside = b < block && y >= 0 && y < srcH;
            // zero where the row leaves the image
            const int from = inside ? inFrom : rowLength;
            const int to = inside ? inTo : rowLength;
            qint32* at = line + 4 * b;
            for (int i = 0; i < from; i++, at += rowLanes)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_setzero_si128());
            if (from < to) {
                const auto in = reinterpret_cast<const quint32*>(src.constScanLine(y)) + x0;
                for (int i = from; i < to; i++, at += rowLanes)
                    loadPx(in[i], at);
            }
            for (int i = to; i < rowLength; i++, at += rowLanes)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_setzero_si128());
        }
        const qint32* const result = blurLines(scratch, rowLength, rowLanes);
        for (int b = 0; b < block; b++) {
            auto row = reinterpret_cast<quint32*>(out + (k0 + b) * outStride);
            for (int i = 0; i < width; i++)
                row[i] = storePx(result + size_t(r + i) * rowLanes + 4 * b);
        }
    }
}

void kPieceBlur::blurColumns(Scratch& scratch, const uchar* const in, const qsizetype inStride,
                             const int count, const int pad, const int from, const int to,
                             uchar* const out, const qsizetype outStride, const int outCount) const
{
    const int r = mReach;
    const int g = guard();
    const int n = count + 2 * pad;
    reserveLines(scratch, n);
    constexpr int stripLanes = 4 * kColumnStrip;
    for (int c0 = from; c0 < to; c0 += kColumnStrip) {
        const int cols = std::min(kColumnStrip, to - c0);
        qint32* const line = scratch.line.data() + size_t(g) * stripLanes;
        std::fill(line, line + size_t(pad) * stripLanes, 0);
        for (int k = 0; k < count; k++) {
            const auto row = reinterpret_cast<const quint32*>(in + k * inStride) + c0;
            qint32* const at = line + size_t(pad + k) * stripLanes;
            for (int c = 0; c < cols; c++)
                loadPx(row[c], at + 4 * c);
            std::fill(at + 4 * cols, at + stripLanes, 0);
        }
        std::fill(line + size_t(pad + count) * stripLanes, line + size_t(n) * stripLanes, 0);
        // the strip is read whole before anything is written: out may be in
        const qint32* const result = blurLines(scratch, n, stripLanes);
        for (int y = 0; y < outCount; y++) {
            auto row = reinterpret_cast<quint32*>(out + y * outStride) + c0;
            const qint32* const at = result + size_t(r + y) * stripLanes;
            for (int c = 0; c < cols; c++)
                row[c] = storePx(at + 4 * c);
        }
    }
}

void kPieceBlur::blur(const QImage& src, const kIRect& area, QImage& dst) const
{
    const int w = area.width();
    const int h = area.height();
    if (w <= 0 || h <= 0)
        return;
    const int r = mReach;
    // Rows first, into the area's columns of rows reaching r above and below it, then the
    // columns of those rows: the area's results are exact.
    const int rowCount = h + 2 * r;
    Scratch& scratch = Scratch::sGet();
    auto rows = reinterpret_cast<uchar*>(reserve(scratch.rows, size_t(rowCount) * w));
    const qsizetype rowsStride = qsizetype(w) * 4;
    blurRows(scratch, src, area.left, w, area.top - r, rowCount, rows, rowsStride);
    blurColumns(scratch, rows, rowsStride, rowCount, 0, 0, w, dst.bits(), dst.bytesPerLine(), h);
}

namespace {
// Bands of a few row blocks or column strips: many more than threads, so that a thread
// held up elsewhere leaves its share to the others, each still long enough for the
// vector lanes.
constexpr int kBandRows = 2 * kRowBlock;
constexpr int kBandColumns = 2 * kColumnStrip;
} // namespace

int kPieceBlur::sRowBands(const int height)
{
    return (std::max(0, height) + kBandRows - 1) / kBandRows;
}

int kPieceBlur::sColumnBands(const int width)
{
    return (std::max(0, width) + kBandColumns - 1) / kBandColumns;
}

void kPieceBlur::blurRowBand(const QImage& src, const int band, uchar* const dstBits,
                             const qsizetype dstStride) const
{
    const int top = band * kBandRows;
    const int count = std::min(kBandRows, src.height() - top);
    if (count <= 0)
        return;
    blurRows(Scratch::sGet(), src, 0, src.width(), top, count, dstBits + top * dstStride,
             dstStride);
}

void kPieceBlur::blurColumnBand(uchar* const bits, const qsizetype stride, const int width,
                                const int height, const int band) const
{
    const int from = band * kBandColumns;
    const int to = std::min(width, from + kBandColumns);
    if (from >= to || height <= 0)
        return;
    // rows beyond the image are zero, as blur() finds them
    blurColumns(Scratch::sGet(), bits, stride, height, mReach, from, to, bits, stride, height);
}

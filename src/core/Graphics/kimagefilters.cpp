/*
 * Blurs, shadows and recolours premultiplied 32-bit images on the CPU. gGaussianBlur unpacks the
 * pixels into a float buffer, blurs it along the rows and then along the columns, since a
 * two-dimensional Gaussian splits into two one-dimensional ones, and packs the result back. Both
 * directions go through LineBlur, which stays constant once built and is shared by the threads,
 * while each thread owns its scratch vectors. gDropShadow builds on gGaussianBlur;
 * gApplyColorMatrix works on the packed pixels directly. parallelFor splits the work, so an image
 * must be detached before its threads call scanLine().
 */
#include "kimagefilters.h"

#include "Private/allowedcpus.h"
#include "cpuvectorstate.h"
#include "kextendedbox.h"

#include <QPainter>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs fn(begin, end) over [0, count) split into one range per thread. Every
// filter's own SSE loops run here, often right after Qt drew on this thread; the
// threads started here begin with clean vector state.
void parallelFor(int count, const std::function<void(int, int)>& fn)
{
    gClearUpperVectorState();
    // At most one thread per 16 items: with sCount() at 8, 100 rows give min(8, 6) = 6 threads.
    // Fewer than 32 items, zero included, run on the calling thread.
    const int threads = std::max(1, std::min(AllowedCpus::sCount(), count / 16));
    if (threads == 1) {
        fn(0, count);
        return;
    }
    std::vector<std::thread> workers;
    const int chunk = (count + threads - 1) / threads;
    for (int t = 0; t < threads; t++) {
        const int begin = t * chunk;
        const int end = std::min(count, begin + chunk);
        // Rounding the chunk up can use the items up early: 321 items on 20 threads make chunks of
        // 17, so the 19th range ends at 321 and the 20th would start at 323.
        if (begin >= end)
            break;
        workers.emplace_back(fn, begin, end);
    }
    // The callers' lambdas capture locals by reference, so every thread must end before this
    // returns.
    for (auto& w : workers)
        w.join();
}

// One pixel as red, green, blue and alpha, still premultiplied and on the 0 to 255 scale. It has
// only a float's alignment, so the SSE code must use unaligned loads and stores.
struct Px
{
    float c[4];
};

// Eight boxes, each widened by fractional end weights so that their variances add up to
// sigma squared exactly; eight keep the step response within 1 of 255 of the
// Gaussian's, where three equal boxes miss by almost 3.
constexpr int kBoxPasses = 8;

// Below this sigma a sampled Gaussian kernel is used: boxes cannot match small sigmas.
constexpr float kDirectSigma = 2.f;

// Blurs every line of `count` lines of `length` pixels stored one after another.
class LineBlur
{
public:
    // Sigma must be above 0, as the kernel divides by its square; blurRows and blurColumns check
    // that first.
    explicit LineBlur(float sigma) : mSigma(sigma)
    {
        if (sigma < kDirectSigma) {
            // The kernel reaches 3.5 sigmas to each side: sigma 1 gives r = 4 and 9 weights.
            // Dividing by their sum keeps flat areas at their value.
            const int r = static_cast<int>(std::ceil(sigma * 3.5f));
            mKernel.resize(2 * r + 1);
            double sum = 0;
            for (int i = -r; i <= r; i++)
                sum += mKernel[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
            for (auto& k : mKernel)
                k = static_cast<float>(k / sum);
            mPad = r;
        } else {
            mBox = kExtendedBox::sFor(sigma, kBoxPasses);
            // Each pass spreads a pixel by radius + 1, the extra one being the weighted end, so
            // this padding holds the full spread of all the passes.
            mPad = kBoxPasses * (mBox.radius + 1);
        }
    }

    // Blurs one line in place. a and b are scratch space that the caller keeps between lines to
    // save allocations; assign() clears what the previous line left in them.
    void run(Px* line, int length, std::vector<Px>& a, std::vector<Px>& b) const
    {
        const int padded = length + 2 * mPad;
        if (!mKernel.empty()) {
            a.assign(padded, Px{{0, 0, 0, 0}});
            std::copy(line, line + length, a.begin() + mPad);
            const int n = static_cast<int>(mKernel.size());
            for (int x = 0; x < length; x++) {
                __m128 sum = _mm_setzero_ps();
                // The window starts at x in the padded copy, so its middle weight falls on x +
                // mPad, which is pixel x of the line. Reading from the copy lets the line be
                // overwritten as the loop goes.
                const Px* in = a.data() + x;
                for (int j = 0; j < n; j++)
                    sum =
                        _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(mKernel[j]), _mm_loadu_ps(in[j].c)));
                _mm_storeu_ps(line[x].c, sum);
            }
            return;
        }
        // Zero guards of radius + 1 on both sides let the passes run without bounds tests.
        const int guard = mBox.radius + 1;
        a.assign(padded + 2 * guard, Px{{0, 0, 0, 0}});
        b.assign(padded + 2 * guard, Px{{0, 0, 0, 0}});
        std::copy(line, line + length, a.begin() + guard + mPad);
        // box() writes only the padded range, so the guards of both buffers stay zero however
        // often they swap roles.
        Px* src = a.data() + guard;
        Px* dst = b.data() + guard;
        for (int pass = 0; pass < kBoxPasses; pass++) {
            box(src, dst, padded, mBox);
            std::swap(src, dst);
        }
        // After the last swap src points at the newest output, whether the number of passes is
        // even or odd.
        std::copy(src + mPad, src + mPad + length, line);
    }

    float sigma() const { return mSigma; }

private:
    // Running sum over the box; in holds zeros for radius + 1 pixels before and after.
    static void box(const Px* in, Px* out, int n, const kExtendedBox& b)
    {
        const int r = b.radius;
        const __m128 scale = _mm_set1_ps(b.scale);
        const __m128 endWeight = _mm_set1_ps(b.endWeight);
        __m128 sum = _mm_setzero_ps();
        // Primes the sum with the window of pixel -1; the part of it left of 0 lies in the guard
        // and is zero.
        for (int i = 0; i < r; i++)
            sum = _mm_add_ps(sum, _mm_loadu_ps(in[i].c));
        for (int i = 0; i < n; i++) {
            sum = _mm_add_ps(sum, _mm_loadu_ps(in[i + r].c));
            // The pixel leaving the sum is also the left weighted end. With r = 1 and i = 5 the
            // sum covers 4 to 6 and the ends are 3 and 7.
            const __m128 before = _mm_loadu_ps(in[i - r - 1].c);
            sum = _mm_sub_ps(sum, before);
            const __m128 ends = _mm_add_ps(before, _mm_loadu_ps(in[i + r + 1].c));
            _mm_storeu_ps(out[i].c,
                          _mm_mul_ps(_mm_add_ps(sum, _mm_mul_ps(ends, endWeight)), scale));
        }
    }

    float mSigma;
    std::vector<float> mKernel;
    kExtendedBox mBox{0, 0.f, 1.f};
    int mPad = 0;
};

void blurRows(Px* data, int width, int height, float sigma)
{
    // Written as a negation so that a NaN sigma also returns here.
    if (!(sigma > 0.f))
        return;
    const LineBlur blur(sigma);
    parallelFor(height, [&](int begin, int end) {
        std::vector<Px> a, b;
        for (int y = begin; y < end; y++)
            blur.run(data + size_t(y) * width, width, a, b);
    });
}

// Columns go through the line blur in strips gathered into a small block, so that the
// image is read and written a cache line at a time.
void blurColumns(Px* data, int width, int height, float sigma)
{
    if (!(sigma > 0.f))
        return;
    const LineBlur blur(sigma);
    // 16 pixels of 16 bytes are 256 bytes per row. parallelFor counts strips here, so a second
    // thread starts only from 32 strips, that is from a width of 497.
    constexpr int kStrip = 16;
    parallelFor((width + kStrip - 1) / kStrip, [&](int begin, int end) {
        // The block is transposed: column c lies contiguous from c * height, the layout
        // LineBlur::run needs.
        std::vector<Px> block(size_t(kStrip) * height), a, b;
        for (int strip = begin; strip < end; strip++) {
            const int x0 = strip * kStrip;
            // The last strip may be narrower: a width of 40 gives strips of 16, 16 and 8 columns.
            const int cols = std::min(kStrip, width - x0);
            for (int y = 0; y < height; y++) {
                const Px* row = data + size_t(y) * width + x0;
                for (int c = 0; c < cols; c++)
                    block[size_t(c) * height + y] = row[c];
            }
            for (int c = 0; c < cols; c++)
                blur.run(block.data() + size_t(c) * height, height, a, b);
            for (int y = 0; y < height; y++) {
                Px* row = data + size_t(y) * width + x0;
                for (int c = 0; c < cols; c++)
                    row[c] = block[size_t(c) * height + y];
            }
        }
    });
}

} // namespace

void gGaussianBlur(QImage& image, float sigmaX, float sigmaY)
{
    // With nothing to blur the image keeps its format; otherwise it comes back as premultiplied
    // ARGB32.
    if (image.isNull() || (!(sigmaX > 0.f) && !(sigmaY > 0.f)))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // The floats start uninitialised; the loop below fills every pixel before the blur reads them.
    std::unique_ptr<Px[]> buffer(new Px[size_t(w) * h]);
    Px* const data = buffer.get();
    parallelFor(h, [&](int begin, int end) {
        for (int y = begin; y < end; y++) {
            const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            Px* out = data + size_t(y) * w;
            for (int x = 0; x < w; x++) {
                const quint32 p = line[x];
                out[x] = Px{{float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff),
                             float(p >> 24)}};
            }
        }
    });
    // Detach here: scanLine() from several threads would each try to.
    image.detach();
    blurRows(data, w, h, sigmaX);
    blurColumns(data, w, h, sigmaY);
    parallelFor(h, [&](int begin, int end) {
        for (int y = begin; y < end; y++) {
            quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
            const Px* in = data + size_t(y) * w;
            for (int x = 0; x < w; x++) {
                // Rounding and running sums can leave a channel slightly outside 0 to 255 or above
                // its alpha. Capping colours at alpha keeps the pixel valid as premultiplied: red
                // 100.6 with alpha 100.4 would round to 101 over 100 and is stored as 100.
                auto ch = [](float v) { return quint32(std::clamp(std::lround(v), 0L, 255L)); };
                const quint32 a = ch(in[x].c[3]);
                line[x] = (a << 24) | (std::min(ch(in[x].c[0]), a) << 16) |
                          (std::min(ch(in[x].c[1]), a) << 8) | std::min(ch(in[x].c[2]), a);
            }
        }
    });
}

QImage gDropShadow(const QImage& src, float dx, float dy, float sigmaX, float sigmaY,
                   const QColor& color, bool shadowOnly)
{
    const QImage source = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The block ends the painter before the blur changes the pixels it paints on.
        QPainter p(&shadow);
        p.drawImage(QPointF(dx, dy), source);
    }
    gGaussianBlur(shadow, sigmaX, sigmaY);
    // Tint: every pixel becomes the colour at the blurred alpha times the colour's alpha.
    const float ca = color.alphaF();
    const float cr = color.redF(), cg = color.greenF(), cb = color.blueF();
    for (int y = 0; y < shadow.height(); y++) {
        quint32* line = reinterpret_cast<quint32*>(shadow.scanLine(y));
        for (int x = 0; x < shadow.width(); x++) {
            // Only the blurred alpha is used, the blurred colours are dropped. Alpha 200 with a
            // colour alpha of 0.5 gives a = 100; a red of 1 is then stored as 100 and a green of
            // 0.5 as 50, already premultiplied.
            const float a = (line[x] >> 24) * ca;
            const quint32 ai = quint32(std::lround(a));
            line[x] = (ai << 24) | (quint32(std::lround(cr * a)) << 16) |
                      (quint32(std::lround(cg * a)) << 8) | quint32(std::lround(cb * a));
        }
    }
    if (!shadowOnly) {
        // The source goes on top at its own place, not moved by the offset.
        QPainter p(&shadow);
        p.drawImage(0, 0, source);
    }
    return shadow;
}

void gApplyColorMatrix(QImage& image, const kColorMatrix& m)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.detach();
    const int w = image.width();
    parallelFor(image.height(), [&](int begin, int end) {
        for (int y = begin; y < end; y++) {
            quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < w; x++) {
                const quint32 p = line[x];
                const float a = (p >> 24) / 255.f;
                float in[4] = {0, 0, 0, a};
                // Dividing by alpha undoes the premultiplication: red 64 at alpha 128 becomes 0.5.
                // Transparent pixels skip the division and enter as zeros, yet the matrix's
                // constant column can still make them visible.
                if (a > 0.f) {
                    in[0] = ((p >> 16) & 0xff) / 255.f / a;
                    in[1] = ((p >> 8) & 0xff) / 255.f / a;
                    in[2] = (p & 0xff) / 255.f / a;
                }
                float out[4];
                for (int r = 0; r < 4; r++) {
                    const float* row = m.data() + r * 5;
                    out[r] = std::clamp(row[0] * in[0] + row[1] * in[1] + row[2] * in[2] +
                                            row[3] * in[3] + row[4],
                                        0.f, 1.f);
                }
                const quint32 oa = quint32(std::lround(out[3] * 255.f));
                // Premultiplies again with the new alpha, so a matrix that changes alpha scales
                // the colours along with it.
                auto ch = [&](float v) {
                    return std::min(oa, quint32(std::lround(v * out[3] * 255.f)));
                };
                line[x] = (oa << 24) | (ch(out[0]) << 16) | (ch(out[1]) << 8) | ch(out[2]);
            }
        }
    });
}

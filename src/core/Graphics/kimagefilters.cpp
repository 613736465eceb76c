#include "kimagefilters.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs fn(begin, end) over [0, count) split into one range per thread.
void parallelFor(int count, const std::function<void(int, int)>& fn)
{
    const int threads = std::max(1, std::min(QThread::idealThreadCount(), count / 16));
    if(threads == 1) {
        fn(0, count);
        return;
    }
    std::vector<std::thread> workers;
    const int chunk = (count + threads - 1) / threads;
    for(int t = 0; t < threads; t++) {
        const int begin = t * chunk;
        const int end = std::min(count, begin + chunk);
        if(begin >= end) break;
        workers.emplace_back(fn, begin, end);
    }
    for(auto& w : workers) w.join();
}

struct Px { float c[4]; };

// Eight boxes, each widened by fractional end weights so that their variances add up to
// sigma squared exactly; eight keep the step response within 1 of 255 of the
// Gaussian's, where three equal boxes miss by almost 3.
constexpr int kBoxPasses = 8;

struct ExtendedBox
{
    int radius;
    float endWeight;  // weight of the two taps just outside the radius, relative to the rest
    float scale;      // 1 / total weight
};

ExtendedBox extendedBox(float sigma)
{
    const double s2 = double(sigma) * sigma / kBoxPasses;
    const int r = static_cast<int>(std::floor(0.5 * std::sqrt(12 * s2 + 1) - 0.5));
    const double a = (2 * r + 1) * (r * (r + 1) - 3 * s2) / (6 * (s2 - (r + 1) * (r + 1)));
    return ExtendedBox{r, static_cast<float>(a), static_cast<float>(1 / (2 * a + 2 * r + 1))};
}

// Below this sigma a sampled Gaussian kernel is used: boxes cannot match small sigmas.
constexpr float kDirectSigma = 2.f;

// Blurs every line of `count` lines of `length` pixels stored one after another.
class LineBlur
{
public:
    explicit LineBlur(float sigma) : mSigma(sigma)
    {
        if(sigma < kDirectSigma) {
            const int r = static_cast<int>(std::ceil(sigma * 3.5f));
            mKernel.resize(2 * r + 1);
            double sum = 0;
            for(int i = -r; i <= r; i++) sum += mKernel[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
            for(auto& k : mKernel) k = static_cast<float>(k / sum);
            mPad = r;
        } else {
            mBox = extendedBox(sigma);
            mPad = kBoxPasses * (mBox.radius + 1);
        }
    }

    void run(Px* line, int length, std::vector<Px>& a, std::vector<Px>& b) const
    {
        const int padded = length + 2 * mPad;
        a.assign(padded, Px{{0, 0, 0, 0}});
        b.resize(padded);
        std::copy(line, line + length, a.begin() + mPad);
        if(!mKernel.empty()) {
            const int n = static_cast<int>(mKernel.size());
            for(int x = 0; x < length; x++) {
                float s[4] = {0, 0, 0, 0};
                const Px* in = a.data() + x;
                for(int j = 0; j < n; j++) {
                    const float k = mKernel[j];
                    s[0] += k * in[j].c[0];
                    s[1] += k * in[j].c[1];
                    s[2] += k * in[j].c[2];
                    s[3] += k * in[j].c[3];
                }
                line[x] = Px{{s[0], s[1], s[2], s[3]}};
            }
            return;
        }
        Px* src = a.data();
        Px* dst = b.data();
        for(int pass = 0; pass < kBoxPasses; pass++) {
            box(src, dst, padded, mBox);
            std::swap(src, dst);
        }
        std::copy(src + mPad, src + mPad + length, line);
    }

    float sigma() const { return mSigma; }

private:
    // Running sum over the box; zero outside the line.
    static void box(const Px* in, Px* out, int n, const ExtendedBox& b)
    {
        const int r = b.radius;
        double s[4] = {0, 0, 0, 0};
        for(int i = 0; i < std::min(r, n); i++)
            for(int c = 0; c < 4; c++) s[c] += in[i].c[c];
        for(int i = 0; i < n; i++) {
            const int add = i + r;
            const int sub = i - r - 1;
            if(add < n)
                for(int c = 0; c < 4; c++) s[c] += in[add].c[c];
            if(sub >= 0)
                for(int c = 0; c < 4; c++) s[c] -= in[sub].c[c];
            float ends[4] = {0, 0, 0, 0};
            if(add + 1 < n)
                for(int c = 0; c < 4; c++) ends[c] += in[add + 1].c[c];
            if(sub >= 0)
                for(int c = 0; c < 4; c++) ends[c] += in[sub].c[c];
            for(int c = 0; c < 4; c++)
                out[i].c[c] = static_cast<float>((s[c] + b.endWeight * ends[c]) * b.scale);
        }
    }

    float mSigma;
    std::vector<float> mKernel;
    ExtendedBox mBox{0, 0.f, 1.f};
    int mPad = 0;
};

void blurLines(std::vector<Px>& data, int length, int count, float sigma)
{
    if(!(sigma > 0.f)) return;
    const LineBlur blur(sigma);
    parallelFor(count, [&](int begin, int end) {
        std::vector<Px> a, b;
        for(int l = begin; l < end; l++) blur.run(data.data() + size_t(l) * length, length, a, b);
    });
}

std::vector<Px> transposed(const std::vector<Px>& src, int width, int height)
{
    std::vector<Px> dst(src.size());
    constexpr int kBlock = 32;
    parallelFor((height + kBlock - 1) / kBlock, [&](int begin, int end) {
        for(int by = begin * kBlock; by < std::min(height, end * kBlock); by += kBlock)
            for(int bx = 0; bx < width; bx += kBlock)
                for(int y = by; y < std::min(height, by + kBlock); y++)
                    for(int x = bx; x < std::min(width, bx + kBlock); x++)
                        dst[size_t(x) * height + y] = src[size_t(y) * width + x];
    });
    return dst;
}

} // namespace

void gGaussianBlur(QImage& image, float sigmaX, float sigmaY)
{
    if(image.isNull() || (!(sigmaX > 0.f) && !(sigmaY > 0.f))) return;
    if(image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<Px> data(size_t(w) * h);
    parallelFor(h, [&](int begin, int end) {
        for(int y = begin; y < end; y++) {
            const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            Px* out = data.data() + size_t(y) * w;
            for(int x = 0; x < w; x++) {
                const quint32 p = line[x];
                out[x] = Px{{float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff),
                             float(p >> 24)}};
            }
        }
    });
    // Detach here: scanLine() from several threads would each try to.
    image.detach();
    blurLines(data, w, h, sigmaX);
    if(sigmaY > 0.f) {
        std::vector<Px> cols = transposed(data, w, h);
        blurLines(cols, h, w, sigmaY);
        data = transposed(cols, h, w);
    }
    parallelFor(h, [&](int begin, int end) {
        for(int y = begin; y < end; y++) {
            quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
            const Px* in = data.data() + size_t(y) * w;
            for(int x = 0; x < w; x++) {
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
        QPainter p(&shadow);
        p.drawImage(QPointF(dx, dy), source);
    }
    gGaussianBlur(shadow, sigmaX, sigmaY);
    // Tint: every pixel becomes the colour at the blurred alpha times the colour's alpha.
    const float ca = color.alphaF();
    const float cr = color.redF(), cg = color.greenF(), cb = color.blueF();
    for(int y = 0; y < shadow.height(); y++) {
        quint32* line = reinterpret_cast<quint32*>(shadow.scanLine(y));
        for(int x = 0; x < shadow.width(); x++) {
            const float a = (line[x] >> 24) * ca;
            const quint32 ai = quint32(std::lround(a));
            line[x] = (ai << 24) | (quint32(std::lround(cr * a)) << 16) |
                      (quint32(std::lround(cg * a)) << 8) | quint32(std::lround(cb * a));
        }
    }
    if(!shadowOnly) {
        QPainter p(&shadow);
        p.drawImage(0, 0, source);
    }
    return shadow;
}

void gApplyColorMatrix(QImage& image, const kColorMatrix& m)
{
    if(image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.detach();
    const int w = image.width();
    parallelFor(image.height(), [&](int begin, int end) {
        for(int y = begin; y < end; y++) {
            quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for(int x = 0; x < w; x++) {
                const quint32 p = line[x];
                const float a = (p >> 24) / 255.f;
                float in[4] = {0, 0, 0, a};
                if(a > 0.f) {
                    in[0] = ((p >> 16) & 0xff) / 255.f / a;
                    in[1] = ((p >> 8) & 0xff) / 255.f / a;
                    in[2] = (p & 0xff) / 255.f / a;
                }
                float out[4];
                for(int r = 0; r < 4; r++) {
                    const float* row = m.data() + r * 5;
                    out[r] = std::clamp(row[0] * in[0] + row[1] * in[1] + row[2] * in[2] +
                                            row[3] * in[3] + row[4],
                                        0.f, 1.f);
                }
                const quint32 oa = quint32(std::lround(out[3] * 255.f));
                auto ch = [&](float v) {
                    return std::min(oa, quint32(std::lround(v * out[3] * 255.f)));
                };
                line[x] = (oa << 24) | (ch(out[0]) << 16) | (ch(out[1]) << 8) | ch(out[2]);
            }
        }
    });
}

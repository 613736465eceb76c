/*
 * Checks how a CPU raster effect's image is widened by its margin, shared among threads and cut
 * into pieces. The caller derives its source and destination rectangles from a clamp, sPieceCount
 * turns threads, area and least side into a number of pieces, and sSplit cuts the image into that
 * many. A caller with fixed answers lets the counting rules be probed apart from the default
 * thread rule. The last check grows an image through the renderer, which refuses a side that gets
 * too long.
 */
#include "RasterEffects/effectsrenderer.h"
#include "RasterEffects/effectsubtaskspawner.h"
#include "RasterEffects/rastereffectcaller.h"

#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SrcRectCase
{
    const char* name;
    bool forceMargin;
    int margin;
    kIRect src;
    kIRect clamp;
    kIRect expectedSrc;
    kIRect expectedDst;
};

class SrcRectTest : public ::testing::TestWithParam<SrcRectCase>
{
};

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
// Five short of the int limits, so a margin of 10 would overflow plain int arithmetic: kMin + 5 -
// 10 lies below kMin.
constexpr kIRect kNearLimits(kMin + 5, kMin + 5, kMax - 5, kMax - 5);
constexpr kIRect kLimits(kMin, kMin, kMax, kMax);

class FixedThreadsCaller : public RasterEffectCaller
{
public:
    // The answers ignore the image, so what sPieceCount limits by itself becomes visible. A least
    // side of 0 sets no limit.
    explicit FixedThreadsCaller(int threads, int minSide = 0)
        : RasterEffectCaller(HardwareSupport::cpuOnly, false, QMargins()), mThreads(threads),
          mMinSide(minSide)
    {
    }
    int cpuThreads(int, int) const override { return mThreads; }
    int minPieceSide() const override { return mMinSide; }

private:
    const int mThreads;
    const int mMinSide;
};

} // namespace

// A forced margin widens source and destination alike and may leave the clamp. A plain one keeps
// the source and widens just the destination, cut to the clamp: 20..40 with a margin of 5 gives
// 15..45.
TEST_P(SrcRectTest, WidensByTheMarginWithinTheClamp)
{
    const auto& c = GetParam();
    const QMargins m(c.margin, c.margin, c.margin, c.margin);
    RasterEffectCaller caller(HardwareSupport::cpuOnly, c.forceMargin, m);
    caller.setSrcRect(c.src, c.clamp);
    EXPECT_EQ(caller.fSrcRect, c.expectedSrc) << c.name;
    EXPECT_EQ(caller.fDstRect, c.expectedDst) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    RasterEffectCaller, SrcRectTest,
    ::testing::Values(
        SrcRectCase{"no margin inside the clamp", false, 0, kIRect(10, 10, 50, 50),
                    kIRect(0, 0, 100, 100), kIRect(10, 10, 50, 50), kIRect(10, 10, 50, 50)},
        SrcRectCase{"forced margin passes the clamp", true, 10, kIRect(0, 0, 100, 100),
                    kIRect(0, 0, 100, 100), kIRect(-10, -10, 110, 110), kIRect(-10, -10, 110, 110)},
        SrcRectCase{"plain margin stops at the clamp", false, 10, kIRect(0, 0, 100, 100),
                    kIRect(0, 0, 100, 100), kIRect(0, 0, 100, 100), kIRect(0, 0, 100, 100)},
        SrcRectCase{"plain margin inside the clamp", false, 5, kIRect(20, 20, 40, 40),
                    kIRect(0, 0, 100, 100), kIRect(20, 20, 40, 40), kIRect(15, 15, 45, 45)},
        SrcRectCase{"forced margin saturates at the int limits", true, 10, kNearLimits, kNearLimits,
                    kLimits, kLimits},
        SrcRectCase{"plain margin saturates within the clamp", false, 10, kNearLimits, kNearLimits,
                    kNearLimits, kNearLimits}));

// The default rule adds a second thread at 22500 pixels and stops at the number of threads
// available, 4 for ten million pixels.
TEST(RasterEffectCaller, DefaultThreadsFollowTheArea)
{
    RasterEffectCaller caller(HardwareSupport::cpuOnly, false, QMargins());
    EXPECT_EQ(caller.cpuThreads(8, 22499), 1);
    EXPECT_EQ(caller.cpuThreads(8, 22500), 2);
    EXPECT_EQ(caller.cpuThreads(4, 10000000), 4);
    EXPECT_EQ(EffectSubTaskSpawner::sPieceCount(caller, 8, 100, 100), 1);
    EXPECT_EQ(EffectSubTaskSpawner::sPieceCount(caller, 4, 300, 300), 4);
    // An effect that answers zero or fewer threads still gets one piece, so its image is processed
    // whole.
    EXPECT_EQ(EffectSubTaskSpawner::sPieceCount(FixedThreadsCaller(0), 8, 1000, 1000), 1);
    EXPECT_EQ(EffectSubTaskSpawner::sPieceCount(FixedThreadsCaller(-3), 8, 1000, 1000), 1);
}

// Threads are capped at the 8 available, and each gets several pieces while a piece holds 22500
// pixels: 600 x 300 in 8 is exactly that, 599 x 300 falls just short and drops to one piece a
// thread. That base count ignores the area: 300 x 300 stays at 8, with 11250 pixels each.
TEST(EffectSubTaskSpawner, PieceCountFollowsThreadsAreaAndLeastSide)
{
    struct Case
    {
        const char* name;
        int threads;
        int minSide;
        int width;
        int height;
        int pieces;
    };
    // With a least side of 400, eight pieces of 2120 x 1280 measure 530 x 640. Sixteen would
    // measure 530 x 320, which is too low, so 8 stands.
    const Case cases[] = {
        {"a large image", 8, 0, 3840, 2160, 8 * EffectSubTaskSpawner::sPiecesPerThread},
        // each piece keeps at least the smallest area worth sharing
        {"two pieces a thread just fit", 4, 0, 600, 300, 8},
        {"one short of two a thread", 4, 0, 599, 300, 4},
        {"one thread is one piece, however large", 1, 0, 3840, 2160, 1},
        // a plug-in may ask for any number: no more threads than there are
        {"a billion threads asked", 1000000000, 0, 3840, 2160,
         8 * EffectSubTaskSpawner::sPiecesPerThread},
        {"a billion threads of a small image", 1000000000, 0, 300, 300, 8},
        // a pass reading far around its piece gets fewer, larger ones
        {"least side 400 of a large blur", 8, 400, 2120, 1280, 8},
        {"least side larger than the image", 8, 4000, 2120, 1280, 1},
        {"least side met by the usual pieces", 8, 40, 1940, 1100, 32},
    };
    for (const Case& c : cases) {
        FixedThreadsCaller caller(c.threads, c.minSide);
        const int pieces = EffectSubTaskSpawner::sPieceCount(caller, 8, c.width, c.height);
        EXPECT_EQ(pieces, c.pieces) << c.name;
        for (const auto& piece :
             EffectSubTaskSpawner::sSplit(kIRect(0, 0, c.width, c.height), pieces)) {
            // A single piece is the whole image, which may itself be smaller than the least side,
            // as 2120 x 1280 is under 4000.
            if (pieces > 1) {
                EXPECT_GE(std::min(piece.width(), piece.height()), c.minSide) << c.name;
            }
        }
    }
}

namespace {

struct SplitCase
{
    const char* name;
    kIRect rect;
    int count;
    QList<kIRect> expected;
};

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

} // namespace

// A tie between the sides counts as tall, and the first part takes the smaller half of the count
// with a proportional size. For 9 x 10 in 3, one piece takes 10 * 1 / 3 = 3 rows, then the 9 x 7
// rest is cut at 9 / 2 = 4. The order of the pieces is compared too.
TEST_P(SplitTest, HalvesAlongTheLongerSide)
{
    const auto& c = GetParam();
    EXPECT_EQ(EffectSubTaskSpawner::sSplit(c.rect, c.count), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EffectSubTaskSpawner, SplitTest,
    ::testing::Values(
        SplitCase{"five strips of a wide image",
                  kIRect(0, 0, 100, 10),
                  5,
                  {kIRect(0, 0, 20, 10), kIRect(20, 0, 40, 10), kIRect(40, 0, 60, 10),
                   kIRect(60, 0, 80, 10), kIRect(80, 0, 100, 10)}},
        SplitCase{"a square is cut horizontally first",
                  kIRect(0, 0, 300, 300),
                  4,
                  {kIRect(0, 0, 150, 150), kIRect(150, 0, 300, 150), kIRect(0, 150, 150, 300),
                   kIRect(150, 150, 300, 300)}},
        SplitCase{"a tall image is cut horizontally, then the wide rest vertically",
                  kIRect(0, 0, 9, 10),
                  3,
                  {kIRect(0, 0, 9, 3), kIRect(0, 3, 4, 10), kIRect(4, 3, 9, 10)}},
        SplitCase{"one piece is the whole image", kIRect(0, 0, 7, 5), 1, {kIRect(0, 0, 7, 5)}},
        SplitCase{"no piece", kIRect(0, 0, 7, 5), 0, {}}));

TEST(EffectSubTaskSpawner, PiecesCoverTheImageExactlyOnce)
{
    const kIRect image(0, 0, 3840, 2160);
    for (const int count : {2, 3, 7, 8, 13}) {
        const auto pieces = EffectSubTaskSpawner::sSplit(image, count);
        ASSERT_EQ(pieces.count(), count);
        qint64 area = 0;
        for (int i = 0; i < pieces.count(); i++) {
            area += qint64(pieces[i].width()) * pieces[i].height();
            for (int j = i + 1; j < pieces.count(); j++) {
                // Built from width and height, so neighbours that share an edge do not intersect.
                // Disjoint pieces inside the image whose areas add up to its own leave no gap.
                const QRect a(pieces[i].left, pieces[i].top, pieces[i].width(), pieces[i].height());
                const QRect b(pieces[j].left, pieces[j].top, pieces[j].width(), pieces[j].height());
                EXPECT_FALSE(a.intersects(b)) << count << ": " << i << " and " << j;
            }
        }
        EXPECT_EQ(area, qint64(image.width()) * image.height()) << count;
    }
}

// The margin is forced, so the rectangle grows past the clamp: 100 + 2 * 16334 = 32768 is
// accepted, 100 + 2 * 16400 = 32900 is refused with the effect's name and the size in the message.
TEST(EffectsRenderer, RefusesAnImageSidePastTheBoundNamingTheEffect)
{
    const auto grows = [](int margin) {
        auto caller = std::make_shared<RasterEffectCaller>(
            HardwareSupport::cpuOnly, true, QMargins(margin, margin, margin, margin));
        caller->setEffectName("wide glow");
        return caller;
    };
    EffectsRenderer fits;
    fits.add(grows(16334));
    kIRect rect(0, 0, 100, 100);
    // The first argument is widened in place, so the second renderer below needs a fresh
    // rectangle.
    fits.setBaseGlobalRect(rect, kIRect(0, 0, 100, 100));
    EXPECT_EQ(rect, kIRect(-16334, -16334, 16434, 16434));
    EffectsRenderer wide;
    wide.add(grows(16400));
    kIRect again(0, 0, 100, 100);
    const std::string failure =
        kelotest::failureOf([&]() { wide.setBaseGlobalRect(again, kIRect(0, 0, 100, 100)); });
    EXPECT_NE(failure.find("'wide glow'"), std::string::npos) << failure;
    EXPECT_NE(failure.find("32900 x 32900"), std::string::npos) << failure;
}

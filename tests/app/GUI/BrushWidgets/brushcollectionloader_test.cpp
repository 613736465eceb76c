#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "Paint/autotiledsurface.h"
#include "Paint/simplebrushwrapper.h"
#include "support/brushes.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mypaint-brush.h>
#include <omp.h>

#include <algorithm>
#include <ctime>

namespace {

// A folder tree of brush collections made per test.
class BrushTree
{
public:
    BrushTree() { EXPECT_TRUE(mDir.isValid()); }

    QString path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? mDir.path() : mDir.path() + "/" + relative;
    }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void brush(const QString& relative) const { write(relative, kelotest::gDefaultBrushFile); }
    void preview(const QString& relative, const QSize& size) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(image.save(path(relative)));
    }

private:
    QTemporaryDir mDir;
};

QStringList names(const QList<BrushCollectionData>& collections)
{
    QStringList result;
    for (const auto& c : collections)
        result << c.fName;
    return result;
}

QStringList brushNames(const BrushCollectionData& collection)
{
    QStringList result;
    for (const auto& b : collection.fBrushes)
        result << b.fName;
    return result;
}

TEST(BrushCollectionLoader, NestedFoldersComeBeforeTheirParentAndFilesInTheRootAreIgnored)
{
    BrushTree tree;
    tree.brush("A/B/inner.myb");
    tree.brush("A/outer.myb");
    tree.brush("c/z.myb");
    tree.brush("c/Y.myb");
    tree.brush("loose.myb");
    QDir().mkpath(tree.path("D"));
    const auto loaded = gLoadBrushCollections({tree.path()});
    EXPECT_EQ(names(loaded), QStringList({"B", "A", "c", "D"}));
    ASSERT_EQ(loaded.count(), 4);
    EXPECT_EQ(brushNames(loaded[0]), QStringList({"inner"}));
    EXPECT_EQ(brushNames(loaded[1]), QStringList({"outer"}));
    // by name, whatever the case
    EXPECT_EQ(brushNames(loaded[2]), QStringList({"Y", "z"}));
    EXPECT_TRUE(loaded[3].fBrushes.isEmpty());
    const auto wrapper = loaded[2].fBrushes[0].fWrapper;
    ASSERT_NE(wrapper, nullptr);
    // the file as it was checked, which the library reads
    EXPECT_EQ(QJsonDocument::fromJson(loaded[2].fBrushes[0].fWholeFile),
              QJsonDocument::fromJson(kelotest::gDefaultBrushFile));
}

TEST(BrushCollectionLoader, TakesOnlyReadableBrushFilesNamedMyb)
{
    BrushTree tree;
    tree.brush("set/Pencil.myb");
    tree.preview("set/Pencil_prev.png", {128, 96});
    tree.brush("set/NoPreview.myb");
    tree.brush("set/Soft.old.myb");
    tree.brush("set/Caps.MYB");
    tree.write("set/Broken.myb", "{ not a brush");
    tree.write("set/notes.txt", "text");
    const auto loaded = gLoadBrushCollections({tree.path()});
    ASSERT_EQ(loaded.count(), 1);
    const auto& brushes = loaded[0].fBrushes;
    ASSERT_EQ(brushNames(loaded[0]), QStringList({"NoPreview", "Pencil"}));
    EXPECT_TRUE(brushes[0].fIcon.isNull());
    EXPECT_EQ(brushes[1].fIcon.size(), QSize(64, 64));
}

// The brush files among the regression inputs: each is refused with its reason, or loads, or
// is one the library itself does not take (skipped without a word, as any it cannot read).
const struct
{
    const char* input;
    const char* reason; // empty for a brush the check lets through
    bool loads;
} kHostileBrushes[] = {
    {"brush-mapping-unsorted.myb",
     "The pressure curve of radius_logarithmic has points out of order", false},
    {"brush-mapping-one-point.myb", "The pressure curve of radius_logarithmic has one point",
     false},
    {"brush-slow-stroke.myb", "Setting smudge_radius_log is 5, outside -1.6 to 1.6", false},
    {"brush-inputs-not-object.myb", R"(Setting radius_logarithmic's "inputs" is not an object)",
     false},
    {"brush-inputs-list.myb", R"(Setting radius_logarithmic's "inputs" is not an object)", false},
    {"brush-slow-dabs.myb", "Setting radius_by_random can reach 5.07, beyond 2", false},
    {"brush-fuzz-timeout-radius-by-random-curve.myb",
     "Setting radius_by_random can reach 7, beyond 2", false},
    {"brush-curve-smudge-radius.myb", "Setting smudge_radius_log can reach 5, beyond 2", false},
    {"brush-inrange-dabs200-smudge.myb", "Setting dabs_per_actual_radius can reach 200, beyond 100",
     false},
    // read as the check read it: one copy of a setting held twice
    {"brush-fuzz-duplicate-key-one-point.myb", "", true},
    // names the library does not know: the check leaves them to it, and it reads no brush
    {"brush-unknown-setting-enum.myb", "", false},
    {"brush-unknown-input-enum.myb", "", false},
};

void writeHostileBrushes(const BrushTree& tree, const QString& collection)
{
    for (const auto& c : kHostileBrushes) {
        QFile file(kelotest::regressionInput(c.input));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tree.write(collection + "/" + c.input, file.readAll());
    }
}

TEST(BrushCollectionLoader, BrushesTheLibraryCannotTakeAreRefusedByNameAndTheOthersLoad)
{
    BrushTree tree;
    tree.brush("set/Good.myb");
    writeHostileBrushes(tree, "set");
    QStringList loads;
    int refused = 0;
    for (const auto& c : kHostileBrushes) {
        refused += *c.reason ? 1 : 0;
        if (c.loads)
            loads << QFileInfo(c.input).baseName();
    }
    loads << "Good";
    kelotest::clearShownMessages();
    const auto loaded = gLoadBrushCollections({tree.path()});
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(brushNames(loaded[0]), loads);
    for (const auto& brush : loaded[0].fBrushes)
        EXPECT_NE(brush.fWrapper->getBrush(), nullptr) << brush.fName.toStdString();
    const auto& shown = kelotest::shownMessages();
    EXPECT_EQ(shown.count(), refused);
    for (const auto& c : kHostileBrushes) {
        if (!*c.reason)
            continue;
        const QString message =
            QString("Brush file '") + tree.path("set/") + c.input + "' refused: " + c.reason;
        const bool told = std::any_of(shown.begin(), shown.end(), [&message](const auto& box) {
            return box.text.contains(message);
        });
        EXPECT_TRUE(told) << c.input;
    }
    kelotest::clearShownMessages();
}

// The thread's own CPU time: other programs on the machine do not count.
double threadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Two strokes of 40 points, 10 ms apart, at full pressure, on a fresh surface: the painting
// library on the calling thread alone, so that its CPU time is the whole cost. Stops early once
// over the budget, so that a brush that stalls fails in seconds.
double secondsToPaint(MyPaintBrush* brush, const double budget)
{
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto restore = qScopeGuard([threads]() { omp_set_num_threads(threads); });
    AutoTiledSurface surface;
    MyPaintSurface* const target = surface.getMyPaintSurface();
    const double start = threadSeconds();
    for (int stroke = 0; stroke < 2; stroke++) {
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        for (int i = 0; i < 40; i++) {
            const float x = 10.f * float(i);
            const float y = 100.f * float(stroke) + float(i % 7);
            mypaint_surface_begin_atomic(target);
            mypaint_brush_stroke_to(brush, target, x, y, 1, 0, 0, i ? 0.01 : 1.0);
            MyPaintRectangle roi;
            mypaint_surface_end_atomic(target, &roi);
            if (threadSeconds() - start > budget)
                return threadSeconds() - start;
        }
    }
    return threadSeconds() - start;
}

// Whatever a brush file holds, a brush that loads paints in a few times what an installed brush
// takes for the same strokes: the slowest of the built-in collection on them, a watercolour that
// smudges. Each is timed three times beside it and its best taken.
TEST(BrushCollectionLoader, AnyHostileBrushThatLoadsPaintsInAFewTimesAnInstalledBrushsTime)
{
    constexpr double kTimes = 5;
    BrushTree tree;
    writeHostileBrushes(tree, "set");
    QFile installed(QString(KELO_BRUSHES_DIR) + "/deevad/watercolor_glazing.myb");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    tree.write("deevad/watercolor_glazing.myb", installed.readAll());
    QList<std::exception_ptr> refusals;
    const auto loaded = gLoadBrushCollections({tree.path()}, &refusals);
    ASSERT_EQ(names(loaded), QStringList({"deevad", "set"}));
    ASSERT_EQ(loaded[0].fBrushes.count(), 1);
    MyPaintBrush* const reference = loaded[0].fBrushes[0].fWrapper->getBrush();
    ASSERT_NE(reference, nullptr);
    EXPECT_FALSE(loaded[1].fBrushes.isEmpty());
    for (const auto& brush : loaded[1].fBrushes) {
        MyPaintBrush* const hostile = brush.fWrapper->getBrush();
        ASSERT_NE(hostile, nullptr);
        double referenceTime = 1e9;
        double brushTime = 1e9;
        for (int i = 0; i < 3; i++) {
            referenceTime = qMin(referenceTime, secondsToPaint(reference, 60));
            brushTime = qMin(brushTime, secondsToPaint(hostile, kTimes * referenceTime));
        }
        EXPECT_LE(brushTime, kTimes * referenceTime)
            << brush.fName.toStdString() << ": " << brushTime << " s against " << referenceTime;
    }
}

TEST(BrushCollectionLoader, RootsInOrderTheUsersFirstAndAMissingOneCreated)
{
    BrushTree user;
    BrushTree builtIn;
    user.brush("classic/mine.myb");
    builtIn.brush("classic/theirs.myb");
    const QString missing = user.path("not/yet");
    const auto loaded = gLoadBrushCollections({user.path(), missing, builtIn.path()});
    EXPECT_EQ(names(loaded), QStringList({"classic", "classic"}));
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(brushNames(loaded[0]), QStringList({"mine"}));
    EXPECT_EQ(brushNames(loaded[1]), QStringList({"theirs"}));
    EXPECT_TRUE(QFileInfo(missing).isDir());
}

TEST(BrushCollectionLoader, FollowsNoDirectoryLinks)
{
    BrushTree tree;
    tree.brush("A/a.myb");
    ASSERT_TRUE(QFile::link(tree.path("A"), tree.path("A/loop")));
    ASSERT_TRUE(QFile::link(tree.path("A"), tree.path("alias")));
    const auto loaded = gLoadBrushCollections({tree.path()});
    EXPECT_EQ(names(loaded), QStringList({"A"}));
}

TEST(BrushCollectionLoader, TheBuiltInCollectionIsTheSystemPackagesOne)
{
    const auto loaded = gLoadBrushCollections({KELO_BRUSHES_DIR});
    const auto fromResources = gLoadBrushCollections({":/brushes"});
    EXPECT_EQ(names(fromResources), names(loaded));
    // two of its 177 files have a dot before ".myb", which no brush file name may hold:
    // they are built in with "_" for it, and come with their previews
    const QStringList renamed = {"smudge_ink(0_7)_sm", "P__Shade"};
    int count = 0;
    int previews = 0;
    for (int i = 0; i < fromResources.count() && i < loaded.count(); i++) {
        QStringList builtIn = brushNames(fromResources[i]);
        count += builtIn.count();
        for (const auto& brush : fromResources[i].fBrushes) {
            if (renamed.contains(brush.fName) && brush.fIcon.size() == QSize(64, 64))
                previews++;
        }
        for (const QString& name : renamed)
            builtIn.removeOne(name);
        EXPECT_EQ(builtIn, brushNames(loaded[i]));
    }
    EXPECT_EQ(count, 177);
    EXPECT_EQ(previews, 2);
}

} // namespace

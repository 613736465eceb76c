#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "GUI/BrushWidgets/brushfilecheck.h"
#include "Paint/autotiledsurface.h"
#include "Paint/brushcost.h"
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
#include <cmath>
#include <memory>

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

// The brush files among the regression inputs: each is refused with its reason, or loads.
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
    {"brush-slow-dabs.myb", "Setting radius_by_random can reach 12.8, beyond 2", false},
    {"brush-fuzz-timeout-radius-by-random-curve.myb",
     "Setting radius_by_random can reach 21, beyond 2", false},
    {"brush-curve-smudge-radius.myb", "Setting smudge_radius_log can reach 5, beyond 2", false},
    {"brush-inrange-dabs200-smudge.myb", "Setting dabs_per_actual_radius can reach 200, beyond 100",
     false},
    // a setting held twice counts by its last copy, as the library reads it
    {"brush-fuzz-duplicate-key-one-point.myb", "The random curve of opaque has one point", false},
    // names the library does not know: it skips them, and reads the rest if there is any
    {"brush-unknown-setting-enum.myb",
     "Not a brush file: libmypaint reads none of its settings (setting no_such_setting, which it "
     "does not know)",
     false},
    {"brush-unknown-input-enum.myb", "", true},
    // known names to the library, which ends them at the NUL, and their curves would abort it
    {"brush-nul-key-setting-one-point.myb",
     R"(Key "radius_logarithmic\u0000x" holds a NUL character: libmypaint would read it as )"
     R"("radius_logarithmic")",
     false},
    {"brush-nul-key-input-unsorted.myb",
     R"(Key "pressure\u0000" holds a NUL character: libmypaint would read it as "pressure")",
     false},
};

void writeHostileBrushes(const BrushTree& tree, const QString& collection)
{
    for (const auto& c : kHostileBrushes) {
        QFile file(kelotest::regressionInput(c.input));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tree.write(collection + "/" + c.input, file.readAll());
    }
}

// Every file either loads or is named with its reason, all in one message; the others load.
TEST(BrushCollectionLoader, BrushesTheLibraryCannotTakeAreRefusedByNameAndTheOthersLoad)
{
    BrushTree tree;
    tree.brush("set/Good.myb");
    writeHostileBrushes(tree, "set");
    QStringList loads;
    QStringList refused;
    for (const auto& c : kHostileBrushes) {
        EXPECT_NE(c.loads, bool(*c.reason)) << c.input;
        if (c.loads)
            loads << QFileInfo(c.input).baseName();
        else
            refused << QString("Brush file '") + tree.path("set/") + c.input +
                           "' refused: " + c.reason;
    }
    loads << "Good";
    // more than the box lists
    ASSERT_GT(refused.count(), gBrushRefusalsListed);
    // in the order of the folder's listing
    loads.sort(Qt::CaseInsensitive);
    refused.sort(Qt::CaseInsensitive);
    kelotest::clearShownMessages();
    const auto clear = qScopeGuard([] { kelotest::clearShownMessages(); });
    const auto loaded = gLoadBrushCollections({tree.path()});
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(brushNames(loaded[0]), loads);
    for (const auto& brush : loaded[0].fBrushes)
        EXPECT_NE(brush.fWrapper->getBrush(), nullptr) << brush.fName.toStdString();
    const auto& shown = kelotest::shownMessages();
    ASSERT_EQ(shown.count(), 1);
    // the first in the box, every one behind its details
    EXPECT_TRUE(shown[0].text.startsWith(
        QString("%1 brush files were not loaded:\n\n").arg(refused.count())))
        << shown[0].text.toStdString();
    for (int i = 0; i < refused.count(); i++) {
        EXPECT_EQ(shown[0].text.contains(refused[i]), i < gBrushRefusalsListed)
            << refused[i].toStdString();
        EXPECT_TRUE(shown[0].details.contains(refused[i])) << refused[i].toStdString();
    }
    EXPECT_TRUE(shown[0].text.endsWith(QString("... and %1 more, listed under \"Show Details...\"")
                                           .arg(refused.count() - gBrushRefusalsListed)))
        << shown[0].text.toStdString();
}

// The work a brush makes the painting library do: its dabs and its samples of the colour under
// them, each with the pixels of the mask it covers (the square around its radius and fringe).
struct Work
{
    double dabs = 0;
    double drawnPixels = 0;
    double samples = 0;
    double sampledPixels = 0;

    // In mask pixels: on one core a mask pixel takes about 4 ns, a dab's own work about 0.6 us
    // and a sample's about 2 us, whatever their size.
    double total() const { return 150 * dabs + drawnPixels + 450 * samples + sampledPixels; }
};

double maskPixels(const double radius)
{
    const double side = 2 * radius + 2;
    return side * side;
}

// A surface that counts what the library asks of it on the way to a real one.
struct CountingSurface
{
    // first: the library hands the record back to the functions
    MyPaintSurface record;
    MyPaintSurface* target;
    double budget;
    Work work;

    CountingSurface(MyPaintSurface* const surface, const double budget)
        : record(), target(surface), budget(budget)
    {
        record.draw_dab = [](MyPaintSurface* self, float x, float y, float radius, float r, float g,
                             float b, float opaque, float hardness, float eraser, float aspect,
                             float angle, float lockAlpha, float colorize) {
            CountingSurface& surface = of(self);
            surface.work.dabs++;
            // past the budget the dabs are counted, not painted
            if (surface.overBudget())
                return 0;
            const int drawn =
                mypaint_surface_draw_dab(surface.target, x, y, radius, r, g, b, opaque, hardness,
                                         eraser, aspect, angle, lockAlpha, colorize);
            // the library leaves out a dab that would not show
            if (drawn)
                surface.work.drawnPixels += maskPixels(radius);
            return drawn;
        };
        record.get_color = [](MyPaintSurface* self, float x, float y, float radius, float* r,
                              float* g, float* b, float* a) {
            CountingSurface& surface = of(self);
            surface.work.samples++;
            // it samples over a radius of a pixel at least
            surface.work.sampledPixels += maskPixels(std::max(1.f, radius));
            if (surface.overBudget())
                *r = *g = *b = *a = 0;
            else
                mypaint_surface_get_color(surface.target, x, y, radius, r, g, b, a);
        };
        record.begin_atomic = [](MyPaintSurface* self) {
            mypaint_surface_begin_atomic(of(self).target);
        };
        record.end_atomic = [](MyPaintSurface* self, MyPaintRectangle* roi) {
            mypaint_surface_end_atomic(of(self).target, roi);
        };
    }

    bool overBudget() const { return work.total() > budget; }

    static CountingSurface& of(MyPaintSurface* const self)
    {
        return *reinterpret_cast<CountingSurface*>(self);
    }
};

// A stroke of 40 points 10 pixels and 10 ms apart, at full pressure, on a fresh surface, and
// the work it took: counted, so that what else the machine runs does not count. Stops painting
// once over the budget, so that a brush that stalls fails in seconds.
Work workToPaint(MyPaintBrush* brush, const double budget)
{
    // on the calling thread alone: the count needs no more, and idle helpers would spin
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto restore = qScopeGuard([threads]() { omp_set_num_threads(threads); });
    AutoTiledSurface surface;
    CountingSurface counting(surface.getMyPaintSurface(), budget);
    MyPaintSurface* const target = &counting.record;
    mypaint_brush_reset(brush);
    mypaint_brush_new_stroke(brush);
    for (int i = 0; i < 40 && !counting.overBudget(); i++) {
        mypaint_surface_begin_atomic(target);
        mypaint_brush_stroke_to(brush, target, 10.f * float(i), float(i % 7), 1, 0, 0,
                                i ? 0.01 : 1.0);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(target, &roi);
    }
    return counting.work;
}

// Made-up brushes that combine settings each within what installed brushes use, grown by a
// share from a plain brush towards their most: together they make far more dabs, or far larger
// ones, than any installed brush.
struct Combination
{
    const char* name;
    QList<kelotest::BrushSetting> (*settings)(double share);
};

const Combination kCombinations[] = {
    {"smudge_and_many_dabs",
     [](const double share) -> QList<kelotest::BrushSetting> {
         return {{"dabs_per_actual_radius", 2 + 198 * share},
                 {"smudge", 1},
                 {"smudge_length", 0},
                 {"smudge_radius_log", 0, 2}};
     }},
    {"random_radius_and_many_dabs",
     [](const double share) -> QList<kelotest::BrushSetting> {
         return {{"dabs_per_actual_radius", 2 + 198 * share}, {"radius_by_random", 1.5}};
     }},
    {"large_radius_and_many_dabs",
     [](const double share) -> QList<kelotest::BrushSetting> {
         return {{"radius_logarithmic", 0, 6}, {"dabs_per_basic_radius", 200 * share}};
     }},
    {"random_radius_and_smudge",
     [](const double share) -> QList<kelotest::BrushSetting> {
         return {{"radius_by_random", 1.5 * share},
                 {"smudge", 1},
                 {"smudge_length", 0},
                 {"smudge_radius_log", 0, 2}};
     }},
    {"all_at_once",
     [](const double share) -> QList<kelotest::BrushSetting> {
         return {{"radius_logarithmic", 1, 6 * share},
                 {"radius_by_random", 1.5 * share},
                 {"dabs_per_actual_radius", 2 + 98 * share},
                 {"dabs_per_basic_radius", 20 * share},
                 {"dabs_per_second", 200 * share},
                 {"smudge", 1},
                 {"smudge_length", 0},
                 {"smudge_radius_log", 0, 2 * share}};
     }},
};

bool takes(const QByteArray& file)
{
    return kelotest::failureChainOf([&]() { (void)gCheckedBrushFile("x.myb", file); }).empty();
}

// The most of the combination the check takes, found by halving the share.
QByteArray atTheBound(const Combination& combination)
{
    const auto file = [&combination](const double share) {
        return kelotest::madeUpBrushFile(combination.settings(share));
    };
    if (takes(file(1)))
        return file(1);
    double taken = 0;
    double refused = 1;
    for (int i = 0; i < 16; i++) {
        const double share = (taken + refused) / 2;
        (takes(file(share)) ? taken : refused) = share;
    }
    return file(taken);
}

// The radius where the check finds the brush dearest, among those the strokes below paint in
// a second or two: they move a pixel a millisecond.
double dearestRadius(MyPaintBrush* const brush)
{
    double dearest = 0;
    double radius = 0.2;
    for (double r = 0.2; r < 20; r *= 1.25) {
        const double times = BrushCost::sAt(brush, 1000, r).timesPlain;
        if (times > dearest) {
            dearest = times;
            radius = r;
        }
    }
    return radius;
}

// The work of the brush at the radius where the check finds it dearest, in times the work of
// the dearest of the installed brushes there; past the bound the count stops.
double timesInstalled(MyPaintBrush* const brush, const QList<MyPaintBrush*>& installed,
                      const double bound)
{
    const float radius = float(std::log(dearestRadius(brush)));
    double reference = 0;
    for (MyPaintBrush* const each : installed) {
        mypaint_brush_set_base_value(each, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, radius);
        reference = qMax(reference, workToPaint(each, qInf()).total());
    }
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, radius);
    return workToPaint(brush, bound * reference).total() / reference;
}

// Whatever a brush file holds, a brush that loads paints with a few times the work of the
// dearest installed brush for the same strokes at the same radius: of the built-in collection
// an acrylic that smudges with dabs a fifth of a pixel wide is dearest at the smallest radii, a
// watercolour that smudges at small ones, a fur that grows its dabs with speed at larger ones
// (each against all 373 installed brushes at the radii the made-up brushes take). The hostile
// files that load, and made-up brushes at the bound of the check, each at the radius where the
// check finds it dearest. The work is counted, not timed, so that the machine's load does not
// count; the same brushes at their most, which the check refuses, go past the bound.
TEST(BrushCollectionLoader, AnyHostileBrushThatLoadsPaintsInAFewTimesAnInstalledBrushsTime)
{
    constexpr double kTimes = 4;
    BrushTree tree;
    writeHostileBrushes(tree, "set");
    for (const auto& combination : kCombinations)
        tree.write(QString("set/") + combination.name + ".myb", atTheBound(combination));
    const QStringList installed = {"tanda/acrylic-03-paint", "deevad/watercolor_glazing",
                                   "experimental/fur"};
    for (const QString& name : installed) {
        QFile file(QString(KELO_BRUSHES_DIR) + "/" + name + ".myb");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tree.write("installed/" + QFileInfo(name).fileName() + ".myb", file.readAll());
    }
    QList<std::exception_ptr> refusals;
    const auto loaded = gLoadBrushCollections({tree.path()}, &refusals);
    ASSERT_EQ(names(loaded), QStringList({"installed", "set"}));
    ASSERT_EQ(loaded[0].fBrushes.count(), installed.count());
    EXPECT_GE(loaded[1].fBrushes.count(), int(std::size(kCombinations)));
    QList<MyPaintBrush*> references;
    for (const auto& reference : loaded[0].fBrushes)
        references << reference.fWrapper->getBrush();
    for (const auto& brush : loaded[1].fBrushes) {
        MyPaintBrush* const hostile = brush.fWrapper->getBrush();
        ASSERT_NE(hostile, nullptr);
        const double times = timesInstalled(hostile, references, kTimes);
        EXPECT_LE(times, kTimes) << brush.fName.toStdString();
    }
    // the measure tells a slow brush: made-up brushes at their most, which the check refuses,
    // go past the bound
    for (const char* const slow : {"large_radius_and_many_dabs", "all_at_once"}) {
        const auto combination =
            std::find_if(std::begin(kCombinations), std::end(kCombinations),
                         [slow](const Combination& each) { return QByteArray(each.name) == slow; });
        ASSERT_NE(combination, std::end(kCombinations));
        const QByteArray most = kelotest::madeUpBrushFile(combination->settings(1));
        EXPECT_FALSE(takes(most)) << slow;
        const std::unique_ptr<MyPaintBrush, void (*)(MyPaintBrush*)> brush(mypaint_brush_new(),
                                                                           mypaint_brush_unref);
        ASSERT_TRUE(mypaint_brush_from_string(brush.get(), most.constData()));
        EXPECT_GT(timesInstalled(brush.get(), references, kTimes), kTimes) << slow;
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

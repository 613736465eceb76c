#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "Paint/simplebrushwrapper.h"
#include "support/brushes.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(loaded[2].fBrushes[0].fWholeFile, kelotest::gDefaultBrushFile);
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

TEST(BrushCollectionLoader, BrushesTheLibraryCannotTakeAreRefusedByNameAndTheOthersLoad)
{
    BrushTree tree;
    tree.brush("set/Good.myb");
    const struct
    {
        const char* input;
        const char* reason;
    } refused[] = {
        {"brush-mapping-unsorted.myb",
         "The pressure curve of radius_logarithmic has points out of order"},
        {"brush-mapping-one-point.myb", "The pressure curve of radius_logarithmic has one point"},
        {"brush-slow-stroke.myb", "Setting smudge_radius_log is 5, outside -1.6 to 1.6"},
    };
    for (const auto& c : refused) {
        QFile file(kelotest::regressionInput(c.input));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tree.write(QString("set/") + c.input, file.readAll());
    }
    kelotest::clearShownMessages();
    const auto loaded = gLoadBrushCollections({tree.path()});
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(brushNames(loaded[0]), QStringList({"Good"}));
    const auto& shown = kelotest::shownMessages();
    ASSERT_EQ(shown.count(), 3);
    for (const auto& c : refused) {
        const bool told = std::any_of(shown.begin(), shown.end(), [&c](const auto& message) {
            return message.text.contains(c.input) && message.text.contains(c.reason);
        });
        EXPECT_TRUE(told) << c.input << "\n" << shown.first().text.toStdString();
    }
    kelotest::clearShownMessages();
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

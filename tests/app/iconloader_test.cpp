/*
 * Checks the folder of icon files that IconLoader generates for a widget size: which files it
 * holds, their pixel sizes and backgrounds, and what a later run writes again. The name lists are
 * the expected content, which expectedFiles() turns into relative paths. The fixture points the
 * settings folder at a temporary one, so nothing is written to the user's own. To find rewrites, a
 * test gives the files an old time with ageFiles(), runs the generator and asks rewritten() which
 * files no longer have that time.
 */
#include "iconloader.h"

#include "Private/ksettings.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/qtprinters.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The names other parts of the application load; the artwork behind them is free.
const QStringList kIcons = {"c",
                            "capFlat",
                            "capRound",
                            "capSquare",
                            "cg",
                            "childRecording",
                            "childrenHidden",
                            "childrenHiddenSmall",
                            "childrenVisible",
                            "childrenVisibleSmall",
                            "close",
                            "dockClose",
                            "dockMaximize",
                            "down-arrow",
                            "kelo",
                            "keloDebug",
                            "fill_none",
                            "g",
                            "hidden",
                            "joinBevel",
                            "joinMiter",
                            "joinRound",
                            "left-arrow",
                            "locked",
                            "muted",
                            "notRecording",
                            "promoteToLayer",
                            "recording",
                            "right-arrow",
                            "unlocked",
                            "unmuted",
                            "up-arrow",
                            "visible"};
// Scaled from bitmaps and written at every run, unlike the drawn icons, which are kept if they
// exist.
const QStringList kBitmaps = {"fill_brush",           "fill_flat",       "fill_gradient",
                              "fill_gradient_radial", "graphDisabled",   "graphEnabled",
                              "graphProperty",        "properties_fill", "properties_stroke_paint",
                              "settings_dots",        "split_h",         "split_v"};
// Two files each: "paint" stands for paintUnchecked.png and paintChecked.png.
const QStringList kCheckable = {
    "boxTransform",    "circleCreate", "colorize",  "drawPath",   "erase",
    "horizontalLines", "lockAlpha",    "loop",      "nullCreate", "onlySelectedVisible",
    "paint",           "paintCrop",    "paintMove", "pathCreate", "pick",
    "pointTransform",  "rectCreate",   "textCreate"};
// One file each, under the name as it stands. drawPathAutoChecked and drawPathAutoUnchecked are
// two separate entries here, so no suffix is added to them.
const QStringList kPlain = {"+",
                            "-",
                            "alignBottom",
                            "alignCenter",
                            "alignLeft",
                            "alignRight",
                            "alignTop",
                            "alignVCenter",
                            "brush+",
                            "brush-",
                            "dissolvedAndNormalNodes",
                            "dissolvedNodesOnly",
                            "drawPathAutoChecked",
                            "drawPathAutoUnchecked",
                            "newEmpty",
                            "nodeConnect",
                            "nodeCorner",
                            "nodeDisconnect",
                            "nodeMerge",
                            "nodeNew",
                            "nodeSmooth",
                            "nodeSymmetric",
                            "normalNodesOnly",
                            "onionDisabled",
                            "onionEnabled",
                            "pause",
                            "pivot-align-bottom",
                            "pivot-align-hcenter",
                            "pivot-align-left",
                            "pivot-align-right",
                            "pivot-align-top",
                            "pivot-align-vcenter",
                            "pivotGlobal",
                            "pivotLocal",
                            "play",
                            "preview",
                            "segmentCurve",
                            "segmentLine",
                            "stop",
                            "zoom"};

// Every file of a folder, by path relative to it.
QStringList filesIn(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so this list and the expected one are both sorted before
    // they are compared.
    files.sort();
    return files;
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads the same as an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList expectedFiles()
{
    QStringList files = {"ver"};
    for (const auto& name : kIcons + kBitmaps)
        files << name + ".png";
    for (const auto& name : kCheckable)
        files << "toolbarButtons/" + name + "Unchecked.png"
              << "toolbarButtons/" + name + "Checked.png";
    for (const auto& name : kPlain)
        files << "toolbarButtons/" + name + ".png";
    files.sort();
    return files;
}

// Icons written into a settings folder of the test's own.
class IconLoaderTest : public ::testing::Test
{
protected:
    QString dir(int widgetSize) const
    {
        // The folder is named after the widget size alone; generateAll(16, 18) writes to icons/16,
        // and the button size 18 does not show in the path.
        return mSettings.path() + "/icons/" + QString::number(widgetSize);
    }
    // Marks every file as written long ago, so that a rewrite shows.
    void ageFiles(const QString& folder)
    {
        for (const auto& file : filesIn(folder)) {
            // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone
            // would cut the file to nothing.
            QFile f(folder + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
        }
    }
    QStringList rewritten(const QString& folder)
    {
        QStringList files;
        for (const auto& file : filesIn(folder)) {
            // A file made since the ageing counts as rewritten too, as it carries the current
            // time.
            if (QFileInfo(folder + "/" + file).lastModified() != kLongAgo)
                files << file;
        }
        return files;
    }

    // A whole number of seconds, so that it comes back equal even from a file system that stores
    // no fractions.
    const QDateTime kLongAgo = QDateTime::fromSecsSinceEpoch(1000000000);
    // Must stay above mSettingsDir, which takes its path. Destruction runs the other way round, so
    // the old setting is back before the folder is deleted.
    QTemporaryDir mSettings;
    QScopedValueRollback<QString> mSettingsDir{kSettings::sInstance->settingsDir, mSettings.path()};
};

} // namespace

TEST_F(IconLoaderTest, WritesEveryIconOfOneSizeAtItsSize)
{
    IconLoader::generateAll(16, 18);
    ASSERT_EQ(filesIn(dir(16)), expectedFiles());
    QFile ver(dir(16) + "/ver");
    ASSERT_TRUE(ver.open(QIODevice::ReadOnly));
    const QByteArray version = ver.readAll();
    // Asserted before the cast below, which reads four bytes as one qint32 in the machine's byte
    // order.
    ASSERT_EQ(version.size(), 4);
    EXPECT_EQ(*reinterpret_cast<const qint32*>(version.constData()), IconLoader::sVersion);

    // drawn at 16 / 22 of their 22-pixel design; buttons fill the button size
    EXPECT_EQ(QImage(dir(16) + "/visible.png").size(), QSize(16, 16));
    EXPECT_EQ(QImage(dir(16) + "/toolbarButtons/paintChecked.png").size(), QSize(18, 18));
    EXPECT_EQ(QImage(dir(16) + "/toolbarButtons/+.png").size(), QSize(18, 18));
}

TEST_F(IconLoaderTest, CheckableButtonsGetBothBackgroundsAndPlainOnesTheUncheckedOne)
{
    IconLoader::generateAll(22, 24);
    const QString buttons = dir(22) + "/toolbarButtons/";
    // the backgrounds' edge, which no drawing covers
    const auto edge = [&buttons](const QString& file) {
        // One pixel in from the left and halfway down a button 24 pixels high.
        return QImage(buttons + file).pixel(1, 12);
    };
    EXPECT_NE(edge("paintChecked.png"), edge("paintUnchecked.png"));
    EXPECT_EQ(edge("paintUnchecked.png"), edge("+.png"));
    // The name ends in "Checked", but as a plain button it gets the unchecked background.
    EXPECT_EQ(edge("drawPathAutoChecked.png"), edge("+.png"));
    EXPECT_EQ(edge("rectCreateChecked.png"), edge("paintChecked.png"));
    EXPECT_FALSE(QFile::exists(buttons + "drawPathAutoCheckedChecked.png"));
}

TEST_F(IconLoaderTest, BitmapsKeepTheirParityWhenScaled)
{
    // The width is scaled by widgetSize / 22 and rounded up, then lowered by one if it has changed
    // between odd and even. For 16 at size 16 that is 11.6, so 12, which is even like 16 and
    // stays. For 15 at size 44 it is exactly 30, which is even, so it becomes 29.
    const struct
    {
        int widgetSize;
        int width;
        int scaled;
    } cases[] = {
        {22, 16, 16}, {22, 15, 15}, {25, 16, 18}, // 18.18 rounds up to 19, which is odd
        {25, 15, 17},                             // 17.05 rounds up to 18, which is even
        {16, 16, 12}, {33, 16, 24}, {44, 15, 29}  // 30 is 15 further
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.widgetSize) + " " + std::to_string(c.width));
        EXPECT_EQ(IconLoader::scaledWidth(c.widgetSize, c.width), c.scaled);
    }
    IconLoader::generateAll(25, 28);
    // The written files must follow the same rule: 18 and 17 are the table's results at size 25
    // for widths of 16 and 15.
    EXPECT_EQ(QImage(dir(25) + "/fill_flat.png").width(), 18);
    EXPECT_EQ(QImage(dir(25) + "/settings_dots.png").width(), 17);
}

TEST_F(IconLoaderTest, ASecondRunRedrawsOnlyWhatIsMissing)
{
    IconLoader::generateAll(16, 18);
    // bitmaps are written over their old bytes: a longer old file is cut to the new one
    const QString bitmap = dir(16) + "/fill_flat.png";
    const QByteArray fresh = readAll(bitmap);
    {
        QFile file(bitmap);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The picture would look the same with bytes after its end, so the test compares the
        // file's bytes and not the image.
        file.write(QByteArray(4096, 'x'));
    }
    // Only after the append, which itself gave the bitmap a new time.
    ageFiles(dir(16));
    IconLoader::generateAll(16, 18);
    EXPECT_EQ(readAll(bitmap), fresh);
    QStringList scaledAndVersion = {"ver"};
    for (const auto& name : kBitmaps)
        scaledAndVersion << name + ".png";
    scaledAndVersion.sort();
    EXPECT_EQ(rewritten(dir(16)), scaledAndVersion);

    // The run before gave the bitmaps and the version file new times, so everything is aged again.
    // One missing file is then taken from each level of the folder.
    ageFiles(dir(16));
    ASSERT_TRUE(QFile::remove(dir(16) + "/toolbarButtons/zoom.png"));
    ASSERT_TRUE(QFile::remove(dir(16) + "/locked.png"));
    IconLoader::generateAll(16, 18);
    QStringList andTheMissing = QStringList(scaledAndVersion) << "locked.png"
                                                              << "toolbarButtons/zoom.png";
    andTheMissing.sort();
    EXPECT_EQ(rewritten(dir(16)), andTheMissing);

    // without the version file the folder is rebuilt from nothing
    ageFiles(dir(16));
    ASSERT_TRUE(QFile::remove(dir(16) + "/ver"));
    // A file that the loader does not know: it disappears only if the folder is really emptied,
    // not if the icons are just written over.
    QFile stray(dir(16) + "/stray.png");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    IconLoader::generateAll(16, 18);
    EXPECT_EQ(filesIn(dir(16)), expectedFiles());
    EXPECT_EQ(rewritten(dir(16)), expectedFiles());
}

TEST_F(IconLoaderTest, AFolderThatCannotBeMadeIsReportedInsideASizeChange)
{
    // a settings folder below a file: no one can make it, root included
    QFile blocker(mSettings.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Set directly, since the fixture's rollback puts the old folder back in any case.
    kSettings::sInstance->settingsDir = blocker.fileName() + "/.kelo";
    EXPECT_NE(kelotest::failureOf([] {
                  IconLoader::generateAll(16, 18);
              }).find("Failed to mkpath 'icons/16'"),
              std::string::npos);

    const int widget = kSizesUI::widget.get();
    const int button = kSizesUI::button.get();
    // The sizes are global, so they are restored even if the ASSERT below ends the test. By then
    // the inner block has destroyed the context object.
    const auto restore = qScopeGuard([=] {
        kSizesUI::widget.set(widget);
        kSizesUI::button.set(button);
    });
    // Fixes the folder name that the messages must hold, whatever size was set before.
    kSizesUI::widget.set(16);
    kelotest::clearShownMessages();
    {
        QObject context;
        IconLoader::generateOnButtonSize(&context);
        // One more than the current size, so that it is a change whatever that size was.
        kSizesUI::button.set(button + 1);
    }
    // The direct call above throws, but here the failure has to arrive as a shown message: two in
    // all, from generateOnButtonSize and the one size change after it.
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    for (const auto& message : kelotest::shownMessages())
        EXPECT_TRUE(message.text.contains("Failed to mkpath 'icons/16'"))
            << message.text.toStdString();
}

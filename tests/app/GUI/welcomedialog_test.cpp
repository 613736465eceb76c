/*
 * Checks the welcome page, with its recent files, its New and Open buttons and its tips panel, and
 * the tips panel by itself. Pages are built with callbacks that write into a Calls record, so a
 * click on a button can be traced to the callback it reached and the path it passed. The tips
 * tests load either a temporary folder written by tipsFolder() or the built-in set, then step
 * through it by index and read the labels. Tests that click show the page first, so that its
 * buttons are laid out.
 */
#include "GUI/elidedbutton.h"
#include "GUI/tipswidget.h"
#include "GUI/welcomedialog.h"
#include "shellfixture.h"
#include "sizesetter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using WelcomeDialogTest = kelotest::ShellTest;

// What the page's callbacks have reported so far; recent keeps the paths in the order of the
// clicks.
struct Calls
{
    int news = 0;
    int opens = 0;
    QStringList recent;
};

// The callbacks hold a reference to calls, so it must outlive the page; the tests declare it
// first, which destroys it last.
std::unique_ptr<WelcomeDialog> newPage(const QStringList& paths, Calls& calls)
{
    return std::make_unique<WelcomeDialog>(
        paths, [&calls]() { calls.news++; }, [&calls]() { calls.opens++; },
        [&calls](const QString& path) { calls.recent << path; });
}

QList<ElidedButton*> recentButtons(const WelcomeDialog& page)
{
    return page.findChildren<ElidedButton*>();
}

// Matches the whole text, dots included; null when no button carries it.
QPushButton* buttonNamed(const WelcomeDialog& page, const QString& text)
{
    for (QPushButton* const button : page.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST(WelcomeDialog, RecentPathsUnderHomeShowATildeByPlainPrefix)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // The home path is cut off as a bare string of 9 characters, with no check for a slash after
    // it: that is why annex becomes ~ex. A match further inside the path, as under /srv, does not
    // count.
    const Case cases[] = {
        {"/home/ann/films/a.kl", "~/films/a.kl"},
        {"/home/annex/b.kl", "~ex/b.kl"},
        {"/srv/home/ann/c.kl", "/srv/home/ann/c.kl"},
        {"/home/ann", "~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WelcomeDialog::sShownPath(c.path, "/home/ann"), c.shown) << c.path;
}

TEST_F(WelcomeDialogTest, ListsTheFirstElevenRecentPathsAndOpensTheFullPath)
{
    QStringList paths;
    for (int i = 0; i < 20; i++)
        paths << QDir::homePath() + QString("/p%1.kl").arg(i);
    Calls calls;
    const auto page = newPage(paths, calls);
    const auto buttons = recentButtons(*page);
    // Of 20 paths only the first sMaxRecent get a button; index 10, clicked below, is the
    // eleventh.
    ASSERT_EQ(buttons.count(), WelcomeDialog::sMaxRecent);
    for (int i = 0; i < buttons.count(); i++)
        EXPECT_EQ(buttons.at(i)->fullText(), QString("~/p%1.kl").arg(i));

    showExposed(page.get(), {1000, 700});
    // The last button is clicked before the first, so the recorded order shows that each button
    // passes its own path, in full and not in the shortened form it displays.
    QTest::mouseClick(buttons.at(10), Qt::LeftButton);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    EXPECT_EQ(calls.recent, QStringList({paths.at(10), paths.at(0)}));
    EXPECT_EQ(calls.news + calls.opens, 0);
}

TEST_F(WelcomeDialogTest, NewAndOpenWorkWithoutRecentPaths)
{
    Calls calls;
    const auto page = newPage({}, calls);
    EXPECT_TRUE(recentButtons(*page).isEmpty());
    showExposed(page.get(), {1000, 700});
    QTest::mouseClick(buttonNamed(*page, "New"), Qt::LeftButton);
    QTest::mouseClick(buttonNamed(*page, "Open..."), Qt::LeftButton);
    // Open is clicked twice and New once, so swapped callbacks would give the wrong counts.
    QTest::mouseClick(buttonNamed(*page, "Open..."), Qt::LeftButton);
    EXPECT_EQ(calls.news, 1);
    EXPECT_EQ(calls.opens, 2);
    EXPECT_TRUE(calls.recent.isEmpty());
}

TEST_F(WelcomeDialogTest, SizesFollowTheWidgetSize)
{
    Calls calls;
    const auto page = newPage({}, calls);
    for (const int size : {16, 25}) {
        // The page already exists when the size changes, so its limits must follow the setting: at
        // 25 the tips are 300 wide, the animation 150 high and the panel around them at least 600
        // wide.
        kSizesUI::widget.set(size);
        const TipsWidget* const tips = page->tipsWidget();
        EXPECT_EQ(tips->minimumWidth(), 12 * size);
        EXPECT_EQ(tips->maximumWidth(), 12 * size);
        EXPECT_EQ(tips->animationLabel()->minimumSize(), QSize(12 * size, 6 * size));
        EXPECT_EQ(tips->animationLabel()->maximumSize(), QSize(12 * size, 6 * size));
        EXPECT_EQ(tips->textLabel()->maximumHeight(), 6 * size);
        EXPECT_EQ(tips->parentWidget()->minimumWidth(), 24 * size) << size;
    }
}

TEST_F(WelcomeDialogTest, PaintsItsBackgroundBlack)
{
    Calls calls;
    const auto page = newPage({}, calls);
    page->resize(800, 600);
    // grab() paints the page without showing it. The two samples lie two pixels in from opposite
    // corners, and the image's own size is used because it may be scaled.
    const QImage image = page->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::black));
}

// a folder of tip files, each given as name and content
QString tipsFolder(const QTemporaryDir& dir, const QList<QPair<QString, QByteArray>>& files)
{
    for (const auto& file : files) {
        // The file closes at the end of each round, so its content is on disk before the folder is
        // loaded.
        QFile out(dir.filePath(file.first));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    return dir.path();
}

TEST(TipsWidget, ATipPerBaseNameInNameOrder)
{
    QTemporaryDir dir;
    // The files are given in the order y, x, w to show that the tips are sorted by name. An
    // unrecognised file such as w.png still makes a tip, with all its parts empty.
    const QString folder = tipsFolder(dir, {{"y.gif", "GIF89a"},
                                            {"x.txt", "Title\nfirst line\nsecond line\n"},
                                            {"w.png", "not a tip part"}});
    TipsWidget tips;
    tips.loadTips(folder);
    ASSERT_EQ(tips.tips().count(), 3);
    const TipsWidget::Tip& w = tips.tips().at(0);
    EXPECT_TRUE(w.fTitle.isEmpty() && w.fText.isEmpty() && w.fAnimation.isEmpty());
    const TipsWidget::Tip& x = tips.tips().at(1);
    EXPECT_EQ(x.fTitle, "Title");
    // The first line became the title; the rest is joined with HTML line breaks, and the final
    // newline adds none.
    EXPECT_EQ(x.fText, "first line<br/>second line");
    EXPECT_TRUE(x.fAnimation.isEmpty());
    const TipsWidget::Tip& y = tips.tips().at(2);
    EXPECT_TRUE(y.fTitle.isEmpty());
    EXPECT_EQ(y.fAnimation, dir.filePath("y.gif"));
}

TEST(TipsWidget, AMissingFolderKeepsTheTipsAndNavigationDoesNothing)
{
    TipsWidget tips;
    tips.loadTips("/nonexistent/tips");
    EXPECT_TRUE(tips.tips().isEmpty());
    // With no tips there is no index to step to or pick, so the current one stays -1 and the
    // counter stays blank.
    tips.nextTip();
    tips.previousTip();
    tips.randomTip();
    EXPECT_EQ(tips.currentTip(), -1);
    EXPECT_TRUE(tips.counterLabel()->text().isEmpty());

    tips.loadTips();
    const int count = tips.tips().count();
    // A failed load keeps what was loaded before instead of emptying the list.
    tips.loadTips("/nonexistent/tips");
    EXPECT_EQ(tips.tips().count(), count);
}

TEST(TipsWidget, TheBuiltInTipsPageRoundInBothDirections)
{
    TipsWidget tips;
    tips.loadTips();
    ASSERT_EQ(tips.tips().count(), 18);
    EXPECT_EQ(tips.tips().first().fTitle, "Scrolling Timeline");
    EXPECT_EQ(tips.tips().at(3).fText, "Shortcuts are a very convenient way of transforming "
                                       "selected objects.<br/>Press <b>R</b> to rotate selected "
                                       "objects.<br/>Press <b>G</b> to move selected objects."
                                       "<br/>Press <b>S</b> to scale selected objects.");
    EXPECT_EQ(tips.tips().last().fTitle, "Adding Nodes");

    tips.setCurrentTip(2);
    // The index counts from 0, the counter from 1, so index 2 reads as the third of 18.
    EXPECT_EQ(tips.counterLabel()->text(), "3/18");
    EXPECT_EQ(tips.titleLabel()->text(), "<h2>Adding Keyframes</h2>");
    EXPECT_EQ(tips.textLabel()->text(), tips.tips().at(2).fText);

    // 18 is one past the last index, 17, and is ignored: the current tip stays 2.
    tips.setCurrentTip(18);
    EXPECT_EQ(tips.currentTip(), 2);
    tips.setCurrentTip(17);
    // Stepping on from 17 wraps to 0, and stepping back from 0 wraps to 17.
    tips.nextTip();
    EXPECT_EQ(tips.currentTip(), 0);
    EXPECT_EQ(tips.counterLabel()->text(), "1/18");
    tips.previousTip();
    EXPECT_EQ(tips.currentTip(), 17);
}

TEST_F(WelcomeDialogTest, ShowingThePanelPicksATip)
{
    TipsWidget tips;
    tips.loadTips();
    showExposed(&tips, {300, 300});
    // The pick may be any of the 18 tips, so only its bounds and a filled title are checked.
    EXPECT_GE(tips.currentTip(), 0);
    EXPECT_LT(tips.currentTip(), 18);
    EXPECT_FALSE(tips.titleLabel()->text().isEmpty());
}

} // namespace

/*
 * Drives the brush picker the way a user does and checks its tabs, tiles, selection and bookmarks.
 * Each test sets up brush collections, builds a context over them and opens a picker on that
 * context, then acts through mouse events sent to the tiles or through the brush wrappers, which
 * the context and the tiles hand out. Bookmarks are also recorded in the Document instance, which
 * outlives a test, so a test that sets one takes it back before it ends. The last two tests
 * compare the shown picker with stored pictures.
 */
#include "../shellfixture.h"
#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/BrushWidgets/brushwidget.h"
#include "Paint/brushescontext.h"
#include "document.h"
#include "modalhooks.h"
#include "support/brushes.h"
#include "support/golden.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList tabTitles(const QTabWidget& tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs.count(); i++)
        titles << tabs.tabText(i);
    return titles;
}

// Sends only a press, without a release, at (5, 5) of the widget. The event is handled before
// sendEvent returns, so a context menu opened by a right press also runs inside this call.
void press(QWidget* widget, const Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)),
                      button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(BrushSelectionWidget, BookmarksTabComesFirstWhileThereAreBookmarks)
{
    // Both collections carry the same name on purpose: they must stay two tabs and not be merged
    // by title.
    kelotest::InstalledBrushes brushes({{"user", {"Pencil", "Ink"}}, {"user", {"Chalk"}}},
                                       kelotest::gDefaultBrushFile);
    const auto context = SelfRef::sCreate<BrushesContext>(BrushCollectionData::sData);
    BrushSelectionWidget picker(*context);
    EXPECT_EQ(tabTitles(picker), QStringList({"user", "user"}));
    const auto ink = context->brushWrapper(brushes.at(0, 1));
    const auto chalk = context->brushWrapper(brushes.at(1, 0));
    ink->bookmark();
    chalk->bookmark();
    EXPECT_EQ(tabTitles(picker), QStringList({"Bookmarks", "user", "user"}));
    EXPECT_EQ(picker.bookmarkCount(), 2);
    ink->unbookmark();
    // What is released with deleteLater lives on until an event loop handles it. No loop runs
    // here, so the deletions are delivered by hand before tiles are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(picker.bookmarkCount(), 1);
    EXPECT_EQ(tabTitles(picker), QStringList({"Bookmarks", "user", "user"}));
    chalk->unbookmark();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabTitles(picker), QStringList({"user", "user"}));
    EXPECT_TRUE(Document::sInstance->getBrushBookmarks().isEmpty());
}

TEST(BrushSelectionWidget, ATileSelectsItsBrushAndOffersToBookmarkIt)
{
    kelotest::InstalledBrushes brushes({{"set", {"A", "B"}}}, kelotest::gDefaultBrushFile);
    const auto context = SelfRef::sCreate<BrushesContext>(BrushCollectionData::sData);
    BrushSelectionWidget picker(*context);
    // QSignalSpy keeps signal arguments as QVariants, so the pointer type has to be registered
    // before the spies record anything.
    qRegisterMetaType<BrushContexedWrapper*>();
    QSignalSpy current(&picker, &BrushSelectionWidget::currentBrushChanged);
    QSignalSpy triggered(&picker, &BrushSelectionWidget::brushTriggered);
    const auto tiles = picker.widget(0)->findChildren<BrushWidget*>();
    ASSERT_EQ(tiles.count(), 2);
    press(tiles[0], Qt::LeftButton);
    press(tiles[1], Qt::LeftButton);
    EXPECT_EQ(picker.getCurrentBrush(), brushes.at(0, 1));
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(triggered.count(), 2);
    // one selected at a time through the picker
    EXPECT_FALSE(tiles[0]->getBrushWrapper()->selected());
    QStringList offered;
    // The hook answers in place of a user: it notes the first entry and returns it as the chosen
    // one. The first right press therefore bookmarks the brush, and the second finds "Unbookmark"
    // there and undoes it.
    const auto old = ModalHooks::sSetMenuHook([&offered](QMenu* menu, const QPoint&) {
        offered << menu->actions().first()->text();
        return menu->actions().first();
    });
    // The hook refers to a local list, so it must not stay installed after the test, even when an
    // assertion leaves early.
    const auto restore = qScopeGuard([old] { ModalHooks::sSetMenuHook(old); });
    press(tiles[0], Qt::RightButton);
    press(tiles[0], Qt::RightButton);
    EXPECT_EQ(offered, QStringList({"Bookmark", "Unbookmark"}));
    EXPECT_TRUE(Document::sInstance->getBrushBookmarks().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A page of the built-in "tanda" collection, one brush selected and hovered, one bookmarked.
TEST(BrushSelectionWidget, APageLooksAsItsGolden)
{
    const kelotest::GoldenFont font;
    QList<BrushCollectionData> tanda;
    for (const auto& collection : gLoadBrushCollections({":/brushes"})) {
        if (collection.fName == "tanda")
            tanda << collection;
    }
    // The tile indices and the picture below hold for this one collection only.
    ASSERT_EQ(tanda.count(), 1);
    const auto context = SelfRef::sCreate<BrushesContext>(tanda);
    BrushSelectionWidget picker(*context);
    picker.setWindowFlags(Qt::FramelessWindowHint);
    picker.resize(300, 220);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const auto tiles = picker.widget(0)->findChildren<BrushWidget*>();
    ASSERT_GE(tiles.count(), 6);
    press(tiles[1], Qt::LeftButton);
    // No real pointer moves over the tile, so hovering is brought about by sending the enter event
    // directly.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(tiles[1], &enter);
    tiles[4]->getBrushWrapper()->bookmark();
    // Declared after the picker and the context, so it runs while both still exist, also when the
    // comparison fails.
    const auto unbookmark = qScopeGuard([&] { tiles[4]->getBrushWrapper()->unbookmark(); });
    // The bookmark has put the Bookmarks tab at index 0, which moves the collection's own page to
    // 1.
    picker.setCurrentIndex(1);
    EXPECT_TRUE(kelotest::matchesGoldenWithin(kelotest::picture(&picker),
                                              KELO_TEST_DATA_DIR "/brushselectionwidget.png"));
}

// Brushes as a user's folder holds them: a pencil with its preview, two without, and shown on
// a page, each tile as the picker shows it.
TEST(BrushSelectionWidget, ATileWithoutPreviewShowsTheBrushsName)
{
    const kelotest::GoldenFont font;
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/set"));
    for (const char* name : {"Pencil", "charcoal", "watercolor_glazing"}) {
        QFile file(folder.path() + "/set/" + name + ".myb");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kelotest::gDefaultBrushFile);
    }
    QImage preview(32, 32, QImage::Format_ARGB32);
    preview.fill(QColor(200, 120, 40));
    // Only Pencil gets a preview, tied to its brush by the file name: Pencil.myb and
    // Pencil_prev.png.
    ASSERT_TRUE(preview.save(folder.path() + "/set/Pencil_prev.png"));
    // the context refers to the collections, which must outlive it
    const QList<BrushCollectionData> loaded = gLoadBrushCollections({folder.path()});
    const auto context = SelfRef::sCreate<BrushesContext>(loaded);
    BrushSelectionWidget picker(*context);
    picker.setWindowFlags(Qt::FramelessWindowHint);
    picker.resize(240, 120);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const auto tiles = picker.widget(0)->findChildren<BrushWidget*>();
    ASSERT_EQ(tiles.count(), 3);
    // charcoal, Pencil, watercolor_glazing: a tile without a preview is not left empty
    for (BrushWidget* const tile : {tiles[0], tiles[2]}) {
        // RGB32 has no alpha, so pixels differ here by colour alone. The corner pixel serves as
        // background, and a tile left empty would count 0 marked pixels.
        const QImage shown = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = shown.pixel(0, 0);
        int marked = 0;
        for (int y = 0; y < shown.height(); y++) {
            for (int x = 0; x < shown.width(); x++)
                marked += shown.pixel(x, y) != background ? 1 : 0;
        }
        EXPECT_GT(marked, 40) << tile->getBrushWrapper()->getBrushData().fName.toStdString();
    }
    // A fixed placeholder drawn on both tiles would pass the count above but fail here.
    EXPECT_NE(tiles[0]->grab().toImage(), tiles[2]->grab().toImage());
    EXPECT_TRUE(kelotest::matchesGoldenWithin(kelotest::picture(&picker),
                                              KELO_TEST_DATA_DIR "/brushtilenames.png"));
}

} // namespace

/*
 * These tests cover picking brushes from collections, bookmarking them, and copying or using a
 * brush whose file does not parse. The fixture holds one Document and the collections from which
 * each test builds its own BrushesContext objects. A bookmark set on a context's entry goes to the
 * Document, and entries for the same wrapper in other contexts follow. The wrapper tests need no
 * fixture: they work on a wrapper's file bytes, which are what a duplicate is made from.
 */
#include "Animators/brushsettingsanimator.h"
#include "Animators/updatestrokesettings.h"
#include "Paint/brushescontext.h"
#include "document.h"
#include "painttestsupport.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

BrushData brushData(const QString& collection, const QString& name)
{
    // A brush that fails to load gives an entry with a null wrapper and empty file bytes.
    const auto wrapper = painttest::loadBrush(collection, name);
    return BrushData{name, wrapper, QImage(), wrapper ? wrapper->getWholeFile() : QByteArray()};
}

// Two collections that both have a brush called "pen".
class BrushesContextTest : public ::testing::Test
{
protected:
    BrushesContextTest()
    {
        // Each call loads the file again, so the pen here and the pen of the next collection are
        // distinct wrappers with the same name.
        collections << BrushCollectionData{
            "classic", {brushData("classic", "pen"), brushData("classic", "pencil")}};
        collections << BrushCollectionData{"other", {brushData("classic", "pen")}};
        collections[1].fBrushes[0].fName = "pen";
    }

    SimpleBrushWrapper* brush(int collection, int index) const
    {
        // The pointer is borrowed: the collection entry keeps the wrapper alive for as long as the
        // fixture lives.
        return collections.at(collection).fBrushes.at(index).fWrapper.get();
    }

    Document document;
    QList<BrushCollectionData> collections;
};

} // namespace

TEST_F(BrushesContextTest, SelectsTheFirstEntryOfABrushOrName)
{
    BrushesContext context(collections);
    ASSERT_EQ(context.collections().count(), 2);
    EXPECT_TRUE(context.setSelectedWrapper(brush(0, 1)));
    EXPECT_TRUE(context.brushWrapper(brush(0, 1))->selected());
    EXPECT_FALSE(context.brushWrapper(brush(0, 0))->selected());

    // Selection by wrapper goes by identity, so another load of the same pen file matches no
    // entry.
    const auto stranger = painttest::loadBrush("classic", "pen");
    EXPECT_FALSE(context.setSelectedWrapper(stranger.get()));

    // Both collections offer this name, and the search ends at the first collection's entry. It
    // also moves the selection off the pencil.
    EXPECT_TRUE(context.setSelectedName("pen"));
    EXPECT_TRUE(context.brushWrapper(brush(0, 0))->selected());
    EXPECT_FALSE(context.brushWrapper(brush(1, 0))->selected());
    EXPECT_FALSE(context.setSelectedName("Pen"));
}

TEST_F(BrushesContextTest, BookmarksShowInEveryContextOnce)
{
    BrushesContext first(collections);
    BrushesContext second(collections);
    QList<BrushContexedWrapper*> added;
    QObject::connect(&first, &BrushesContext::bookmarkAdded,
                     [&added](BrushContexedWrapper* e) { added << e; });
    QObject::connect(&second, &BrushesContext::bookmarkAdded,
                     [&added](BrushContexedWrapper* e) { added << e; });
    int documentAdds = 0;
    QObject::connect(&document, &Document::bookmarkBrushAdded,
                     [&documentAdds](SimpleBrushWrapper*) { documentAdds++; });

    // The bookmark is set through the first context only, so whatever the second one shows has
    // come by way of the document.
    BrushContexedWrapper* const entry = first.brushWrapper(brush(0, 1));
    entry->bookmark();
    EXPECT_EQ(document.getBrushBookmarks(), QList<SimpleBrushWrapper*>{brush(0, 1)});
    EXPECT_TRUE(second.brushWrapper(brush(0, 1))->bookmarked());
    EXPECT_EQ(added, (QList<BrushContexedWrapper*>{entry, second.brushWrapper(brush(0, 1))}));
    entry->bookmark();
    EXPECT_EQ(documentAdds, 1) << "an entry already bookmarked does not call the document";

    // Removal works from either side: taken off in the second context, the bookmark leaves the
    // first one's entry and the document too.
    second.brushWrapper(brush(0, 1))->unbookmark();
    EXPECT_FALSE(entry->bookmarked());
    EXPECT_TRUE(document.getBrushBookmarks().isEmpty());
}

TEST(SimpleBrushWrapper, ADuplicateIsItsOwnBrushAndABadFileGivesNone)
{
    const auto pen = painttest::loadBrush("classic", "pen");
    const auto copy = pen->createDuplicate();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getCollectionName(), "classic");
    EXPECT_EQ(copy->getBrushName(), "pen");
    EXPECT_EQ(copy->getWholeFile(), pen->getWholeFile());
    EXPECT_NE(copy->getBrush(), pen->getBrush());
    // If the two shared one brush, the later 0.1 would overwrite the 0.5 read back from the
    // original.
    mypaint_brush_set_base_value(pen->getBrush(), MYPAINT_BRUSH_SETTING_COLOR_H, 0.5f);
    mypaint_brush_set_base_value(copy->getBrush(), MYPAINT_BRUSH_SETTING_COLOR_H, 0.1f);
    EXPECT_FLOAT_EQ(mypaint_brush_get_base_value(pen->getBrush(), MYPAINT_BRUSH_SETTING_COLOR_H),
                    0.5f);

    // The brush object itself is valid; only the bytes fail to parse, and that is enough for the
    // duplicate to be null.
    const auto broken = StdSelfRef::sCreate<SimpleBrushWrapper>(
        "classic", "broken", mypaint_brush_new(), QByteArray("{ not a brush"));
    EXPECT_EQ(broken->createDuplicate(), nullptr);
}

TEST(SimpleBrushWrapper, AnOutlineWithABrokenBrushIsReportedOnce)
{
    // Shown messages are kept across tests, so earlier ones would upset the count below.
    kelotest::clearShownMessages();
    const auto broken = StdSelfRef::sCreate<SimpleBrushWrapper>(
        "classic", "broken", mypaint_brush_new(), QByteArray("{ not a brush"));
    const auto settings = SelfRef::sCreate<BrushSettingsAnimator>();
    settings->setBrush(broken.get());
    // Each frame asks for the brush anew and gets null, yet three failures must show a single
    // message.
    for (int frame = 0; frame < 3; frame++) {
        UpdateStrokeSettings stroke;
        settings->setupStrokeSettings(frame, stroke);
        EXPECT_EQ(stroke.fStrokeBrush, nullptr);
    }
    // This has to stop the test on failure, since first() needs a list that is not empty.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("classic/broken"));
}

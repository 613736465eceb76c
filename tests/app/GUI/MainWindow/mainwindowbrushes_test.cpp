/*
 * Checks, in a main window built by the fixture, that the brush picker, the bookmarks and the
 * paint colour editor stay in step with the document. The tests change state through document(),
 * through the static contexts of BrushSelectionWidget or through an editor strip, then read the
 * other side: the window's changed flag, the widget or the document.
 */
#include "app/GUI/mainwindowfixture.h"

#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/ColorWidgets/paintcolorwidget.h"
#include "Paint/brushcontexedwrapper.h"
#include "Paint/brushescontext.h"
#include "Paint/simplebrushwrapper.h"
#include "document.h"

#include <QColor>

using kelotest::MainWindowTest;

namespace {

TEST_F(MainWindowTest, StartsWithTheBuiltInPencilAndBothBrushContexts)
{
    ASSERT_TRUE(BrushSelectionWidget::sPaintContext);
    ASSERT_TRUE(BrushSelectionWidget::sOutlineContext);
    EXPECT_NE(BrushSelectionWidget::sPaintContext, BrushSelectionWidget::sOutlineContext);
    SimpleBrushWrapper* const brush = document().getBrush();
    ASSERT_NE(brush, nullptr);
    // Pointers are compared, so the document must hold the collection's own wrapper and not an
    // equal copy.
    EXPECT_EQ(brush, BrushCollectionData::sFindBrush("deevad", "2B_pencil"));
    EXPECT_EQ(document().getOutlineBrush(), brush);
    const auto picker = window().findChild<BrushSelectionWidget*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_GE(picker->count(), 5);
}

// Bookmarks are saved with the project, so closing must ask about them.
TEST_F(MainWindowTest, BookmarkingMarksTheProjectChanged)
{
    // The order matters: each removal takes away what an earlier case added.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"colour added", [this] { document().addBookmarkColor(Qt::red); }},
        {"colour removed", [this] { document().removeBookmarkColor(Qt::red); }},
        {"brush added",
         [] {
             BrushSelectionWidget::sPaintContext->collections()
                 .first()
                 .fBrushes.first()
                 ->bookmark();
         }},
        {"brush removed",
         [] {
             BrushSelectionWidget::sPaintContext->collections()
                 .first()
                 .fBrushes.first()
                 ->unbookmark();
         }},
    };
    for (const auto& c : cases) {
        // Cleared before each change, or the flag left by the previous case would pass this one.
        window().setFileChangedSinceSaving(false);
        c.change();
        EXPECT_TRUE(window().fileChangedSinceSaving()) << c.what;
    }
}

TEST_F(MainWindowTest, PaintColourEditorFollowsAndSetsTheBrushColour)
{
    const auto editor = dynamic_cast<PaintColorWidget*>(window().paintColorWidget());
    ASSERT_NE(editor, nullptr);
    document().setBrushColor(QColor::fromRgbF(0, 0, 1));
    EXPECT_DOUBLE_EQ(editor->strip(ColorParameter::blue)->value(), 1);
    // Blue is already 1 and green 0, so red at 1 gives (1, 0, 1), which is magenta.
    editor->strip(ColorParameter::red)->setValueAndEmitValueChanged(1);
    EXPECT_EQ(document().getBrushColor().rgb(), QColor(Qt::magenta).rgb());
}

} // namespace

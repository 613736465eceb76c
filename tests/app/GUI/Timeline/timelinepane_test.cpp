#include "app/GUI/mousedriver.h"
#include "app/GUI/shellfixture.h"

#include "Boxes/circle.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/ObjectTree/scrollwidgetvisiblepart.h"
#include "GUI/ObjectTree/timelinehighlightwidget.h"
#include "GUI/Timeline/animationdockwidget.h"
#include "GUI/Timeline/framescrollbar.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/actionbutton.h"
#include "GUI/qactionbutton.h"
#include "GUI/scrollarea.h"
#include "GUI/switchbutton.h"
#include "Private/ksettings.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "canvas.h"
#include "document.h"
#include "support/golden.h"

#include <QCursor>
#include <QDomDocument>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

using kelotest::MouseDriver;
using kelotest::ShellTest;

class TimelinePaneTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        scene = newScene();
        scene->setFrameRange({0, 100});
        pane = std::make_unique<TimelineWidget>(document(), nullptr);
        showExposed(pane.get(), {1200, 400});
    }
    void TearDown() override
    {
        pane.reset();
        ShellTest::TearDown();
    }
    // reads a state naming the scene with the attributes
    void readState(const QString& frameRange, const QString& frame)
    {
        const int sceneId = scene->assignWriteId();
        QDomDocument doc;
        QDomElement element = doc.createElement("Timeline");
        element.setAttribute("frameRange", frameRange);
        element.setAttribute("frame", frame);
        element.setAttribute("sceneId", sceneId);
        element.setAttribute("objRule", 0);
        element.setAttribute("objType", 0);
        element.setAttribute("objTarget", 0);
        {
            XklReadBoxesHandler handler;
            handler.addReadBox(sceneId, scene);
            RuntimeIdToWriteId ids;
            pane->readStateXKL(handler, element, ids);
        }
        scene->clearWriteId();
    }

    Canvas* scene = nullptr;
    std::unique_ptr<TimelineWidget> pane;
};

TEST_F(TimelinePaneTest, AReadWindowStartsAtTheScenesFrameKeepingItsLength)
{
    scene->anim_setAbsFrame(12);
    readState("5 40", "12");
    EXPECT_EQ(pane->getCurrentScene(), scene);
    EXPECT_EQ(pane->getViewedFrameRange(), (FrameRange{12, 47}));
    EXPECT_EQ(pane->keysView()->getMinViewedFrame(), 12);
    EXPECT_EQ(pane->keysView()->getMaxViewedFrame(), 47);
    EXPECT_EQ(pane->getFrame(), 12);
}

TEST_F(TimelinePaneTest, AReversedStoredRangeMovesNoFrame)
{
    // a scene shown first, so that the read applies the range to the views as it stands
    pane->setCurrentScene(scene);
    scene->anim_setAbsFrame(12);
    pane->setViewedFrameRange({40, 39});
    KeysView* const keys = pane->keysView();
    FrameScrollBar* const frameBar = pane->frameScrollBar();
    EXPECT_FALSE(keys->hasFrameGeometry());
    EXPECT_FALSE(frameBar->hasFrameGeometry());
    MouseDriver bar(frameBar);
    bar.press({frameBar->width() / 2, 5});
    bar.move({10, 5});
    bar.release({10, 5});
    bar.wheel({10, 5}, {0, -120});
    EXPECT_EQ(scene->getCurrentFrame(), 12);
}

TEST_F(TimelinePaneTest, TheKeysViewsWheelScrollsTheListByARow)
{
    pane->setCurrentScene(scene);
    for (int i = 0; i < 40; i++)
        addCircle(scene, {10, 10}, 5, Qt::red);
    QCoreApplication::sendPostedEvents();
    QScrollBar* const bar = pane->boxesListArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    MouseDriver(pane->keysView()).wheel({50, 50}, {0, -120});
    EXPECT_EQ(bar->value(), 20);
    bar->setValue(2 * 20 + 3);
    EXPECT_EQ(bar->value(), 40);
}

} // namespace

namespace {

// "Graph" switches the keys view and shows the graph's commands, whose switches reach the
// keys view.
TEST_F(TimelinePaneTest, GraphToggleShowsTheGraphAndItsCommands)
{
    AnimationDockWidget* const dock = pane->animationDock();
    KeysView* const keys = pane->keysView();
    EXPECT_FALSE(dock->isVisible());
    // its button names where it leads
    QActionButton* toggle = nullptr;
    for (QActionButton* const button : pane->findChildren<QActionButton*>()) {
        if (button->action() == pane->graphAction())
            toggle = button;
    }
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->toolTip().startsWith("Graph View")) << toggle->toolTip().toStdString();
    pane->graphAction()->trigger();
    EXPECT_TRUE(keys->graphViewed());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(keys->isAncestorOf(dock));
    const QList<SwitchButton*> switches = dock->findChildren<SwitchButton*>();
    ASSERT_EQ(switches.count(), 2);
    ASSERT_EQ(dock->findChildren<ActionButton*>().count(), 6);
    QTest::mouseClick(switches.at(0), Qt::LeftButton);
    EXPECT_FALSE(keys->graphValueLinesVisible());
    QTest::mouseClick(switches.at(1), Qt::LeftButton);
    EXPECT_TRUE(keys->graphOnlySelectedVisible());
    QTest::mouseClick(switches.at(0), Qt::LeftButton);
    EXPECT_TRUE(keys->graphValueLinesVisible());
    pane->graphAction()->trigger();
    EXPECT_FALSE(keys->graphViewed());
    EXPECT_FALSE(dock->isVisible());
}

} // namespace

namespace {

// A pane showing five circles, in rows 0 to 4, with the row settings of each case; the rows
// below them are empty in the list and in the keys view.
class TimelineRowsTest : public TimelinePaneTest
{
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        for (int i = 0; i < 5; i++)
            addCircle(scene, {10, 10}, 5, Qt::red)->prp_setName("circle " + QString::number(i));
        pane->setCurrentScene(scene);
        QCoreApplication::sendPostedEvents();
        // no real pointer over the pane
        QCursor::setPos(1900, 1060);
        QCoreApplication::processEvents();
    }
    TimelineHighlightWidget* listRows() const { return pane->boxesList()->requestHighlighter(); }
    TimelineHighlightWidget* keysRows() const { return pane->keysView()->requestHighlighter(); }
    QWidget* scroller() const { return pane->boxesList()->visiblePart(); }
    // the middle of a row of the list or of the keys view, in the pane
    QPoint inRow(QWidget* view, const int row, const int x) const
    {
        return view->mapTo(pane.get(), QPoint(x, row * kRow + kRow / 2));
    }
    // the pointer moved as the window system moves it, entering and leaving widgets
    void pointTo(const QPoint& pos) const { QTest::mouseMove(pane->windowHandle(), pos); }

    static constexpr int kRow = 20;
    kSettings& settings = *kSettings::sInstance;
    QScopedValueRollback<bool> alternate{settings.timelineAlternateRow};
    QScopedValueRollback<QColor> alternateColor{settings.timelineAlternateRowColor};
    QScopedValueRollback<bool> highlight{settings.timelineHighlightRow};
    QScopedValueRollback<QColor> highlightColor{settings.timelineHighlightRowColor};
};

// Every other row is shaded in the settings' colour, in the list and in the keys view alike.
TEST_F(TimelineRowsTest, ShadesEveryOtherRowInTheSettingsColour)
{
    settings.timelineAlternateRowColor = QColor(255, 140, 0, 90);
    pane.reset();
    const kelotest::GoldenFont font;
    pane = std::make_unique<TimelineWidget>(document(), nullptr);
    pane->setCurrentScene(scene);
    showExposed(pane.get(), {700, 240});
    QCoreApplication::sendPostedEvents();
    const QImage shown = kelotest::picture(pane.get());
    EXPECT_TRUE(kelotest::matchesGoldenWithin(shown, KELO_TEST_DATA_DIR "/timelinerows.png"));
}

// What the rows show under each choice of the two settings, with row 7 hovered: rows 6 to 9
// compared with each other in the list and in the keys view; equal letters, equal colours.
TEST_F(TimelineRowsTest, TheSettingsChooseWhatTheRowsShow)
{
    const struct
    {
        bool alternate;
        bool highlight;
        const char* rows;
    } cases[] = {
        {true, false, "abab"}, {false, true, "abaa"}, {true, true, "abac"}, {false, false, "aaaa"}};
    settings.timelineAlternateRowColor = QColor(0, 0, 0, 60);
    settings.timelineHighlightRowColor = QColor(255, 0, 0, 60);
    keysRows()->setHoveredRow(7);
    for (const auto& c : cases) {
        settings.timelineAlternateRow = c.alternate;
        settings.timelineHighlightRow = c.highlight;
        emit settings.settingsChanged();
        const QImage shown = kelotest::picture(pane.get());
        for (QWidget* const view : {scroller(), static_cast<QWidget*>(pane->keysView())}) {
            const int x = view->width() / 2 + 3;
            for (int i = 0; i < 4; i++) {
                for (int j = 0; j < i; j++) {
                    const QRgb first = shown.pixel(inRow(view, 6 + i, x));
                    const QRgb second = shown.pixel(inRow(view, 6 + j, x));
                    EXPECT_EQ(first == second, c.rows[i] == c.rows[j])
                        << c.rows << " rows " << 6 + i << " and " << 6 + j << " of "
                        << view->metaObject()->className();
                }
            }
        }
    }
}

// The row under the pointer is the hovered row of both overlays, whether the pointer is over
// the list or over the keys view; leaving clears both. The overlays take no clicks.
TEST_F(TimelineRowsTest, ARowHoveredInTheListOrTheKeysViewShowsInBoth)
{
    KeysView* const keys = pane->keysView();
    pointTo(inRow(keys, 3, keys->width() / 2));
    EXPECT_EQ(keysRows()->hoveredRow(), 3);
    EXPECT_EQ(listRows()->hoveredRow(), 3);
    pointTo(inRow(scroller(), 1, scroller()->width() / 2));
    EXPECT_EQ(listRows()->hoveredRow(), 1);
    EXPECT_EQ(keysRows()->hoveredRow(), 1);
    pointTo(inRow(scroller(), 4, scroller()->width() / 2));
    EXPECT_EQ(keysRows()->hoveredRow(), 4);
    pointTo(pane->searchField()->geometry().center());
    EXPECT_EQ(listRows()->hoveredRow(), -1);
    EXPECT_EQ(keysRows()->hoveredRow(), -1);
    pointTo(inRow(keys, 2, keys->width() / 2));
    EXPECT_EQ(listRows()->hoveredRow(), 2);
    pointTo(pane->frameScrollBar()->geometry().center());
    EXPECT_EQ(listRows()->hoveredRow(), -1);
    EXPECT_EQ(keysRows()->hoveredRow(), -1);

    // clicks go through to the rows and to the keys view
    const auto row = static_cast<BoxSingleWidget*>(pane->boxesList()->rowWidgets().at(1));
    QTest::mouseClick(pane->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      row->nameArea()->mapTo(pane.get(), row->nameArea()->rect().center()));
    EXPECT_EQ(scene->getSelectedBoxes().count(), 1);
    QTest::mouseClick(pane->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      inRow(keys, 8, keys->width() / 2));
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), keys);
}

} // namespace

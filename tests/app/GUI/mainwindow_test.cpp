/*
 * Checks a freshly built main window, first its state and then its looks. The state test reads the
 * title, the changed flag and the docks from the window that the fixture made. The picture test
 * sets a font, rebuilds the window so that its widgets are made under that font, pins the values
 * that vary between machines and runs, and compares a grab with a stored picture.
 */
#include "mainwindowfixture.h"

#include "GUI/closesignalingdockwidget.h"
#include "GUI/tipswidget.h"
#include "GUI/usagewidget.h"
#include "GUI/welcomedialog.h"
#include "document.h"
#include "support/golden.h"

#include <QApplication>

using kelotest::MainWindowTest;

TEST_F(MainWindowTest, StartsUntitledWithFourOfItsSixDocksShown)
{
    EXPECT_EQ(MainWindow::sGetInstance(), &window());
    EXPECT_EQ(window().windowTitle(), " - kelo");
    EXPECT_FALSE(window().fileChangedSinceSaving());
    QStringList shown;
    for (const auto dock : window().docks())
        shown << dock->windowTitle() + (dock->isVisible() ? " shown" : " hidden");
    // The list is compared in order, so a dock that changes place fails as well as one that
    // changes visibility.
    EXPECT_EQ(shown,
              QStringList({"Fill and Stroke shown", "Timeline shown", "Brush Settings hidden",
                           "Align hidden", "Selected Objects shown", "Files shown"}));
}

TEST_F(MainWindowTest, LooksAsItsGoldenAfterConstruction)
{
    const QFont oldFont = QApplication::font();
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    QApplication::setFont(font);
    rebuildWindow();
    // the bars show fixed values, not the machine's
    UsageWidget* const usage = window().getUsageWidget();
    usage->setThreadsTotal(8);
    usage->setTotalRam(16000);
    usage->setRamUsage(4000);
    usage->setCpuUsage(0);
    usage->setGpuUsage(false);
    usage->setHddUsage(false);
    // the welcome page opens on a random tip
    ASSERT_TRUE(window().welcomeDialog());
    window().welcomeDialog()->tipsWidget()->setCurrentTip(0);
    settle();
    const QImage picture = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The ASSERT_EQ below returns on failure, so the old font goes back first.
    QApplication::setFont(oldFont);
    ASSERT_EQ(picture.size(), QSize(1280, 720));
    EXPECT_TRUE(kelotest::matchesGoldenWithin(picture, KELO_TEST_DATA_DIR "/mainwindow.png"));
}

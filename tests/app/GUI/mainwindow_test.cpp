#include "mainwindowfixture.h"

#include "GUI/closesignalingdockwidget.h"
#include "document.h"

using kelotest::MainWindowTest;

TEST_F(MainWindowTest, StartsUntitledWithFourOfItsSixDocksShown)
{
    EXPECT_EQ(MainWindow::sGetInstance(), &window());
    EXPECT_EQ(window().windowTitle(), " - kelo");
    EXPECT_FALSE(window().fileChangedSinceSaving());
    QStringList shown;
    for (const auto dock : window().docks())
        shown << dock->windowTitle() + (dock->isVisible() ? " shown" : " hidden");
    EXPECT_EQ(shown,
              QStringList({"Fill and Stroke shown", "Timeline shown", "Brush Settings hidden",
                           "Align hidden", "Selected Objects shown", "Files shown"}));
}

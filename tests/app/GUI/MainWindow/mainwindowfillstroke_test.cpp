#include "app/GUI/dragalong.h"
#include "app/GUI/mainwindowfixture.h"

#include "Animators/paintsettingsanimator.h"
#include "Boxes/rectanglebox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/MainWindow/fillstrokesettings.h"
#include "canvas.h"
#include "document.h"
#include "support/damagedproject.h"
#include "support/kelotest.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using kelotest::MainWindowTest;

namespace {

using kelotest::dragAlong;

// the colour at the middle of the canvas once it has drawn it, or the last one seen
QColor canvasShows(CanvasWindow* view, const QColor& expected)
{
    QColor seen;
    // a time-out leaves the last colour seen for the caller's comparison
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QImage frame = view->grabFramebuffer();
            seen = frame.pixelColor(frame.width() / 2, frame.height() / 2);
            return qAbs(seen.red() - expected.red()) <= 3 &&
                   qAbs(seen.green() - expected.green()) <= 3 &&
                   qAbs(seen.blue() - expected.blue()) <= 3;
        },
        5000));
    return seen;
}

TEST_F(MainWindowTest, AFillSetInTheDockReachesTheCanvasAndUndoesInOneStep)
{
    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    settle();
    const auto rect = SelfRef::sCreate<RectangleBox>();
    rect->setTopLeftPos(QPointF(-100, -100));
    rect->setBottomRightPos(QPointF(2100, 1200));
    rect->getFillSettings()->setPaintType(PaintType::none);
    rect->getFillSettings()->setCurrentColor(Qt::red);
    scene->addContained(rect);
    scene->addBoxToSelection(rect.get());
    document().actionFinished();
    const auto view = window().findChild<CanvasWindow*>();
    ASSERT_NE(view, nullptr);
    // the scene's undo sets close once a view shows it
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& visible = document().getVisibleScenes();
        return visible.find(scene) != visible.end();
    }));
    const auto dock = window().findChild<FillStrokeSettingsWidget*>();
    ASSERT_NE(dock, nullptr);
    const int sets = scene->getUndoRedoStack()->undoSetCount();

    QTest::mouseClick(dock->button(FillStrokeSettingsWidget::flat), Qt::LeftButton);
    EXPECT_EQ(rect->getFillSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 1);
    EXPECT_EQ(canvasShows(view, Qt::red).rgb(), QColor(Qt::red).rgb());
    ColorSettingsWidget* const editor = dock->colorEditor();
    editor->tabs()->setCurrentIndex(1);
    const auto hue = editor->strip(ColorParameter::hue);
    ASSERT_TRUE(hue->isVisible());
    // about a third of the way: green
    dragAlong(hue, {hue->width() / 6, hue->width() / 3});
    const QColor dragged = rect->getFillSettings()->getColor();
    EXPECT_NEAR(dragged.hsvHueF(), 1. / 3, 0.05);
    EXPECT_EQ(canvasShows(view, dragged).rgb(), dragged.rgb());
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 2);
    scene->undo();
    EXPECT_EQ(rect->getFillSettings()->getColor().rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(canvasShows(view, Qt::red).rgb(), QColor(Qt::red).rgb());
}

TEST_F(MainWindowTest, ABookmarkedColourIsSavedWithTheProject)
{
    QTemporaryDir dir;
    document().createNewScene();
    settle();
    document().addBookmarkColor(QColor(10, 20, 30, 40));
    EXPECT_TRUE(window().fileChangedSinceSaving());
    const QString path = dir.filePath("marks.kl");
    window().saveFile(path);
    ASSERT_TRUE(window().closeProject());
    EXPECT_TRUE(document().getColorBookmarks().isEmpty());
    window().openFile(path);
    EXPECT_EQ(document().getColorBookmarks(), QList<QColor>({QColor(10, 20, 30, 40)}));
    EXPECT_FALSE(window().fileChangedSinceSaving());
    ASSERT_TRUE(window().closeProject());
}

// A paint type outside the four in a file is refused by the read, with the value named, and
// the open project stays as it was: nothing shows a paint type the editor has no page for.
TEST_F(MainWindowTest, AStoredPaintTypeOutsideTheFourFailsTheOpenAndLosesNothing)
{
    QTemporaryDir dir;
    Canvas* const scene = document().createNewScene();
    settle();
    const auto rect = SelfRef::sCreate<RectangleBox>();
    rect->getFillSettings()->setPaintType(PaintType::flat);
    rect->getFillSettings()->setCurrentColor(Qt::red);
    scene->addContained(rect);
    document().actionFinished();
    const QString good = dir.filePath("good.xkl");
    window().saveFile(good);

    const QString entry = "scenes/0/objects/0/properties.xml";
    QString properties = QString::fromUtf8(kelotest::archiveEntry(good, entry));
    const auto flatFill = QRegularExpression("<Fill\\b[^>]*\\btype=\"(1)\"").match(properties);
    ASSERT_TRUE(flatFill.hasMatch()) << properties.toStdString();
    properties.replace(flatFill.capturedStart(1), 1, "7");
    const QString bad = dir.filePath("bad.xkl");
    kelotest::copyArchiveReplacing(good, bad, entry, properties.toUtf8());

    kelotest::clearShownMessages();
    window().openFile(bad);
    const auto& messages = kelotest::shownMessages();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.first().whole().contains(bad)) << messages.first().whole().toStdString();
    EXPECT_TRUE(messages.first().whole().contains("Invalid paint type 7"))
        << messages.first().text.toStdString();
    EXPECT_EQ(document().getPath(), good);
    ASSERT_EQ(document().getScenes().count(), 1);
    EXPECT_EQ(document().getScenes().first().get(), scene);
    EXPECT_EQ(rect->getFillSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(rect->getFillSettings()->getColor().rgb(), QColor(Qt::red).rgb());
    ASSERT_TRUE(window().closeProject());
}

} // namespace

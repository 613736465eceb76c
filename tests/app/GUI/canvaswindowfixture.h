#ifndef CANVASWINDOWFIXTURE_H
#define CANVASWINDOWFIXTURE_H

#include "GUI/CanvasWindow/canvaswindow.h"
#include "support/kelotest.h"

#include <QImage>
#include <QMatrix>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class BoundingBox;
class Canvas;
class Circle;
class Document;

namespace kelotest {

// A canvas window on a new scene of the test process's document, with a widget size of
// 20 pixels; the scene and the window go when the test ends.
class CanvasWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Document& document() const;
    // a scene of the given size, removed at the end of the test
    Canvas* newScene(int width = 1920, int height = 1080);
    // a frameless top-level window of that size showing the scene, not yet shown
    CanvasWindow* newWindow(Canvas* scene, int width = 1000, int height = 600);
    void destroyWindow(CanvasWindow* window);
    // shows the window and waits until it is exposed and has drawn a frame
    void showAndWait(CanvasWindow* window);
    // a circle of the radius at the scene point, filled with the colour
    Circle* addCircle(Canvas* scene, const QPointF& center, qreal radius, const QColor& color);
    // the number of views the document counts for the scene
    int viewCount(Canvas* scene) const;

private:
    QList<Canvas*> mScenes;
    std::vector<std::unique_ptr<CanvasWindow>> mWindows;
    int mOldWidgetSize = 0;
};

// A point of the view where a click finds the box of the view's scene, waited for until the
// box is drawn; a failure when nothing of it is.
QPoint pointOn(CanvasWindow* view, BoundingBox* box);

} // namespace kelotest

#endif // CANVASWINDOWFIXTURE_H

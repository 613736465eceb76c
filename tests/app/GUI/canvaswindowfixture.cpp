/*
 * Gives canvas window tests their scenes, windows and circles, and removes them again. The
 * document outlives a single test, so the fixture remembers the scenes it made and takes them out
 * in TearDown, after the windows that show them. Windows are owned here, while scenes and circles
 * are handed out as plain pointers to objects held elsewhere. A test makes a scene, then a window
 * on it, then calls showAndWait before relying on drawn content.
 */
#include "canvaswindowfixture.h"

#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "sizesetter.h"
#include "support/apptestmain.h"
#include "support/kelotest.h"

#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int kWidgetSize = 20;
}

void kelotest::CanvasWindowTest::SetUp()
{
    mOldWidgetSize = kSizesUI::widget.get();
    kSizesUI::widget.set(kWidgetSize);
    kelotest::clearShownMessages();
}

void kelotest::CanvasWindowTest::TearDown()
{
    // Windows go first, so no view is left on a scene when it is removed.
    mWindows.clear();
    for (Canvas* const scene : mScenes) {
        // Scenes are matched by address without being dereferenced, so one the test has already
        // removed is simply not found. The loop ends at the removal because the list may have
        // changed under it.
        for (const auto& held : document().getScenes()) {
            if (held.get() == scene) {
                document().removeScene(held);
                break;
            }
        }
    }
    kSizesUI::widget.set(mOldWidgetSize);
    // Tasks the test has started finish here rather than during the next test.
    TaskScheduler::sInstance->waitTillFinished();
}

Document& kelotest::CanvasWindowTest::document() const
{
    return kelotest::processObjects().document();
}

Canvas* kelotest::CanvasWindowTest::newScene(const int width, const int height)
{
    Canvas* const scene = document().createNewScene();
    scene->setCanvasSize(width, height);
    mScenes << scene;
    return scene;
}

CanvasWindow* kelotest::CanvasWindowTest::newWindow(Canvas* const scene, const int width,
                                                    const int height)
{
    // The vector holds pointers, so its growth does not move the windows, and the returned pointer
    // stays valid until destroyWindow or TearDown.
    mWindows.push_back(std::make_unique<CanvasWindow>(document()));
    CanvasWindow* const window = mWindows.back().get();
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->resize(width, height);
    window->setCurrentCanvas(scene);
    return window;
}

void kelotest::CanvasWindowTest::destroyWindow(CanvasWindow* const window)
{
    for (auto it = mWindows.begin(); it != mWindows.end(); ++it) {
        // The erase invalidates the iterator, so the function returns at once. A window that is
        // not in the list is ignored.
        if (it->get() == window)
            return void(mWindows.erase(it));
    }
}

void kelotest::CanvasWindowTest::showAndWait(CanvasWindow* const window)
{
    // The spy is attached before show so that the first frame cannot be missed.
    QSignalSpy swapped(window, &QOpenGLWidget::frameSwapped);
    window->show();
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(kelotest::waitUntil([&]() { return swapped.count() > 0; }));
}

Circle* kelotest::CanvasWindowTest::addCircle(Canvas* const scene, const QPointF& center,
                                              const qreal radius, const QColor& color)
{
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setRadius(radius);
    circle->setCenter(center);
    circle->getFillSettings()->setPaintType(PaintType::flat);
    circle->getFillSettings()->setCurrentColor(color);
    // Without a stroke the drawn shape is just the filled disc, so its edge lies at the radius.
    circle->getStrokeSettings()->setPaintType(PaintType::none);
    scene->addContained(circle);
    return circle.get();
}

int kelotest::CanvasWindowTest::viewCount(Canvas* const scene) const
{
    const auto& visible = document().getVisibleScenes();
    const auto it = visible.find(scene);
    return it == visible.end() ? 0 : it->second;
}

QPoint kelotest::pointOn(CanvasWindow* const view, BoundingBox* const box)
{
    Canvas* const scene = view->getCurrentCanvas();
    // hit tests ask the drawn shape: the first point of a grid that finds the box, from the
    // middle out, away from the pivot and the corners
    static const int kOrder[] = {5, 4, 6, 3, 7, 2, 8, 1, 9};
    QPointF found;
    const bool drawn = kelotest::waitUntil([&]() {
        // The rectangle is read anew on each try, since it can stay empty until the box has been
        // updated.
        const QRectF rect = box->getAbsBoundingRect();
        if (rect.isEmpty())
            return false;
        // The steps are tenths of the rectangle: for one from 100 to 200 the tries start at 150,
        // then 140, 160 and 130.
        for (const int i : kOrder) {
            for (const int j : kOrder) {
                const QPointF at(rect.left() + rect.width() * i / 10,
                                 rect.top() + rect.height() * j / 10);
                // A point where another box is found does not count, so a partly covered box is
                // hit on its free part.
                if (scene->getCurrentGroup()->getBoxAt(at) == box) {
                    found = at;
                    return true;
                }
            }
        }
        return false;
    });
    EXPECT_TRUE(drawn) << "nothing of the box is drawn";
    // After a timeout the point is still (0, 0) in the scene; the failure is recorded and the
    // mapped point returned all the same.
    return view->getViewTransform().map(found).toPoint();
}

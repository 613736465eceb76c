/*
 * Shows OpenGL windows on screen and reads their frames back with grabFramebuffer. Canvas windows
 * are compared with the same scene drawn into an image, or looked at for the red frame and the
 * background colour. A window that fills itself with one colour and counts its draws shows when
 * the drawing surface is bound again and what happens when binding or start-up fails. Failures are
 * read from the messages kelotest collects, which are cleared before a failure is provoked.
 */
#include "app/GUI/canvaswindowfixture.h"

#include "Animators/coloranimator.h"
#include "GUI/CanvasWindow/glwindow.h"
#include "Graphics/kcanvas.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "glhelpers.h"
#include "support/kelotest.h"

#include <QHBoxLayout>
#include <QOpenGLContext>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

using kelotest::CanvasWindowTest;

// Fills its frame with one colour and counts the frames it drew.
class FillWindow : public GLWindow
{
public:
    QColor fill = QColor(20, 140, 230);
    int rendered = 0;

protected:
    void renderSk(kCanvas* canvas) override
    {
        rendered++;
        canvas->clear(fill);
    }
};

// the largest difference of one channel between the two, premultiplied
int maxChannelDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // 256 is more than two channels can differ by, so images of different size fail against any
    // tolerance up to 255.
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); row++) {
        const QRgb* const p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* const q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); col++) {
            worst = qMax(worst, qAbs(qRed(p[col]) - qRed(q[col])));
            worst = qMax(worst, qAbs(qGreen(p[col]) - qGreen(q[col])));
            worst = qMax(worst, qAbs(qBlue(p[col]) - qBlue(q[col])));
            worst = qMax(worst, qAbs(qAlpha(p[col]) - qAlpha(q[col])));
        }
    }
    return worst;
}

// RGB32 drops the alpha, so color has to be opaque: each pixel read back has alpha 255 and would
// never equal a translucent colour. An empty image counts as one colour.
bool isOneColour(const QImage& image, const QColor& color)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y++) {
        for (int x = 0; x < rgb.width(); x++) {
            if (rgb.pixelColor(x, y) != color)
                return false;
        }
    }
    return true;
}

void showFilled(FillWindow& window, const QSize& size)
{
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(size);
    // Made before show(), so that the first frame cannot be missed.
    QSignalSpy swapped(&window, &QOpenGLWidget::frameSwapped);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(kelotest::waitUntil([&]() { return swapped.count() > 0; }));
}

int criticalReports()
{
    int count = 0;
    for (const auto& message : kelotest::shownMessages())
        count += message.fatal ? 0 : 1;
    return count;
}

TEST_F(CanvasWindowTest, ShownFrameIsWhatTheSceneDraws)
{
    Canvas* const scene = newScene(640, 360);
    // an asymmetric picture in every channel, over a background the checkerboard shows through
    scene->getBgColorAnimator()->setColor(QColor(40, 90, 160, 200));
    addCircle(scene, {100, 80}, 50, QColor(250, 20, 10));
    addCircle(scene, {420, 120}, 70, QColor(10, 230, 40, 180));
    addCircle(scene, {300, 300}, 40, QColor(30, 30, 240));
    CanvasWindow* const window = newWindow(scene, 400, 300);
    showAndWait(window);
    // A window that is the key focus target draws a red frame, which the picture drawn below does
    // not have.
    KeyFocusTarget::KFT_sSetCurrentTarget(nullptr);
    document().actionFinished();
    // Lets pending tasks and events finish first, so that the shown frame and the picture drawn
    // after it come from one state of the scene.
    TaskScheduler::sInstance->waitTillFinished();
    QCoreApplication::processEvents();

    const QImage shown = window->grabFramebuffer();
    QImage expected(400, 300, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    {
        kCanvas canvas(&expected);
        scene->renderSk(&canvas, QRect(0, 0, 400, 300), window->getViewTransform(), false);
    }
    EXPECT_LE(maxChannelDifference(shown, expected), 1);
    // the circles are there: the comparison is of a picture, not of two empty frames
    const QPoint red = window->getViewTransform().map(QPointF(100, 80)).toPoint();
    EXPECT_GT(qRed(shown.pixel(red)), 200);
    // The background could not pass this: its blue of 160 at alpha 200 gives at least about 125,
    // well over 50.
    EXPECT_LT(qBlue(shown.pixel(red)), 50);
}

TEST_F(CanvasWindowTest, OnlyTheKeyFocusTargetShowsTheRedFrame)
{
    Canvas* const scene = newScene();
    CanvasWindow* const a = newWindow(scene, 200, 150);
    CanvasWindow* const b = newWindow(scene, 200, 150);
    showAndWait(a);
    showAndWait(b);
    const auto framed = [](CanvasWindow* window) {
        const QImage image = window->grabFramebuffer();
        const QColor red(255, 0, 0);
        // At the left edge the frame is two pixels wide: (0, 75) and (1, 1) are red, (2, 75) is
        // not. The window is 200 by 150, so (199, 149) is its last pixel.
        return image.pixelColor(0, 75) == red && image.pixelColor(1, 1) == red &&
               image.pixelColor(199, 149) == red && image.pixelColor(100, 1) == red &&
               image.pixelColor(2, 75) != red;
    };
    KeyFocusTarget::KFT_sSetCurrentTarget(a);
    a->KFT_setFocus();
    EXPECT_TRUE(framed(a));
    EXPECT_FALSE(framed(b));
    KeyFocusTarget::KFT_sSetCurrentTarget(b);
    b->KFT_setFocus();
    EXPECT_FALSE(framed(a));
    EXPECT_TRUE(framed(b));
}

TEST_F(CanvasWindowTest, SeveralResizesBeforeAPaintRebindOnceAtTheFinalSize)
{
    FillWindow window;
    showFilled(window, {200, 100});
    const int binds = window.bindCount();
    // With updates off no frame is painted between the resizes, so the next paint meets them all
    // as one change.
    window.setUpdatesEnabled(false);
    for (const QSize size : {QSize(260, 120), QSize(300, 140), QSize(320, 180)})
        window.resize(size);
    ASSERT_TRUE(kelotest::waitUntil([&]() { return window.size() == QSize(320, 180); }));
    window.setUpdatesEnabled(true);
    const QImage frame = window.grabFramebuffer();
    // Three resizes, one bind: the surface is made for the size found at paint time, not once for
    // each resize.
    EXPECT_EQ(window.bindCount(), binds + 1);
    EXPECT_EQ(window.surfaceSize(), QSize(320, 180));
    EXPECT_TRUE(isOneColour(frame, window.fill));
    // an ordinary repaint makes nothing again
    window.grabFramebuffer();
    EXPECT_EQ(window.bindCount(), binds + 1);
}

TEST_F(CanvasWindowTest, FailedRebindDrawsNothingUntilALaterOneSucceeds)
{
    FillWindow window;
    showFilled(window, {200, 100});
    kelotest::clearShownMessages();
    // Spoils one rebind; the resize after it is what makes the next paint attempt one.
    window.failNextRebind();
    window.resize(240, 120);
    ASSERT_TRUE(kelotest::waitUntil([&]() { return window.size() == QSize(240, 120); }));
    const int rendered = window.rendered;

    EXPECT_TRUE(isOneColour(window.grabFramebuffer(), Qt::black));
    // The second frame tries nothing new: it stays black, renderSk is not called, and the number
    // of reports below is still 1.
    EXPECT_TRUE(isOneColour(window.grabFramebuffer(), Qt::black));
    EXPECT_EQ(window.rendered, rendered);
    ASSERT_EQ(criticalReports(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains(
        "Failed to wrap buffer into SkSurface."));

    window.resize(260, 130);
    ASSERT_TRUE(kelotest::waitUntil([&]() { return window.size() == QSize(260, 130); }));
    EXPECT_TRUE(isOneColour(window.grabFramebuffer(), window.fill));
    EXPECT_GT(window.rendered, rendered);
    EXPECT_EQ(criticalReports(), 1);
}

TEST_F(CanvasWindowTest, StartUpFailuresAreFatalReportsWithTheirTexts)
{
    struct Case
    {
        const char* expected;
        std::function<void()> arrange;
    };
    // Kept by value, since the third case sets the global to 0 and the guard has to put the old
    // buffer back.
    const GLuint square = GL_TEXTURED_SQUARE_VBO;
    const Case cases[] = {
        {"Application-wide shared OpenGL context not found",
         []() { GLWindow::sSetShareContextSource([]() { return nullptr; }); }},
        {"Initializing OpenGL 3.3 functions failed. Make sure your GPU supports OpenGL 3.3.",
         []() {
             GLWindow::sSetFunctionResolver([](QOpenGLFunctions_3_3_Core*) { return false; });
         }},
        {"The shared textured square buffer is missing.", []() { GL_TEXTURED_SQUARE_VBO = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // These settings are shared by the whole process, so leaving one changed would break the
        // windows of later tests. The guard is declared before the window and therefore runs after
        // the window is gone.
        const auto restore = qScopeGuard([square]() {
            GLWindow::sSetShareContextSource({});
            GLWindow::sSetFunctionResolver({});
            GL_TEXTURED_SQUARE_VBO = square;
        });
        c.arrange();
        kelotest::clearShownMessages();
        FillWindow window;
        showFilled(window, {120, 80});
        // Just one report for each failure. The window still swaps a frame, which showFilled waits
        // for, but renderSk is not called.
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_TRUE(kelotest::shownMessages().first().fatal);
        EXPECT_TRUE(kelotest::shownMessages().first().whole().contains(c.expected));
        EXPECT_EQ(window.rendered, 0);
    }
}

TEST_F(CanvasWindowTest, MovedIntoAnotherTopLevelWindowKeepsDrawing)
{
    Canvas* const scene = newScene(400, 300);
    const QColor background(30, 60, 200);
    scene->getBgColorAnimator()->setColor(background);
    // The parents are declared first and so destroyed last. In the other order the parent would
    // delete the canvas window as its child, and the unique_ptr would then delete it a second
    // time.
    QWidget first;
    QWidget second;
    for (QWidget* const top : {&first, &second}) {
        top->setWindowFlags(Qt::FramelessWindowHint);
        top->resize(300, 200);
        top->setLayout(new QHBoxLayout);
        top->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // made after the top-level windows: it goes before them
    const auto owned = std::make_unique<CanvasWindow>(document());
    CanvasWindow* const window = owned.get();
    window->setCurrentCanvas(scene);
    first.layout()->addWidget(window);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    // Adding it to the other layout gives it a new parent and with it a new top-level window. Qt
    // hides a widget when its parent changes, hence the show().
    second.layout()->addWidget(window);
    window->show();
    // Made after the move, so that it counts frames swapped in the new place and none from the old
    // one.
    QSignalSpy swapped(window, &QOpenGLWidget::frameSwapped);
    window->update();
    ASSERT_TRUE(kelotest::waitUntil([&]() { return swapped.count() > 0; }));
    EXPECT_EQ(window->grabFramebuffer().pixelColor(150, 100), background);
    EXPECT_EQ(window->window(), &second);
}

} // namespace

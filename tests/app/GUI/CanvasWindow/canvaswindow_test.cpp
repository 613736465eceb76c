/*
 * Checks how a canvas window maps its scene to window pixels, how that view is stored and read
 * back as a binary record and as XML attributes, how shown windows count as views of a scene, and
 * when a new frame is painted. Many tests share one reference: a 1920 x 1080 scene fitted into a
 * 1000 x 600 window has the scale 980 / 1920, which leaves 10 pixels free on each side. Reading a
 * state takes two steps: the window reads its record, and its scene is set only once the reader
 * has finished.
 */
#include "app/GUI/canvaswindowfixture.h"

#include "Boxes/circle.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/filefooter.h"
#include "XML/xklreadboxeshandler.h"
#include "canvas.h"
#include "document.h"
#include "support/streams.h"

#include <QDomDocument>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using kelotest::CanvasWindowTest;

// scene write id, scene document id, then m11 m12 m21 m22 dx dy
constexpr int kStateRecordSize = 2 * sizeof(qint32) + 6 * sizeof(double);

// where the scene point shows in the window
QPointF shownAt(const CanvasWindow& window, const QPointF& scenePos)
{
    // The view transform leads from scene to window; mapToCanvasCoord goes the other way.
    return window.getViewTransform().map(scenePos);
}

// Compares the six affine entries one by one, so a failure names the entry that is off. A
// tolerance of 0 asks for exact equality.
void expectMatrixNear(const QMatrix& actual, const QMatrix& expected, const double tolerance)
{
    EXPECT_NEAR(actual.m11(), expected.m11(), tolerance);
    EXPECT_NEAR(actual.m12(), expected.m12(), tolerance);
    EXPECT_NEAR(actual.m21(), expected.m21(), tolerance);
    EXPECT_NEAR(actual.m22(), expected.m22(), tolerance);
    EXPECT_NEAR(actual.dx(), expected.dx(), tolerance);
    EXPECT_NEAR(actual.dy(), expected.dy(), tolerance);
}

TEST_F(CanvasWindowTest, FitsTheSceneCentredWithAMargin)
{
    CanvasWindow* const window = newWindow(newScene(1920, 1080), 1000, 600);
    window->fitCanvasToSize();
    // min(980 / 1920, 580 / 1080): the horizontal side is the tighter one
    const double s = 980. / 1920;
    // The height gives 580 / 1080 = 0.537, more than 0.5104, so the width decides. The offsets
    // come to (1000 - 980) / 2 = 10 and (600 - 551.25) / 2 = 24.375.
    expectMatrixNear(window->getViewTransform(),
                     QMatrix(s, 0, 0, s, (1000 - 1920 * s) / 2, (600 - 1080 * s) / 2), 1e-9);
    EXPECT_NEAR(s, 0.5104, 1e-4);
}

TEST_F(CanvasWindowTest, FitInAWindowNoLargerThanTheMarginKeepsAPositiveScale)
{
    // The margin takes 20 pixels in each direction, so nothing is left for the scene. A scale of
    // (20 - 20) / 1920 = 0 could not be inverted, and mapping back to the scene would give no
    // finite point.
    CanvasWindow* const window = newWindow(newScene(1920, 1080), 20, 20);
    window->fitCanvasToSize();
    const QMatrix& view = window->getViewTransform();
    EXPECT_GT(view.m11(), 0);
    EXPECT_EQ(view.m11(), view.m22());
    EXPECT_TRUE(std::isfinite(window->mapToCanvasCoord({10, 10}).x()));
}

TEST_F(CanvasWindowTest, ResizeKeepsTheSceneAtTheWindowCentre)
{
    CanvasWindow* const window = newWindow(newScene(), 400, 300);
    showAndWait(window);
    // Reset after the show, so that the view the show leaves behind has no part in the numbers
    // below.
    window->resetTransformation();
    window->zoomView({200, 150}, 2);
    const QPointF before(window->getViewTransform().dx(), window->getViewTransform().dy());

    window->resize(500, 350);
    // The window system may apply a new size later, so the test waits until the window has it.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return window->size() == QSize(500, 350); }));

    // (100 / (2 * 2), 50 / (2 * 2)) scene units are (50, 25) pixels at zoom 2
    EXPECT_NEAR(window->getViewTransform().dx() - before.x(), 50, 1e-9);
    EXPECT_NEAR(window->getViewTransform().dy() - before.y(), 25, 1e-9);
}

TEST_F(CanvasWindowTest, ZoomViewKeepsThePointUnderTheCursor)
{
    CanvasWindow* const window = newWindow(newScene(), 1000, 600);
    window->fitCanvasToSize();
    const QPointF cursor(310, 170);
    const QPointF underCursor = window->mapToCanvasCoord(cursor);
    window->zoomView(cursor, 1.1);
    // The cursor stays fixed while the scale grows: the horizontal offset goes from 10 to 310 -
    // 1.1 * (310 - 10) = -20.
    EXPECT_NEAR(window->getViewTransform().m11(), 980. / 1920 * 1.1, 1e-12);
    const QPointF after = shownAt(*window, underCursor);
    EXPECT_NEAR(after.x(), cursor.x(), 1e-9);
    EXPECT_NEAR(after.y(), cursor.y(), 1e-9);
}

TEST_F(CanvasWindowTest, ZoomInAndOutKeepTheSceneCentre)
{
    CanvasWindow* const window = newWindow(newScene(1920, 1080), 1000, 600);
    window->fitCanvasToSize();
    const QPointF centre(960, 540);
    const QPointF shown = shownAt(*window, centre);
    const qreal scale = window->getViewTransform().m11();

    window->zoomInView();
    EXPECT_NEAR(window->getViewTransform().m11(), scale * 1.1, 1e-12);
    EXPECT_NEAR(shownAt(*window, centre).x(), shown.x(), 1e-9);
    EXPECT_NEAR(shownAt(*window, centre).y(), shown.y(), 1e-9);

    window->zoomOutView();
    // The two steps are not inverses of each other: in and out again leaves 1.1 * 0.9 = 0.99 of
    // the scale.
    EXPECT_NEAR(window->getViewTransform().m11(), scale * 1.1 * 0.9, 1e-12);
    EXPECT_NEAR(shownAt(*window, centre).x(), shown.x(), 1e-9);
}

TEST_F(CanvasWindowTest, ResetShowsTheSceneAtScaleOneCentred)
{
    CanvasWindow* const window = newWindow(newScene(1920, 1080), 1000, 600);
    window->zoomView({10, 10}, 3);
    window->resetTransformation();
    // The earlier zoom leaves no trace. The scene is larger than the window, so centring gives
    // negative offsets: (1000 - 1920) / 2 = -460 and (600 - 1080) / 2 = -240.
    expectMatrixNear(window->getViewTransform(), QMatrix(1, 0, 0, 1, -460, -240), 0);
}

TEST_F(CanvasWindowTest, ViewOperationsNeedAScene)
{
    CanvasWindow* const window = newWindow(nullptr, 1000, 600);
    window->zoomInView();
    window->fitCanvasToSize();
    window->translateView({5, 5});
    window->zoomView({1, 1}, 2);
    // With no scene each operation leaves the view as it was, so window and scene coordinates stay
    // the same.
    EXPECT_TRUE(window->getViewTransform().isIdentity());
    EXPECT_EQ(window->mapToCanvasCoord({3, 4}), QPointF(3, 4));
}

// Builds the expected record by hand: two ids in bytes 0 to 7, then six doubles from byte 8, 56
// bytes in all with no padding, in the machine's own byte order.
QByteArray stateRecord(const qint32 writeId, const qint32 documentId, const QMatrix& m)
{
    QByteArray bytes(kStateRecordSize, 0);
    const double values[] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    std::memcpy(bytes.data(), &writeId, sizeof(writeId));
    std::memcpy(bytes.data() + 4, &documentId, sizeof(documentId));
    std::memcpy(bytes.data() + 8, values, sizeof(values));
    return bytes;
}

TEST_F(CanvasWindowTest, StateRecordIsTheIdsAndTheViewMatrix)
{
    Canvas* const scene = newScene();
    CanvasWindow* const window = newWindow(scene, 1000, 600);
    window->fitCanvasToSize();
    const QByteArray bytes = kelotest::written([&](kWriteStream& s) { window->writeState(s); });
    EXPECT_EQ(bytes,
              stateRecord(scene->getWriteId(), scene->getDocumentId(), window->getViewTransform()));

    CanvasWindow* const empty = newWindow(nullptr);
    // A window without a scene still writes a whole record, with -1 for both ids and the identity
    // matrix, so the record's size does not depend on the scene.
    EXPECT_EQ(kelotest::written([&](kWriteStream& s) { empty->writeState(s); }),
              stateRecord(-1, -1, QMatrix()));
}

TEST_F(CanvasWindowTest, StateRecordFindsItsSceneOnceTheProjectIsRead)
{
    Canvas* const scene = newScene();
    Canvas* const other = newScene();
    const QMatrix view(2, 0, 0, 2, 30, -40);
    // A readBox that is not null is registered under writeId before the window reads its record;
    // expected is the scene the window has once reading is over.
    struct Case
    {
        const char* what;
        qint32 writeId;
        qint32 documentId;
        BoundingBox* readBox;
        Canvas* expected;
    };
    // A box that can be found by its id but is no scene, for the last case.
    Circle* const circle = addCircle(scene, {0, 0}, 5, Qt::red);
    const Case cases[] = {
        {"by write id", 7, -1, scene, scene},
        {"by document id when the write id finds nothing", 7, other->getDocumentId(), nullptr,
         other},
        {"without a scene", -1, -1, nullptr, nullptr},
        {"an id naming no box", 7, -1, nullptr, nullptr},
        {"a box that is not a scene", 7, -1, circle, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasWindow* const window = newWindow(nullptr);
        kelotest::readFrom(stateRecord(c.writeId, c.documentId, view), FileFooter::sCurrentVersion,
                           [&](kReadStream& s) {
                               if (c.readBox)
                                   s.addReadBox(c.writeId, c.readBox);
                               window->readState(s);
                               // the scene is set only after the whole stream is read
                               EXPECT_EQ(window->getCurrentCanvas(), nullptr);
                           });
        EXPECT_EQ(window->getCurrentCanvas(), c.expected);
        // The view is taken from the record even where no scene was found for it.
        EXPECT_EQ(window->getViewTransform(), view);
        destroyWindow(window);
    }
}

TEST_F(CanvasWindowTest, StateAttributesAreExactText)
{
    Canvas* const scene = newScene(1920, 1080);
    CanvasWindow* const window = newWindow(scene, 1000, 600);
    window->fitCanvasToSize();
    QDomDocument doc;
    QDomElement element = doc.createElement("Canvas");
    window->writeStateXKL(element);
    EXPECT_EQ(element.attribute("sceneId"), QString::number(scene->getWriteId()));
    // The numbers are written with six significant digits, 0.510417 for 0.5104166..., so a view
    // read back from the text is only near the original. The comparison at the end of this test
    // allows 1e-5 for that.
    EXPECT_EQ(element.attribute("viewTransform"), "0.510417 0 0 0.510417 10 24.375");

    CanvasWindow* const empty = newWindow(nullptr);
    QDomElement none = doc.createElement("Canvas");
    empty->writeStateXKL(none);
    EXPECT_EQ(none.attribute("sceneId"), "-1");
    EXPECT_EQ(none.attribute("viewTransform"), "1 0 0 1 0 0");

    CanvasWindow* const reader = newWindow(nullptr);
    {
        // The scene is set when the handler is destroyed, so the inner scope marks the moment: no
        // scene before its end, the scene after it.
        XklReadBoxesHandler handler;
        handler.addReadBox(scene->getWriteId(), scene);
        reader->readStateXKL(handler, element);
        EXPECT_EQ(reader->getCurrentCanvas(), nullptr);
    }
    EXPECT_EQ(reader->getCurrentCanvas(), scene);
    expectMatrixNear(reader->getViewTransform(), window->getViewTransform(), 1e-5);
}

TEST_F(CanvasWindowTest, MissingOrMalformedAttributesFailTheRead)
{
    CanvasWindow* const window = newWindow(nullptr);
    QDomDocument doc;
    QDomElement element = doc.createElement("Canvas");
    element.setAttribute("sceneId", "1");
    XklReadBoxesHandler handler;
    // The scene id is there but the view is missing altogether; below, the view has five numbers
    // instead of six. Either one has to fail the read.
    EXPECT_FALSE(kelotest::failureOf([&]() { window->readStateXKL(handler, element); }).empty());
    element.setAttribute("viewTransform", "1 0 0 1 0");
    EXPECT_FALSE(kelotest::failureOf([&]() { window->readStateXKL(handler, element); }).empty());
}

TEST_F(CanvasWindowTest, StoredViewSurvivesTheFirstShowAndALaterSceneChangeFits)
{
    Canvas* const scene = newScene();
    Canvas* const other = newScene();
    const QMatrix view(0.25, 0, 0, 0.25, 12, 34);
    CanvasWindow* const window = newWindow(nullptr, 1000, 600);
    kelotest::readFrom(stateRecord(9, -1, view), FileFooter::sCurrentVersion, [&](kReadStream& s) {
        s.addReadBox(9, scene);
        window->readState(s);
    });
    showAndWait(window);
    // Showing the window must not replace the restored view with a fitted one. That holds for the
    // restored scene only: switching to another scene fits it.
    EXPECT_EQ(window->getViewTransform(), view);

    window->setCurrentCanvas(other);
    EXPECT_NEAR(window->getViewTransform().m11(), 980. / 1920, 1e-12);
}

TEST_F(CanvasWindowTest, StoredMatricesThatNoViewCanHaveAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A view is one positive scale for both axes and a finite offset. These break that in turn:
    // not a number, infinite offset, zero scale, negative scale, shear, and unequal scales.
    const QMatrix bad[] = {
        QMatrix(nan, 0, 0, nan, 0, 0), QMatrix(1, 0, 0, 1, inf, 0), QMatrix(0, 0, 0, 0, 5, 5),
        QMatrix(-1, 0, 0, -1, 0, 0),   QMatrix(1, 0.5, 0, 1, 0, 0), QMatrix(1, 0, 0, 2, 0, 0),
    };
    Canvas* const scene = newScene();
    for (const QMatrix& m : bad) {
        SCOPED_TRACE(QString("%1 %2 %3 %4 %5 %6")
                         .arg(m.m11())
                         .arg(m.m12())
                         .arg(m.m21())
                         .arg(m.m22())
                         .arg(m.dx())
                         .arg(m.dy())
                         .toStdString());
        CanvasWindow* const window = newWindow(nullptr, 1000, 600);
        kelotest::readFrom(stateRecord(3, -1, m), FileFooter::sCurrentVersion, [&](kReadStream& s) {
            s.addReadBox(3, scene);
            window->readState(s);
        });
        // The matrix is dropped as a whole, so the window keeps the identity it started with and
        // takes over no single entry.
        EXPECT_TRUE(window->getViewTransform().isIdentity());
        // not taken as a stored view: the next fit fits
        window->fitCanvasToSize();
        EXPECT_NEAR(window->getViewTransform().m11(), 980. / 1920, 1e-12);

        QDomDocument doc;
        QDomElement element = doc.createElement("Canvas");
        element.setAttribute("sceneId", "-1");
        // The same matrix as text, to put the XML reader to the same test; NaN and infinity are
        // spelled out as words there.
        element.setAttribute("viewTransform", QString("%1 %2 %3 %4 %5 %6")
                                                  .arg(m.m11())
                                                  .arg(m.m12())
                                                  .arg(m.m21())
                                                  .arg(m.m22())
                                                  .arg(m.dx())
                                                  .arg(m.dy()));
        CanvasWindow* const xmlWindow = newWindow(scene, 1000, 600);
        {
            XklReadBoxesHandler handler;
            xmlWindow->readStateXKL(handler, element);
        }
        // The element names no scene, so the window is given its scene again before the fit is
        // checked.
        xmlWindow->setCurrentCanvas(scene);
        xmlWindow->fitCanvasToSize();
        EXPECT_NEAR(xmlWindow->getViewTransform().m11(), 980. / 1920, 1e-12);
        destroyWindow(window);
        destroyWindow(xmlWindow);
    }
}

TEST_F(CanvasWindowTest, ShownWindowCountsAsOneViewOfItsScene)
{
    Canvas* const a = newScene();
    Canvas* const b = newScene();
    CanvasWindow* const window = newWindow(a, 300, 200);
    // Having a scene is not enough: a window counts only while it is shown.
    EXPECT_EQ(viewCount(a), 0);
    showAndWait(window);
    EXPECT_EQ(viewCount(a), 1);

    // The switch has to take the count from the old scene and give it to the new one, since no
    // show or hide event comes with it.
    window->setCurrentCanvas(b); // while visible
    EXPECT_EQ(viewCount(a), 0);
    EXPECT_EQ(viewCount(b), 1);

    window->hide();
    EXPECT_EQ(viewCount(b), 0);
    // A hidden window holds no count, so this switch must neither take one away nor add one. The
    // next show counts for the scene set by then.
    window->setCurrentCanvas(a); // while hidden
    EXPECT_EQ(viewCount(a), 0);
    EXPECT_EQ(viewCount(b), 0);

    window->show();
    EXPECT_EQ(viewCount(a), 1);
    // Destroying a window that is still shown has to give its count back too.
    destroyWindow(window);
    EXPECT_EQ(viewCount(a), 0);
}

TEST_F(CanvasWindowTest, MinimisingAndRestoringAroundASwitchKeepsTheCountBalanced)
{
    Canvas* const a = newScene();
    Canvas* const b = newScene();
    CanvasWindow* const window = newWindow(a, 300, 200);
    showAndWait(window);

    // what a window system sends when the window is minimised and restored
    QHideEvent minimised;
    // Marks the event as coming from the window system. Sent this way it does not change
    // isVisible(), which stays true as for a minimised window, so a count that relied on
    // isVisible() would go wrong at the switch below.
    QSpontaneKeyEvent::setSpontaneous(&minimised);
    QApplication::sendEvent(window, &minimised);
    EXPECT_EQ(viewCount(a), 0);
    window->setCurrentCanvas(b);
    EXPECT_EQ(viewCount(b), 0);
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QApplication::sendEvent(window, &restored);
    EXPECT_EQ(viewCount(a), 0);
    EXPECT_EQ(viewCount(b), 1);
    // a second spontaneous show adds nothing
    QShowEvent again;
    QSpontaneKeyEvent::setSpontaneous(&again);
    QApplication::sendEvent(window, &again);
    EXPECT_EQ(viewCount(b), 1);
    // A single hide must bring the count to 0; it would stay at 1 if the repeated show had been
    // counted.
    window->hide();
    EXPECT_EQ(viewCount(b), 0);
}

TEST_F(CanvasWindowTest, DestroyedSceneLeavesTheWindowWithout)
{
    Canvas* const scene = newScene();
    CanvasWindow* const window = newWindow(scene, 300, 200);
    showAndWait(window);
    QList<Canvas*> changed;
    QObject::connect(window, &CanvasWindow::currentSceneChanged,
                     [&](Canvas* const now) { changed << now; });
    for (const auto& held : document().getScenes()) {
        if (held.get() == scene) {
            document().removeScene(held);
            // Removing the scene changes the list being walked, so the loop must not go on to
            // another element.
            break;
        }
    }
    EXPECT_EQ(window->getCurrentCanvas(), nullptr);
    // The change is announced exactly once, with a null scene.
    EXPECT_EQ(changed, QList<Canvas*>{nullptr});
    EXPECT_EQ(viewCount(scene), 0);
}

} // namespace

namespace {

// Runs the event loop until the scene's frame is rendered and no task is out, then a little
// longer for the paints those asked for.
bool waitForCurrentFrame(Canvas* const scene)
{
    // Both conditions are needed: the frame may be current while other tasks are still out. The
    // result is false if this does not come about in the time waitUntil allows.
    const bool landed = kelotest::waitUntil([&]() {
        return !scene->isSceneFrameOutdated() && TaskScheduler::sInstance->allQuedTasksFinished();
    });
    // The extra time also lets an unwanted second paint arrive, so that the counts below would
    // show it.
    QTest::qWait(100);
    return landed;
}

} // namespace

// A frame change whose render goes to the threads is painted once, when the render lands:
// painting at once would only show the old frame again.
TEST_F(CanvasWindowTest, AFrameWhoseRenderIsQueuedIsPaintedWhenItLands)
{
    Canvas* const scene = newScene(400, 300);
    addCircle(scene, QPointF(200, 150), 80, Qt::blue);
    CanvasWindow* const window = newWindow(scene, 400, 300);
    showAndWait(window);
    ASSERT_TRUE(waitForCurrentFrame(scene));

    // frameSwapped comes once for each time the widget's picture is put on screen, so its count is
    // the number of paints.
    QSignalSpy swapped(window, &QOpenGLWidget::frameSwapped);
    for (int frame = 1; frame <= 3; frame++) {
        SCOPED_TRACE(frame);
        swapped.clear();
        // no frame kept: each one is rendered anew
        scene->prp_afterWholeInfluenceRangeChanged();
        scene->anim_setAbsFrame(frame);
        document().actionFinished();
        // If the frame were already rendered here, nothing would be left to land later and the
        // count below would prove nothing.
        ASSERT_TRUE(scene->isSceneFrameOutdated()) << "the frame's render is queued";
        ASSERT_TRUE(waitForCurrentFrame(scene));
        // Painting at once and again when the render lands would make 2; never painting the new
        // frame would make 0.
        EXPECT_EQ(swapped.count(), 1);
    }
    // an action with nothing to render still paints
    swapped.clear();
    // The frame is current by now, so no render will land and ask for a paint: the one counted has
    // to come from the action itself.
    document().actionFinished();
    ASSERT_TRUE(waitForCurrentFrame(scene));
    EXPECT_EQ(swapped.count(), 1);
}

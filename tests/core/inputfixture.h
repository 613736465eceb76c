#ifndef INPUTFIXTURE_H
#define INPUTFIXTURE_H

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Boxes/smartvectorpath.h"
#include "MovablePoints/pathpivot.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartctrlpoint.h"
#include "MovablePoints/smartnodepoint.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "core/Boxes/testbox.h"
#include "document.h"
#include "kevent.h"
#include "modalhooks.h"
#include "painttarget.h"
#include "support/streams.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStringList>
#include <QTabletEvent>

#include <gtest/gtest.h>

// Drives a scene as its canvas view would: events in scene coordinates, the press
// position of the gesture, and a grab that the scene asks for and gives back. The
// grab and release requests are recorded in order.
class InputDriver
{
public:
    explicit InputDriver(Canvas* scene) : mScene(scene) {}

    kMouseEvent mouse(const QPointF& pos, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF last = mLastPos;
        mLastPos = pos;
        return kMouseEvent(false, pos, last, mLastPressPos, grabbing, scale, pos.toPoint(), button,
                           buttons, mods, ++mTime, releaseFn(), grabFn(), nullptr);
    }

    void press(const QPointF& pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        mLastPressPos = pos;
        buttons |= button;
        mScene->mousePressEvent(mouse(pos, button, mods));
    }
    void move(const QPointF& pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mScene->mouseMoveEvent(mouse(pos, Qt::NoButton, mods));
    }
    void release(const QPointF& pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        buttons &= ~button;
        mScene->mouseReleaseEvent(mouse(pos, button, mods));
    }
    void click(const QPointF& pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        press(pos, mods, button);
        release(pos, mods, button);
    }
    // press, the given number of even steps to the end, release
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = Qt::NoModifier,
              int steps = 1)
    {
        press(from, mods);
        for (int i = 1; i <= steps; i++)
            move(from + (to - from) * i / steps, mods);
        release(to, mods);
    }
    // the order a view delivers: press, release, double click, release
    void doubleClick(const QPointF& pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        click(pos, mods);
        buttons |= Qt::LeftButton;
        mScene->mouseDoubleClickEvent(mouse(pos, Qt::LeftButton, mods));
        release(pos, mods);
    }
    // a plain move that only updates what is under the cursor
    void hover(const QPointF& pos) { move(pos); }

    kKeyEvent key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autorepeat = false,
                  QEvent::Type type = QEvent::KeyPress)
    {
        const QKeyEvent qe(type, key, mods, QString(), autorepeat);
        return kKeyEvent(mLastPos, mLastPos, mLastPressPos, grabbing, scale, mLastPos.toPoint(),
                         buttons, &qe, releaseFn(), grabFn(), nullptr);
    }

    // a key that starts a keyboard transform where the cursor is, which counts as
    // the press position of the transform
    kKeyEvent transformKey(int key)
    {
        mLastPressPos = mLastPos;
        return this->key(key);
    }

    // a stylus event at a scene position
    void tablet(QEvent::Type type, const QPointF& pos, qreal pressure, int xTilt = 0, int yTilt = 0,
                Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
    {
        const QTabletEvent e(type, pos, pos, QTabletEvent::Stylus, QTabletEvent::Pen, pressure,
                             xTilt, yTilt, 0, 0, 0, Qt::NoModifier, 1, button, held);
        mScene->tabletEvent(&e, pos);
    }

    // "grab" and "release", in the order the scene asked for them
    QStringList grabCalls;
    bool grabbing = false;
    double scale = 1;
    Qt::MouseButtons buttons = Qt::NoButton;

private:
    std::function<void()> grabFn()
    {
        return [this]() {
            grabCalls << "grab";
            grabbing = true;
        };
    }
    std::function<void()> releaseFn()
    {
        return [this]() {
            grabCalls << "release";
            grabbing = false;
        };
    }

    Canvas* const mScene;
    QPointF mLastPos;
    QPointF mLastPressPos;
    unsigned long mTime = 0;
};

// A paint target that records the calls the scene makes.
class RecordingPaintTarget : public PaintTarget
{
public:
    explicit RecordingPaintTarget(QStringList& log) : mLog(log) {}

    bool hasPaintBox() const override { return paintBox; }
    bool hasLiveSurface() const override { return paintBox; }
    void newEmptyFrame() override { mLog << "newEmptyFrame"; }
    QSharedPointer<BoundingBox> createPaintBox() override
    {
        mLog << "createPaintBox";
        paintBox = true;
        return nullptr;
    }
    void paintPress(const QPointF& pos, unsigned long, qreal pressure, qreal xTilt, qreal yTilt,
                    SimpleBrushWrapper*) override
    {
        mLog << QString("paintPress %1,%2 p%3 t%4,%5")
                    .arg(pos.x())
                    .arg(pos.y())
                    .arg(pressure)
                    .arg(xTilt)
                    .arg(yTilt);
    }
    void paintMove(const QPointF& pos, unsigned long, qreal pressure, qreal xTilt, qreal yTilt,
                   SimpleBrushWrapper*) override
    {
        mLog << QString("paintMove %1,%2 p%3 t%4,%5")
                    .arg(pos.x())
                    .arg(pos.y())
                    .arg(pressure)
                    .arg(xTilt)
                    .arg(yTilt);
    }
    void paintRelease() override { mLog << "paintRelease"; }
    void movePress(const QPointF&) override { mLog << "movePress"; }
    void moveMove(const QPointF&) override { mLog << "moveMove"; }
    void moveRelease(const QPointF&) override { mLog << "moveRelease"; }
    void cropPress(const QPointF&) override { mLog << "cropPress"; }
    void cropMove(const QPointF&) override { mLog << "cropMove"; }
    void cropRelease(const QPointF&) override { mLog << "cropRelease"; }

    bool paintBox = false;

private:
    QStringList& mLog;
};

// A scene of a document with scripted menus, dialogs and modifier keys, and a check
// that one undo takes the scene back to where a gesture started.
class InputFixture : public ::testing::Test
{
protected:
    InputFixture()
    {
        mOldMenu = ModalHooks::sSetMenuHook([this](QMenu* menu, const QPoint&) {
            QStringList texts;
            for (const auto action : menu->actions())
                texts << action->text();
            shownMenus << texts;
            return menuChoice ? menuChoice(menu) : nullptr;
        });
        mOldModifiers = ModalHooks::sSetModifiersHook([this]() { return liveModifiers; });
    }
    ~InputFixture() override
    {
        ModalHooks::sSetMenuHook(mOldMenu);
        ModalHooks::sSetModifiersHook(mOldModifiers);
    }

    void setMode(CanvasMode mode) { document.setCanvasMode(mode); }

    QByteArray sceneBytes() const
    {
        return kelotest::written([this](kWriteStream& dst) { scene->writeBoundingBox(dst); });
    }
    // call before a gesture; endGestureAndUndo then checks one undo restores this state
    void beginGesture()
    {
        scene->newUndoRedoSet();
        mBefore = sceneBytes();
    }
    void endGestureAndUndo()
    {
        scene->newUndoRedoSet();
        EXPECT_NE(sceneBytes(), mBefore) << "the gesture changed nothing";
        scene->undo();
        EXPECT_EQ(sceneBytes(), mBefore) << "one undo did not restore the scene";
    }

    // boxes picked by their drawn paths need one render of the scene
    void renderScene()
    {
        if (!document.getVisibleScenes().count(scene))
            document.addVisibleScene(scene);
        document.actionFinished();
        scheduler.waitTillFinished();
    }

    // a 20 x 20 box centred on the position, in the given group (the scene by default)
    TestBox* addBox(const QPointF& centre, ContainerBox* group = nullptr,
                    const QString& name = "box")
    {
        const auto box = SelfRef::sCreate<TestBox>(name);
        box->setRelBoundingRect(QRectF(-10, -10, 20, 20));
        box->moveByRel(centre);
        (group ? group : scene)->addContained(box);
        return box.get();
    }
    TestBox* addSelectedBox(const QPointF& centre)
    {
        const auto box = addBox(centre);
        scene->addBoxToSelection(box);
        return box;
    }
    ContainerBox* addGroup(ContainerBox* parent, const QString& name)
    {
        const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
        parent->addContained(group);
        return group.get();
    }
    // a box of open paths of straight segments, one through each list of points,
    // added to the scene and selected
    SmartVectorPath* addPaths(const QList<QList<QPointF>>& contours)
    {
        const auto path = SelfRef::sCreate<SmartVectorPath>();
        kPath lines;
        for (const auto& points : contours) {
            lines.moveTo(float(points.first().x()), float(points.first().y()));
            for (int i = 1; i < points.count(); i++)
                lines.lineTo(float(points.at(i).x()), float(points.at(i).y()));
        }
        path->loadSkPath(lines);
        scene->addContained(path);
        scene->addBoxToSelection(path.get());
        return path.get();
    }
    SmartVectorPath* addPath(const QList<QPointF>& points) { return addPaths({points}); }
    static PathPointsHandler* handlerOf(SmartVectorPath* path, int sub = 0)
    {
        return path->getPathAnimator()->childAt(sub)->getPathPointsHandler();
    }
    static SmartNodePoint* nodeOf(SmartVectorPath* path, int sub, int id)
    {
        return handlerOf(path, sub)->getPointWithId(id);
    }
    // the vector paths among the scene's boxes, in order
    QList<SmartVectorPath*> paths() const
    {
        QList<SmartVectorPath*> result;
        for (const auto box : scene->getContainedBoxes())
            if (const auto path = box->toSmartVectorPath())
                result << path;
        return result;
    }
    // a paint target whose calls go to paintLog
    RecordingPaintTarget* installPaintTarget()
    {
        auto target = std::make_unique<RecordingPaintTarget>(paintLog);
        const auto raw = target.get();
        scene->setPaintTarget(std::move(target));
        return raw;
    }

    TaskScheduler scheduler{1};
    Document document{scheduler};
    Canvas* scene = document.createNewScene();
    InputDriver input{scene};
    // the entries of each menu shown, in order
    QList<QStringList> shownMenus;
    std::function<QAction*(QMenu*)> menuChoice;
    Qt::KeyboardModifiers liveModifiers = Qt::NoModifier;
    QStringList paintLog;

private:
    ModalHooks::MenuHook mOldMenu;
    ModalHooks::ModifiersHook mOldModifiers;
    QByteArray mBefore;
};

#endif // INPUTFIXTURE_H

/*
 * Joins a canvas window and a scene chooser into one pane, with the menu bar keeping both on the
 * same scene. A choice in the chooser goes through setCurrentScene to the window, and a scene
 * change in the window goes back to the chooser. Saving and loading are left to the window.
 */
#include "canvaswrappernode.h"

#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/scenechooser.h"
#include "canvas.h"
#include "document.h"

CanvasWrapperMenuBar::CanvasWrapperMenuBar(Document& document, CanvasWindow* const window)
    : mWindow(window), mSceneChooser(new SceneChooser(document, false, this))
{
    addMenu(mSceneChooser);
    connect(mSceneChooser, &SceneChooser::currentChanged, this,
            &CanvasWrapperMenuBar::setCurrentScene);
    connect(window, &CanvasWindow::currentSceneChanged, mSceneChooser,
            qOverload<Canvas*>(&SceneChooser::setCurrentScene));
}

void CanvasWrapperMenuBar::setCurrentScene(Canvas* const scene)
{
    // Either call can lead back here through the signals connected above; the circle ends because
    // a scene that is already set is not set again.
    mWindow->setCurrentCanvas(scene);
    mSceneChooser->setCurrentScene(scene);
}

// Document::sInstance must exist before a pane is made. The window is declared before the menu bar
// and so is built first, as the menu bar's constructor needs it.
CanvasWrapperNode::CanvasWrapperNode(Canvas* const scene)
    : WidgetWrapperNode([](Canvas* s) { return new CanvasWrapperNode(s); }),
      mCanvasWindow(new CanvasWindow(*Document::sInstance, this)),
      mMenuBar(new CanvasWrapperMenuBar(*Document::sInstance, mCanvasWindow))
{
    setMenuBar(mMenuBar);
    setCentralWidget(mCanvasWindow);
    mMenuBar->setCurrentScene(scene);
}

void CanvasWrapperNode::readData(kReadStream& src)
{
    mCanvasWindow->readState(src);
    mMenuBar->setCurrentScene(mCanvasWindow->getCurrentCanvas());
}

void CanvasWrapperNode::writeData(kWriteStream& dst)
{
    mCanvasWindow->writeState(dst);
}

void CanvasWrapperNode::writeDataXKL(QDomElement& ele, QDomDocument&, RuntimeIdToWriteId&)
{
    mCanvasWindow->writeStateXKL(ele);
}

void CanvasWrapperNode::readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                                    RuntimeIdToWriteId&)
{
    mCanvasWindow->readStateXKL(handler, ele);
    mMenuBar->setCurrentScene(mCanvasWindow->getCurrentCanvas());
}

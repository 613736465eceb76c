#ifndef CANVASWRAPPERNODE_H
#define CANVASWRAPPERNODE_H

#include "widgetwrappernode.h"

class CanvasWindow;
class Document;
class SceneChooser;

// A canvas pane's menu bar: one button, the chooser of the scene the pane shows.
class CanvasWrapperMenuBar : public StackWrapperMenu
{
    Q_OBJECT
public:
    CanvasWrapperMenuBar(Document& document, CanvasWindow* window);

    // the window and the chooser, each only when the scene is not already theirs
    void setCurrentScene(Canvas* scene);
    SceneChooser* sceneChooser() const { return mSceneChooser; }

private:
    CanvasWindow* const mWindow;
    SceneChooser* const mSceneChooser;
};

// A pane of the canvas side: one scene in a canvas window under its scene chooser.
class CanvasWrapperNode : public WidgetWrapperNode
{
    Q_OBJECT
public:
    // a null scene leaves the pane empty, titled "none"
    explicit CanvasWrapperNode(Canvas* scene);

    CanvasWindow* canvasWindow() const { return mCanvasWindow; }
    CanvasWrapperMenuBar* canvasMenuBar() const { return mMenuBar; }

    // the canvas window's state record and attributes
    void readData(kReadStream& src) override;
    void writeData(kWriteStream& dst) override;
    void writeDataXKL(QDomElement& ele, QDomDocument& doc, RuntimeIdToWriteId& ids) override;
    void readDataXKL(XklReadBoxesHandler& handler, const QDomElement& ele,
                     RuntimeIdToWriteId& ids) override;
    QString tagName() const override { return "Canvas"; }

private:
    CanvasWindow* const mCanvasWindow;
    CanvasWrapperMenuBar* const mMenuBar;
};

#endif // CANVASWRAPPERNODE_H

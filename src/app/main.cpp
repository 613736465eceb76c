#include "GUI/canvaswindow.h"
#include "GUI/keyfocustarget.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "glhelpers.h"
#include "processobjects.h"
#include "sharedsquare.h"

#include <QApplication>
#include <QKeyEvent>

#include <clocale>
#include <cstdio>

namespace {

// Keys go to the key-focus targets, as the main window will route them once it exists.
class KeyRouter : public QObject
{
public:
    explicit KeyRouter(Document& document) : mDocument(document) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        if (!qobject_cast<QWidget*>(watched) || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        const bool used = KeyFocusTarget::KFT_sHandleKeyEvent(static_cast<QKeyEvent*>(event));
        mDocument.actionFinished();
        return used;
    }

private:
    Document& mDocument;
};

} // namespace

int main(int argc, char** argv)
{
    gSetupDefaultSurfaceFormat();
    QApplication app(argc, argv);
    app.setStyleSheet("QStatusBar::item { border: 0; }");
    std::setlocale(LC_NUMERIC, "C");

    ProcessObjects objects;
    try {
        gMakeSharedTexturedSquare();
    } catch (const std::exception& e) {
        gPrintExceptionFatal(e);
        return -1;
    }

    // until the main window: one canvas window on a new scene
    Canvas* const scene = objects.document().createNewScene();
    scene->setCanvasSize(1920, 1080);
    CanvasWindow window(objects.document());
    window.setWindowTitle("kelo");
    window.setCurrentCanvas(scene);
    KeyRouter router(objects.document());
    app.installEventFilter(&router);
    window.resize(1280, 720);
    window.show();
    try {
        return app.exec();
    } catch (const std::exception& e) {
        gPrintExceptionFatal(e);
        return -1;
    }
}

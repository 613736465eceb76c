#ifndef GLWINDOW_H
#define GLWINDOW_H

#include "glimagepresenter.h"

#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWidget>

#include <functional>
#include <memory>

class kCanvas;

// The base of the scene viewport: an OpenGL 3.3 widget on the application's shared
// context whose subclass draws each frame on a kCanvas. The canvas paints into an image of
// the widget's size, which each frame uploads into a texture and draws into the widget's
// framebuffer. Image and texture are made again only after a resize or a show.
class GLWindow : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core
{
public:
    explicit GLWindow(QWidget* parent = nullptr);
    ~GLWindow() override;

    // an update of the widget 1 ms from now
    static void queueRepaint(QWidget* widget);

    // Where initializeGL finds the share context and how it resolves the OpenGL
    // functions; each returns the seam it replaces, and an empty one restores the default.
    using ShareContextSource = std::function<QOpenGLContext*()>;
    using FunctionResolver = std::function<bool(QOpenGLFunctions_3_3_Core*)>;
    static ShareContextSource sSetShareContextSource(const ShareContextSource& source);
    static FunctionResolver sSetFunctionResolver(const FunctionResolver& resolver);

    // the next rebind fails as a failed allocation would
    void failNextRebind() { mFailNextRebind = true; }
    // how often the surface was made, successfully or not
    int bindCount() const { return mBindCount; }
    // the drawing surface's size; empty while there is none
    QSize surfaceSize() const { return mImage.size(); }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;

    virtual void renderSk(kCanvas* canvas) = 0;

    void initialize();
    void bindSkia(int width, int height);

private:
    void rebind();
    void releaseSurface();
    void releaseGL();
    void clearFramebuffer();

    bool mRebind = false;
    GLImagePresenter mPresenter;
    // the canvas paints into the image: it goes first
    QImage mImage;
    std::unique_ptr<kCanvas> mCanvas;
    bool mFailNextRebind = false;
    int mBindCount = 0;
    QMetaObject::Connection mContextGone;
};

#endif // GLWINDOW_H

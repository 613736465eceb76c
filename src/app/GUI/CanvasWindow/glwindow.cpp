/*
 * Gives subclasses a kCanvas to draw on in renderSk and shows the result through OpenGL. The
 * canvas paints into mImage, which mPresenter uploads to a texture of the same size. Resizing and
 * showing only set mRebind; the next paintGL replaces image, texture and canvas while the context
 * is current. initializeGL must succeed first, and releaseGL drops everything again when the
 * context or the window goes.
 */
#include "glwindow.h"

#include "Graphics/kcanvas.h"
#include "exceptions.h"
#include "glhelpers.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>

namespace {

GLWindow::ShareContextSource gShareContextSource;
GLWindow::FunctionResolver gFunctionResolver;

QOpenGLContext* shareContext()
{
    // An installed source takes precedence; otherwise Qt's global share context is used, which may
    // be null.
    return gShareContextSource ? gShareContextSource() : QOpenGLContext::globalShareContext();
}

bool resolveFunctions(QOpenGLFunctions_3_3_Core* const gl)
{
    return gFunctionResolver ? gFunctionResolver(gl) : gl->initializeOpenGLFunctions();
}

} // namespace

// kelogui is a static library: its resources are linked only when something asks for them
static void initResources()
{
    // The static initialiser runs once however many windows are made. Q_INIT_RESOURCE cannot be
    // used inside a namespace, so this function stands outside the unnamed one.
    static const bool done = []() {
        Q_INIT_RESOURCE(guiresources);
        return true;
    }();
    Q_UNUSED(done)
}

GLWindow::GLWindow(QWidget* const parent) : QOpenGLWidget(parent)
{
    initResources();
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

GLWindow::~GLWindow()
{
    // The base destructor destroys the context; still connected, its signal would call releaseGL
    // on an object whose members are already gone.
    disconnect(mContextGone);
    releaseGL();
}

void GLWindow::queueRepaint(QWidget* const widget)
{
    // The widget is the timer's context object, so the call is dropped if the widget is destroyed
    // first.
    QTimer::singleShot(1, Qt::PreciseTimer, widget, [widget]() { widget->update(); });
}

GLWindow::ShareContextSource GLWindow::sSetShareContextSource(const ShareContextSource& source)
{
    // Hands back the previous source so the caller can restore it; an empty one brings back the
    // default.
    return std::exchange(gShareContextSource, source);
}

GLWindow::FunctionResolver GLWindow::sSetFunctionResolver(const FunctionResolver& resolver)
{
    return std::exchange(gFunctionResolver, resolver);
}

void GLWindow::initializeGL()
{
    // moved to another top-level window, the widget gets a new context
    disconnect(mContextGone);
    // At this signal the context still exists, so its objects can be deleted properly.
    mContextGone =
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this]() { releaseGL(); });
    try {
        QOpenGLContext* const share = shareContext();
        if (!share)
            RuntimeThrow("Application-wide shared OpenGL context not found");
        if (!QOpenGLContext::areSharing(context(), share))
            context()->setShareContext(share);
        if (!resolveFunctions(this)) {
            RuntimeThrow("Initializing OpenGL 3.3 functions failed. "
                         "Make sure your GPU supports OpenGL 3.3.");
        }
        initialize();
    } catch (const std::exception& e) {
        gPrintExceptionFatal(e);
    }
}

void GLWindow::initialize()
{
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The presenter's vertex array is built over this buffer, so it must exist beforehand.
    if (GL_TEXTURED_SQUARE_VBO == 0)
        RuntimeThrow("The shared textured square buffer is missing.");
    try {
        mPresenter.initialize(this);
    } catch (...) {
        RuntimeThrow("Failed to make GrContext.");
    }
    try {
        bindSkia(width(), height());
    } catch (...) {
        RuntimeThrow("Failed to bind SKIA.");
    }
}

void GLWindow::bindSkia(const int width, const int height)
{
    // The old surface goes first: whether the size is empty or a step below fails, no canvas of
    // the former size remains.
    releaseSurface();
    mBindCount++;
    // a widget of no size has nothing to show
    if (width <= 0 || height <= 0)
        return;
    try {
        if (mFailNextRebind) {
            // Cleared before throwing, so just one bind fails.
            mFailNextRebind = false;
            RuntimeThrow("Made to fail");
        }
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            RuntimeThrow("No image of " + std::to_string(width) + " x " + std::to_string(height));
        // The texture is made before the members are set; the canvas comes last, so its presence
        // tells paintGL that the surface is complete.
        mPresenter.allocate(this, image.size());
        mImage = image;
        mCanvas = std::make_unique<kCanvas>(&mImage);
    } catch (...) {
        releaseSurface();
        RuntimeThrow("Failed to wrap buffer into SkSurface.");
    }
}

void GLWindow::resizeGL(int, int)
{
    // Just a mark: several resizes before one paint cost a single rebind, which reads the size
    // current by then.
    mRebind = true;
    try {
        update();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void GLWindow::showEvent(QShowEvent* const event)
{
    resizeGL(width(), height());
    queueRepaint(this);
    QWidget::showEvent(event);
}

void GLWindow::paintGL()
{
    try {
        if (mRebind)
            rebind();
        // after a failed rebind nothing is drawn until one succeeds
        if (!mCanvas)
            return clearFramebuffer();
        // The canvas lives across frames. A renderSk that threw may have left saved states and a
        // matrix behind, which must not affect this frame.
        mCanvas->restoreToCount(1);
        mCanvas->resetMatrix();
        mCanvas->clear(Qt::black);
        renderSk(mCanvas.get());
        mPresenter.present(this, mImage);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void GLWindow::rebind()
{
    // Cleared before the attempt, so a failing bind is not repeated and reported at every paint;
    // the next resize or show asks again.
    mRebind = false;
    // the start-up failed and was reported: there is nothing to bind to
    if (!mPresenter.isInitialized())
        return;
    try {
        bindSkia(width(), height());
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

// through the context's own functions: after a failed start-up ours may be unresolved
void GLWindow::clearFramebuffer()
{
    QOpenGLFunctions* const gl = context()->functions();
    gl->glViewport(0, 0, width(), height());
    gl->glClearColor(0.f, 0.f, 0.f, 1.f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

void GLWindow::releaseSurface()
{
    // The canvas points at mImage, so it has to go before the image is replaced.
    mCanvas.reset();
    mImage = QImage();
    // Deleting a texture needs a current context; without one the texture is left to a later
    // release.
    if (mPresenter.textureSize().isValid() && QOpenGLContext::currentContext())
        mPresenter.releaseTexture(this);
}

void GLWindow::releaseGL()
{
    mCanvas.reset();
    mImage = QImage();
    // With nothing on the GPU there is no need to make the context current, as after a failed
    // start-up or a second call.
    if (!mPresenter.isInitialized() && !mPresenter.textureSize().isValid())
        return;
    // The destructor and the context's signal arrive outside painting, when this context need not
    // be current.
    makeCurrent();
    mPresenter.release(this);
    doneCurrent();
}

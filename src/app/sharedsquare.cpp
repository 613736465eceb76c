/*
 * Builds the textured square's vertex buffer on a throwaway context, whose share group keeps the
 * buffer alive for the drawing contexts.
 */
#include "sharedsquare.h"

#include "exceptions.h"
#include "glhelpers.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

void gMakeSharedTexturedSquare()
{
    // A nonzero buffer name doubles as the done flag, so a repeat call needs no context.
    if (GL_TEXTURED_SQUARE_VBO)
        return;
    // Null unless Qt::AA_ShareOpenGLContexts was set before the application object was built.
    QOpenGLContext* const share = QOpenGLContext::globalShareContext();
    if (!share)
        RuntimeThrow("Application-wide shared OpenGL context not found");
    QOffscreenSurface surface;
    surface.setFormat(share->format());
    surface.create();
    // Declared after the surface, so it is destroyed first, while the surface still exists.
    QOpenGLContext context;
    context.setFormat(share->format());
    context.setShareContext(share);
    if (!context.create() || !context.makeCurrent(&surface))
        RuntimeThrow("No OpenGL context to make the shared buffers on");
    QOpenGLFunctions_3_3_Core gl;
    if (!gl.initializeOpenGLFunctions()) {
        context.doneCurrent();
        RuntimeThrow("Initializing OpenGL 3.3 functions failed. "
                     "Make sure your GPU supports OpenGL 3.3.");
    }
    try {
        iniTexturedVShaderVBO(&gl);
    } catch (...) {
        context.doneCurrent();
        throw;
    }
    // the buffer outlives this context in the share group; it must be complete first
    gl.glFinish();
    context.doneCurrent();
}

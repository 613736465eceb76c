#include "glwidget.h"

#include "exceptions.h"
#include "glhelpers.h"
#include "sizesetter.h"

namespace {
GLWidget::FunctionsResolver gResolver;
}

GLWidget::GLWidget(QWidget* const parent) : QOpenGLWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    const int side = kSizesUI::widget.get();
    setMinimumSize(side, side);
}

GLWidget::~GLWidget()
{
    if (!mPlainSquareVAO)
        return;
    makeCurrent();
    glDeleteVertexArrays(1, &mPlainSquareVAO);
    doneCurrent();
}

void GLWidget::sSetFunctionsResolver(const FunctionsResolver& resolver)
{
    gResolver = resolver;
}

void GLWidget::initializeGL()
{
    // Qt calls this from its paint and resize handling, which an exception must not cross;
    // a widget whose set-up failed stays without its array and draws nothing.
    try {
        const bool resolved = gResolver ? gResolver(this) : initializeOpenGLFunctions();
        if (!resolved) {
            RuntimeThrow("Initializing OpenGL 3.3 functions failed. "
                         "Make sure your GPU supports OpenGL 3.3.");
        }
        glClearColor(0, 0, 0, 1);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        iniPlainVShaderVAO(this, mPlainSquareVAO);
    } catch (...) {
        gPrintExceptionCritical(std::current_exception());
    }
}

void GLWidget::drawPlainSquare()
{
    glBindVertexArray(mPlainSquareVAO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

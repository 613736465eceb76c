#ifndef GLWIDGET_H
#define GLWIDGET_H

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWidget>

#include <functional>

// An OpenGL widget drawing full-viewport squares with the shared colour programs; it owns
// the square's vertex array, which contexts do not share.
class GLWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core
{
public:
    explicit GLWidget(QWidget* parent = nullptr);
    ~GLWidget() override;

    // false until initializeGL has run, and after a failed set-up
    bool isGLReady() const { return mPlainSquareVAO != 0; }

    // Replaces the resolution of the function table (true when resolved), so that a
    // failing driver can be tried; an empty resolver restores the real one.
    using FunctionsResolver = std::function<bool(QOpenGLFunctions_3_3_Core* functions)>;
    static void sSetFunctionsResolver(const FunctionsResolver& resolver);

protected:
    void initializeGL() override;
    // the square over the current viewport
    void drawPlainSquare();

private:
    GLuint mPlainSquareVAO = 0;
};

#endif // GLWIDGET_H

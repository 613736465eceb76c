#include "switchablecontext.h"

void SwitchableContext::switchToOpenGL(QOpenGLFunctions_3_3_Core* gl)
{
    if(mMode == Mode::gl) return;
    mMode = Mode::gl;
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

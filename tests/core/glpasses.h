#ifndef GLPASSES_H
#define GLPASSES_H

#include "glhelpers.h"
#include "gpurendertools.h"

#include <QTemporaryFile>
#include <QTextStream>

// A fragment shader that turns (r, g, b) into (g, b, r), written to the file.
inline bool writeRotateShader(QTemporaryFile& file)
{
    if (!file.open())
        return false;
    QTextStream(&file) << "#version 330 core\n"
                          "in vec2 texCoord;\nout vec4 fragColor;\nuniform sampler2D tex;\n"
                          "void main() { fragColor = texture(tex, texCoord).gbra; }\n";
    file.close();
    return true;
}

// One raw OpenGL pass of the stage through the shader of that file.
inline void rotatePass(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools,
                       const QString& fragPath)
{
    GLuint program = 0;
    gIniProgram(gl, program, GL_TEXTURED_VERT, fragPath);
    tools.switchToOpenGL(gl);
    tools.requestTargetFbo().bind(gl);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glUseProgram(program);
    gl->glUniform1i(gl->glGetUniformLocation(program, "tex"), 0);
    gl->glActiveTexture(GL_TEXTURE0);
    tools.getSrcTexture().bind(gl);
    gl->glBindVertexArray(tools.getSquareVAO());
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    tools.swapTextures();
    gl->glDeleteProgram(program);
}

#endif // GLPASSES_H

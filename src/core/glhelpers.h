#ifndef GLHELPERS_H
#define GLHELPERS_H

#include <QOpenGLFunctions_3_3_Core>
#include <QString>

// Buffers of the two full-screen squares; shared by every context of the share
// group, so they are made once.
extern GLuint GL_TEXTURED_SQUARE_VBO;
extern GLuint GL_PLAIN_SQUARE_VBO;

void iniTexturedVShaderVBO(QOpenGLFunctions_3_3_Core* gl);
void iniPlainVShaderVBO(QOpenGLFunctions_3_3_Core* gl);
// Vertex arrays are not shared between contexts: each context makes its own.
void iniTexturedVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao);
void iniPlainVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao);

void checkGLErrors(QOpenGLFunctions_3_3_Core* gl, const QString& message);

#endif // GLHELPERS_H

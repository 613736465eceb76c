#ifndef GLHELPERS_H
#define GLHELPERS_H

#include "surfaceformat.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QString>

#include <string>

// Shared OpenGL 3.3 core utilities. Every function runs on the thread whose
// context is current. The two full-screen squares are triangle strips of four
// vertices: position at attribute 0, texture coordinates at attribute 1.

// Written once on the set-up context, whose buffers the later contexts share.
extern GLuint GL_TEXTURED_SQUARE_VBO;
extern GLuint GL_PLAIN_SQUARE_VBO;

extern const QString GL_TEXTURED_VERT; // ":/shaders/textured.vert"
extern const QString GL_PLAIN_VERT;    // ":/shaders/plain.vert"

void iniTexturedVShaderVBO(QOpenGLFunctions_3_3_Core* gl);
void iniPlainVShaderVBO(QOpenGLFunctions_3_3_Core* gl);

// Vertex arrays are not shared between contexts: each drawing context makes its own.
// The new array stays bound.
void iniTexturedVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao);
void iniPlainVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao);

// Builds and links a program from two shader files (resource paths allowed).
// On failure the program id, when one was made, is left in program unusable.
void gIniProgram(QOpenGLFunctions_3_3_Core* gl, GLuint& program, const QString& vertexPath,
                 const QString& fragmentPath);

// type is "VERTEX", "FRAGMENT" (id is a shader) or "PROGRAM" (id is a program).
void checkCompileErrors(QOpenGLFunctions_3_3_Core* gl, const GLuint& id, const std::string& type);

// Fails with the message and the first pending error code, if any.
void checkGLErrors(QOpenGLFunctions_3_3_Core* gl, const QString& message = QString());

#endif // GLHELPERS_H

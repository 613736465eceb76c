#include "glhelpers.h"

#include "exceptions.h"

GLuint GL_TEXTURED_SQUARE_VBO = 0;
GLuint GL_PLAIN_SQUARE_VBO = 0;

// Triangle strip over the whole viewport: x, y, z, u, v.
static const GLfloat gTexturedSquare[] = {
    1.f, -1.f, 0.f, 1.f, 0.f,
    1.f, 1.f, 0.f, 1.f, 1.f,
    -1.f, -1.f, 0.f, 0.f, 0.f,
    -1.f, 1.f, 0.f, 0.f, 1.f,
};

static const GLfloat gPlainSquare[] = {
    1.f, -1.f, 0.f,
    1.f, 1.f, 0.f,
    -1.f, -1.f, 0.f,
    -1.f, 1.f, 0.f,
};

static void iniVBO(QOpenGLFunctions_3_3_Core* gl, GLuint& vbo, const GLfloat* data,
                   const GLsizeiptr size)
{
    gl->glGenBuffers(1, &vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl->glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
}

void iniTexturedVShaderVBO(QOpenGLFunctions_3_3_Core* gl)
{
    iniVBO(gl, GL_TEXTURED_SQUARE_VBO, gTexturedSquare, sizeof(gTexturedSquare));
    checkGLErrors(gl, "Error initializing Textured Vertex Shader VBO.");
}

void iniPlainVShaderVBO(QOpenGLFunctions_3_3_Core* gl)
{
    iniVBO(gl, GL_PLAIN_SQUARE_VBO, gPlainSquare, sizeof(gPlainSquare));
    checkGLErrors(gl, "Error initializing Plain Vertex Shader VBO.");
}

void iniTexturedVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao)
{
    gl->glGenVertexArrays(1, &vao);
    if(vao == 0) RuntimeThrow("glGenVertexArrays failed");
    gl->glBindVertexArray(vao);
    gl->glBindBuffer(GL_ARRAY_BUFFER, GL_TEXTURED_SQUARE_VBO);
    const GLsizei stride = 5 * sizeof(GLfloat);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(GLfloat)));
    gl->glEnableVertexAttribArray(0);
    gl->glEnableVertexAttribArray(1);
    checkGLErrors(gl, "Error initializing Textured Vertex Shader VAO.");
}

void iniPlainVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao)
{
    gl->glGenVertexArrays(1, &vao);
    if(vao == 0) RuntimeThrow("glGenVertexArrays failed");
    gl->glBindVertexArray(vao);
    gl->glBindBuffer(GL_ARRAY_BUFFER, GL_PLAIN_SQUARE_VBO);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);
    gl->glEnableVertexAttribArray(0);
    checkGLErrors(gl, "Error initializing Plain Vertex Shader VAO.");
}

void checkGLErrors(QOpenGLFunctions_3_3_Core* gl, const QString& message)
{
    const GLenum error = gl->glGetError();
    if(error == GL_NO_ERROR) return;
    const QString sep = message.isEmpty() ? QString() : QStringLiteral("\n");
    RuntimeThrow(message + sep + "OpenGL error " + QString::number(error));
}

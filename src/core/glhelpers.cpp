/*
 * Sets up the OpenGL objects for drawing a full-screen square: vertex buffers, the vertex arrays
 * that read them, and programs built from shader files. The buffers live in two global ids, so a
 * buffer function must run before the vertex array function that binds its id. Failures leave as
 * exceptions: the lower-level helpers throw, and gIniProgram catches and throws again with the
 * failed stage named, keeping the first error nested.
 */
#include "glhelpers.h"

#include "exceptions.h"

#include <QFile>

GLuint GL_TEXTURED_SQUARE_VBO = 0;
GLuint GL_PLAIN_SQUARE_VBO = 0;

const QString GL_TEXTURED_VERT = ":/shaders/textured.vert";
const QString GL_PLAIN_VERT = ":/shaders/plain.vert";

namespace {

// Triangle-strip order.
// clang-format off
const GLfloat gTexturedSquare[] = {
    // x, y, z, u, v
    1.f, -1.f, 0.f, 1.f, 0.f,
    1.f, 1.f, 0.f, 1.f, 1.f,
    -1.f, -1.f, 0.f, 0.f, 0.f,
    -1.f, 1.f, 0.f, 0.f, 1.f,
};

const GLfloat gPlainSquare[] = {
    1.f, -1.f, 0.f,
    1.f, 1.f, 0.f,
    -1.f, -1.f, 0.f,
    -1.f, 1.f, 0.f,
};
// clang-format on

void iniVBO(QOpenGLFunctions_3_3_Core* gl, GLuint& vbo, const GLfloat* data, GLsizeiptr size)
{
    gl->glGenBuffers(1, &vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl->glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
}

QByteArray readShader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RuntimeThrow("Could not open " + path);
    return file.readAll();
}

void compileShader(QOpenGLFunctions_3_3_Core* gl, GLuint shader, const QByteArray& source,
                   const std::string& type)
{
    const char* text = source.constData();
    // With an explicit length GL does not look for a terminating zero in the source.
    const GLint length = source.size();
    gl->glShaderSource(shader, 1, &text, &length);
    gl->glCompileShader(shader);
    checkCompileErrors(gl, shader, type);
}

void checkLinked(QOpenGLFunctions_3_3_Core* gl, GLuint program)
{
    try {
        checkCompileErrors(gl, program, "PROGRAM");
    } catch (...) {
        RuntimeThrow("Error linking program.");
    }
}

} // namespace

void iniTexturedVShaderVBO(QOpenGLFunctions_3_3_Core* gl)
{
    // sizeof sees the array itself here, 20 floats; inside iniVBO the data is only a pointer,
    // hence the size argument.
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
    if (vao == 0)
        RuntimeThrow("glGenVertexArrays failed");
    gl->glBindVertexArray(vao);
    // glVertexAttribPointer records the buffer bound at the time of the call, so this bind must
    // come before both attribute set-ups.
    gl->glBindBuffer(GL_ARRAY_BUFFER, GL_TEXTURED_SQUARE_VBO);
    const GLsizei stride = 5 * sizeof(GLfloat);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl->glEnableVertexAttribArray(0);
    // Each vertex is 5 floats: the position starts at byte 0 and the texture coordinates after 3
    // floats, at byte 12 of a 20-byte stride.
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(GLfloat)));
    gl->glEnableVertexAttribArray(1);
    checkGLErrors(gl, "Error initializing Textured Vertex Shader VAO.");
}

void iniPlainVShaderVAO(QOpenGLFunctions_3_3_Core* gl, GLuint& vao)
{
    gl->glGenVertexArrays(1, &vao);
    if (vao == 0)
        RuntimeThrow("glGenVertexArrays failed");
    gl->glBindVertexArray(vao);
    gl->glBindBuffer(GL_ARRAY_BUFFER, GL_PLAIN_SQUARE_VBO);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);
    gl->glEnableVertexAttribArray(0);
    checkGLErrors(gl, "Error initializing Plain Vertex Shader VAO.");
}

void checkCompileErrors(QOpenGLFunctions_3_3_Core* gl, const GLuint& id, const std::string& type)
{
    // Stays 0 if GL rejects the query, so an id of 0 from a failed glCreateShader is reported as a
    // compile failure as well.
    GLint success = 0;
    GLchar log[1024] = {0};
    if (type != "PROGRAM") {
        gl->glGetShaderiv(id, GL_COMPILE_STATUS, &success);
        if (success)
            return;
        gl->glGetShaderInfoLog(id, sizeof(log), nullptr, log);
        RuntimeThrow("ERROR::SHADER_COMPILATION_ERROR of type: " + type + "\n" + log);
    } else {
        gl->glGetProgramiv(id, GL_LINK_STATUS, &success);
        if (success)
            return;
        gl->glGetProgramInfoLog(id, sizeof(log), nullptr, log);
        RuntimeThrow("ERROR::PROGRAM_LINKING_ERROR of type: " + type + "\n" + log);
    }
}

void checkGLErrors(QOpenGLFunctions_3_3_Core* gl, const QString& message)
{
    // glGetError also reports an error left by an earlier unchecked call on this context, so a
    // check can fail for something done before the step its message names.
    const GLenum error = gl->glGetError();
    if (error == GL_NO_ERROR)
        return;
    const QString prefix = message.isEmpty() ? QString() : message + "\n";
    RuntimeThrow(prefix + "OpenGL error " + QString::number(error));
}

void gIniProgram(QOpenGLFunctions_3_3_Core* gl, GLuint& program, const QString& vertexPath,
                 const QString& fragmentPath)
{
    // Registers the built-in files by hand, because a linker may drop the automatic registration
    // when they sit in a static library; it must come before readShader opens a ":/" path.
    Q_INIT_RESOURCE(coreresources);

    QByteArray vertexSource;
    QByteArray fragmentSource;
    try {
        vertexSource = readShader(vertexPath);
        fragmentSource = readShader(fragmentPath);
    } catch (...) {
        RuntimeThrow("Could not load shader data from file.");
    }

    // Shader objects never outlive the build, whether it succeeds or not.
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    // Captures by reference, so it sees the ids as they are when called: after a vertex failure
    // fragmentShader is still 0 and is skipped.
    const auto deleteShaders = [&]() {
        if (vertexShader)
            gl->glDeleteShader(vertexShader);
        if (fragmentShader)
            gl->glDeleteShader(fragmentShader);
    };
    try {
        vertexShader = gl->glCreateShader(GL_VERTEX_SHADER);
        compileShader(gl, vertexShader, vertexSource, "VERTEX");
    } catch (...) {
        deleteShaders();
        RuntimeThrow("Error compiling vertex shader.");
    }
    try {
        fragmentShader = gl->glCreateShader(GL_FRAGMENT_SHADER);
        compileShader(gl, fragmentShader, fragmentSource, "FRAGMENT");
    } catch (...) {
        deleteShaders();
        RuntimeThrow("Error compiling fragment shader.");
    }

    program = gl->glCreateProgram();
    if (program == 0) {
        deleteShaders();
        RuntimeThrow("Error while creating program");
    }
    gl->glAttachShader(program, vertexShader);
    gl->glAttachShader(program, fragmentShader);
    gl->glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program lets go of it. Doing
    // this before checkLinked means a link failure cannot skip it.
    deleteShaders();
    checkLinked(gl, program);
}

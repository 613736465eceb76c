#ifndef COLORWIDGETSHADERS_H
#define COLORWIDGETSHADERS_H

#include <QOpenGLFunctions_3_3_Core>
#include <QString>

#include <vector>

// The programs the colour and gradient editors draw their strips and swatches with, built
// once on the effects loader's context and shared with every widget's context. Each draws
// one full-viewport square; a location is -1 where the program has no such uniform.

// A strip of one channel, with the handle band of the current value.
struct ColorProgram
{
    GLuint fID = 0;
    GLint fHSVColorLoc = -1;
    GLint fRGBColorLoc = -1;
    GLint fHSLColorLoc = -1;
    GLint fCurrentValueLoc = -1;
    GLint fHandleWidthLoc = -1;
    GLint fLightHandleLoc = -1;
    GLint fMeshSizeLoc = -1;
};

struct PlainColorProgram
{
    GLuint fID = 0;
    GLint fRGBAColorLoc = -1;
    GLint fMeshSizeLoc = -1;
};

struct BorderProgram
{
    GLuint fID = 0;
    GLint fBorderSizeLoc = -1;
    GLint fBorderColorLoc = -1;
};

struct DoubleBorderProgram
{
    GLuint fID = 0;
    GLint fInnerBorderSizeLoc = -1;
    GLint fInnerBorderColorLoc = -1;
    GLint fOuterBorderSizeLoc = -1;
    GLint fOuterBorderColorLoc = -1;
};

struct GradientProgram
{
    GLuint fID = 0;
    GLint fRGBAColor1Loc = -1;
    GLint fRGBAColor2Loc = -1;
    GLint fMeshSizeLoc = -1;
};

extern ColorProgram HUE_PROGRAM;
extern ColorProgram HSV_SATURATION_PROGRAM;
extern ColorProgram VALUE_PROGRAM;
extern ColorProgram HSL_SATURATION_PROGRAM;
extern ColorProgram LIGHTNESS_PROGRAM;
extern ColorProgram RED_PROGRAM;
extern ColorProgram GREEN_PROGRAM;
extern ColorProgram BLUE_PROGRAM;
extern ColorProgram ALPHA_PROGRAM;
extern PlainColorProgram PLAIN_PROGRAM;
extern BorderProgram BORDER_PROGRAM;
extern DoubleBorderProgram DOUBLE_BORDER_PROGRAM;
extern GradientProgram GRADIENT_PROGRAM;

// The caller's context is current. Stops at the first failure; what was built stays.
void iniColorPrograms(QOpenGLFunctions_3_3_Core* gl);
void iniColorProgram(QOpenGLFunctions_3_3_Core* gl, ColorProgram& program,
                     const QString& vertexPath, const QString& fragmentPath);
void iniPlainColorProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder);
void iniBorderProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder);
void iniDoubleBorderProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder);
void iniGradientProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder);

// The thirteen program names, 0 where a program is not built.
std::vector<GLuint> colorProgramIds();
// Deletes the programs on the current context and forgets their names.
void deleteColorPrograms(QOpenGLFunctions_3_3_Core* gl);

#endif // COLORWIDGETSHADERS_H

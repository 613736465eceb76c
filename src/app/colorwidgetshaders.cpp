/*
 * Builds the shader programs of the colour and gradient widgets and keeps their names and uniform
 * locations in globals. iniColorPrograms drives the whole build: it registers the shader
 * resources, then fills the nine channel programs from a table and the remaining four through a
 * function each. programIdPlaces lists where each name is stored, and both colorProgramIds and
 * deleteColorPrograms walk that one list. Building and deleting need a current context, which the
 * caller provides.
 */
#include "colorwidgetshaders.h"

#include "exceptions.h"
#include "glhelpers.h"

ColorProgram HUE_PROGRAM;
ColorProgram HSV_SATURATION_PROGRAM;
ColorProgram VALUE_PROGRAM;
ColorProgram HSL_SATURATION_PROGRAM;
ColorProgram LIGHTNESS_PROGRAM;
ColorProgram RED_PROGRAM;
ColorProgram GREEN_PROGRAM;
ColorProgram BLUE_PROGRAM;
ColorProgram ALPHA_PROGRAM;
PlainColorProgram PLAIN_PROGRAM;
BorderProgram BORDER_PROGRAM;
DoubleBorderProgram DOUBLE_BORDER_PROGRAM;
GradientProgram GRADIENT_PROGRAM;

// Resources of a static library are registered by hand, outside any namespace.
static void initResources()
{
    // Has to run before the first shader is read, because paths under ":/colorwidgetshaders/"
    // resolve only once the resource is registered.
    Q_INIT_RESOURCE(colorwidgetshaders);
}

namespace {

// Gives -1 when the linked program has no active uniform of that name, which is no error in
// OpenGL. That lets the channel programs share one struct although their fragment shaders differ.
GLint location(QOpenGLFunctions_3_3_Core* gl, const GLuint program, const char* name)
{
    return gl->glGetUniformLocation(program, name);
}

// Builds a program of the plain vertex shader and one fragment shader; a failure comes
// out nested in message, in the name of the caller.
void buildProgram(QOpenGLFunctions_3_3_Core* gl, GLuint& id, const QString& fragmentPath,
                  const char* function, const char* message)
{
    // The caller passes its own __func__, since here it would read buildProgram; the line and file
    // reported are still those of this helper.
    try {
        gIniProgram(gl, id, GL_PLAIN_VERT, fragmentPath);
    } catch (...) {
        gThrowNested(gFailureText(__LINE__, __FILE__, function, message));
    }
}

// Every program's names, in the order they are built.
std::vector<GLuint*> programIdPlaces()
{
    // Pointers to the fields rather than the numbers, so that deleteColorPrograms can reset them.
    // A new program must be entered here as well, or it is neither reported nor deleted.
    return {&HUE_PROGRAM.fID,          &HSV_SATURATION_PROGRAM.fID,
            &VALUE_PROGRAM.fID,        &HSL_SATURATION_PROGRAM.fID,
            &LIGHTNESS_PROGRAM.fID,    &RED_PROGRAM.fID,
            &GREEN_PROGRAM.fID,        &BLUE_PROGRAM.fID,
            &ALPHA_PROGRAM.fID,        &PLAIN_PROGRAM.fID,
            &GRADIENT_PROGRAM.fID,     &BORDER_PROGRAM.fID,
            &DOUBLE_BORDER_PROGRAM.fID};
}

} // namespace

void iniColorProgram(QOpenGLFunctions_3_3_Core* gl, ColorProgram& program,
                     const QString& vertexPath, const QString& fragmentPath)
{
    try {
        // The name has to be there before the lookups below, as locations belong to a linked
        // program and must be fetched again if it is ever rebuilt.
        gIniProgram(gl, program.fID, vertexPath, fragmentPath);
        program.fHSVColorLoc = location(gl, program.fID, "HSVColor");
        program.fRGBColorLoc = location(gl, program.fID, "RGBColor");
        program.fHSLColorLoc = location(gl, program.fID, "HSLColor");
        program.fCurrentValueLoc = location(gl, program.fID, "currentValue");
        program.fHandleWidthLoc = location(gl, program.fID, "handleWidth");
        program.fLightHandleLoc = location(gl, program.fID, "lightHandle");
        program.fMeshSizeLoc = location(gl, program.fID, "meshSize");
        checkGLErrors(gl, "");
    } catch (...) {
        RuntimeThrow("Error initializing color program.");
    }
}

void iniPlainColorProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder)
{
    auto& program = PLAIN_PROGRAM;
    // A throw from here leaves the locations below at their previous values, which are -1 on a
    // first build.
    buildProgram(gl, program.fID, folder + "plain.frag", __func__,
                 "Error initializing plain color program.");
    program.fRGBAColorLoc = location(gl, program.fID, "RGBAColor");
    program.fMeshSizeLoc = location(gl, program.fID, "meshSize");
}

void iniBorderProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder)
{
    auto& program = BORDER_PROGRAM;
    buildProgram(gl, program.fID, folder + "border.frag", __func__,
                 "Error initializing border program.");
    program.fBorderSizeLoc = location(gl, program.fID, "borderSize");
    program.fBorderColorLoc = location(gl, program.fID, "borderColor");
}

void iniDoubleBorderProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder)
{
    auto& program = DOUBLE_BORDER_PROGRAM;
    buildProgram(gl, program.fID, folder + "doubleborder.frag", __func__,
                 "Error initializing double border program.");
    program.fInnerBorderSizeLoc = location(gl, program.fID, "innerBorderSize");
    program.fInnerBorderColorLoc = location(gl, program.fID, "innerBorderColor");
    program.fOuterBorderSizeLoc = location(gl, program.fID, "outerBorderSize");
    program.fOuterBorderColorLoc = location(gl, program.fID, "outerBorderColor");
}

void iniGradientProgram(QOpenGLFunctions_3_3_Core* gl, const QString& folder)
{
    auto& program = GRADIENT_PROGRAM;
    buildProgram(gl, program.fID, folder + "gradient.frag", __func__,
                 "Error initializing gradient program.");
    program.fRGBAColor1Loc = location(gl, program.fID, "RGBAColor1");
    program.fRGBAColor2Loc = location(gl, program.fID, "RGBAColor2");
    program.fMeshSizeLoc = location(gl, program.fID, "meshSize");
}

void iniColorPrograms(QOpenGLFunctions_3_3_Core* gl)
{
    initResources();
    const QString folder = ":/colorwidgetshaders/";
    // Each entry pairs a program with its fragment shader's file name, appended to the folder:
    // "hue.frag" is read from ":/colorwidgetshaders/hue.frag".
    const std::pair<ColorProgram*, const char*> channels[] = {
        {&HUE_PROGRAM, "hue.frag"},
        {&HSV_SATURATION_PROGRAM, "hsv_saturation.frag"},
        {&VALUE_PROGRAM, "value.frag"},
        {&HSL_SATURATION_PROGRAM, "hsl_saturation.frag"},
        {&LIGHTNESS_PROGRAM, "lightness.frag"},
        {&RED_PROGRAM, "red.frag"},
        {&GREEN_PROGRAM, "green.frag"},
        {&BLUE_PROGRAM, "blue.frag"},
        {&ALPHA_PROGRAM, "alpha.frag"}};
    // One failure ends the build. If "value.frag" fails, the third entry, the two programs before
    // it keep their names and those from HSL_SATURATION_PROGRAM on stay 0 on a first run;
    // deleteColorPrograms copes with such a mix.
    try {
        for (const auto& channel : channels)
            iniColorProgram(gl, *channel.first, GL_PLAIN_VERT, folder + channel.second);
        // The gradient comes ahead of the two borders, the same order as in programIdPlaces; keep
        // the two in step.
        iniPlainColorProgram(gl, folder);
        iniGradientProgram(gl, folder);
        iniBorderProgram(gl, folder);
        iniDoubleBorderProgram(gl, folder);
    } catch (...) {
        RuntimeThrow("Error initializing color programs.");
    }
}

std::vector<GLuint> colorProgramIds()
{
    // The result is a copy of the numbers at this moment, so it goes stale once the programs are
    // deleted or rebuilt.
    std::vector<GLuint> ids;
    for (const auto place : programIdPlaces())
        ids.push_back(*place);
    return ids;
}

void deleteColorPrograms(QOpenGLFunctions_3_3_Core* gl)
{
    for (const auto place : programIdPlaces()) {
        if (*place)
            gl->glDeleteProgram(*place);
        *place = 0;
    }
}

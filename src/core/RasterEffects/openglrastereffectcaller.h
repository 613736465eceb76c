#ifndef OPENGLRASTEREFFECTCALLER_H
#define OPENGLRASTEREFFECTCALLER_H

#include "rastereffectcaller.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QString>

#include <array>
#include <string>

// Makes current the program of the textured square's vertex shader and the fragment
// shader, built first unless built is set; returns whether it was built now. A build that
// fails throws failure nested around the cause, frees what it made and leaves built
// unset, so the next pass tries again. GPU thread only.
bool gUseEffectProgram(QOpenGLFunctions_3_3_Core* gl, bool& built, GLuint& programId,
                       const QString& fragmentPath, const std::string& failure);

class GpuRenderTools;

// Draws the square with the current program, the source texture on unit 0, into the bound
// target, and hands the drawing on as the next source.
void drawSourceSquare(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools);

// One pass that brings every channel down to its alpha, so that what a pass written
// elsewhere (a plug-in's, a user's shader) hands on is valid premultiplied colour.
void clampOnGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools);

// The caller of an effect whose GPU pass is one fragment shader drawn once over the
// source. The program of each effect class is built on its first GPU pass and kept in
// statics of the class's caller, which only the GPU thread touches; a build that
// fails leaves it unbuilt, so the next pass tries again.
class OpenGLRasterEffectCaller : public RasterEffectCaller
{
public:
    OpenGLRasterEffectCaller(bool& programBuilt, GLuint& programId, const QString& shaderPath,
                             HardwareSupport hwSupport, bool forceMargin, const QMargins& margin);

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override;

protected:
    // the class's uniform locations, looked up once with the program current
    virtual void iniVars(QOpenGLFunctions_3_3_Core* gl) const = 0;
    // this frame's values, set on every pass with the program current
    virtual void setVars(QOpenGLFunctions_3_3_Core* gl) const = 0;

private:
    void iniProgram(QOpenGLFunctions_3_3_Core* gl);

    bool& mProgramBuilt;
    GLuint& mProgramId;
    const QString mShaderPath;
};

// The caller of an effect whose shader takes Count float uniforms. Each Caller class
// keeps its own program and uniform locations (statics of this template made for it);
// the locations are found by name once, and every pass sets the values uniformValues
// gives, in the names' order.
template <typename Caller, int Count> class UniformsEffectCaller : public OpenGLRasterEffectCaller
{
public:
    using Names = std::array<const char*, Count>;
    using Values = std::array<float, Count>;

protected:
    UniformsEffectCaller(const QString& shaderPath, const HardwareSupport hwSupport,
                         const Names& names)
        : OpenGLRasterEffectCaller(sProgramBuilt, sProgramId, shaderPath, hwSupport, false,
                                   QMargins()),
          mNames(names)
    {
    }

    virtual Values uniformValues() const = 0;

private:
    void iniVars(QOpenGLFunctions_3_3_Core* const gl) const final
    {
        for (int i = 0; i < Count; i++)
            sLocations[i] = gl->glGetUniformLocation(sProgramId, mNames[i]);
    }
    void setVars(QOpenGLFunctions_3_3_Core* const gl) const final
    {
        const Values values = uniformValues();
        for (int i = 0; i < Count; i++)
            gl->glUniform1f(sLocations[i], values[i]);
    }

    static inline bool sProgramBuilt = false;
    static inline GLuint sProgramId = 0;
    static inline std::array<GLint, Count> sLocations{};
    const Names mNames;
};

#endif // OPENGLRASTEREFFECTCALLER_H

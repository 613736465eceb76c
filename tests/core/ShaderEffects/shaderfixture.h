#ifndef SHADERFIXTURE_H
#define SHADERFIXTURE_H

#include "ShaderEffects/shadereffect.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "ShaderEffects/shadereffectprogram.h"

#include "RasterEffects/rastereffectcaller.h"
#include "core/gltestcontext.h"
#include "gpurendertools.h"
#include "support/kelotest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace shadertest {

inline QRgb rawPixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

inline QImage filled(const QColor& color, const QSize& size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Reads the source image at the pixel's centre; GLSL 3.30 hides texture() behind the
// sampler's required name.
inline QString fragment(const QString& uniforms, const QString& body)
{
    return "#version 330 core\nin vec2 texCoord;\nout vec4 fragColor;\n"
           "uniform sampler2D texture;\n" +
           uniforms + "\nvoid main() {\nvec4 c = textureLod(texture, texCoord, 0.0);\n" + body +
           "\n}\n";
}

// colour turned into alpha minus colour: premultiplied inversion
inline QString invertFrag()
{
    return fragment("", "fragColor = vec4(c.a - c.rgb, c.a);");
}

inline QString passFrag()
{
    return fragment("", "fragColor = c;");
}

inline QString gre(const QString& inner, const QString& name = "effect",
                   const QString& menuPath = QString())
{
    return "<ShaderEffect name=\"" + name + "\" menuPath=\"" + menuPath + "\">" + inner +
           "</ShaderEffect>";
}

inline void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    QTextStream(&file) << text;
}

// A current context (shared with every other) to load definitions on, a temporary folder
// to write them in, and the process-wide list of loaded definitions emptied for the test
// and given back after it.
class ShaderTest : public GlStageTest
{
protected:
    void SetUp() override
    {
        GlStageTest::SetUp();
        mSaved = ShaderEffectCreator::sEffectCreators;
        ShaderEffectCreator::sEffectCreators.clear();
        kelotest::clearShownMessages();
    }

    void TearDown() override
    {
        ShaderEffectCreator::sEffectCreators = mSaved;
        GlStageTest::TearDown();
    }

    // writes name.gre and, unless frag is null, name.frag; returns the ".gre" path
    QString write(const QString& name, const QString& greText, const QString& fragText)
    {
        const QString grePath = mDir.path() + "/" + name + ".gre";
        writeFile(grePath, greText);
        if (!fragText.isNull())
            writeFile(mDir.path() + "/" + name + ".frag", fragText);
        return grePath;
    }

    std::shared_ptr<ShaderEffectCreator> load(const QString& grePath)
    {
        // registered, and let go of with the list when the test ends
        const auto creator = ShaderEffectCreator::sLoadFromFile(mGl, grePath);
        return creator;
    }

    std::shared_ptr<ShaderEffectCreator> loadNew(const QString& name, const QString& greText,
                                                 const QString& fragText)
    {
        return load(write(name, greText, fragText));
    }

    // the caller's pass over the image in one GPU stage of this context
    QImage runPass(RasterEffectCaller& caller, const QImage& image)
    {
        mGl->glViewport(0, 0, image.width(), image.height());
        GpuRenderTools tools(mGl, mSwitch, image, QRect(QPoint(0, 0), image.size()));
        caller.processGpu(mGl, tools);
        return tools.getSrcTexture().imageSnapshot(mGl);
    }

    QTemporaryDir mDir;

private:
    QList<std::shared_ptr<ShaderEffectCreator>> mSaved;
};

} // namespace shadertest

#endif // SHADERFIXTURE_H

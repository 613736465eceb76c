#ifndef GLTESTCONTEXT_H
#define GLTESTCONTEXT_H

#include "glhelpers.h"
#include "switchablecontext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

// A current OpenGL 3.3 core context (the test main sets the default format)
// drawing into a small framebuffer object.
class GlTest : public ::testing::Test
{
protected:
    static constexpr int sSize = 60;

    void SetUp() override
    {
        mSurface.setFormat(QSurfaceFormat::defaultFormat());
        mSurface.create();
        mContext.setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(mContext.create()) << "no OpenGL context (run under Xvfb)";
        ASSERT_GE(mContext.format().version(), qMakePair(3, 3));
        ASSERT_TRUE(mContext.makeCurrent(&mSurface));
        mGl = mContext.versionFunctions<QOpenGLFunctions_3_3_Core>();
        ASSERT_TRUE(mGl);
        ASSERT_TRUE(mGl->initializeOpenGLFunctions());
        mFbo = std::make_unique<QOpenGLFramebufferObject>(sSize, sSize);
        ASSERT_TRUE(mFbo->bind());
        mGl->glViewport(0, 0, sSize, sSize);
        mGl->glClearColor(0, 0, 0, 0);
        mGl->glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override
    {
        mFbo.reset();
        mContext.doneCurrent();
    }

    QOffscreenSurface mSurface;
    QOpenGLContext mContext;
    QOpenGLFunctions_3_3_Core* mGl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> mFbo;
};

// With a context switch and the textured square's vertex array: what a GPU stage of
// effect passes needs.
class GlStageTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // the square's buffer is shared between contexts, made once
        if (GL_TEXTURED_SQUARE_VBO == 0)
            iniTexturedVShaderVBO(mGl);
        iniTexturedVShaderVAO(mGl, mVao);
        mSwitch.setContext(&mContext, mVao);
    }

    void TearDown() override
    {
        mGl->glDeleteVertexArrays(1, &mVao);
        GlTest::TearDown();
    }

    SwitchableContext mSwitch;
    GLuint mVao = 0;
};

// The messages of a nested failure, outermost first, without the location lines.
inline std::vector<std::string> failureChain(const std::exception& e)
{
    std::string what = e.what();
    const auto cut = what.find("()\n  ");
    if (cut != std::string::npos)
        what = what.substr(cut + 5);
    std::vector<std::string> result{what};
    // The innermost level is a nested exception too, holding nothing.
    const auto nested = dynamic_cast<const std::nested_exception*>(&e);
    if (!nested || !nested->nested_ptr())
        return result;
    try {
        nested->rethrow_nested();
    } catch (const std::exception& inner) {
        const auto rest = failureChain(inner);
        result.insert(result.end(), rest.begin(), rest.end());
    }
    return result;
}

template <class F> std::vector<std::string> failureChainOf(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return failureChain(e);
    }
    return {};
}

#endif // GLTESTCONTEXT_H

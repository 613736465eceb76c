#ifndef SURFACEFORMAT_H
#define SURFACEFORMAT_H

#include <QCoreApplication>
#include <QSurfaceFormat>

// The process's OpenGL set-up, before the QApplication exists: high-DPI scaling off, shared
// contexts, desktop OpenGL, and 3.3 core with 24 depth bits, 8 stencil bits, no multisampling.
// Inline so that a program measured against kelo's start can use it without the core.
inline void gSetupDefaultSurfaceFormat()
{
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
}

#endif // SURFACEFORMAT_H

#include "offscreenqgl33c.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

OffscreenQGL33c::~OffscreenQGL33c()
{
    if (mContext)
        mContext->deleteLater();
    if (mOffscreenSurface)
        mOffscreenSurface->deleteLater();
}

#include "simplebrushwrapper.h"

#include <mypaint-brush.h>

SimpleBrushWrapper::SimpleBrushWrapper(const QString& collectionName, const QString& brushName,
                                       MyPaintBrush* brush, const QByteArray& wholeFile)
    : mBrush(brush), mWholeFile(wholeFile), mCollectionName(collectionName), mBrushName(brushName)
{
}

SimpleBrushWrapper::~SimpleBrushWrapper()
{
    if (mBrush)
        mypaint_brush_unref(mBrush);
}

std::shared_ptr<SimpleBrushWrapper> SimpleBrushWrapper::createDuplicate() const
{
    MyPaintBrush* const brush = mypaint_brush_new();
    if (!brush)
        RuntimeThrow("Could not create a brush");
    if (!mypaint_brush_from_string(brush, mWholeFile.constData())) {
        mypaint_brush_unref(brush);
        RuntimeThrow("Could not load the brush '" + mCollectionName + "/" + mBrushName + "'");
    }
    return sCreate<SimpleBrushWrapper>(mCollectionName, mBrushName, brush, mWholeFile);
}

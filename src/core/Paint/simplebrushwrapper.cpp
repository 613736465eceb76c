/*
 * Keeps a brush file's bytes and parses them into a MyPaint brush on the first getBrush call,
 * unless a constructor was handed one. Duplicates are parsed from the same bytes, so settings
 * changed on the held brush don't reach them.
 */
#include "simplebrushwrapper.h"

#include <mypaint-brush.h>

SimpleBrushWrapper::SimpleBrushWrapper(const QString& collectionName, const QString& brushName,
                                       MyPaintBrush* brush, const QByteArray& wholeFile)
    : mBrush(brush), mWholeFile(wholeFile), mCollectionName(collectionName), mBrushName(brushName)
{
}

SimpleBrushWrapper::SimpleBrushWrapper(const QString& collectionName, const QString& brushName,
                                       const QByteArray& wholeFile)
    : SimpleBrushWrapper(collectionName, brushName, nullptr, wholeFile)
{
}

MyPaintBrush* SimpleBrushWrapper::getBrush() const
{
    // Concurrent first callers wait until one has finished. A failed parse uses up the flag too,
    // so later calls return null without parsing again.
    std::call_once(mBrushMade, [this]() {
        if (mBrush)
            return;
        MyPaintBrush* const brush = mypaint_brush_new();
        if (mypaint_brush_from_string(brush, mWholeFile.constData()))
            mBrush = brush;
        else
            mypaint_brush_unref(brush);
    });
    return mBrush;
}

SimpleBrushWrapper::~SimpleBrushWrapper()
{
    if (mBrush)
        mypaint_brush_unref(mBrush);
}

std::shared_ptr<SimpleBrushWrapper> SimpleBrushWrapper::createDuplicate() const
{
    // buckets keep the brush's smudge state apart per bucket, as renders need
    MyPaintBrush* const brush = mypaint_brush_new_with_buckets(256);
    if (!brush)
        return nullptr;
    if (!mypaint_brush_from_string(brush, mWholeFile.constData())) {
        mypaint_brush_unref(brush);
        return nullptr;
    }
    // The new wrapper takes over the brush's reference and drops it in its destructor.
    return sCreate<SimpleBrushWrapper>(mCollectionName, mBrushName, brush, mWholeFile);
}

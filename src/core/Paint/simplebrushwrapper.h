#ifndef SIMPLEBRUSHWRAPPER_H
#define SIMPLEBRUSHWRAPPER_H

#include "smartPointers/stdselfref.h"

#include <QByteArray>
#include <QString>

#include <mutex>

struct MyPaintBrush;

// One loaded MyPaint brush with the names under which project files refer to
// it: its collection (folder) and its own name.
class SimpleBrushWrapper : public StdSelfRef
{
public:
    // Takes ownership of the brush.
    SimpleBrushWrapper(const QString& collectionName, const QString& brushName, MyPaintBrush* brush,
                       const QByteArray& wholeFile);
    // The brush is made from the file the first time it is asked for: a collection holds
    // many brushes, a run paints with few, and each made brush takes about half a megabyte.
    SimpleBrushWrapper(const QString& collectionName, const QString& brushName,
                       const QByteArray& wholeFile);
    ~SimpleBrushWrapper();

    // An independent brush built from the same brush file; null when the file's
    // text is not a brush.
    std::shared_ptr<SimpleBrushWrapper> createDuplicate() const;
    // Whether a failed duplicate was reported already: once per brush is enough.
    bool takeDuplicateReport()
    {
        const bool first = !mDuplicateFailureReported;
        mDuplicateFailureReported = true;
        return first;
    }

    // null when the file's text is not a brush; any thread
    MyPaintBrush* getBrush() const;
    const QByteArray& getWholeFile() const { return mWholeFile; }
    const QString& getCollectionName() const { return mCollectionName; }
    const QString& getBrushName() const { return mBrushName; }

private:
    mutable MyPaintBrush* mBrush;
    mutable std::once_flag mBrushMade;
    const QByteArray mWholeFile;
    const QString mCollectionName;
    const QString mBrushName;
    bool mDuplicateFailureReported = false;
};

#endif // SIMPLEBRUSHWRAPPER_H

#ifndef SIMPLEBRUSHWRAPPER_H
#define SIMPLEBRUSHWRAPPER_H

#include "smartPointers/stdselfref.h"

#include <QByteArray>
#include <QString>

struct MyPaintBrush;

// One loaded MyPaint brush with the names under which project files refer to
// it: its collection (folder) and its own name.
class SimpleBrushWrapper : public StdSelfRef
{
public:
    // Takes ownership of the brush.
    SimpleBrushWrapper(const QString& collectionName, const QString& brushName, MyPaintBrush* brush,
                       const QByteArray& wholeFile);
    ~SimpleBrushWrapper();

    // An independent brush built from the same brush file.
    std::shared_ptr<SimpleBrushWrapper> createDuplicate() const;

    MyPaintBrush* getBrush() const { return mBrush; }
    const QByteArray& getWholeFile() const { return mWholeFile; }
    const QString& getCollectionName() const { return mCollectionName; }
    const QString& getBrushName() const { return mBrushName; }

private:
    MyPaintBrush* const mBrush;
    const QByteArray mWholeFile;
    const QString mCollectionName;
    const QString mBrushName;
};

#endif // SIMPLEBRUSHWRAPPER_H

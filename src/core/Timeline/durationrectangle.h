#ifndef DURATIONRECTANGLE_H
#define DURATIONRECTANGLE_H

#include "durationminmax.h"
#include "framerange.h"

#include <QRect>

class HddCachableCacheHandler;
class QDomElement;
class QPainter;
class kReadStream;
class kWriteStream;

// The values of a visibility range: frame shift, first and last relative frame.
struct RangeRectValues
{
    int fShift = 0;
    int fMin = 0;
    int fMax = 0;

    bool operator==(const RangeRectValues& other) const
    {
        return fShift == other.fShift && fMin == other.fMin && fMax == other.fMax;
    }
    bool operator!=(const RangeRectValues& other) const { return !(*this == other); }
};

// The frames during which a box or sound exists. Its own value is the owner's
// frame shift; its two edges are the first and last relative frame.
class DurationRectangle : public TimelineMovable
{
    Q_OBJECT
public:
    explicit DurationRectangle(Property& owner);

    Qt::CursorShape getHoverCursorShape() const override { return Qt::OpenHandCursor; }
    TimelineMovable* getMovableAt(int relX, double pixelsPerFrame, int minViewedFrame) override;

    virtual void draw(QPainter* p, const QRect& rowRect, double fps, double pixelsPerFrame,
                      const iValueRange& absFrameRange);
    virtual bool hasAnimationFrameRange() const { return false; }
    virtual void writeDurationRectangle(kWriteStream& dst);
    virtual void readDurationRectangle(kReadStream& src);
    virtual void writeDurationRectangleXKL(QDomElement& ele) const;
    virtual void readDurationRectangleXKL(const QDomElement& ele);

    int getMinRelFrame() const { return mMinFrame.getValue(); }
    int getMaxRelFrame() const { return mMaxFrame.getValue(); }
    int getMinAbsFrame() const;
    int getMaxAbsFrame() const;
    void setMinRelFrame(int frame);
    void setMaxRelFrame(int frame);
    void setMinAbsFrame(int frame);
    void setMaxAbsFrame(int frame);
    iValueRange getRelFrameRange() const { return {getMinRelFrame(), getMaxRelFrame()}; }
    iValueRange getAbsFrameRange() const { return {getMinAbsFrame(), getMaxAbsFrame()}; }

    int getFrameDuration() const;
    void setFramesDuration(int duration);

    void moveMinFrame(int change);
    void moveMaxFrame(int change);
    void startMinFramePosTransform();
    void cancelMinFramePosTransform();
    void finishMinFramePosTransform();
    void startMaxFramePosTransform();
    void cancelMaxFramePosTransform();
    void finishMaxFramePosTransform();

    RangeRectValues getValues() const;
    void setValues(const RangeRectValues& values);

    DurationMinMax& getMinFrame() { return mMinFrame; }
    DurationMinMax& getMaxFrame() { return mMaxFrame; }

    void setFramesCacheHandler(HddCachableCacheHandler* handler) { mFramesCache = handler; }
    void setSoundCacheHandler(HddCachableCacheHandler* handler) { mSoundCache = handler; }
signals:
    void minRelFrameChanged(int oldFrame, int newFrame);
    void maxRelFrameChanged(int oldFrame, int newFrame);
    void shiftChanged(int oldShift, int newShift);

protected:
    // the pixels of frames [first, last] of the view row; false when none shows
    static bool sRangePixels(int minAbs, int maxAbs, double pixelsPerFrame,
                             const iValueRange& absFrameRange, int& x1, int& x2);
    // "%1 %2" into two numbers; fails on any other count of numbers
    static void sReadRange(const QString& text, int& min, int& max);
    // A frame read from a file, within the limits the scene's unbounded ends stand for, so
    // that ranges and shifts built from it stay within int; throws naming it when not.
    static int sCheckedFrame(int frame);

private:
    HddCachableCacheHandler* mFramesCache = nullptr;
    HddCachableCacheHandler* mSoundCache = nullptr;
    DurationMinMax mMinFrame;
    DurationMinMax mMaxFrame;
};

#endif // DURATIONRECTANGLE_H

/*
 * Keeps a visibility range as three movable values: a first frame, a last frame and the shift that
 * the rectangle holds as its own value. A change to an end moves the clamp of the other end and is
 * then passed on to listeners. Loading and setValues() set the ends unclamped, because both are
 * replaced together. Drawing and hit testing work on absolute frames, which the owner converts
 * from the relative ones kept here.
 */
#include "durationrectangle.h"

#include "Animators/property.h"
#include "CacheHandlers/hddcachablecachehandler.h"
#include "Private/ksettings.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xmlexporthelpers.h"

#include <QDomElement>
#include <QPainter>

#include <cmath>

DurationRectangle::DurationRectangle(Property& owner)
    : TimelineMovable(durationRect, owner), mMinFrame(minFrame, owner), mMaxFrame(maxFrame, owner)
{
    connect(this, &TimelineMovable::valueChanged, this, &DurationRectangle::shiftChanged);
    // The other end's clamp is moved before the signal goes out, so listeners that change the
    // range already meet the new limit.
    connect(&mMinFrame, &TimelineMovable::valueChanged, this, [this](int oldFrame, int newFrame) {
        mMaxFrame.setClampMin(newFrame);
        emit minRelFrameChanged(oldFrame, newFrame);
    });
    connect(&mMaxFrame, &TimelineMovable::valueChanged, this, [this](int oldFrame, int newFrame) {
        mMinFrame.setClampMax(newFrame);
        emit maxRelFrameChanged(oldFrame, newFrame);
    });
    setClamp(-1000000, 1000000);
    mMinFrame.setClamp(-1000000, 1000000);
    mMaxFrame.setClamp(-1000000, 1000000);
}

// The ends win over the body within 5 pixels, and the first frame wins when both are near. The
// right edge lies after the last frame: frames 10 to 19 at 4 pixels each, viewed from 0, span 40
// to 80, so 43 picks the first frame, 78 the last and 60 the whole rectangle.
TimelineMovable* DurationRectangle::getMovableAt(int relX, double pixelsPerFrame,
                                                 int minViewedFrame)
{
    const double minX = (getMinAbsFrame() - minViewedFrame) * pixelsPerFrame;
    const double maxX = (getMaxAbsFrame() - minViewedFrame + 1) * pixelsPerFrame;
    if (std::abs(relX - minX) < 5)
        return &mMinFrame;
    if (std::abs(relX - maxX) < 5)
        return &mMaxFrame;
    if (relX > minX && relX < maxX)
        return this;
    return nullptr;
}

// Clips the range to the viewed frames and leaves x1 and x2 unset when nothing remains. Frames 10
// to 19 in a view from 15 to 100 at 2.5 pixels give first 0 and count 5, hence x1 = 0 and x2 = 12.
// Rounding the width up keeps a single frame at least one pixel wide.
bool DurationRectangle::sRangePixels(int minAbs, int maxAbs, double pixelsPerFrame,
                                     const iValueRange& absFrameRange, int& x1, int& x2)
{
    const int first = qMax(minAbs, absFrameRange.min) - absFrameRange.min;
    const int count = qMin(maxAbs, absFrameRange.max) - absFrameRange.min - first + 1;
    if (count <= 0)
        return false;
    x1 = int(std::floor(first * pixelsPerFrame));
    x2 = x1 + int(std::ceil(count * pixelsPerFrame)) - 1;
    return true;
}

static QColor rangeColor(QColor kSettings::*member, const QColor& fallback)
{
    // drawing without settings (tests, tools) uses the defaults
    if (kSettings::sInstance)
        return kSettings::sInstance->*member;
    return fallback;
}

void DurationRectangle::draw(QPainter* p, const QRect& rowRect, double fps, double pixelsPerFrame,
                             const iValueRange& absFrameRange)
{
    int x1;
    int x2;
    if (!sRangePixels(getMinAbsFrame(), getMaxAbsFrame(), pixelsPerFrame, absFrameRange, x1, x2))
        return;
    const int top = rowRect.top();
    const int bottom = rowRect.bottom();
    const int height = rowRect.height();
    const int shift = getValue();
    // The caches are asked for frames counted without the shift.
    const int firstRel = absFrameRange.min - shift;
    const int lastRel = absFrameRange.max - shift;
    if (mFramesCache && mSoundCache) {
        // With both caches the sound takes the lower third, rounded down: of 20 pixels, 6 go to
        // sound and 14 to frames.
        const int soundHeight = height / 3;
        const QRectF framesRect(rowRect.x(), top, rowRect.width(), height - soundHeight);
        const QRectF soundRect(rowRect.x(), top + height - soundHeight, rowRect.width(),
                               soundHeight);
        mFramesCache->drawCacheOnTimeline(p, framesRect, firstRel, lastRel, 1, x2);
        mSoundCache->drawCacheOnTimeline(p, soundRect, firstRel, lastRel, fps, x2);
    } else if (mFramesCache) {
        mFramesCache->drawCacheOnTimeline(p, rowRect, firstRel, lastRel, 1, x2);
    } else if (mSoundCache) {
        mSoundCache->drawCacheOnTimeline(p, rowRect, firstRel, lastRel, fps, x2);
    }

    const QColor fill =
        isSelected()
            ? rangeColor(&kSettings::selectedVisibilityRangeColor, QColor(255, 0, 255, 120))
            : rangeColor(&kSettings::visibilityRangeColor, QColor(0, 0, 255, 120));
    p->fillRect(QRect(QPoint(x1, top + 1), QPoint(x2, bottom - 1)), fill);
    if (isHovered()) {
        p->save();
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(Qt::white, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p->drawRect(QRect(QPoint(x1, top), QPoint(x2, bottom)));
        p->restore();
    }
    p->setPen(mMinFrame.isHovered() ? Qt::white : Qt::black);
    p->drawLine(x1, top, x1, bottom);
    p->setPen(mMaxFrame.isHovered() ? Qt::white : Qt::black);
    p->drawLine(x2, top, x2, bottom);
}

void DurationRectangle::writeDurationRectangle(kWriteStream& dst)
{
    dst << getMinRelFrame() << getMaxRelFrame() << getValue();
}

// Reads in the order writeDurationRectangle() writes. The ends are set unclamped, since the limits
// still belong to the old range: with 0 to 10 in place, a first frame of 20 would be held at 10.
void DurationRectangle::readDurationRectangle(kReadStream& src)
{
    int min;
    int max;
    int shift;
    src >> min >> max >> shift;
    mMinFrame.setValueUnClamped(sCheckedFrame(min));
    mMaxFrame.setValueUnClamped(sCheckedFrame(max));
    setValue(sCheckedFrame(shift));
}

int DurationRectangle::sCheckedFrame(const int frame)
{
    if (frame < iValueRange::EMIN || frame > iValueRange::EMAX)
        RuntimeThrow(QString("Invalid frame %1 (%2 to %3)")
                         .arg(frame)
                         .arg(iValueRange::EMIN)
                         .arg(iValueRange::EMAX));
    return frame;
}

void DurationRectangle::writeDurationRectangleXKL(QDomElement& ele) const
{
    ele.setAttribute("visFrameRange", QString("%1 %2").arg(getMinRelFrame()).arg(getMaxRelFrame()));
    ele.setAttribute("frameShift", getValue());
}

// Expects two numbers parted by spaces, such as "0 99"; a missing attribute arrives as an empty
// text and throws.
void DurationRectangle::sReadRange(const QString& text, int& min, int& max)
{
    const auto parts = text.splitRef(' ', Qt::SkipEmptyParts);
    if (parts.count() != 2)
        RuntimeThrow("Invalid frame range " + text);
    min = sCheckedFrame(XmlExportHelpers::stringToInt(parts.at(0)));
    max = sCheckedFrame(XmlExportHelpers::stringToInt(parts.at(1)));
}

// All three values are parsed and checked before the first is set, so a throw there leaves the
// range as it was.
void DurationRectangle::readDurationRectangleXKL(const QDomElement& ele)
{
    int min;
    int max;
    sReadRange(ele.attribute("visFrameRange"), min, max);
    const int shift = sCheckedFrame(XmlExportHelpers::stringToInt(ele.attribute("frameShift")));
    mMinFrame.setValueUnClamped(min);
    mMaxFrame.setValueUnClamped(max);
    setValue(shift);
}

int DurationRectangle::getMinAbsFrame() const
{
    return getOwner().prp_relFrameToAbsFrame(getMinRelFrame());
}

int DurationRectangle::getMaxAbsFrame() const
{
    return getOwner().prp_relFrameToAbsFrame(getMaxRelFrame());
}

void DurationRectangle::setMinRelFrame(int frame)
{
    mMinFrame.setValue(frame);
}

void DurationRectangle::setMaxRelFrame(int frame)
{
    mMaxFrame.setValue(frame);
}

void DurationRectangle::setMinAbsFrame(int frame)
{
    setMinRelFrame(getOwner().prp_absFrameToRelFrame(frame));
}

void DurationRectangle::setMaxAbsFrame(int frame)
{
    setMaxRelFrame(getOwner().prp_absFrameToRelFrame(frame));
}

int DurationRectangle::getFrameDuration() const
{
    return getMaxRelFrame() - getMinRelFrame() + 1;
}

// Moves the last frame only: 25 frames from 0 end at 24.
void DurationRectangle::setFramesDuration(int duration)
{
    mMaxFrame.setValue(getMinRelFrame() + duration - 1);
}

void DurationRectangle::moveMinFrame(int change)
{
    mMinFrame.changeFramePosBy(change);
}

void DurationRectangle::moveMaxFrame(int change)
{
    mMaxFrame.changeFramePosBy(change);
}

void DurationRectangle::startMinFramePosTransform()
{
    mMinFrame.startPosTransform();
}

void DurationRectangle::cancelMinFramePosTransform()
{
    mMinFrame.cancelPosTransform();
}

void DurationRectangle::finishMinFramePosTransform()
{
    mMinFrame.finishPosTransform();
}

void DurationRectangle::startMaxFramePosTransform()
{
    mMaxFrame.startPosTransform();
}

void DurationRectangle::cancelMaxFramePosTransform()
{
    mMaxFrame.cancelPosTransform();
}

void DurationRectangle::finishMaxFramePosTransform()
{
    mMaxFrame.finishPosTransform();
}

RangeRectValues DurationRectangle::getValues() const
{
    return {getValue(), getMinRelFrame(), getMaxRelFrame()};
}

void DurationRectangle::setValues(const RangeRectValues& values)
{
    const auto current = getValues();
    // Equal values return early, so the owner is not told of a change.
    if (values == current)
        return;
    const iValueRange oldRange{current.fMin, current.fMax};
    mMinFrame.setValueUnClamped(values.fMin);
    mMaxFrame.setValueUnClamped(values.fMax);
    setValue(values.fShift);
    const iValueRange newRange{values.fMin, values.fMax};
    // The owner is told of one span covering both ranges and any gap between them: 0 to 10
    // becoming 20 to 30 reports 0 to 30. A range that ends before it starts is empty and has no
    // frames to add to the span, so the other one is reported alone.
    iValueRange changed;
    if (oldRange.max < oldRange.min)
        changed = newRange;
    else if (newRange.max < newRange.min)
        changed = oldRange;
    else
        changed = {qMin(oldRange.min, newRange.min), qMax(oldRange.max, newRange.max)};
    getOwner().prp_afterChangedRelRange(changed, true);
}

#ifndef FRAMEREMAPPING_H
#define FRAMEREMAPPING_H

#include "qrealanimator.h"

// An animated "frame" that, while enabled, tells its owner which frame of its
// source to show instead of the owner's own timing.
class FrameRemappingBase : public QrealAnimator
{
    Q_OBJECT
public:
    FrameRemappingBase();

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;

    bool enabled() const { return mEnabled; }
    // source frames 0 to count - 1; owners call it whenever their source's count changes
    void setFrameCount(int count);
    // undoable, and the row shows only while enabled
    void setEnabled(bool enabled);
    // source frames first to last, keyed where plain playback shows them:
    // source frame f at the owner's relative frame f + shift
    void enableAction(int first, int last, int shift);
    // drops the keys, keeping the value shown
    void disableAction();
signals:
    void enabledChanged(bool);

private:
    bool mEnabled = false;
};

// Picks whole frames of the source, as frame-sequence boxes show them.
class IntFrameRemapping : public FrameRemappingBase
{
    Q_OBJECT
public:
    IntFrameRemapping();

    // halves round up: 2.5 gives 3, -2.5 gives -2; not limited to the source's frames
    int frame(qreal relFrame) const;
};

// Picks fractional frames of the source, as a linked scene shows them.
class QrealFrameRemapping : public FrameRemappingBase
{
    Q_OBJECT
public:
    QrealFrameRemapping() = default;

    qreal frame(qreal relFrame) const;
};

#endif // FRAMEREMAPPING_H

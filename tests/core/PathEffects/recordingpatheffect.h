#ifndef RECORDINGPATHEFFECT_H
#define RECORDINGPATHEFFECT_H

#include "Animators/qrealanimator.h"
#include "PathEffects/patheffect.h"

// What a recording effect's caller was made with; applying it moves a path by
// (amount, 0), so that the order callers ran in shows in the result.
class RecordingCaller : public PathEffectCaller
{
public:
    RecordingCaller(const QString& tag, qreal frame, qreal influence, qreal amount)
        : fTag(tag), fFrame(frame), fInfluence(influence), fAmount(amount)
    {
    }

    void apply(kPath& path) override { path.offset(float(fAmount), 0); }

    const QString fTag;
    const qreal fFrame;
    const qreal fInfluence;
    const qreal fAmount;
};

// A path effect for tests: records the frames it is asked for callers at, and has one
// animated value, "amount", to key.
class RecordingPathEffect : public PathEffect
{
public:
    explicit RecordingPathEffect(const QString& tag = "effect", bool skipAtZero = true)
        : PathEffect("recording effect", PathEffectType::DASH), mTag(tag), mSkipAtZero(skipAtZero),
          mAmount(SelfRef::sCreate<QrealAnimator>("amount"))
    {
        ca_addChild(mAmount);
    }

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override
    {
        fFrames << relFrame;
        return std::make_shared<RecordingCaller>(mTag, relFrame, influence,
                                                 mAmount->getEffectiveValue(relFrame));
    }
    bool skipZeroInfluence(qreal) const override { return mSkipAtZero; }

    QrealAnimator* amount() const { return mAmount.get(); }

    mutable QList<qreal> fFrames;

private:
    const QString mTag;
    const bool mSkipAtZero;
    const qsptr<QrealAnimator> mAmount;
};

// The callers' tags and frames, in list order.
inline QList<QPair<QString, qreal>> tagsAndFrames(const PathEffectCallerList& callers)
{
    QList<QPair<QString, qreal>> result;
    for (const auto& caller : callers) {
        const auto recording = std::dynamic_pointer_cast<RecordingCaller>(caller);
        result << qMakePair(recording ? recording->fTag : QString(),
                            recording ? recording->fFrame : -1);
    }
    return result;
}

#endif // RECORDINGPATHEFFECT_H

/*
 * Declares a key that stores one number and offers it to the graph editor through GraphKey's
 * virtual interface. Graph edits and increments both go through setValue, so a change made either
 * way is handled in one place.
 */
#ifndef QREALKEY_H
#define QREALKEY_H

#include "graphkey.h"

class QrealAnimator;

// A key of a number animator; its value is its graph value.
class QrealKey : public GraphKey
{
public:
    explicit QrealKey(QrealAnimator* parentAnimator);
    QrealKey(qreal value, int frame, QrealAnimator* parentAnimator);

    void startValueTransform() override;
    void cancelValueTransform() override;
    void finishValueTransform() override;
    bool differsFromKey(Key* key) const override;
    void writeKey(kWriteStream& dst) override;
    void readKey(kReadStream& src) override;
    void setValueForGraph(qreal value) override { setValue(value); }
    qreal getValueForGraph() const override { return mValue; }
    void changeFrameAndValueBy(const QPointF& frameValueChange) override;

    qreal getValue() const { return mValue; }
    void setValue(qreal value);
    // Adds to the current value, not the saved one, so calls add up: from 5, two calls with 2 give
    // 9.
    void incValue(qreal inc) { setValue(mValue + inc); }
    qreal getSavedValue() const { return mSavedValue; }
    QrealAnimator* getParentQrealAnimator() const;

private:
    void setValueKeepingHandles(qreal value);

    qreal mValue;
    qreal mSavedValue = 0;
};

#endif // QREALKEY_H

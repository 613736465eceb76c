#ifndef QREALACTION_H
#define QREALACTION_H

// One step of an interactive edit of a number.
struct QrealAction
{
    enum class Type
    {
        startTransform = 0,
        set = 1,
        finishTransform = 2,
        cancelTransform = 3
    };

    static QrealAction sMakeStart() { return {0, Type::startTransform}; }
    static QrealAction sMakeSet(double value) { return {value, Type::set}; }
    static QrealAction sMakeFinish() { return {0, Type::finishTransform}; }
    static QrealAction sMakeCancel() { return {0, Type::cancelTransform}; }

    double fValue;
    Type fType;
};

#endif // QREALACTION_H

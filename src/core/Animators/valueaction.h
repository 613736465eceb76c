#ifndef VALUEACTION_H
#define VALUEACTION_H

// One step of an interactive edit of an animated value: start, any number of
// sets, then finish (one undo step) or cancel.
template <typename T> struct ValueAction
{
    enum class Type
    {
        startTransform = 0,
        set = 1,
        finishTransform = 2,
        cancelTransform = 3
    };

    static ValueAction sMakeStart() { return {T(), Type::startTransform}; }
    static ValueAction sMakeSet(const T& value) { return {value, Type::set}; }
    static ValueAction sMakeFinish() { return {T(), Type::finishTransform}; }
    static ValueAction sMakeCancel() { return {T(), Type::cancelTransform}; }

    T fValue;
    Type fType;
};

#endif // VALUEACTION_H

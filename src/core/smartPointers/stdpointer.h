#ifndef STDPOINTER_H
#define STDPOINTER_H

#include "stdselfref.h"

// Guarded pointer to an object owned through std::shared_ptr: yields the object
// while it lives and null once it is gone (or when it had no owner yet).
template <class T> class StdPointer
{
public:
    StdPointer() = default;
    StdPointer(T* const obj) { *this = obj; }

    StdPointer& operator=(T* const obj)
    {
        mPtr = obj;
        if (obj)
            mWeak = static_cast<const StdSelfRef*>(obj)->weakSelf();
        else
            mWeak.reset();
        return *this;
    }

    T* get() const { return mWeak.expired() ? nullptr : mPtr; }
    T* data() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool operator==(const T* const other) const { return get() == other; }
    bool operator!=(const T* const other) const { return get() != other; }
    bool operator==(const StdPointer& other) const { return get() == other.get(); }
    bool operator!=(const StdPointer& other) const { return get() != other.get(); }

    void clear() { *this = nullptr; }

private:
    std::weak_ptr<StdSelfRef> mWeak;
    T* mPtr = nullptr;
};

#endif // STDPOINTER_H

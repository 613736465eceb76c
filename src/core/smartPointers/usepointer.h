#ifndef USEPOINTER_H
#define USEPOINTER_H

#include <QtGlobal>

// Holds a cache container through the pointer kind P and keeps it counted as in
// use while held, so the memory handler leaves it in memory.
template <template <class> class P, class T> class UsePointerT
{
public:
    UsePointerT() = default;
    ~UsePointerT() { reset(); }
    Q_DISABLE_COPY(UsePointerT)

    UsePointerT& operator=(const P<T>& ptr)
    {
        // the old one first, so holding the same container again keeps one count
        if (mPtr)
            mPtr->decInUse();
        mPtr = ptr;
        if (mPtr)
            mPtr->incInUse();
        return *this;
    }

    void reset() { *this = P<T>(); }

    T* get() const { return mPtr.get(); }
    T* operator->() const { return mPtr.get(); }
    const P<T>& ptr() const { return mPtr; }
    explicit operator bool() const { return static_cast<bool>(mPtr); }
    bool operator==(const T* const other) const { return mPtr.get() == other; }
    bool operator!=(const T* const other) const { return mPtr.get() != other; }

private:
    P<T> mPtr;
};

#endif // USEPOINTER_H

#ifndef STDSELFREF_H
#define STDSELFREF_H

#include "exceptions.h"

#include <memory>
#include <type_traits>

template <class T> using stdsptr = std::shared_ptr<T>;
template <class T> using stdwptr = std::weak_ptr<T>;

// A plain object owned through std::shared_ptr that can hand out strong references to itself.
class StdSelfRef
{
public:
    virtual ~StdSelfRef() { mThisWeak.reset(); }

    template <class T> std::shared_ptr<T> iniRef()
    {
        if (mThisWeak.use_count() > 0)
            RuntimeThrow("Shared pointer reinitialization");
        std::shared_ptr<T> ptr(static_cast<T*>(this));
        mThisWeak = ptr;
        return ptr;
    }

    // The same, for an owner that frees the object its own way.
    template <class T, class Deleter> std::shared_ptr<T> iniRef(Deleter deleter)
    {
        if (mThisWeak.use_count() > 0)
            RuntimeThrow("Shared pointer reinitialization");
        std::shared_ptr<T> ptr(static_cast<T*>(this), deleter);
        mThisWeak = ptr;
        return ptr;
    }

    // One allocation for the object and its counts where the constructor is public;
    // the object's memory then goes with the last weak reference, not the last strong one.
    template <class T, typename... Args> static std::shared_ptr<T> sCreate(Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, Args&&...>) {
            auto ptr = std::make_shared<T>(std::forward<Args>(args)...);
            static_cast<StdSelfRef*>(ptr.get())->mThisWeak = ptr;
            return ptr;
        } else {
            return (new T(std::forward<Args>(args)...))->template iniRef<T>();
        }
    }

    template <class T = StdSelfRef> std::shared_ptr<T> ref() const
    {
        if (mThisWeak.use_count() == 0)
            RuntimeThrow("Not initialized, or already deleting");
        return std::static_pointer_cast<T>(std::shared_ptr<StdSelfRef>(mThisWeak));
    }

    // The self-reference itself, for guarded pointers that must not throw.
    const std::weak_ptr<StdSelfRef>& weakSelf() const { return mThisWeak; }

protected:
    StdSelfRef() = default;

private:
    std::weak_ptr<StdSelfRef> mThisWeak;
};

#endif // STDSELFREF_H

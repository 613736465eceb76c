#ifndef SELFREF_H
#define SELFREF_H

#include "exceptions.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

template <class T> using qsptr = QSharedPointer<T>;
template <class T> using qwptr = QWeakPointer<T>;
template <class T> using qptr = QPointer<T>;

// A QObject owned through QSharedPointer that can hand out strong references to itself.
class SelfRef : public QObject
{
public:
    ~SelfRef() override { mThisWeak.clear(); }

    template <class T, typename... Args> static QSharedPointer<T> sCreate(Args&&... args)
    {
        QSharedPointer<T> ptr(new T(std::forward<Args>(args)...));
        // a weak pointer straight from ptr: no strong temporary whose release the compiler
        // would have to prove harmless
        static_cast<SelfRef*>(ptr.data())->mThisWeak = ptr;
        return ptr;
    }

    template <class T> QSharedPointer<T> iniRef()
    {
        QSharedPointer<T> ptr(static_cast<T*>(this));
        mThisWeak = ptr;
        return ptr;
    }

    template <class T = SelfRef> QSharedPointer<T> ref() const
    {
        const auto strong = mThisWeak.toStrongRef();
        if (!strong)
            RuntimeThrow("Not initialized, or already deleting");
        return strong.template staticCast<T>();
    }

protected:
    SelfRef() = default;

private:
    QWeakPointer<SelfRef> mThisWeak;
};

#endif // SELFREF_H

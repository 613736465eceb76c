#ifndef TESTANIMATORS_H
#define TESTANIMATORS_H

#include "Animators/animator.h"
#include "Animators/staticcomplexanimator.h"
#include "canvas.h"

#include <QDomElement>
#include <QPainterPath>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

inline void PrintTo(const iValueRange& r, std::ostream* os)
{
    *os << "[" << r.min << ", " << r.max << "]";
}

// A key holding an integer; two keys differ when their values do.
class ValKey : public Key
{
public:
    ValKey(int value, int relFrame, Animator* parent) : Key(relFrame, parent), mValue(value) {}
    bool differsFromKey(Key* key) const override
    {
        return static_cast<ValKey*>(key)->mValue != mValue;
    }
    int mValue;
};

// The least keyed animator: keys carry an integer, the current value is not animated.
class ValAnimator : public Animator
{
public:
    explicit ValAnimator(const QString& name) : Animator(name) {}
    QDomElement prp_writePropertyXKL_impl(const XklExporter&) const override
    {
        return QDomElement();
    }
    void prp_readPropertyXKL_impl(const QDomElement&, const XklImporter&) override {}
    std::shared_ptr<Key> anim_createKey() override
    {
        return StdSelfRef::sCreate<ValKey>(0, 0, this);
    }
    void anim_addKeyAtRelFrame(int relFrame) override
    {
        if (anim_getKeyAtRelFrame(relFrame))
            return;
        anim_appendKeyAction(addKey(mNextValue, relFrame, false));
    }
    std::shared_ptr<ValKey> addKey(int value, int relFrame, bool append = true)
    {
        const auto key = StdSelfRef::sCreate<ValKey>(value, relFrame, this);
        if (append)
            anim_appendKey(key);
        return key;
    }
    ValKey* keyAt(int relFrame) const { return anim_getKeyAtRelFrame<ValKey>(relFrame); }
    QList<int> frames() const
    {
        QList<int> result;
        for (const auto key : anim_getKeys())
            result << key->getRelFrame();
        return result;
    }
    int mNextValue = 0;
};

// A group that may carry an own frame shift, as boxes do.
class ShiftedGroup : public StaticComplexAnimator
{
public:
    explicit ShiftedGroup(const QString& name, int shift = 0)
        : StaticComplexAnimator(name), mShift(shift)
    {
    }
    int prp_getRelFrameShift() const override { return mShift; }
    void setShift(int shift)
    {
        const auto oldRange = prp_absInfluenceRange();
        mShift = shift;
        prp_afterFrameShiftChanged(oldRange, prp_absInfluenceRange());
    }
    int mShift;
};

// the names of the children, in order
// The value at frame x of a graph segment path drawn as one straight line (the part
// outside the keys).
inline qreal lineValueAt(const QPainterPath& line, const qreal x)
{
    const QPointF a = line.elementAt(0);
    const QPointF b = line.elementAt(line.elementCount() - 1);
    return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
}

inline QStringList childNames(const ComplexAnimator& parent)
{
    QStringList result;
    for (const auto& child : parent.ca_getChildren())
        result << child->prp_getName();
    return result;
}

inline QList<int> complexKeyFrames(const Animator* anim)
{
    QList<int> result;
    for (const auto key : anim->anim_getKeys())
        result << key->getRelFrame();
    return result;
}

#endif // TESTANIMATORS_H

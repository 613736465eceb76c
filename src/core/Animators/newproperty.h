#ifndef NEWPROPERTY_H
#define NEWPROPERTY_H

#include "ReadWrite/kreadstream.h"

// A property added to its owner's binary record in file version V: a file older than V
// holds no record of it, so it keeps its value and the next record belongs to the next
// property.
template <class T, int V> class NewProperty : public T
{
public:
    using T::T;

    void prp_readProperty(kReadStream& src) override
    {
        if (src.klFileVersion() < V)
            return;
        T::prp_readProperty(src);
    }
};

#endif // NEWPROPERTY_H

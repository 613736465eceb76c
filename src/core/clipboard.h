#ifndef CLIPBOARD_H
#define CLIPBOARD_H

#include "smartPointers/stdselfref.h"

#include <QByteArray>
#include <functional>

class kWriteStream;
class kReadStream;

// stored as 16 bits
enum class ClipboardType : short
{
    boxes = 1,
    keys = 2,
    property = 3,
    box = 4,
    dynamicProperties = 5,
    smartPath = 6
};

// Bytes of copied objects, written and read back through a binary stream of the
// running version.
class Clipboard : public StdSelfRef
{
public:
    explicit Clipboard(ClipboardType type);
    virtual ~Clipboard() = default;

    ClipboardType getType() const { return mType; }
    void write(const std::function<void(kWriteStream&)>& writer);
    void read(const std::function<void(kReadStream&)>& reader) const;

private:
    const ClipboardType mType;
    QByteArray mData;
};

#endif // CLIPBOARD_H

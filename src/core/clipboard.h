#ifndef CLIPBOARD_H
#define CLIPBOARD_H

#include "smartPointers/stdselfref.h"

#include <QByteArray>
#include <functional>

class kWriteStream;
class kReadStream;

enum class ClipboardType
{
    boxes,
    keys,
    smartPath,
    property,
    dynamicProperties
};

// Bytes of copied objects, written and read back through a binary stream of the
// running version.
class Clipboard : public StdSelfRef
{
public:
    explicit Clipboard(ClipboardType type);

    ClipboardType getType() const { return mType; }
    void write(const std::function<void(kWriteStream&)>& writer);
    void read(const std::function<void(kReadStream&)>& reader) const;

private:
    const ClipboardType mType;
    QByteArray mData;
};

#endif // CLIPBOARD_H

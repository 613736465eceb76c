#include "clipboard.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

Clipboard::Clipboard(ClipboardType type) : mType(type) {}

void Clipboard::write(const std::function<void(kWriteStream&)>& writer)
{
    // lists inside the copied data skip broken records through the table
    mData = kWriteStream::sWriteTabled(writer);
}

void Clipboard::read(const std::function<void(kReadStream&)>& reader) const
{
    kReadStream::sReadTabled(mData, reader);
}
